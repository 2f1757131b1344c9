#include "editor/ItemList.h"

#include <algorithm>
#include <utility>

#include "gui/QtText.h"
#include "platform/Text.h"

namespace editusr {

namespace {

QString GroupRowText(std::u16string_view name) {
    return ToQString(kGroupRowPrefix) + ToQString(name);
}

QString UserRowText(std::u16string_view name) {
    return ToQString(kUserRowPrefix) + ToQString(name);
}

}  // namespace

QString StateMarks(UserStates states) {
    static constexpr std::pair<UserState, char16_t> kMarks[] = {
        {kStateLocked, u'L'},  {kStateDisabled, u'D'}, {kStateMustChange, u'M'},
        {kStateExpired, u'X'}, {kStateExpiring, u'E'}, {kStateUnknown, u'?'},
    };
    QString marks;
    for (const auto& [state, mark] : kMarks) {
        if ((states & state) == 0) continue;
        marks += marks.isEmpty() ? QStringLiteral("  [") : QStringLiteral(" ");
        marks += QChar(mark);
    }
    if (!marks.isEmpty()) marks += u']';
    return marks;
}

std::vector<QString> ItemListRows(const CUserGroupList& groups, const CUserList& users) {
    CItemList list;
    return list.Build(groups, users);
}

CItemList::Key CItemList::MakeKey(std::u16string_view name) {
    return Key{FoldCase(name), std::u16string(name)};
}

bool CItemList::EntryLess(const UserEntry* a, const Key& b) {
    return a->key < b;
}

CItemList::Block& CItemList::BlockOf(std::u16string_view group) {
    return m_blocks[FoldCase(group)];
}

CItemList::UserEntry& CItemList::EntryOf(std::u16string_view name, std::u16string_view folded) {
    if (auto found = m_entryOf.find(name); found != m_entryOf.end()) return *found->second;
    UserEntry& entry = m_entries.emplace_back();
    entry.key = Key{std::u16string(folded), std::u16string(name)};
    entry.row = UserRowText(name);
    m_entryOf.emplace(entry.key.name, &entry);
    return entry;
}

void CItemList::SetFilter(std::optional<CUserQuery> query) {
    if (query) {
        m_matcher.emplace(*query);
    } else {
        m_matcher.reset();
    }
}

bool CItemList::Lists(std::u16string_view name) const {
    if (!m_matcher || name == m_kept) return true;
    return m_users != nullptr && m_users->Exists(name) && m_matcher->Matches(m_users->GetUser(name));
}

std::vector<QString> CItemList::Build(const CUserGroupList& groups, const CUserList& users) {
    m_groups.clear();
    m_blocks.clear();
    m_entryOf.clear();
    m_entries.clear();
    m_users = &users;
    users.CopyTo(m_seen);
    m_listedBy = m_matcher;

    // The users of each folded group name, in the users' enumeration order. Users of one group share
    // the same group text, so each distinct text is folded once.
    std::unordered_map<std::u16string_view, Block*> blockOfText;
    m_entryOf.reserve(users.GetCount());
    users.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = blockOfText.find(group);
        if (known == blockOfText.end()) known = blockOfText.emplace(group, &BlockOf(group)).first;
        Block* block = known->second;
        UserEntry& entry = m_entries.emplace_back();
        entry.key = Key{std::u16string(folded), std::u16string(name)};
        entry.row = UserRowText(name);
        entry.digest = CUserMatcher::DigestOf(user, folded);
        entry.stored = block;
        m_entryOf.emplace(entry.key.name, &entry);
        block->all.push_back(&entry);
        if (!m_matcher || name == m_kept || m_matcher->Matches(user, folded)) block->listed.push_back(&entry);
    });

    groups.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUserGroup&) {
        Block* block = &m_blocks[std::u16string(folded)];
        m_groups.push_back(Group{Key{std::u16string(folded), std::u16string(name)}, block, GroupRowText(name)});
    });
    return MakeRows();
}

std::vector<QString> CItemList::MakeRows() const {
    size_t rowCount = 0;
    for (const Group& group : m_groups) rowCount += 1 + group.block->listed.size();
    std::vector<QString> rows;
    rows.reserve(rowCount);
    for (const Group& group : m_groups) {
        rows.push_back(group.row);
        for (const UserEntry* user : group.block->listed) rows.push_back(user->row);  // copies share their data
    }
    return rows;
}

