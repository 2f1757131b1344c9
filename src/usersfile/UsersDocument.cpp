#include "usersfile/UsersDocument.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Text.h"

namespace editusr {

namespace {

constexpr std::u16string_view kRoot = u"UserAndGroupSettings";
constexpr std::u16string_view kGroupsList = u"UserGroupsList";
constexpr std::u16string_view kGroup = u"UserGroup";
constexpr std::u16string_view kUsersList = u"UsersList";
constexpr std::u16string_view kUser = u"User";
constexpr std::u16string_view kName = u"Name";

// The record field of each attribute name.
template <class Record>
const std::unordered_map<std::u16string_view, typename Record::Field>& FieldsByAttribute() {
    static const auto fields = [] {
        std::unordered_map<std::u16string_view, typename Record::Field> map;
        for (typename Record::Field field : Record::AttributeOrder())
            map.emplace(Record::Fields()[field].attribute, field);
        return map;
    }();
    return fields;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && SameUnits(a.data(), b.data(), a.size());
}

// The attribute names in the written order.
template <class Record>
const std::array<std::u16string_view, Record::AttributeCount>& AttributeNames() {
    static const auto names = [] {
        std::array<std::u16string_view, Record::AttributeCount> list;
        for (size_t i = 0; i < list.size(); ++i) list[i] = Record::Fields()[Record::AttributeOrder()[i]].attribute;
        return list;
    }();
    return names;
}

// The values of one record as they are read, in field order; kept from one record to the next so
// that reading a large file allocates only the records themselves.
template <class Record>
struct RecordScratch {
    std::array<std::u16string, Record::FieldCount> values;
    std::array<std::u16string_view, Record::FieldCount> views;
    CXmlDoc::AttributeList attributes;
};

// Reads the Name element into scratch.views (views of the document or of scratch.values), with its
// defaults. Touches no state of the archive, so threads may read one archive side by side.
template <class Record>
void ReadRecordValues(const CXmlArchive& archive, uint32_t element, RecordScratch<Record>& scratch) {
    scratch.views.fill({});
    scratch.views[Record::Name] = archive.ElementTextView(element, scratch.values[Record::Name]);
    // A value without '&' is taken as a view of the document, which outlives this read.
    const auto take = [&](typename Record::Field field, std::u16string_view escapedValue, bool escaped) {
        if (!escaped) {
            scratch.views[field] = escapedValue;
            return;
        }
        CXmlDoc::UnescapeInto(scratch.values[field], escapedValue);
        scratch.views[field] = scratch.values[field];
    };
    const auto& order = Record::AttributeOrder();
    // Files written by this program hold every attribute once, in the written order: the quick read.
    std::array<std::u16string_view, Record::AttributeCount> written;
    uint64_t escaped = 0;
    if (archive.ReadAttributesInOrder(element, AttributeNames<Record>(), written.data(), escaped)) {
        for (size_t k = 0; k < order.size(); ++k) take(order[k], written[k], (escaped >> k & 1) != 0);
    } else {
        // Any other form: one pass over the start tag; the first attribute of a name counts, a missing
        // one reads empty. The written order is still the likely one.
        std::bitset<Record::FieldCount> seen;
        size_t expected = 0;
        archive.ForEachAttribute(
            element, scratch.attributes, [&](std::u16string_view name, std::u16string_view escapedValue) {
                typename Record::Field field;
                if (expected < order.size() && SameName(AttributeNames<Record>()[expected], name)) {
                    field = order[expected++];
                } else {
                    const auto& fields = FieldsByAttribute<Record>();
                    auto found = fields.find(name);
                    if (found == fields.end()) return;
                    field = found->second;
                }
                if (seen[field]) return;
                seen[field] = true;
                take(field, escapedValue,
                     FindUnit(escapedValue.data(), 0, escapedValue.size(), u'&') != escapedValue.size());
            });
    }
    if (scratch.views[Record::WebClientAutoLoggoff].empty()) scratch.views[Record::WebClientAutoLoggoff] = u"0";
}

void AssignGroup(CUserGroup& group, const CXmlArchive& archive, uint32_t element, RecordScratch<CUserGroup>& scratch) {
    ReadRecordValues(archive, element, scratch);
    group.Assign(scratch.views);
}

// The user gets groupName, which must not view the user.
void AssignUser(CUser& user, const CXmlArchive& archive, uint32_t element, RecordScratch<CUser>& scratch,
                std::u16string_view groupName) {
    ReadRecordValues(archive, element, scratch);
    if (scratch.views[CUser::CannotChangePassword].empty()) scratch.views[CUser::CannotChangePassword] = u"true";
    scratch.views[CUser::GroupName] = groupName;
    user.Assign(scratch.views);
}

// The archive standing inside a UserGroup (User): moves to its next Name element; its index, or 0.
uint32_t FindNameElement(CXmlArchive& archive) {
    return archive.FindElement(kName) ? archive.GetCurrentPosition() : 0;
}

template <class Record>
bool WriteRecord(const Record& record, CXmlArchive& archive) {
    bool ok = archive.AddElement(kName, record.Get(Record::Name));
    for (typename Record::Field field : Record::AttributeOrder())
        ok = archive.SetAttribute(Record::Fields()[field].attribute, record.Get(field)) && ok;
    return ok;
}

// Steps to UserAndGroupSettings/UserGroupsList from the top. Missing root: no users document.
enum class ListFound { NoRoot, NoList, Found };
ListFound EnterGroupsList(CXmlArchive& archive) {
    archive.ResetPosition();
    if (!archive.FindElement(kRoot)) return ListFound::NoRoot;
    archive.EnterElement();
    if (!archive.FindElement(kGroupsList)) return ListFound::NoList;
    archive.EnterElement();
    return ListFound::Found;
}

}  // namespace

bool Serialize(CUserGroup& group, CXmlArchive& archive) {
    if (archive.IsStoring()) return WriteRecord(group, archive);
    const uint32_t element = FindNameElement(archive);
    if (element == 0) return false;
    RecordScratch<CUserGroup> scratch;
    AssignGroup(group, archive, element, scratch);
    return true;
}

bool Serialize(CUser& user, CXmlArchive& archive) {
    if (archive.IsStoring()) return WriteRecord(user, archive);
    const uint32_t element = FindNameElement(archive);
    if (element == 0) return false;
    RecordScratch<CUser> scratch;
    const std::u16string groupName(user.Get(CUser::GroupName));  // a user read keeps its group
    AssignUser(user, archive, element, scratch, groupName);
    return true;
}

bool Read(CUserGroupList& groups, CXmlArchive& archive) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    CUserGroup group;
    RecordScratch<CUserGroup> scratch;
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        // A UserGroup without a Name element leaves the record as the group before left it.
        if (const uint32_t element = FindNameElement(archive)) AssignGroup(group, archive, element, scratch);
        if (!group.Get(CUserGroup::Name).empty()) groups.AddGroup(group);
        archive.LeaveElement();
    }
    archive.LeaveElement();
    archive.LeaveElement();
    return true;
}

