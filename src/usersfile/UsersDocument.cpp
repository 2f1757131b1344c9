#include "usersfile/UsersDocument.h"

#include <array>
#include <bitset>
#include <cstring>
#include <string_view>
#include <unordered_map>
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

// Attribute names are short: four units a step beats a call to memcmp.
bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (; i + 4 <= a.size(); i += 4) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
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
};

// Reads the next Name element into scratch.views (views of the document or of scratch.values),
// with its defaults; false when there is none.
template <class Record>
bool ReadRecordValues(CXmlArchive& archive, RecordScratch<Record>& scratch) {
    if (!archive.FindElement(kName)) return false;
    const uint32_t element = archive.GetCurrentPosition();
    scratch.views.fill({});
    archive.ReadElementText(element, scratch.values[Record::Name]);
    scratch.views[Record::Name] = scratch.values[Record::Name];
    // One pass over the start tag; the first attribute of a name counts, a missing one reads empty.
    // Files written by this program hold the attributes in the written order: expect that order first.
    std::bitset<Record::FieldCount> seen;
    const auto& order = Record::AttributeOrder();
    size_t expected = 0;
    archive.ForEachAttribute(element, [&](std::u16string_view name, std::u16string_view escapedValue) {
        typename Record::Field field;
        if (expected < order.size() && SameText(AttributeNames<Record>()[expected], name)) {
            field = order[expected++];
        } else {
            const auto& fields = FieldsByAttribute<Record>();
            auto found = fields.find(name);
            if (found == fields.end()) return;
            field = found->second;
        }
        if (seen[field]) return;
        seen[field] = true;
        if (FindUnit(escapedValue.data(), 0, escapedValue.size(), u'&') == escapedValue.size()) {
            scratch.views[field] = escapedValue;  // a view of the document, which outlives this read
        } else {
            CXmlDoc::UnescapeInto(scratch.values[field], escapedValue);
            scratch.views[field] = scratch.values[field];
        }
    });
    if (scratch.views[Record::WebClientAutoLoggoff].empty()) scratch.views[Record::WebClientAutoLoggoff] = u"0";
    return true;
}

bool ReadGroup(CUserGroup& group, CXmlArchive& archive, RecordScratch<CUserGroup>& scratch) {
    if (!ReadRecordValues(archive, scratch)) return false;
    group.Assign(scratch.views);
    return true;
}

// The user read gets groupName, which must not view the user.
bool ReadUser(CUser& user, CXmlArchive& archive, RecordScratch<CUser>& scratch, std::u16string_view groupName) {
    if (!ReadRecordValues(archive, scratch)) return false;
    if (scratch.views[CUser::CannotChangePassword].empty()) scratch.views[CUser::CannotChangePassword] = u"true";
    scratch.views[CUser::GroupName] = groupName;
    user.Assign(scratch.views);
    return true;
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
    RecordScratch<CUserGroup> scratch;
    return ReadGroup(group, archive, scratch);
}

bool Serialize(CUser& user, CXmlArchive& archive) {
    if (archive.IsStoring()) return WriteRecord(user, archive);
    RecordScratch<CUser> scratch;
    const std::u16string groupName(user.Get(CUser::GroupName));  // a user read keeps its group
    return ReadUser(user, archive, scratch, groupName);
}

bool Read(CUserGroupList& groups, CXmlArchive& archive) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    CUserGroup group;
    RecordScratch<CUserGroup> scratch;
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        ReadGroup(group, archive, scratch);
        if (!group.Get(CUserGroup::Name).empty()) groups.AddGroup(group);
        archive.LeaveElement();
    }
    archive.LeaveElement();
    archive.LeaveElement();
    return true;
}

bool Read(CUserList& users, CXmlArchive& archive) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    CUserGroup group;
    RecordScratch<CUserGroup> groupScratch;
    RecordScratch<CUser> userScratch;
    std::u16string currentGroup;  // kept from one UserGroup to the next while a group has no name
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        ReadGroup(group, archive, groupScratch);
        if (!group.Get(CUserGroup::Name).empty()) currentGroup = group.Get(CUserGroup::Name);
        if (archive.FindElement(kUsersList)) {
            archive.EnterElement();
            CUser user;
            while (archive.FindElement(kUser)) {
                archive.EnterElement();
                ReadUser(user, archive, userScratch, currentGroup);
                // The record is reused only when the next User has no Name, and such a user is skipped:
                // so it can be handed over.
                if (!user.Get(CUser::Name).empty()) users.AddUser(std::move(user));
                archive.LeaveElement();
            }
            archive.LeaveElement();
        }
        archive.LeaveElement();
    }
    archive.LeaveElement();
    archive.LeaveElement();
    return true;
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
