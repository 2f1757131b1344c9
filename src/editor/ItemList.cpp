/*
 * Turns groups and users into the rows of a list and keeps an index that translates later changes
 * into row numbers. Build must come first: it gives each user an id, sorts the ids into one block
 * per folded group name and remembers the users collection. Groups whose names differ only in case
 * share a block, so one user can have several rows. Single edits change a block's listed users and
 * return row edits, while Refilter first catches up with the collection, then chooses the listed
 * users again. Row numbers are never stored but counted from the sizes of the blocks above.
 */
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

// An empty text tells the first mark from the later ones: locked and disabled give two blanks and
// "[L", then " D", then the closing bracket, so "  [L D]". With no known state set the bracket is
// never opened, and so not closed either.
QString StateMarks(UserStates states) {
    // The order of this table is the order of the marks in the row.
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

// Uses a list that has no filter, so every user of a listed group gets a row. The index is dropped
// on return; the rows are values of their own.
std::vector<QString> ItemListRows(const CUserGroupList& groups, const CUserList& users) {
    CItemList list;
    return list.Build(groups, users);
}

// The exact name is kept beside the folded one because names that differ only in case are separate
// records: they fold alike and are then ordered by their exact text.
CItemList::Key CItemList::MakeKey(std::u16string_view name) {
    return Key{FoldCase(name), std::u16string(name)};
}

// Makes an empty block when the group has none yet. Pointers to blocks are kept in m_groups and
// m_stored; they survive the map's growth, since its nodes do not move, and last until Build
// clears the map.
CItemList::Block& CItemList::BlockOf(std::u16string_view group) {
    return m_blocks[FoldCase(group)];
}

// Searches the ids made by Build by halves, as their entries lie in key order, then looks in the
// map for ids made since. With five entries the middle one is 2; if its key is too small, the
// search goes on with the two entries from 3.
std::optional<CItemList::Id> CItemList::FindId(std::u16string_view name, std::u16string_view folded) const {
    Id first = 0;
    Id count = m_built;
    while (count > 0) {
        const Id half = count / 2;
        const Key& key = m_entries[first + half].key;
        // Must order keys as Key's operator< does: the exact names decide only when the folded
        // ones are equal.
        const int c = key.folded != folded ? (std::u16string_view(key.folded) < folded ? -1 : 1)
                                           : (key.name == name ? 0 : (std::u16string_view(key.name) < name ? -1 : 1));
        if (c == 0) return first + half;
        if (c < 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // Spares the copy of the name when no user was added since Build.
    if (m_idOf.empty()) return std::nullopt;
    if (auto found = m_idOf.find(std::u16string(name)); found != m_idOf.end()) return found->second;
    return std::nullopt;
}

// Appends to every array indexed by id, which must all stay the same length. The new user starts
// with no block, no rows and an empty digest. Its id says nothing about its place in the order,
// which is why such ids are compared by key.
CItemList::Id CItemList::IdOf(std::u16string_view name, std::u16string_view folded) {
    if (const std::optional<Id> found = FindId(name, folded)) return *found;
    const Id id = static_cast<Id>(m_entries.size());
    UserEntry& entry = m_entries.emplace_back();
    entry.key = Key{std::u16string(folded), std::u16string(name)};
    entry.row = UserRowText(name);
    m_idOf.emplace(entry.key.name, id);  // a copy: the entry moves as m_entries grows
    m_stored.push_back(nullptr);
    m_listed.push_back(0);
    m_text.emplace_back(0, 0);
    m_facts.emplace_back();
    return id;
}

// Appends the new text and leaves the old one in m_texts as unused space until CatchUp packs it.
// If m_texts holds 1000 units and a text of 40 is replaced by one of 42, the user's text is now at
// 1000 and m_textsInUse grows by 2.
void CItemList::SetDigest(Id id, const CUser& user) {
    m_textsInUse -= m_text[id].second;
    const size_t at = m_texts.size();
    CUserMatcher::AppendDigestText(m_texts, user, m_entries[id].key.folded);
    m_text[id] = {static_cast<uint32_t>(at), static_cast<uint32_t>(m_texts.size() - at)};
    m_textsInUse += m_text[id].second;
    m_facts[id] = StateFactsOf(user);
}

// Changes only the search. m_listedBy keeps the one the present rows were chosen by, which
// Refilter needs to compare the two.
void CItemList::SetFilter(std::optional<CUserQuery> query) {
    if (query) {
        m_matcher.emplace(*query);
    } else {
        m_matcher.reset();
    }
}

// Without a filter, or for the kept user, the answer is yes without a look at the collection.
// Otherwise the user must be in it already, and is checked to exist before it is read.
bool CItemList::Lists(std::u16string_view name) const {
    if (!m_matcher || name == m_kept) return true;
    return m_users != nullptr && m_users->Exists(name) && m_matcher->Matches(m_users->GetUser(name));
}

std::vector<QString> CItemList::Build(const CUserGroupList& groups, const CUserList& users) {
    m_groups.clear();
    m_blocks.clear();
    m_built = 0;
    m_digested = false;
    m_idOf.clear();
    m_entries.clear();
    m_stored.clear();
    m_listed.clear();
    m_text.clear();
    m_facts.clear();
    m_texts.clear();
    m_textsInUse = 0;
    m_users = &users;
    // The copy is what the ids are made from. CatchUp later walks it again for the digests,
    // counting ids from 0, and compares it with the live collection.
    users.CopyTo(m_seen);
    m_listedBy = m_matcher;

    // The users of each folded group name, in the users' enumeration order. Users of one group share
    // the same group text, so each distinct text is folded once.
    std::unordered_map<std::u16string_view, Block*> blockOfText;
    const size_t count = m_seen.GetCount();
    m_entries.reserve(count);
    m_stored.reserve(count);
    m_listed.reserve(count);
    m_text.reserve(count);
    m_facts.reserve(count);
    m_seen.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = blockOfText.find(group);
        // The map's keys are views of the group texts, so they rely on the records in m_seen
        // staying in place during the walk. A thousand users of one group text cost a single fold.
        if (known == blockOfText.end()) known = blockOfText.emplace(group, &BlockOf(group)).first;
        Block* block = known->second;
        const Id id = static_cast<Id>(m_entries.size());
        m_entries.push_back(UserEntry{Key{std::u16string(folded), std::u16string(name)}, UserRowText(name)});
        m_stored.push_back(nullptr);
        m_listed.push_back(0);
        m_text.emplace_back(0, 0);
        m_facts.emplace_back();
        // The block is recorded even when no group of that name exists, so that GroupAdded finds
        // the users waiting in it.
        m_stored[id] = block;
        // Ids are appended in enumeration order, so both member lists come out sorted by key, as
        // the later binary searches and merges require.
        block->all.push_back(id);
        if (!m_matcher || name == m_kept || m_matcher->Matches(user, folded)) {
            m_listed[id] = 1;
            block->listed.push_back(id);
        }
    });

    m_built = static_cast<Id>(m_entries.size());  // made in enumeration order: found by their keys

    groups.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUserGroup&) {
        // Makes an empty block for a group without users, which keeps Group::block from being
        // null. "STAFF" and "Staff" get the same block here.
        Block* block = &m_blocks[std::u16string(folded)];
        m_groups.push_back(Group{Key{std::u16string(folded), std::u16string(name)}, block, GroupRowText(name)});
    });
    return MakeRows();
}

