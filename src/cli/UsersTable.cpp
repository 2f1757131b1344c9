#include "cli/UsersTable.h"

#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "cli/Csv.h"
#include "platform/Text.h"

namespace editusr {

namespace {

bool IsSecret(CUser::Field field) {
    return field == CUser::Password || field == CUser::NumericPassword;
}

std::u16string_view Shown(const CUser& user, CUser::Field field, bool showSecrets) {
    const std::u16string_view value = user.Get(field);
    if (IsSecret(field) && !showSecrets && !value.empty()) return kMaskedSecret;
    return value;
}

// The CSV columns: Kind, the user's fields, then the fields only a group has.
std::vector<std::u16string_view> CsvColumns() {
    std::vector<std::u16string_view> columns{u"Kind"};
    for (const auto& info : CUser::Fields()) columns.push_back(info.name);
    for (const auto& info : CUserGroup::Fields()) {
        bool shared = false;
        for (const auto& user : CUser::Fields()) shared = shared || user.name == info.name;
        if (!shared) columns.push_back(info.name);
    }
    return columns;
}

template <class Record>
std::optional<size_t> FieldIndex(std::u16string_view name) {
    for (const auto& info : Record::Fields())
        if (info.name == name) return static_cast<size_t>(info.field);
    return std::nullopt;
}

template <class Record>
bool ReadJsonRecord(const nlohmann::json& json, const std::string& where, CSourceRecord<Record>& record,
                    std::string& error) {
    if (!json.is_object()) {
        error = where + " is not an object";
        return false;
    }
    record.where = where;
    for (const auto& [key, value] : json.items()) {
        const std::optional<size_t> field = FieldIndex<Record>(Utf8ToUtf16(key));
        if (!field) {
            error = where + " has an unknown field \"" + key + "\"";
            return false;
        }
        if (!value.is_string()) {
            error = where + ": \"" + key + "\" is not a string";
            return false;
        }
        record.fields[*field] = Utf8ToUtf16(value.template get<std::string>());
    }
    return true;
}

}  // namespace

std::vector<CUser> ExportedUsers(const CUserGroupList& groups, const CUserList& users, size_t& leftOut) {
    std::unordered_map<std::u16string, size_t> groupIndex;
    std::vector<std::vector<CUser>> byGroup;
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        if (groupIndex.emplace(FoldCase(group.Get(CUserGroup::Name)), byGroup.size()).second) byGroup.emplace_back();
    });
    leftOut = 0;
    std::unordered_map<std::u16string_view, size_t> indexOfText;  // each group text is folded once
    constexpr size_t kNone = SIZE_MAX;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = indexOfText.find(group);
        if (known == indexOfText.end()) {
            auto found = groupIndex.find(FoldCase(group));
            known = indexOfText.emplace(group, found == groupIndex.end() ? kNone : found->second).first;
        }
        if (known->second == kNone)
            ++leftOut;
        else
            byGroup[known->second].push_back(user);
    });
    std::vector<CUser> listed;
    for (auto& members : byGroup)
        for (CUser& user : members) listed.push_back(std::move(user));
    return listed;
}

std::string ExportJson(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets) {
    nlohmann::json groupList = nlohmann::json::array();
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        nlohmann::json json = nlohmann::json::object();
        for (const auto& info : CUserGroup::Fields()) json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(group.Get(info.field));
        groupList.push_back(std::move(json));
    });
    nlohmann::json userList = nlohmann::json::array();
    for (const CUser& user : users) {
        nlohmann::json json = nlohmann::json::object();
        for (const auto& info : CUser::Fields())
            json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(Shown(user, info.field, showSecrets));
        userList.push_back(std::move(json));
    }
    nlohmann::json document = {{"Groups", std::move(groupList)}, {"Users", std::move(userList)}};
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

