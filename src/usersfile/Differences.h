#pragma once
// The differences between two states of the records, one kind at a time: the records added, deleted,
// renamed and changed field by field. rtusers diff prints them for two files, and the editor window shows
// them for the records as last saved and as they are now, in the same words.
//
// Records are matched by their exact name. A record both sides hold in one shared entry (a copy that was
// not edited since) is passed over unread, so comparing the collections with a copy of themselves after a
// few edits costs little more than walking the copy's chunk list.

#include <string>
#include <utility>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"

namespace editusr {

enum class RecordKind { Group, User };

// Renames to look for, as (key in the first collection, key in the second).
using RenamePairs = std::vector<std::pair<std::u16string, std::u16string>>;

struct Differences {
    // One field that differs; a secret's values are left out (empty), it is said to have changed only.
    struct FieldChange {
        std::u16string field, from, to;
        bool secret = false;
        bool operator==(const FieldChange&) const = default;
    };
    // A record only one side holds: its name and, for a user, its group.
    struct Entry {
        std::u16string name, group;
        bool operator==(const Entry&) const = default;
    };
    // A record stored under another name on the second side, and the other fields that differ.
    struct Renamed {
        std::u16string from, to, group;  // the group on the second side
        std::vector<FieldChange> changes;
        bool operator==(const Renamed&) const = default;
    };
    // A record both sides hold under one name with different fields.
    struct Changed {
        std::u16string name, group;  // the group on the second side
        std::vector<FieldChange> changes;
        bool operator==(const Changed&) const = default;
    };

    RecordKind kind = RecordKind::Group;
    // Each list in enumeration order: added of the second side's names, the others of the first side's.
    std::vector<Entry> added, deleted;
    std::vector<Renamed> renamed;
    std::vector<Changed> changed;

    bool Empty() const { return added.empty() && deleted.empty() && renamed.empty() && changed.empty(); }
    bool operator==(const Differences&) const = default;
};

// What differs from a to b. A rename pair (from, to) becomes a renamed record only where from is a record
// deleted and to a record added; other pairs, and pairs naming a record another pair took, are ignored.
Differences CompareGroups(const CUserGroupList& a, const CUserGroupList& b, const RenamePairs& renames = {});
Differences CompareUsers(const CUserList& a, const CUserList& b, const RenamePairs& renames = {});

// The differences as lines of text: "added user Operators\Bob", "deleted group Line 8",
// "renamed user Operators\Bob -> Robert", "changed user Operators\Bob", each renamed or changed record
// followed by its fields, `    Email: "old" -> "new"` or `    Password: changed`. The added records come
// first, then the deleted, renamed and changed ones. The text is as stored: a front end that prints it
// where control characters would act makes them harmless itself.
void AppendDifferenceLines(const Differences& differences, std::vector<std::u16string>& lines);
// The groups' lines, then the users'.
std::vector<std::u16string> DifferenceLines(const Differences& groups, const Differences& users);

}  // namespace editusr
