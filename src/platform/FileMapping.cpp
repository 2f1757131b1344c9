#include "platform/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace editusr {

CFileMapping::CFileMapping(CFileMapping&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_reserved(std::exchange(other.m_reserved, 0)),
      m_leased(std::exchange(other.m_leased, -1)) {}

CFileMapping& CFileMapping::operator=(CFileMapping&& other) noexcept {
    if (this != &other) {
        Release();
        m_base = std::exchange(other.m_base, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_reserved = std::exchange(other.m_reserved, 0);
        m_leased = std::exchange(other.m_leased, -1);
    }
    return *this;
}

bool CFileMapping::Map(int fd) {
    Release();
    // The lease is taken through a descriptor of our own, kept to end it when the mapping is let go,
    // whenever the caller closes its handle.
    const int leased = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (leased < 0) return false;
    // A process that wants to write tells the lease holder with a signal, SIGIO unless another is set,
    // which would end this program. It need not answer (the mapping is let go soon), so the signal is
    // one ignored unless handled.
    if (::fcntl(leased, F_SETSIG, SIGURG) != 0 || ::fcntl(leased, F_SETLEASE, F_RDLCK) != 0) {
        ::close(leased);
        return false;
    }
    m_leased = leased;
    struct stat info {};
    if (::fstat(leased, &info) != 0 || info.st_size <= 0) {
        Release();
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // Past the file's last page the reserve stays anonymous: zeros, where a mapping of the file would
    // fault.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t reserved = (size + page - 1) / page * page + page;
    void* base = ::mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        Release();
        return false;
    }
    m_base = static_cast<char*>(base);
    m_reserved = reserved;
    if (::mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, leased, 0) == MAP_FAILED) {
        Release();
        return false;
    }
    m_size = size;
    return true;
}

void CFileMapping::Release() {
    if (m_base != nullptr) ::munmap(m_base, m_reserved);
    if (m_leased >= 0) {
        ::fcntl(m_leased, F_SETLEASE, F_UNLCK);  // the caller's handle shares it
        ::close(m_leased);
    }
    m_base = nullptr;
    m_size = 0;
    m_reserved = 0;
    m_leased = -1;
}

}  // namespace editusr
