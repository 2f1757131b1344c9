// export and import: every group and user of a users file to JSON or CSV, and back.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/UsersFileEdit.h"
#include "platform/System.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/UsersTable.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string AsciiLowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The format asked for, else the one the file's extension names; none when neither says.
std::optional<bool> IsCsv(const CCliOptions& options, const std::string& file) {
    if (!options.m_format.empty()) return options.m_format == "csv";
    const std::string lower = AsciiLowered(file);
    if (EndsWith(lower, ".csv")) return true;
    if (EndsWith(lower, ".json")) return false;
    return std::nullopt;
}

// The names of the fields whose values differ, ", "-separated.
template <class Record>
std::string ChangedFields(const Record& before, const Record& after) {
    std::string names;
    for (const auto& info : Record::Fields()) {
        if (before.Get(info.field) == after.Get(info.field)) continue;
        if (!names.empty()) names += ", ";
        names += Utf16ToUtf8(info.name);
    }
    return names;
}

// What an import does, record by record, and the lines of its report.
class Report {
public:
    void Added(const std::string& what) {
        m_lines.push_back("added " + what);
        ++m_added;
    }
    void Changed(const std::string& what, const std::string& fields) {
        m_lines.push_back("changed " + what + ": " + fields);
        ++m_changed;
    }
    void Deleted(const std::string& what) {
        m_lines.push_back("deleted " + what);
        ++m_deleted;
    }
    void Refused(const std::string& what, const std::string& why) {
        m_lines.push_back("refused " + what + ": " + why);
        ++m_refused;
    }
    size_t RefusedCount() const { return m_refused; }
    bool ChangesAny() const { return m_added + m_changed + m_deleted > 0; }
    std::string Text() const {
        std::string text;
        for (const std::string& line : m_lines) text += line + '\n';
        text += std::to_string(m_added) + " added, " + std::to_string(m_changed) + " changed, " +
                std::to_string(m_deleted) + " deleted, " + std::to_string(m_refused) + " refused\n";
        return text;
    }

private:
    std::vector<std::string> m_lines;
    size_t m_added = 0, m_changed = 0, m_deleted = 0, m_refused = 0;
};

// The faults of the values a record of the source gives, "; "-separated: each a value the field may
// not hold as stored (see CheckStoredValue). A value the record has already is no change, and passes.
template <class Record>
std::string ValueFaults(const CSourceRecord<Record>& record, const Record* before) {
    std::string faults;
    for (const auto& info : Record::Fields()) {
        const std::optional<std::u16string_view> value = record.Given(info.field);
        if (!value || (before && before->Get(info.field) == *value)) continue;
        std::string why;
        if (CheckStoredValue(info.field, *value, why)) continue;
        if (!faults.empty()) faults += "; ";
        faults += Utf16ToUtf8(info.name) + " " + why;
    }
    return faults;
}

std::string GroupText(std::u16string_view name) {
    return "group " + TerminalText(name);
}

std::string UserText(std::u16string_view group, std::u16string_view name) {
    return "user " + Who(group, name);
}

