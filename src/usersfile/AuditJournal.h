#pragma once
// The audit journal of a users file: FILE.audit beside it, one JSON object a line (UTF-8), one line for
// each save that changed the file: who saved, when, with which program and command, why, what changed
// (field by field, secrets as "changed" only), and the SHA-256 of the file before and after. Each line
// holds the SHA-256 of the line before it ("prev"), and with a site key an HMAC-SHA-256 of itself ("mac"),
// so that a line altered, removed, reordered or cut off is found, and so is a file changed by a program
// that keeps no journal (the HMI runtime writes the file when an operator changes a password).
//
// A save writes its line, flushed to stable storage, before it replaces the file: a replaced file always
// has its line. A save that fails after the line was written leaves the file as it was before the line,
// which the check tells apart from a change made elsewhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editusr {

// SHA-256 and HMAC-SHA-256 in lower-case hexadecimal (OpenSSL's libcrypto).
std::string Sha256Hex(std::string_view bytes);
std::string HmacSha256Hex(std::string_view key, std::string_view bytes);

// The journal of the users file at this path: beside the file a link names, with ".audit" added.
std::string AuditJournalPath(const std::string& usersFilePath);

// What a save tells the journal besides the time, the operating-system user and the host.
struct AuditSave {
    std::string program;  // "rtusers", "editusr"
    std::string version;
    std::string command;                // the command line form, without secrets ("window" for the editor)
    std::string reason;                 // may be empty
    std::vector<std::string> changes;   // one line a change, in the words of rtusers diff
    std::string before;                 // SHA-256 of the file's bytes before the save; empty for a new file
    std::string after;                  // SHA-256 of the bytes the save writes
};

// One line of the journal as read.
struct AuditEntry {
    long long seq = 0;
    std::string time, user, host, program, version, command, reason;
    std::vector<std::string> changes;
    std::string before, after, prev, mac;
};

// The line (without its end) that follows previousLine (empty for the first entry), entry number seq,
// written at utcTime (ISO 8601, "2026-12-18T02:50:00Z"); with a key, with its mac.
std::string AuditLine(const AuditSave& save, long long seq, std::string_view previousLine, const std::string& utcTime,
                      const std::string& user, const std::string& host, const std::optional<std::string>& key);

// Reads one line; none when it is no journal entry.
std::optional<AuditEntry> ReadAuditLine(std::string_view line);

// The result of checking a journal against the file it belongs to.
struct AuditVerdict {
    bool intact = true;
    std::string firstBreak;          // what is broken first, when not intact
    std::vector<std::string> notes;  // what is worth knowing but breaks nothing (a save that did not finish)
    long long entries = 0;
};

// Checks the journal's text: each line an entry, seq 1, 2, ... in order, each prev the SHA-256 of the line
// before, each mac right under the key (when a key is given), each entry's before the after of the entry
// before, and the file's current SHA-256 (empty: the file is missing) the last entry's after.
AuditVerdict VerifyAuditJournal(std::string_view journal, const std::string& currentFileHash,
                                const std::optional<std::string>& key);

// Appends the line (and its end) to the journal at path, creating it (0600 less the umask, owned as the
// file ownerOf when this program may give it away), and flushes it to stable storage (the folder too when
// the journal is new). 0, or the errno value of the step that failed.
int AppendAuditLine(const std::string& path, const std::string& line, const std::string& ownerOf = {});

// The last complete line of the journal's text; empty when it has none.
std::string LastAuditLine(std::string_view journal);

// The time now in UTC (ISO 8601 with seconds), the operating-system user name and the host name.
std::string UtcTimeNow();
std::string OperatingSystemUser();
std::string HostName();

}  // namespace editusr
