// Throughput of the block cipher and the encrypted container against a ceiling measured in the same
// run: OpenSSL's MD5 compression rate x 32 / 3 bytes per second (a block of 32 bytes costs three
// compressions). Each cipher benchmark reports its rate as a fraction of that ceiling (of_ceiling).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// The low-level MD5 calls are deprecated in OpenSSL 3; they are exactly the compression to compare with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/md5.h>

#include "crypt/CryptFile.h"
#include "crypt/MDCCryptor.h"
#include "crypt/Md5.h"
#include "platform/Text.h"

namespace editusr {
namespace {

using Clock = std::chrono::steady_clock;

// The same size and seed always give the same bytes. The benchmarks rely on this to get the same
// key or block in separate calls.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// MD5 compressions per second through MD5_Transform, one 64-byte block per call.
double MeasureTransformRate(benchmark::IterationCount rounds) {
    MD5_CTX context;
    MD5_Init(&context);
    std::vector<uint8_t> block = RandomBytes(64, 1);
    auto start = Clock::now();
    for (benchmark::IterationCount i = 0; i < rounds; ++i) {
        // Each call continues from the state the last one left, so the compressions form a chain
        // and none can be dropped or run side by side.
        MD5_Transform(&context, block.data());
        benchmark::DoNotOptimize(context);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(rounds) / seconds;
}

// Zero means not measured yet. Shared by all cipher benchmarks.
double g_ceiling = 0;  // bytes per second

// Measures only if BM_Ceiling_OpenSslMd5Transform has not set the value, for instance because a
// filter left it out. At 15 million compressions per second the ceiling is 15,000,000 x 32 / 3 =
// 160 MB per second.
double Ceiling() {
    if (g_ceiling == 0) g_ceiling = MeasureTransformRate(2000000) * 32 / 3;
    return g_ceiling;
}

// Runs body once per iteration over bytesPerIteration and reports the share of the ceiling.
template <class Body>
void Measure(benchmark::State& state, size_t bytesPerIteration, Body body) {
    // Fetched before the clock starts, as the first call may run two million compressions.
    double ceiling = Ceiling();
    auto start = Clock::now();
    for (auto _ : state) body();
    // Timed with a clock of its own, the same kind the ceiling is measured with, so both sides of
    // the share are wall time. At 80 MB per second against a ceiling of 160, of_ceiling is 0.5.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double bytes = static_cast<double>(state.iterations()) * static_cast<double>(bytesPerIteration);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["of_ceiling"] = bytes / seconds / ceiling;
}

// Registered first, so in a full run the benchmarks after it are compared with this longer
// measurement. The library may call it several times with growing iteration counts; each call
// overwrites g_ceiling and the last one stays.
void BM_Ceiling_OpenSslMd5Transform(benchmark::State& state) {
    MD5_CTX context;
    MD5_Init(&context);
    std::vector<uint8_t> block = RandomBytes(64, 1);
    auto start = Clock::now();
    for (auto _ : state) {
        MD5_Transform(&context, block.data());
        benchmark::DoNotOptimize(context);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double rate = static_cast<double>(state.iterations()) / seconds;
    g_ceiling = rate * 32 / 3;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
    state.counters["compressions_per_s"] = rate;
    state.counters["ceiling_MB_per_s"] = g_ceiling / 1e6;
}
BENCHMARK(BM_Ceiling_OpenSslMd5Transform);

// OpenSSL's digest over a long buffer: its compression loop without a call per block.
void BM_Peer_OpenSslMd5Bulk(benchmark::State& state) {
    // 64 KiB is 1,024 blocks. The digest also compresses one block of padding per call, which the
    // counter below leaves out, a difference of about 0.1 percent.
    std::vector<uint8_t> data = RandomBytes(64 * 1024, 2);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["compressions_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * data.size() / 64), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peer_OpenSslMd5Bulk);

// Uses the same block as the ceiling, and chain carries over from call to call in the same way, so
// the two compression rates can be compared directly.
void BM_Own_Md5Compress(benchmark::State& state) {
    uint32_t chain[4] = {CMd5::InitialState[0], CMd5::InitialState[1], CMd5::InitialState[2], CMd5::InitialState[3]};
    std::vector<uint8_t> block = RandomBytes(64, 1);
    for (auto _ : state) {
        CMd5::Compress(chain, block.data());
        benchmark::DoNotOptimize(chain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
    state.counters["compressions_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Own_Md5Compress);

// Must stay a multiple of 128: BulkBlocks steps by 128 and converts a full batch at each step, so
// any other count would run past the buffers.
constexpr size_t kBlocks = 256;  // 8 KiB per iteration

// Key length and seed match those of the container benchmarks, so all of them work with the same
// key.
COXMDCCryptor MakeCryptor() {
    COXMDCCryptor cryptor;
    std::vector<uint8_t> key = RandomBytes(96, 3);
    cryptor.SetKey(key.data());
    return cryptor;
}

// One call per block of 32 bytes, the counterpart to the batches in BulkBlocks.
void BM_EncodeBlock(benchmark::State& state) {
    COXMDCCryptor cryptor = MakeCryptor();
    std::vector<uint8_t> plain = RandomBytes(kBlocks * 32, 4), file(kBlocks * 32);
    Measure(state, plain.size(), [&] {
        for (size_t i = 0; i < kBlocks; ++i) cryptor.EncodeBlock(plain.data() + 32 * i, file.data() + 32 * i);
        benchmark::DoNotOptimize(file.data());
    });
}
BENCHMARK(BM_EncodeBlock);

// The input is random bytes and not real cipher text; only the speed is measured, and the result
// is not compared with anything.
void BM_DecodeBlock(benchmark::State& state) {
    COXMDCCryptor cryptor = MakeCryptor();
    std::vector<uint8_t> file = RandomBytes(kBlocks * 32, 5), plain(kBlocks * 32);
    Measure(state, file.size(), [&] {
        for (size_t i = 0; i < kBlocks; ++i) cryptor.DecodeBlock(file.data() + 32 * i, plain.data() + 32 * i);
        benchmark::DoNotOptimize(plain.data());
    });
}
BENCHMARK(BM_DecodeBlock);

// The bulk conversion on one path, in batches of 128 blocks as the container uses them.
void BulkBlocks(benchmark::State& state, CipherPath path, bool encode) {
    COXMDCCryptor cryptor = MakeCryptor();
    // A path this processor cannot run is refused here, before any block is converted. The
    // benchmark then shows up as skipped with this message instead of a rate.
    if (!cryptor.SetPath(path)) {
        state.SkipWithError("this processor lacks the instructions");
        return;
    }
    std::vector<uint8_t> in = RandomBytes(kBlocks * 32, 6), out(kBlocks * 32);
    Measure(state, in.size(), [&] {
        // Two batches per iteration, the second starting at byte 32 x 128 = 4096.
        for (size_t i = 0; i < kBlocks; i += 128) {
            if (encode)
                cryptor.EncodeBlocks(in.data() + 32 * i, out.data() + 32 * i, 128);
            else
                cryptor.DecodeBlocks(in.data() + 32 * i, out.data() + 32 * i, 128);
        }
        benchmark::DoNotOptimize(out.data());
    });
}

// All paths are registered on every machine, since whether one can run is only decided inside
// BulkBlocks.
void BM_EncodeBlocks_Scalar(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Scalar, true);
}
void BM_DecodeBlocks_Scalar(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Scalar, false);
}
void BM_EncodeBlocks_Avx2(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Avx2, true);
}
void BM_DecodeBlocks_Avx2(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Avx2, false);
}
void BM_EncodeBlocks_Avx512(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Avx512, true);
}
void BM_DecodeBlocks_Avx512(benchmark::State& state) {
    BulkBlocks(state, CipherPath::Avx512, false);
}
BENCHMARK(BM_EncodeBlocks_Scalar);
BENCHMARK(BM_DecodeBlocks_Scalar);
BENCHMARK(BM_EncodeBlocks_Avx2);
BENCHMARK(BM_DecodeBlocks_Avx2);
BENCHMARK(BM_EncodeBlocks_Avx512);
BENCHMARK(BM_DecodeBlocks_Avx512);

// The container writing and reading a 1 MiB stream in one call, block by block (bulk off) or in
// batches on the widest path.
class TempFile {
public:
    // mkstemp creates the file so that the name is taken. Only the name is needed, so the
    // descriptor is closed and the container opens the file by path.
    TempFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "editusr-bench-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        m_path = pattern;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::u16string Path() const { return Utf8ToUtf16(m_path); }

private:
    std::string m_path;
};

// 1,048,576 bytes, which is 32,768 cipher blocks.
constexpr size_t kStream = 1 << 20;

// The time covers the whole life of a file: opening, setting the key, writing and closing. The
// stream, the key and the file name are prepared outside it. The key must be set before the first
// Write.
void ContainerWrite(benchmark::State& state, bool bulk) {
    TempFile temp;
    std::vector<uint8_t> stream = RandomBytes(kStream, 7), key = RandomBytes(96, 3);
    Measure(state, kStream, [&] {
        COXCryptFile file;
        file.SetBulkConversion(bulk);
        file.Open(temp.Path(), CFile::modeCreate | CFile::modeWrite);
        file.SetKey(key.data());
        file.Write(stream.data(), stream.size());
        file.Close();
    });
}

void ContainerRead(benchmark::State& state, bool bulk) {
    TempFile temp;
    std::vector<uint8_t> stream = RandomBytes(kStream, 7), key = RandomBytes(96, 3), back(kStream);
    {
        // Written once and untimed, with the container's default conversion setting, so both read
        // benchmarks start from the same kind of file.
        COXCryptFile file;
        file.Open(temp.Path(), CFile::modeCreate | CFile::modeWrite);
        file.SetKey(key.data());
        file.Write(stream.data(), stream.size());
        file.Close();
    }
    Measure(state, kStream, [&] {
        COXCryptFile file;
        file.SetBulkConversion(bulk);
        file.Open(temp.Path(), CFile::modeRead);
        file.SetKey(key.data());
        benchmark::DoNotOptimize(file.Read(back.data(), back.size()));
        file.Close();
    });
    // Checks what the last iteration read, outside the timed part, so that a fast but wrong
    // decryption is reported as an error and not as a good rate.
    if (back != stream) state.SkipWithError("read back differs");
}

void BM_ContainerWrite_BlockByBlock(benchmark::State& state) {
    ContainerWrite(state, false);
}
void BM_ContainerWrite_Bulk(benchmark::State& state) {
    ContainerWrite(state, true);
}
void BM_ContainerRead_BlockByBlock(benchmark::State& state) {
    ContainerRead(state, false);
}
void BM_ContainerRead_Bulk(benchmark::State& state) {
    ContainerRead(state, true);
}
// Without UseRealTime the library bases its bytes per second on CPU time, while of_ceiling uses
// wall time. Time spent waiting for the disk therefore lowers only the latter.
BENCHMARK(BM_ContainerWrite_BlockByBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerWrite_Bulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerRead_BlockByBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerRead_Bulk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr

#pragma GCC diagnostic pop

// Supplies main, which runs the registered benchmarks in the order of their registration.
BENCHMARK_MAIN();
