// The audit journal: its lines chained by hashes (and a key's mac), and the check that names the first
// break: an entry altered, removed, reordered or cut off, a wrong key, the file changed outside; a save
// that wrote its line but not the file is told apart from a change made elsewhere.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "usersfile/AuditJournal.h"

namespace editusr {
namespace {

// File contents h0 (before the journal) to h3, and a journal of three saves, 1 -> 2 -> 3 after the start.
struct Journal {
    // Held without the newline; Text ends each line with one, the last included, which is how
    // AppendAuditLine leaves the file.
    std::vector<std::string> lines;
    std::string Text() const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
};

// The check takes a hash and not a file, so hashing a short text per version is enough, and the
// same version gives the same hash wherever it is needed.
std::string FileHash(int version) {
    return Sha256Hex("users file, version " + std::to_string(version));
}

Journal MakeJournal(const std::optional<std::string>& key) {
    Journal journal;
    for (int seq = 1; seq <= 3; ++seq) {
        // Entries 2 and 3 start from the hash the entry before them ended with: entry 2 goes from
        // version 1 to 2, entry 3 from 2 to 3. Entry 1 has version 1 on both sides.
        AuditSave save{"rtusers", "1.0", "user set Plant.rtusers Marco --Description ...", "ticket 42",
                       {"user 'Marco': Description 'A' -> 'B'", "user 'Marco': Password changed"},
                       seq == 1 ? FileHash(1) : FileHash(seq - 1), FileHash(seq)};
        // The line before goes in whole, since its hash is what chains the lines; entry 1 gets an
        // empty text. The time is built for single-digit numbers: entry 2 is at 02:02:00.
        journal.lines.push_back(AuditLine(save, seq, seq == 1 ? std::string() : journal.lines.back(),
                                          "2026-12-18T02:0" + std::to_string(seq) + ":00Z", "maint", "panel-7", key));
    }
    return journal;
}

TEST(AuditJournal, AnIntactJournalVerifies) {
    for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("site key")}) {
        const Journal journal = MakeJournal(key);
        const AuditVerdict verdict = VerifyAuditJournal(journal.Text(), FileHash(3), key);
        EXPECT_TRUE(verdict.intact) << verdict.firstBreak;
        EXPECT_EQ(verdict.entries, 3);
        EXPECT_TRUE(verdict.notes.empty());
        const std::optional<AuditEntry> entry = ReadAuditLine(journal.lines[1]);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->seq, 2);
        EXPECT_EQ(entry->before, FileHash(1));
        EXPECT_EQ(entry->changes.size(), 2u);
        // A mac is there exactly when a key was given.
        EXPECT_EQ(entry->mac.empty(), !key.has_value());
        EXPECT_EQ(LastAuditLine(journal.Text()), journal.lines[2]);
    }
}

