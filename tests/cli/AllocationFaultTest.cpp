// Saves and rtusers commands with one allocation made to fail, at each allocation in turn: the users
// file stays byte for byte as it was, and the failure is reported, never a crash.
//
// This program replaces the global operator new so that the test can make the Nth allocation from a
// given moment throw std::bad_alloc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "support/FileFixture.h"
#include "usersfile/RuntimeUsersProject.h"

namespace {

// Allocations left before the one that fails; negative when none is to fail.
std::atomic<long> g_allocationsLeft{-1};
// Stays set after the counter is disarmed, so a caller can ask about the failure once its own
// allocations work again.
std::atomic<bool> g_failed{false};

// The replaced forms of operator new below all end up here, so plain, array and nothrow
// allocations share one count.
void* Allocate(std::size_t size) {
    // The load comes first so that a disarmed counter is left at -1 and not counted down. Armed
    // with 2, three allocations find 2, 1 and 0; the third throws and leaves -1, so exactly one
    // fails and the code handling the failure can allocate again.
    if (g_allocationsLeft.load(std::memory_order_relaxed) >= 0 && g_allocationsLeft.fetch_sub(1) == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory, while operator new has to
    // give a real pointer even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// Counts like the throwing form and sets g_failed too; only the report differs, null in place of
// the exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
// The memory comes from malloc, so every form of delete has to be replaced along with new and hand
// it to free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace editusr {
namespace {

// While it lives, the allocation that comes after `succeeding` others fails.
class CFailingAllocation {
public:
    // The flag is cleared before the counter is armed, so it tells of this run alone. Both are
    // global: two of these objects must not live at once.
    explicit CFailingAllocation(long succeeding) {
        g_failed = false;
        g_allocationsLeft = succeeding;
    }
    ~CFailingAllocation() { g_allocationsLeft = -1; }
    // Whether the allocation failed (the run made enough allocations to reach it).
    static bool Failed() { return g_failed; }
};

constexpr long kEnough = 200000;  // far more allocations than any run below makes

class AllocationFaults : public CFileFixture {
protected:
    void SetUp() override {
        CFileFixture::SetUp();
        std::filesystem::copy_file(EDITUSR_EXAMPLES "/Plant/Plant.rtusers", m_dir / "Plant.rtusers");
        std::filesystem::permissions(m_dir / "Plant.rtusers",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
};

TEST_F(AllocationFaults, AFailedSaveLeavesTheOldFileByteForByte) {
    for (const bool encrypted : {false, true}) {
        CRuntimeUsersProject project;
        project.SetUsersFile(Path("Plant.rtusers"));
        ASSERT_TRUE(project.Load());
        // Rewrites the file in the container under test, so that `old` and the later saves have
        // the same form.
        ASSERT_TRUE(
            CRuntimeUsersProject::WriteUsersFile(Path("Plant.rtusers"), project.m_groups, project.m_users, encrypted));
        const std::string old = ReadBytes("Plant.rtusers");
        CUser changed = project.m_users.GetUser(u"Marco");
        // The second pass loads what the first one saved, so it needs another address to make a
        // change at all.
        changed.SetEmail(encrypted ? u"marco@line8.example" : u"marco@line7.example");
        project.m_users.SetUser(changed);

        // Built before the counter is armed, so its allocation is neither counted nor failed.
        const std::u16string path = Path("Plant.rtusers");
        long failures = 0;
        for (long n = 0; n < kEnough; ++n) {
            bool saved = false;
            bool threw = false;
            {
                // The block ends before any check: the EXPECT macros and ReadBytes allocate too
                // and must not meet the failure.
                CFailingAllocation failing(n);
                try {
                    saved = CRuntimeUsersProject::WriteUsersFile(path, project.m_groups, project.m_users, encrypted);
                } catch (...) {
                    threw = true;
                }
            }
            EXPECT_FALSE(threw) << "allocation " << n;
            // The first n the save never reaches ends the loop. A save of 40 allocations fails for
            // n = 0 to 39 and goes through at n = 40.
            if (!CFailingAllocation::Failed()) {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(ReadBytes("Plant.rtusers") != old) << "the save that met no failure wrote the change";
                break;
            }
            ++failures;
            EXPECT_FALSE(saved) << "allocation " << n;
            ASSERT_TRUE(ReadBytes("Plant.rtusers") == old) << "allocation " << n << (encrypted ? " (encrypted)" : "");
        }
        // Without this, a save that never came through Allocate would pass at n = 0 with nothing
        // tested.
        EXPECT_GT(failures, 10) << "the saves allocate";
        EXPECT_FALSE(m_messages.texts.empty()) << "failed saves are reported";
        m_messages.texts.clear();
    }
}

// rtusers with standard error kept aside, the allocation after `succeeding` others failing.
struct FailingRun {
    int exitCode = -1;
    bool failed = false;
    std::string err;
};
// Runs the command inside this process, because the counter does not reach into a child. Standard
// error is swapped at descriptor level, which catches the text however it is written.
FailingRun RunFailing(const std::vector<std::string>& arguments, long succeeding,
                      const std::filesystem::path& errFile) {
    FailingRun run;
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* err = std::fopen(errFile.c_str(), "w");
    ::dup2(::fileno(err), STDERR_FILENO);
    const int input = ::open("/dev/null", O_RDONLY);
    {
        CFailingAllocation failing(succeeding);
        run.exitCode = RunRtUsers(arguments, input);
        run.failed = CFailingAllocation::Failed();
    }
    ::close(input);
    // Flushed while the descriptor still leads to the file; after the dup2 below, buffered text
    // would go to the real standard error.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(err);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

TEST_F(AllocationFaults, RtUsersReportsAFailedAllocationAndChangesNothing) {
    const std::string file = (m_dir / "Plant.rtusers").string();
    const std::string old = ReadBytes("Plant.rtusers");
    const std::vector<std::string> arguments = {"user", "set", file, "Marco", "--Email", "marco@line7.example"};
    long failures = 0;
    // No fresh copy is needed for each n: the ASSERT at the end of the loop body stops the test as
    // soon as the file differs.
    for (long n = 0; n < kEnough; ++n) {
        const FailingRun run = RunFailing(arguments, n, m_dir / "stderr.txt");
        if (!run.failed) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(ReadBytes("Plant.rtusers") != old);
            break;
        }
        ++failures;
        EXPECT_EQ(run.exitCode, 3) << "allocation " << n << ": " << run.err;
        EXPECT_NE(run.err.find("memory"), std::string::npos) << "allocation " << n << ": " << run.err;
        ASSERT_TRUE(ReadBytes("Plant.rtusers") == old) << "allocation " << n;
    }
    EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace editusr
