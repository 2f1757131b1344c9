#pragma once
// A file that replaces its target only when it is complete. Open checks that the target can be
// created and written without touching it, takes the lock the share mode calls for on an existing
// target and starts a temporary file beside it; writes go to the temporary file; Close flushes it
// to disk and renames it over the target. Abort, a failed write or destruction without Close leave
// the target as it was and remove the temporary file.
//
// The save replaces only what it should: a symbolic link is followed to the file it names (a
// dangling one to the path it holds), anything but a regular file is refused, and a replaced file
// keeps its mode, owner and group. On Linux the temporary file has no name until it is complete, so
// a save killed part-way leaves nothing behind.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileIdentity.h"

namespace editusr {

// What a save checks and records beyond the plain replace.
struct CReplaceGuard {
    // The file the target must still be when it is replaced (checked under the lock, just before the
    // rename); when it is not, Close fails with ChangedOnDisk and nothing changes.
    std::optional<CFileIdentity> expected;
    // The target is locked already, through this open file of the caller's: no lock of its own is taken.
    const CFile* heldLock = nullptr;
    // Close records the identity of the file it wrote (WrittenIdentity).
    bool recordIdentity = false;
    // The content is for its owner only (passwords in clear): a replaced file too gets the new-file
    // mode less the umask, instead of the mode it had. Owner and group are kept all the same.
    bool ownerOnly = false;
    // Called under the lock once the new content is complete, just before it replaces the target (the
    // content is flushed to stable storage meanwhile, and is there before the replace): with a descriptor of the content written (read it with pread) and the target's
    // path (which may not exist yet). A non-zero result (an errno value) stops the save: Close fails with
    // AuditNotWritten and the target is left as it was. Its work is done when the callback returns.
    std::function<int(int written, const std::string& target)> beforeReplace;
    // Told as the content is written, a few megabytes at a time: with a descriptor of the content and how
    // far from its start it is complete (read it with pread up to there, on another thread, say), or -1
    // once a write went back over content written before.
    std::function<void(int written, int64_t completeUpTo)> afterWrite;
};

class CAtomicFile : public CFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;

    // Create + write whatever is passed; the share bits choose the lock taken on an existing target
    // (exclusive by default), which another program's lock refuses with a sharing violation.
    bool Open(const std::u16string& path, unsigned flags = modeCreate | modeWrite | shareExclusive,
              CFileException* error = nullptr) override;
    bool Write(const void* buffer, size_t count) override;
    // Replaces the target with what was written. False (target untouched) when any step failed.
    bool Close() override;
    void Abort() override;

    // Permissions of a file that does not exist yet, less the umask (0666 unless set).
    void SetNewFileMode(unsigned mode) { m_newFileMode = mode; }
    // Set before Open: what the save checks and records beyond the plain replace.
    void SetGuard(const CReplaceGuard& guard) { m_guard = guard; }
    // After a successful Close with the guard's recordIdentity: the file as written, to tell later changes by
    // others from it.
    const std::optional<CFileIdentity>& WrittenIdentity() const { return m_written; }

    // Whether the target could be opened for writing now: it is a regular file that is writable and
    // not locked by another program, or its folder lets us create it. Nothing is changed on disk.
    // A target locked already through heldLock is not locked again.
    static bool CanWrite(const std::u16string& path, CFileException* error = nullptr, const CFile* heldLock = nullptr);
    // Removes the temporary files that saves of target killed between naming the temporary and the
    // rename left beside it (".NAME." and six letters or digits, regular files only). Only safe while
    // holding a lock on the target that saves take. Returns the names removed.
    static std::vector<std::string> RemoveLeftovers(const std::string& target);
    // The leftovers the last Open removed (it does under the target's lock).
    const std::vector<std::string>& RemovedLeftovers() const { return m_leftovers; }
    // The file a save to path writes: path with symbolic links of its last part followed.
    static std::string ResolveTarget(const std::string& path);

private:
    bool LinkTemporary();
    // Flushes the content to stable storage and, meanwhile, runs the guard's beforeReplace. False (the
    // error set) when either failed.
    bool SyncAndRunBeforeReplace();
    // Whether the target is still the expected file (always, when none is expected).
    bool TargetAsExpected() const;
    // Write, telling the guard's afterWrite how far the content is complete.
    bool WriteTold(const char* bytes, size_t count);
    void RemoveTemporary();
    void ReleaseTarget();
    std::string m_targetPath;  // the file replaced: m_nativePath with links followed
    std::string m_tempPath;    // a named temporary file, when there is one
    bool m_unnamed = false;    // m_fd is an O_TMPFILE that gets a name only when complete
    int m_targetFd = -1;       // the existing target, holding the lock until it is replaced
    unsigned m_newFileMode = 0666;
    bool m_writeFailed = false;
    int64_t m_inOrderEnd = 0;  // how far the content was written in order, -1 once it was not
    CReplaceGuard m_guard;
    std::optional<CFileIdentity> m_written;
    std::vector<std::string> m_leftovers;
};

}  // namespace editusr
