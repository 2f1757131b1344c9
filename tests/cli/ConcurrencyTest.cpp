// Edits of one users file by several programs at once: rtusers edits that overlap wait for each other
// and every one that reports success is in the result; a file that another program changed between the
// read and the write of an edit is not overwritten.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "InProcess.h"
#include "cli/UsersFileEdit.h"
#include "platform/Text.h"
#include "support/FileFixture.h"
#include "usersfile/RuntimeUsersProject.h"

// Runs rtusers as real child processes, because two edits can only compete for a file when they
// are separate programs, and then reads the file back to compare it with the exit statuses.
// CRunning starts a child without blocking, so a second one can start before the first is waited
// for. The fixture writes a numbered set of users with WriteUsers and reads the result afresh with
// Load. The last test needs a change at an exact point, so it drives CUsersFileEdit in this
// process and changes the file between Open and Save.
extern char** environ;

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

// rtusers started as a program of its own; Wait() gives its exit status.
class CRunning {
public:
    // Returns as soon as the child is started. posix_spawn wants writable char pointers, so argv
    // points into local copies, which have to last only until the call returns.
    CRunning(const std::vector<std::string>& arguments, const fs::path& errFile) {
        std::vector<std::string> copy = arguments;
        std::string program = EDITUSR_RTUSERS;
        std::vector<char*> argv{program.data()};
        for (std::string& argument : copy) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Truncated at each start, so a failure message shows the errors of this run and not those
        // of an earlier pair that used the same file.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // posix_spawn returns the error number itself. After a failure the pid is set back to -1,
        // which Wait() reports as -1.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    int Wait() {
        int status = 0;
        // Call it once per object: waitpid reaps the child, so a second call finds no such process
        // and gives -1.
        if (m_pid < 0 || ::waitpid(m_pid, &status, 0) != m_pid) return -1;
        // A child ended by a signal gives 128 plus its number, as shells do: SIGKILL (9) gives
        // 137, which cannot be taken for the 0 or 3 the tests accept.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
};

class Concurrency : public CFileFixture {
protected:
    std::string File() const { return (m_dir / "big.rtusers").string(); }

    // A users file of groups x perGroup users.
    void WriteUsers(int groups, int perGroup) const {
        // Users are numbered through all groups, g * perGroup + u, so names stay unique: with 100
        // per group, user 11 of group 47 is User4711.
        CUserGroupList groupList;
        CUserList userList;
        for (int g = 0; g < groups; ++g) {
            CUserGroup group;
            group.SetName(u"Group" + DecimalText(g));
            groupList.SetGroup(group);
            for (int u = 0; u < perGroup; ++u) {
                CUser user;
                user.SetName(u"User" + DecimalText(g * perGroup + u));
                user.SetGroupName(group.GetName());
                user.SetDescription(u"Operator " + DecimalText(g * perGroup + u));
                userList.SetUser(user);
            }
        }
        // A failed ASSERT leaves this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(Utf8ToUtf16(File()), groupList, userList, false));
    }

