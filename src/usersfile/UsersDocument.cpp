#include "usersfile/UsersDocument.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <exception>
#include <span>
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
    archive.ReadElementText(element, scratch.values[Record::Name]);
    scratch.views[Record::Name] = scratch.values[Record::Name];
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

// The users lists in order, each with its group: the group's name, or while a group has no name the name
// of the group before. Starts inside the groups list and leaves the archive where it entered it.
std::vector<UsersOfGroup> UsersListsOf(CXmlArchive& archive) {
    std::vector<UsersOfGroup> lists;
    CUserGroup group;
    RecordScratch<CUserGroup> groupScratch;
    std::u16string currentGroup;
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        if (const uint32_t element = FindNameElement(archive)) AssignGroup(group, archive, element, groupScratch);
        if (!group.Get(CUserGroup::Name).empty()) currentGroup = group.Get(CUserGroup::Name);
        // The UsersList that follows the Name element (any UsersList when there is none).
        if (archive.FindElement(kUsersList)) lists.push_back({archive.GetCurrentPosition(), currentGroup});
        archive.LeaveElement();
    }
    archive.LeaveElement();
    archive.LeaveElement();
    return lists;
}

// Users lists of at least this much text in all are shared out over the processor's cores.
constexpr size_t kTextPerPart = size_t(1) << 20;

// Reads the users of the lists into users, in order: the first occurrence of a name wins and users
// without a name are skipped. Touches no state of the archive.
void ReadUsersOf(const CXmlArchive& archive, std::span<const UsersOfGroup> lists, CUserList& users) {
    const std::u16string user = archive.Prefixed(kUser);
    const std::u16string name = archive.Prefixed(kName);
    RecordScratch<CUser> scratch;
    std::vector<CUser> read;
    for (const UsersOfGroup& of : lists) {
        for (uint32_t u = archive.NextChildElement(of.list, 0, user); u != 0;
             u = archive.NextChildElement(of.list, u, user)) {
            const uint32_t element = archive.NextChildElement(u, 0, name);
            if (element == 0) continue;
            CUser& record = read.emplace_back();
            AssignUser(record, archive, element, scratch, of.group);
            if (record.Get(CUser::Name).empty()) read.pop_back();
        }
    }
    users.AddAbsent(std::move(read));
}

// The lists cut into `parts` runs of about the same text, in order.
std::vector<std::span<const UsersOfGroup>> CutIntoParts(const CXmlArchive& archive,
                                                        const std::vector<UsersOfGroup>& lists, size_t parts) {
    size_t total = 0;
    for (const UsersOfGroup& of : lists) total += archive.GetElementRecord(of.list)->length;
    std::vector<std::span<const UsersOfGroup>> runs;
    size_t begin = 0;
    size_t text = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        text += archive.GetElementRecord(lists[i].list)->length;
        // The run ends where the text reaches its share of the whole.
        if (runs.size() + 1 < parts && text * parts >= total * (runs.size() + 1)) {
            runs.emplace_back(lists.data() + begin, i + 1 - begin);
            begin = i + 1;
        }
    }
    if (begin < lists.size()) runs.emplace_back(lists.data() + begin, lists.size() - begin);
    return runs;
}

}  // namespace

bool Read(CUserList& users, CXmlArchive& archive) {
    return ReadInParts(users, archive, 0);
}

bool ReadInParts(CUserList& users, CXmlArchive& archive, size_t parts) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    const std::vector<UsersOfGroup> lists = UsersListsOf(archive);

    if (parts == 0) {
        size_t text = 0;
        for (const UsersOfGroup& of : lists) text += archive.GetElementRecord(of.list)->length;
        parts = std::clamp<size_t>(text / kTextPerPart, 1, std::max(1u, std::thread::hardware_concurrency()));
    }
    const std::vector<std::span<const UsersOfGroup>> runs = CutIntoParts(archive, lists, parts);
    if (runs.size() <= 1) {
        ReadUsersOf(archive, lists, users);
        return true;
    }
    // The first run goes straight into users, the others into lists of their own added in order, so
    // the first occurrence still wins.
    std::vector<CUserList> later(runs.size() - 1);
    std::vector<std::thread> helpers;
    std::vector<std::exception_ptr> failures(runs.size() - 1);
    for (size_t k = 1; k < runs.size(); ++k) {
        auto readRun = [&, k] {
            try {
                ReadUsersOf(archive, runs[k], later[k - 1]);
            } catch (...) {
                failures[k - 1] = std::current_exception();
            }
        };
        try {
            helpers.emplace_back(readRun);
        } catch (const std::system_error&) {  // no thread to be had: this one reads that run
            readRun();
        }
    }
    ReadUsersOf(archive, runs[0], users);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    for (const CUserList& part : later) users.AddAbsent(part);
    return true;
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