namespace {

// One UsersList element and the group its users join.
struct UsersOfGroup {
    uint32_t list;
    std::u16string group;
};

// Turns UserGroup elements, taken in document order, into the users lists they hold. A group's users
// join the group's name, or while a group has no name the name of the group before. Reads nothing
// of the archive outside the element it is given.
class GroupsWalk {
public:
    explicit GroupsWalk(const CXmlArchive& archive)
        : m_archive(archive), m_nameTag(archive.Prefixed(kName)), m_listTag(archive.Prefixed(kUsersList)) {}

    void Add(uint32_t groupElement, std::vector<UsersOfGroup>& lists) {
        // A UserGroup without a Name element leaves the record as the group before left it.
        const uint32_t name = m_archive.NextChildElement(groupElement, 0, m_nameTag);
        if (name != 0) AssignGroup(m_group, m_archive, name, m_scratch);
        if (!m_group.Get(CUserGroup::Name).empty()) m_current = m_group.Get(CUserGroup::Name);
        // The UsersList that follows the Name element (any UsersList when there is none).
        if (const uint32_t list = m_archive.NextChildElement(groupElement, name, m_listTag))
            lists.push_back({list, m_current});
    }

private:
    const CXmlArchive& m_archive;
    const std::u16string m_nameTag, m_listTag;
    CUserGroup m_group;
    RecordScratch<CUserGroup> m_scratch;
    std::u16string m_current;
};

// The UserGroup children of the groups list, in order.
std::vector<uint32_t> GroupElementsOf(const CXmlArchive& archive, uint32_t groupsList) {
    std::vector<uint32_t> groups;
    const std::u16string tag = archive.Prefixed(kGroup);
    for (uint32_t g = archive.NextChildElement(groupsList, 0, tag); g != 0;
         g = archive.NextChildElement(groupsList, g, tag))
        groups.push_back(g);
    return groups;
}

// The users lists in order, each with its group. Starts inside the groups list and leaves the archive
// where it entered it.
std::vector<UsersOfGroup> UsersListsOf(CXmlArchive& archive) {
    std::vector<UsersOfGroup> lists;
    GroupsWalk walk(archive);
    for (uint32_t group : GroupElementsOf(archive, archive.GetParentPosition())) walk.Add(group, lists);
    archive.LeaveElement();
    archive.LeaveElement();
    return lists;
}

// The reader of the users: adds the users of a list to a batch, ranked by the list's place among the
// lists and their own in it, so that the first occurrence of a name wins whatever order the lists are
// read in; users without a Name element or with an empty name are skipped. Touches no state of the
// archive and reads nothing outside the list.
class UsersCollector {
public:
    explicit UsersCollector(const CXmlArchive& archive)
        : m_archive(archive), m_userTag(archive.Prefixed(kUser)), m_nameTag(archive.Prefixed(kName)) {}

