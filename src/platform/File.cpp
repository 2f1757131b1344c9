#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/Text.h"

namespace editusr {

CFile::~CFile() {
    Abort();
}

bool CFile::Fail(int error) {
    m_lastError.Set(error, m_path, m_nativePath);
    return false;
}

namespace {

// Takes the flock lock, waiting up to `wait` for another holder to let go; false with errno set.
bool TakeLock(int fd, int lock, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, lock | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

unsigned CFile::GetPermissions() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool CFile::IsStillAtPath() const {
    struct stat mine {
    }, there{};
    return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::stat(m_nativePath.c_str(), &there) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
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
        if (lock != 0 && !TakeLock(m_fd, lock, m_lockWait)) ok = Fail(errno);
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

namespace {

// Reads of at least this many bytes are shared out over two threads.
constexpr size_t kSplitRead = size_t(16) << 20;

// Up to count bytes from the descriptor's position (or from `at` with at >= 0), fewer only at the end
// of the file; -1 with errno on an error.
ssize_t ReadFully(int fd, char* bytes, size_t count, off_t at) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = at < 0 ? ::read(fd, bytes + done, count - done)
                                 : ::pread(fd, bytes + done, count - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

size_t CFile::Read(void* buffer, size_t count) {
    if (m_fd < 0) {
        Fail(EBADF);
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    const auto readHere = [&] {  // the whole read on this thread, from the file's position on
        const ssize_t done = ReadFully(m_fd, bytes, count, -1);
        if (done < 0) Fail(errno);
        return done < 0 ? 0 : static_cast<size_t>(done);
    };
    const off_t start = count >= kSplitRead ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
    if (start < 0) return readHere();
    // A large read: the back half on a helper thread, at its place in the file. Most of the time of
    // such a read goes into the fresh pages of the buffer, which each core readies on its own.
    const size_t half = count / 2;
    ssize_t back = 0;
    int backError = 0;
    std::thread helper;
    try {
        helper = std::thread([&] {
            back = ReadFully(m_fd, bytes + half, count - half, start + static_cast<off_t>(half));
            if (back < 0) backError = errno;
        });
    } catch (const std::system_error&) {  // no thread to be had
        return readHere();
    }
    const ssize_t front = ReadFully(m_fd, bytes, half, start);
    const int frontError = errno;
    helper.join();
    if (front < 0 || back < 0) {
        Fail(front < 0 ? frontError : backError);
        return 0;
    }
    // The file ends in the front half (it may have shrunk meanwhile): the back half counts for nothing.
    const size_t done =
        static_cast<size_t>(front) < half ? static_cast<size_t>(front) : half + static_cast<size_t>(back);
    if (::lseek(m_fd, start + static_cast<off_t>(done), SEEK_SET) < 0) {
        Fail(errno);
        return 0;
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
