// Saves that keep the audit journal: the entry written before the replace with the save's changes and
// hashes, a save refused when its entry cannot be written, and saves killed at each step leaving a file
// and a journal that the check accepts or names as changed outside, never a silent mismatch.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/FileFixture.h"
#include "usersfile/AuditedSave.h"
#include "usersfile/Differences.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

class AuditedSaveTest : public CFileFixture {
protected:
    void SetUp() override {
        CFileFixture::SetUp();
        m_settings.program = "rtusers";
        m_settings.version = "9.9";
        m_settings.command = "rtusers user set Plant.rtusers Marco --Description B";
        CUserGroup group;
        group.SetName(u"Maint");
        m_groups.SetGroup(group);
        SetDescription(u"A");
    }

    void SetDescription(const std::u16string& description) {
        CUser user;
        user.SetName(u"Marco");
        user.SetGroupName(u"Maint");
        user.Set(CUser::Description, description);
        m_users.SetUser(user);
    }

    std::string Users() const { return Utf16ToUtf8(Path("Plant.rtusers")); }
    std::string Journal() const { return ReadBytes("Plant.rtusers.audit"); }

    // Saves the records with the journal's entry for changes; guardHook wraps the entry's writing.
    bool Save(const std::vector<std::u16string>& changes,
              const std::function<int(const std::function<int(int, const std::string&)>&, int, const std::string&)>&
                  around = {}) {
        CReplaceGuard guard;
        AddAuditEntry(guard, Users(), m_settings, [&changes] { return changes; });
        if (around && guard.beforeReplace) {
            auto inner = guard.beforeReplace;
            guard.beforeReplace = [inner, around](int written, const std::string& target) {
                return around(inner, written, target);
            };
        }
        return CRuntimeUsersProject::WriteUsersFile(Path("Plant.rtusers"), m_groups, m_users, m_encrypted, guard);
    }

    AuditVerdict Verify(const std::optional<std::string>& key = std::nullopt) const {
        const AuditCheck check = CheckAuditJournal(Users(), key);
        EXPECT_TRUE(check.readable) << check.error;
        return check.verdict;
    }

    CAuditSettings m_settings;
    bool m_encrypted = false;
    CUserGroupList m_groups;
    CUserList m_users;
};

