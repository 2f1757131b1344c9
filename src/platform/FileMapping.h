#pragma once
// A file's bytes mapped read-only into memory instead of copied: a large file then costs neither
// fresh memory nor a copy, only the mapping of pages the system already holds.
//
// A mapped file that another process shortens would fault where its lost pages were mapped. So a
// mapping holds a read lease on the file for as long as it lives: a process that opens the file for
// writing or truncates it waits until the mapping is let go (an open that must not wait fails at
// once). The system stops waiting after its lease break time, 45 s unless set otherwise, so a mapping
// is for a read that takes less. A file that some process has open for writing is not mapped, nor is
// one the lease is refused on (a file of another owner, a file system without leases): its reader
// reads it instead.

#include <cstddef>

namespace editusr {

class CFileMapping {
public:
    CFileMapping() = default;
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;
    CFileMapping(CFileMapping&& other) noexcept;
    CFileMapping& operator=(CFileMapping&& other) noexcept;
    ~CFileMapping() { Release(); }

    // Maps the whole file open read-only as fd, from its first byte, followed by at least one page of
    // zero bytes. False when it is not mapped; nothing is held then.
    bool Map(int fd);
    void Release();

    bool IsMapped() const { return m_base != nullptr; }
    const char* Data() const { return m_base; }
    // The file's length when it was mapped.
    size_t Size() const { return m_size; }

private:
    char* m_base = nullptr;
    size_t m_size = 0;
    size_t m_reserved = 0;  // the bytes mapped, zero tail included
    int m_leased = -1;      // the descriptor of the file that holds the lease
};

}  // namespace editusr
