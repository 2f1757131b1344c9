/*
 * Gives the commands their common ground: messages on standard error, standard output whose write
 * errors become an exit status, and the opening, loading and writing of users files. Loading goes
 * through OpenLockedUsersFile unless the caller hands in a file it has already locked, and a load
 * that fails has been reported by the time it returns false. The lock wait and the set of files
 * already warned of are shared by the whole process; SetLockWait sets the one and empties the
 * other, so it has to run before the first users file is opened.
 */
#include "cli/CliSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "crypt/FileKey.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "xml/XmlArchive.h"

namespace editusr {

// Nobody can be asked here, so the text is printed and UnaskedAnswer picks the reply for the
// buttons offered. The icon makes no difference to the output.
MessageAnswer CStandardErrorService::Show(const std::u16string& text, MessageIcon, MessageButtons buttons) {
    std::fprintf(stderr, "rtusers: %s\n", NativePath(text).c_str());
    return UnaskedAnswer(buttons);
}

void Fail(const char* message) {
    std::fprintf(stderr, "rtusers: %s\n", message);
}

void Fail(const std::string& message) {
    Fail(message.c_str());
}

void Fail(const std::u16string& message) {
    Fail(NativePath(message));
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "rtusers: warning: %s\n", message.c_str());
}

std::string Text(int id) {
    return Utf16ToUtf8(BuiltInString(id));
}

// write may take fewer bytes than it was given, so the loop moves on by what was taken: of 10
// bytes with 4 written, data advances by 4 and left becomes 6. An empty text makes no call and
// returns 0.
int WriteToStandardOutput(std::string_view text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            // A signal that interrupted the call before it wrote anything is no failure; the same
            // bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

// The caller's status survives only a complete write: kRefused passed in with a full disk comes
// back as kFileError.
int Emit(const std::string& text, int status) {
    if (const int error = WriteToStandardOutput(text); error != 0) {
        Fail(std::string("cannot write to standard output: ") + std::strerror(error));
        return kFileError;
    }
    return status;
}

int EmitAfterSave(const std::string& text, const std::string& done, int status) {
    if (const int error = WriteToStandardOutput(text); error != 0)
        Fail(done + "; the report could not be written to standard output: " + std::strerror(error));
    return status;
}

namespace {

// The time one OpenLockedUsersFile call may wait in total, over all its attempts.
std::chrono::milliseconds g_lockWait{0};
std::set<std::u16string> g_warnedReadable;  // the files this run warned of

// A users file holds passwords: one that group or others may read is said once per file and run. The
// built-in file key is known to every copy of the program; a site's own key does protect the file.
void WarnIfReadableByOthers(const std::u16string& path, const CFile& file, bool encrypted) {
    const unsigned mode = file.GetPermissions();
    // 0044 holds the read bits of group and others: 0640 goes on to the warning, 0600 and 0620 do
    // not. Encryption excuses the file only while a key other than the default is current.
    if ((mode & 0044) == 0 || (encrypted && !CFileKey::Current().IsDefault())) return;
    // insert tells whether the path is new, so testing and recording are one step. Paths are
    // compared as text, so two spellings of one file are warned of separately.
    if (!g_warnedReadable.insert(path).second) return;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", mode & 0777);
    // The read bit of others decides the wording: 0644 says "every user", 0640 "its group".
    Warn("'" + NativePath(path) + "' may be read by " + ((mode & 0004) ? "every user" : "its group") + " (mode " +
         octal + ") and holds passwords" +
         (encrypted ? ", which the built-in file key does not protect from a local reader" : " in clear") +
         "; chmod 600 makes it its owner's only");
}

}  // namespace

void SetLockWait(std::chrono::milliseconds wait) {
    g_lockWait = wait;
    g_warnedReadable.clear();
}

bool OpenLockedUsersFile(const std::u16string& path, CFile& file, bool exclusive) {
    // The deadline is fixed once, before the loop, so a file that is replaced again and again does
    // not stretch the wait. The steady clock keeps it independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + g_lockWait;
    for (;;) {
        // What is left until the deadline, held at zero once it has passed: with a wait of 5 s and
        // 2 s gone, the next attempt gets 3000 ms.
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                     std::chrono::milliseconds(0));
        file.SetLockWait(left);
        CFileException error;
        // An edit opens the file for reading too: it needs the exclusive lock, but the save
        // replaces the file by a rename and does not write through this handle.
        if (!file.Open(path, CFile::modeRead | (exclusive ? CFile::shareExclusive : CFile::shareDenyWrite), &error)) {
            Fail(CXmlArchive::FileErrorMessage(error, path, false, /*wholePath=*/true));
            return false;
        }
        // The lock was got on the file the path named when it was opened; a save that held it may have
        // put a new file there since.
        if (file.IsStillAtPath()) return true;
        // The open file is no longer the one at path, so it is let go and the next turn opens the
        // path again.
        file.Abort();
    }
}

