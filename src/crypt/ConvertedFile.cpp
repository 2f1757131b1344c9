#include "crypt/ConvertedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace editusr {

namespace {

// Bytes of file blocks converted at once by the bulk write; a large batch is converted on every core.
constexpr size_t WriteBatchBytes = size_t(4) << 20;

// A bulk read of at least two pieces is read a piece at a time while the other cores convert the
// pieces already read.
constexpr size_t PieceBytes = size_t(1) << 20;

// The progress of a read shared with the converting threads: bytes read, and a flag once reading
// has ended (so the value changes whenever a waiting thread must look again).
constexpr size_t ReadEnded = size_t(1) << (sizeof(size_t) * 8 - 1);

}  // namespace

COXConvertedFile::COXConvertedFile(uint32_t blockSize)
    : m_blockSize(blockSize), m_fileBuffer(blockSize, 0), m_watch(blockSize) {}

COXConvertedFile::~COXConvertedFile() {
    // The conversion of the derived class is gone by now: nothing more can be written.
    m_attached = nullptr;
}

void COXConvertedFile::CloseAttached() {
    if (m_attached != nullptr) Close();
}

bool COXConvertedFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
    Abort();
    bool ok = CFile::Open(path, flags, error);  // calls Abort() again: the state stays reset
    m_open = ok;
    m_writeMode = ok && (flags & (modeWrite | modeReadWrite)) != 0;
    return ok;
}

void COXConvertedFile::Attach(CFile& file, unsigned flags) {
    Abort();
    m_attached = &file;
    m_path = file.GetFilePath();
    m_lastError.Clear();
    m_open = true;
    m_writeMode = (flags & (modeWrite | modeReadWrite)) != 0;
}

void COXConvertedFile::ResetBlock() {
    m_watch.Clear();
    std::fill(m_fileBuffer.begin(), m_fileBuffer.end(), 0);
    m_offset = 0;
    m_blockStart = 0;
    m_loaded = false;
}

void COXConvertedFile::Advance() {
    m_blockStart += m_blockSize;
    m_offset = 0;
    m_watch.Clear();
    m_loaded = false;
}

void COXConvertedFile::ConvertFromFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) ConvertFromFile(source + i * m_blockSize, destination + i * m_blockSize);
}

void COXConvertedFile::ConvertToFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) ConvertToFile(source + i * m_blockSize, destination + i * m_blockSize);
}

void COXConvertedFile::FromFile(const uint8_t* source, uint8_t* destination, size_t count) {
    if (!m_conversion)
        std::memmove(destination, source, count * m_blockSize);
    else if (count == 1)
        ConvertFromFile(source, destination);
    else
        ConvertFromFileBlocks(source, destination, count);
}

void COXConvertedFile::ToFile(const uint8_t* source, uint8_t* destination, size_t count) {
    if (!m_conversion)
        std::memmove(destination, source, count * m_blockSize);
    else if (count == 1)
        ConvertToFile(source, destination);
    else
        ConvertToFileBlocks(source, destination, count);
}

bool COXConvertedFile::Attached(bool ok) {
    if (!ok) m_lastError = m_attached->GetLastError();
    return ok;
}

size_t COXConvertedFile::FileRead(void* buffer, size_t count) {
    if (m_attached == nullptr) return CFile::Read(buffer, count);
    size_t done = m_attached->Read(buffer, count);
    if (done == 0 && m_attached->GetLastError().IsError()) m_lastError = m_attached->GetLastError();
    return done;
}

bool COXConvertedFile::FileWrite(const void* buffer, size_t count) {
    if (m_attached == nullptr) return CFile::Write(buffer, count);
    return Attached(m_attached->Write(buffer, count));
}

bool COXConvertedFile::FileSeek(int64_t position) {
    if (m_attached == nullptr) return CFile::Seek(position, begin) == position;
    return Attached(m_attached->Seek(position, begin) == position);
}

int64_t COXConvertedFile::FileLength() const {
    return m_attached == nullptr ? CFile::GetLength() : m_attached->GetLength();
}

