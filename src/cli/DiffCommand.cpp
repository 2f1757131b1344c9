// diff: the groups and users added, deleted and changed from one users file to another.

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"

namespace editusr {
namespace {

// The differences of one kind of record, by exact name.
struct Differences {
    struct Change {
        std::u16string field, from, to;
        bool secret;  // shown as "changed" only
    };
    struct Changed {
        std::u16string name, group;
        std::vector<Change> changes;
    };
    std::vector<std::pair<std::u16string, std::u16string>> added, deleted;  // name and group
    std::vector<Changed> changed;
    bool Empty() const { return added.empty() && deleted.empty() && changed.empty(); }
};

template <class Record>
std::u16string GroupOf(const Record& record) {
    if constexpr (std::is_same_v<Record, CUser>) {
        return std::u16string(record.Get(CUser::GroupName));
    } else {
        return {};
    }
}

// Records are matched by their exact name.
template <class Collection, class Record>
Differences Compare(const Collection& a, const Collection& b) {
    std::vector<std::pair<std::u16string, Record>> right;
    b.ForEach([&](std::u16string_view key, const Record& record) { right.emplace_back(key, record); });
    std::unordered_map<std::u16string_view, size_t> indexOf;
    for (size_t j = 0; j < right.size(); ++j) indexOf.emplace(right[j].first, j);
    std::vector<bool> matched(right.size());
    Differences differences;
    a.ForEach([&](std::u16string_view key, const Record& left) {
        auto found = indexOf.find(key);
        if (found == indexOf.end()) {
            differences.deleted.emplace_back(key, GroupOf(left));
            return;
        }
        matched[found->second] = true;
        const Record& other = right[found->second].second;
        Differences::Changed changed{std::u16string(key), GroupOf(other), {}};
        for (const auto& info : Record::Fields()) {
            const std::u16string_view from = left.Get(info.field);
            const std::u16string_view to = other.Get(info.field);
            if (from != to)
                changed.changes.push_back({std::u16string(info.name), std::u16string(from), std::u16string(to),
                                           info.kind == FieldKind::Secret});
        }
        if (!changed.changes.empty()) differences.changed.push_back(std::move(changed));
    });
    for (size_t j = 0; j < right.size(); ++j)
        if (!matched[j]) differences.added.emplace_back(right[j].first, GroupOf(right[j].second));
    return differences;
}

std::string Label(const std::u16string& name, const std::u16string& group, bool user) {
    return user ? Who(group, name) : TerminalText(name);
}

void AppendText(std::string& out, const Differences& differences, bool user) {
    const std::string kind = user ? "user " : "group ";
    for (const auto& [name, group] : differences.added) out += "added " + kind + Label(name, group, user) + '\n';
    for (const auto& [name, group] : differences.deleted) out += "deleted " + kind + Label(name, group, user) + '\n';
    for (const auto& changed : differences.changed) {
        out += "changed " + kind + Label(changed.name, changed.group, user) + '\n';
        for (const auto& change : changed.changes) {
            out += "    " + Utf16ToUtf8(change.field) + ": ";
            out += change.secret ? std::string("changed")
                                 : "\"" + TerminalText(change.from) + "\" -> \"" + TerminalText(change.to) + "\"";
            out += '\n';
        }
    }
}

nlohmann::json Json(const Differences& differences, bool user) {
    auto entry = [&](const std::u16string& name, const std::u16string& group) {
        nlohmann::json json = {{"Name", Utf16ToUtf8(name)}};
        if (user) json["GroupName"] = Utf16ToUtf8(group);
        return json;
    };
    nlohmann::json added = nlohmann::json::array(), deleted = nlohmann::json::array(),
                   changed = nlohmann::json::array();
    for (const auto& [name, group] : differences.added) added.push_back(entry(name, group));
    for (const auto& [name, group] : differences.deleted) deleted.push_back(entry(name, group));
    for (const auto& record : differences.changed) {
        nlohmann::json json = entry(record.name, record.group);
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& change : record.changes) {
            fields[Utf16ToUtf8(change.field)] =
                change.secret ? nlohmann::json("changed")
                              : nlohmann::json{{"From", Utf16ToUtf8(change.from)}, {"To", Utf16ToUtf8(change.to)}};
        }
        json["Fields"] = std::move(fields);
        changed.push_back(std::move(json));
    }
    return {{"Added", added}, {"Deleted", deleted}, {"Changed", changed}};
}

}  // namespace

int DiffCommand(const CCliOptions& options) {
    CRuntimeUsersProject a, b;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), a)) return kFileError;
    if (!LoadUsersFile(PathFromNative(options.m_files[1]), b)) return kFileError;
    const Differences groups = Compare<CUserGroupList, CUserGroup>(a.m_groups, b.m_groups);
    const Differences users = Compare<CUserList, CUser>(a.m_users, b.m_users);
    const int status = groups.Empty() && users.Empty() ? kOk : kRefused;
    if (options.m_json) {
        nlohmann::json document = {{"Groups", Json(groups, false)}, {"Users", Json(users, true)}};
        return Emit(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', status);
    }
    std::string out;
    AppendText(out, groups, false);
    AppendText(out, users, true);
    return Emit(out, status);
}

}  // namespace editusr
