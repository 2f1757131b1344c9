#pragma once
// Saves that keep the audit journal of a users file (AuditJournal.h): a save of a file whose journal exists
// appends its entry under the file's lock, after the new content is on stable storage and just before it
// replaces the file; an entry that cannot be written stops the save. Also starting a journal and checking
// one against its file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "usersfile/AuditJournal.h"

namespace editusr {

// How this program keeps the journals of the users files it saves.
struct CAuditSettings {
    bool enabled = true;             // false: this site keeps no journals (saves write none)
    std::optional<std::string> key;  // the site key: each entry gets its mac under it
    std::string program, version;
    std::string command;  // the command line form, without secrets
    std::string reason;   // may be empty
};

// Whether a save of the users file at path writes a journal entry: enabled, and the file has a journal.
bool KeepsAuditJournal(const std::string& usersFilePath, const CAuditSettings& settings);

// Makes the save guarded by guard write its journal entry with the changes (lines in the words of rtusers
// diff, asked for only here) when the file keeps a journal; otherwise leaves the guard as it was. The entry's before
// and after are the SHA-256 of the file there just before the replace and of the bytes replacing it. The
// save is refused (ENOKEY) when the journal's last entry has a mac and no key is configured: an entry
// without one would break the chain for everyone who checks it with the key.
void AddAuditEntry(CReplaceGuard& guard, const std::string& usersFilePath, const CAuditSettings& settings,
                   const std::function<std::vector<std::u16string>()>& changes);

// Starts the journal of the users file at path: entry 1 records the file's current SHA-256 as both its
// before and after. False with the reason in error (the file is missing or unreadable, the journal exists).
bool StartAuditJournal(const std::string& usersFilePath, const CAuditSettings& settings, std::string& error);

// The journal of a users file checked against the file: unreadable (error says why) or a verdict.
struct AuditCheck {
    bool readable = false;
    std::string error;
    AuditVerdict verdict;
    std::vector<AuditEntry> entries;  // the entries that could be read, in order
};
AuditCheck CheckAuditJournal(const std::string& usersFilePath, const std::optional<std::string>& key);

// Reads a whole (small) file: the journal or a key file. 0, or the errno value of the failure.
int ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace editusr
