#include "usersfile/RuntimeUsersProject.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"
#include "platform/MessageService.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {

namespace {

constexpr size_t kEncryptedReadPiece = 1000;

constexpr size_t kNoNumber = SIZE_MAX;

// The number an attribute of the description list is named by: decimal digits without leading zeros;
// kNoNumber for any other name.
size_t DescriptionNumber(std::u16string_view name) {
    if (name.empty() || name.size() > 9 || (name[0] == u'0' && name.size() > 1)) return kNoNumber;
    size_t n = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return kNoNumber;
        n = n * 10 + (c - u'0');
    }
    return n;
}

bool PathExists(const std::u16string& path, bool folder) {
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0) return false;
    return folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

}  // namespace

// Whether the text, from `from` on, shows how it starts: after white space (and a UTF-8 mark at the
// very start) an XML document starts with '<'. Moves from past the white space seen.
enum class TextStart { Unknown, Xml, NotXml };
TextStart StartOf(std::string_view text, size_t& from) {
    if (from == 0 && text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") from = 3;
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r' || text[from] == '\n'))
        ++from;
    if (from >= text.size()) return TextStart::Unknown;
    return text[from] == '<' ? TextStart::Xml : TextStart::NotXml;
}

namespace {
// The path without its extension: the part after the last dot of the file name, never of a folder; a name
// that starts with its only dot has none.
std::u16string WithoutExtension(const std::u16string& path) {
    const size_t lastSeparator = path.find_last_of(u"\\/");
    const size_t nameStart = lastSeparator == std::u16string::npos ? 0 : lastSeparator + 1;
    const size_t dot = path.find_last_of(u'.');
    return dot == std::u16string::npos || dot <= nameStart ? path : path.substr(0, dot);
}
}  // namespace

std::u16string CRuntimeUsersProject::UsersFilePathOf(const std::u16string& projectPath) {
    return WithoutExtension(projectPath) + u".rtusers";
}

void CRuntimeUsersProject::DeriveNames(const std::u16string& path, bool addExtensions) {
    std::u16string base = WithoutExtension(path);
    if (addExtensions) {
        m_usersFilePath = base + u".rtusers";
        m_descriptionFilePath = base + u".rtDesc";
    }
    size_t separator = base.find_last_of(u'\\');
    if (separator == std::u16string::npos) separator = base.find_last_of(u'/');
    m_projectFolder = separator == std::u16string::npos ? base : base.substr(0, separator + 1);
    m_projectName = base.substr(m_projectFolder.size());
}

void CRuntimeUsersProject::SetUsersFile(const std::u16string& path) {
    m_usersFilePath = path;
    DeriveNames(path, /*addExtensions=*/false);
}

bool CRuntimeUsersProject::OpenUsersFile(const std::u16string& path) {
    const std::u16string previousPath = m_usersFilePath;
    const std::u16string previousFolder = m_projectFolder;
    const std::u16string previousName = m_projectName;
    SetUsersFile(path);
    m_loadError.Clear();
    m_loadedEncrypted = false;
    CUserList users;
    CUserGroupList groups;
    bool read;
    try {
        read = LoadInto(users, groups, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        m_loadError.Set(ENOMEM, m_usersFilePath, std::string());
        read = false;
    }
    if (!read) {
        m_usersFilePath = previousPath;
        m_projectFolder = previousFolder;
        m_projectName = previousName;
        return false;
    }
    m_users.CopyFrom(users);
    m_groups.CopyFrom(groups);
    m_users.SetFileName(path);
    return true;
}

int CRuntimeUsersProject::Open(const std::u16string& path, bool checkDescriptions, int32_t minNameLength,
                               int32_t minPasswordLength) {
    m_checkDescriptions = checkDescriptions;
    m_minNameLength = minNameLength;
    m_minPasswordLength = minPasswordLength;
    m_fileBound = false;
    if (!path.empty()) {
        DeriveNames(path, /*addExtensions=*/true);
        if (PathExists(m_usersFilePath, false)) {
            m_fileBound = true;
        } else if (PathExists(m_projectFolder.empty() ? u"." : m_projectFolder, true)) {
            // A folder without a users file gets an empty one. When it cannot be written the file
            // error has been shown and the editor goes on unbound.
            m_fileBound = CreateUsersFile(m_usersFilePath);
        }
    }
    if (!m_fileBound) {
        m_users.SetFileName(std::u16string());
        return 0;
    }
    m_users.SetFileName(m_usersFilePath);
    m_boundUsersFilePath = m_usersFilePath;
    if (!Load()) {
        ShowMessage(m_loadError.IsError() ? CXmlArchive::FileErrorMessage(m_loadError, m_usersFilePath, false)
                                          : std::u16string(BuiltInString(IDS_INVALID_FILE_FORMAT)));
        m_fileBound = false;
        return 0;
    }
    if (m_checkDescriptions && PathExists(m_descriptionFilePath, false)) {
        ReadDescriptions();
        ::unlink(NativePath(m_descriptionFilePath).c_str());
    }
    return 0;
}

int CRuntimeUsersProject::Reopen() {
    return Open(m_users.GetFileName(), m_checkDescriptions, m_minNameLength, m_minPasswordLength);
}

bool CRuntimeUsersProject::Load(std::vector<CUnsavedUser>* unsaved) {
    return LoadAndMerge(unsaved, nullptr);
}

bool CRuntimeUsersProject::Load(CFile& file, std::vector<CUnsavedUser>* unsaved) {
    return LoadAndMerge(unsaved, &file);
}

bool CRuntimeUsersProject::UsersFileChangedOnDisk() const {
    return m_fileIdentity && !m_fileIdentity->MatchesPath(CAtomicFile::ResolveTarget(NativePath(m_usersFilePath)));
}

bool CRuntimeUsersProject::IsUsersFile(const std::u16string& path) const {
    if (path.empty() || m_usersFilePath.empty()) return false;
    const std::string mine = NativePath(m_usersFilePath), other = NativePath(path);
    if (CAtomicFile::ResolveTarget(mine) == CAtomicFile::ResolveTarget(other)) return true;
    struct stat a {
    }, b{};
    return ::stat(mine.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool CRuntimeUsersProject::LoadAndMerge(std::vector<CUnsavedUser>* unsaved, CFile* file) {
    m_loadError.Clear();
    m_loadedEncrypted = false;
    try {
        // Read aside, so that a file that fails part-way leaves the collections as they were.
        CUserList users;
        CUserGroupList groups;
        std::vector<CUnsavedUser> found;
        if (!LoadInto(users, groups, unsaved ? &found : nullptr, file)) return false;
        // Records already present stay; the file adds the names not present yet, in its order. Empty
        // collections (the usual case) take the records read as they are.
        if (m_users.GetCount() != 0) {
            CUserList merged;
            m_users.CopyTo(merged);
            merged.AddAbsent(users);
            merged.CopyTo(users);
        }
        if (m_groups.GetCount() != 0) {
            CUserGroupList merged;
            m_groups.CopyTo(merged);
            merged.AddAbsent(groups);
            merged.CopyTo(groups);
        }
        m_users.CopyFrom(users);
        m_groups.CopyFrom(groups);
        if (unsaved) *unsaved = std::move(found);
        return true;
    } catch (const std::bad_alloc&) {
        m_loadError.Set(ENOMEM, m_usersFilePath, std::string());
        return false;
    }
}

bool CRuntimeUsersProject::LoadInto(CUserList& users, CUserGroupList& groups, std::vector<CUnsavedUser>* unsaved,
                                    CFile* file) {
    // One parse serves both readers: each starts from the top of the document.
    CXmlArchive archive(CXmlArchive::kReadFile);
    CXmlArchive parsed(CXmlArchive::kParsedText);
    CXmlArchive* document = &archive;
    const UsersOpened opened = OpenReadingUsers(
        archive, [&] { return file ? archive.OpenArchive(*file) : archive.OpenArchive(m_usersFilePath, false); }, users,
        groups);
    const std::optional<CFileIdentity> identity = archive.GetFileIdentity();
    if (opened.opened) {
        m_loadedEncrypted = archive.WasDecrypted();
    } else {
        if (archive.GetFileError().IsError()) {
            m_loadError = archive.GetFileError();
            return false;
        }
        std::u16string text;
        if (!(file ? ReadEncryptedText(*file, text, &m_loadError)
                   : ReadEncryptedText(m_usersFilePath, text, &m_loadError)))
            return false;
        if (!parsed.ParseText(text)) return false;
        m_loadedEncrypted = true;
        document = &parsed;
    }
    bool ok = opened.opened ? opened.read : Read(users, *document) && Read(groups, *document);
    if (ok && unsaved) *unsaved = FindUnsavedUsers(*document, groups);
    document->CloseArchive();
    if (ok) m_fileIdentity = identity;
    return ok;
}

bool CRuntimeUsersProject::ReadEncryptedText(const std::u16string& path, std::u16string& text, CFileException* error) {
    CFile file;
    CFileException cause;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &cause)) {
        if (error) *error = cause;
        return false;
    }
    return ReadEncryptedText(file, text, error);
}

bool CRuntimeUsersProject::ReadEncryptedText(CFile& file, std::u16string& text, CFileException* error) {
    if (file.GetLength() > CXmlArchive::kMaxFileLength) {
        if (error) error->Set(EFBIG, file.GetFilePath(), std::string());
        return false;
    }
    if (file.Seek(0, CFile::begin) != 0) {
        if (error) *error = file.GetLastError();
        return false;
    }
    COXCryptFile crypt;
    crypt.SetKey(CFileKey::Current());
    crypt.Attach(file, CFile::modeRead);
    // Read piece by piece up to the first zero byte, where the text ends; a start that no XML
    // document has ends the read at once, so a file of other content costs one piece.
    std::string bytes;
    char piece[kEncryptedReadPiece];
    TextStart start = TextStart::Unknown;
    size_t scanned = 0;
    for (;;) {
        const size_t got = crypt.Read(piece, sizeof piece);
        const size_t text = std::min(std::string_view(piece, got).find('\0'), got);
        bytes.append(piece, text);
        if (start == TextStart::Unknown) start = StartOf(bytes, scanned);
        if (start == TextStart::NotXml) {
            bytes.clear();
            break;
        }
        if (text < got || got < sizeof piece) break;
    }
    crypt.Abort();  // lets go of the file
    text = CXmlArchive::DecodeEightBitText(bytes);
    return true;
}

bool CRuntimeUsersProject::ReadTextBytes(CFile& file, bool encrypted, std::string& bytes) {
    const int64_t length = file.GetLength();
    if (length > CXmlArchive::kMaxFileLength || file.Seek(0, CFile::begin) != 0) return false;
    bytes.assign(static_cast<size_t>(length), '\0');
    size_t got = 0;
    if (encrypted) {
        COXCryptFile crypt;
        crypt.SetKey(CFileKey::Current());
        crypt.Attach(file, CFile::modeRead);
        got = crypt.Read(bytes.data(), bytes.size());
        crypt.Abort();
    } else {
        got = file.Read(bytes.data(), bytes.size());
    }
    if (file.GetLastError().IsError()) return false;
    bytes.resize(got);
    size_t end = bytes.size();
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0) {
                end = i;
                break;
            }
        }
    } else {
        end = std::min(bytes.find('\0'), bytes.size());
    }
    bytes.resize(end);
    return true;
}

