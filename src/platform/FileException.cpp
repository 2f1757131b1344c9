/*
 * Turns an errno value into the cause stored in a CFileException, looking at the disk only for
 * ENOENT, where the state of the parent folder decides between two causes.
 */
#include "platform/FileException.h"

#include <sys/stat.h>

#include <cerrno>

namespace editusr {

namespace {

bool ParentFolderExists(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    // "/a" keeps its slash and gives "/", "/tmp/a" gives "/tmp", and a bare "a" is looked up in
    // the working directory.
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FileErrorCause CFileException::CauseFromErrno(int error, const std::string& path) {
    switch (error) {
        case 0:
            return FileErrorCause::None;
        case ENOENT:
            // A missing folder on the way is a bad path; a missing file in an existing folder is not found.
            return !path.empty() && ParentFolderExists(path) ? FileErrorCause::FileNotFound : FileErrorCause::BadPath;
        case EISDIR:
            return FileErrorCause::IsFolder;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
        // CFile::FailNotRegular passes EINVAL too, then overwrites the resulting cause with
        // NotAFile.
        case EINVAL:
            return FileErrorCause::BadPath;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileErrorCause::AccessDenied;
        case ENOSPC:
        case EDQUOT:
            return FileErrorCause::DiskFull;
        case EFBIG:
        case EOVERFLOW:
            return FileErrorCause::TooLarge;
        case ENOMEM:
            return FileErrorCause::OutOfMemory;
        // A flock call with LOCK_NB reports a lock held elsewhere this way, and TakeLock sets it
        // when its wait runs out.
        case EWOULDBLOCK:
            return FileErrorCause::SharingViolation;
        default:
            return FileErrorCause::Other;
    }
}

void CFileException::Set(int error, const std::u16string& fileName, const std::string& nativePath) {
    m_cause = CauseFromErrno(error, nativePath);
    m_osError = error;
    m_fileName = fileName;
}

}  // namespace editusr