TEST_F(AuditedSaveTest, ASaveOfAFileWithAJournalAppendsItsEntry) {
    ASSERT_TRUE(Save({}));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Plant.rtusers.audit"));  // no journal, none started
    std::string error;
    m_settings.command = "rtusers audit init Plant.rtusers";
    ASSERT_TRUE(StartAuditJournal(Users(), m_settings, error)) << error;
    EXPECT_FALSE(StartAuditJournal(Users(), m_settings, error));  // once only
    struct stat info {};
    ASSERT_EQ(::stat((m_dir / "Plant.rtusers.audit").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    const std::string before = Sha256Hex(ReadBytes("Plant.rtusers"));
    SetDescription(u"B");
    m_settings.reason = "ticket 42";
    ASSERT_TRUE(Save({u"changed user Maint\\Marco", u"    Description: \"A\" -> \"B\""}));
    const std::string after = Sha256Hex(ReadBytes("Plant.rtusers"));
    ASSERT_NE(before, after);

    const AuditCheck check = CheckAuditJournal(Users(), std::nullopt);
    ASSERT_TRUE(check.readable);
    EXPECT_TRUE(check.verdict.intact) << check.verdict.firstBreak;
    ASSERT_EQ(check.entries.size(), 2u);
    EXPECT_EQ(check.entries[0].before, before);
    EXPECT_EQ(check.entries[0].after, before);
    const AuditEntry& entry = check.entries[1];
    EXPECT_EQ(entry.seq, 2);
    EXPECT_EQ(entry.before, before);
    EXPECT_EQ(entry.after, after);
    EXPECT_EQ(entry.reason, "ticket 42");
    EXPECT_EQ(entry.program, "rtusers");
    EXPECT_EQ(entry.changes, (std::vector<std::string>{"changed user Maint\\Marco", "    Description: \"A\" -> \"B\""}));
    EXPECT_EQ(entry.time.size(), 20u);
    EXPECT_EQ(entry.time.back(), 'Z');

    // Turned off, a save writes no entry; the check then finds the file changed outside.
    m_settings.enabled = false;
    SetDescription(u"C");
    ASSERT_TRUE(Save({}));
    EXPECT_EQ(CheckAuditJournal(Users(), std::nullopt).entries.size(), 2u);
    EXPECT_NE(Verify().firstBreak.find("file changed outside since entry 2"), std::string::npos);
}

TEST_F(AuditedSaveTest, ASaveWhoseEntryCannotBeWrittenLeavesTheFileAsItWas) {
    ASSERT_TRUE(Save({}));
    std::string error;
    ASSERT_TRUE(StartAuditJournal(Users(), m_settings, error)) << error;
    const std::string old = ReadBytes("Plant.rtusers");
    SetDescription(u"B");

    // The journal cannot be written.
    ASSERT_TRUE(Save({}, [](const auto&, int, const std::string&) { return ENOSPC; }) == false);
    EXPECT_EQ(ReadBytes("Plant.rtusers"), old);
    ASSERT_FALSE(m_messages.texts.empty());
    EXPECT_NE(m_messages.texts.back().find(u"audit journal"), std::u16string::npos);
    EXPECT_NE(m_messages.texts.back().find(u"was not saved"), std::u16string::npos);

    // A journal whose entries have macs takes no entry without the key.
    std::filesystem::remove(m_dir / "Plant.rtusers.audit");
    m_settings.key = "site key";
    ASSERT_TRUE(StartAuditJournal(Users(), m_settings, error)) << error;
    m_settings.key.reset();
    EXPECT_FALSE(Save({}));
    EXPECT_EQ(ReadBytes("Plant.rtusers"), old);
    m_settings.key = "site key";
    ASSERT_TRUE(Save({}));
    EXPECT_TRUE(Verify(std::string("site key")).intact);
    EXPECT_NE(Verify(std::string("another key")).firstBreak.find("another key"), std::string::npos);
}

// The hashes are taken while the save goes on (the old file while the content is built, the new content as
// it is written), yet they are those of the bytes there at the replace: also when the content is written
// out of order, when it is encrypted, and when the old file changes in place while the save runs.
TEST_F(AuditedSaveTest, TheHashesAreOfTheBytesThereAtTheReplace) {
    ASSERT_TRUE(Save({}));
    std::string error;
    ASSERT_TRUE(StartAuditJournal(Users(), m_settings, error)) << error;
    const auto lastEntry = [this] { return CheckAuditJournal(Users(), std::nullopt).entries.back(); };

    for (const bool encrypted : {false, true}) {
        m_encrypted = encrypted;
        SetDescription(encrypted ? u"encrypted" : u"plain");
        const std::string old = ReadBytes("Plant.rtusers");
        ASSERT_TRUE(Save({}));
        EXPECT_EQ(lastEntry().before, Sha256Hex(old)) << encrypted;
        EXPECT_EQ(lastEntry().after, Sha256Hex(ReadBytes("Plant.rtusers"))) << encrypted;
        EXPECT_TRUE(Verify().intact) << encrypted << ": " << Verify().firstBreak;
    }

    // Written, then partly written again.
    {
        CReplaceGuard guard;
        AddAuditEntry(guard, Users(), m_settings, {});
        CAtomicFile file;
        file.SetGuard(guard);
        ASSERT_TRUE(file.Open(Path("Plant.rtusers")));
        ASSERT_TRUE(file.Write("hello world", 11));
        // Time for the content to be read along before part of it is written again (correct either way).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(file.Seek(0, CFile::begin), 0);
        ASSERT_TRUE(file.Write("J", 1));
        ASSERT_TRUE(file.Close());
        ASSERT_EQ(ReadBytes("Plant.rtusers"), "Jello world");
        EXPECT_EQ(lastEntry().after, Sha256Hex("Jello world"));
        EXPECT_TRUE(Verify().intact) << Verify().firstBreak;
    }

    // Changed in place by another program after the old file was hashed: the entry has the file as changed,
    // and the check names the change.
    const std::string changed = "changed by the runtime";
    SetDescription(u"after the runtime");
    ASSERT_TRUE(Save({}, [&](const auto& inner, int written, const std::string& target) {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << changed;
        return inner(written, target);
    }));
    EXPECT_EQ(lastEntry().before, Sha256Hex(changed));
    EXPECT_NE(Verify().firstBreak.find("file changed outside since entry"), std::string::npos);
}

// A save killed before its entry, between the entry and the replace, or after the replace: the file is
// the old or the new one, and the check passes or notes the save that did not replace the file; it never
// reports a break for a save of ours.
TEST_F(AuditedSaveTest, ASaveKilledAtAnyStepLeavesAFileTheJournalAccountsFor) {
    enum class Step { BeforeEntry, BetweenEntryAndReplace, AfterReplace };
    for (const Step step : {Step::BeforeEntry, Step::BetweenEntryAndReplace, Step::AfterReplace}) {
        std::filesystem::remove(m_dir / "Plant.rtusers.audit");
        SetDescription(u"A");
        ASSERT_TRUE(Save({}));
        std::string error;
        ASSERT_TRUE(StartAuditJournal(Users(), m_settings, error)) << error;
        const std::string old = ReadBytes("Plant.rtusers");

        const pid_t pid = ::fork();
        if (pid == 0) {
            SetDescription(u"B");
            Save({u"changed user Maint\\Marco"}, [step](const auto& inner, int written, const std::string& target) {
                if (step == Step::BeforeEntry) ::kill(::getpid(), SIGKILL);
                const int result = inner(written, target);
                if (step == Step::BetweenEntryAndReplace) ::kill(::getpid(), SIGKILL);
                return result;
            });
            if (step == Step::AfterReplace) ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = ReadBytes("Plant.rtusers");
        const AuditCheck check = CheckAuditJournal(Users(), std::nullopt);
        ASSERT_TRUE(check.readable);
        EXPECT_TRUE(check.verdict.intact) << static_cast<int>(step) << ": " << check.verdict.firstBreak;
        switch (step) {
            case Step::BeforeEntry:
                EXPECT_EQ(now, old);
                EXPECT_EQ(check.entries.size(), 1u);
                EXPECT_TRUE(check.verdict.notes.empty());
                break;
            case Step::BetweenEntryAndReplace:
                EXPECT_EQ(now, old);
                EXPECT_EQ(check.entries.size(), 2u);
                ASSERT_EQ(check.verdict.notes.size(), 1u);
                EXPECT_EQ(check.verdict.notes[0], "the save of entry 2 did not replace the file");
                break;
            case Step::AfterReplace:
                EXPECT_NE(now, old);
                EXPECT_EQ(check.entries.size(), 2u);
                EXPECT_TRUE(check.verdict.notes.empty());
                break;
        }

        // The next save goes on from there, and the journal still verifies.
        SetDescription(u"C");
        ASSERT_TRUE(Save({u"changed user Maint\\Marco"}));
        EXPECT_TRUE(Verify().intact) << static_cast<int>(step) << ": " << Verify().firstBreak;

        // A change by a program that keeps no journal is named as such.
        WriteBytes("Plant.rtusers", ReadBytes("Plant.rtusers") + "\n");
        const AuditVerdict changed = Verify();
        EXPECT_FALSE(changed.intact);
        EXPECT_NE(changed.firstBreak.find("file changed outside since entry"), std::string::npos);
        EXPECT_NE(changed.firstBreak.find("HMI runtime"), std::string::npos);
    }
}

}  // namespace
}  // namespace editusr
