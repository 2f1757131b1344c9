#pragma once
// What a file was when it was read, to tell later whether the file at its path is still that one: no
// other program has replaced it, written to it or removed it since.
//
// Device, inode, size, modification and change time tell it. The change time cannot be set back by a
// program (a copy that keeps the modification time still gets a new change time), and every change
// after the identity was taken gets a change time at or past the clock of that moment. Only a change
// within the same tick of the file system's clock as the file's last change cannot be told by the
// times; taking an identity therefore waits briefly for the clock to move past the file's times, and
// where it does not (a file system with coarse times) keeps a SHA-256 digest of the content as well.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace editusr {

class CFileIdentity {
public:
    using Digest = std::array<uint8_t, 32>;

    // No file: a save expects that none has appeared at the path meanwhile.
    static CFileIdentity Missing() { return CFileIdentity(); }
    // The open regular file behind fd, as it is now. The descriptor must be open for reading when the
    // digest may be needed. None when fd cannot be examined (or the digest cannot be had).
    static std::optional<CFileIdentity> OfOpenFile(int fd) noexcept;

    bool Exists() const { return m_exists; }
    bool HasDigest() const { return m_digest.has_value(); }

    // Whether fd (the file now at the path; -1 when there is none) is still the file of this identity.
    bool Matches(int fd) const;
    // The same for the file that path names now, following symbolic links.
    bool MatchesPath(const std::string& nativePath) const;

    // SHA-256 of the whole content of fd, read from its start without moving its position.
    static std::optional<Digest> DigestOf(int fd) noexcept;

    bool operator==(const CFileIdentity&) const = default;

private:
    struct Times {
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const Times&) const = default;
    };
    bool m_exists = false;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    int64_t m_size = 0;
    Times m_modified;
    Times m_changed;
    std::optional<Digest> m_digest;

    friend struct IdentityOps;
};

}  // namespace editusr
