#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/FileMapping.h"
#include "support/FileFixture.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

class FileMappingTest : public CFileFixture {
protected:
    void SetUp() override {
        CFileFixture::SetUp();
        if (!LeasesWork()) GTEST_SKIP() << "the temporary folder's file system gives no leases: nothing is mapped";
    }
    void TearDown() override {
        if (m_fd >= 0) ::close(m_fd);
        CFileFixture::TearDown();
    }

    // Writes the file and opens it for reading.
    int OpenWritten(const std::string& bytes) {
        WriteBytes("file", bytes);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = ::open((m_dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
        return m_fd;
    }
    int m_fd = -1;
};

TEST_F(FileMappingTest, MapsTheBytesFollowedByAtLeastAPageOfZeros) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t size : {size_t(1), page - 1, page, page + 1, 3 * page}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        CFileMapping mapping;
        ASSERT_TRUE(mapping.Map(OpenWritten(bytes))) << size;
        ASSERT_EQ(mapping.Size(), size);
        EXPECT_EQ(std::string(mapping.Data(), size), bytes) << size;
        const size_t zeros = (size + page - 1) / page * page + page;  // up to the end of the reserve
        EXPECT_EQ(std::string(mapping.Data() + size, zeros - size), std::string(zeros - size, '\0')) << size;
    }
}

TEST_F(FileMappingTest, WritersAreHeldOffUntilTheMappingIsLetGo) {
    CFileMapping mapping;
    ASSERT_TRUE(mapping.Map(OpenWritten(std::string(10000, 'x'))));
    CFileMapping moved = std::move(mapping);
    EXPECT_FALSE(mapping.IsMapped());
    // The signal the turned-away writer sends does not end this program.
    EXPECT_EQ(OpenForWritingError("file"), EWOULDBLOCK);
    EXPECT_EQ(OpenForWritingError("file", O_TRUNC), EWOULDBLOCK);
    EXPECT_EQ(fs::file_size(m_dir / "file"), 10000u);
    EXPECT_EQ(std::string(moved.Data(), 3), "xxx");
    moved.Release();
    EXPECT_EQ(OpenForWritingError("file"), 0);
    // The caller's descriptor stays usable, and can be mapped again.
    EXPECT_TRUE(moved.Map(m_fd));
}

TEST_F(FileMappingTest, AFileOpenForWritingOrEmptyIsNotMapped) {
    const int reader = OpenWritten("content");
    const int writer = ::open((m_dir / "file").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    CFileMapping mapping;
    EXPECT_FALSE(mapping.Map(reader));
    EXPECT_FALSE(mapping.IsMapped());
    ::close(writer);
    EXPECT_TRUE(mapping.Map(reader));
    mapping.Release();  // else rewriting the file below would wait for it

    EXPECT_FALSE(mapping.Map(OpenWritten("")));
    EXPECT_FALSE(mapping.IsMapped());
    EXPECT_EQ(OpenForWritingError("file"), 0);  // no lease left behind by the failed map
}

}  // namespace
}  // namespace editusr