// Counts first, so that the rows are allocated once: two groups with 2 and 0 listed users need 3 +
// 1 = 4 rows.
std::vector<QString> CItemList::MakeRows() const {
    size_t rowCount = 0;
    for (const Group& group : m_groups) rowCount += 1 + group.block->listed.size();
    std::vector<QString> rows;
    rows.reserve(rowCount);
    for (const Group& group : m_groups) {
        rows.push_back(group.row);
        for (const Id id : group.block->listed) rows.push_back(m_entries[id].row);  // copies share their data
    }
    return rows;
}

std::vector<CItemList::Id> CItemList::CatchUp() {
    std::vector<Id> changed;
    if (m_users == nullptr) return changed;
    // Has to come before the walk over the differences: m_seen still holds the old records here,
    // and their digests would otherwise replace the newer ones.
    if (!m_digested) {
        // The digests of the users Build read, made by the first search: the same users in the same order.
        Id id = 0;
        m_texts.reserve(m_built * 64);
        m_seen.ForEachFolded([&](std::u16string_view, std::u16string_view, const CUser& user) {
            if (id < m_built) SetDigest(id++, user);
        });
        m_digested = true;
    }
    // The blocks users left, and the users that joined one (in enumeration order, as the walk goes).
    std::vector<Block*> left;
    std::unordered_map<Block*, Members> joined;
    // A user removed from the collection has no new record, so its name comes from the old one and
    // its block becomes null. It keeps its id, which is used again if the name returns.
    m_seen.ForEachDifference(*m_users, [&](const CUser* was, const CUser* now) {
        const std::u16string_view name = (now != nullptr ? now : was)->Get(CUser::Name);
        const Id id = IdOf(name, FoldCase(name));
        Block* block = now != nullptr ? &BlockOf(now->Get(CUser::GroupName)) : nullptr;
        if (now != nullptr) SetDigest(id, *now);
        // Blocks are one per folded group name, so comparing pointers tells whether the user
        // really changed group; a change of case alone does not count.
        if (m_stored[id] != block) {
            if (m_stored[id] != nullptr) left.push_back(m_stored[id]);
            if (block != nullptr) joined[block].push_back(id);
            m_stored[id] = block;
        }
        changed.push_back(id);
    });
    // Several users may have left the same block; with duplicates gone, each block is swept once.
    std::sort(left.begin(), left.end());
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (Block* block : left) std::erase_if(block->all, [&](Id id) { return m_stored[id] != block; });
    auto less = [this](Id a, Id b) { return Less(a, b); };
    for (auto& [block, users] : joined) {
        const auto middle = block->all.insert(block->all.end(), users.begin(), users.end());
        // Both parts are in key order already, so a merge is enough. Ids cannot be compared as
        // numbers: a new id 9 whose name falls between those of 2 and 5 turns 0, 2, 5 into 0, 2,
        // 9, 5.
        std::inplace_merge(block->all.begin(), middle, block->all.end(), less);
    }
    // Only after the walk, which would find no difference otherwise. The next call starts from
    // this state.
    m_users->CopyTo(m_seen);

    // The texts of changed users are appended: once most of them are old, the rest moves together.
    if (m_texts.size() > 2 * m_textsInUse + 4096) {
        std::u16string texts;
        texts.reserve(m_textsInUse);
        for (auto& [at, size] : m_text) {
            const uint32_t moved = static_cast<uint32_t>(texts.size());
            texts.append(m_texts, at, size);
            at = moved;
        }
        m_texts = std::move(texts);
    }
    return changed;
}

