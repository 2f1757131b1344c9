#pragma once
// A file that replaces its target only when it is complete. Open checks that the target can be
// created and written without touching it and starts a temporary file beside it; writes go to the
// temporary file; Close flushes it to disk and renames it over the target, keeping the target's
// permissions. Abort, a failed write or destruction without Close leave the target as it was.

#include <string>

#include "platform/File.h"

namespace editusr {

class CAtomicFile : public CFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;

    // The flags are taken as create + write + exclusive whatever is passed.
    bool Open(const std::u16string& path, unsigned flags = modeCreate | modeWrite | shareExclusive,
              CFileException* error = nullptr) override;
    bool Write(const void* buffer, size_t count) override;
    // Replaces the target with what was written. False (target untouched) when any step failed.
    bool Close() override;
    void Abort() override;

    // Whether the target could be opened for writing now: it exists and is writable, or its folder lets
    // us create it. Nothing is changed on disk.
    static bool CanWrite(const std::u16string& path, CFileException* error = nullptr);

private:
    void RemoveTemporary();
    std::string m_tempPath;
    bool m_writeFailed = false;
};

}  // namespace editusr
