#pragma once
// The rows of the item list: "+ " and the group name for each group, each followed by seven blanks and
// the name of every user whose group matches the group's name ignoring case. Users of no listed group
// get no row.
//
// CItemList builds the rows once and then keeps an index of where each group's block of rows lies, so
// that an edit of one record changes only the rows it touches: the list is never rebuilt for one edit,
// and an edit costs about the same in a file of a hundred thousand users as in one of a thousand. The
// same index tells which record a row stands for, so the rows' text is never read back.
//
// Under a search, each user's digest (its searched fields folded, its states' facts) is kept beside the
// rows, so a keystroke reads no record. The first search after Build makes them (a file opened and never
// searched costs none); each search brings them up to date with the users collection first
// (only the users changed since are read, found by comparing with a copy of the collection, which shares
// all that did not change). A keystroke that adds to the text looks only at the users listed already
// and those changed since.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "usersfile/UserFilter.h"

namespace editusr {

inline constexpr char16_t kGroupRowPrefix[] = u"+ ";
inline constexpr char16_t kUserRowPrefix[] = u"       ";  // seven blanks

// Groups and users in their collections' enumeration order. The users are grouped once, by the folded
// group name, so the cost is linear in the number of records.
std::vector<QString> ItemListRows(const CUserGroupList& groups, const CUserList& users);

// One change of the list: at row, remove so many rows, then insert these.
struct RowEdit {
    int row = 0;
    int removed = 0;
    std::vector<QString> inserted;
};

// What a row stands for: a group, or a user in the block of rows of a group. The group of a row is the
// name of its block's group row: a group's own name; for a user, a name equal ignoring case to the group
// of the user's record (the user has a row under every group of that name).
enum class RowKind { Group, User };
struct RowRecord {
    RowKind kind = RowKind::Group;
    std::u16string name;
    std::u16string group;
    bool operator==(const RowRecord&) const = default;
};

// The marks shown after a user's row for its states: " [L D]" and so on ([L] locked, [D] disabled, [M] must
// change, [X] expired, [E] expiring, [?] unknown), in that order; empty for none.
QString StateMarks(UserStates states);

// The status filter's entries, in the order the window lists them.
inline constexpr StatusFilter kStatusFilters[] = {StatusFilter::All,      StatusFilter::Locked,
                                                  StatusFilter::Disabled, StatusFilter::Expired,
                                                  StatusFilter::Expiring, StatusFilter::MustChange};

class CItemList {
public:
    // The rows of the collections; the index starts over from them. With a filter, only the users it
    // matches (and the kept user) get rows; every group keeps its row as the header of its users. The
    // users collection is read again by UserAdded, so it must outlive the list's use.
    std::vector<QString> Build(const CUserGroupList& groups, const CUserList& users);

    // The search the rows follow from the next Build on: none lists every user.
    void SetFilter(std::optional<CUserQuery> query);
    bool IsFiltered() const { return m_matcher.has_value(); }
    // A user listed whatever the filter says (the record the window shows); empty for none.
    void KeepListed(std::u16string name) { m_kept = std::move(name); }
    // Whether a user of the collection Build read would have a row.
    bool Lists(std::u16string_view name) const;

    // Follows a new search over the users collection Build read, as it is now (changed by the edits since):
    // the rows that a Build under this search would make, or none when they are the rows already listed.
    std::optional<std::vector<QString>> Refilter(std::optional<CUserQuery> query);

    // Each change returns the row edits that bring the list in step with it, to be applied in order. Under
    // a filter, a user added gets a row only when it is listed (Lists), read from the users collection.
    std::vector<RowEdit> UserAdded(std::u16string_view name, std::u16string_view group);
    std::vector<RowEdit> UserRemoved(std::u16string_view name, std::u16string_view group);
    std::vector<RowEdit> GroupAdded(std::u16string_view name);
    std::vector<RowEdit> GroupRemoved(std::u16string_view name);
    // The group and every user whose group matches its name ignoring case, also under the other groups
    // of that name.
    std::vector<RowEdit> GroupRemovedWithUsers(std::u16string_view name);