bool CRuntimeUsersProject::ReadDescriptions(const std::u16string& path, bool* isList) {
    CXmlArchive archive(CXmlArchive::kReadFile);
    if (isList) *isList = false;
    if (!archive.OpenArchive(path, false)) return false;
    m_descriptions.Clear();
    if (archive.FindElement(u"UserDescriptions")) {
        if (isList) *isList = true;
        archive.EnterElement();
        if (archive.FindElement(u"List")) {
            // The attributes "0", "1", "2"... up to the first one missing or empty; of a number written
            // twice the first counts. One pass over the tag: looking each number up would take a
            // pass per description. A number as high as the count of numbered attributes is never
            // reached.
            std::vector<std::pair<size_t, std::u16string_view>> found;
            archive.ForEachAttribute(archive.GetCurrentPosition(),
                                     [&](std::u16string_view name, std::u16string_view value) {
                                         const size_t n = DescriptionNumber(name);
                                         if (n != kNoNumber) found.emplace_back(n, value);
                                     });
            std::vector<std::u16string_view> numbered(found.size());
            std::vector<bool> seen(found.size());
            for (const auto& [n, value] : found) {
                if (n >= numbered.size() || seen[n]) continue;
                seen[n] = true;
                numbered[n] = value;
            }
            m_descriptions.Reserve(numbered.size());
            std::u16string description;
            for (size_t n = 0; n < numbered.size() && seen[n]; ++n) {
                CXmlDoc::UnescapeInto(description, numbered[n]);
                if (description.empty()) break;
                m_descriptions.Add(description);
            }
        }
        archive.LeaveElement();
    }
    return archive.CloseArchive();
}