// Reads the digest and not the record, so it is right only after CatchUp. A removed user still has
// its old digest; callers check m_stored first.
bool CItemList::Keeps(Id id, Id kept) const {
    if (!m_matcher || id == kept) return true;
    const auto [at, size] = m_text[id];
    return m_matcher->Matches(std::u16string_view(m_texts.data() + at, size), m_facts[id]);
}

std::optional<std::vector<QString>> CItemList::Refilter(std::optional<CUserQuery> query) {
    SetFilter(std::move(query));
    if (m_users == nullptr) return std::nullopt;
    // Brings digests and blocks up to date before Keeps or m_stored is read below.
    const std::vector<Id> changed = CatchUp();

    // Every user the new search finds was found by the one the rows were chosen by, when the new text holds
    // the old one: only the users listed need a look, and those changed since (their old digest chose).
    // The users are read in the order of their ids, which is the order their digests lie in.
    const bool narrows = !m_listedBy || (m_matcher && m_matcher->Narrows(*m_listedBy));
    // A kept name without an id gets the number past the last one, which equals no user's id.
    // FindId is used so that asking creates no entry.
    const Id kept = FindId(m_kept, FoldCase(m_kept)).value_or(static_cast<Id>(m_entries.size()));
    const Id count = static_cast<Id>(m_entries.size());
    bool flipped = false;
    if (narrows) {
        for (Id id = 0; id < count; ++id) {
            if (m_listed[id] != 0 && (m_stored[id] == nullptr || !Keeps(id, kept))) {
                m_listed[id] = 0;
                flipped = true;
            }
        }
        auto join = [&](Id id) {
            if (m_listed[id] == 0 && m_stored[id] != nullptr && Keeps(id, kept)) {
                m_listed[id] = 1;
                flipped = true;
            }
        };
        for (const Id id : changed) join(id);
        // The kept user may have changed since the last search and be neither listed nor among the
        // changed ones, so it is tried on its own.
        if (kept < count) join(kept);
    } else {
        for (Id id = 0; id < count; ++id) {
            const uint8_t listed = m_stored[id] != nullptr && Keeps(id, kept) ? 1 : 0;
            if (listed != m_listed[id]) {
                m_listed[id] = listed;
                flipped = true;
            }
        }
    }
    // Set before the early returns, so that the next search is compared with this one even if no
    // row changes.
    m_listedBy = m_matcher;
    // A changed user whose flag did not flip may still have moved to another block, so the blocks
    // are compared in that case too.
    if (!flipped && changed.empty()) return std::nullopt;

    // The listed users of each block, from all of them; a changed user may have moved between blocks.
    bool same = true;
    Members listed;
    // Filtering the sorted list of all members keeps the order. Rows that single edits have
    // already put in place compare equal here and cause no new list.
    for (auto& [folded, block] : m_blocks) {
        listed.clear();
        for (const Id id : block.all)
            if (m_listed[id] != 0) listed.push_back(id);
        if (listed != block.listed) {
            block.listed.swap(listed);
            same = false;
        }
    }
    if (same) return std::nullopt;
    return MakeRows();
}

