// audit init|show|verify, and how the commands that write a users file keep its journal.

#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"

#ifndef EDITUSR_VERSION
// Used when the build defines no version. MakeAuditSettings writes it into the settings as the
// program version that journal entries carry.
#define EDITUSR_VERSION "0"
#endif

namespace editusr {

namespace {

// An argument as a shell would take it back: quoted when it holds anything but plain characters.
std::string ShellWord(const std::string& argument) {
    // An empty argument counts as not plain, so it comes out as '' instead of vanishing from the
    // recorded command.
    const bool plain = !argument.empty() && argument.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                                       "-_./=:,@+%") == std::string::npos;
    if (plain) return argument;
    std::string quoted = "'";
    // Inside single quotes a shell takes everything literally except the quote itself, so each one
    // closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "2026-12-18" or "2026-12-18T05:00:00Z" (the T may be a space, the Z left out): the form entries' times
// compare with as text. Empty when it is neither.
std::string SinceTime(const std::string& text) {
    // Tests the length before it reads, so a text cut short gives false instead of an index past
    // its end.
    auto digits = [&](size_t from, size_t count) {
        if (text.size() < from + count) return false;
        for (size_t i = from; i < from + count; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        return true;
    };
    const bool date = text.size() >= 10 && digits(0, 4) && text[4] == '-' && digits(5, 2) && text[7] == '-' &&
                      digits(8, 2);
    if (!date) return {};
    if (text.size() == 10) return text + "T00:00:00Z";
    const bool time = (text[10] == 'T' || text[10] == ' ') && digits(11, 2) && text.size() >= 19 && text[13] == ':' &&
                      digits(14, 2) && text[16] == ':' && digits(17, 2) &&
                      (text.size() == 19 || (text.size() == 20 && text[19] == 'Z'));
    if (!time) return {};
    // Positions 0-9 are the date and 11-18 the time, so "2026-12-18 05:00:00" becomes
    // "2026-12-18T05:00:00Z". With one fixed width and the largest unit first, comparing as text
    // is comparing by time.
    return text.substr(0, 10) + "T" + text.substr(11, 8) + "Z";
}

nlohmann::ordered_json Json(const AuditEntry& entry) {
    nlohmann::ordered_json object;
    object["seq"] = entry.seq;
    object["time"] = entry.time;
    object["user"] = entry.user;
    object["host"] = entry.host;
    object["program"] = entry.program;
    object["version"] = entry.version;
    object["command"] = entry.command;
    object["reason"] = entry.reason;
    object["changes"] = entry.changes;
    object["before"] = entry.before;
    object["after"] = entry.after;
    object["prev"] = entry.prev;
    // An entry without a mac gets no "mac" member at all, rather than an empty one.
    if (!entry.mac.empty()) object["mac"] = entry.mac;
    return object;
}

// An entry for people: its heading line, the reason, then the changes as diff prints them; each line with
// control characters made harmless.
std::string Readable(const AuditEntry& entry) {
    // The line break is added after TerminalText has run, so only the breaks made here pass
    // through unfiltered.
    const auto line = [](const std::string& text) { return TerminalText(Utf8ToUtf16(text)) + "\n"; };
    std::string text = line("#" + std::to_string(entry.seq) + "  " + entry.time + "  " + entry.user + "@" + entry.host +
                            "  " + entry.program + " " + entry.version);
    text += line("    command: " + entry.command);
    if (!entry.reason.empty()) text += line("    reason: " + entry.reason);
    if (entry.changes.empty()) text += line("    no changes");
    for (const std::string& change : entry.changes) text += line("    " + change);
    return text;
}

// The users file is the first operand. FILE is a required operand of the three audit commands, so
// the list is not empty when they run.
std::string Native(const CCliOptions& options) {
    return options.m_files[0];
}

}  // namespace

// Fills options.m_audit from the parsed options. False means the key file was unreadable or empty
// and the message has already been given through Fail. The recorded command is rebuilt from
// m_arguments, so the arguments user set a.xml 'Jo Ann' read back as rtusers user set a.xml 'Jo
// Ann'.
bool MakeAuditSettings(CCliOptions& options) {
    CAuditSettings& audit = options.m_audit;
    audit.enabled = !options.m_noAudit;
    audit.program = "rtusers";
    audit.version = EDITUSR_VERSION;
    audit.reason = options.m_reason;
    audit.command = "rtusers";
    for (const std::string& argument : options.m_arguments) audit.command += " " + ShellWord(argument);
    // The key of the macs: a file of its own, else the site key of encrypted files.
    const std::string& keyFile = !options.m_auditKeyFile.empty() ? options.m_auditKeyFile : options.m_keyFile;
    // Having no key file is no error: audit.key stays unset.
    if (keyFile.empty()) return true;
    std::string key;
    if (const int error = ReadWholeFile(keyFile, key); error != 0) {
        Fail("'" + keyFile + "' cannot be read as a key: " + std::strerror(error));
        return false;
    }
    if (key.empty()) {
        Fail("'" + keyFile + "' is empty: no key");
        return false;
    }
    audit.key = std::move(key);
    return true;
}

int AuditInitCommand(const CCliOptions& options) {
    std::string error;
    if (!StartAuditJournal(Native(options), options.m_audit, error)) {
        Fail(error);
        return kFileError;
    }
    return Emit("Started the audit journal '" + AuditJournalPath(Native(options)) + "'.\n", kOk);
}

int AuditShowCommand(const CCliOptions& options) {
    std::string since;
    if (!options.m_since.empty()) {
        since = SinceTime(options.m_since);
        if (since.empty()) {
            Fail("--since takes a UTC time such as 2026-12-18 or 2026-12-18T05:00:00Z, not '" +
                 TerminalText(Utf8ToUtf16(options.m_since)) + "'");
            return kUsage;
        }
    }
    const AuditCheck check = CheckAuditJournal(Native(options), std::nullopt);
    if (!check.readable) {
        Fail(check.error);
        return kFileError;
    }
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    std::string text;
    for (const AuditEntry& entry : check.entries) {
        // Both times have the same form, so the text comparison keeps entries from exactly T on.
        if (!since.empty() && entry.time < since) continue;
        if (options.m_auditUserGiven && entry.user != options.m_auditUser) continue;
        if (options.m_json)
            array.push_back(Json(entry));
        else
            text += Readable(entry);
    }
    // The replace handler puts U+FFFD in place of bytes that are not UTF-8; the default handler
    // would throw and show nothing.
    if (options.m_json) text = array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // The chain is not checked here (audit verify does); a journal that does not verify is said to be so.
    if (!check.verdict.intact) Warn("the journal does not verify: " + check.verdict.firstBreak);
    return Emit(text, kOk);
}

// Unlike audit show, this hands over the key that MakeAuditSettings read, so that must have run
// before.
int AuditVerifyCommand(const CCliOptions& options) {
    const AuditCheck check = CheckAuditJournal(Native(options), options.m_audit.key);
    if (!check.readable) {
        Fail(check.error);
        return kFileError;
    }
    std::string text;
    for (const std::string& note : check.verdict.notes) text += "note: " + note + "\n";
    if (!check.verdict.intact) {
        // The notes still go to standard output when the journal is broken. Emit's result is
        // dropped here, so the status stays kRefused.
        Emit(text, kOk);
        Fail("broken: " + check.verdict.firstBreak);
        return kRefused;
    }
    const long long entries = check.verdict.entries;
    text += "intact: " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
            (options.m_audit.key ? ", each with its mac" : "") + "\n";
    return Emit(text, kOk);
}

}  // namespace editusr
