#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace editusr {

CFile::~CFile() {
    Abort();
}

bool CFile::Fail(int error) {
    m_lastError.Set(error, m_path, m_nativePath);
    return false;
}

bool CFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
    Abort();
    m_path = path;
    m_nativePath = NativePath(path);
    m_lastError.Clear();

    int access = O_RDONLY;
    if (flags & modeReadWrite)
        access = O_RDWR;
    else if (flags & modeWrite)
        access = O_WRONLY;
    // Without O_NONBLOCK a pipe would wait here for a partner that never comes; only regular files are
    // opened, so it changes nothing else.
    int openFlags = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | ((flags & modeCreate) ? O_CREAT : 0);

    bool ok = true;
    struct stat info {};
    if (m_nativePath.empty()) {
        ok = Fail(EINVAL);
    } else if (::stat(m_nativePath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // Opening a device can act on it (a tape rewinds), so anything but a regular file is refused first.
        ok = FailNotRegular(info.st_mode);
    } else {
        // Truncation waits until the lock is held, so a file in use by another writer is never emptied.
        m_fd = ::open(m_nativePath.c_str(), openFlags, 0666);
        if (m_fd < 0) ok = Fail(errno);
        // It may have been swapped for something else since the check above.
        if (ok && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) ok = FailNotRegular(info.st_mode);
    }
    if (ok) {
        unsigned share = flags & 0x70;
        int lock = share == shareExclusive ? LOCK_EX : (share == shareDenyWrite ? LOCK_SH : 0);
        if (lock != 0 && ::flock(m_fd, lock | LOCK_NB) != 0) ok = Fail(errno);
    }
    if (ok && (flags & modeCreate) && !(flags & modeNoTruncate) && ::ftruncate(m_fd, 0) != 0) ok = Fail(errno);
    if (!ok) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (error) *error = m_lastError;
    }
    return ok;
}

bool CFile::FailNotRegular(unsigned mode) {
    Fail(S_ISDIR(mode) ? EISDIR : EINVAL);
    if (!S_ISDIR(mode)) m_lastError.m_cause = FileErrorCause::NotAFile;
    return false;
}

size_t CFile::Read(void* buffer, size_t count) {
    if (m_fd < 0) {
        Fail(EBADF);
        return 0;
    }
    size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(m_fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            return 0;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool CFile::Write(const void* buffer, size_t count) {
    if (m_fd < 0) return Fail(EBADF);
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t n = ::write(m_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

int64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (m_fd < 0) {
        Fail(EBADF);
        return -1;
    }
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0) {
        Fail(errno);
        return -1;
    }
    return result;
}

int64_t CFile::GetLength() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return 0;
    return info.st_size;
}

int64_t CFile::GetPosition() const {
    if (m_fd < 0) return 0;
    off_t result = ::lseek(m_fd, 0, SEEK_CUR);
    return result < 0 ? 0 : result;
}

bool CFile::SetLength(int64_t length) {
    if (m_fd < 0) return Fail(EBADF);
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) return Fail(errno);
    return true;
}

bool CFile::Flush() {
    if (m_fd < 0) return Fail(EBADF);
    if (::fsync(m_fd) != 0 && errno != EINVAL) return Fail(errno);
    return true;
}

bool CFile::Close() {
    if (m_fd < 0) return true;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return Fail(errno);
    return true;
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace editusr
