#pragma once
// The binding of the editor to one HMI project's users file and description list: file names, the
// application's user and group collections, the descriptions already used in the project and the
// checking values of the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/FileIdentity.h"
#include "usersfile/DescriptionList.h"
#include "usersfile/UsersDocument.h"

namespace editusr {

class CRuntimeUsersProject {
public:
    CUserList m_users;
    CUserGroupList m_groups;
    CDescriptionList m_descriptions;
    bool m_fileBound = false;
    bool m_checkDescriptions = false;
    int32_t m_minNameLength = 0;
    int32_t m_minPasswordLength = 0;
    // New users files are written encrypted (the -c switch).
    bool m_saveEncrypted = false;

    // Derives the file names from the project path, creates a missing users file in an existing
    // folder, loads the users file (records already present stay) and, with description checks,
    // imports and deletes the description list. Returns 0.
    int Open(const std::u16string& path, bool checkDescriptions, int32_t minNameLength, int32_t minPasswordLength);
    // The users file that Open derives from a project path: the path with the extension .rtusers.
    static std::u16string UsersFilePathOf(const std::u16string& projectPath);
    // Opens the bound users file again with the stored checking values: deleted records come back,
    // changed ones keep their changes.
    int Reopen();
    // Reads the bound users file into the collections; false when it cannot be read or is no users
    // file, and then the collections are as they were (GetLoadError tells a file problem apart). With
    // unsaved, also lists the users of the file that a save would not write back.
    bool Load(std::vector<CUnsavedUser>* unsaved = nullptr);
    // The same from the bound users file that the caller has open (and locked) already.
    bool Load(CFile& file, std::vector<CUnsavedUser>* unsaved = nullptr);
    // The users file as the last Load, OpenUsersFile or NoteSaved left it; none before any.
    const std::optional<CFileIdentity>& GetFileIdentity() const { return m_fileIdentity; }
    // After a save of the bound file: the file as written is the one the collections hold now.
    void NoteSaved(const std::optional<CFileIdentity>& written) { m_fileIdentity = written; }
    // Whether the bound users file on disk is no longer the one read or saved last: another program
    // changed, replaced or removed it. False when no file was read yet.
    bool UsersFileChangedOnDisk() const;
    // Whether path names the users file the collections were read from (links followed).
    bool IsUsersFile(const std::u16string& path) const;
    // Why the last Load failed on the file itself (missing, a folder, too large, no memory...); no
    // error when the file was read but is no users file.
    const CFileException& GetLoadError() const { return m_loadError; }
    // Whether the last Load read the file through the encrypted container.
    bool WasEncrypted() const { return m_loadedEncrypted; }
    // Writes the current collections to a new users file at path and binds the user collection to it.
    bool CreateUsersFile(const std::u16string& path);
    // Writes a whole users file from the records, UTF-16, plain or encrypted, through a temporary file
    // renamed over the target: on any failure the file on disk is left as it was and the cause is shown
    // through the message service.
    // The guard's checks apply (a file changed since it was read is not replaced); with written, the
    // identity of the file written (when the guard records it). Anything thrown while the document is
    // built (no memory) is reported as a failed save.
    static bool WriteUsersFile(const std::u16string& path, const CUserGroupList& groups, const CUserList& users,
                               bool encrypted, const CReplaceGuard& guard = {},
                               std::optional<CFileIdentity>* written = nullptr, unsigned newFileMode = 0600);
    // Reads the description list file; false when it cannot be opened. With isList, whether the file is
    // a description list at all (its document a UserDescriptions element); one that is not adds nothing.
    bool ReadDescriptions() { return ReadDescriptions(m_descriptionFilePath); }
    bool ReadDescriptions(const std::u16string& path, bool* isList = nullptr);
    // Reads a whole encrypted file as 8-bit text, up to its first zero byte. Stops at the first bytes
    // when they cannot begin an XML document. False when it cannot be read (with the cause in error).
    static bool ReadEncryptedText(const std::u16string& path, std::u16string& text, CFileException* error = nullptr);
    static bool ReadEncryptedText(CFile& file, std::u16string& text, CFileException* error = nullptr);
    // The bytes of a users file's text as it lies in the file (encrypted: after decryption), up to the
    // end of the text: the first zero unit of UTF-16 text, the first zero byte of 8-bit text.
    static bool ReadTextBytes(CFile& file, bool encrypted, std::string& bytes);
    // Rebinds the names to a users file chosen in the editor; nothing else changes.
    void SetUsersFile(const std::u16string& path);
    // Opens another users file: binds the names and the user collection to it and reads it into the
    // emptied collections. A file that cannot be read, or is no users file, changes nothing and false
    // is returned (GetLoadError tells a file problem apart). The description list stays as it is.
    bool OpenUsersFile(const std::u16string& path);

    const std::u16string& GetProjectName() const { return m_projectName; }
    const std::u16string& GetProjectFolder() const { return m_projectFolder; }
    const std::u16string& GetUsersFilePath() const { return m_usersFilePath; }
    const std::u16string& GetBoundUsersFilePath() const { return m_boundUsersFilePath; }
    const std::u16string& GetDescriptionFilePath() const { return m_descriptionFilePath; }

private:
    // From the open file when given, else from the users file path.
    bool LoadInto(CUserList& users, CUserGroupList& groups, std::vector<CUnsavedUser>* unsaved, CFile* file);
    bool LoadAndMerge(std::vector<CUnsavedUser>* unsaved, CFile* file);
    void DeriveNames(const std::u16string& path, bool addExtensions);

    std::u16string m_usersFilePath;
    std::u16string m_projectName;
    std::u16string m_projectFolder;
    std::u16string m_boundUsersFilePath;
    std::u16string m_descriptionFilePath;
    CFileException m_loadError;
    std::optional<CFileIdentity> m_fileIdentity;
    bool m_loadedEncrypted = false;
};

}  // namespace editusr