    void Collect(const UsersOfGroup& of, size_t place, CUserList::Batch& read) {
        uint64_t rank = uint64_t(place) << 32;
        for (uint32_t u = m_archive.NextChildElement(of.list, 0, m_userTag); u != 0;
             u = m_archive.NextChildElement(of.list, u, m_userTag)) {
            const uint32_t element = m_archive.NextChildElement(u, 0, m_nameTag);
            if (element == 0) continue;
            CUser record;
            AssignUser(record, m_archive, element, m_scratch, of.group);
            if (!record.Get(CUser::Name).empty()) read.Add(std::move(record), rank++);
        }
    }

private:
    const CXmlArchive& m_archive;
    const std::u16string m_userTag, m_nameTag;
    RecordScratch<CUser> m_scratch;
};

}  // namespace

bool Read(CUserList& users, CXmlArchive& archive) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    const std::vector<UsersOfGroup> lists = UsersListsOf(archive);
    UsersCollector collector(archive);
    CUserList::Batch read;
    for (size_t k = 0; k < lists.size(); ++k) collector.Collect(lists[k], k, read);
    users.AddAbsent(std::move(read));
    return true;
}

namespace {

// The users read on a helper thread while the document is parsed. The helper turns each UserGroup
// that the parse reports into its users list and reads the lists from the front. Once the parse is
// over, this thread checks that the helper saw the document's own groups, reads the groups, then
// reads lists from the back until the two meet.
class UsersReadAlong {
public:
    explicit UsersReadAlong(CXmlArchive& archive)
        : m_archive(archive),
          m_rootTag(archive.Prefixed(kRoot)),
          m_groupsListTag(archive.Prefixed(kGroupsList)),
          m_groupTag(archive.Prefixed(kGroup)) {}

    CXmlParseWatch& Watch() { return m_watch; }

    // The helper's work: ends once the parse is over and no list is left for it.
    void Run() {
        try {
            ReadWhileParsed();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_listsComplete = true;
            m_changed.notify_all();
        }
    }

    // Once the parse is over: whether the helper saw the groups list that Read reads, with the same
    // groups. False also when the parse failed or the helper did; the helper then stops.
    bool Confirm() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_listsComplete; });
        const bool same = !m_failure && m_watch.ParsedWellFormed() && SameGroups();
        if (!same) m_back = m_front;
        return same;
    }

    // After Confirm: reads the lists the helper has not started on, one by one from the back, until the
    // two meet.
    CUserList::Batch ReadFromBack() {
        UsersCollector collector(m_archive);
        CUserList::Batch read;
        for (;;) {
            size_t k;
            {
                std::lock_guard lock(m_mutex);
                if (m_back <= m_front) break;
                k = --m_back;
            }
            collector.Collect(m_lists[k], k, read);
        }
        read.Sort();
        return read;
    }

    // The helper reads no list more than the one it is reading.
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_back = m_front;
    }

    // After the helper has ended.
    CUserList::Batch& HelperUsers() { return m_helperUsers; }
    std::exception_ptr HelperFailure() const { return m_failure; }

