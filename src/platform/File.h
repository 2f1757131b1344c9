#pragma once
// A file on disk with the open modes, share modes and error causes the program relies on.
// Share modes are advisory flock locks: exclusive access takes an exclusive lock, "others denied
// writing" a shared one, so two programs that both use this class keep out of each other's way.
// Only regular files are opened: a folder, device, pipe or socket is refused with its cause.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileException.h"

namespace editusr {

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,      // create, or truncate an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep the content of an existing file
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // False with the cause in error (when given) and in GetLastError().
    virtual bool Open(const std::u16string& path, unsigned flags, CFileException* error = nullptr);
    // Bytes delivered; fewer than asked at the end of the file, 0 on an error (see GetLastError()).
    virtual size_t Read(void* buffer, size_t count);
    // Writes every byte or returns false with the cause in GetLastError().
    virtual bool Write(const void* buffer, size_t count);
    // New position from the beginning, or -1 on an error.
    virtual int64_t Seek(int64_t offset, SeekPosition from);
    virtual int64_t GetLength() const;
    virtual int64_t GetPosition() const;
    virtual bool SetLength(int64_t length);
    // Writes buffered data through to the disk.
    virtual bool Flush();
    virtual bool Close();
    // Closes without reporting anything.
    virtual void Abort();

    // How long Open waits for another program's lock on the file to go; by default it fails at once.
    void SetLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }
    // Whether the path the file was opened by still names this file (nobody renamed another over it).
    bool IsStillAtPath() const;
    // The permission bits of the open file (0644...); 0 when it is not open.
    unsigned GetPermissions() const;

    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor while open, -1 otherwise.
    int GetHandle() const { return m_fd; }
    const std::u16string& GetFilePath() const { return m_path; }
    const CFileException& GetLastError() const { return m_lastError; }

protected:
    bool Fail(int error);
    // A folder, or another kind of file that is not a regular file (mode as stat gives it).
    bool FailNotRegular(unsigned mode);
    int m_fd = -1;
    std::u16string m_path;
    std::string m_nativePath;
    CFileException m_lastError;
    std::chrono::milliseconds m_lockWait{0};
};

}  // namespace editusr