// Counts one header row per earlier group plus its listed users: after groups with 3 and 2 users,
// the third group starts at 2 + 3 + 2 = 7.
int CItemList::BlockRow(size_t index) const {
    // One step per group before it: the number of groups is small beside the number of users.
    size_t row = index;
    for (size_t i = 0; i < index; ++i) row += m_groups[i].block->listed.size();
    return static_cast<int>(row);
}

// Groups are sorted by folded name first, so the spellings of one name are neighbours. Both
// indexes are equal when there is none.
std::pair<size_t, size_t> CItemList::GroupsFolded(const std::u16string& folded) const {
    auto first = std::lower_bound(m_groups.begin(), m_groups.end(), folded,
                                  [](const Group& g, const std::u16string& f) { return g.key.folded < f; });
    auto last = std::find_if(first, m_groups.end(), [&](const Group& g) { return g.key.folded != folded; });
    return {static_cast<size_t>(first - m_groups.begin()), static_cast<size_t>(last - m_groups.begin())};
}

// Under a filter the user must be in the collection before this call, as Lists reads it there.
// Only the block's listed users change; the list of all its members follows in CatchUp.
std::vector<RowEdit> CItemList::UserAdded(std::u16string_view name, std::u16string_view group) {
    if (!Lists(name)) return {};
    const Id id = IdOf(name, FoldCase(name));
    const std::u16string foldedGroup = FoldCase(group);
    Members& members = m_blocks[foldedGroup].listed;
    auto at = std::lower_bound(members.begin(), members.end(), m_entries[id].key,
                               [this](Id a, const Key& b) { return Less(a, b); });
    if (at != members.end() && *at == id) return {};  // listed already
    const int offset = static_cast<int>(at - members.begin());
    // Inserted before the edits are made, so that BlockRow counts the new row under the groups
    // above. If "STAFF" and "Staff" lead the list with 2 users each and the new one sorts first,
    // the edits are at rows 1 and 5.
    members.insert(at, id);
    m_listed[id] = 1;

    // A row under every group of that name ignoring case, from the top: each edit counts the rows the
    // edits before it inserted.
    std::vector<RowEdit> edits;
    const auto [first, last] = GroupsFolded(foldedGroup);
    for (size_t i = first; i < last; ++i) edits.push_back(RowEdit{BlockRow(i) + 1 + offset, 0, {m_entries[id].row}});
    return edits;
}

