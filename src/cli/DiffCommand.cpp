// diff: the groups and users added, deleted and changed from one users file to another.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "usersfile/Differences.h"

namespace editusr {
namespace {

// Serves groups and users alike; the record kind decides whether an entry also carries GroupName.
nlohmann::json Json(const Differences& differences) {
    const bool user = differences.kind == RecordKind::User;
    auto entry = [&](const std::u16string& name, const std::u16string& group) {
        nlohmann::json json = {{"Name", Utf16ToUtf8(name)}};
        if (user) json["GroupName"] = Utf16ToUtf8(group);
        return json;
    };
    // Made as arrays from the start, so that an empty list is printed as [] and not as null.
    nlohmann::json added = nlohmann::json::array(), deleted = nlohmann::json::array(),
                   changed = nlohmann::json::array();
    for (const auto& record : differences.added) added.push_back(entry(record.name, record.group));
    for (const auto& record : differences.deleted) deleted.push_back(entry(record.name, record.group));
    for (const auto& record : differences.changed) {
        nlohmann::json json = entry(record.name, record.group);
        // Made as an object for the same reason: a record without listed changes gives {}.
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& change : record.changes) {
            // A secret field says just "changed", so neither its old nor its new value reaches the
            // output. Other fields give both, under From and To. Both branches must be json values
            // for the conditional to compile.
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
    // LoadUsersFile has already said why it failed, so only the status is passed on; the second
    // file is not opened when the first fails.
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), a)) return kFileError;
    if (!LoadUsersFile(PathFromNative(options.m_files[1]), b)) return kFileError;
    const Differences groups = CompareGroups(a.m_groups, b.m_groups);
    const Differences users = CompareUsers(a.m_users, b.m_users);
    // A difference gives status 1, as the diff utility does, and equal files give 0. Both output
    // forms use this status, and Emit turns it into kFileError if the output cannot be written.
    const int status = groups.Empty() && users.Empty() ? kOk : kRefused;
    if (options.m_json) {
        nlohmann::json document = {{"Groups", Json(groups)}, {"Users", Json(users)}};
        // Bytes that are not valid UTF-8 are printed as the replacement character; the library's
        // default handler would throw instead. The false leaves non-ASCII characters unescaped.
        return Emit(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', status);
    }
    // The names and values as stored, their control characters made harmless for the terminal.
    std::string out;
    for (const std::u16string& line : DifferenceLines(groups, users)) out += TerminalText(line) + '\n';
    return Emit(out, status);
}

}  // namespace editusr
