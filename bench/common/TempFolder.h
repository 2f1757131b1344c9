#pragma once
// A fresh folder in the temporary directory for a benchmark's files, removed with them at the end.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace editusr::bench {

struct TempFolder {
    std::filesystem::path path;

    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace editusr::bench