// Writes the current block when some byte of it was written. A block only partly written and not
// loaded takes its other bytes from the file, as far as the file reaches; the rest stay zero.
bool COXConvertedFile::WriteCurrentBlock() {
    if (!m_watch.IsAnyWritten()) return true;
    if (!m_loaded && !m_watch.IsAllWritten()) {
        int64_t length = FileLength();
        if (m_blockStart < length) {
            size_t expected = static_cast<size_t>(std::min<int64_t>(m_blockSize, length - m_blockStart));
            if (!FileSeek(m_blockStart)) return false;
            std::fill(m_fileBuffer.begin(), m_fileBuffer.end(), 0);
            m_lastError.Clear();
            size_t got = FileRead(m_fileBuffer.data(), m_blockSize);
            // A block on disk that cannot be read back would be overwritten with zeros: refuse.
            if (got < expected) return m_lastError.IsError() ? false : Fail(EIO);
            FromFile(m_fileBuffer.data(), m_fileBuffer.data(), 1);
            m_watch.FillUnwritten(m_fileBuffer.data(), static_cast<uint32_t>(got));
        }
    }
    ToFile(m_watch.GetData(), m_fileBuffer.data(), 1);
    if (!FileSeek(m_blockStart) || !FileWrite(m_fileBuffer.data(), m_blockSize)) return false;
    m_watch.ResetMarks();
    m_loaded = true;
    return true;
}

// Makes the block at the position the current one, in plain form. False at the end of the file.
bool COXConvertedFile::LoadBlock() {
    if (!WriteCurrentBlock()) return false;
    if (m_offset == m_blockSize) Advance();
    if (!FileSeek(m_blockStart)) return false;
    std::fill(m_fileBuffer.begin(), m_fileBuffer.end(), 0);
    size_t got = FileRead(m_fileBuffer.data(), m_blockSize);
    if (got == 0) {
        m_watch.Clear();
        m_loaded = false;
        return false;
    }
    FromFile(m_fileBuffer.data(), m_watch.GetData(), 1);
    m_loaded = true;
    return true;
}

// The current block is used up; loads up to count following blocks straight into destination and
// leaves the last of them as the current block, used up. Bytes delivered, 0 at the end of the file.
size_t COXConvertedFile::ReadBlocks(uint8_t* destination, size_t count) {
    if (!WriteCurrentBlock()) return 0;
    Advance();
    // The blocks are read straight into the caller's buffer and converted there.
    if (!FileSeek(m_blockStart)) return 0;
    size_t got = ReadAndConvert(destination, count * m_blockSize);
    if (got == 0) return 0;
    size_t blocks = (got + m_blockSize - 1) / m_blockSize;
    m_blockStart += static_cast<int64_t>((blocks - 1) * m_blockSize);
    std::memcpy(m_watch.GetData(), destination + (blocks - 1) * m_blockSize, m_blockSize);
    m_offset = m_blockSize;
    m_loaded = true;
    return blocks * m_blockSize;
}

