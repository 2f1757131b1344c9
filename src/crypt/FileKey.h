#pragma once
// The 96-byte key of encrypted users files, as a setting: the program's own key by default, or the
// 96 bytes of a site's key file. The key is never shown: no text form, no stream output.

#include <cstddef>
#include <cstdint>
#include <string>

namespace editusr {

class CFileKey {
public:
    static constexpr size_t Size = 96;

    // The program's default key.
    CFileKey();
    CFileKey(const CFileKey& other);
    CFileKey& operator=(const CFileKey& other);
    ~CFileKey();

    // Takes the key from a file that holds exactly 96 bytes. On failure the key is unchanged and
    // message (when given) says why, naming the file.
    bool LoadFile(const std::u16string& path, std::u16string* message = nullptr);
    void SetDefault();
    bool IsDefault() const { return m_default; }
    bool SameAs(const CFileKey& other) const;
    const uint8_t* GetData() const { return m_key; }

    // The key the program's files are read and written with: the installed one, else the default.
    static const CFileKey& Current();
    // nullptr goes back to the default. The caller keeps ownership.
    static void Install(const CFileKey* key);

private:
    uint8_t m_key[Size];
    bool m_default = true;
};

}  // namespace editusr
