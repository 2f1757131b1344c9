/*
 * Loads XML documents from files and saves them, plain or encrypted. Loading fills the document at
 * once: the open file is tried as plain text first and, if it has not the expected declaration,
 * read again through COXCryptFile. Storing only checks the path on opening; the elements are then
 * added in memory, and CloseArchive writes them through WriteOutput and WriteBytes into a
 * CAtomicFile. m_opened links the steps, since CloseArchive writes nothing without it, and
 * m_fileError carries the cause of a failure from the inner methods to the message. An archive
 * given up or destroyed before CloseArchive leaves no saved document.
 */
#include "xml/XmlArchive.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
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
constexpr uint8_t kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

// Whether the declaration of the first line (in lower case) names UTF-8 as its encoding.
bool DeclaresUtf8(std::u16string_view line) {
    // Skips the prefix by length alone, so the caller must have checked that the line starts with
    // it. For a line ending in encoding="utf-8" ?> the rest starts at the quote, the closing quote
    // is at 6, and the name is the 5 units between.
    std::u16string_view rest = line.substr(std::min(line.size(), kDeclarationPrefix.size()));
    if (rest.empty() || (rest[0] != u'"' && rest[0] != u'\'')) return false;
    const size_t end = rest.find(rest[0], 1);
    if (end == std::u16string_view::npos) return false;
    const std::u16string_view name = rest.substr(1, end - 1);
    return name == u"utf-8" || name == u"utf8";
}

// Either separator counts, whichever comes last; a name without one is returned whole.
std::u16string FileNameOf(const std::u16string& path) {
    size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// The first line of the text as the file starts: up to a line end, the end of the file or 127 units.
std::u16string ReadFirstLine(CFile& file, bool utf16) {
    std::u16string line;
    // Moves the file position past what it reads, so the caller has to seek back before reading
    // the text. The limit keeps a file without line ends from being read whole, one unit at a
    // time.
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
    AbandonArchive();
}

std::u16string CXmlArchive::Prefixed(std::u16string_view name) const {
    // An empty name stays empty even with a prefix set; otherwise it would become a search for the
    // prefix itself.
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
    m_fileError.Clear();
    if (!IsStoring()) return OpenForLoad(reportErrors);

    // Storing starts from an empty document and forgets the identity of an earlier load; a
    // successful save sets a new one. The check below makes an unwritable target fail here, before
    // elements are added, rather than in CloseArchive.
    SetDocument(nullptr);
    m_identity.reset();
    if (!CAtomicFile::CanWrite(path, &m_fileError, m_guard.heldLock)) {
        if (reportErrors) ReportFileError(m_fileError, /*saving=*/true);
        return false;
    }
    m_opened = true;
    return true;
}

bool CXmlArchive::OpenForLoad(bool reportErrors) {
    m_opened = false;
    CFile file;
    // Other writers stay locked out while the file is read. Content that is not recognised gives
    // false without a file error, so no message appears for it and the caller must go by the
    // result.
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite, &m_fileError) || !LoadFrom(file)) {
        if (reportErrors && m_fileError.IsError()) ReportFileError(m_fileError, /*saving=*/false);
        return false;
    }
    return true;
}

bool CXmlArchive::OpenArchive(CFile& file) {
    m_opened = false;
    m_fileError.Clear();
    // The caller's open file can only be loaded from. It is read from its start wherever its
    // position was, and errors are left in m_fileError without a message.
    if (IsStoring()) return false;
    m_path = file.GetFilePath();
    if (file.Seek(0, CFile::begin) != 0) return false;
    return LoadFrom(file);
}

bool CXmlArchive::LoadFrom(CFile& file) {
    // Taken before the read, under the lock that keeps other saves out: a change made after it shows.
    m_identity = CFileIdentity::OfOpenFile(file.GetHandle());
    // No save of this file is under way while the lock is held, so leftovers of killed ones can go.
    ReportLeftovers(CAtomicFile::RemoveLeftovers(CAtomicFile::ResolveTarget(NativePath(m_path))), m_path);
    return LoadPlainOrEncrypted(file);
}

