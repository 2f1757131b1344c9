#pragma once
// The history of the edits made through a CRecordEditor, for undo and redo. Each step holds the records the
// edit touched, as they were before it and as they are after it, never a copy of the collections: a field
// commit holds one user twice, a group delete the group and its users, whatever the size of the file.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "usersfile/Differences.h"

namespace editusr {

struct EditStep {
    // One record the edit touched, under its key: absent before (an added record) or after (a deleted one).
    template <class Record>
    struct Change {
        std::u16string key;
        std::optional<Record> before;
        std::optional<Record> after;
    };
    std::vector<Change<CUserGroup>> groups;
    std::vector<Change<CUser>> users;

    bool Empty() const { return groups.empty() && users.empty(); }
};

class CEditHistory {
public:
    // A new edit; the steps undone before it can no longer be redone.
    void Add(EditStep step);

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    // The step to undo (to redo), which then counts as undone (done); null when there is none.
    const EditStep* TakeUndo();
    const EditStep* TakeRedo();

    // No steps, and the state now is the saved one (a load).
    void Clear();
    // The state now is the one on disk (a save); undoing or redoing back to it makes it so again.
    void MarkSaved() { m_saved = m_done; }
    bool AtSaved() const { return m_saved == m_done; }

    // The records renamed from the saved state to the state now, as (key then, key now): a step renames a
    // record of a kind when it removes exactly one record of that kind and adds exactly one (a user
    // committed under a new name, a group renamed, whose users only change). Renames in a row make one,
    // a rename undone or renamed back makes none, and a record deleted under its new name ends its
    // rename. None when no undo or redo reaches the saved state.
    struct Renames {
        RenamePairs groups, users;
    };
    Renames RenamesSinceSaved() const;

private:
    std::vector<EditStep> m_steps;
    size_t m_done = 0;                 // the steps before this one are done, the others undone
    std::optional<size_t> m_saved{0};  // where the saved state lies; none when no undo or redo reaches it
};

}  // namespace editusr
