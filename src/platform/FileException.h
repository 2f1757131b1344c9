#pragma once
// Why a file operation failed: the cause, the operating system's error number and the file.

#include <string>

namespace editusr {

enum class FileErrorCause {
    None,
    FileNotFound,
    BadPath,
    AccessDenied,
    DiskFull,
    SharingViolation,
    Other,
    IsFolder,       // a folder where a file was expected
    NotAFile,       // a device, pipe or socket: only regular files are read or replaced
    TooLarge,       // beyond the file-size limit, or larger than the program can hold
    OutOfMemory,    // no memory to hold the file
    OwnerNotKept,   // a replacement could not be given the owner and group of the file it replaces
    ChangedOnDisk,  // the file was changed, replaced or removed by another program since it was read
    AuditNotWritten,  // the save's entry in the file's audit journal could not be written
};

class CFileException {
public:
    FileErrorCause m_cause = FileErrorCause::None;
    int m_osError = 0;          // errno, 0 when the cause did not come from the system
    std::u16string m_fileName;  // may be empty

    // Cause from an errno value of a failed open, read, write or rename.
    static FileErrorCause CauseFromErrno(int error, const std::string& path);
    void Set(int error, const std::u16string& fileName, const std::string& nativePath);
    void Clear() { *this = CFileException(); }
    bool IsError() const { return m_cause != FileErrorCause::None; }
};

}  // namespace editusr