bool LoadUsersFile(const std::u16string& path, CRuntimeUsersProject& project, std::vector<CUnsavedUser>* unsaved,
                   CFile* locked) {
    // Declared outside the branch because locked may point at it for the rest of the function.
    CFile own;
    if (locked == nullptr) {
        if (!OpenLockedUsersFile(path, own, /*exclusive=*/false)) return false;
        locked = &own;
    }
    project.SetUsersFile(path);
    if (project.Load(*locked, unsaved)) {
        // The warning waits for a successful load, since its wording depends on whether the file
        // was encrypted.
        WarnIfReadableByOthers(path, *locked, project.WasEncrypted());
        return true;
    }
    // A recorded load error is reported as a file error. Without one, the content itself could not
    // be used, and the message names the likely causes.
    if (project.GetLoadError().IsError()) {
        Fail(CXmlArchive::FileErrorMessage(project.GetLoadError(), path, false, /*wholePath=*/true));
    } else {
        Fail("'" + NativePath(path) + "': " + Text(IDS_INVALID_FILE_FORMAT) +
             " It is no users file, or it is encrypted with another key.");
    }
    return false;
}

bool ReadDescriptionList(const std::string& file, CRuntimeUsersProject& project) {
    // Two failures are told apart: a false return means the file could not be read, while true
    // with isList still false means it was read but is another kind of document.
    bool isList = false;
    if (!project.ReadDescriptions(PathFromNative(file), &isList)) {
        Fail("'" + file + "' cannot be read as a description list");
        return false;
    }
    if (!isList) {
        Fail("'" + file + "' is no description list (its document is no UserDescriptions element)");
        return false;
    }
    return true;
}

bool WriteUsersFile(const std::u16string& path, const CUserGroupList& groups, const CUserList& users, bool encrypted,
                    const CReplaceGuard& guard, unsigned newFileMode) {
    return CRuntimeUsersProject::WriteUsersFile(path, groups, users, encrypted, guard, nullptr, newFileMode);
}

std::string Counted(size_t count, std::string_view noun) {
    // Only exactly 1 takes the singular, so a count of 0 gives "0 users".
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string Who(std::u16string_view group, std::u16string_view user) {
    return TerminalText(group) + "\\" + TerminalText(user);
}

std::string UnsavedText(UnsavedReason reason) {
    // There is no default case, so compilers that warn of missing enumerators can point out a new
    // reason. A value outside the enumeration falls through to the empty text.
    switch (reason) {
        case UnsavedReason::NoGroup:
            return "user of no group; the editor does not save it";
        case UnsavedReason::RepeatedName:
            return "repeated user name; the editor keeps only the first";
        case UnsavedReason::EmptyName:
            return "user with an empty name; the editor does not save it";
    }
    return {};
}

std::string RuleLine(const CRuleViolation& v) {
    std::string message;
    switch (v.m_rule) {
        case UserRule::DuplicateDescription:
            message = Text(IDS_DESCRIPTION_IN_RUNTIME);
            break;
        case UserRule::DescriptionInProject:
            message = Text(IDS_DESCRIPTION_IN_PROJECT);
            // Line breaks in this text become spaces, so that a violation stays on one line.
            for (char& c : message)
                if (c == '\n') c = ' ';
            break;
        case UserRule::DescriptionLength:
            // The length texts end where the number belongs, so the minimum carried by the
            // violation is simply appended.
            message = Text(IDS_DESCRIPTION_LENGTH) + std::to_string(v.m_minimum);
            break;
        case UserRule::NameLength:
            message = Text(IDS_NAME_LENGTH) + std::to_string(v.m_minimum);
            break;
        case UserRule::PasswordLength:
            message = Text(IDS_PASSWORD_LENGTH) + std::to_string(v.m_minimum);
            break;
    }
    return Who(v.m_groupName, v.m_userName) + ": " + message;
}

// Repeated descriptions come first, then the lengths. A user who breaks both kinds of rule gets a
// line in each part.
std::vector<std::string> SaveRuleLines(const CUserList& users, const CUserRules& rules) {
    std::vector<std::string> lines;
    for (const CRuleViolation& v : FindDuplicateDescriptions(users, rules)) lines.push_back(RuleLine(v));
    for (const CRuleViolation& v : FindLengthViolations(users, rules)) lines.push_back(RuleLine(v));
    return lines;
}

bool LoadPasswordPolicy(const std::string& file, int32_t minPasswordLength, CPasswordPolicy& policy) {
    // Set ahead of the early return, so policy carries the minimum of the command line even
    // without a policy file.
    policy.SetMinimumLength(minPasswordLength);
    if (file.empty()) return true;
    std::string error;
    if (policy.ReadFile(file, error)) return true;
    Fail("--policy: " + TerminalBytes(error));
    return false;
}

std::string PasswordReason(const CPasswordVerdict& verdict) {
    // PasswordVerdictText fetches its words through the callback, which here looks them up among
    // the built-in strings.
    return Utf16ToUtf8(PasswordVerdictText(verdict, [](int id) { return std::u16string(BuiltInString(id)); }));
}

std::u16string FromUtf8(std::string_view text) {
    return Utf8ToUtf16(text);
}

}  // namespace editusr
