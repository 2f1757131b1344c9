#include "usersfile/EditHistory.h"

#include <map>
#include <utility>

namespace editusr {

namespace {

// Follows the renames of records of one kind through the steps, each taken in the direction the state
// moves: by the key the record has now, the key it had in the saved state.
template <class Record>
class CRenameChains {
    using Change = EditStep::Change<Record>;

public:
    void Follow(const std::vector<Change>& changes, bool forward) {
        // In this direction, whether the step removes the record of the change, or adds it.
        auto removes = [&](const Change& change) {
            return ThereBefore(change, forward) && !ThereAfter(change, forward);
        };
        auto adds = [&](const Change& change) { return !ThereBefore(change, forward) && ThereAfter(change, forward); };
        const std::u16string* removed = nullptr;
        const std::u16string* added = nullptr;
        size_t removedCount = 0, addedCount = 0;
        for (const auto& change : changes) {
            if (removes(change)) {
                ++removedCount;
                removed = &change.key;
            } else if (adds(change)) {
                ++addedCount;
                added = &change.key;
            }
        }
        if (removedCount != 1 || addedCount != 1) {
            // The records removed take their renames along: a later record of one of their names is another.
            for (const auto& change : changes)
                if (removes(change)) m_origin.erase(change.key);
            return;
        }
        auto chain = m_origin.find(*removed);
        std::u16string origin = *removed;
        if (chain != m_origin.end()) {
            origin = std::move(chain->second);
            m_origin.erase(chain);
        }
        if (origin != *added) m_origin.emplace(*added, std::move(origin));  // renamed back: no rename
    }

    RenamePairs Pairs() const {
        RenamePairs pairs;
        for (const auto& [now, then] : m_origin) pairs.emplace_back(then, now);
        return pairs;
    }

private:
    // Whether the record is there before (after) the step taken in this direction.
    static bool ThereBefore(const Change& change, bool forward) {
        return (forward ? change.before : change.after).has_value();
    }
    static bool ThereAfter(const Change& change, bool forward) {
        return (forward ? change.after : change.before).has_value();
    }

    std::map<std::u16string, std::u16string> m_origin;  // key now -> key in the saved state
};

}  // namespace

void CEditHistory::Add(EditStep step) {
    m_steps.resize(m_done);
    if (m_saved && *m_saved > m_done) m_saved.reset();
    m_steps.push_back(std::move(step));
    ++m_done;
}

const EditStep* CEditHistory::TakeUndo() {
    if (!CanUndo()) return nullptr;
    return &m_steps[--m_done];
}

const EditStep* CEditHistory::TakeRedo() {
    if (!CanRedo()) return nullptr;
    return &m_steps[m_done++];
}

CEditHistory::Renames CEditHistory::RenamesSinceSaved() const {
    if (!m_saved) return {};
    CRenameChains<CUserGroup> groups;
    CRenameChains<CUser> users;
    auto follow = [&](const EditStep& step, bool forward) {
        groups.Follow(step.groups, forward);
        users.Follow(step.users, forward);
    };
    // The steps done since the save, in their order; or the steps undone since, back from the last.
    for (size_t s = *m_saved; s < m_done; ++s) follow(m_steps[s], /*forward=*/true);
    for (size_t s = *m_saved; s > m_done; --s) follow(m_steps[s - 1], /*forward=*/false);
    return {groups.Pairs(), users.Pairs()};
}

void CEditHistory::Clear() {
    m_steps.clear();
    m_done = 0;
    m_saved = 0;
}

}  // namespace editusr
