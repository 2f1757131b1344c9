#include "usersfile/RuntimeUsersProject.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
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
    if (::stat(Utf16ToUtf8(path).c_str(), &info) != 0) return false;
    return folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

}  // namespace

void CRuntimeUsersProject::DeriveNames(const std::u16string& path, bool addExtensions) {
    size_t dot = path.find_last_of(u'.');
    std::u16string base = dot == std::u16string::npos ? path : path.substr(0, dot);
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
        ShowMessage(std::u16string(BuiltInString(IDS_INVALID_FILE_FORMAT)));
        m_fileBound = false;
        return 0;
    }
    if (m_checkDescriptions && PathExists(m_descriptionFilePath, false)) {
        ReadDescriptions();
        ::unlink(Utf16ToUtf8(m_descriptionFilePath).c_str());
    }
    return 0;
}

int CRuntimeUsersProject::Reopen() {
    return Open(m_users.GetFileName(), m_checkDescriptions, m_minNameLength, m_minPasswordLength);
}

bool CRuntimeUsersProject::Load() {
    // One parse serves both readers: each starts from the top of the document.
    CXmlArchive archive(CXmlArchive::kReadFile);
    if (!archive.OpenArchive(m_usersFilePath, false)) {
        std::u16string text;
        ReadEncryptedText(m_usersFilePath, text);
        CXmlArchive parsed(CXmlArchive::kParsedText);
        if (!parsed.ParseText(text)) return false;
        bool ok = Read(m_users, parsed) && Read(m_groups, parsed);
        parsed.CloseArchive();
        return ok;
    }
    bool ok = Read(m_users, archive) && Read(m_groups, archive);
    archive.CloseArchive();
    return ok;
}

bool CRuntimeUsersProject::ReadEncryptedText(const std::u16string& path, std::u16string& text) {
    COXCryptFile crypt;
    if (!crypt.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
    crypt.SetKey(CFileKey::Current());
    std::string bytes(static_cast<size_t>(crypt.GetLength()), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        size_t piece = std::min(kEncryptedReadPiece, bytes.size() - done);
        size_t got = crypt.Read(bytes.data() + done, piece);
        done += got;
        if (got < kEncryptedReadPiece) break;
    }
    crypt.Close();
    bytes.resize(done);
    text = AnsiToUtf16(std::string_view(bytes.c_str()));  // up to the first zero byte
    return true;
}

bool CRuntimeUsersProject::ReadDescriptions(const std::u16string& path) {
    CXmlArchive archive(CXmlArchive::kReadFile);
    if (!archive.OpenArchive(path, false)) return false;
    m_descriptions.Clear();
    if (archive.FindElement(u"UserDescriptions")) {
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
    CXmlArchive archive(m_saveEncrypted ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
    if (!archive.OpenArchive(path, true)) return false;
    WriteUsersDocument(archive, m_groups, m_users);
    return archive.CloseArchive();
}

}  // namespace editusr