void ImportGroups(const CSourceRecords& source, bool replace, CUserGroupList& groups, Report& report) {
    std::unordered_set<std::u16string> named;
    for (const CSourceRecord<CUserGroup>& record : source.groups) {
        const std::optional<std::u16string_view> name = record.Given(CUserGroup::Name);
        if (!name || name->empty()) {
            report.Refused("group of " + record.where, "it has no name");
            continue;
        }
        if (!named.emplace(*name).second) {
            report.Refused(GroupText(*name), "the source has it twice (" + record.where + ")");
            continue;
        }
        const bool exists = groups.Exists(*name);
        const CUserGroup before = exists ? groups.GetGroup(*name) : CUserGroup();
        if (const std::string faults = ValueFaults(record, exists ? &before : nullptr); !faults.empty()) {
            report.Refused(GroupText(*name), faults);
            continue;
        }
        CUserGroup after = exists ? before : CGroupForm::NewValues();
        for (const auto& info : CUserGroup::Fields())
            if (const auto value = record.Given(info.field)) after.Set(info.field, *value);
        if (!exists) {
            report.Added(GroupText(*name));
        } else {
            const std::string fields = ChangedFields(before, after);
            if (fields.empty()) continue;
            report.Changed(GroupText(*name), fields);
        }
        groups.SetGroup(std::move(after));
    }
    if (!replace) return;
    std::vector<std::u16string> gone;
    groups.ForEach([&](std::u16string_view key, const CUserGroup&) {
        if (!named.contains(std::u16string(key))) gone.emplace_back(key);
    });
    for (const std::u16string& name : gone) {
        groups.DeleteKey(name);
        report.Deleted(GroupText(name));
    }
}

void ImportUsers(const CSourceRecords& source, bool replace, const CUserGroupList& groups, CUserList& users,
                 const CPasswordPolicy& policy, Report& report) {
    const LocalTime now = CSystem::Current().GetLocalTime();
    std::unordered_set<std::u16string> foldedGroups;
    groups.ForEach([&](std::u16string_view key, const CUserGroup&) { foldedGroups.insert(FoldCase(key)); });
    std::unordered_map<std::u16string, bool> groupExists;  // by the group text of the users
    auto hasGroup = [&](const std::u16string& group) {
        auto known = groupExists.find(group);
        if (known == groupExists.end())
            known = groupExists.emplace(group, foldedGroups.contains(FoldCase(group))).first;
        return known->second;
    };

    std::unordered_set<std::u16string> named;
    for (const CSourceRecord<CUser>& record : source.users) {
        const std::optional<std::u16string_view> name = record.Given(CUser::Name);
        if (!name || name->empty()) {
            report.Refused("user of " + record.where, "it has no name");
            continue;
        }
        const bool exists = users.Exists(*name);
        const CUser before = exists ? users.GetUser(*name) : CUser();
        const std::optional<std::u16string_view> givenGroup = record.Given(CUser::GroupName);
        const std::u16string group(givenGroup ? *givenGroup : before.Get(CUser::GroupName));
        if (!named.emplace(*name).second) {
            report.Refused(UserText(group, *name), "the source has it twice (" + record.where + ")");
            continue;
        }
        if (!exists && !givenGroup) {
            report.Refused(UserText(group, *name), "a new user needs its GroupName");
            continue;
        }
        if (!hasGroup(group)) {
            report.Refused(UserText(group, *name), "there is no group " + TerminalText(group));
            continue;
        }
        if (const std::string faults = ValueFaults(record, exists ? &before : nullptr); !faults.empty()) {
            report.Refused(UserText(group, *name), faults);
            continue;
        }
        CUser after = exists ? before : CUserForm::NewValues();
        bool masked = false;
        for (const auto& info : CUser::Fields()) {
            if (info.kind == FieldKind::Secret) {
                // A masked secret of an export keeps the secret the user has.
                std::u16string secret;
                switch (ReadSourceSecret(record, info.field, secret)) {
                    case SourceSecret::Absent:
                        break;
                    case SourceSecret::Masked:
                        masked = masked || !exists;
                        break;
                    case SourceSecret::Value:
                        after.Set(info.field, secret);
                        break;
                }
                continue;
            }
            const std::optional<std::u16string_view> value = record.Given(info.field);
            if (value) after.Set(info.field, *value);
        }
        if (masked) {
            report.Refused(UserText(group, *name), "a new user's password is masked in the source");
            continue;
        }
        // A new password or numeric password must meet the policy; the passwords kept are not checked here.
        std::string refusals;
        auto judge = [&](const CPasswordVerdict& verdict, const char* what) {
            if (verdict.Passed()) return;
            const std::string line = std::string(what) + ": " + PasswordReason(verdict);
            if (!verdict.Refused())
                Warn(UserText(group, *name) + ": " + line);
            else
                refusals += (refusals.empty() ? "" : "; ") + line;
        };
        if (after.Get(CUser::Password) != before.Get(CUser::Password))
            judge(policy.Check(after.Get(CUser::Password), *name), "password");
        if (after.Get(CUser::NumericPassword) != before.Get(CUser::NumericPassword))
            judge(policy.CheckNumeric(after.Get(CUser::NumericPassword)), "numeric password");
        if (!refusals.empty()) {
            report.Refused(UserText(group, *name), refusals);
            continue;
        }
        // TimePassword as the source gives it when it changes it; else a new password (or a new user)
        // gets the time now, as in the editor.
        const std::optional<std::u16string_view> stamp = record.Given(CUser::TimePassword);
        const bool stampGiven = stamp && (!exists || *stamp != before.Get(CUser::TimePassword));
        if (!stampGiven && (!exists || after.Get(CUser::Password) != before.Get(CUser::Password)))
            after.Set(CUser::TimePassword, CRecordEditor::PasswordTimeStamp(now));
        if (!exists) {
            report.Added(UserText(group, *name));
        } else {
            const std::string fields = ChangedFields(before, after);
            if (fields.empty()) continue;
            report.Changed(UserText(group, *name), fields);
        }
        users.SetUser(std::move(after));
    }
    if (!replace) return;
    std::vector<std::pair<std::u16string, std::u16string>> gone;
    users.ForEach([&](std::u16string_view key, const CUser& user) {
        if (!named.contains(std::u16string(key))) gone.emplace_back(key, user.Get(CUser::GroupName));
    });
    for (const auto& [name, group] : gone) {
        users.DeleteKey(name);
        report.Deleted(UserText(group, name));
    }
}

