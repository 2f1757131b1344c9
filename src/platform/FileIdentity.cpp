#include "platform/FileIdentity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace editusr {

struct IdentityOps {
    static CFileIdentity::Times TimesOf(const struct timespec& t) { return {t.tv_sec, t.tv_nsec}; }

    static CFileIdentity FromStat(const struct stat& info) {
        CFileIdentity identity;
        identity.m_exists = true;
        identity.m_device = info.st_dev;
        identity.m_inode = info.st_ino;
        identity.m_size = info.st_size;
        identity.m_modified = TimesOf(info.st_mtim);
        identity.m_changed = TimesOf(info.st_ctim);
        return identity;
    }

    static bool SameStat(const CFileIdentity& identity, const struct stat& info) {
        const CFileIdentity now = FromStat(info);
        return identity.m_device == now.m_device && identity.m_inode == now.m_inode && identity.m_size == now.m_size &&
               identity.m_modified == now.m_modified && identity.m_changed == now.m_changed;
    }

    static void SetDigest(CFileIdentity& identity, const std::optional<CFileIdentity::Digest>& digest) {
        identity.m_digest = digest;
    }
};

namespace {

// How long taking an identity waits for the clock to move past the file's times before it reads the
// content for a digest instead: a few ticks of the kernel's clock.
constexpr auto kSettleWait = std::chrono::milliseconds(30);
// The content is read for a digest this many bytes at a time.
constexpr size_t kDigestPiece = size_t(1) << 20;

struct timespec CoarseNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool Before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Whether a change made after `now` could leave the file with the times it has: its change time is not
// before the clock (a change in the same tick gets the same time), or the file system keeps whole
// seconds only (no time has nanoseconds), where a change within the next two seconds may keep them.
bool TimesCanHideAChange(const struct stat& info, const struct timespec& now) {
    if (info.st_ctim.tv_nsec == 0 && info.st_mtim.tv_nsec == 0) return info.st_ctim.tv_sec + 2 >= now.tv_sec;
    return !Before(info.st_ctim, now);
}

}  // namespace

std::optional<CFileIdentity> CFileIdentity::OfOpenFile(int fd) noexcept {
    const auto deadline = std::chrono::steady_clock::now() + kSettleWait;
    for (;;) {
        // The clock first: every change made after this moment gets a change time at or past it.
        const struct timespec now = CoarseNow();
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        CFileIdentity identity = IdentityOps::FromStat(info);
        if (!TimesCanHideAChange(info, now)) return identity;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::optional<Digest> digest = DigestOf(fd);
            if (!digest) return std::nullopt;
            // The digest holds for the times only when they stayed as they were while it was read.
            struct stat after {};
            if (::fstat(fd, &after) != 0 || !IdentityOps::SameStat(identity, after)) return std::nullopt;
            IdentityOps::SetDigest(identity, digest);
            return identity;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool CFileIdentity::Matches(int fd) const {
    if (!m_exists) return fd < 0;
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !IdentityOps::SameStat(*this, info)) return false;
    return !m_digest || DigestOf(fd) == m_digest;
}

bool CFileIdentity::MatchesPath(const std::string& nativePath) const {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return !m_exists;
        // Not readable: the times alone tell what they can.
        struct stat info {};
        return m_exists && !m_digest && ::stat(nativePath.c_str(), &info) == 0 && IdentityOps::SameStat(*this, info);
    }
    const bool same = Matches(fd);
    ::close(fd);
    return same;
}

std::optional<CFileIdentity::Digest> CFileIdentity::DigestOf(int fd) noexcept {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDigestPiece]);
    if (!buffer) return std::nullopt;
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.get(), kDigestPiece, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(n)) != 1) return std::nullopt;
        at += n;
    }
    Digest digest{};
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
    return digest;
}

}  // namespace editusr
