/*
 * Exercises CFile and CAtomicFile on real files: causes of failed opens, share locks, reading and
 * seeking, and saves that leave the old file in place until Close succeeds. Every test works in
 * its own temporary folder and looks at the results through the standard streams and file system
 * calls, independently of the classes under test. Cases that need fewer rights, a size limit or a
 * sudden death run in a forked child, whose exit code brings the outcome back. Counting folder
 * entries shows whether a temporary file was left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

// Each test has its own folder, removed with its content afterwards, so tests can share names such
// as users.rtusers without meeting each other's files.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "editusr-file-XXXXXX").string();
        // mkdtemp writes the final name over the X's in pattern and creates the folder for its
        // owner alone, so m_dir is taken from pattern only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Other users may look in, so the unprivileged child below meets file permissions, not the folder's.
        fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::u16string Path(const std::string& name) const { return Utf8ToUtf16((m_dir / name).string()); }
    void WriteText(const std::string& name, const std::string& text) const {
        // The stream is a temporary: it closes at the end of this statement, so the bytes are in
        // the file before the test goes on.
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    // A missing file gives an empty string, just as an empty one does.
    std::string ReadText(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts direct entries only: a subfolder counts as one, whatever it holds.
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    // Runs body in a child process and returns its exit code; the child drops root first when asked,
    // so permission checks apply to it.
    static int InChild(const std::function<int()>& body, bool unprivileged = false) {
        // The child works on a copy of the test's memory, so only its exit code gets back. It
        // leaves by _exit, which runs no exit handlers and flushes no stdio buffers inherited from
        // the parent.
        pid_t pid = ::fork();
        if (pid == 0) {
            // The group has to go first: once the user is changed, the process has no right to
            // change its group. Exit code 99 stands for a failed drop.
            if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A death by signal is told apart as 128 plus the signal's number. Ordinary exit codes
        // keep 8 bits only, so values returned by body must stay below 256.
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    }

    fs::path m_dir;
};

TEST_F(FileTest, OpenReportsTheCause) {
    WriteText("locked.txt", "secret");
    // Root passes over permission bits, so the attempt to write this file is made in an
    // unprivileged child below.
    fs::permissions(m_dir / "locked.txt", fs::perms::owner_read);

    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(Path("missing.txt"), CFile::modeRead | CFile::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::FileNotFound);
    EXPECT_EQ(error.m_fileName, Path("missing.txt"));

    // A missing folder is BadPath even when the file is to be created, while a missing file in an
    // existing folder is FileNotFound.
    EXPECT_FALSE(file.Open(Path("no-folder/x.txt"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::BadPath);

    EXPECT_FALSE(file.Open(u"", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::BadPath);

    const std::u16string locked = Path("locked.txt");
    int cause = InChild(
        [&] {
            CFile child;
            CFileException childError;
            child.Open(locked, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &childError);
            return static_cast<int>(childError.m_cause);
        },
        /*unprivileged=*/true);
    EXPECT_EQ(cause, static_cast<int>(FileErrorCause::AccessDenied));
    // The refused open asked for modeCreate, yet the content must survive.
    EXPECT_EQ(ReadText("locked.txt"), "secret");
}

