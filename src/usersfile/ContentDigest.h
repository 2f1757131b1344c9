#pragma once
// SHA-256 digests of users files for the audit journal (OpenSSL's libcrypto): of a file, of an open file,
// and the two a save records, each taken on a thread of its own while the save does other work: the file
// it replaces, hashed while the new content is built, and the new content, read along from the written
// file as it is written.

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace editusr {

// SHA-256 of the bytes of the file open at fd, read from its start. 0, or the errno value of a failed read.
int Sha256OfDescriptor(int fd, std::string& hex);
// SHA-256 of the file at path; empty when there is none. 0, or the errno value of a failed open or read.
int Sha256OfFile(const std::string& path, std::string& hex);

// The SHA-256 of the file at a path, taken on a thread of its own from construction on. Result gives it
// when the file there is still the one hashed (same file, size and change time), else hashes it again.
class CEarlyFileDigest {
public:
    explicit CEarlyFileDigest(std::string path);
    ~CEarlyFileDigest();
    CEarlyFileDigest(const CEarlyFileDigest&) = delete;
    CEarlyFileDigest& operator=(const CEarlyFileDigest&) = delete;

    // The digest of the file at path now (empty when there is none): 0, or the errno value of a failure.
    int Result(const std::string& path, std::string& hex);

private:
    void Run();

    std::string m_path;
    std::thread m_thread;
    // Written by the thread, read after it is joined.
    int m_error = 0;
    std::string m_hex;
    std::optional<struct stat> m_hashed;  // the file hashed, when it was the same before and after
};

// The SHA-256 of the content a save writes, read along from the written file on a thread of its own as
// the writer says how far the content is complete, so the save need not read it all once it is written.
class CWrittenDigest {
public:
    CWrittenDigest() = default;
    ~CWrittenDigest();
    CWrittenDigest(const CWrittenDigest&) = delete;
    CWrittenDigest& operator=(const CWrittenDigest&) = delete;

    // The content of the file open at fd is complete from its start up to end; end < 0: a write went back
    // over content written before, so what was read along no longer counts.
    void Written(int fd, int64_t end);
    // The digest of the whole content of the file open at fd, once the writer is done: what was read along
    // when it covers the file as it is, else read now. 0, or the errno value of a failed read.
    int Finish(int fd, std::string& hex);

private:
    void Run();
    void Stop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    int m_fd = -1;  // the thread's own descriptor of the written file
    int64_t m_complete = 0;
    bool m_outOfOrder = false;  // also: the thread could not start, or a read failed
    bool m_finishing = false;
    bool m_stop = false;
    // Written by the thread, read after it is joined.
    int64_t m_read = 0;
    std::string m_hex;
};

}  // namespace editusr
