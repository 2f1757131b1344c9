#pragma once
// The users of one users file, keyed by exact user name, and the path of the bound file.

#include <string>
#include <string_view>

#include "model/RecordCollection.h"
#include "model/User.h"

namespace editusr {

class CUserList : public CRecordCollection<CUser> {
public:
    // A copy of the user stored under exactly this name; a user with every field empty if none.
    CUser GetUser(std::u16string_view name) const;
    // Stores a copy under the user's Name, replacing a user stored under that name.
    void SetUser(const CUser& user) { Store(user); }
    void SetUser(CUser&& user) { Store(std::move(user)); }
    // Stores the user only when no user of exactly that name is stored yet; true when it did.
    bool AddUser(CUser&& user) { return StoreIfAbsent(std::move(user)); }

    void SetFileName(std::u16string path) { m_fileName = std::move(path); }
    const std::u16string& GetFileName() const { return m_fileName; }

private:
    std::u16string m_fileName;
};

}  // namespace editusr