void CXmlArchive::ReportLeftovers(const std::vector<std::string>& removed, const std::u16string& path) {
    for (const std::string& name : removed)
        ShowMessage(u"A copy of '" + (s_wholePathMessages ? path : FileNameOf(path)) +
                        u"' left by an interrupted save was removed: " + PathFromNative(name),
                    MessageIcon::Warning);
}

bool CXmlArchive::LoadPlainOrEncrypted(CFile& file) {
    m_decrypted = false;
    // Checked on the size in bytes before anything is read, for plain and encrypted files alike.
    if (file.GetLength() > kMaxFileLength) {
        m_fileError.Set(EFBIG, m_path, std::string());
        return false;
    }
    // LoadText has three outcomes: true means the matter is settled and m_opened holds the answer;
    // false with a file error is a real failure that decrypting cannot mend; false without one
    // leads to the encrypted attempt.
    if (LoadText(file)) return m_opened;
    if (m_fileError.IsError()) return false;
    // Not plain XML of the expected form: perhaps it is encrypted. The container reads the same
    // open file, which stays locked against writers meanwhile.
    if (file.Seek(0, CFile::begin) != 0) return false;
    COXCryptFile crypt;
    crypt.SetKey(CFileKey::Current());
    crypt.Attach(file, CFile::modeRead);
    // The result is not needed: a decrypted text of fewer than 2 bytes gives true yet opens
    // nothing, so m_opened decides.
    LoadText(crypt);
    crypt.Abort();  // lets go of the file
    m_decrypted = m_opened;
    return m_opened;
}

bool CXmlArchive::LoadText(CFile& file) {
    try {
        return LoadTextOf(file);
    } catch (const std::bad_alloc&) {
        // Drops whatever part of the document was built. The error set here also stops
        // LoadPlainOrEncrypted from going on to a second, encrypted attempt.
        SetDocument(nullptr);
        m_opened = false;
        m_fileError.Set(ENOMEM, m_path.empty() ? file.GetFilePath() : m_path, std::string());
        return false;
    }
}

bool CXmlArchive::LoadTextOf(CFile& file) {
    const int64_t length = file.GetLength();
    // Too short for any text. True with m_opened still false makes the caller fail without trying
    // to decrypt.
    if (length < 2) return true;

    uint8_t mark[3] = {};
    const size_t got = file.Read(mark, 3);
    const bool utf16 = got >= 2 && std::memcmp(mark, kByteOrderMark, 2) == 0;
    const bool utf8Mark = got == 3 && std::memcmp(mark, kUtf8Mark, 3) == 0;
    // Skips the byte-order mark found, or goes back to 0 when the three bytes read were already
    // text.
    const int64_t start = utf16 ? 2 : (utf8Mark ? 3 : 0);
    file.Seek(start, CFile::begin);
    const std::u16string firstLine = AsciiLower(ReadFirstLine(file, utf16));
    // False without a file error is the sign for the caller to try decryption. The prefix is
    // ASCII, so reading the line as ANSI is enough even for UTF-8 text.
    if (firstLine.rfind(kDeclarationPrefix, 0) != 0) return false;
    file.Seek(start, CFile::begin);

    const size_t bytes = static_cast<size_t>(length - start);
    if (utf16) {
        // The limit counts UTF-16 units, with an odd last byte counted as one: 7 bytes make 4
        // units.
        if ((bytes + 1) / 2 > kMaxDocumentLength) {
            m_fileError.Set(EFBIG, m_path, std::string());
            return false;
        }
        // Read straight into the document; a short read just ends it earlier.
        m_opened = FillDocument((bytes + 1) / 2, [&](char16_t* buffer) {
            // With 7 bytes read, the byte at index 7 is set to zero and 4 units are reported; the
            // buffer has room because its length was rounded up as well.
            const size_t read = file.Read(buffer, bytes);
            // An odd last byte is the low half of a unit whose high half is zero.
            if (read % 2 != 0) reinterpret_cast<uint8_t*>(buffer)[read] = 0;
            return (read + 1) / 2;
        });
        return m_opened;
    }
    // Bytes can be compared with a limit in units here, since UTF-8 decodes to at most one unit
    // per byte.
    if (bytes > kMaxDocumentLength) {
        m_fileError.Set(EFBIG, m_path, std::string());
        return false;
    }
    std::string text(bytes, '\0');
    text.resize(file.Read(text.data(), bytes));
    // Without a zero byte, find gives npos and min keeps the whole size.
    text.resize(std::min(text.find('\0'), text.size()));  // up to the first zero byte
    // A UTF-8 mark outweighs the declaration: a marked file that declares ISO-8859-1 is still read
    // as UTF-8.
    const bool utf8 = utf8Mark || DeclaresUtf8(firstLine);
    std::u16string decoded = utf8 ? Utf8OrAnsiToUtf16(text) : AnsiToUtf16(text);
    // Swapping with an empty string releases the raw bytes, which clear() need not do, before the
    // document is built from the decoded text.
    std::string().swap(text);
    m_opened = SetDocument(decoded);
    return m_opened;
}