TEST_F(FileTest, ShareModesKeepWritersAwayFromReaders) {
    WriteText("shared.txt", "data");
    CFile reader;
    ASSERT_TRUE(reader.Open(Path("shared.txt"), CFile::modeRead | CFile::shareDenyWrite));

    // Denying writers still admits a second reader that asks for the same.
    CFile secondReader;
    EXPECT_TRUE(secondReader.Open(Path("shared.txt"), CFile::modeRead | CFile::shareDenyWrite));

    CFile writer;
    CFileException error;
    EXPECT_FALSE(writer.Open(Path("shared.txt"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::SharingViolation);
    EXPECT_EQ(ReadText("shared.txt"), "data") << "a refused writer must not truncate the file";

    // Both readers have to close, since either lock alone would still keep the writer out.
    reader.Close();
    secondReader.Close();
    EXPECT_TRUE(writer.Open(Path("shared.txt"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    // Now that the lock is granted, modeCreate empties the file: 4 bytes become 0.
    EXPECT_EQ(writer.GetLength(), 0);
}

TEST_F(FileTest, ReadWriteSeekAndLength) {
    CFile file;
    ASSERT_TRUE(file.Open(Path("rw.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    ASSERT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(file.GetLength(), 11);
    // The w of "world" is at offset 6 of 11, so the read below asks for 16 bytes and gets 5.
    EXPECT_EQ(file.Seek(6, CFile::begin), 6);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // At the end of the file a read gives 0 without an error; a failed read gives 0 too, so
    // callers must ask GetLastError to tell them apart.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(file.GetLastError().IsError());
    // Five back from the end at 11 is 6. SetLength then cuts the file to 5 bytes, leaving the
    // position beyond its end.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6);
    EXPECT_TRUE(file.SetLength(5));
    EXPECT_EQ(file.GetLength(), 5);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadText("rw.bin"), "hello");
}

// Large reads are shared out over two threads: the bytes, the count and the position after must be
// those of one read, wherever the file ends.
TEST_F(FileTest, LargeReadsGiveWhatOneReadGives) {
    constexpr size_t kMiB = size_t(1) << 20;
    std::string content(40 * kMiB + 5, '\0');
    // The bytes vary with their position, so that data from a wrong offset shows up in the
    // comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteText("large.bin", content);
    struct Case {
        size_t from, count;  // read `count` bytes after seeking to `from`
    };
    // In the fourth case 10 MiB + 5 bytes are left of the 32 MiB asked for, fewer than the 16 MiB
    // of one half.
    const Case cases[] = {
        {0, 40 * kMiB + 5},      // the whole file
        {3, 17 * kMiB + 1},      // inside it
        {0, 64 * kMiB},          // beyond its end: the back half is short
        {30 * kMiB, 32 * kMiB},  // the end in the front half: the back half gets nothing
        {41 * kMiB, 20 * kMiB},  // from beyond the end
    };
    CFile file;
    ASSERT_TRUE(file.Open(Path("large.bin"), CFile::modeRead | CFile::shareDenyWrite));
    std::string buffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_EQ(file.Seek(static_cast<int64_t>(c.from), CFile::begin), static_cast<int64_t>(c.from));
        // Refilling the buffer keeps the bytes of the previous case from passing for bytes read
        // now.
        buffer.assign(c.count, '\x55');
        // The test against the size comes first because the subtraction is unsigned: from 41 MiB
        // it would wrap round to a huge count instead of giving 0.
        const size_t expected = c.from < content.size() ? std::min(c.count, content.size() - c.from) : 0;
        ASSERT_EQ(file.Read(buffer.data(), c.count), expected);
        // compare throws if its start lies beyond the end of content, so the start is capped for
        // the case at 41 MiB.
        EXPECT_TRUE(buffer.compare(0, expected, content, std::min(c.from, content.size()), expected) == 0);
        // The position moves by the bytes received, not by those asked for; in the last case it
        // stays at 41 MiB.
        EXPECT_EQ(file.GetPosition(), static_cast<int64_t>(c.from + expected));
        EXPECT_FALSE(file.GetLastError().IsError());
    }
    file.Close();
    CFile writeOnly;
    ASSERT_TRUE(writeOnly.Open(Path("large.bin"), CFile::modeWrite | CFile::modeNoTruncate | CFile::modeCreate));
    // The buffer still has the 20 MiB of the last case, exactly what is asked for here, so
    // changing that case means checking this size.
    EXPECT_EQ(writeOnly.Read(buffer.data(), 20 * kMiB), 0u);
    EXPECT_EQ(writeOnly.GetLastError().m_osError, EBADF) << "the cause of a failed read";
}

TEST_F(FileTest, AtomicReplaceKeepsPermissionsAndLeavesNoTemporary) {
    WriteText("users.rtusers", "old");
    // Mode 0640 has to be carried over to the new content, and is compared after Close.
    fs::permissions(m_dir / "users.rtusers", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path("users.rtusers")));
    ASSERT_TRUE(file.Write("new content", 11));
    EXPECT_EQ(ReadText("users.rtusers"), "old") << "the target changes only when the new file is complete";
    ASSERT_TRUE(file.Close());

    EXPECT_EQ(ReadText("users.rtusers"), "new content");
    EXPECT_EQ(fs::status(m_dir / "users.rtusers").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(), 1u);

    // With no target yet, Open and Close alone create the file, even though nothing is written.
    CAtomicFile created;
    ASSERT_TRUE(created.Open(Path("fresh.rtusers")));
    ASSERT_TRUE(created.Close());
    EXPECT_TRUE(fs::exists(m_dir / "fresh.rtusers"));
}

TEST_F(FileTest, AtomicReplaceAbortOrDestructionLeavesTheTarget) {
    WriteText("users.rtusers", "old");
    {
        // This object goes out of scope without Close, so its destructor has to drop the
        // half-written content.
        CAtomicFile file;
        ASSERT_TRUE(file.Open(Path("users.rtusers")));
        ASSERT_TRUE(file.Write("half", 4));
    }
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(Path("users.rtusers")));
        ASSERT_TRUE(file.Write("half", 4));
        // After Abort the destructor still runs, and must leave the target alone as well.
        file.Abort();
    }
    EXPECT_EQ(ReadText("users.rtusers"), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileTest, AtomicReplaceRefusesUnwritableTargetsWithoutTouchingThem) {
    CAtomicFile file;
    CFileException error;
    // The missing folder is reported by Open, before the caller has produced any data.
    EXPECT_FALSE(file.Open(Path("no-folder/users.rtusers"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::BadPath);

    WriteText("readonly.rtusers", "keep");
    // The child may read this file but not write it.
    fs::permissions(m_dir / "readonly.rtusers", fs::perms::owner_read | fs::perms::others_read);
    const std::u16string target = Path("readonly.rtusers");
    int cause = InChild(
        [&] {
            CAtomicFile child;
            CFileException childError;
            child.Open(target, CFile::modeCreate | CFile::modeWrite, &childError);
            return static_cast<int>(childError.m_cause);
        },
        /*unprivileged=*/true);
    EXPECT_EQ(cause, static_cast<int>(FileErrorCause::AccessDenied));
    EXPECT_EQ(ReadText("readonly.rtusers"), "keep");
}

TEST_F(FileTest, AtomicReplaceFailingPartWayKeepsTheOldFile) {
    const std::string old(1000, 'o');
    WriteText("users.rtusers", old);
    const std::u16string target = Path("users.rtusers");

    // The child may write 4 KiB at most: the write of 64 KiB fails with "file too large".
    int result = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit raises SIGXFSZ, which would end the child; with the signal ignored,
        // the write fails with an error instead. Both settings end with the child, so later tests
        // can write large files.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CAtomicFile file;
        // Each exit code from 1 to 4 names the step that went wrong; 0 means that every step
        // behaved as expected.
        if (!file.Open(target)) return 1;
        std::string big(65536, 'n');
        if (file.Write(big.data(), big.size())) return 2;
        if (file.GetLastError().m_cause != FileErrorCause::TooLarge) return 3;
        // Close must fail after a failed write, or a cut-off file would replace the 1000 old
        // bytes.
        if (file.Close()) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadText("users.rtusers"), old);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileTest, AtomicReplaceKilledMidwayKeepsTheOldFile) {
    WriteText("users.rtusers", "old");
    const std::u16string target = Path("users.rtusers");
    int result = InChild([&] {
        CAtomicFile file;
        if (!file.Open(target)) return 1;
        // SIGKILL cannot be caught, so no destructor or handler gets to clean up: the unfinished
        // file has to vanish without the program's help.
        file.Write("partial", 7);
        ::kill(::getpid(), SIGKILL);
        return 2;
    });
    // SIGKILL is 9, so InChild gives 137; an exit code of 1 would mean that Open failed.
    EXPECT_EQ(result, 128 + SIGKILL);
    EXPECT_EQ(ReadText("users.rtusers"), "old");
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left behind";
}

TEST_F(FileTest, OnlyRegularFilesAreOpenedAndNothingWaitsOnAPipe) {
    fs::create_directory(m_dir / "folder");
    // Opening a pipe normally waits for a partner at the other end, for reading as for writing.
    // Nobody opens the other end here, so an Open that waited would hang the test.
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        unsigned flags;
        FileErrorCause cause;
    };
    const Case cases[] = {
        {"folder", CFile::modeRead | CFile::shareDenyWrite, FileErrorCause::IsFolder},
        {"pipe", CFile::modeRead | CFile::shareDenyWrite, FileErrorCause::NotAFile},
        {"pipe", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, FileErrorCause::NotAFile},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(Path(c.name), c.flags, &error)) << c.name;
        EXPECT_EQ(error.m_cause, c.cause) << c.name;
    }
    CFile device;
    CFileException error;
    EXPECT_FALSE(device.Open(u"/dev/null", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::NotAFile);
}

TEST_F(FileTest, AtomicReplaceFollowsSymbolicLinks) {
    WriteText("real.rtusers", "old");
    fs::create_directory(m_dir / "sub");
    // A relative link counts from the folder it lies in, not from the working folder. The chain
    // goes from chain.rtusers through sub/link.rtusers to real.rtusers.
    fs::create_symlink("../real.rtusers", m_dir / "sub" / "link.rtusers");
    fs::create_symlink("sub/link.rtusers", m_dir / "chain.rtusers");
    fs::create_symlink("made.rtusers", m_dir / "dangling.rtusers");

    // Each pass writes the link's own name, so the second cannot succeed on what the first left
    // behind.
    for (const std::string link : {"sub/link.rtusers", "chain.rtusers"}) {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(Path(link))) << link;
        ASSERT_TRUE(file.Write(link.data(), link.size()));
        ASSERT_TRUE(file.Close()) << link;
        EXPECT_EQ(ReadText("real.rtusers"), link) << "the link's target is written";
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << "the link stays a link";
    }
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path("dangling.rtusers")));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling.rtusers"));
    EXPECT_EQ(ReadText("made.rtusers"), "new") << "a dangling link creates the file it names";
    EXPECT_EQ(EntryCount(), 5u) << "no temporary file is left behind";  // real, made, sub, chain, dangling
    // EntryCount does not look into subfolders, so sub is counted separately: only the link may be
    // there.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "sub"), fs::directory_iterator()), 1);
}

TEST_F(FileTest, AtomicReplaceRefusesAnythingButARegularFile) {
    fs::create_directory(m_dir / "folder");
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", m_dir / "to-null");
    struct Case {
        std::string name;
        FileErrorCause cause;
    };
    // CanWrite and Open have to give the same cause. The link to /dev/null is judged by what it
    // points to, not as a link.
    for (const Case& c : {Case{"folder", FileErrorCause::IsFolder}, Case{"pipe", FileErrorCause::NotAFile},
                          Case{"to-null", FileErrorCause::NotAFile}}) {
        CFileException error;
        EXPECT_FALSE(CAtomicFile::CanWrite(Path(c.name), &error)) << c.name;
        EXPECT_EQ(error.m_cause, c.cause) << c.name;
        CAtomicFile file;
        EXPECT_FALSE(file.Open(Path(c.name), CFile::modeCreate | CFile::modeWrite, &error)) << c.name;
        EXPECT_EQ(error.m_cause, c.cause) << c.name;
    }
    EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
    // Run as root, a save that renamed a new file over its target would put a regular file in the
    // place of the device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(EntryCount(), 3u);
}

TEST_F(FileTest, AtomicReplaceHonoursAnotherProgramsLock) {
    WriteText("users.rtusers", "old");
    // A reader's lock of either kind blocks the save. Each reader goes out of scope at the end of
    // its pass, before the next one opens the file.
    for (unsigned share : {CFile::shareDenyWrite, CFile::shareExclusive}) {
        CFile reader;
        ASSERT_TRUE(reader.Open(Path("users.rtusers"), CFile::modeRead | share));
        CFileException error;
        EXPECT_FALSE(CAtomicFile::CanWrite(Path("users.rtusers"), &error));
        EXPECT_EQ(error.m_cause, FileErrorCause::SharingViolation);
        CAtomicFile file;
        EXPECT_FALSE(
            file.Open(Path("users.rtusers"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error));
        EXPECT_EQ(error.m_cause, FileErrorCause::SharingViolation);
    }
    EXPECT_EQ(ReadText("users.rtusers"), "old");

    // While a save is under way, its lock keeps other writers and readers out.
    CAtomicFile saving;
    ASSERT_TRUE(saving.Open(Path("users.rtusers")));
    CFile reader;
    CFileException error;
    EXPECT_FALSE(reader.Open(Path("users.rtusers"), CFile::modeRead | CFile::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::SharingViolation);
    ASSERT_TRUE(saving.Write("new", 3));
    ASSERT_TRUE(saving.Close());
    // The same CFile object is used again after its failed Open, and succeeds now that Close has
    // let the lock go.
    EXPECT_TRUE(reader.Open(Path("users.rtusers"), CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(ReadText("users.rtusers"), "new");
}

TEST_F(FileTest, AtomicReplaceKeepsOwnerGroupAndModeAndCreatesWithTheModeAsked) {
    // The mask is set so that the outcome does not depend on the caller's: 022 takes away write
    // permission for group and others, which 0640 does not give, so 0640 stays whole. It belongs
    // to the whole process and is therefore put back.
    mode_t mask = ::umask(022);
    CAtomicFile created;
    created.SetNewFileMode(0640);
    ASSERT_TRUE(created.Open(Path("fresh.rtusers")));
    ASSERT_TRUE(created.Close());
    ::umask(mask);
    EXPECT_EQ(fs::status(m_dir / "fresh.rtusers").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The skip leaves the test here, after the part that needs no root has been checked.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    WriteText("foreign.rtusers", "old");
    ASSERT_EQ(::chown((m_dir / "foreign.rtusers").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((m_dir / "foreign.rtusers").c_str(), 0600), 0);
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path("foreign.rtusers")));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Close());
    struct stat info {};
    ASSERT_EQ(::stat((m_dir / "foreign.rtusers").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    // The mask 07777 strips the file type from st_mode and keeps the permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadText("foreign.rtusers"), "new");

    // Someone who may write the file but could not give the replacement its owner saves nothing.
    fs::create_directory(m_dir / "shared");
    // Folder and file are open to everybody, so writing is allowed and only the owner stands in
    // the way.
    fs::permissions(m_dir / "shared", fs::perms::all);
    WriteText("shared/root.rtusers", "root's");
    fs::permissions(m_dir / "shared" / "root.rtusers", fs::perms::all);
    const std::u16string target = Path("shared/root.rtusers");
    int cause = InChild(
        [&] {
            CAtomicFile child;
            // Open and Write are expected to succeed, and Close to refuse. Code 100 means an
            // earlier failure, 101 a save that went through.
            if (!child.Open(target) || !child.Write("other", 5)) return 100;
            if (child.Close()) return 101;
            return static_cast<int>(child.GetLastError().m_cause);
        },
        /*unprivileged=*/true);
    EXPECT_EQ(cause, static_cast<int>(FileErrorCause::OwnerNotKept));
    EXPECT_EQ(ReadText("shared/root.rtusers"), "root's");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "shared"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace editusr