    std::unique_ptr<CRuntimeUsersProject> Load() const {
        auto project = std::make_unique<CRuntimeUsersProject>();
        project->SetUsersFile(Utf8ToUtf16(File()));
        EXPECT_TRUE(project->Load());
        return project;
    }
};

TEST_F(Concurrency, OverlappingAddsWaitForEachOtherAndNoneIsLost) {
    WriteUsers(100, 100);
    std::vector<std::string> added;
    for (int pair = 0; pair < 20; ++pair) {
        const std::string a = "PairA" + std::to_string(pair), b = "PairB" + std::to_string(pair);
        CRunning first({"user", "add", File(), a, "--group", "Group1"}, m_dir / "a.err");
        // Started before the first is waited for; waiting in between would run the two one after
        // the other and test nothing.
        CRunning second({"user", "add", File(), b, "--group", "Group2"}, m_dir / "b.err");
        const int firstStatus = first.Wait(), secondStatus = second.Wait();
        for (const auto& [status, name, err] :
             {std::tuple{firstStatus, a, m_dir / "a.err"}, std::tuple{secondStatus, b, m_dir / "b.err"}}) {
            // Refused only when the other held the file longer than the wait.
            ASSERT_TRUE(status == 0 || status == 3) << name << ": " << Slurp(err);
            if (status == 0) added.push_back(name);
        }
    }
    // 20 pairs make 40 adds, so at most two may be refused.
    EXPECT_GE(added.size(), 38u) << "almost every add waits its turn rather than failing";
    const auto project = Load();
    // The exact count also catches an add that reported a refusal but was written all the same.
    EXPECT_EQ(project->m_users.GetCount(), 10000 + added.size());
    for (const std::string& name : added) EXPECT_TRUE(project->m_users.Exists(Utf8ToUtf16(name))) << name << " lost";
}

TEST_F(Concurrency, AnEditStartedDuringALongImportIsInTheResultOrRefused) {
    WriteUsers(100, 100);
    // Every user gets another e-mail address: an import that rewrites the whole file.
    {
        const auto project = Load();
        std::string csv = "Kind,GroupName,Name,Email\r\n";
        project->m_users.ForEach([&](std::u16string_view name, const CUser& user) {
            csv += "User," + Utf16ToUtf8(user.GetGroupName()) + "," + Utf16ToUtf8(name) + ",new@line7.example\r\n";
        });
        // The stream is a temporary that closes at the end of this statement, so the CSV is
        // complete before the import starts.
        std::ofstream(m_dir / "all.csv", std::ios::binary) << csv;
    }
    CRunning import({"import", File(), (m_dir / "all.csv").string()}, m_dir / "import.err");
    // Gives the import a head start. How far it gets is not fixed, so the add may end with 0 or 3,
    // and the file has to agree with whichever it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CRunning add({"user", "add", File(), "Latecomer", "--group", "Group3", "--wait", "60"}, m_dir / "add.err");
    ASSERT_EQ(import.Wait(), 0) << Slurp(m_dir / "import.err");
    const int added = add.Wait();
    ASSERT_TRUE(added == 0 || added == 3) << Slurp(m_dir / "add.err");
    const auto project = Load();
    EXPECT_EQ(project->m_users.Exists(u"Latecomer"), added == 0);
    // An add that had read the file before the import wrote it would put the old address back.
    EXPECT_EQ(project->m_users.GetUser(u"User4711").GetEmail(), u"new@line7.example") << "the import stays too";
}

// An edit whose file another program, one that takes no lock, changes between the read and the write.
TEST_F(Concurrency, AFileChangedByAnotherProgramSinceTheReadIsNotOverwritten) {
    WriteUsers(2, 3);
    fs::copy_file(File(), m_dir / "copy.rtusers");
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"replaced by a copy renamed over it",
         [&] {
             // The renamed copy is a different file under the same name, although it was written
             // from the same users.
             fs::copy_file(m_dir / "copy.rtusers", m_dir / "t.rtusers");
             fs::rename(m_dir / "t.rtusers", File());
         }},
        {"rewritten in place, size and modification time kept",
         [&] {
             struct stat before {};
             ::stat(File().c_str(), &before);
             std::string bytes = Slurp(File());
             // Flips one bit, so the content differs while the length stays the same.
             bytes[bytes.size() - 4] ^= 1;
             // With ios::in the file is opened without being truncated, so the same file is
             // overwritten in place.
             std::ofstream(File(), std::ios::binary | std::ios::in) << bytes;
             // Puts the old access and modification times back, in the order utimensat expects, so
             // neither they nor the size reveal the change.
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, File().c_str(), times, 0);
         }},
        {"removed", [&] { fs::remove(File()); }},
    };
    for (const Change& change : changes) {
        // The previous case left the file changed or removed.
        WriteUsers(2, 3);
        CCliOptions options;
        CUsersFileEdit edit(options);
        ASSERT_FALSE(edit.Open(Utf8ToUtf16(File())).has_value()) << change.what;
        CUser user = edit.Users().GetUser(u"User1");
        user.SetEmail(u"user1@line7.example");
        edit.Users().SetUser(user);
        change.make();
        // A missing file is recorded as "(none)", so a Save that brought the removed file back
        // would fail the comparison below.
        const std::string changed = fs::exists(File()) ? Slurp(File()) : std::string("(none)");
        EXPECT_EQ(edit.Save(), 3) << change.what;
        EXPECT_EQ(fs::exists(File()) ? Slurp(File()) : std::string("(none)"), changed) << change.what;
        ASSERT_FALSE(m_messages.texts.empty());
        EXPECT_NE(m_messages.texts.back().find(u"another program changed"), std::u16string::npos)
            << change.what << ": " << Utf16ToUtf8(m_messages.texts.back());
    }
    // Untouched, the same edit is written.
    WriteUsers(2, 3);
    CCliOptions options;
    // The counterpart of the cases above: with nothing changed from outside, Save gives 0, so the
    // 3 comes from the change and not from the sequence of calls.
    CUsersFileEdit edit(options);
    ASSERT_FALSE(edit.Open(Utf8ToUtf16(File())).has_value());
    EXPECT_EQ(edit.Save(), 0);
}

}  // namespace
}  // namespace editusr
