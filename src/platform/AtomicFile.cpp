#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Text.h"

namespace editusr {

namespace {

constexpr int kMaxLinks = 40;
// A named temporary is ".NAME." and this many letters or digits.
constexpr size_t kTemporarySuffix = 6;
// The guard's afterWrite is told of the content at least every this many bytes.
constexpr size_t kToldPiece = 4 << 20;

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A write beyond the file-size limit then fails with EFBIG and is reported, instead of ending the
// program with the old file's replacement half-written. A handler the program set stays.
void LetFileSizeLimitFailWrites() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
    });
}

// Opens the existing target for writing without following a link and without waiting on anything.
int OpenTarget(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int LockOf(unsigned flags) {
    unsigned share = flags & 0x70;
    return share == CFile::shareDenyWrite ? LOCK_SH : (share == CFile::shareDenyNone ? 0 : LOCK_EX);
}

bool SameInode(int fd, const struct stat& other) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

// Whether the file open at fd is the one the caller holds locked through heldLock.
bool IsLockedThrough(int fd, const CFile* heldLock) {
    struct stat held {};
    return heldLock != nullptr && heldLock->IsOpen() && ::fstat(heldLock->GetHandle(), &held) == 0 &&
           SameInode(fd, held);
}

// Checks the target as the save will find it: a regular file we may write and lock, or a name in a
// folder that takes new files. With targetFd, an existing target stays open (and locked) there.
bool CheckTarget(const std::u16string& path, const std::string& target, int lock, CFileException& result, int* targetFd,
                 const CFile* heldLock) {
    struct stat info {};
    if (target.empty()) {
        result.Set(EINVAL, path, target);
    } else if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            result.Set(EISDIR, path, target);
        } else if (S_ISLNK(info.st_mode)) {
            result.Set(ELOOP, path, target);
        } else if (!S_ISREG(info.st_mode)) {
            result.Set(EINVAL, path, target);
            result.m_cause = FileErrorCause::NotAFile;
        } else {
            int fd = OpenTarget(target);
            if (fd < 0) {
                result.Set(errno, path, target);
            } else if (lock != 0 && !IsLockedThrough(fd, heldLock) && ::flock(fd, lock | LOCK_NB) != 0) {
                result.Set(errno, path, target);
            }
            if (fd >= 0 && (result.IsError() || targetFd == nullptr))
                ::close(fd);
            else if (fd >= 0)
                *targetFd = fd;
        }
    } else if (errno != ENOENT) {
        result.Set(errno, path, target);
    }
    if (!result.IsError()) {
        // The replacement is created in the target's folder, so that folder must take new files.
        std::string folder = FolderOf(target);
        if (::access(folder.c_str(), W_OK | X_OK) != 0) result.Set(errno, path, folder + "/");
    }
    if (result.IsError() && targetFd != nullptr && *targetFd >= 0) {
        ::close(*targetFd);
        *targetFd = -1;
    }
    return !result.IsError();
}

}  // namespace

CAtomicFile::~CAtomicFile() {
    Abort();
}

std::string CAtomicFile::ResolveTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return target;
        std::string next(link.data(), static_cast<size_t>(length));
        target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
    }
    return target;  // still a link: the checks refuse it as a loop
}

bool CAtomicFile::CanWrite(const std::u16string& path, CFileException* error, const CFile* heldLock) {
    const std::string native = NativePath(path);
    CFileException result;
    CheckTarget(path, native.empty() ? native : ResolveTarget(native), LOCK_EX, result, nullptr, heldLock);
    if (error) *error = result;
    return !result.IsError();
}

bool CAtomicFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
    Abort();
    LetFileSizeLimitFailWrites();
    m_path = path;
    m_nativePath = NativePath(path);
    m_targetPath = m_nativePath.empty() ? m_nativePath : ResolveTarget(m_nativePath);
    m_lastError.Clear();
    m_writeFailed = false;
    m_inOrderEnd = 0;
    m_written.reset();
    if (!CheckTarget(path, m_targetPath, LockOf(flags), m_lastError, &m_targetFd, m_guard.heldLock)) {
        if (error) *error = m_lastError;
        return false;
    }
    // Under the lock no other save is between naming its temporary and the rename, so any temporary of
    // this target is a leftover of a save that was killed.
    m_leftovers = m_targetFd >= 0 ? RemoveLeftovers(m_targetPath) : std::vector<std::string>();
    const std::string folder = FolderOf(m_targetPath);
    // Created as 0600 (the umask can only take away): the content is for no one else until Close
    // gives it the target's permissions.
    // Readable too: taking the identity of the file written may read it back.
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    m_unnamed = m_fd >= 0;
    if (m_fd < 0) {
        // A file system without unnamed files: a named temporary, removed on every failure.
        std::string pattern = folder + "/." + NameOf(m_targetPath) + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0) {
            Fail(errno);
            ReleaseTarget();
            if (error) *error = m_lastError;
            return false;
        }
        m_tempPath = name.data();
    }
    return true;
}

std::vector<std::string> CAtomicFile::RemoveLeftovers(const std::string& target) {
    std::vector<std::string> removed;
    const std::string folder = FolderOf(target);
    const std::string prefix = "." + NameOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return removed;
    const int dirFd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTemporarySuffix || name.substr(0, prefix.size()) != prefix) continue;
        bool ours = true;
        for (char c : name.substr(prefix.size())) ours = ours && std::isalnum(static_cast<unsigned char>(c));
        struct stat info {};
        if (!ours || ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) removed.emplace_back(name);
    }
    ::closedir(dir);
    return removed;
}

