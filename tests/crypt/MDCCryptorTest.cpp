/*
 * Checks COXMDCCryptor in steps, each resting on the one before. The one-block code is compared
 * with a plain version of the cipher built here from CMd5::Compress, and the bulk code is then
 * compared with the one-block code on each path the processor supports. Between them, a test of
 * changed key bytes and plain bits measures how far a small change spreads. The random generators
 * have fixed seeds, so a failure comes back with the same keys and blocks on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "crypt/MDCCryptor.h"
#include "crypt/Md5.h"

namespace editusr {
namespace {

using Block = std::array<uint8_t, 32>;
using Key = std::array<uint8_t, 96>;

// Each byte is the low 8 bits of one generator output, so the order of calls decides which bytes a
// test gets.
template <size_t N>
std::array<uint8_t, N> RandomBytes(std::mt19937& random) {
    std::array<uint8_t, N> bytes;
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// F(h, K) straight from its definition: one compression of h followed by K from the initial values.
std::array<uint8_t, 16> ReferenceRound(const uint8_t* h, const uint8_t* keyHalf) {
    uint8_t block[64];
    std::memcpy(block, h, 16);
    // 16 bytes of h and 48 of key fill the 64-byte MD5 block exactly, which is why no padding or
    // length is added.
    std::memcpy(block + 16, keyHalf, 48);
    uint32_t state[4] = {CMd5::InitialState[0], CMd5::InitialState[1], CMd5::InitialState[2], CMd5::InitialState[3]};
    CMd5::Compress(state, block);
    std::array<uint8_t, 16> out;
    // State words are written low byte first: out[5] is state[1] shifted right by 8.
    for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return out;
}

// Three Feistel rounds over two 16-byte halves, left L and right R: x = L ^ F(R, K1), y = R ^ F(x,
// K2), z = x ^ F(y, K1), giving y then z. K1 is the first 48 key bytes and serves rounds one and
// three, K2 the last 48. Decoding runs back with the same F: x from z and y, then R from y and x,
// then L from x and R.
Block ReferenceEncode(const Key& key, const Block& plain) {
    uint8_t x[16], y[16], z[16];
    auto f = ReferenceRound(plain.data() + 16, key.data());
    for (int i = 0; i < 16; ++i) x[i] = plain[i] ^ f[i];
    f = ReferenceRound(x, key.data() + 48);
    for (int i = 0; i < 16; ++i) y[i] = plain[16 + i] ^ f[i];
    f = ReferenceRound(y, key.data());
    for (int i = 0; i < 16; ++i) z[i] = x[i] ^ f[i];
    Block out;
    std::memcpy(out.data(), y, 16);
    std::memcpy(out.data() + 16, z, 16);
    return out;
}

Block Encode(const COXMDCCryptor& cryptor, const Block& plain) {
    Block out;
    cryptor.EncodeBlock(plain.data(), out.data());
    return out;
}

TEST(MDCCryptorTest, MatchesTheFeistelDefinitionAndRoundTrips) {
    std::mt19937 random(4);
    COXMDCCryptor cryptor;
    for (int k = 0; k < 50; ++k) {
        Key key = RandomBytes<96>(random);
        // One cryptor takes all 50 keys in turn, so anything left over from the previous key would
        // spoil the next blocks.
        cryptor.SetKey(key.data());
        for (int b = 0; b < 20; ++b) {
            Block plain = RandomBytes<32>(random);
            Block file = Encode(cryptor, plain);
            ASSERT_EQ(file, ReferenceEncode(key, plain)) << "key " << k << " block " << b;
            Block back;
            cryptor.DecodeBlock(file.data(), back.data());
            ASSERT_EQ(back, plain) << "key " << k << " block " << b;
        }
    }
}

size_t EqualBytes(const Block& a, const Block& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    return same;
}

// A changed key byte or plain bit changes both halves of the file block, byte for byte like chance.
TEST(MDCCryptorTest, OneChangedKeyByteOrPlainBitChangesTheWholeBlock) {
    std::mt19937 random(7);
    Key key = RandomBytes<96>(random);
    Block plain = RandomBytes<32>(random);
    COXMDCCryptor cryptor;
    cryptor.SetKey(key.data());
    const Block base = Encode(cryptor, plain);

    size_t sameBytes = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        Key changed = key;
        changed[i] ^= 0x01;
        cryptor.SetKey(changed.data());
        Block other = Encode(cryptor, plain);
        // The halves are compared separately because one could stay the same unnoticed. A changed
        // byte in the second key half leaves x alone, but alters y in round two and through it z
        // in round three.
        EXPECT_NE(std::memcmp(base.data(), other.data(), 16), 0) << "key byte " << i;
        EXPECT_NE(std::memcmp(base.data() + 16, other.data() + 16, 16), 0) << "key byte " << i;
        sameBytes += EqualBytes(base, other);
    }
    // 96 x 32 byte pairs agree by chance about 12 times.
    EXPECT_LT(sameBytes, 40u);

    // The loop above left its last altered key in the cryptor; base belongs to the original one.
    cryptor.SetKey(key.data());
    sameBytes = 0;
    for (size_t bit = 0; bit < 256; ++bit) {
        Block changed = plain;
        // Bit 13, for example, is byte 1 with mask 0x20.
        changed[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        Block other = Encode(cryptor, changed);
        EXPECT_NE(std::memcmp(base.data(), other.data(), 16), 0) << "plain bit " << bit;
        EXPECT_NE(std::memcmp(base.data() + 16, other.data() + 16, 16), 0) << "plain bit " << bit;
        sameBytes += EqualBytes(base, other);
    }
    EXPECT_LT(sameBytes, 70u);  // about 32 by chance
}

// Every path the processor has gives the bytes of the one-block code, for any count (whole lane
// groups, padded tails, short tails, runs shared out over the cores), in place or not.
TEST(MDCCryptorTest, BulkPathsMatchBlockByBlock) {
    std::mt19937 random(11);
    Key key = RandomBytes<96>(random);
    COXMDCCryptor cryptor;
    cryptor.SetKey(key.data());
    std::vector<size_t> counts;
    for (size_t n = 0; n <= 50; ++n) counts.push_back(n);
    counts.push_back(127);
    counts.push_back(128);
    counts.push_back(129);
    counts.push_back(2 * 65536 + 37);  // shared out over the cores, with a tail

    for (CipherPath path : {CipherPath::Scalar, CipherPath::Avx2, CipherPath::Avx512}) {
        // A path the processor lacks is skipped, not failed, so what this test covers depends on
        // the machine.
        if (!CMDCLanes::IsSupported(path)) {
            std::printf("cipher path %d not supported here, not tested\n", static_cast<int>(path));
            continue;
        }
        ASSERT_TRUE(cryptor.SetPath(path));
        for (size_t count : counts) {
            // The extra byte in file and back is a guard just past the last block. With count 0 it
            // is the only byte, and must stay untouched too.
            std::vector<uint8_t> plain(count * 32 + 1);
            for (auto& b : plain) b = static_cast<uint8_t>(random());
            std::vector<uint8_t> expected(count * 32), file(count * 32 + 1, 0xA5), back(count * 32 + 1, 0x5A);
            // The expected bytes come from EncodeBlock, which the first test ties to the
            // definition.
            for (size_t i = 0; i < count; ++i) cryptor.EncodeBlock(plain.data() + 32 * i, expected.data() + 32 * i);

            cryptor.EncodeBlocks(plain.data(), file.data(), count);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), file.begin()))
                << "path " << int(path) << " count " << count;
            EXPECT_EQ(file[count * 32], 0xA5) << "wrote past the blocks";
            cryptor.DecodeBlocks(file.data(), back.data(), count);
            ASSERT_TRUE(std::equal(plain.begin(), plain.end() - 1, back.begin()))
                << "path " << int(path) << " count " << count;
            EXPECT_EQ(back[count * 32], 0x5A) << "wrote past the blocks";

            // Source and target are the same buffer here, so code that wrote a block before
            // reading all the input it needs would fail. For count 0 the vector is empty and
            // data() may be null.
            std::vector<uint8_t> inPlace(plain.begin(), plain.end() - 1);
            cryptor.EncodeBlocks(inPlace.data(), inPlace.data(), count);
            ASSERT_EQ(inPlace, expected) << "in place, path " << int(path) << " count " << count;
        }
    }
}

TEST(MDCCryptorTest, BestPathIsSupported) {
    EXPECT_TRUE(CMDCLanes::IsSupported(CMDCLanes::Best()));
    // A newly built cryptor must already be on the best path, without a call to SetPath.
    EXPECT_EQ(COXMDCCryptor().GetPath(), CMDCLanes::Best());
}

}  // namespace
}  // namespace editusr