bool ReadSource(const std::string& source, CLineInput& input, std::string& text) {
    if (source == "-") {
        if (input.ReadAll(text)) return true;
        Fail(std::string("standard input cannot be read: ") + std::strerror(errno));
        return false;
    }
    std::ifstream file(source, std::ios::binary);
    if (!file) {
        Fail("'" + source + "' cannot be read: " + std::strerror(errno));
        return false;
    }
    // A file of known size is read in one piece; a pipe (no size) as it comes.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0);
    if (size > 0 && file) {
        text.resize(static_cast<size_t>(size));
        file.read(text.data(), size);
        text.resize(static_cast<size_t>(file.gcount()));
        file.clear(file.rdstate() & ~(std::ios::eofbit | std::ios::failbit));
    } else {
        file.clear();
        text.clear();
    }
    std::ostringstream rest;  // what a pipe gives, or what a growing file gained meanwhile
    if (file.peek() != std::ifstream::traits_type::eof()) rest << file.rdbuf();
    if (file.bad()) {
        Fail("'" + source + "' cannot be read: " + std::strerror(errno));
        return false;
    }
    text += std::move(rest).str();
    return true;
}

// Whether two paths name the same file (also through links); false when either does not exist.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

int ExportCommand(const CCliOptions& options) {
    const std::string& output = options.m_output;
    const bool toFile = !output.empty() && output != "-";
    if (toFile) {
        // The export is no users file: it never goes over the file read, nor into a file whose name says
        // it holds anything but an export.
        if (SameFile(output, options.m_files[0])) {
            Fail("'" + output + "' is the users file being exported; give another output file");
            return kUsage;
        }
        if (!IsCsv(options, output)) {
            Fail("'" + output + "' does not end in .json or .csv: give --format json or --format csv");
            return kUsage;
        }
    }
    CRuntimeUsersProject project;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), project)) return kFileError;
    size_t leftOut = 0;
    const std::vector<const CUser*> users = ExportedUsers(project.m_groups, project.m_users, leftOut);
    if (leftOut > 0)
        Warn(Counted(leftOut, "user") + " of no group left out: the editor does not save them (see check)");

    // Standard output takes the text as it is made; a file takes it whole, written safely.
    std::string whole;
    int writeError = 0;
    const TextSink sink = [&](std::string_view piece) {
        if (toFile) {
            whole.append(piece);
            return true;
        }
        writeError = WriteToStandardOutput(piece);
        return writeError == 0;
    };
    bool written = false;
    if (IsCsv(options, output).value_or(false)) {
        std::string error;
        written = ExportCsv(project.m_groups, users, options.m_showSecrets, {options.m_delimiter, options.m_bom}, sink,
                            error);
        if (!written && !error.empty()) {
            Fail("'" + options.m_files[0] + "' cannot be exported as CSV: " + error);
            return kRefused;
        }
    } else {
        if (options.m_bom || options.m_delimiter != ',') {
            Fail("--bom and --delimiter are for CSV; give --format csv");
            return kUsage;
        }
        written = ExportJson(project.m_groups, users, options.m_showSecrets, sink);
    }
    if (!written) {
        Fail(std::string("cannot write to standard output: ") + std::strerror(writeError));
        return kFileError;
    }
    if (!toFile) return kOk;
    const std::u16string out = PathFromNative(options.m_output);
    CFileException error;
    // Passwords in clear are for the owner of the file only, also when an existing file is replaced.
    CReplaceGuard guard;
    guard.ownerOnly = options.m_showSecrets;
    if (!CXmlArchive::WriteBytes(out, {whole}, false, 0600, error, guard)) {
        Fail(CXmlArchive::FileErrorMessage(error, out, true, /*wholePath=*/true));
        return kFileError;
    }
    return kOk;
}

