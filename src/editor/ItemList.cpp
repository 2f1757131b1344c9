#include "editor/ItemList.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "gui/QtText.h"
#include "platform/Text.h"

namespace editusr {

namespace {

struct U16Hash {
    size_t operator()(const std::u16string& text) const noexcept { return std::hash<std::u16string_view>()(text); }
};

}  // namespace

std::vector<QString> ItemListRows(const CUserGroupList& groups, const CUserList& users) {
    // The user rows of each folded group name, in the users' enumeration order. Users of one group
    // share the same group text, so each distinct text is folded once.
    std::unordered_map<std::u16string, std::vector<QString>, U16Hash> rowsByGroup;
    std::unordered_map<std::u16string_view, std::vector<QString>*> bucketOfText;  // views of the stored users
    size_t userCount = 0;
    users.ForEach([&](std::u16string_view name, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = bucketOfText.find(group);
        if (known == bucketOfText.end()) {
            known = bucketOfText.emplace(group, &rowsByGroup[FoldCase(group)]).first;
        }
        known->second->push_back(ToQString(kUserRowPrefix) + ToQString(name));
        ++userCount;
    });

    std::vector<QString> rows;
    rows.reserve(groups.GetCount() + userCount);
    groups.ForEach([&](std::u16string_view name, const CUserGroup&) {
        rows.push_back(ToQString(kGroupRowPrefix) + ToQString(name));
        auto members = rowsByGroup.find(FoldCase(name));
        if (members == rowsByGroup.end()) return;
        for (QString& row : members->second) rows.push_back(row);  // QString copies share their data
    });
    return rows;
}

}  // namespace editusr
