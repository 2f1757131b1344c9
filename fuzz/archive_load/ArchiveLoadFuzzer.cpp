// Arbitrary bytes as a file opened by CXmlArchive: once as they are (the plain reader, and the
// decrypting reader when they do not read as plain XML), and once encrypted with the file key, so
// that the decrypting reader also gets text the fuzzer shapes. Whatever opens is walked as the
// program walks its files.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"
#include "platform/File.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

// A file held in memory.
class CMemoryFile : public CFile {
public:
    explicit CMemoryFile(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) { m_path = u"memory.rtusers"; }

    bool Open(const std::u16string&, unsigned, CFileException* error = nullptr) override {
        Fail(ENOENT);
        if (error) *error = m_lastError;
        return false;
    }
    size_t Read(void* buffer, size_t count) override {
        if (m_position >= m_bytes.size()) return 0;
        count = std::min(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return count;
    }
    bool Write(const void* buffer, size_t count) override {
        if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
        if (count != 0) std::memcpy(m_bytes.data() + m_position, buffer, count);
        m_position += count;
        return true;
    }
    int64_t Seek(int64_t offset, SeekPosition from) override {
        const int64_t base = from == begin ? 0 : from == current ? GetPosition() : GetLength();
        if (offset < -base || offset > (int64_t(1) << 40)) {
            Fail(EINVAL);
            return -1;
        }
        m_position = static_cast<size_t>(base + offset);
        return base + offset;
    }
    int64_t GetLength() const override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t GetPosition() const override { return static_cast<int64_t>(m_position); }
    bool SetLength(int64_t length) override {
        m_bytes.resize(static_cast<size_t>(length));
        return true;
    }
    bool Flush() override { return true; }
    bool Close() override { return true; }
    void Abort() override {}

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Every element in document order, with its name, text and some attributes.
void WalkAll(CXmlArchive& archive) {
    archive.ResetPosition();
    int depth = 0;
    for (;;) {
        if (archive.FindElement()) {
            const std::u16string name = archive.GetTagName();
            archive.GetElementText();
            Check(name.find(u'\0') == std::u16string::npos);
            archive.GetAttribute(u"Name");
            archive.GetAttribute(u"Password");
            archive.GetAttribute(name);
            archive.EnterElement();
            ++depth;
            continue;
        }
        if (depth == 0) break;
        Check(archive.LeaveElement());
        --depth;
    }
}

// The reads of the users file, the terminal settings and the language file.
void WalkAsTheProgram(CXmlArchive& archive) {
    archive.ResetPosition();
    if (archive.FindElement(u"UserAndGroupSettings")) {
        archive.EnterElement();
        if (archive.FindElement(u"UserGroupsList")) {
            archive.EnterElement();
            while (archive.FindElement(u"UserGroup")) {
                archive.EnterElement();
                std::u16string groupName;
                if (archive.ReadString(u"Name", groupName)) archive.GetAttribute(u"WebClientAutoLoggoff");
                if (archive.FindElement(u"UsersList")) {
                    archive.EnterElement();
                    while (archive.FindElement(u"User")) {
                        archive.EnterElement();
                        if (archive.FindElement(u"Name")) {
                            archive.GetElementText();
                            archive.GetAttribute(u"Description");
                            archive.GetAttribute(u"CannotChangePassword");
                        }
                        archive.LeaveElement();
                    }
                    archive.LeaveElement();
                }
                archive.LeaveElement();
            }
            archive.LeaveElement();
        }
        archive.LeaveElement();
    }
    int32_t value = 0;
    std::u16string text;
    archive.ReadString(u"General", text, /*fromTop=*/true);
    archive.EnterElement();
    archive.ReadString(u"AlphaNumericPadFontName", text);
    archive.ReadInt(u"AlphaNumericPadFontSize", value);
    archive.ReadInt(u"ShowSIP", value);
    archive.ResetPosition();
    if (archive.FindElement() && archive.FindChildElement(u"Strings"))
        archive.GetAttribute(archive.GetChildPosition(), u"IDS_OK");
}

void OpenAndWalk(CMemoryFile& file) {
    CXmlArchive archive(CXmlArchive::kReadFile);
    if (archive.OpenArchive(file)) {
        Check(archive.IsWellFormed());
        Check(archive.GetDocument().find(u'\0') == std::u16string_view::npos);
        WalkAll(archive);
        WalkAsTheProgram(archive);
    }
    archive.CloseArchive();
}

}  // namespace
}  // namespace editusr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace editusr;
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);

    CMemoryFile plain(bytes);
    OpenAndWalk(plain);

    // The same bytes as the plain stream of an encrypted file, written as the program writes one.
    CMemoryFile encrypted;
    {
        COXCryptFile crypt;
        crypt.SetKey(CFileKey::Current());
        crypt.Attach(encrypted, CFile::modeWrite);
        crypt.Write(bytes.data(), bytes.size());
        const uint8_t zeros[COXCryptFile::BlockSize] = {};
        crypt.Write(zeros, sizeof zeros);
        crypt.Abort();
    }
    Check(encrypted.Bytes().size() % COXCryptFile::BlockSize == 0);
    OpenAndWalk(encrypted);
    return 0;
}
