#pragma once
// A file whose content passes through a block conversion on its way to and from the disk. Callers
// open, read, write, seek and close it as an ordinary file; it keeps one block of plain bytes (the
// watch buffer) and one of file bytes, and converts a block when it is loaded or written. The file
// length is always a whole number of blocks.
//
// Blocks on disk: a block is written when the position leaves it after bytes were written into it
// (a full block only once more bytes follow), on Flush and on Close. An own file destroyed or
// aborted without Close loses the block under construction; whoever wants it written calls Close.
//
// Attached mode: Attach() works on another file that is already open (for instance a CAtomicFile,
// so that a save replaces the target only when it is complete). The attached file stays the
// caller's: the container never closes or aborts it. Close writes the current block, flushes the
// attached file and lets go of it; Abort lets go of it without writing the current block, which is
// how an attached save ends the way an own file destroyed without Close does. A container still
// attached when it is destroyed is closed first (its current block is written).
//
// Bulk Read and Write convert the whole blocks that lie inside the caller's buffer (ConvertFromFileBlocks,
// ConvertToFileBlocks): a read converts them in place, a large one on the other cores while it reads
// on; a write converts them in batches of up to 4 MB, a large batch on every core. The bytes on disk
// and the blocks written are those of the block-by-block rules. SetBulkConversion(false) goes block
// by block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypt/WatchBuffer.h"
#include "platform/File.h"

namespace editusr {

class COXConvertedFile : public CFile {
public:
    explicit COXConvertedFile(uint32_t blockSize);
    // Derived classes close an attached file in their own destructor (CloseAttached), while their
    // conversion still works; one still attached here is let go without writing.
    ~COXConvertedFile() override;

    // Opens a file of its own; the block state starts at offset 0. Write mode with modeWrite or
    // modeReadWrite. Lets go of a file attached before.
    bool Open(const std::u16string& path, unsigned flags, CFileException* error = nullptr) override;
    // Works on file, which is open and stays open and owned by the caller, from its offset 0; flags
    // as for Open (write mode with modeWrite or modeReadWrite; the attached file must allow reading
    // when blocks are only partly overwritten).
    void Attach(CFile& file, unsigned flags);
    CFile* GetAttachedFile() const { return m_attached; }

    // Bytes delivered; fewer at the end of the file, 0 when not open (GetLastError).
    size_t Read(void* buffer, size_t count) override;
    // False when not open for writing or when a block cannot be written (GetLastError).
    bool Write(const void* buffer, size_t count) override;
    // New position, or -1 on an error.
    int64_t Seek(int64_t offset, SeekPosition from) override;
    // Length of the file on disk (whole blocks; the block under construction not counted).
    int64_t GetLength() const override;
    int64_t GetPosition() const override;
    // Writes the current block, then sets the length rounded up to a whole number of blocks.
    bool SetLength(int64_t length) override;
    // In write mode writes the current block and flushes the file to disk.
    bool Flush() override;
    // Flush, then closes an own file or lets go of an attached one.
    bool Close() override;
    // Closes an own file or lets go of an attached one without writing the current block.
    void Abort() override;

    // Open on an own or an attached file (CFile::IsOpen, which this hides, sees only an own handle).
    bool IsOpen() const { return m_open; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    // With conversion off, blocks are stored as they are.
    void SetConversion(bool on) { m_conversion = on; }
    bool GetConversion() const { return m_conversion; }
    void SetBulkConversion(bool on) { m_bulk = on; }
    bool GetBulkConversion() const { return m_bulk; }

protected:
    // One block, file form -> plain form; source and destination may be the same.
    virtual void ConvertFromFile(const uint8_t* source, uint8_t* destination) = 0;
    // One block, plain form -> file form.
    virtual void ConvertToFile(const uint8_t* source, uint8_t* destination) = 0;
    // count consecutive blocks; by default one by one. A read converts in place (source and
    // destination may be the same buffer), and a large read converts different blocks on several
    // threads at once.
    virtual void ConvertFromFileBlocks(const uint8_t* source, uint8_t* destination, size_t count);
    virtual void ConvertToFileBlocks(const uint8_t* source, uint8_t* destination, size_t count);

    // For the destructor of a derived class: Close when a file is attached.
    void CloseAttached();

private:
    void ResetBlock();
    void Advance();
    void FromFile(const uint8_t* source, uint8_t* destination, size_t count);
    void ToFile(const uint8_t* source, uint8_t* destination, size_t count);
    bool WriteCurrentBlock();
    bool LoadBlock();
    size_t ReadBlocks(uint8_t* destination, size_t count);
    size_t ReadAndConvert(uint8_t* destination, size_t bytes);
    size_t WriteBlocks(const uint8_t* source, size_t count);

    // The file underneath: own or attached.
    size_t FileRead(void* buffer, size_t count);
    bool FileWrite(const void* buffer, size_t count);
    bool FileSeek(int64_t position);
    int64_t FileLength() const;
    bool Attached(bool ok);

    bool m_conversion = true;
    uint32_t m_blockSize;
    std::vector<uint8_t> m_fileBuffer;
    std::vector<uint8_t> m_writeBatch;  // the file form of the blocks of one bulk write
    COXWatchBuffer m_watch;
    uint32_t m_offset = 0;     // next byte inside the current block, 0 to block size
    int64_t m_blockStart = 0;  // file offset of the current block
    bool m_loaded = false;     // the watch buffer holds the plain form of the block at m_blockStart
    bool m_open = false;
    bool m_writeMode = false;
    CFile* m_attached = nullptr;
    bool m_bulk = true;
};

}  // namespace editusr
