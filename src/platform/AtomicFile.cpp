#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Text.h"

namespace editusr {

namespace {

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

}  // namespace

CAtomicFile::~CAtomicFile() {
    Abort();
}

bool CAtomicFile::CanWrite(const std::u16string& path, CFileException* error) {
    std::string native = Utf16ToUtf8(path);
    CFileException result;
    struct stat info {};
    if (native.empty()) {
        result.Set(EINVAL, path, native);
    } else if (::stat(native.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            result.Set(EISDIR, path, native);
        else if (::access(native.c_str(), W_OK) != 0)
            result.Set(errno, path, native);
    } else if (errno != ENOENT) {
        result.Set(errno, path, native);
    }
    if (!result.IsError()) {
        // The replacement is created in the target's folder, so that folder must take new files.
        std::string folder = FolderOf(native);
        if (::access(folder.c_str(), W_OK | X_OK) != 0) result.Set(errno, path, folder + "/");
    }
    if (error) *error = result;
    return !result.IsError();
}

bool CAtomicFile::Open(const std::u16string& path, unsigned /*flags*/, CFileException* error) {
    Abort();
    m_path = path;
    m_nativePath = Utf16ToUtf8(path);
    m_lastError.Clear();
    m_writeFailed = false;
    if (!CanWrite(path, &m_lastError)) {
        if (error) *error = m_lastError;
        return false;
    }
    std::string pattern = FolderOf(m_nativePath) + "/." + NameOf(m_nativePath) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail(errno);
        if (error) *error = m_lastError;
        return false;
    }
    m_tempPath = name.data();
    return true;
}

bool CAtomicFile::Write(const void* buffer, size_t count) {
    if (!CFile::Write(buffer, count)) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool CAtomicFile::Close() {
    if (m_fd < 0) return !m_writeFailed && !m_lastError.IsError();
    if (m_writeFailed) {
        Abort();
        return false;
    }
    // New files get the usual permissions (0666 less the umask); a replaced file keeps its own.
    struct stat info {};
    mode_t mode;
    if (::stat(m_nativePath.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = true;
    if (::fchmod(m_fd, mode) != 0) ok = Fail(errno);
    if (ok && ::fsync(m_fd) != 0) ok = Fail(errno);
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok) ok = Fail(errno);
    if (ok && ::rename(m_tempPath.c_str(), m_nativePath.c_str()) != 0) ok = Fail(errno);
    if (!ok) {
        RemoveTemporary();
        return false;
    }
    m_tempPath.clear();
    SyncFolder(FolderOf(m_nativePath));
    return true;
}

void CAtomicFile::Abort() {
    CFile::Abort();
    RemoveTemporary();
}

void CAtomicFile::RemoveTemporary() {
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

}  // namespace editusr
