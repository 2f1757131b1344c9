#include "xml/XmlArchive.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"
#include "platform/AtomicFile.h"
#include "platform/MessageService.h"
#include "platform/Text.h"

namespace editusr {

static_assert(std::endian::native == std::endian::little, "UTF-16 text is read and written as it lies in memory");

namespace {

constexpr std::u16string_view kDeclarationPrefix = u"<?xml version=\"1.0\" encoding=";
constexpr size_t kFirstLineLimit = 127;
constexpr uint8_t kByteOrderMark[2] = {0xFF, 0xFE};

std::u16string FileNameOf(const std::u16string& path) {
    size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// The first line of the text as the file starts: up to a line end, the end of the file or 127 units.
std::u16string ReadFirstLine(CFile& file, bool utf16) {
    std::u16string line;
    while (line.size() < kFirstLineLimit) {
        char16_t unit = 0;
        if (utf16) {
            if (file.Read(&unit, 2) != 2) break;
        } else {
            char byte = 0;
            if (file.Read(&byte, 1) != 1) break;
            std::u16string converted = AnsiToUtf16(std::string_view(&byte, 1));
            unit = converted.empty() ? u'\0' : converted[0];
        }
        if (unit == u'\r' || unit == u'\n') break;
        line += unit;
    }
    return line;
}

}  // namespace

CXmlArchive::CXmlArchive(uint32_t flags) : m_flags(flags) {}

CXmlArchive::~CXmlArchive() {
    CloseArchive();
}

std::u16string CXmlArchive::Prefixed(std::u16string_view name) const {
    if (m_namePrefix.empty() || name.empty()) return std::u16string(name);
    return m_namePrefix + std::u16string(name);
}

bool CXmlArchive::FindElement(std::u16string_view name) {
    return CXmlDoc::FindElement(Prefixed(name));
}

bool CXmlArchive::FindChildElement(std::u16string_view name) {
    if (name.empty()) return FindElement();
    return CXmlDoc::FindChildElement(Prefixed(name));
}

bool CXmlArchive::AddElement(std::u16string_view name, std::u16string_view value, uint32_t options) {
    return CXmlDoc::AddElement(Prefixed(name), value, options);
}

bool CXmlArchive::AddChildElement(std::u16string_view name, std::u16string_view value, uint32_t options) {
    return CXmlDoc::AddChildElement(Prefixed(name), value, options);
}

bool CXmlArchive::OpenArchive(const std::u16string& path, bool reportErrors) {
    m_path = path;
    if (!IsStoring()) return OpenForLoad(reportErrors);

    SetDocument(nullptr);
    CFileException error;
    if (!CAtomicFile::CanWrite(path, &error)) {
        if (reportErrors) ReportFileError(error, /*saving=*/true);
        return false;
    }
    m_opened = true;
    return true;
}

bool CXmlArchive::OpenForLoad(bool reportErrors) {
    m_opened = false;
    CFile file;
    CFileException error;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        if (reportErrors) ReportFileError(error, /*saving=*/false);
        return false;
    }
    return LoadPlainOrEncrypted(file);
}

bool CXmlArchive::OpenArchive(CFile& file) {
    m_opened = false;
    if (IsStoring()) return false;
    m_path = file.GetFilePath();
    if (file.Seek(0, CFile::begin) != 0) return false;
    return LoadPlainOrEncrypted(file);
}

bool CXmlArchive::LoadPlainOrEncrypted(CFile& file) {
    if (LoadText(file)) return m_opened;
    // Not plain XML of the expected form: perhaps it is encrypted. The container reads the same
    // open file, which stays locked against writers meanwhile.
    if (file.Seek(0, CFile::begin) != 0) return false;
    COXCryptFile crypt;
    crypt.SetKey(CFileKey::Current());
    crypt.Attach(file, CFile::modeRead);
    LoadText(crypt);
    crypt.Abort();  // lets go of the file
    return m_opened;
}

bool CXmlArchive::LoadText(CFile& file) {
    const auto length = static_cast<uint32_t>(file.GetLength());
    if (length < 2) return true;

    uint8_t mark[2] = {};
    const bool utf16 = file.Read(mark, 2) == 2 && std::memcmp(mark, kByteOrderMark, 2) == 0;
    if (!utf16) file.Seek(0, CFile::begin);
    if (AsciiLower(ReadFirstLine(file, utf16)).rfind(kDeclarationPrefix, 0) != 0) return false;
    file.Seek(0, CFile::begin);

    if (utf16) {
        // The text is read straight into the document; a short read just ends it earlier.
        file.Read(mark, 2);
        const size_t bytes = length - 2;
        m_opened = FillDocument((bytes + 1) / 2, [&](char16_t* buffer) {
            const size_t got = file.Read(buffer, bytes);
            // An odd last byte is the low half of a unit whose high half is zero.
            if (got % 2 != 0) reinterpret_cast<uint8_t*>(buffer)[got] = 0;
            return (got + 1) / 2;
        });
        return m_opened;
    }
    std::string bytes(length, '\0');
    bytes.resize(file.Read(bytes.data(), length));
    m_opened = SetDocument(AnsiToUtf16(std::string_view(bytes.c_str())));  // up to the first zero byte
    return m_opened;
}

bool CXmlArchive::ParseText(const char16_t* text) {
    if (text == nullptr) return false;
    return ParseText(std::u16string_view(text));
}

bool CXmlArchive::ParseText(std::u16string_view text) {
    m_flags &= ~StoreMode;
    m_path.clear();
    m_opened = true;
    return SetDocument(text);
}

bool CXmlArchive::CloseArchive() {
    if (!m_opened) {
        EmptyDocument();
        return false;
    }
    m_opened = false;
    bool ok = true;
    if (IsStoring()) {
        m_encoding = (m_flags & Utf16) ? u"UTF-16" : u"ISO-8859-1";
        ok = WriteOutput();
    }
    EmptyDocument();
    return ok;
}

bool CXmlArchive::WriteOutput() {
    const std::u16string declaration = u"<?xml version=\"1.0\" encoding=\"" + m_encoding + u"\" ?>\r\n";
    const std::u16string_view document = GetDocument();

    CAtomicFile target;
    CFileException error;
    if (!target.Open(m_path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
        ReportFileError(error, /*saving=*/true);
        return false;
    }
    COXCryptFile crypt;
    CFile* out = &target;
    if (m_flags & Encrypted) {
        crypt.SetKey(CFileKey::Current());
        crypt.Attach(target, CFile::modeWrite);
        out = &crypt;
    }

    bool ok;
    if (m_flags & Utf16) {
        ok = out->Write(kByteOrderMark, 2) && out->Write(declaration.data(), declaration.size() * 2) &&
             out->Write(document.data(), document.size() * 2);
    } else {
        std::u16string text = declaration;
        text += document;
        const std::string bytes = Utf16ToAnsi(text);
        ok = out->Write(bytes.data(), bytes.size());
    }
    CFileException cause = out->GetLastError();
    if (m_flags & Encrypted) {
        // The zero bytes end the last block that holds text; the block they start is never written.
        const uint8_t zeros[COXCryptFile::BlockSize] = {};
        if (ok && !crypt.Write(zeros, sizeof zeros)) {
            ok = false;
            cause = crypt.GetLastError();
        }
        crypt.Abort();
    }
    if (ok && !target.Close()) {
        ok = false;
        cause = target.GetLastError();
    }
    if (!ok) {
        target.Abort();
        ReportFileError(cause, /*saving=*/true);
    }
    return ok;
}

bool CXmlArchive::ReadString(std::u16string_view name, std::u16string& text, bool fromTop) {
    if (fromTop) ResetPosition();
    m_lastFound = FindElement(name);
    if (m_lastFound) text = GetElementText(GetCurrentPosition());
    return m_lastFound;
}

bool CXmlArchive::ReadInt(std::u16string_view name, int32_t& value, bool fromTop) {
    std::u16string text;
    if (!ReadString(name, text, fromTop)) return false;
    // "%d": white space, an optional sign, then at least one digit.
    size_t start = 0;
    while (start < text.size() && (text[start] == u' ' || (text[start] >= u'\t' && text[start] <= u'\r'))) ++start;
    size_t i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        value = ParseDecimalInt(std::u16string_view(text).substr(start));
    return true;
}

std::u16string CXmlArchive::FileErrorMessage(const CFileException& error, const std::u16string& path, bool saving) {
    const std::u16string& fullName = error.m_fileName.empty() ? path : error.m_fileName;
    const std::u16string name = FileNameOf(fullName);
    switch (error.m_cause) {
        case FileErrorCause::FileNotFound:
        case FileErrorCause::BadPath:
            return u"'" + name + u"' was not found, or its folder does not exist.";
        case FileErrorCause::AccessDenied:
            return saving ? u"'" + name + u"' cannot be saved: it is read-only or you may not write there."
                          : u"'" + name + u"' cannot be opened: access was denied.";
        case FileErrorCause::DiskFull:
            return u"'" + name + u"' cannot be saved: the disk is full.";
        case FileErrorCause::SharingViolation:
            return u"'" + name + u"' is in use by another program.";
        default: {
            std::u16string message =
                saving ? u"An error occurred while saving '" + name + u"'." : u"'" + name + u"' cannot be opened.";
            if (error.m_osError != 0) message += u" (" + Utf8ToUtf16(std::strerror(error.m_osError)) + u")";
            return message;
        }
    }
}

void CXmlArchive::ReportFileError(const CFileException& error, bool saving) const {
    ShowMessage(FileErrorMessage(error, m_path, saving), MessageIcon::Exclamation);
}

void CXmlArchive::EmptyDocument() {
    SetDocument(nullptr);
}

}  // namespace editusr
