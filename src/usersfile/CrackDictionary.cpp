#include "usersfile/CrackDictionary.h"

// The layout of the dictionary handle (which streams it reads) is in packer.h for cracklib's own use; the
// header declares C functions without saying so.
#define IN_CRACKLIB
extern "C" {
#include <packer.h>
}
#undef IN_CRACKLIB
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace editusr {

namespace {

// The whole of a stream, from its start.
bool ReadWhole(FILE* stream, std::string& bytes) {
    if (std::fseek(stream, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(stream);
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    std::rewind(stream);
    return std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

class CDictionary {
public:
    ~CDictionary() {
        if (m_handle != nullptr) PWClose(m_handle);
    }

    bool Open(const std::string& path, std::string& error) {
        // Checked first: cracklib says why on standard error, and the errno it leaves is not the cause.
        const std::string words = path + ".pwd";
        char mode[] = "r";
        if (::access(words.c_str(), R_OK) != 0 || (m_handle = PWOpen(path.c_str(), mode)) == nullptr) {
            error = "the dictionary " + words + " cannot be read (" + std::strerror(errno != 0 ? errno : EIO) +
                    "; Debian package cracklib-runtime)";
            return false;
        }
        // A dictionary compressed with zlib is read as it is.
        if ((m_handle->flags & PFOR_USEZLIB) == 0 &&
            (!HoldInMemory(m_handle->ifp, m_index) || !HoldInMemory(m_handle->dfp, m_words))) {
            error = "the dictionary " + path + " cannot be read (" + std::strerror(errno != 0 ? errno : EIO) + ")";
            return false;
        }
        // cracklib compares the password with the name and full name of the user running the program:
        // looked up once here, not for each password.
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            m_user = found->pw_name != nullptr ? found->pw_name : "";
            m_gecos = found->pw_gecos != nullptr ? found->pw_gecos : "";
        }
        return true;
    }

    const char* Check(const std::string& password) {
        std::vector<char> text(password.begin(), password.end());
        text.push_back('\0');
        // Given a user (also an unknown one, as empty), cracklib looks none up for each password.
        return FascistLookUser(m_handle, text.data(), m_user.c_str(), m_gecos.c_str());
    }

private:
    // Makes the stream at slot read the same bytes, from memory.
    static bool HoldInMemory(void*& slot, std::string& bytes) {
        auto* stream = static_cast<FILE*>(slot);
        if (stream == nullptr || !ReadWhole(stream, bytes) || bytes.empty()) return false;
        FILE* memory = ::fmemopen(bytes.data(), bytes.size(), "r");
        if (memory == nullptr) return false;
        std::fclose(stream);
        slot = memory;
        return true;
    }

    PWDICT* m_handle = nullptr;
    std::string m_index, m_words;  // what the handle's streams read
    std::string m_user, m_gecos;
};

std::mutex g_mutex;
std::string g_path;
std::unique_ptr<CDictionary> g_open;

// Under g_mutex: the dictionary at path, opened when another one (or none) is.
CDictionary* Opened(const std::string& prefix, std::string& error) {
    const std::string path = prefix.empty() ? GetDefaultCracklibDict() : prefix;
    if (g_open && g_path == path) return g_open.get();
    g_open.reset();  // cracklib takes one at a time
    auto dictionary = std::make_unique<CDictionary>();
    if (!dictionary->Open(path, error)) return nullptr;
    g_open = std::move(dictionary);
    g_path = path;
    return g_open.get();
}

}  // namespace

bool OpenCrackDictionary(const std::string& prefix, std::string& error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Opened(prefix, error) != nullptr;
}

std::optional<std::string> CrackDictionaryCheck(const std::string& prefix, const std::string& password) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string error;
    CDictionary* dictionary = Opened(prefix, error);
    if (dictionary == nullptr) return std::string("error loading dictionary");
    const char* why = dictionary->Check(password);
    if (why == nullptr) return std::nullopt;
    return std::string(why);
}

}  // namespace editusr