std::vector<CItemList::UserEntry*> CItemList::CatchUp() {
    std::vector<UserEntry*> changed;
    if (m_users == nullptr) return changed;
    // The users that left a block, and those that joined one (in enumeration order, as the walk goes).
    std::vector<Block*> left;
    std::unordered_map<Block*, Members> joined;
    m_seen.ForEachDifference(*m_users, [&](const CUser* was, const CUser* now) {
        const std::u16string_view name = (now != nullptr ? now : was)->Get(CUser::Name);
        UserEntry& entry = EntryOf(name, FoldCase(name));
        Block* block = now != nullptr ? &BlockOf(now->Get(CUser::GroupName)) : nullptr;
        if (now != nullptr) entry.digest = CUserMatcher::DigestOf(*now, entry.key.folded);
        if (entry.stored != block) {
            if (entry.stored != nullptr) left.push_back(entry.stored);
            if (block != nullptr) joined[block].push_back(&entry);
            entry.stored = block;
        }
        changed.push_back(&entry);
    });
    std::sort(left.begin(), left.end());
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (Block* block : left) std::erase_if(block->all, [block](const UserEntry* e) { return e->stored != block; });
    for (auto& [block, users] : joined) {
        const auto middle = block->all.insert(block->all.end(), users.begin(), users.end());
        std::inplace_merge(block->all.begin(), middle, block->all.end(),
                           [](const UserEntry* a, const UserEntry* b) { return a->key < b->key; });
    }
    m_users->CopyTo(m_seen);
    return changed;
}

bool CItemList::Keeps(const UserEntry& entry, const UserEntry* kept) const {
    return !m_matcher || &entry == kept || m_matcher->Matches(entry.digest);
}

std::optional<std::vector<QString>> CItemList::Refilter(std::optional<CUserQuery> query) {
    SetFilter(std::move(query));
    if (m_users == nullptr) return std::nullopt;
    const std::vector<UserEntry*> changed = CatchUp();

    // Every user the new search finds was found by the one the rows were chosen by, when the new text holds
    // the old one: only the users listed need a look, and those changed since (their old digest chose).
    const bool narrows = !m_listedBy || (m_matcher && m_matcher->Narrows(*m_listedBy));
    const auto keptAt = m_entryOf.find(m_kept);
    UserEntry* const kept = keptAt != m_entryOf.end() ? keptAt->second : nullptr;
    bool same = true;
    if (narrows) {
        for (auto& [folded, block] : m_blocks) {
            const size_t before = block.listed.size();
            Block* const self = &block;
            std::erase_if(block.listed, [&](const UserEntry* e) { return e->stored != self || !Keeps(*e, kept); });
            if (block.listed.size() != before) same = false;
        }
        std::vector<UserEntry*> candidates = changed;
        if (kept != nullptr) candidates.push_back(kept);
        std::unordered_map<Block*, Members> joined;
        for (UserEntry* entry : candidates) {
            if (entry->stored == nullptr || !Keeps(*entry, kept)) continue;
            const Members& listed = entry->stored->listed;
            auto at = std::lower_bound(listed.begin(), listed.end(), entry->key, EntryLess);
            if (at != listed.end() && *at == entry) continue;
            Members& more = joined[entry->stored];
            if (std::find(more.begin(), more.end(), entry) == more.end()) more.push_back(entry);
        }
        for (auto& [block, users] : joined) {
            auto less = [](const UserEntry* a, const UserEntry* b) { return a->key < b->key; };
            std::sort(users.begin(), users.end(), less);
            const auto middle = block->listed.insert(block->listed.end(), users.begin(), users.end());
            std::inplace_merge(block->listed.begin(), middle, block->listed.end(), less);
            same = false;
        }
    } else {
        Members listed;
        for (auto& [folded, block] : m_blocks) {
            listed.clear();
            for (UserEntry* entry : block.all)
                if (Keeps(*entry, kept)) listed.push_back(entry);
            if (listed != block.listed) {
                block.listed.swap(listed);
                same = false;
            }
        }
    }
    m_listedBy = m_matcher;
    if (same) return std::nullopt;
    return MakeRows();
}

int CItemList::BlockRow(size_t index) const {
    // One step per group before it: the number of groups is small beside the number of users.
    size_t row = index;
    for (size_t i = 0; i < index; ++i) row += m_groups[i].block->listed.size();
    return static_cast<int>(row);
}

std::pair<size_t, size_t> CItemList::GroupsFolded(const std::u16string& folded) const {
    auto first = std::lower_bound(m_groups.begin(), m_groups.end(), folded,
                                  [](const Group& g, const std::u16string& f) { return g.key.folded < f; });
    auto last = std::find_if(first, m_groups.end(), [&](const Group& g) { return g.key.folded != folded; });
    return {static_cast<size_t>(first - m_groups.begin()), static_cast<size_t>(last - m_groups.begin())};
}

std::vector<RowEdit> CItemList::UserAdded(std::u16string_view name, std::u16string_view group) {
    if (!Lists(name)) return {};
    const std::u16string folded = FoldCase(name);
    UserEntry& entry = EntryOf(name, folded);
    const std::u16string foldedGroup = FoldCase(group);
    Members& members = m_blocks[foldedGroup].listed;
    auto at = std::lower_bound(members.begin(), members.end(), entry.key, EntryLess);
    if (at != members.end() && *at == &entry) return {};  // listed already
    const int offset = static_cast<int>(at - members.begin());
    members.insert(at, &entry);

    // A row under every group of that name ignoring case, from the top: each edit counts the rows the
    // edits before it inserted.
    std::vector<RowEdit> edits;
    const auto [first, last] = GroupsFolded(foldedGroup);
    for (size_t i = first; i < last; ++i) edits.push_back(RowEdit{BlockRow(i) + 1 + offset, 0, {UserRowText(name)}});
    return edits;
}

