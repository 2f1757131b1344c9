// user add|set|delete|rename and group add|set|delete|rename: each edit fills in the editing form the
// editor window binds its controls to (CUserForm, CGroupForm) and commits it, so that the file written is
// the one the window writes after the same edits.

#include <cstring>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/UsersFileEdit.h"
#include "platform/System.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "usersfile/BulkChange.h"
#include "usersfile/UserFilter.h"

namespace editusr {
namespace {

// Tells EditCommand which of its two functions gets the command. Whatever is not listed here goes
// to GroupCommand, so a new user command has to be added.
bool IsUserCommand(CliCommand command) {
    return command == CliCommand::UserAdd || command == CliCommand::UserSet || command == CliCommand::UserDelete ||
           command == CliCommand::UserRename;
}

std::string Quoted(std::u16string_view name) {
    return "'" + TerminalText(name) + "'";
}

// The changes the command line asks for, with the passwords read from input: from a pipe or file its
// next lines, only those; on a terminal each asked for twice with echo off, as passwd asks. The exit
// status when they cannot be had.
std::optional<int> ReadUserChanges(const CCliOptions& options, CLineInput& input, UserChanges& changes) {
    std::string error;
    // The fields of the command line are parsed before input is touched, so a mistake in them is
    // reported without asking for a password.
    if (!ParseUserChanges(options.m_fields, changes, error)) {
        Fail(error + " (see rtusers user --help)");
        return kUsage;
    }
    const std::pair<bool, CUser::Field> secrets[] = {{options.m_passwordStdin, CUser::Password},
                                                     {options.m_numericPasswordStdin, CUser::NumericPassword}};
    const bool terminal = input.IsTerminal();
    const std::string user = "'" + TerminalBytes(options.m_files[1]) + "'";
    size_t lineNumber = 0;
    for (const auto& [asked, field] : secrets) {
        if (!asked) continue;
        const std::string what = field == CUser::Password ? "password" : "numeric password";
        std::optional<std::string> line = input.ReadSecretLine("New " + what + " for user " + user + ": ");
        ++lineNumber;
        // Only a line that is absent is refused here; whether the password is acceptable is left
        // to CheckUserChanges.
        if (!line) {
            Fail((terminal ? "no " + what + " was typed" : "standard input ended before the " + what));
            return kUsage;
        }
        // The secret itself is never shown.
        if (const std::string fault = Utf8Fault(*line); !fault.empty()) {
            Fail((terminal ? "the " + what + " typed"
                           : "line " + std::to_string(lineNumber) + " of standard input (the " + what + ")") +
                 " is no valid UTF-8: " + fault);
            return kUsage;
        }
        // The test for a terminal comes first, so a pipe is not read a second time and its next
        // line stays for the next secret. If nothing is typed at the second prompt, the empty
        // optional differs from the first line and counts as a mismatch.
        if (terminal && input.ReadSecretLine("Retype the new " + what + ": ") != line) {
            Fail("the " + what + "s typed do not match; nothing was changed");
            return kUsage;
        }
        // Appended after the parsed fields, which matters because the last entry for a field is
        // the one Changed finds.
        changes.push_back({field, FromUtf8(*line)});
    }
    return std::nullopt;
}

template <class Field>
const std::u16string* Changed(const std::vector<FieldChange<Field>>& changes, Field field) {
    // Keeps the last match, in line with changes being applied in order. Null means the field is
    // not to change. The pointer leads into changes, so it must not be used after something is
    // appended to that vector.
    const std::u16string* value = nullptr;
    for (const auto& change : changes)
        if (change.first == field) value = &change.second;
    return value;
}

template <class Field>
bool IsCarried(const FieldChange<Field>& change) {
    // Splits the fields in two: those Apply puts into the form before the commit, and the carried
    // ones, which go into the stored record after it.
    return KindOf(change.first) == FieldKind::Carried;
}

// The changes of the fields the window has a control for, into the form; or of the others, into the record.
template <class Target, class Changes>
void Apply(Target& target, const Changes& changes, bool carried) {
    // A caller makes two passes over the same changes, one with carried false on the form and one
    // with true on the record, so that each change is applied exactly once.
    for (const auto& change : changes)
        if (IsCarried(change) == carried) ApplyChange(target, change);
}

// The checks of the fields a user edit changes, before anything changes.
bool CheckUserChanges(const CUsersFileEdit& edit, const UserChanges& changes, const CUser& before,
                      std::u16string_view name) {
    // Fields that are not being changed are skipped, so an edit of something else is not refused
    // here over an old password. The first check that fails ends the function.
    if (const std::u16string* password = Changed(changes, CUser::Password))
        if (!edit.CheckPassword(*password, name)) return false;
    if (const std::u16string* numeric = Changed(changes, CUser::NumericPassword))
        if (!edit.CheckNumericPassword(*numeric)) return false;
    // A description that differs from the stored one just in case is let through: with "Night
    // shift" stored, "NIGHT SHIFT" is not checked again.
    if (const std::u16string* description = Changed(changes, CUser::Description))
        if (!EqualsNoCase(*description, before.Get(CUser::Description)) && !edit.CheckDescription(*description, name))
            return false;
    return true;
}

// --generate-password: a new password that meets the policy, as a change of the password (and with
// --must-change of MustChangePassword). Nothing when not asked for; false when none can be made.
bool AddGeneratedPassword(const CUsersFileEdit& edit, const CCliOptions& options, std::u16string_view name,
                          UserChanges& changes, std::u16string& generated) {
    if (!options.m_generatePassword) return true;
    std::string error;
    generated = edit.Policy().Generate(name, options.m_generateLength, error);
    // An empty result is how Generate signals failure, and FinishUser in turn reads an empty
    // generated as no password made.
    if (generated.empty()) {
        Fail("--generate-password: " + error);
        return false;
    }
    // Callers run this after CheckUserChanges, so the new password does not pass through that
    // function; it relies on Generate working from the same policy. As the last entry for the
    // field, it is the one that takes effect.
    changes.push_back({CUser::Password, generated});
    if (options.m_mustChange) changes.push_back({CUser::MustChangePassword, u"true"});
    return true;
}

// After the window's commit, the fields it carries over (scripts, synoptic style) and a new group. A
// generated password is printed once, on standard output only, after the checks of the save and before
// the file is written: a password that cannot be shown is never stored.
int FinishUser(CUsersFileEdit& edit, const std::u16string& name, const UserChanges& changes,
               const std::optional<std::u16string>& group, const std::u16string& generated = {}) {
    // Read back after the form's commit, under the name the commit left it with, so that the
    // carried fields are added to the new state of the record and do not undo the commit.
    CUser user = edit.Users().GetUser(name);
    const CUser before = user;
    Apply(user, changes, /*carried=*/true);
    if (group) user.Set(CUser::GroupName, *group);
    // Compares field by field and stores again only on a real difference. With --group naming the
    // group the user is already in and no carried change, the editor is not called a second time.
    bool same = true;
    for (const auto& info : CUser::Fields()) same = same && user.Get(info.field) == before.Get(info.field);
    if (!same) edit.Editor().StoreUser(std::move(user));
    // Without a generated password, Save does everything. With one, the password has to be printed
    // between the checks and the write, so these steps are called separately below.
    if (generated.empty()) return edit.Save();
    if (!edit.PassesSaveRules()) {
        Fail("the file was not changed");
        return kRefused;
    }
    if (const int error = WriteToStandardOutput(Utf16ToUtf8(generated) + "\n"); error != 0) {
        Fail(std::string("the generated password cannot be written to standard output: ") + std::strerror(error) +
             "; the file was not changed");
        return kFileError;
    }
    // The password is already printed when the write runs, so it is the exit status, not the
    // printed line, that tells whether it was stored.
    return edit.Write();
}

std::optional<std::u16string> GroupOption(const CUsersFileEdit& edit, const CCliOptions& options) {
    // Callers turn a missing value into kRefused without adding a message of their own.
    return edit.FindGroup(FromUtf8(options.m_group));
}

// Adding makes its own record; the other commands need an existing user and start from a copy of
// it. The edits work on the collections in memory, and the file changes only through the save at
// the end, so an early return leaves it as it was.
int UserCommand(const CCliOptions& options, CLineInput& input, CUsersFileEdit& edit) {
    const std::u16string name = FromUtf8(options.m_files[1]);
    // Taken once, so that making a user and committing its form use the same time.
    const LocalTime now = CSystem::Current().GetLocalTime();
    CRecordEditor& editor = edit.Editor();

    if (options.m_command == CliCommand::UserAdd) {
        UserChanges changes;
        if (std::optional<int> status = ReadUserChanges(options, input, changes)) return *status;
        if (!edit.CheckNewName(name, true)) return kRefused;
        std::optional<std::u16string> group = GroupOption(edit, options);
        if (!group) return kRefused;
        if (!CheckUserChanges(edit, changes, CUser(), name)) return kRefused;
        std::u16string generated;
        if (!AddGeneratedPassword(edit, options, name, changes, generated)) return kRefused;
        // New User makes a user with the first free name; then its name and fields are typed.
        const std::optional<CUser> added = editor.AddNewUser(*group, now);
        if (!added) {
            Fail(Text(IDS_NO_FREE_NAME));
            return kRefused;
        }
        CUserForm form;
        // Show fills the form from the record just made, so fields not given on the command line
        // keep the values AddNewUser chose.
        form.Show(*added, BuiltInText);
        // The commit renames the record from its provisional name. From there on it has to be
        // looked up under name, as FinishUser does.
        form.Value(CUser::Name) = name;
        Apply(form, changes, false);
        form.Commit(editor, now);
        // No group is passed, because AddNewUser has already put the user into it.
        return FinishUser(edit, name, changes, std::nullopt, generated);
    }

    if (!edit.Users().Exists(name)) {
        Fail("no user named " + Quoted(name) + " (user names are matched exactly)");
        return kRefused;
    }
    const CUser stored = edit.Users().GetUser(name);
    switch (options.m_command) {
        case CliCommand::UserSet: {
            UserChanges changes;
            if (std::optional<int> status = ReadUserChanges(options, input, changes)) return *status;
            std::optional<std::u16string> group;
            // Assigns and tests in one step. Without --group the optional stays empty, which
            // FinishUser takes as leaving the group alone; a group that was given but not found
            // ends the command.
            if (options.m_groupGiven && !(group = GroupOption(edit, options))) return kRefused;
            if (!CheckUserChanges(edit, changes, stored, name)) return kRefused;
            std::u16string generated;
            if (!AddGeneratedPassword(edit, options, name, changes, generated)) return kRefused;
            CUserForm form;
            form.Show(stored, BuiltInText);
            Apply(form, changes, false);
            form.Commit(editor, now);
            return FinishUser(edit, name, changes, group, generated);
        }
        case CliCommand::UserRename: {
            const std::u16string newName = FromUtf8(options.m_files[2]);
            // Returns without a save, so the file is not rewritten. The comparison is exact, so
            // renaming ann to Ann goes on as a real rename, with the old name passed to
            // CheckNewName.
            if (newName == name) return kOk;
            if (!edit.CheckNewName(newName, true, name)) return kRefused;
            CUserForm form;
            form.Show(stored, BuiltInText);
            form.Value(CUser::Name) = newName;
            form.Commit(editor, now);
            // Called after the commit and before the save; true marks a user, and GroupCommand
            // passes false for a group.
            edit.NoteRename(true, name, newName);
            return edit.Save();
        }
        case CliCommand::UserDelete:
            editor.DeleteUser(name);
            return edit.Save();
        // Not reached through EditCommand: adding has returned above, and the other three user
        // commands have their cases.
        default:
            return kUsage;
    }
}

int GroupCommand(const CCliOptions& options, CUsersFileEdit& edit) {
    const std::u16string name = FromUtf8(options.m_files[1]);
    CRecordEditor& editor = edit.Editor();
    GroupChanges changes;
    std::string error;
    // Parsed for every group command, so a bad field also stops a rename or a delete before
    // anything is looked up.
    if (!ParseGroupChanges(options.m_fields, changes, error)) {
        Fail(error + " (see rtusers group --help)");
        return kUsage;
    }
    // After the window's commit, the fields it carries over.
    auto finish = [&](const std::u16string& stored) {
        // Without a carried field the record needs no second store. The name passed in is the one
        // after the commit: the new name when adding, the found one when setting.
        if (std::any_of(changes.begin(), changes.end(), [](const auto& c) { return IsCarried(c); })) {
            CUserGroup group = edit.Groups().GetGroup(stored);
            Apply(group, changes, /*carried=*/true);
            edit.Groups().SetGroup(std::move(group));
        }
        return edit.Save();
    };
    auto checkDescription = [&](const CUserGroup& before, std::u16string_view ownName) {
        const std::u16string* description = Changed(changes, CUserGroup::Description);
        // True lets the edit go on. The tests run from left to right, so CheckDescription is
        // called only for a description that is given and differs in more than case.
        return description == nullptr || EqualsNoCase(*description, before.Get(CUserGroup::Description)) ||
               edit.CheckDescription(*description, ownName);
    };

    if (options.m_command == CliCommand::GroupAdd) {
        if (!edit.CheckNewName(name, false) || !checkDescription(CUserGroup(), name)) return kRefused;
        // New Group makes a group with the first free name; then its name and fields are typed.
        const std::optional<CUserGroup> added = editor.AddNewGroup();
        if (!added) {
            Fail(Text(IDS_NO_FREE_NAME));
            return kRefused;
        }
        CGroupForm form;
        form.Show(*added, BuiltInText);
        form.Value(CUserGroup::Name) = name;
        // As with a new user, only the fields given replace what the form shows from the fresh
        // record, and the commit gives the group its final name.
        Apply(form, changes, false);
        form.Commit(editor);
        return finish(name);
    }

    // The steps below use the name FindGroup returns and not the one typed, so that they address
    // the group as the collection has it.
    const std::optional<std::u16string> found = edit.FindGroup(name);
    if (!found) return kRefused;
    const CUserGroup stored = edit.Groups().GetGroup(*found);
    switch (options.m_command) {
        case CliCommand::GroupSet: {
            if (!checkDescription(stored, *found)) return kRefused;
            CGroupForm form;
            form.Show(stored, BuiltInText);
            Apply(form, changes, false);
            form.Commit(editor);
            return finish(*found);
        }
        case CliCommand::GroupRename: {
            const std::u16string newName = FromUtf8(options.m_files[2]);
            // Compared with the stored name, not the typed one: an exact match is done without a
            // save, while a change of case alone goes through as a rename.
            if (newName == *found) return kOk;
            if (!edit.CheckNewName(newName, false, *found)) return kRefused;
            CGroupForm form;
            form.Show(stored, BuiltInText);
            form.Value(CUserGroup::Name) = newName;
            form.Commit(editor);
            edit.NoteRename(false, *found, newName);
            return edit.Save();
        }
        case CliCommand::GroupDelete: {
            // Deleting a group also deletes its users, whose names are returned and counted in the
            // report.
            const std::vector<std::u16string> deleted = editor.DeleteGroup(*found);
            const int status = edit.Save();
            // Silent when the group had no users; a failed save passes its own status on.
            if (status != kOk || deleted.empty()) return status;
            const std::string done = "deleted group " + Quoted(*found) + " with its " + Counted(deleted.size(), "user");
            // substr(7) drops the word "deleted", so that the sentence can start with a capital:
            // done has to keep beginning with that word. The same text in lower case opens the
            // message if the report cannot be written.
            return EmitAfterSave("Deleted" + done.substr(7) + ".\n", done, kOk);
        }
        default:
            return kUsage;
    }
}

// user set --where-status: the same change to every user that matches, checked as one and saved once.
// Only the fields given change (the bits of --access besides the levels stay each user's own).
int BulkUserSet(const CCliOptions& options, CUsersFileEdit& edit) {
    UserChanges changes;
    std::string error;
    if (!ParseUserChanges(options.m_fields, changes, error)) {
        Fail(error + " (see rtusers user --help)");
        return kUsage;
    }
    // --group is not among the fields, so it has to be tested separately before the command is
    // taken as asking for nothing.
    if (changes.empty() && !options.m_groupGiven) {
        Fail("nothing to change: give --FIELD VALUE or --group G (see rtusers user set --help)");
        return kUsage;
    }
    std::optional<std::u16string> group;
    if (options.m_groupGiven && !(group = GroupOption(edit, options))) return kRefused;
    CUserQuery query;
    query.now = CSystem::Current().GetLocalTime();
    ParseStatusOption(options.m_whereStatus, true, query.status, query.expiringDays);
    query.text = FromUtf8(options.m_whereMatch);
    if (options.m_whereGroupGiven) {
        query.group = FromUtf8(options.m_whereGroup);
        // An unknown group is refused, so that a mistyped name does not look like a query that
        // matched nobody.
        if (!HasGroupIgnoringCase(edit.Groups(), *query.group)) {
            Fail("no group named '" + TerminalText(*query.group) + "'");
            return kRefused;
        }
    }

    size_t matching = 0;
    std::vector<CUser> changed;
    // Works on copies and stores nothing during the walk, so the collection does not change while
    // it is being read. matching counts every hit, changed only the users that come out different:
    // 5 hits of which 2 already have the values leave 3 in changed.
    ForEachMatch(edit.Users(), query, [&](std::u16string_view, const CUser& stored) {
        ++matching;
        CUser user = stored;
        for (const auto& change : changes) ApplyChange(user, change);
        if (group) user.Set(CUser::GroupName, *group);
        if (!(user == stored)) changed.push_back(std::move(user));
    });
    if (matching == 0) return Emit("No user matches.\n", kOk);
    const std::string matched = " (of " + Counted(matching, "matching user") + ")";
    // Each user is checked against its own stored record, and one refusal ends the command before
    // a single user has been stored.
    for (const CUser& user : changed)
        if (!CheckUserChanges(edit, changes, edit.Users().GetUser(user.Get(CUser::Name)), user.Get(CUser::Name)))
            return kRefused;
    // Placed after CheckUserChanges, so a refusal there shows up in a dry run too. The rules
    // applied by StoreChangedUsers come later and are not reached.
    if (options.m_dryRun) {
        std::string out;
        // Lists users under the group they would have after the change.
        for (const CUser& user : changed) out += Who(user.Get(CUser::GroupName), user.Get(CUser::Name)) + '\n';
        return Emit(out + "Would change " + Counted(changed.size(), "user") + matched + "; nothing was written.\n",
                    kOk);
    }
    // Returns without a save, so a repeated command leaves the file as it is.
    if (changed.empty()) return Emit("Changed no user" + matched + ": they are so already.\n", kOk);

    // changed is moved from here and must not be used afterwards; the report below counts
    // result.changed instead.
    const CBulkResult result = StoreChangedUsers(edit.Editor(), std::move(changed), edit.Rules());
    if (result.refusal != BulkRefusal::None) {
        // One line per violation, so that the whole reason is seen at once, followed by the
        // outcome.
        for (const CRuleViolation& violation : result.violations) Fail(RuleLine(violation));
        Fail("the file was not changed");
        return kRefused;
    }
    const int status = edit.Save();
    if (status != kOk) return status;
    const std::string done = "changed " + Counted(result.changed.size(), "user") + matched;
    // substr(1) swaps the first letter for a capital, turning "changed 3 users" into "Changed 3
    // users"; done has to keep starting with "changed".
    return EmitAfterSave("C" + done.substr(1) + ".\n", done, kOk);
}

}  // namespace

int EditCommand(const CCliOptions& options, CLineInput& input) {
    CUsersFileEdit edit(options);
    // A value here is the status of an opening that failed; an empty optional means the edit can
    // go on.
    if (std::optional<int> status = edit.Open(PathFromNative(options.m_files[0]))) return *status;
    // UserCommand takes a user name from m_files[1], while the bulk form picks its users by a
    // query, so it has to be sent off before that.
    if (options.m_command == CliCommand::UserSet && options.Bulk()) return BulkUserSet(options, edit);
    return IsUserCommand(options.m_command) ? UserCommand(options, input, edit) : GroupCommand(options, edit);
}

}  // namespace editusr
