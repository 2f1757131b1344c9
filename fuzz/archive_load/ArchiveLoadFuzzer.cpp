// Arbitrary bytes as a file opened by CXmlArchive: once as they are (the plain reader, and the
// decrypting reader when they do not read as plain XML), and once encrypted with the file key, so
// that the decrypting reader also gets text the fuzzer shapes. Whatever opens is walked as the
// program walks its files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/MemoryFile.h"
#include "crypt/CryptFile.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

using fuzz::CMemoryFile;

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
    CMemoryFile encrypted(fuzz::EncryptedFile(bytes));
    Check(encrypted.Bytes().size() % COXCryptFile::BlockSize == 0);
    OpenAndWalk(encrypted);
    return 0;
}