std::u16string CXmlArchive::DecodeEightBitText(std::string_view bytes) {
    // Applies the rules of LoadTextOf to bytes in memory: cut at the first zero, then mark, then
    // declaration. Unlike there, a text without the declaration is not refused but taken as ANSI.
    bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), kUtf8Mark, 3) == 0) return Utf8OrAnsiToUtf16(bytes.substr(3));
    std::string_view line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), kFirstLineLimit));
    const std::u16string firstLine = AsciiLower(AnsiToUtf16(line));
    if (firstLine.rfind(kDeclarationPrefix, 0) == 0 && DeclaresUtf8(firstLine)) return Utf8OrAnsiToUtf16(bytes);
    return AnsiToUtf16(bytes);
}

bool CXmlArchive::ParseText(const char16_t* text) {
    if (text == nullptr) return false;
    return ParseText(std::u16string_view(text));
}

bool CXmlArchive::ParseText(std::u16string_view text) {
    // Turns a storing archive into a loading one with no path, so a later CloseArchive does not
    // write the parsed text anywhere.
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
    // Cleared first, so a second call returns false and writes nothing.
    m_opened = false;
    bool ok = true;
    if (IsStoring()) {
        // Must be set before WriteOutput, which puts it into the declaration.
        m_encoding = (m_flags & Utf16) ? u"UTF-16" : u"ISO-8859-1";
        ok = WriteOutput();
    }
    // Emptied even when the write failed: to try the save again, the caller has to add the
    // elements anew.
    EmptyDocument();
    return ok;
}

void CXmlArchive::AbandonArchive() {
    m_opened = false;
    EmptyDocument();
}