std::string ExportCsv(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets) {
    const std::vector<std::u16string_view> columns = CsvColumns();
    std::string out;
    CsvRecord row;
    for (std::u16string_view column : columns) row.push_back(Utf16ToUtf8(column));
    AppendCsvRecord(out, row);
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        row.assign(columns.size(), std::string());
        row[0] = "Group";
        for (size_t c = 1; c < columns.size(); ++c)
            if (std::optional<size_t> field = FieldIndex<CUserGroup>(columns[c]))
                row[c] = GuardedCell(Utf16ToUtf8(group.Get(static_cast<CUserGroup::Field>(*field))));
        AppendCsvRecord(out, row);
    });
    for (const CUser& user : users) {
        row.assign(columns.size(), std::string());
        row[0] = "User";
        for (size_t c = 1; c < columns.size(); ++c)
            if (std::optional<size_t> field = FieldIndex<CUser>(columns[c]))
                row[c] = GuardedCell(Utf16ToUtf8(Shown(user, static_cast<CUser::Field>(*field), showSecrets)));
        AppendCsvRecord(out, row);
    }
    return out;
}

bool ReadJsonSource(std::string_view text, CSourceRecords& records, std::string& error) {
    records = CSourceRecords();
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        error = "it is no valid JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "it is no JSON object with \"Groups\" and \"Users\"";
        return false;
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "Groups" && key != "Users") {
            error = "unknown key \"" + key + "\" (only \"Groups\" and \"Users\")";
            return false;
        }
        if (!value.is_array()) {
            error = "\"" + key + "\" is not a list";
            return false;
        }
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string where = key + "[" + std::to_string(i) + "]";
            if (key == "Groups") {
                if (!ReadJsonRecord(value[i], where, records.groups.emplace_back(), error)) return false;
            } else if (!ReadJsonRecord(value[i], where, records.users.emplace_back(), error)) {
                return false;
            }
        }
    }
    return true;
}

bool ReadCsvSource(std::string_view text, CSourceRecords& records, std::string& error) {
    records = CSourceRecords();
    std::vector<CsvRecord> rows;
    if (!ReadCsv(text, rows, error)) return false;
    if (rows.empty()) {
        error = "it has no header line";
        return false;
    }
    // Each column: the field of a user and of a group it fills, if any.
    struct Column {
        std::optional<size_t> user, group;
    };
    std::vector<Column> columns;
    std::optional<size_t> kindColumn;
    std::unordered_set<std::string> seen;
    for (size_t c = 0; c < rows[0].size(); ++c) {
        const std::string& name = rows[0][c];
        if (!seen.insert(name).second) {
            error = "line 1: the column \"" + name + "\" is there twice";
            return false;
        }
        Column column{FieldIndex<CUser>(Utf8ToUtf16(name)), FieldIndex<CUserGroup>(Utf8ToUtf16(name))};
        if (name == "Kind") {
            kindColumn = c;
        } else if (!column.user && !column.group) {
            error = "line 1: unknown column \"" + name + "\"";
            return false;
        }
        columns.push_back(column);
    }
    // Records can span lines: count them to say where each starts.
    size_t line = 2;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvRecord& row = rows[r];
        const std::string where = "line " + std::to_string(line);
        for (const std::string& cell : row)
            for (char c : cell) line += c == '\n';
        ++line;
        if (row.size() != columns.size()) {
            error = where + ": " + std::to_string(row.size()) + " fields where the header has " +
                    std::to_string(columns.size());
            return false;
        }
        bool group = false;
        if (kindColumn) {
            const std::string& kind = row[*kindColumn];
            if (kind != "User" && kind != "Group") {
                error = where + ": Kind is \"" + kind + "\", not User or Group";
                return false;
            }
            group = kind == "Group";
        }
        auto fill = [&](auto& record, bool isGroup) {
            record.where = where;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (kindColumn && c == *kindColumn) continue;
                const std::optional<size_t> field = isGroup ? columns[c].group : columns[c].user;
                if (!field) {
                    if (!row[c].empty()) {
                        error = where + ": a " + (isGroup ? std::string("group") : std::string("user")) +
                                " has no field " + rows[0][c];
                        return false;
                    }
                    continue;
                }
                // A user's group cell left empty keeps the group it has (no user is of an empty group).
                if (!isGroup && *field == CUser::GroupName && row[c].empty()) continue;
                record.fields[*field] = Utf8ToUtf16(UnguardedCell(row[c]));
            }
            return true;
        };
        if (!(group ? fill(records.groups.emplace_back(), true) : fill(records.users.emplace_back(), false)))
            return false;
    }
    return true;
}

}  // namespace editusr
