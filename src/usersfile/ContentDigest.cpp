/*
 * Computes SHA-256 digests, at once or on a background thread. All paths go through HashRange,
 * which feeds a descriptor's bytes to CSha256 block by block. CEarlyFileDigest hashes a file ahead
 * of time and gives out the result only if the file still looks the same. CWrittenDigest follows a
 * growing file: Written moves the limit forward, the thread hashes up to it, and Finish lets it
 * catch up and collects the digest. Where the work done ahead cannot be used, both read the file
 * again, so a background failure costs time and not the result.
 */
#include "usersfile/ContentDigest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

namespace editusr {

namespace {

constexpr size_t kReadBlock = 1 << 20;

// A failure at any step clears m_ok and stays, so callers can go on calling Update and look at the
// result of Finish alone. Finish ends the computation, so an object serves for one digest.
class CSha256 {
public:
    CSha256() : m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
    }
    void Update(const void* data, size_t size) { m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, size) == 1; }
    // The digest in lower-case hex. 0, or ENOMEM when the library failed.
    int Finish(std::string& hex) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) != 1) return ENOMEM;
        static constexpr char kDigits[] = "0123456789abcdef";
        hex.clear();
        for (unsigned int i = 0; i < length; ++i) {
            // High half first: the byte 0xAF becomes "af". The 32 bytes of SHA-256 give 64 digits.
            hex += kDigits[digest[i] >> 4];
            hex += kDigits[digest[i] & 15];
        }
        return 0;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    bool m_ok = false;
};

// Hashes the bytes of fd from offset up to end (up to the end of the file when end < 0). 0, or the errno
// value of a failed read; EIO when the file ends before end.
int HashRange(CSha256& sha, int fd, int64_t& offset, int64_t end, std::vector<char>& block) {
    while (end < 0 || offset < end) {
        // With a block of 1048576 bytes and an end of 1500000, the reads ask for 1048576 and then
        // 451424. A shorter read is fine: offset advances by what came.
        const size_t want = end < 0 ? block.size() : static_cast<size_t>(std::min<int64_t>(end - offset, block.size()));
        // pread leaves the file position alone. A duplicated descriptor shares its position with
        // the writer's, so a plain read here would move where the writer writes next.
        const ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return end < 0 ? 0 : EIO;
        sha.Update(block.data(), static_cast<size_t>(n));
        offset += n;
    }
    return 0;
}

// Device and inode show a file replaced by another, size and times one changed in place. The
// change time also moves when someone sets the modification time back.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

int Sha256OfDescriptor(int fd, std::string& hex) {
    CSha256 sha;
    std::vector<char> block(kReadBlock);
    int64_t offset = 0;
    if (const int error = HashRange(sha, fd, offset, -1, block); error != 0) return error;
    return sha.Finish(hex);
}

int Sha256OfFile(const std::string& path, std::string& hex) {
    hex.clear();
    const int fd = OpenForReading(path);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    const int result = Sha256OfDescriptor(fd, hex);
    ::close(fd);
    return result;
}

CEarlyFileDigest::CEarlyFileDigest(std::string path) : m_path(std::move(path)) {
    try {
        // Started in the body, not in the initialiser list: the members the thread writes are
        // declared after m_thread and must be constructed first.
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: Result hashes the file when it is asked.
    }
}

CEarlyFileDigest::~CEarlyFileDigest() {
    // Waits for the hashing to end, as destroying a thread that is still joinable would terminate
    // the program.
    if (m_thread.joinable()) m_thread.join();
}

// m_hashed is set only when everything worked; left empty, it makes Result hash the file itself,
// so a failure here need not be reported.
void CEarlyFileDigest::Run() {
    const int fd = OpenForReading(m_path);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    struct stat before {};
    struct stat after {};
    m_error = ::fstat(fd, &before) != 0 ? errno : Sha256OfDescriptor(fd, m_hex);
    // Changed while it was read: the hash counts for no version of it.
    if (m_error == 0 && ::fstat(fd, &after) == 0 && SameFile(before, after)) m_hashed = after;
    ::close(fd);
}

int CEarlyFileDigest::Result(const std::string& path, std::string& hex) {
    // After the join the thread's members can be read without a lock.
    if (m_thread.joinable()) m_thread.join();
    struct stat now {};
    if (path == m_path && m_hashed && ::stat(path.c_str(), &now) == 0 && SameFile(now, *m_hashed)) {
        hex = m_hex;
        return 0;
    }
    return Sha256OfFile(path, hex);
}

CWrittenDigest::~CWrittenDigest() {
    Stop();
}

// The flag is set under the mutex so that the thread cannot miss it between testing its condition
// and going to sleep. The descriptor is closed after the join because the thread may still be
// reading through it.
void CWrittenDigest::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Starts the thread at the first report of progress; later calls just raise the limit. The
// descriptor must allow reading as well as writing, since the content is read back through it.
void CWrittenDigest::Written(int fd, int64_t end) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_outOfOrder || m_finishing) return;
        if (end < 0) {
            m_outOfOrder = true;
        } else {
            m_complete = end;
            if (!m_thread.joinable()) {
                // The thread reads through a descriptor of its own: the writer's may be closed any time.
                m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                try {
                    if (m_fd >= 0) m_thread = std::thread([this] { Run(); });
                } catch (const std::system_error&) {
                }
                // Without a descriptor or a thread nothing will be read along; the flag makes
                // later calls return at once and Finish read the file.
                if (!m_thread.joinable()) m_outOfOrder = true;
            }
        }
    }
    m_changed.notify_one();
}

void CWrittenDigest::Run() {
    CSha256 sha;
    std::vector<char> block(kReadBlock);
    int64_t read = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_outOfOrder || m_finishing || m_complete > read; });
        if (m_stop || m_outOfOrder) return;
        if (m_complete == read) break;  // finishing, and all that was written is read
        const int64_t end = m_complete;
        // Hashing runs unlocked so that the writer can report progress without waiting for it. The
        // position is local to this thread, and the end was copied under the lock.
        lock.unlock();
        const int error = HashRange(sha, m_fd, read, end, block);
        lock.lock();
        if (error != 0) {
            m_outOfOrder = true;
            return;
        }
    }
    m_read = read;
    // Finish takes an empty m_hex as a sign that no digest was completed, so it is filled here
    // alone, after all reading is done.
    if (sha.Finish(m_hex) != 0) m_outOfOrder = true;
}

int CWrittenDigest::Finish(int fd, std::string& hex) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable()) m_thread.join();
    struct stat written {};
    // The size must match too: if 4096 bytes were read along but the file has 5000, some were
    // written without a report, and the whole file is hashed again.
    const bool covered = !m_outOfOrder && !m_hex.empty() && ::fstat(fd, &written) == 0 && written.st_size == m_read;
    if (covered) {
        hex = m_hex;
        return 0;
    }
    return Sha256OfDescriptor(fd, hex);
}

}  // namespace editusr