// Reads up to `bytes` (whole blocks) from the file into destination and converts the blocks read in
// place, a short last block zero-filled first. Bytes read.
size_t COXConvertedFile::ReadAndConvert(uint8_t* destination, size_t bytes) {
    const size_t pieceBytes = PieceBytes / m_blockSize * m_blockSize;
    auto zeroFillLastBlock = [&](size_t got) {
        std::memset(destination + got, 0, (got + m_blockSize - 1) / m_blockSize * m_blockSize - got);
    };
    const bool large = m_conversion && pieceBytes != 0 && bytes >= 2 * pieceBytes;
    // Asked only for a large read: the answer comes from reading a file of the system.
    const size_t cores = large ? std::min<size_t>(std::thread::hardware_concurrency(), 8) : 1;
    if (cores < 2) {
        const size_t got = FileRead(destination, bytes);
        zeroFillLastBlock(got);
        FromFile(destination, destination, (got + m_blockSize - 1) / m_blockSize);
        return got;
    }

    std::atomic<size_t> progress{0};  // see ReadEnded
    std::atomic<size_t> nextPiece{0};
    auto convertPieces = [&] {
        for (;;) {
            const size_t start = nextPiece.fetch_add(1) * pieceBytes;
            const size_t end = std::min(start + pieceBytes, bytes);
            size_t seen = progress.load(std::memory_order_acquire);
            while ((seen & ReadEnded) == 0 && seen < end) {
                progress.wait(seen, std::memory_order_acquire);
                seen = progress.load(std::memory_order_acquire);
            }
            const size_t read = seen & ~ReadEnded;
            if (start >= read) return;
            FromFile(destination + start, destination + start,
                     (std::min(end, read) - start + m_blockSize - 1) / m_blockSize);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < cores; ++k) {
        try {
            helpers.emplace_back(convertPieces);
        } catch (const std::system_error&) {
            break;  // fewer helpers
        }
    }
    size_t got = 0;
    while (got < bytes) {
        const size_t want = std::min(pieceBytes, bytes - got);
        const size_t read = FileRead(destination + got, want);
        got += read;
        if (read < want) break;
        progress.store(got, std::memory_order_release);
        progress.notify_all();
    }
    zeroFillLastBlock(got);
    progress.store(got | ReadEnded, std::memory_order_release);
    progress.notify_all();
    convertPieces();
    for (std::thread& helper : helpers) helper.join();
    return got;
}

// At the start of a fresh block: writes up to count whole blocks of source, each followed by more
// bytes of the caller. Bytes taken, 0 on an error.
size_t COXConvertedFile::WriteBlocks(const uint8_t* source, size_t count) {
    count = std::min(count, WriteBatchBytes / m_blockSize);
    size_t bytes = count * m_blockSize;
    if (m_writeBatch.size() < bytes) m_writeBatch.resize(bytes);
    ToFile(source, m_writeBatch.data(), count);
    if (!FileSeek(m_blockStart) || !FileWrite(m_writeBatch.data(), bytes)) return 0;
    m_blockStart += static_cast<int64_t>(bytes);
    return bytes;
}

size_t COXConvertedFile::Read(void* buffer, size_t count) {
    if (!m_open) {
        Fail(EBADF);
        return 0;
    }
    if (count == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!m_loaded && !LoadBlock()) return 0;
    size_t done = 0;
    for (;;) {
        size_t take = std::min<size_t>(count - done, m_blockSize - m_offset);
        std::memcpy(out + done, m_watch.GetData() + m_offset, take);
        m_offset += static_cast<uint32_t>(take);
        done += take;
        if (done == count) return done;
        if (m_bulk && count - done >= m_blockSize) {
            size_t got = ReadBlocks(out + done, (count - done) / m_blockSize);
            if (got == 0) return done;
            done += got;
        } else if (!LoadBlock()) {
            return done;
        }
    }
}

bool COXConvertedFile::Write(const void* buffer, size_t count) {
    if (!m_open || !m_writeMode) return Fail(EBADF);
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    for (;;) {
        size_t take = std::min<size_t>(count - done, m_blockSize - m_offset);
        m_watch.Write(m_offset, in + done, static_cast<uint32_t>(take));
        m_offset += static_cast<uint32_t>(take);
        done += take;
        if (done == count) return true;
        // More bytes follow: the current block is complete.
        if (!WriteCurrentBlock()) return false;
        Advance();
        if (m_bulk && count - done > m_blockSize && m_blockSize <= WriteBatchBytes) {
            size_t taken = WriteBlocks(in + done, (count - done - 1) / m_blockSize);
            if (taken == 0) return false;
            done += taken;
        }
    }
}

int64_t COXConvertedFile::Seek(int64_t offset, SeekPosition from) {
    if (!m_open) {
        Fail(EBADF);
        return -1;
    }
    int64_t base = from == begin ? 0 : from == current ? GetPosition() : GetLength();
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        Fail(EINVAL);
        return -1;
    }
    int64_t start = target - target % m_blockSize;
    if (start != m_blockStart) {
        if (!WriteCurrentBlock()) return -1;
        m_watch.Clear();
        m_loaded = false;
        m_blockStart = start;
    }
    m_offset = static_cast<uint32_t>(target - start);
    if (!FileSeek(m_blockStart)) return -1;
    return target;
}

int64_t COXConvertedFile::GetLength() const {
    return m_open ? FileLength() : 0;
}

int64_t COXConvertedFile::GetPosition() const {
    return m_open ? m_blockStart + m_offset : 0;
}

bool COXConvertedFile::SetLength(int64_t length) {
    if (!m_open || !m_writeMode) return Fail(EBADF);
    if (length < 0 || length > INT64_MAX - m_blockSize) return Fail(EINVAL);
    if (!WriteCurrentBlock()) return false;
    int64_t rounded = (length + m_blockSize - 1) / m_blockSize * m_blockSize;
    bool ok = m_attached == nullptr ? CFile::SetLength(rounded) : Attached(m_attached->SetLength(rounded));
    m_loaded = false;  // the current block may have been cut
    return ok;
}

bool COXConvertedFile::Flush() {
    if (!m_open) return Fail(EBADF);
    if (!m_writeMode) return true;
    bool ok = WriteCurrentBlock();
    m_loaded = false;
    if (!ok) return false;
    return m_attached == nullptr ? CFile::Flush() : Attached(m_attached->Flush());
}

bool COXConvertedFile::Close() {
    bool ok = true;
    if (m_open && m_writeMode) ok = Flush();
    if (m_attached == nullptr) ok = CFile::Close() && ok;
    m_attached = nullptr;
    m_open = false;
    m_writeMode = false;
    ResetBlock();
    return ok;
}

void COXConvertedFile::Abort() {
    if (m_attached == nullptr) CFile::Abort();
    m_attached = nullptr;
    m_open = false;
    m_writeMode = false;
    ResetBlock();
}

}  // namespace editusr