bool CXmlArchive::WriteOutput() {
    const std::u16string declaration = u"<?xml version=\"1.0\" encoding=\"" + m_encoding + u"\" ?>\r\n";
    // A view into the document, not a copy, so the document must not change until WriteBytes has
    // returned.
    const std::u16string_view document = GetDocument();
    m_fileError.Clear();
    bool ok;
    try {
        if (m_flags & Utf16) {
            // The mark, declaration and document go out as views of their memory, two bytes per
            // unit, so a large document is not copied here.
            ok =
                WriteBytes(m_path,
                           {std::string_view(reinterpret_cast<const char*>(kByteOrderMark), 2),
                            std::string_view(reinterpret_cast<const char*>(declaration.data()), declaration.size() * 2),
                            std::string_view(reinterpret_cast<const char*>(document.data()), document.size() * 2)},
                           (m_flags & Encrypted) != 0, m_newFileMode, m_fileError, m_guard, &m_identity);
        } else {
            // The 8-bit form needs the whole text joined and converted in memory first, and either
            // step may run out of it.
            std::u16string text = declaration;
            text += document;
            const std::string bytes = Utf16ToAnsi(text);
            ok = WriteBytes(m_path, {bytes}, (m_flags & Encrypted) != 0, m_newFileMode, m_fileError, m_guard,
                            &m_identity);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        m_fileError.Set(ENOMEM, m_path, std::string());
    }
    // A failed save is always reported, whereas OpenArchive leaves that to its reportErrors
    // argument.
    if (!ok) ReportFileError(m_fileError, /*saving=*/true);
    return ok;
}

bool CXmlArchive::WriteBytes(const std::u16string& path, std::initializer_list<std::string_view> pieces, bool encrypted,
                             unsigned newFileMode, CFileException& error, const CReplaceGuard& guard,
                             std::optional<CFileIdentity>* written) {
    CAtomicFile target;
    // The mode and the guard have to be in place before Open.
    target.SetNewFileMode(newFileMode);
    target.SetGuard(guard);
    if (!target.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) return false;
    ReportLeftovers(target.RemovedLeftovers(), path);
    COXCryptFile crypt;
    CFile* out = &target;
    if (encrypted) {
        crypt.SetKey(CFileKey::Current());
        crypt.Attach(target, CFile::modeWrite);
        // From here on the pieces are written the same way, to the cipher or straight to the
        // target.
        out = &crypt;
    }
    bool ok = true;
    for (std::string_view piece : pieces) {
        if (!ok) break;
        ok = out->Write(piece.data(), piece.size());
    }
    // Taken from whichever file was written to, since a failure inside the cipher layer is
    // recorded there.
    error = out->GetLastError();
    if (encrypted) {
        // The zero bytes end the last block that holds text; the block they start is never written.
        const uint8_t zeros[COXCryptFile::BlockSize] = {};
        if (ok && !crypt.Write(zeros, sizeof zeros)) {
            ok = false;
            error = crypt.GetLastError();
        }
        // The cipher must let go of the target before the target is closed.
        crypt.Abort();
    }
    // The save counts only once Close has succeeded; a failure there is handled like a failed
    // write.
    if (ok && !target.Close()) {
        ok = false;
        error = target.GetLastError();
    }
    if (!ok) {
        target.Abort();
        // Gives a failure without a recorded cause a general one, so that a caller always has an
        // error to report.
        if (!error.IsError()) error.Set(EIO, path, std::string());
    } else {
        error.Clear();
        // Set on success only; after a failed save the caller's earlier identity stands.
        if (written) *written = target.WrittenIdentity();
    }
    return ok;
}

bool CXmlArchive::ReadString(std::u16string_view name, std::u16string& text, bool fromTop) {
    // Without fromTop the search goes on from the current position, so elements have to be asked
    // for in document order. When the name is not found, text is left as it was.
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
    // True means only that the element exists. For "  -5", start is 2, i is 3, and "-5" is parsed;
    // for "abc" or a lone "-" value keeps what it had, so the caller should set a default first.
    if (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        value = ParseDecimalInt(std::u16string_view(text).substr(start));
    return true;
}

std::u16string CXmlArchive::FileErrorMessage(const CFileException& error, const std::u16string& path, bool saving,
                                             bool wholePath) {
    // The error's own file name goes before the path, as the failure may concern another file than
    // the one asked for.
    const std::u16string& fullName = error.m_fileName.empty() ? path : error.m_fileName;
    const std::u16string name = wholePath || s_wholePathMessages ? fullName : FileNameOf(fullName);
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
        case FileErrorCause::IsFolder:
            return u"'" + name + u"' is a folder, not a file.";
        case FileErrorCause::NotAFile:
            return u"'" + name + (saving ? u"' cannot be saved" : u"' cannot be opened") +
                   u": it is a device, pipe or socket, not a regular file.";
        case FileErrorCause::TooLarge:
            return saving ? u"'" + name + u"' cannot be saved: the file is larger than allowed."
                          : u"'" + name + u"' cannot be opened: the file is larger than allowed (at most " +
                                DecimalText(kMaxFileLength) + u" bytes).";
        case FileErrorCause::OutOfMemory:
            return (saving ? u"not enough memory to save '" : u"not enough memory to read '") + name + u"'.";
        case FileErrorCause::ChangedOnDisk:
            return u"'" + name + u"' was not saved: another program changed, replaced or removed it since it was read.";
        case FileErrorCause::AuditNotWritten:
            return u"'" + name + u"' was not saved: its audit journal '" + name + u".audit' cannot be written" +
                   (error.m_osError != 0 ? u" (" + Utf8ToUtf16(std::strerror(error.m_osError)) + u")." : u".");
        case FileErrorCause::OwnerNotKept:
            return u"'" + name + u"' cannot be saved: its owner and group cannot be kept.";
        default: {
            std::u16string message =
                saving ? u"An error occurred while saving '" + name + u"'." : u"'" + name + u"' cannot be opened.";
            // Added only for a real system error, because strerror(0) would describe success.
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
