#pragma once
// A test fixture with a fresh temporary folder and a recording message service installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/MessageService.h"
#include "platform/Text.h"
#include "support/RecordingMessages.h"

namespace editusr {

class CFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "editusr-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        CMessageService::Install(&m_messages);
    }
    void TearDown() override {
        CMessageService::Install(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    std::u16string Path(const std::string& name) const { return Utf8ToUtf16((m_dir / name).string()); }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // 0 when the file opens for writing at once, else the cause: a file mapped for reading turns away an
    // open that must not wait (EWOULDBLOCK). `extra` adds open flags (O_TRUNC).
    int OpenForWritingError(const std::string& name, int extra = 0) const {
        const int fd = ::open((m_dir / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | extra);
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    }
    // Whether the temporary folder's file system gives read leases, without which large files are read
    // rather than mapped.
    bool LeasesWork() const {
        WriteBytes("lease-probe", "x");
        const int fd = ::open((m_dir / "lease-probe").c_str(), O_RDONLY | O_CLOEXEC);
        const bool leased = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        if (fd >= 0) ::close(fd);
        std::filesystem::remove(m_dir / "lease-probe");
        return leased;
    }

    std::filesystem::path m_dir;
    CRecordingMessages m_messages;
};

}  // namespace editusr