private:
    void ReadWhileParsed() {
        GroupsWalk walk(m_archive);
        UsersCollector collector(m_archive);
        std::vector<CXmlParseWatch::Ended> ended;
        std::vector<UsersOfGroup> found;
        CUserList::Batch read;
        bool parsing = true;
        bool waitForReports = false;  // when there is no list to read meanwhile
        for (;;) {
            if (parsing) {
                parsing = m_watch.Take(ended, waitForReports);
                for (const CXmlParseWatch::Ended& e : ended) TakeGroup(e, walk, found);
            }
            std::optional<size_t> next;
            {
                std::lock_guard lock(m_mutex);
                m_lists.insert(m_lists.end(), std::make_move_iterator(found.begin()),
                               std::make_move_iterator(found.end()));
                if (!parsing && !m_listsComplete) {
                    m_back = std::min(m_back, m_lists.size());
                    m_listsComplete = true;
                    m_changed.notify_all();
                }
                if (m_front < std::min(m_back, m_lists.size()))
                    next = m_front++;
                else if (!parsing)
                    break;
            }
            found.clear();
            waitForReports = !next;
            // Only this thread adds lists, so the one read here cannot move meanwhile.
            if (next) collector.Collect(m_lists[*next], *next, read);
        }
        read.Sort();
        m_helperUsers = std::move(read);
    }

    // A reported element that is a UserGroup in the first UserGroupsList of a UserAndGroupSettings
    // root. Which list Read takes is checked once the parse is over (SameGroups).
    void TakeGroup(const CXmlParseWatch::Ended& e, GroupsWalk& walk, std::vector<UsersOfGroup>& found) {
        if (m_groupsList == 0) {
            if (!m_archive.MatchesTagName(e.outer[0], m_rootTag) ||
                !m_archive.MatchesTagName(e.outer[1], m_groupsListTag))
                return;
            m_groupsList = e.outer[1];
        }
        if (e.outer[1] != m_groupsList || !m_archive.MatchesTagName(e.element, m_groupTag)) return;
        m_groups.push_back(e.element);
        walk.Add(e.element, found);
    }

    bool SameGroups() {
        if (EnterGroupsList(m_archive) != ListFound::Found) return false;
        const uint32_t list = m_archive.GetParentPosition();
        return GroupElementsOf(m_archive, list) == m_groups && (m_groups.empty() || list == m_groupsList);
    }

    CXmlArchive& m_archive;  // the helper uses only calls that take an element index
    const std::u16string m_rootTag, m_groupsListTag, m_groupTag;
    CXmlParseWatch m_watch{2};  // reports the children of UserAndGroupSettings/UserGroupsList
    // The helper's until it has ended or set m_listsComplete.
    uint32_t m_groupsList = 0;
    std::vector<uint32_t> m_groups;
    CUserList::Batch m_helperUsers;  // sorted

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<UsersOfGroup> m_lists;  // added by the helper only, never once complete
    size_t m_front = 0;                 // the next list for the helper
    size_t m_back = SIZE_MAX;           // the lists from here on are taken or left by this thread
    bool m_listsComplete = false;       // every report is taken and turned into lists
    std::exception_ptr m_failure;
};

}  // namespace