bool CAtomicFile::Write(const void* buffer, size_t count) {
    const bool ok =
        m_guard.afterWrite ? WriteTold(static_cast<const char*>(buffer), count) : CFile::Write(buffer, count);
    if (!ok) m_writeFailed = true;
    return ok;
}

bool CAtomicFile::WriteTold(const char* bytes, size_t count) {
    if (m_inOrderEnd >= 0 && GetPosition() != m_inOrderEnd) {
        m_inOrderEnd = -1;
        m_guard.afterWrite(m_fd, -1);
    }
    // In pieces, so what reads the content along can follow closely.
    while (count > 0) {
        const size_t piece = std::min(count, kToldPiece);
        if (!CFile::Write(bytes, piece)) return false;
        bytes += piece;
        count -= piece;
        if (m_inOrderEnd >= 0) {
            m_inOrderEnd += static_cast<int64_t>(piece);
            m_guard.afterWrite(m_fd, m_inOrderEnd);
        }
    }
    return true;
}

bool CAtomicFile::LinkTemporary() {
    const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
    const std::string prefix = FolderOf(m_targetPath) + "/." + NameOf(m_targetPath) + ".";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return Fail(errno);
        std::string name = prefix;
        for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
        int result = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT)  // no /proc: the direct way, which needs more privilege
            result = ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (result == 0) {
            m_tempPath = name;
            return true;
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

bool CAtomicFile::Close() {
    if (m_fd < 0) return !m_writeFailed && !m_lastError.IsError();
    if (m_writeFailed) {
        Abort();
        return false;
    }
    // A replaced file keeps its mode (unless its content is for its owner only), owner and group; a new
    // one gets the new-file mode less the umask.
    struct stat info {};
    bool ok = true;
    const bool replaced = m_targetFd >= 0 && ::fstat(m_targetFd, &info) == 0;
    if (replaced) {
        struct stat mine {};
        if (::fstat(m_fd, &mine) != 0) {
            ok = Fail(errno);
        } else if ((mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) &&
                   ::fchown(m_fd, info.st_uid, info.st_gid) != 0) {
            ok = Fail(errno);
            m_lastError.m_cause = FileErrorCause::OwnerNotKept;
        }
        if (ok && !m_guard.ownerOnly && ::fchmod(m_fd, info.st_mode & 07777) != 0) ok = Fail(errno);
    }
    if (!replaced || m_guard.ownerOnly) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (ok && ::fchmod(m_fd, static_cast<mode_t>(m_newFileMode) & 0777 & ~mask) != 0) ok = Fail(errno);
    }
    if (ok && !TargetAsExpected()) {
        Fail(ESTALE);
        ok = false;
        m_lastError.m_cause = FileErrorCause::ChangedOnDisk;
    }
    if (ok) ok = SyncAndRunBeforeReplace();
    if (ok && m_unnamed) ok = LinkTemporary();
    // Nothing after the rename may fail for want of memory: the save has happened by then.
    const std::string folder = FolderOf(m_targetPath);
    // The file written stays open through the rename when its identity is to be taken afterwards.
    const int written = ok && m_guard.recordIdentity ? ::dup(m_fd) : -1;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok) ok = Fail(errno);
    if (ok && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) ok = Fail(errno);
    ReleaseTarget();
    if (ok && written >= 0) m_written = CFileIdentity::OfOpenFile(written);
    if (written >= 0) ::close(written);
    if (!ok) {
        RemoveTemporary();
        return false;
    }
    m_tempPath.clear();
    SyncFolder(folder);
    return true;
}

bool CAtomicFile::SyncAndRunBeforeReplace() {
    int syncError = 0;
    int refused = 0;
    if (!m_guard.beforeReplace) {
        syncError = ::fsync(m_fd) != 0 ? errno : 0;
    } else {
        // The content is complete: what runs before the replace (reading it back, say) goes on while it
        // reaches the disk, and both are done before the rename.
        std::optional<std::thread> sync;
        try {
            sync.emplace([this, &syncError] { syncError = ::fsync(m_fd) != 0 ? errno : 0; });
        } catch (const std::system_error&) {
            syncError = ::fsync(m_fd) != 0 ? errno : 0;
        }
        refused = m_guard.beforeReplace(m_fd, m_targetPath);
        if (sync) sync->join();
    }
    if (syncError != 0) return Fail(syncError);
    if (refused != 0) {
        Fail(refused);
        m_lastError.m_cause = FileErrorCause::AuditNotWritten;
        return false;
    }
    return true;
}

bool CAtomicFile::TargetAsExpected() const {
    if (!m_guard.expected) return true;
    // The lock taken at Open guards the file then at the path; it must still be there.
    struct stat there {};
    if (m_targetFd >= 0 && (::lstat(m_targetPath.c_str(), &there) != 0 || !SameInode(m_targetFd, there))) return false;
    return m_guard.expected->MatchesPath(m_targetPath);
}

void CAtomicFile::Abort() {
    CFile::Abort();
    RemoveTemporary();
    ReleaseTarget();
}

void CAtomicFile::ReleaseTarget() {
    if (m_targetFd >= 0) ::close(m_targetFd);
    m_targetFd = -1;
}

void CAtomicFile::RemoveTemporary() {
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

}  // namespace editusr
