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

CItemList::Members& CItemList::MembersOf(std::u16string_view group) {
    return m_members[FoldCase(group)];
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
    m_members.clear();
    m_users = &users;

    // The users of each folded group name, in the users' enumeration order. Users of one group share
    // the same group text, so each distinct text is folded once.
    std::unordered_map<std::u16string_view, Members*> membersOfText;
    users.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUser& user) {
        if (m_matcher && name != m_kept && !m_matcher->Matches(user, folded)) return;
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = membersOfText.find(group);
        if (known == membersOfText.end()) known = membersOfText.emplace(group, &MembersOf(group)).first;
        known->second->push_back(Key{std::u16string(folded), std::u16string(name)});
    });

    size_t rowCount = 0;
    groups.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUserGroup&) {
        const Members* members = &m_members[std::u16string(folded)];
        m_groups.push_back(Group{Key{std::u16string(folded), std::u16string(name)}, members});
        rowCount += 1 + members->size();
    });

    std::vector<QString> rows;
    rows.reserve(rowCount);
    std::unordered_map<const Members*, std::vector<QString>> userRows;  // made once per folded group
    for (const Group& group : m_groups) {
        rows.push_back(GroupRowText(group.key.name));
        auto [made, isNew] = userRows.try_emplace(group.members);
        if (isNew) {
            made->second.reserve(group.members->size());
            for (const Key& user : *group.members) made->second.push_back(UserRowText(user.name));
        }
        rows.insert(rows.end(), made->second.begin(), made->second.end());  // QString copies share their data
    }
    return rows;
}

int CItemList::BlockRow(size_t index) const {
    // One step per group before it: the number of groups is small beside the number of users.
    size_t row = index;
    for (size_t i = 0; i < index; ++i) row += m_groups[i].members->size();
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
    Key key = MakeKey(name);
    const std::u16string foldedGroup = FoldCase(group);
    Members& members = m_members[foldedGroup];
    auto at = std::lower_bound(members.begin(), members.end(), key);
    const int offset = static_cast<int>(at - members.begin());
    members.insert(at, std::move(key));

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
    auto found = m_members.find(foldedGroup);
    if (found == m_members.end()) return {};
    Members& members = found->second;
    auto at = std::lower_bound(members.begin(), members.end(), key);
    if (at == members.end() || at->name != key.name) return {};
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
    const Members* members = &MembersOf(name);
    const size_t index = static_cast<size_t>(at - m_groups.begin());
    m_groups.insert(at, Group{std::move(key), members});

    RowEdit edit{BlockRow(index), 0, {}};
    edit.inserted.reserve(1 + members->size());
    edit.inserted.push_back(GroupRowText(name));
    for (const Key& user : *members) edit.inserted.push_back(UserRowText(user.name));
    return {std::move(edit)};
}

std::vector<RowEdit> CItemList::GroupRemoved(std::u16string_view name) {
    const Key key = MakeKey(name);
    auto at =
        std::lower_bound(m_groups.begin(), m_groups.end(), key, [](const Group& g, const Key& k) { return g.key < k; });
    if (at == m_groups.end() || at->key.name != key.name) return {};
    const size_t index = static_cast<size_t>(at - m_groups.begin());
    RowEdit edit{BlockRow(index), 1 + static_cast<int>(at->members->size()), {}};
    m_groups.erase(at);
    return {std::move(edit)};
}

std::vector<RowEdit> CItemList::GroupRemovedWithUsers(std::u16string_view name) {
    const std::u16string folded = FoldCase(name);
    auto found = m_members.find(folded);
    const int users = found != m_members.end() ? static_cast<int>(found->second.size()) : 0;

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
    if (found != m_members.end()) found->second.clear();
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
    auto found = m_members.find(FoldCase(group));
    if (found == m_members.end()) return -1;
    const Members& members = found->second;
    auto at = std::lower_bound(members.begin(), members.end(), key);
    if (at == members.end() || at->name != key.name) return -1;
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
        if (offset <= group.members->size()) {
            return RowRecord{RowKind::User, (*group.members)[offset - 1].name, group.key.name};
        }
        blockRow += 1 + group.members->size();
    }
    return std::nullopt;
}

}  // namespace editusr
