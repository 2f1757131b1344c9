/*
 * Checks that CFileKey starts out as a fixed default, takes a new value from a 96-byte key file
 * and keeps its old one when loading fails. The default is also used to read a stored sample
 * through COXCryptFile, which ties it to real file contents and not just to itself. The key set by
 * CFileKey::Install is shared by the whole process, so the test that changes it must put the
 * default back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"
#include "platform/Text.h"

namespace editusr {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kData = std::string(EDITUSR_TEST_DATA) + "/crypt/";

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keys are compared with memcmp so that a failure never prints one.
bool Holds(const CFileKey& key, const Bytes& bytes) {
    // The size test comes first, so memcmp never reads past the end of a shorter vector.
    return bytes.size() == CFileKey::Size && std::memcmp(key.GetData(), bytes.data(), CFileKey::Size) == 0;
}

// The text the default-key sample file was written from: what the archive writes for an empty
// users document, as UTF-16 with byte-order mark.
Bytes SamplePlain() {
    std::u16string text = u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<RuntimeUsers/>\r\n";
    Bytes bytes;
    // Low byte first gives little-endian UTF-16: the mark 0xFEFF becomes FF FE. The 60 code units
    // make 120 bytes.
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

TEST(FileKeyTest, DefaultKeyIsFixedAndNotTrivial) {
    CFileKey a, b;
    EXPECT_TRUE(a.IsDefault());
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_TRUE(a.SameAs(CFileKey::Current()));
    EXPECT_FALSE(Holds(a, Bytes(CFileKey::Size, 0))) << "the cryptor's own starting key";
    size_t distinct = 0;
    bool seen[256] = {};
    for (size_t i = 0; i < CFileKey::Size; ++i) {
        // Adds one only when a byte value appears for the first time, so at least 49 different
        // values are needed to pass.
        distinct += !seen[a.GetData()[i]];
        seen[a.GetData()[i]] = true;
    }
    EXPECT_GT(distinct, 48u);
}

// Files written with the default key by earlier builds must stay readable: the sample was written
// with it and holds the text above.
TEST(FileKeyTest, DefaultKeyReadsTheStoredSample) {
    COXCryptFile file;
    ASSERT_TRUE(file.Open(Utf8ToUtf16(kData + "default-key-sample.bin"), CFile::modeRead));
    file.SetKey(CFileKey());
    Bytes plain = SamplePlain();
    // The file holds whole 32-byte blocks: 120 bytes of text give (120 + 31) / 32 * 32 = 128.
    ASSERT_EQ(file.GetLength(), static_cast<int64_t>((plain.size() + 31) / 32 * 32));
    Bytes got(plain.size() + 64);
    got.resize(file.Read(got.data(), got.size()));
    // Reading does not strip the padding, so the expected text is extended with zeros to the
    // length read.
    plain.resize(got.size(), 0);
    EXPECT_EQ(got, plain);
}

TEST(FileKeyTest, KeyFileOfNinetySixBytesReplacesTheKey) {
    CFileKey key;
    std::u16string message;
    ASSERT_TRUE(key.LoadFile(Utf8ToUtf16(kData + "site.key"), &message));
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(key.IsDefault());
    EXPECT_TRUE(Holds(key, ReadBytes(kData + "site.key")));
    EXPECT_FALSE(key.SameAs(CFileKey()));

    CFileKey::Install(&key);
    EXPECT_TRUE(CFileKey::Current().SameAs(key));
    // Without this the site key would stay current, and the test comparing Current() with the
    // default would depend on the order of the tests.
    CFileKey::Install(nullptr);
    EXPECT_TRUE(CFileKey::Current().IsDefault());

    key.SetDefault();
    EXPECT_TRUE(key.IsDefault());
    EXPECT_TRUE(key.SameAs(CFileKey()));
}

TEST(FileKeyTest, KeyFileOfAnotherSizeOrMissingIsAnErrorAndKeepsTheKey) {
    // mkdtemp replaces the six X characters in place, so folder must be a writable string and
    // afterwards holds the real name.
    std::string folder = (std::filesystem::temp_directory_path() / "editusr-key-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    CFileKey site;
    ASSERT_TRUE(site.LoadFile(Utf8ToUtf16(kData + "site.key")));

    struct Case {
        const char* name;
        long size;  // -1: no such file
        const char16_t* says;
    };
    const Case cases[] = {
        {"empty.key", 0, u"holds 0 bytes"},
        {"short.key", 95, u"holds 95 bytes"},
        {"long.key", 97, u"holds 97 bytes"},
        {"missing.key", -1, u"does not exist"},
    };
    for (const Case& c : cases) {
        std::string path = folder + "/" + c.name;
        if (c.size >= 0) {
            // The stream is closed at the end of this block, so the bytes are on file before
            // LoadFile reads them.
            std::ofstream out(path, std::ios::binary);
            out << std::string(static_cast<size_t>(c.size), 'k');
        }
        // Starting from the site key, not the default, shows up a failed load that resets the key
        // as well as one that overwrites it.
        CFileKey key = site;
        std::u16string message;
        EXPECT_FALSE(key.LoadFile(Utf8ToUtf16(path), &message)) << c.name;
        EXPECT_TRUE(key.SameAs(site)) << c.name;
        EXPECT_FALSE(key.IsDefault()) << c.name;
        EXPECT_NE(message.find(Utf8ToUtf16(path)), std::u16string::npos) << Utf16ToUtf8(message);
        EXPECT_NE(message.find(c.says), std::u16string::npos) << Utf16ToUtf8(message);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace editusr
