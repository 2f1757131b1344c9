/*
 * Ties the audit journal into the saving of a users file. AddAuditEntry sets two hooks on the
 * replace guard: one passes the writer's progress to a running digest, the other, run before the
 * replace, gathers both digests, builds the entry and appends it. StartAuditJournal writes a first
 * entry without any save, and CheckAuditJournal reads the journal back and has it verified against
 * the file's present digest. Failures travel as errno values, with 0 for success; the starting and
 * checking functions turn them into text.
 */
#include "usersfile/AuditedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/Text.h"
#include "usersfile/ContentDigest.h"

namespace editusr {

namespace {

// The number the next entry gets: one more than the last entry's, or than the count of lines when the
// last line is no entry (the check names that break; the journal goes on all the same).
long long NextSeq(std::string_view journal, const std::string& lastLine) {
    // With a last entry of seq 7 the next is 8; with an unreadable last line in a journal of three
    // newlines it is 4. A journal without a newline gives 1.
    if (const std::optional<AuditEntry> last = ReadAuditLine(lastLine)) return last->seq + 1;
    long long lines = 0;
    for (char c : journal) lines += c == '\n';
    return lines + 1;
}

}  // namespace

// Appends block by block, so after a failed read bytes may hold the part read before it; look at
// the result before using them.
int ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK keeps the open from hanging when the path names a FIFO without a writer; the
    // regular file test below then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A failed fstat leaves info zeroed, which is no directory, so it is reported as EINVAL.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return error;
    }
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may set errno itself.
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        bytes.append(block.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

bool KeepsAuditJournal(const std::string& usersFilePath, const CAuditSettings& settings) {
    return settings.enabled && ::access(AuditJournalPath(usersFilePath).c_str(), F_OK) == 0;
}

void AddAuditEntry(CReplaceGuard& guard, const std::string& usersFilePath, const CAuditSettings& settings,
                   const std::function<std::vector<std::u16string>()>& changes) {
    if (!KeepsAuditJournal(usersFilePath, settings)) return;
    // The three empty values are the digests and the change lines, filled in later. The lines are
    // asked for here, while the guard is being set up, so changes need not outlive this call.
    AuditSave save{settings.program, settings.version, settings.command, settings.reason, {}, {}, {}};
    if (changes)
        for (const std::u16string& line : changes()) save.changes.push_back(Utf16ToUtf8(line));
    // The file replaced is hashed while the new content is built, and the new content as it is written,
    // each on a thread of its own; the save waits only for what is left when the content is complete.
    auto before = std::make_shared<CEarlyFileDigest>(CAtomicFile::ResolveTarget(usersFilePath));
    // Shared because both hooks below use this one digest.
    auto after = std::make_shared<CWrittenDigest>();
    guard.afterWrite = [after](int written, int64_t end) { after->Written(written, end); };
    // The hook owns save and a copy of the key, so it does not depend on settings still existing
    // when the guard runs it. It is mutable because the digests are put into save at that time.
    guard.beforeReplace = [save = std::move(save), key = settings.key, before, after](
                              int written, const std::string& target) mutable -> int {
        // The journal is read and appended under the users file's lock, which every save of it takes.
        const std::string journalPath = target + ".audit";
        std::string journal;
        if (const int error = ReadWholeFile(journalPath, journal); error != 0) return error;
        const std::string lastLine = LastAuditLine(journal);
        const std::optional<AuditEntry> last = ReadAuditLine(lastLine);
        if (last && !last->mac.empty() && !key) return ENOKEY;
        // The target is passed again: if it is not the path hashed early, or the file there has
        // changed since, Result hashes it anew.
        if (const int error = before->Result(target, save.before); error != 0) return error;
        if (const int error = after->Finish(written, save.after); error != 0) return error;
        const std::string line =
            AuditLine(save, NextSeq(journal, lastLine), lastLine, UtcTimeNow(), OperatingSystemUser(), HostName(), key);
        return AppendAuditLine(journalPath, line, target);
    };
}

bool StartAuditJournal(const std::string& usersFilePath, const CAuditSettings& settings, std::string& error) {
    const std::string journalPath = AuditJournalPath(usersFilePath);
    if (::access(journalPath.c_str(), F_OK) == 0) {
        error = "'" + journalPath + "' exists already";
        return false;
    }
    AuditSave save{settings.program, settings.version, settings.command, settings.reason, {}, {}, {}};
    const std::string target = CAtomicFile::ResolveTarget(usersFilePath);
    int failed = Sha256OfFile(target, save.after);
    // Sha256OfFile reports a missing file as success with an empty digest, so that case is made an
    // error here. A file of zero bytes has a digest like any other and can start a journal.
    if (failed == 0 && save.after.empty()) failed = ENOENT;
    if (failed != 0) {
        error = "'" + usersFilePath + "' cannot be read: " + std::strerror(failed);
        return false;
    }
    save.before = save.after;
    // The previous line is empty because entry 1 has none before it.
    const std::string line = AuditLine(save, 1, {}, UtcTimeNow(), OperatingSystemUser(), HostName(), settings.key);
    if (const int appendError = AppendAuditLine(journalPath, line, target); appendError != 0) {
        error = "'" + journalPath + "' cannot be written: " + std::strerror(appendError);
        return false;
    }
    return true;
}

AuditCheck CheckAuditJournal(const std::string& usersFilePath, const std::optional<std::string>& key) {
    AuditCheck check;
    const std::string journalPath = AuditJournalPath(usersFilePath);
    std::string journal;
    if (const int error = ReadWholeFile(journalPath, journal); error != 0) {
        check.error = "'" + journalPath + "' cannot be read: " + std::strerror(error);
        return check;
    }
    std::string current;
    if (const int error = Sha256OfFile(CAtomicFile::ResolveTarget(usersFilePath), current); error != 0) {
        check.error = "'" + usersFilePath + "' cannot be read: " + std::strerror(error);
        return check;
    }
    // Set once both reads have succeeded. A missing users file does not count as a failed read:
    // current is then empty, and the verdict is formed with that.
    check.readable = true;
    check.verdict = VerifyAuditJournal(journal, current, key);
    size_t start = 0;
    while (start < journal.size()) {
        size_t end = journal.find('\n', start);
        // A last line without a newline is still read: in "a\nb" the second line runs from 2 to 3,
        // and start then becomes 4, past the size, which ends the loop.
        if (end == std::string::npos) end = journal.size();
        // Lines that are no entry are passed over, so entries may be fewer than the lines, and an
        // index into it is no line number.
        if (std::optional<AuditEntry> entry = ReadAuditLine(std::string_view(journal).substr(start, end - start)))
            check.entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return check;
}

}  // namespace editusr