// Takes the group whose block the rows are in, that is, the one from before the edit. A user the
// filter hides has no rows and gives no edits.
std::vector<RowEdit> CItemList::UserRemoved(std::u16string_view name, std::u16string_view group) {
    const Key key = MakeKey(name);
    const std::u16string foldedGroup = FoldCase(group);
    auto found = m_blocks.find(foldedGroup);
    if (found == m_blocks.end()) return {};
    Members& members = found->second.listed;
    auto at = std::lower_bound(members.begin(), members.end(), key, [this](Id a, const Key& b) { return Less(a, b); });
    if (at == members.end() || m_entries[*at].key.name != key.name) return {};
    const int offset = static_cast<int>(at - members.begin());

    // From the bottom up, so that each row is counted before any row above it goes.
    std::vector<RowEdit> edits;
    const auto [first, last] = GroupsFolded(foldedGroup);
    // The test comes before the decrement, so the loop ends properly when first is 0. The user is
    // still counted while the edits are made, and is erased only after them.
    for (size_t i = last; i-- > first;) edits.push_back(RowEdit{BlockRow(i) + 1 + offset, 1, {}});
    m_listed[*at] = 0;
    members.erase(at);
    return edits;
}

std::vector<RowEdit> CItemList::GroupAdded(std::u16string_view name) {
    Key key = MakeKey(name);
    auto at =
        std::lower_bound(m_groups.begin(), m_groups.end(), key, [](const Group& g, const Key& k) { return g.key < k; });
    if (at != m_groups.end() && at->key.name == key.name) return {};  // listed already
    // The block may already hold users whose group had no row until now; they appear with the
    // header in one edit.
    Block* block = &BlockOf(name);
    const size_t index = static_cast<size_t>(at - m_groups.begin());
    m_groups.insert(at, Group{std::move(key), block, GroupRowText(name)});

    RowEdit edit{BlockRow(index), 0, {}};
    edit.inserted.reserve(1 + block->listed.size());
    edit.inserted.push_back(m_groups[index].row);
    for (const Id id : block->listed) edit.inserted.push_back(m_entries[id].row);
    return {std::move(edit)};
}

// Only the rows of this spelling go. The block and its users stay, so adding the group again shows
// them again. The edit is made first because it needs the group's index and size.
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

// If "STAFF" and "Staff" lead the list and share 3 users, removing "STAFF" takes 3 rows at row 5,
// then 4 rows at row 0; the header of "Staff" stays.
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
    // Cleared after the loop, since BlockRow counts these users for the edits above.
    if (found != m_blocks.end()) {
        for (const Id id : found->second.listed) m_listed[id] = 0;
        found->second.listed.clear();
    }
    // The value last means that no group has exactly this name; the users' rows under other
    // spellings are removed all the same.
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

// The group must be spelled exactly as in its row, while its users are found by the folded name.
int CItemList::UserRow(std::u16string_view name, std::u16string_view group) const {
    const int groupRow = GroupRow(group);
    if (groupRow < 0) return -1;
    const Key key = MakeKey(name);
    auto found = m_blocks.find(FoldCase(group));
    if (found == m_blocks.end()) return -1;
    const Members& members = found->second.listed;
    auto at = std::lower_bound(members.begin(), members.end(), key, [this](Id a, const Key& b) { return Less(a, b); });
    if (at == members.end() || m_entries[*at].key.name != key.name) return -1;
    return groupRow + 1 + static_cast<int>(at - members.begin());
}

// Suits a group name taken from a user's record: "staff" finds the row under "Staff".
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
        // Cannot wrap below zero: the loop goes on only when the row lies past the current block.
        // With 3 and 2 users, row 5 is 5 into the first block, too far, then 1 into the second,
        // its first user.
        const size_t offset = static_cast<size_t>(row) - blockRow;
        if (offset == 0) return RowRecord{RowKind::Group, group.key.name, group.key.name};
        const Members& listed = group.block->listed;
        if (offset <= listed.size()) return RowRecord{RowKind::User, m_entries[listed[offset - 1]].key.name, group.key.name};
        blockRow += 1 + listed.size();
    }
    return std::nullopt;
}

}  // namespace editusr