UsersOpened OpenReadingUsers(CXmlArchive& archive, const std::function<bool()>& open, CUserList& users,
                             CUserGroupList& groups) {
    UsersOpened result;
    UsersReadAlong along(archive);
    std::thread helper;
    try {
        helper = std::thread([&] { along.Run(); });
    } catch (const std::system_error&) {  // no thread to be had: one after the other
        result.opened = open();
        result.read = result.opened && Read(users, archive) && Read(groups, archive);
        return result;
    }
    // However this ends, the helper is stopped and waited for before `along` goes.
    struct Ending {
        UsersReadAlong& along;
        std::thread& helper;
        ~Ending() {
            along.Watch().Abandon();
            along.Stop();
            if (helper.joinable()) helper.join();
        }
    } ending{along, helper};

    archive.WatchNextParse(&along.Watch());
    try {
        result.opened = open();
    } catch (...) {
        archive.WatchNextParse(nullptr);
        throw;
    }
    archive.WatchNextParse(nullptr);  // when open() made no parse
    along.Watch().Abandon();
    result.readAlong = result.opened && along.Confirm();
    if (!result.readAlong) {
        along.Stop();
        helper.join();
        if (const std::exception_ptr failure = along.HelperFailure()) std::rethrow_exception(failure);
        result.read = result.opened && Read(users, archive) && Read(groups, archive);
        return result;
    }
    // The groups are read while the helper reads users; it takes more lists meanwhile.
    result.read = Read(groups, archive);
    CUserList::Batch read = along.ReadFromBack();
    helper.join();
    if (const std::exception_ptr failure = along.HelperFailure()) std::rethrow_exception(failure);
    read.Merge(std::move(along.HelperUsers()));  // both sorted: merged in one pass as they are added
    users.AddAbsent(std::move(read));
    return result;
}

std::vector<CUnsavedUser> FindUnsavedUsers(CXmlArchive& archive, const CUserGroupList& groups) {
    std::vector<CUnsavedUser> unsaved;
    if (EnterGroupsList(archive) != ListFound::Found) return unsaved;
    const std::vector<UsersOfGroup> lists = UsersListsOf(archive);

    std::unordered_set<std::u16string> groupNames;
    groups.ForEach(
        [&](std::u16string_view, const CUserGroup& g) { groupNames.insert(FoldCase(g.Get(CUserGroup::Name))); });
    std::unordered_set<std::u16string> userNames;
    const std::u16string userTag = archive.Prefixed(kUser);
    const std::u16string nameTag = archive.Prefixed(kName);
    RecordScratch<CUser> scratch;
    for (const UsersOfGroup& of : lists) {
        const bool grouped = groupNames.contains(FoldCase(of.group));
        for (uint32_t u = archive.NextChildElement(of.list, 0, userTag); u != 0;
             u = archive.NextChildElement(of.list, u, userTag)) {
            CUser user;
            if (const uint32_t element = archive.NextChildElement(u, 0, nameTag))
                AssignUser(user, archive, element, scratch, of.group);
            else
                user.Set(CUser::GroupName, of.group);
            const std::u16string name(user.Get(CUser::Name));
            if (name.empty())
                unsaved.push_back({std::move(user), UnsavedReason::EmptyName});
            else if (!userNames.insert(name).second)
                unsaved.push_back({std::move(user), UnsavedReason::RepeatedName});
            else if (!grouped)
                unsaved.push_back({std::move(user), UnsavedReason::NoGroup});
        }
    }
    return unsaved;
}

bool WriteUsersDocument(CXmlArchive& archive, const CUserGroupList& groups, const CUserList& users) {
    // The users of each group, found once: keyed by the case folding of their group's name.
    std::unordered_map<std::u16string, std::vector<const CUser*>> usersByGroup;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        usersByGroup[FoldCase(user.Get(CUser::GroupName))].push_back(&user);
    });

    bool ok = archive.AddElement(kRoot) && archive.EnterElement();
    ok = ok && archive.AddElement(kGroupsList) && archive.EnterElement();
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        ok = archive.AddElement(kGroup) && archive.EnterElement() && ok;
        ok = WriteRecord(group, archive) && ok;
        ok = archive.AddElement(kUsersList) && archive.EnterElement() && ok;
        auto members = usersByGroup.find(FoldCase(group.Get(CUserGroup::Name)));
        if (members != usersByGroup.end()) {
            for (const CUser* user : members->second) {
                ok = archive.AddElement(kUser) && archive.EnterElement() && ok;
                ok = WriteRecord(*user, archive) && ok;
                ok = archive.LeaveElement() && ok;
            }
        }
        ok = archive.LeaveElement() && ok;  // UsersList
        ok = archive.LeaveElement() && ok;  // UserGroup
    });
    ok = archive.LeaveElement() && ok;
    ok = archive.LeaveElement() && ok;
    return ok;
}

}  // namespace editusr
