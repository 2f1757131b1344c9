/*
 * Checks CMd5 against the published digests, feeding each message once as a whole and once a byte
 * at a time, so that buffering between Update calls is tested along with the compression. A last
 * test uses one object for two messages in a row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "crypt/Md5.h"

namespace editusr {
namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    // Two digits and the terminating zero; %02x keeps a leading zero, so 0x0c gives "0c".
    char part[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(part, sizeof part, "%02x", bytes[i]);
        text += part;
    }
    return text;
}

struct Vector {
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The digest runs on the bare compression function, so the suite checks the compression.
TEST(Md5Test, Rfc1321SuiteWholeAndByteByByte) {
    // The lengths matter: 62 characters leave no room for the padding byte and 8-byte length in
    // the first 64-byte block, and 80 characters fill more than one block.
    for (const Vector& v : kRfc1321Suite) {
        std::string message = v.message;
        uint8_t digest[CMd5::DigestSize];
        CMd5 whole;
        whole.Update(message.data(), message.size());
        whole.Final(digest);
        EXPECT_EQ(Hex(digest, sizeof digest), v.digest) << '"' << message << '"';

        CMd5 pieces;
        // The empty message makes no Update call at all, so Final must also work on a fresh
        // object.
        for (char c : message) pieces.Update(&c, 1);
        pieces.Final(digest);
        EXPECT_EQ(Hex(digest, sizeof digest), v.digest) << '"' << message << "\" byte by byte";
    }
}

TEST(Md5Test, FinalStartsOver) {
    CMd5 md5;
    uint8_t digest[CMd5::DigestSize];
    md5.Update("junk", 4);
    md5.Final(digest);
    // No reset comes between the messages: state or length left from the first four bytes would
    // change this digest.
    md5.Update("abc", 3);
    md5.Final(digest);
    EXPECT_EQ(Hex(digest, sizeof digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace editusr