    // The row of the group of exactly this name, of a user in the block of that group; -1 when none.
    int GroupRow(std::u16string_view name) const;
    int UserRow(std::u16string_view name, std::u16string_view group) const;
    // The row of a user under the first group whose name matches its group ignoring case; -1 when none.
    int FirstUserRow(std::u16string_view name, std::u16string_view group) const;
    // The record of a row, from the index (one step per group before it, as GroupRow); none for a row
    // outside the list, -1 among them.
    std::optional<RowRecord> RecordAt(int row) const;

private:
    // Keys in the collections' enumeration order: folded, then exact.
    struct Key {
        std::u16string folded;
        std::u16string name;
        bool operator<(const Key& other) const {
            return folded != other.folded ? folded < other.folded : name < other.name;
        }
    };
    // Users are known by an id, their place in m_entries, made once per name and kept until the next Build.
    using Id = uint32_t;
    using Members = std::vector<Id>;  // in enumeration order
    // The users of one folded group name: every one of the collection, and those with rows.
    struct Block {
        Members all;
        Members listed;
    };
    struct UserEntry {
        Key key;
        QString row;
    };
    struct Group {
        Key key;
        Block* block;  // never null; the map's nodes stay where they are
        QString row;
    };

    static Key MakeKey(std::u16string_view name);
    bool Less(Id a, const Key& b) const { return m_entries[a].key < b; }
    bool Less(Id a, Id b) const { return m_entries[a].key < m_entries[b].key; }
    Block& BlockOf(std::u16string_view group);
    // The id of a user; none (FindId), or made known nowhere yet (IdOf), when there is none.
    std::optional<Id> FindId(std::u16string_view name, std::u16string_view folded) const;
    Id IdOf(std::u16string_view name, std::u16string_view folded);
    void SetDigest(Id id, const CUser& user);
    // Reads the users changed in the collection since it was last read: their digests and their place
    // among all the users of their group. Returns them.
    std::vector<Id> CatchUp();
    // Whether a user of the collection is listed under the search; kept is the id of the kept user.
    bool Keeps(Id id, Id kept) const;
    std::vector<QString> MakeRows() const;
    // The first row of the block of the group at index i.
    int BlockRow(size_t index) const;
    // The groups whose folded name is folded: [first, last).
    std::pair<size_t, size_t> GroupsFolded(const std::u16string& folded) const;

    std::vector<Group> m_groups;                         // in order
    std::unordered_map<std::u16string, Block> m_blocks;  // by folded group name
    std::vector<UserEntry> m_entries;  // by id
    // The ids Build made are in the users' enumeration order, and found by their key; those made since, by
    // their name.
    Id m_built = 0;
    std::unordered_map<std::u16string, Id> m_idOf;
    // What the search reads of each user, by id, apart from the rows' texts so that a keystroke reads
    // memory in order: the block of its group in the collection as last read (none once gone), whether it
    // has rows, its digest (the text in m_texts, where a changed user's text is appended again).
    std::vector<Block*> m_stored;
    std::vector<uint8_t> m_listed;
    std::vector<std::pair<uint32_t, uint32_t>> m_text;  // where in m_texts, how long
    std::vector<UserStateFacts> m_facts;
    std::u16string m_texts;
    size_t m_textsInUse = 0;  // units of m_texts that a user's digest holds
    bool m_digested = false;  // whether the users Build read have their digests (made by the first search)

    std::optional<CUserMatcher> m_matcher;
    std::optional<CUserMatcher> m_listedBy;  // the search the listed users were last chosen by; none: all
    std::u16string m_kept;
    const CUserList* m_users = nullptr;
    CUserList m_seen;  // the users collection as the ids know it (it shares the records)
};

}  // namespace editusr