std::vector<RowEdit> CItemList::UserRemoved(std::u16string_view name, std::u16string_view group) {
    const Key key = MakeKey(name);
    const std::u16string foldedGroup = FoldCase(group);
    auto found = m_blocks.find(foldedGroup);
    if (found == m_blocks.end()) return {};
    Members& members = found->second.listed;
    auto at = std::lower_bound(members.begin(), members.end(), key, EntryLess);
    if (at == members.end() || (*at)->key.name != key.name) return {};
    const int offset = static_cast<int>(at - members.begin());

    // From the bottom up, so that each row is counted before any row above it goes.
    std::vector<RowEdit> edits;
    const auto [first, last] = GroupsFolded(foldedGroup);
    for (size_t i = last; i-- > first;) edits.push_back(RowEdit{BlockRow(i) + 1 + offset, 1, {}});
    members.erase(at);
    return edits;
}

std::vector<RowEdit> CItemList::GroupAdded(std::u16string_view name) {
    Key key = MakeKey(name);
    auto at =
        std::lower_bound(m_groups.begin(), m_groups.end(), key, [](const Group& g, const Key& k) { return g.key < k; });
    if (at != m_groups.end() && at->key.name == key.name) return {};  // listed already
    Block* block = &BlockOf(name);
    const size_t index = static_cast<size_t>(at - m_groups.begin());
    m_groups.insert(at, Group{std::move(key), block, GroupRowText(name)});

    RowEdit edit{BlockRow(index), 0, {}};
    edit.inserted.reserve(1 + block->listed.size());
    edit.inserted.push_back(m_groups[index].row);
    for (const UserEntry* user : block->listed) edit.inserted.push_back(user->row);
    return {std::move(edit)};
}

std::vector<RowEdit> CItemList::GroupRemoved(std::u16string_view name) {
    const Key key = MakeKey(name);
    auto at =
        std::lower_bound(m_groups.begin(), m_groups.end(), key, [](const Group& g, const Key& k) { return g.key < k; });
    if (at == m_groups.end() || at->key.name != key.name) return {};
    const size_t index = static_cast<size_t>(at - m_groups.begin());
    RowEdit edit{BlockRow(index), 1 + static_cast<int>(at->block->listed.size()), {}};
    m_groups.erase(at);
    return {std::move(edit)};
}

std::vector<RowEdit> CItemList::GroupRemovedWithUsers(std::u16string_view name) {
    const std::u16string folded = FoldCase(name);
    auto found = m_blocks.find(folded);
    const int users = found != m_blocks.end() ? static_cast<int>(found->second.listed.size()) : 0;

    // From the bottom up: the group's whole block, the user rows of the blocks of its other spellings.
    std::vector<RowEdit> edits;
    const auto [first, last] = GroupsFolded(folded);
    size_t removed = last;
    for (size_t i = last; i-- > first;) {
        if (m_groups[i].key.name == name) {
            edits.push_back(RowEdit{BlockRow(i), 1 + users, {}});
            removed = i;
        } else if (users > 0) {
            edits.push_back(RowEdit{BlockRow(i) + 1, users, {}});
        }
    }
    if (found != m_blocks.end()) found->second.listed.clear();
    if (removed != last) m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(removed));
    return edits;
}

int CItemList::GroupRow(std::u16string_view name) const {
    const Key key = MakeKey(name);
    auto at =
        std::lower_bound(m_groups.begin(), m_groups.end(), key, [](const Group& g, const Key& k) { return g.key < k; });
    if (at == m_groups.end() || at->key.name != key.name) return -1;
    return BlockRow(static_cast<size_t>(at - m_groups.begin()));
}

int CItemList::UserRow(std::u16string_view name, std::u16string_view group) const {
    const int groupRow = GroupRow(group);
    if (groupRow < 0) return -1;
    const Key key = MakeKey(name);
    auto found = m_blocks.find(FoldCase(group));
    if (found == m_blocks.end()) return -1;
    const Members& members = found->second.listed;
    auto at = std::lower_bound(members.begin(), members.end(), key, EntryLess);
    if (at == members.end() || (*at)->key.name != key.name) return -1;
    return groupRow + 1 + static_cast<int>(at - members.begin());
}

int CItemList::FirstUserRow(std::u16string_view name, std::u16string_view group) const {
    const auto [first, last] = GroupsFolded(FoldCase(group));
    if (first == last) return -1;
    return UserRow(name, m_groups[first].key.name);
}

std::optional<RowRecord> CItemList::RecordAt(int row) const {
    if (row < 0) return std::nullopt;
    // The blocks from the top, as BlockRow counts them, until the one that holds the row.
    size_t blockRow = 0;
    for (const Group& group : m_groups) {
        const size_t offset = static_cast<size_t>(row) - blockRow;
        if (offset == 0) return RowRecord{RowKind::Group, group.key.name, group.key.name};
        const Members& listed = group.block->listed;
        if (offset <= listed.size()) return RowRecord{RowKind::User, listed[offset - 1]->key.name, group.key.name};
        blockRow += 1 + listed.size();
    }
    return std::nullopt;
}

}  // namespace editusr
