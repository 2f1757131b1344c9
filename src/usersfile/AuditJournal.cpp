/*
 * Builds, reads, checks and appends the lines of a hash-chained journal. AuditLine turns a save
 * into one JSON line that carries the hash of the line before it, which LastAuditLine picks out of
 * the existing text, and AppendAuditLine puts the result on disk. VerifyAuditJournal goes the
 * other way: it splits the text, reads each line with ReadAuditLine and computes the same hashes
 * again. Writer and checker therefore have to agree byte for byte on how an entry is serialized,
 * which is why both go through Dump. The functions share no state.
 */
#include "usersfile/AuditJournal.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"

namespace editusr {

namespace {

using Json = nlohmann::ordered_json;

// Writes the high half of each byte first, so the byte 0xAF becomes "af". Hashes are compared as
// text, so the case of the digits matters.
std::string Hex(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Gives compact JSON on one line: line breaks inside strings are escaped, so an entry cannot
// spread over two journal lines. Bytes that are not valid UTF-8 become the replacement character
// instead of raising an exception. Changing this format would make the macs of existing journals
// fail.
std::string Dump(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A field that is missing or is not a string reads as empty, so the caller need not tell these
// cases apart.
std::string Text(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The lines of the journal; the last one also when it has no end (cut off).
std::vector<std::string_view> Lines(std::string_view journal) {
    // The views point into the journal text, which must outlive them. "a\nb\n" and "a\nb" both
    // give two lines; the missing end has to be detected by the caller.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < journal.size()) {
        const size_t end = journal.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(journal.substr(start));
            break;
        }
        lines.push_back(journal.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Number(long long n) {
    return std::to_string(n);
}

constexpr char kLikelyCause[] =
    " (likely the HMI runtime, which writes the file when an operator changes a password)";

}  // namespace

// 32 bytes of digest give 64 digits; the result is empty when OpenSSL reports a failure.
std::string Sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest.data(), length);
}

std::string HmacSha256Hex(std::string_view key, std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
             bytes.size(), digest.data(), &length) == nullptr)
        return {};
    return Hex(digest.data(), length);
}

std::string AuditJournalPath(const std::string& usersFilePath) {
    // Beside the file itself: a link to the users file shares its journal.
    return CAtomicFile::ResolveTarget(usersFilePath) + ".audit";
}

// The order of the assignments is the order of the fields in the line, since ordered_json keeps
// insertion order. previousLine must be passed without its line break, as the checker hashes it
// that way.
std::string AuditLine(const AuditSave& save, long long seq, std::string_view previousLine, const std::string& utcTime,
                      const std::string& user, const std::string& host, const std::optional<std::string>& key) {
    Json entry;
    entry["seq"] = seq;
    entry["time"] = utcTime;
    entry["user"] = user;
    entry["host"] = host;
    entry["program"] = save.program;
    entry["version"] = save.version;
    entry["command"] = save.command;
    entry["reason"] = save.reason;
    entry["changes"] = save.changes;
    entry["before"] = save.before;
    entry["after"] = save.after;
    entry["prev"] = previousLine.empty() ? std::string() : Sha256Hex(previousLine);
    if (!key) return Dump(entry);
    // The mac is of the line as it reads without it, and comes last.
    entry["mac"] = HmacSha256Hex(*key, Dump(entry));
    return Dump(entry);
}

// Only an object with an integer seq counts as an entry; other fields may be absent and read as
// empty. Text that is no JSON parses to a discarded value, which is no object and so is refused by
// the same test.
std::optional<AuditEntry> ReadAuditLine(std::string_view line) {
    Json object = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::nullopt;
    const auto seq = object.find("seq");
    if (seq == object.end() || !seq->is_number_integer()) return std::nullopt;
    AuditEntry entry;
    entry.seq = seq->get<long long>();
    entry.time = Text(object, "time");
    entry.user = Text(object, "user");
    entry.host = Text(object, "host");
    entry.program = Text(object, "program");
    entry.version = Text(object, "version");
    entry.command = Text(object, "command");
    entry.reason = Text(object, "reason");
    if (const auto changes = object.find("changes"); changes != object.end() && changes->is_array())
        for (const Json& change : *changes)
            if (change.is_string()) entry.changes.push_back(change.get<std::string>());
    entry.before = Text(object, "before");
    entry.after = Text(object, "after");
    entry.prev = Text(object, "prev");
    entry.mac = Text(object, "mac");
    return entry;
}

// Stops at the first break. Within an entry the checks run from form to meaning: readable,
// numbered, chained, mac, then file hashes; the file's current hash comes last.
AuditVerdict VerifyAuditJournal(std::string_view journal, const std::string& currentFileHash,
                                const std::optional<std::string>& key) {
    AuditVerdict verdict;
    // Returns the verdict as filled so far: on a break at entry 5, entries is 4 and the notes
    // gathered until then are kept.
    const auto broken = [&verdict](std::string what) {
        verdict.intact = false;
        verdict.firstBreak = std::move(what);
        return verdict;
    };
    const std::vector<std::string_view> lines = Lines(journal);
    std::optional<AuditEntry> previous;
    for (size_t i = 0; i < lines.size(); ++i) {
        const long long number = static_cast<long long>(i) + 1;
        // Only the last line can lack its end. It counts as cut off even when its JSON is
        // complete.
        const bool cutOff = i + 1 == lines.size() && !journal.ends_with('\n');
        const std::optional<AuditEntry> entry = ReadAuditLine(lines[i]);
        if (!entry || cutOff)
            return broken("entry " + Number(number) +
                          (cutOff ? " is cut off (its line has no end)" : " is no journal entry (altered or cut off)"));
        if (entry->seq != number)
            return broken("entry " + Number(number) + " is missing or out of order (line " + Number(number) +
                          " holds entry " + Number(entry->seq) + ")");
        const std::string prev = i == 0 ? std::string() : Sha256Hex(lines[i - 1]);
        if (entry->prev != prev)
            return broken("entry " + Number(number) + " does not follow the line before it (" +
                          (i == 0 ? std::string("entries before it were removed") :
                                    "entry " + Number(number - 1) + " was altered, or entries were removed or reordered") +
                          ")");
        if (key) {
            if (entry->mac.empty()) return broken("entry " + Number(number) + " has no mac");
            Json object = Json::parse(lines[i].begin(), lines[i].end(), nullptr, false);
            // Erasing the mac and dumping again restores the text the mac was made of, because the
            // remaining fields keep their order.
            object.erase("mac");
            if (HmacSha256Hex(*key, Dump(object)) != entry->mac)
                return broken("entry " + Number(number) + " was altered, or its mac was made with another key");
        }
        // Say entry 4 has before A and after B. Entry 5 with before B follows on; with before A,
        // the save of entry 4 never reached the file, which is only a note; with before C,
        // something else wrote the file, which is a break.
        if (previous && entry->before != previous->after) {
            if (entry->before == previous->before) {
                verdict.notes.push_back("the save of entry " + Number(number - 1) + " did not replace the file");
            } else {
                return broken("file changed outside since entry " + Number(number - 1) + " (before entry " +
                              Number(number) + ")" + kLikelyCause);
            }
        }
        previous = entry;
        verdict.entries = number;
    }
    if (previous && currentFileHash != previous->after) {
        if (currentFileHash == previous->before && !previous->before.empty()) {
            verdict.notes.push_back("the save of entry " + Number(verdict.entries) + " did not replace the file");
        } else {
            return broken("file changed outside since entry " + Number(verdict.entries) + kLikelyCause);
        }
    }
    return verdict;
}

// Returns 0 only after the line has been written in full and flushed.
int AppendAuditLine(const std::string& path, const std::string& line, const std::string& ownerOf) {
    // Must be asked before the open, which creates the file and would make each journal look old.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    // O_APPEND puts each write at the current end of the file, and O_NOFOLLOW makes the open fail
    // when the journal's own name is a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const auto fail = [fd](int error) {
        ::close(fd);
        return error;
    };
    // A new journal belongs to whoever owns the users file (when this program may give it away).
    struct stat owner {};
    if (!existed && !ownerOf.empty() && ::stat(ownerOf.c_str(), &owner) == 0) {
        struct stat mine {};
        if (::fstat(fd, &mine) == 0 && (mine.st_uid != owner.st_uid || mine.st_gid != owner.st_gid))
            (void)::fchown(fd, owner.st_uid, owner.st_gid);
    }
    const std::string text = line + "\n";
    size_t written = 0;
    // write may take only part of the text, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a write of zero bytes is reported as ENOSPC, since errno
    // is not set then.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) return errno;
    if (!existed) {
        // A new journal's name is made lasting too.
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return 0;
}

// For "a\nb\nc" the unfinished "c" is dropped first, then the last line break, and what follows
// the remaining break is "b". The result is a copy, independent of the journal text.
std::string LastAuditLine(std::string_view journal) {
    if (!journal.ends_with('\n')) {
        const size_t end = journal.rfind('\n');
        journal = end == std::string_view::npos ? std::string_view() : journal.substr(0, end + 1);
    }
    if (journal.empty()) return {};
    journal.remove_suffix(1);
    const size_t start = journal.rfind('\n');
    return std::string(start == std::string_view::npos ? journal : journal.substr(start + 1));
}

std::string UtcTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The format yields 20 characters, so 32 bytes leave room for the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Names the effective user, the one whose rights the program acts with. When no name can be found,
// the number stands in, as in "uid 1000".
std::string OperatingSystemUser() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return "uid " + std::to_string(::geteuid());
}

std::string HostName() {
    std::array<char, 256> name{};
    // The last byte is held back and stays zero, so the name is terminated even if the call had to
    // cut it.
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

}  // namespace editusr
