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

bool SameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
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

template <class Record>
bool ReadRecord(Record& record, CXmlArchive& archive) {
    if (!archive.FindElement(kName)) return false;
    const uint32_t element = archive.GetCurrentPosition();
    record.Set(Record::Name, archive.GetElementText(element));
    // One pass over the start tag; the first attribute of a name counts, a missing one reads empty.
    // Files written by this program hold the attributes in the written order: expect that order first.
    std::bitset<Record::FieldCount> seen;
    const auto& order = Record::AttributeOrder();
    size_t expected = 0;
    archive.ForEachAttribute(element, [&](std::u16string_view name, std::u16string&& value) {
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
        record.Set(field, std::move(value));
    });
    for (typename Record::Field field : Record::AttributeOrder())
        if (!seen[field]) record.Set(field, std::u16string());
    if (record.Get(Record::WebClientAutoLoggoff).empty()) record.Set(Record::WebClientAutoLoggoff, u"0");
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
    return ReadRecord(group, archive);
}

bool Serialize(CUser& user, CXmlArchive& archive) {
    if (archive.IsStoring()) return WriteRecord(user, archive);
    if (!ReadRecord(user, archive)) return false;
    if (user.Get(CUser::CannotChangePassword).empty()) user.Set(CUser::CannotChangePassword, u"true");
    return true;
}

bool Read(CUserGroupList& groups, CXmlArchive& archive) {
    ListFound found = EnterGroupsList(archive);
    if (found != ListFound::Found) return found == ListFound::NoList;
    CUserGroup group;
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        Serialize(group, archive);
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
    std::u16string currentGroup;  // kept from one UserGroup to the next while a group has no name
    while (archive.FindElement(kGroup)) {
        archive.EnterElement();
        Serialize(group, archive);
        if (!group.Get(CUserGroup::Name).empty()) currentGroup = group.Get(CUserGroup::Name);
        if (archive.FindElement(kUsersList)) {
            archive.EnterElement();
            CUser user;
            while (archive.FindElement(kUser)) {
                archive.EnterElement();
                Serialize(user, archive);
                user.Set(CUser::GroupName, currentGroup);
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
    users.ForEach([&](const std::u16string&, const CUser& user) {
        usersByGroup[FoldCase(user.Get(CUser::GroupName))].push_back(&user);
    });

    bool ok = archive.AddElement(kRoot) && archive.EnterElement();
    ok = ok && archive.AddElement(kGroupsList) && archive.EnterElement();
    groups.ForEach([&](const std::u16string&, const CUserGroup& group) {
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