bool CRuntimeUsersProject::CreateUsersFile(const std::u16string& path) {
    m_users.SetFileName(path);
    CReplaceGuard guard;
    guard.expected = CFileIdentity::Missing();  // made only where there is none
    guard.recordIdentity = true;
    return WriteUsersFile(path, m_groups, m_users, m_saveEncrypted, guard, &m_fileIdentity);
}

bool CRuntimeUsersProject::WriteUsersFile(const std::u16string& path, const CUserGroupList& groups,
                                          const CUserList& users, bool encrypted, const CReplaceGuard& guard,
                                          std::optional<CFileIdentity>* written, unsigned newFileMode) {
    // A document that could not be built whole is not written at all: only CloseArchive writes.
    CFileException error;
    try {
        CXmlArchive archive(encrypted ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
        archive.SetNewFileMode(newFileMode);
        archive.SetReplaceGuard(guard);
        if (!archive.OpenArchive(path, true)) return false;
        if (WriteUsersDocument(archive, groups, users)) {
            const bool saved = archive.CloseArchive();
            if (saved && written) *written = archive.GetFileIdentity();
            return saved;
        }
        error.Set(EIO, path, std::string());
    } catch (const std::bad_alloc&) {
        error.Set(ENOMEM, path, std::string());
    } catch (const std::exception&) {
        error.Set(EIO, path, std::string());
    }
    ShowMessage(CXmlArchive::FileErrorMessage(error, path, true), MessageIcon::Exclamation);
    return false;
}

}  // namespace editusr