int ImportCommand(const CCliOptions& options, CLineInput& input) {
    CUsersFileEdit edit(options);
    if (std::optional<int> status = edit.Open(PathFromNative(options.m_files[0]), /*createMissing=*/true))
        return *status;
    const std::string& sourceName = options.m_files[1];
    std::string text;
    if (!ReadSource(sourceName, input, text)) return kFileError;
    CSourceRecords source;
    std::string error;
    if (!DecodeSourceText(text, error)) {
        Fail("'" + sourceName + "' cannot be imported: " + error);
        return kFileError;
    }
    // Without --format or a known extension, the content tells: JSON starts with "{", CSV with its header.
    const bool csv = IsCsv(options, sourceName == "-" ? std::string() : sourceName).value_or(!LooksLikeJson(text));
    if (!(csv ? ReadCsvSource(text, source, error) : ReadJsonSource(text, source, error))) {
        Fail("'" + sourceName + "' cannot be imported: " + error);
        return kFileError;
    }
    text.clear();

    Report report;
    ImportGroups(source, options.m_replace, edit.Groups(), report);
    ImportUsers(source, options.m_replace, edit.Groups(), edit.Users(), edit.Policy(), report);
    // The whole result as a save checks it.
    for (const std::string& line : SaveRuleLines(edit.Users(), edit.Rules())) report.Refused("by the rules", line);

    // A file the source leaves as it is, is not written at all (a new file is made all the same).
    const bool refused = report.RefusedCount() > 0;
    const bool changes = report.ChangesAny() || edit.IsNewFile();
    const std::string closing = refused            ? "Nothing was written: records were refused.\n"
                                : !changes         ? "No changes: nothing was written.\n"
                                : options.m_dryRun ? "Dry run: nothing was written.\n"
                                                   : "";
    // With --exit-code, whether the file changed (or would, with --dry-run) is told by the status.
    const int done = changes && options.m_exitCode ? kChanged : kOk;
    const int status = Emit(report.Text() + closing, refused ? kRefused : done);
    if (status != done || options.m_dryRun || !changes) return status;
    const int written = edit.Write();
    return written == kOk ? done : written;
}

}  // namespace editusr
