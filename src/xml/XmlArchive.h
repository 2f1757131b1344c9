#pragma once
// An XML document bound to one file, through which every file of the program is read or written.
// Load mode reads the file (plain UTF-16 with byte-order mark or 8-bit text, or else the encrypted
// container) and parses it; store mode starts an empty document that CloseArchive writes.
//
// Saving never destroys the previous file: OpenArchive in store mode only checks that the target
// can be written, and CloseArchive writes the whole output to a temporary file beside the target
// and renames it over the target once it is complete.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/FileIdentity.h"
#include "xml/XmlDoc.h"

namespace editusr {

class CXmlArchive : public CXmlDoc {
public:
    enum Flags : uint32_t {
        StoreMode = 0x01,
        Encrypted = 0x20,  // store mode: through the encrypted container
        Utf16 = 0x40,      // store mode: UTF-16 with byte-order mark; otherwise 8-bit text
    };
    // The flag values the program uses.
    static constexpr uint32_t kReadFile = 0x04;
    static constexpr uint32_t kParsedText = 0x10;
    static constexpr uint32_t kReadSettings = 0x40;
    static constexpr uint32_t kWritePlain = StoreMode | Utf16;
    static constexpr uint32_t kWriteEncrypted = StoreMode | Encrypted | Utf16;

    explicit CXmlArchive(uint32_t flags);
    // Abandons the archive: only CloseArchive writes, so a store-mode document left unclosed (by an
    // error or an exception while it was built) never replaces the file.
    ~CXmlArchive() override;

    // Load mode: reads and parses the file; false without a message when it is no well-formed XML
    // in any form. Store mode: checks that the file can be written. With reportErrors a file that
    // cannot be opened or read (missing, a folder, too large, no memory to hold it...) is reported
    // through the message service; GetFileError() tells it either way.
    bool OpenArchive(const std::u16string& path, bool reportErrors);
    // Load mode on a file that is already open for reading, from its start: the plain text, else the
    // text decrypted through the encrypted container on the same file. Reports nothing; false in
    // store mode.
    bool OpenArchive(CFile& file);
    // Parses text as the document of a load-mode archive without a file. Null text gives false.
    bool ParseText(const char16_t* text);
    bool ParseText(std::u16string_view text);
    // Store mode: writes the declaration and the document to the file; write errors are reported.
    // Empties the document. False when the archive was not open or the file could not be written.
    bool CloseArchive();
    // Closes without writing anything, in either mode; for a store-mode document that went wrong.
    void AbandonArchive();
    // Store mode, before CloseArchive: what the file replaced must still be, the lock held on it already,
    // whether to record the identity of the file written (see CReplaceGuard).
    void SetReplaceGuard(const CReplaceGuard& guard) { m_guard = guard; }
    // Load mode: the file as it was read (none when it was not read from a file). Store mode: the file
    // as CloseArchive wrote it, when the guard asked for it.
    const std::optional<CFileIdentity>& GetFileIdentity() const { return m_identity; }
    // Store mode: permissions of a file that does not exist yet, less the umask. 0600 unless set:
    // the program's files hold passwords.
    void SetNewFileMode(unsigned mode) { m_newFileMode = mode; }
    // Why the last OpenArchive or CloseArchive failed on the file itself; no error when the file was
    // read but held no well-formed XML.
    const CFileException& GetFileError() const { return m_fileError; }

    // Finds the next element of that name (from the top with fromTop) and reads its text.
    bool ReadString(std::u16string_view name, std::u16string& text, bool fromTop = false);
    // As ReadString, then reads the text as "%d"; the value is unchanged when it holds no number.
    bool ReadInt(std::u16string_view name, int32_t& value, bool fromTop = false);
    bool GetLastFound() const { return m_lastFound; }

    bool FindElement(std::u16string_view name = {}) override;
    bool FindChildElement(std::u16string_view name = {}) override;
    bool AddElement(std::u16string_view name, std::u16string_view value = {}, uint32_t options = 0) override;
    bool AddChildElement(std::u16string_view name, std::u16string_view value = {}, uint32_t options = 0) override;

    // Reads the text of a file, plain or decrypted; the first line must start with the XML
    // declaration. A UTF-16 byte-order mark makes it UTF-16; a UTF-8 byte-order mark or a declaration
    // naming UTF-8 makes it UTF-8; anything else is Windows-1252. True when the text parsed
    // well-formed, or when the file is shorter than 2 bytes (then nothing is parsed).
    bool LoadText(CFile& file);

    // The largest file any form of the text fits the engine in: a UTF-16 text of the longest document,
    // its mark, and the last block of the encrypted form.
    static constexpr int64_t kMaxFileLength = int64_t{kMaxDocumentLength} * 2 + 2 + 32;
    // 8-bit text as LoadText decodes it: UTF-8 after a UTF-8 byte-order mark (dropped) or under a
    // declaration naming UTF-8, else Windows-1252; up to the first zero byte.
    static std::u16string DecodeEightBitText(std::string_view bytes);
    // Whether the last load read the file through the encrypted container.
    bool WasDecrypted() const { return m_decrypted; }

    // Writes the bytes of the pieces, one after another, to path through the safe replace (the target
    // changes only when all is written), through the encrypted container when encrypted. False with
    // the cause in error; reports nothing.
    // With a guard, the save checks and records what it asks for (the identity written into *written).
    static bool WriteBytes(const std::u16string& path, std::initializer_list<std::string_view> pieces, bool encrypted,
                           unsigned newFileMode, CFileException& error, const CReplaceGuard& guard = {},
                           std::optional<CFileIdentity>* written = nullptr);

    void SetNamePrefix(std::u16string prefix) { m_namePrefix = std::move(prefix); }
    // The name as FindElement searches for it: with the name prefix in front.
    std::u16string Prefixed(std::u16string_view name) const;
    uint32_t GetFlags() const { return m_flags; }
    bool IsStoring() const { return (m_flags & StoreMode) != 0; }
    bool IsOpened() const { return m_opened; }
    const std::u16string& GetFilePath() const { return m_path; }
    const std::u16string& GetEncodingName() const { return m_encoding; }

    // The message shown for a file error: by cause, naming the file without its folder, or by the
    // whole path as given with wholePath (or when messages name whole paths, see below).
    static std::u16string FileErrorMessage(const CFileException& error, const std::u16string& path, bool saving,
                                           bool wholePath = false);
    // Whether every file error message names the file by the whole path as given: a command line tool
    // names files as its user gave them; the window names them without their folder.
    static void SetMessagesNameWholePath(bool whole) { s_wholePathMessages = whole; }

private:
    static inline bool s_wholePathMessages = false;

    bool OpenForLoad(bool reportErrors);
    bool LoadFrom(CFile& file);
    bool LoadPlainOrEncrypted(CFile& file);
    static void ReportLeftovers(const std::vector<std::string>& removed, const std::u16string& path);
    bool LoadTextOf(CFile& file);
    bool WriteOutput();
    void ReportFileError(const CFileException& error, bool saving) const;
    void EmptyDocument();

    uint32_t m_flags;
    unsigned m_newFileMode = 0600;
    CFileException m_fileError;
    bool m_decrypted = false;
    bool m_lastFound = false;
    bool m_opened = false;
    CReplaceGuard m_guard;
    std::optional<CFileIdentity> m_identity;
    std::u16string m_encoding = u"ISO-8859-1";
    std::u16string m_path;
    std::u16string m_namePrefix;
};

}  // namespace editusr
