/*
 * Checks COXCryptFile, which keeps a plain stream on disk as encoded blocks of 32 bytes, the last
 * one filled with zeros. Streams and keys come from random engines with fixed seeds, so a failure
 * repeats. The helpers write through the container but read the raw file and decode it with the
 * cryptor directly, so a fault in writing cannot be hidden by the same fault in reading. Most
 * tests open or attach the container, set the key and then read or write, in that order. The final
 * test runs the bulk code and the block-by-block code side by side on two disks in memory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "MemoryFile.h"
#include "crypt/CryptFile.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace editusr {
namespace {

using Bytes = std::vector<uint8_t>;
using test::CMemoryFile;

// The engine comes by reference, so successive calls continue one sequence; inserting a call
// changes all later data of that test. Each byte is the low 8 bits of one draw.
Bytes RandomBytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// The key has an engine of its own, so it depends on the seed alone and not on how much data a
// test drew before.
Bytes TestKey(uint32_t seed) {
    std::mt19937 random(seed);
    return RandomBytes(random, COXMDCCryptor::KeySize);
}

// The plain stream padded with zeros to whole blocks.
Bytes Padded(Bytes plain) {
    // Rounds up to a multiple of 32: 100 bytes become 128, 128 stay 128 and an empty stream stays
    // empty.
    plain.resize((plain.size() + 31) / 32 * 32, 0);
    return plain;
}

// Decodes without the container, as an independent view of what is on disk. The result is as long
// as the file; a tail shorter than a block is not decoded and stays zero, so callers with a cut
// file pad it first.
Bytes DecodeAll(const Bytes& file, const Bytes& key) {
    COXMDCCryptor cryptor;
    cryptor.SetKey(key.data());
    Bytes plain(file.size());
    for (size_t i = 0; i + 32 <= file.size(); i += 32) cryptor.DecodeBlock(file.data() + i, plain.data() + i);
    return plain;
}

// Gives each test an empty folder of its own, so that fixed names such as "sample.bin" cannot
// collide between tests.
class CryptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this string, so the folder is known only after the
        // call.
        std::string pattern = (std::filesystem::temp_directory_path() / "editusr-crypt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::u16string PathOf(const char* name) const { return Utf8ToUtf16((m_folder / name).string()); }

    Bytes ReadBytes(const std::u16string& path) const {
        // A file that cannot be opened reads as empty, so a comparison with known bytes or a size
        // is what shows that it exists.
        std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void WriteBytes(const std::u16string& path, const Bytes& bytes) const {
        std::ofstream out(Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The archive's writer: stream and 32 zero bytes, then the container is destroyed without Close.
    void WriteLikeTheArchive(const std::u16string& path, const Bytes& stream, const Bytes& key) const {
        // The container must be destroyed at the end of this helper, before the caller reads the
        // file. Nothing may close it here, as Close would write the block still held. A failed
        // ASSERT leaves this helper but not the test that called it.
        COXCryptFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
        file.SetKey(key.data());
        ASSERT_TRUE(file.Write(stream.data(), stream.size()));
        const uint8_t zeros[32] = {};
        // These bytes push the last data block out. After a stream of 62 bytes they fill up block
        // 1 and start block 2, so block 1 is written and block 2, still in the buffer, is dropped.
        ASSERT_TRUE(file.Write(zeros, sizeof zeros));
    }

    // An encrypted file holding plain (closed, so its last block is written).
    void WriteEncrypted(const std::u16string& path, const Bytes& plain, const Bytes& key) const {
        COXCryptFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
        file.SetKey(key.data());
        ASSERT_TRUE(file.Write(plain.data(), plain.size()));
        ASSERT_TRUE(file.Close());
    }

    std::filesystem::path m_folder;
};

TEST_F(CryptFileTest, DiskHoldsTheBlocksOfThePlainStreamEncodedOneByOne) {
    std::mt19937 random(1);
    Bytes plain = RandomBytes(random, 100);
    Bytes key = TestKey(2);
    std::u16string path = PathOf("layout.bin");
    WriteEncrypted(path, plain, key);

    Bytes file = ReadBytes(path);
    // 100 bytes take four blocks, and Close has written the last one although just 4 of its bytes
    // hold data.
    ASSERT_EQ(file.size(), 128u);
    Bytes padded = Padded(plain);
    COXMDCCryptor cryptor;
    cryptor.SetKey(key.data());
    for (size_t i = 0; i < file.size(); i += 32) {
        uint8_t expected[32];
        cryptor.EncodeBlock(padded.data() + i, expected);
        EXPECT_EQ(std::memcmp(file.data() + i, expected, 32), 0) << "block " << i / 32;
    }

    // With conversion off the same blocks are stored as they are.
    COXCryptFile bare;
    // modeCreate empties the file, so none of the encoded blocks from above can remain. No key is
    // set, as nothing is converted, but the filling with zeros still applies.
    ASSERT_TRUE(bare.Open(path, CFile::modeCreate | CFile::modeWrite));
    bare.SetConversion(false);
    ASSERT_TRUE(bare.Write(plain.data(), plain.size()));
    ASSERT_TRUE(bare.Close());
    EXPECT_EQ(ReadBytes(path), padded);
}

// The block of trailing zeros that the archive writes is never written: the file ends with the last
// block that holds data (62 and 64 bytes both give 64).
TEST_F(CryptFileTest, ArchiveWriterEndsWithTheLastBlockHoldingData) {
    struct Case {
        size_t stream;
        size_t file;
    };
    // A block stays in the buffer, even when full, until writing goes beyond it. With the 32
    // zeros, a stream of 64 gives 96 bytes: blocks 0 and 1 are written, block 2 is full but held,
    // so the file has 64. A stream of 65 gives 97 bytes, which pushes block 2 out as well: 96. An
    // empty stream leaves its one block held and the file empty.
    const Case cases[] = {{0, 0}, {1, 32}, {31, 32}, {32, 32}, {33, 64}, {62, 64}, {64, 64}, {65, 96}, {5000, 5024}};
    std::mt19937 random(3);
    Bytes key = TestKey(4);
    for (const Case& c : cases) {
        Bytes stream = RandomBytes(random, c.stream);
        std::u16string path = PathOf("archive.bin");
        WriteLikeTheArchive(path, stream, key);
        Bytes file = ReadBytes(path);
        ASSERT_EQ(file.size(), c.file) << "stream of " << c.stream;
        EXPECT_EQ(DecodeAll(file, key), Padded(stream)) << "stream of " << c.stream;
    }
}

TEST_F(CryptFileTest, AttachedAtomicFileReplacesTheTargetOnlyWhenComplete) {
    std::mt19937 random(5);
    Bytes key = TestKey(6);
    Bytes stream = RandomBytes(random, 62);
    const uint8_t zeros[32] = {};
    std::u16string expectedPath = PathOf("expected.bin");
    // The save through a file of the container's own is the reference; the save through an
    // attached file must give the same bytes.
    WriteLikeTheArchive(expectedPath, stream, key);
    const Bytes expected = ReadBytes(expectedPath);
    ASSERT_EQ(expected.size(), 64u);

    std::u16string target = PathOf("users.rtusers");
    const Bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    // The archive's encrypted save: the stream and 32 zero bytes through a container attached to out.
    auto WriteAttached = [&](COXCryptFile& file, CAtomicFile& out) {
        // Attach makes the container write into the caller's file without owning it. Committing or
        // discarding stays with the CAtomicFile, and so the container's end alone never replaces
        // the target.
        file.Attach(out, CFile::modeWrite);
        file.SetKey(key.data());
        ASSERT_TRUE(file.Write(stream.data(), stream.size()));
        ASSERT_TRUE(file.Write(zeros, sizeof zeros));
    };

    // Abandoned save: the target keeps its old bytes.
    WriteBytes(target, old);
    {
        // The atomic file is declared before the container, so it is destroyed after it. The
        // container must not outlive the file it is attached to.
        CAtomicFile out;
        ASSERT_TRUE(out.Open(target));
        COXCryptFile file;
        WriteAttached(file, out);
        // Ends the container without writing the held block. The attached file must stay open,
        // because the caller still has to decide between Close and Abort.
        file.Abort();
        EXPECT_TRUE(out.IsOpen()) << "the attached file is the caller's";
        EXPECT_EQ(ReadBytes(target), old);
        out.Abort();
    }
    EXPECT_EQ(ReadBytes(target), old);

    // Completed save: Abort leaves the zero block unwritten, as the archive's own file does.
    {
        CAtomicFile out;
        ASSERT_TRUE(out.Open(target));
        COXCryptFile file;
        WriteAttached(file, out);
        // The stream and the zeros make 94 bytes: blocks 0 and 1 have gone to the atomic file, and
        // the 30 bytes of block 2 are dropped here. The file thus ends at 64 bytes, like the
        // expected one.
        file.Abort();
        EXPECT_EQ(ReadBytes(target), old) << "nothing replaced before the atomic file closes";
        // This is the moment at which the target changes; before it a reader still sees the old
        // file.
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadBytes(target), expected);

    // A container destroyed while attached is closed: the block under construction is written too.
    {
        CAtomicFile out;
        ASSERT_TRUE(out.Open(target));
        {
            // The inner scope destroys the container while the atomic file is still open. Unlike a
            // container with a file of its own, an attached one then writes its held block.
            COXCryptFile file;
            WriteAttached(file, out);
        }
        EXPECT_TRUE(out.IsOpen());
        ASSERT_TRUE(out.Close());
    }
    Bytes file = ReadBytes(target);
    // The 64 bytes of the expected file plus the zero block, which Abort left out above. Callers
    // that want the archive's exact length must therefore call Abort first.
    ASSERT_EQ(file.size(), 96u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin()));
    Bytes all = Padded(stream);
    all.resize(96, 0);
    EXPECT_EQ(DecodeAll(file, key), all);
}

TEST_F(CryptFileTest, WriteErrorsOfTheAttachedFileAreReported) {
    CMemoryFile disk;
    // The disk refuses data from 64 bytes on. The stream needs seven blocks, so the limit is met
    // inside Write itself and not first at Close, and Write has to return false.
    disk.m_failWritesAt = 64;
    std::mt19937 random(7);
    Bytes stream = RandomBytes(random, 200);
    COXCryptFile file;
    file.Attach(disk, CFile::modeWrite);
    EXPECT_FALSE(file.Write(stream.data(), stream.size()));
    EXPECT_EQ(file.GetLastError().m_cause, FileErrorCause::DiskFull);
    // An upper limit and not an exact size, because the container may hand over several blocks in
    // one write and lose them together.
    EXPECT_LE(disk.m_data.size(), 64u);
}

// Adds a stored sample of 200 random bytes. On disk it fills seven blocks, so a reader sees 224
// bytes, of which the last 24 are zeros: the file does not record the length of the plain stream,
// and the tests compare with m_padded.
class EncryptedSample : public CryptFileTest {
protected:
    void SetUp() override {
        // Must come first, because PathOf below needs the folder it creates.
        CryptFileTest::SetUp();
        std::mt19937 random(8);
        m_plain = RandomBytes(random, 200);
        m_key = TestKey(9);
        m_path = PathOf("sample.bin");
        WriteEncrypted(m_path, m_plain, m_key);
        m_padded = Padded(m_plain);
    }
    Bytes Read(COXCryptFile& file, size_t count) {
        Bytes bytes(count);
        // Shrinks the result to what was delivered, so a short read shows as a shorter vector and
        // one comparison checks both count and content.
        bytes.resize(file.Read(bytes.data(), count));
        return bytes;
    }
    Bytes Slice(size_t from, size_t count) const {
        // The end is limited to the sample but the start is not, so from must be at most 224.
        // Slice(150, 1000) gives the last 74 bytes.
        return Bytes(m_padded.begin() + from, m_padded.begin() + std::min(m_padded.size(), from + count));
    }
    Bytes m_plain, m_key, m_padded;
    std::u16string m_path;
};

TEST_F(EncryptedSample, SeekAndReadAgain) {
    COXCryptFile file;
    ASSERT_TRUE(file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite));
    file.SetKey(m_key.data());
    ASSERT_EQ(file.GetLength(), 224);
    EXPECT_EQ(Read(file, 10), Slice(0, 10));
    // Goes back into the block that is already decoded in the buffer, which must deliver the same
    // bytes again.
    EXPECT_EQ(file.Seek(0, CFile::begin), 0);
    EXPECT_EQ(Read(file, 10), Slice(0, 10));

    struct Case {
        int64_t offset;
        CFile::SeekPosition from;
        int64_t position;
        size_t count;
    };
    // The cases form a chain, so their order matters. The first read ends at 75, and -50 from
    // there gives 25; the read of 2 bytes at 31 crosses a block border and ends at 33, where a
    // seek by 0 must stay. The last one asks for 5000 bytes at 64 and gets the 160 that are left.
    const Case cases[] = {
        {45, CFile::begin, 45, 30},   {-50, CFile::current, 25, 100}, {-24, CFile::end, 200, 24},
        {-224, CFile::end, 0, 224},   {31, CFile::begin, 31, 2},      {0, CFile::current, 33, 1},
        {64, CFile::begin, 64, 5000},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(file.Seek(c.offset, c.from), c.position) << c.offset << " from " << c.from;
        EXPECT_EQ(file.GetPosition(), c.position);
        EXPECT_EQ(Read(file, c.count), Slice(static_cast<size_t>(c.position), c.count))
            << c.count << " bytes at " << c.position;
    }
    // A target before the start is refused with -1 instead of being moved to 0.
    EXPECT_EQ(file.Seek(-1, CFile::begin), -1);
}

TEST_F(EncryptedSample, ReadPastTheEndDeliversWhatIsThere) {
    // Both ways of converting must treat the end alike: the 74 bytes from 150 on are delivered,
    // the position stops at 224 and not at 1150, and a further read gives 0 bytes.
    for (bool bulk : {false, true}) {
        COXCryptFile file;
        file.SetBulkConversion(bulk);
        ASSERT_TRUE(file.Open(m_path, CFile::modeRead));
        file.SetKey(m_key.data());
        ASSERT_EQ(file.Seek(150, CFile::begin), 150);
        EXPECT_EQ(Read(file, 1000), Slice(150, 1000)) << "bulk " << bulk;
        EXPECT_EQ(file.GetPosition(), 224);
        EXPECT_EQ(Read(file, 10).size(), 0u);
        // Having met the end must not stick: after a seek the whole sample can be read again, here
        // with a request larger than the file.
        ASSERT_EQ(file.Seek(0, CFile::begin), 0);
        EXPECT_EQ(Read(file, 300), m_padded) << "bulk " << bulk;
    }
}

TEST_F(EncryptedSample, WrongKeyGivesGarbage) {
    COXCryptFile file;
    ASSERT_TRUE(file.Open(m_path, CFile::modeRead));
    Bytes wrong = m_key;
    // One changed bit must spoil every block. Nothing in the file tells that the key is wrong: the
    // read still delivers all 224 bytes, so a caller has to judge the content itself.
    wrong[95] ^= 0x80;
    file.SetKey(wrong.data());
    Bytes got = Read(file, 224);
    ASSERT_EQ(got.size(), 224u);
    for (size_t i = 0; i < got.size(); i += 32)
        EXPECT_NE(std::memcmp(got.data() + i, m_padded.data() + i, 32), 0) << "block " << i / 32;
}

// A block written only in part takes its other bytes from the file.
TEST_F(EncryptedSample, OverwritingPartOfABlockKeepsTheRest) {
    {
        COXCryptFile file;
        ASSERT_TRUE(file.Open(m_path, CFile::modeReadWrite | CFile::shareExclusive));
        file.SetKey(m_key.data());
        // Position 40 is inside block 1, which covers 32 to 63. The other 27 bytes of that block
        // must be read and decoded before it can be encoded again, so the file is opened for
        // reading too.
        ASSERT_EQ(file.Seek(40, CFile::begin), 40);
        ASSERT_TRUE(file.Write("hello", 5));
        // Leaving block 1 must write it out. The ten bytes then cover 220 to 229: four end block 6
        // and six start block 7, whose rest is zero, so the file grows from 224 to 256.
        ASSERT_EQ(file.Seek(220, CFile::begin), 220);  // the last 4 bytes of the last block, then a new block
        ASSERT_TRUE(file.Write("0123456789", 10));
        ASSERT_TRUE(file.Close());
    }
    Bytes expected = m_padded;
    std::memcpy(expected.data() + 40, "hello", 5);
    expected.resize(256, 0);
    std::memcpy(expected.data() + 220, "0123456789", 10);
    EXPECT_EQ(DecodeAll(ReadBytes(m_path), m_key), expected);
}

// Write-only access cannot read a block back, so a partial overwrite of a stored block fails
// instead of zeroing the rest of it.
TEST_F(EncryptedSample, WriteOnlyPartialOverwriteFailsAndKeepsTheFile) {
    Bytes before = ReadBytes(m_path);
    COXCryptFile file;
    // modeNoTruncate keeps the stored blocks; modeCreate alone would empty the file and leave
    // nothing to protect.
    ASSERT_TRUE(file.Open(m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate));
    file.SetKey(m_key.data());
    ASSERT_EQ(file.Seek(40, CFile::begin), 40);
    ASSERT_TRUE(file.Write("hello", 5));  // still in the block buffer
    // The failure comes only here, when the block has to be written and its other 27 bytes are not
    // to be had. A caller that ignores the result of Close would miss it.
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(ReadBytes(m_path), before);
}

TEST_F(EncryptedSample, FlushWritesTheCurrentBlockAndWritingGoesOn) {
    std::u16string path = PathOf("flush.bin");
    COXCryptFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    file.SetKey(m_key.data());
    ASSERT_TRUE(file.Write(m_plain.data(), 10));
    // Writes the unfinished block, filled with zeros to 32 bytes, but keeps it as the current
    // block.
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadBytes(path).size(), 32u);
    // Of these 30 bytes 22 complete the block already on disk, which is therefore written a second
    // time in place, and 8 go into the next one. Starting a new block after Flush would leave a
    // gap of zeros in the stream.
    ASSERT_TRUE(file.Write(m_plain.data() + 10, 30));
    ASSERT_TRUE(file.Close());
    Bytes expected(m_plain.begin(), m_plain.begin() + 40);
    EXPECT_EQ(DecodeAll(ReadBytes(path), m_key), Padded(expected));
}

TEST_F(EncryptedSample, MisuseFailsWithoutTouchingTheFile) {
    Bytes before = ReadBytes(m_path);
    COXCryptFile file;
    uint8_t buffer[8];
    // Without an open file each call reports failure in its own way: 0 bytes, -1 or false. None of
    // them may crash or touch the disk.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Seek(0, CFile::begin), -1);
    EXPECT_FALSE(file.Write("x", 1));
    ASSERT_TRUE(file.Open(m_path, CFile::modeRead));
    EXPECT_FALSE(file.Write("x", 1)) << "opened for reading";
    EXPECT_FALSE(file.SetLength(0));
    // The refused write must leave nothing behind in the buffer; otherwise this Close would try to
    // write it and fail.
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(m_path), before);

    COXCryptFile missing;
    CFileException error;
    // The cause comes back through the exception object given by the caller; nothing is thrown.
    EXPECT_FALSE(missing.Open(PathOf("none.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, FileErrorCause::FileNotFound);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(EncryptedSample, SetLengthRoundsUpToWholeBlocks) {
    COXCryptFile file;
    ASSERT_TRUE(file.Open(m_path, CFile::modeReadWrite));
    file.SetKey(m_key.data());
    // A length inside a block cannot be stored, so 33 becomes 64 and not 32, which would cut off
    // the byte asked for. The data up to 64 stays as it was.
    ASSERT_TRUE(file.SetLength(33));
    EXPECT_EQ(file.GetLength(), 64);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(DecodeAll(ReadBytes(m_path), m_key), Slice(0, 64));
}

// Large streams in uneven pieces through an own file: the bulk paths in both directions.
TEST_F(CryptFileTest, LargeStreamInUnevenPiecesRoundTrips) {
    std::mt19937 random(10);
    Bytes plain = RandomBytes(random, 300000 + 7);
    Bytes key = TestKey(11);
    std::u16string path = PathOf("large.bin");
    {
        COXCryptFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        file.SetKey(key.data());
        for (size_t at = 0; at < plain.size();) {
            // A piece may be empty, which writes nothing and goes round again. Uneven sizes start
            // and end inside blocks, so whole blocks converted in bulk alternate with partly
            // filled ones.
            size_t n = std::min<size_t>(plain.size() - at, random() % 20000);
            ASSERT_TRUE(file.Write(plain.data() + at, n));
            at += n;
        }
        ASSERT_TRUE(file.Close());
    }
    // Checks the writing by itself before the container reads, so that a failure tells which
    // direction is wrong. 300007 bytes are stored as 300032.
    EXPECT_EQ(DecodeAll(ReadBytes(path), key), Padded(plain));
    COXCryptFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    file.SetKey(key.data());
    Bytes back;
    for (;;) {
        Bytes piece(random() % 20000 + 1);
        size_t got = file.Read(piece.data(), piece.size());
        back.insert(back.end(), piece.begin(), piece.begin() + got);
        // A short read is the end. The + 1 above keeps every request above zero, so even when the
        // data ends exactly with a piece, the next read gives 0 bytes and leaves the loop.
        if (got < piece.size()) break;
    }
    EXPECT_EQ(back, Padded(plain));
}

// A read of several megabytes is read in pieces while other threads convert them: every length
// around the piece size and the file's end must come back whole, however the read starts, and a
// file cut inside its last block reads that block zero-filled.
TEST_F(CryptFileTest, MegabyteReadsComeBackWhole) {
    std::mt19937 random(14);
    Bytes key = TestKey(15);
    constexpr size_t kMiB = size_t(1) << 20;
    struct Case {
        size_t length;
        size_t cut;  // bytes cut off the end of the file
    };
    // The lengths lie at a megabyte border, just below it or just beyond it. Cutting 5 bytes
    // leaves 27 of the last block, cutting 31 leaves a single one.
    for (const Case c : {Case{2 * kMiB, 0}, Case{2 * kMiB + 7, 0}, Case{3 * kMiB - 32, 0}, Case{4 * kMiB + 33, 0},
                         Case{2 * kMiB + 7, 5}, Case{3 * kMiB, 31}}) {
        SCOPED_TRACE(testing::Message() << c.length << " cut " << c.cut);
        Bytes plain = RandomBytes(random, c.length);
        std::u16string path = PathOf("mega.bin");
        {
            COXCryptFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
            file.SetKey(key.data());
            ASSERT_TRUE(file.Write(plain.data(), plain.size()));
            ASSERT_TRUE(file.Close());
        }
        std::filesystem::resize_file(Utf16ToUtf8(path), Padded(plain).size() - c.cut);
        // The zeros must be added to the encoded bytes, before decoding, as the container does. A
        // cut last block then decodes to something other than the plain data, so the expected
        // bytes are taken from the disk and not from plain.
        const Bytes expected = DecodeAll(Padded(ReadBytes(path)), key);
        // Starting with 5 bytes leaves the position inside block 0, so the large read must first
        // use up the buffer and then go on in bulk.
        for (size_t first : {size_t(0), size_t(5)}) {
            COXCryptFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeRead));
            file.SetKey(key.data());
            // Room for 100 bytes more than there are, so that a read which runs past the end shows
            // in the length.
            Bytes back(expected.size() + 100);
            size_t got = first > 0 ? file.Read(back.data(), first) : 0;
            got += file.Read(back.data() + got, back.size() - got);
            back.resize(got);
            EXPECT_EQ(back, expected) << "first read of " << first;
        }
    }
}

// Random streams, lengths and seeks: the bulk paths (on each vector path the processor has) read
// the same bytes and write the same blocks in the same order as the block-by-block rules.
TEST(CryptFileBulkTest, BulkPathsMatchBlockByBlock) {
    Bytes key = TestKey(12);
    for (CipherPath path : {CipherPath::Scalar, CipherPath::Avx2, CipherPath::Avx512}) {
        if (!CMDCLanes::IsSupported(path)) continue;
        // Seeded again for each path, so that all of them go through the same scenarios and a
        // failure on just one points to that path.
        std::mt19937 random(13);
        for (int scenario = 0; scenario < 120; ++scenario) {
            SCOPED_TRACE(testing::Message() << "path " << int(path) << " scenario " << scenario);
            CMemoryFile referenceDisk, bulkDisk;
            // Start empty, with whole blocks, or with a damaged (cut) last block.
            size_t initial = random() % 3 == 0 ? 0 : random() % 8 * 32 + (random() % 4 == 0 ? random() % 32 : 0);
            // Both disks start with the same bytes. These are random and not encoded from
            // anything, which is enough, as the two containers only have to agree. A start of 3 *
            // 32 + 5 = 101 bytes has a cut last block.
            referenceDisk.m_data = RandomBytes(random, initial);
            bulkDisk.m_data = referenceDisk.m_data;

            COXCryptFile reference, bulk;
            // The reference converts block by block on the scalar path; its counterpart differs in
            // both settings, and everything else is kept equal.
            reference.SetBulkConversion(false);
            ASSERT_TRUE(reference.GetCryptor().SetPath(CipherPath::Scalar));
            ASSERT_TRUE(bulk.GetCryptor().SetPath(path));
            reference.Attach(referenceDisk, CFile::modeReadWrite);
            bulk.Attach(bulkDisk, CFile::modeReadWrite);
            reference.SetKey(key.data());
            bulk.SetKey(key.data());

            auto length = [&]() -> size_t {
                switch (random() % 8) {
                    case 0:
                        return random() % 12000;
                    case 1:
                        return random() % 300;
                    case 2:
                        return random() % 200 * 32;  // ends on a block boundary
                    default:
                        // Five of eight lengths are below 40, so that many operations stay within
                        // a block or just cross its border, where the buffer and the bulk code
                        // meet.
                        return random() % 40;
                }
            };
            for (int op = 0; op < 30; ++op) {
                SCOPED_TRACE(testing::Message() << "operation " << op);
                switch (random() % 10) {
                    case 0:
                    case 1:
                    case 2: {
                        Bytes data = RandomBytes(random, length());
                        // The results are compared with each other and not with true: the two may
                        // fail, but only together.
                        ASSERT_EQ(reference.Write(data.data(), data.size()), bulk.Write(data.data(), data.size()));
                        break;
                    }
                    case 3:
                    case 4:
                    case 5: {
                        size_t n = length();
                        // Both buffers start as zeros and are compared in full, so bytes written
                        // beyond the count delivered would show as well.
                        Bytes a(n), b(n);
                        size_t gotA = reference.Read(a.data(), n);
                        ASSERT_EQ(gotA, bulk.Read(b.data(), n));
                        ASSERT_EQ(a, b);
                        break;
                    }
                    case 6:
                    case 7:
                    case 8: {
                        auto from = static_cast<CFile::SeekPosition>(random() % 3);
                        // Anywhere, or near the position (back into the block just read or written).
                        int64_t target = random() % 2 ? static_cast<int64_t>(random() % (reference.GetLength() + 100))
                                                      : std::max<int64_t>(0, reference.GetPosition() + 8 -
                                                                                 static_cast<int64_t>(random() % 48));
                        // Turns the chosen absolute target into an offset for the chosen origin:
                        // with a length of 224, a target of 200 from the end becomes -24. Near
                        // targets run from 39 before the position to 8 after it, and others may
                        // lie up to 99 past the end.
                        int64_t base = from == CFile::begin     ? 0
                                       : from == CFile::current ? reference.GetPosition()
                                                                : reference.GetLength();
                        ASSERT_EQ(reference.Seek(target - base, from), bulk.Seek(target - base, from));
                        break;
                    }
                    default:
                        if (random() % 2) {
                            ASSERT_EQ(reference.Flush(), bulk.Flush());
                        } else {
                            // Shortens the file or lengthens it by up to 63 bytes, possibly while
                            // the buffer holds a changed block.
                            int64_t size = static_cast<int64_t>(random() % (reference.GetLength() + 64));
                            ASSERT_EQ(reference.SetLength(size), bulk.SetLength(size));
                        }
                        break;
                }
                ASSERT_EQ(reference.GetPosition(), bulk.GetPosition());
                // Compared after every operation and not just at the end, so the bulk code must
                // also write at the same time as the reference, and a failure names the first
                // operation that differs.
                ASSERT_EQ(referenceDisk.m_data, bulkDisk.m_data);
            }
            // Close writes what is still in the buffers, so the disks have to be compared once
            // more after it.
            ASSERT_EQ(reference.Close(), bulk.Close());
            ASSERT_EQ(referenceDisk.m_data, bulkDisk.m_data);
            // Equal contents could also come from blocks written in another order or twice, so the
            // recorded writes must match too.
            ASSERT_TRUE(referenceDisk.m_writes == bulkDisk.m_writes);
        }
    }
}

}  // namespace
}  // namespace editusr