TEST(AuditJournal, EachKindOfTamperingIsNamed) {
    const std::optional<std::string> key("site key");
    struct Case {
        const char* what;
        std::string text;
        std::string fileHash;
        std::optional<std::string> key;
        const char* named;
    };
    const Journal journal = MakeJournal(key);
    const Journal plain = MakeJournal(std::nullopt);
    std::string edited = journal.lines[1];
    // The new text has the same length and leaves the mac and the hashes stored in the line
    // untouched.
    edited.replace(edited.find("ticket 42"), 9, "ticket 43");
    // Without a key nothing in entry 2 itself shows the edit; it comes out at entry 3, whose
    // stored hash no longer fits the line before it. With a key the mac of entry 2 fails, so the
    // same edit is named one entry earlier.
    std::string editedPlain = plain.lines[1];
    editedPlain.replace(editedPlain.find("ticket 42"), 9, "ticket 43");
    // One case cuts the last 10 characters: the newline and the last 9 of entry 3.
    const std::string all = journal.Text();
    const Case cases[] = {
        {"a value of entry 2 edited", journal.lines[0] + "\n" + edited + "\n" + journal.lines[2] + "\n", FileHash(3), key,
         "entry 2 was altered"},
        {"edited without a key", plain.lines[0] + "\n" + editedPlain + "\n" + plain.lines[2] + "\n", FileHash(3),
         std::nullopt, "entry 3 does not follow the line before it (entry 2 was altered"},
        {"entry 2 deleted", journal.lines[0] + "\n" + journal.lines[2] + "\n", FileHash(3), key,
         "entry 2 is missing or out of order (line 2 holds entry 3)"},
        {"entries 2 and 3 swapped", journal.lines[0] + "\n" + journal.lines[2] + "\n" + journal.lines[1] + "\n",
         FileHash(3), key, "entry 2 is missing or out of order"},
        {"the last line cut off", all.substr(0, all.size() - 10), FileHash(3), key, "entry 3 is cut off"},
        {"the file changed outside", all, Sha256Hex("the runtime's version"), key,
         "file changed outside since entry 3 (likely the HMI runtime"},
        {"a wrong key", all, FileHash(3), std::optional<std::string>("other key"),
         "entry 1 was altered, or its mac was made with another key"},
        {"the first entry deleted", journal.lines[1] + "\n" + journal.lines[2] + "\n", FileHash(3), key,
         "entry 1 is missing or out of order"},
        {"a key asked for, no macs", plain.Text(), FileHash(3), key, "entry 1 has no mac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AuditVerdict verdict = VerifyAuditJournal(c.text, c.fileHash, c.key);
        EXPECT_FALSE(verdict.intact);
        EXPECT_NE(verdict.firstBreak.find(c.named), std::string::npos) << verdict.firstBreak;
    }
}

TEST(AuditJournal, ASaveThatWroteItsLineButNotTheFileIsNoOutsideChange) {
    const Journal journal = MakeJournal(std::nullopt);
    // The save of entry 3 stopped after its line: the file is still version 2.
    AuditVerdict verdict = VerifyAuditJournal(journal.Text(), FileHash(2), std::nullopt);
    // The file's hash is what entry 3 started from, not what it ended with, so the check takes
    // that save as unfinished and says so in a note, which leaves the journal intact.
    EXPECT_TRUE(verdict.intact) << verdict.firstBreak;
    ASSERT_EQ(verdict.notes.size(), 1u);
    EXPECT_EQ(verdict.notes[0], "the save of entry 3 did not replace the file");

    // The next save starts from version 2 again.
    AuditSave next{"rtusers", "1.0", "user set", "", {}, FileHash(2), FileHash(4)};
    // Entry 3 stays in the chain although its save did not finish, so entry 4 follows its line and
    // number, yet starts from version 2.
    const std::string line = AuditLine(next, 4, journal.lines[2], "2026-12-18T03:00:00Z", "maint", "panel-7", {});
    verdict = VerifyAuditJournal(journal.Text() + line + "\n", FileHash(4), std::nullopt);
    EXPECT_TRUE(verdict.intact) << verdict.firstBreak;
    EXPECT_EQ(verdict.notes.size(), 1u);

    // A file changed elsewhere before the next save is a break, named at the entry after which it happened.
    next.before = Sha256Hex("the runtime's version");
    // This start is neither version 3, where entry 3 ended, nor version 2, where it began, so
    // neither a finished nor an unfinished save explains it. The file hash given to the check fits
    // the end of entry 4, so the break is found within the journal.
    const std::string after = AuditLine(next, 4, journal.lines[2], "2026-12-18T03:00:00Z", "maint", "panel-7", {});
    verdict = VerifyAuditJournal(journal.Text() + after + "\n", FileHash(4), std::nullopt);
    EXPECT_FALSE(verdict.intact);
    EXPECT_NE(verdict.firstBreak.find("file changed outside since entry 3 (before entry 4)"), std::string::npos)
        << verdict.firstBreak;
}

TEST(AuditJournal, LinesAreAppendedToAFileOfItsOwnersOnly) {
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the six X.
    char folder[] = "/tmp/audit-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = AuditJournalPath(std::string(folder) + "/Plant.rtusers");
    EXPECT_EQ(path, std::string(folder) + "/Plant.rtusers.audit");
    const Journal journal = MakeJournal(std::nullopt);
    for (const std::string& line : journal.lines) ASSERT_EQ(AppendAuditLine(path, line), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // 0077 covers the rights of group and others: mode 0600 leaves 0, 0640 would leave 0040.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), journal.Text());
    // A missing folder is not created; the cause comes back as an errno value, with 0 for success.
    EXPECT_EQ(AppendAuditLine(std::string(folder) + "/missing/x.audit", "{}"), ENOENT);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace editusr
