#pragma once
// The groups of one users file, keyed by exact group name.

#include <string_view>

#include "model/RecordCollection.h"
#include "model/UserGroup.h"

namespace editusr {

class CUserGroupList : public CRecordCollection<CUserGroup> {
public:
    // A copy of the group stored under exactly this name; a group with every field empty if none.
    CUserGroup GetGroup(std::u16string_view name) const;
    // Stores a copy under the group's Name, replacing a group stored under that name.
    void SetGroup(const CUserGroup& group) { Store(group); }
    void SetGroup(CUserGroup&& group) { Store(std::move(group)); }
    // Stores the group only when no group of exactly that name is stored yet; true when it did.
    bool AddGroup(const CUserGroup& group) { return StoreIfAbsent(group); }
};

}  // namespace editusr
