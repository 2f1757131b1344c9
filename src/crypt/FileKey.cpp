/*
 * Holds the file key as 96 raw bytes, either assembled from MD5 digests or taken from a key file,
 * and hands out one process-wide choice. A key object starts as the default, and LoadFile replaces
 * its bytes only after the file has passed the checks on its length. Current returns the installed
 * object, or a default built once when none is installed. Key bytes are overwritten when a key
 * object or a working buffer is done with.
 */
#include "crypt/FileKey.h"

#include <cstring>

#include "crypt/Md5.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace editusr {

namespace {

// Not owned: an installed key must stay alive until another Install replaces it.
const CFileKey* g_installed = nullptr;

// Writes through a volatile pointer have to be carried out, whereas a plain memset of memory about
// to go out of use may be optimised away.
void Wipe(uint8_t* bytes, size_t size) {
    volatile uint8_t* target = bytes;
    for (size_t i = 0; i < size; ++i) target[i] = 0;
}

// The default key is the chain of six digests, each over the one before and a short part, so that
// it never sits in the program as a constant.
void AssembleDefault(uint8_t key[CFileKey::Size]) {
    static const char* const parts[] = {"Varnolux", "EditUsr", "runtime users", "rtusers", "file key", "HMI"};
    uint8_t digest[CMd5::DigestSize] = {};
    CMd5 md5;
    // Digest i fills key bytes 16 * i to 16 * i + 15, so i = 5 ends at byte 95. parts needs one
    // entry per digest, and changing a text or the order gives another default key, under which
    // files written with the former one no longer decode.
    for (size_t i = 0; i < CFileKey::Size / CMd5::DigestSize; ++i) {
        md5.Update(digest, sizeof digest);
        md5.Update(parts[i], std::strlen(parts[i]));
        uint8_t index = static_cast<uint8_t>(i);
        md5.Update(&index, 1);
        md5.Final(digest);
        std::memcpy(key + i * CMd5::DigestSize, digest, CMd5::DigestSize);
    }
    Wipe(digest, sizeof digest);
}

std::u16string CannotRead(const std::u16string& path, const CFileException& error) {
    std::u16string reason;
    switch (error.m_cause) {
        case FileErrorCause::FileNotFound:
        case FileErrorCause::BadPath:
            reason = u"it does not exist";
            break;
        case FileErrorCause::AccessDenied:
            reason = u"access is denied";
            break;
        case FileErrorCause::IsFolder:
            reason = u"it is a folder";
            break;
        case FileErrorCause::NotAFile:
            reason = u"it is a device, pipe or socket, not a regular file";
            break;
        case FileErrorCause::SharingViolation:
            reason = u"it is in use by another program";
            break;
        default:
            reason = u"it cannot be read";
            break;
    }
    return u"The key file \"" + path + u"\" cannot be used: " + reason + u".";
}

}  // namespace

CFileKey::CFileKey() {
    AssembleDefault(m_key);
}

CFileKey::CFileKey(const CFileKey& other) : m_default(other.m_default) {
    std::memcpy(m_key, other.m_key, Size);
}

CFileKey& CFileKey::operator=(const CFileKey& other) {
    std::memcpy(m_key, other.m_key, Size);
    m_default = other.m_default;
    return *this;
}

CFileKey::~CFileKey() {
    Wipe(m_key, Size);
}

bool CFileKey::LoadFile(const std::u16string& path, std::u16string* message) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        if (message) *message = CannotRead(path, error);
        return false;
    }
    int64_t length = file.GetLength();
    if (length != static_cast<int64_t>(Size)) {
        if (message)
            *message = u"The key file \"" + path + u"\" holds " + DecimalText(length) +
                       u" bytes; a file key must be exactly 96 bytes.";
        return false;
    }
    // The bytes go to a local buffer first, so a short or failed read leaves m_key as it was.
    uint8_t bytes[Size];
    size_t got = file.Read(bytes, Size);
    uint8_t extra = 0;
    bool longer = got == Size && file.Read(&extra, 1) != 0;  // the file grew while we read it
    if (got != Size || longer) {
        Wipe(bytes, Size);
        if (message)
            *message = longer ? u"The key file \"" + path + u"\" changed while it was read."
                              : CannotRead(path, file.GetLastError());
        return false;
    }
    std::memcpy(m_key, bytes, Size);
    Wipe(bytes, Size);
    m_default = false;
    return true;
}

void CFileKey::SetDefault() {
    AssembleDefault(m_key);
    m_default = true;
}

// Compares the bytes alone: a key file that holds the default bytes counts as the same key
// although IsDefault differs.
bool CFileKey::SameAs(const CFileKey& other) const {
    return std::memcmp(m_key, other.m_key, Size) == 0;
}

// The reference is to the key object itself, so one kept by a caller does not follow a later
// Install.
const CFileKey& CFileKey::Current() {
    static const CFileKey fallback;
    return g_installed != nullptr ? *g_installed : fallback;
}

void CFileKey::Install(const CFileKey* key) {
    g_installed = key;
}

}  // namespace editusr
