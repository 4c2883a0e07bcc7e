// FuzzDirectory.h - one scratch directory per fuzzing process, in memory where the machine
// offers /dev/shm, removed again when the process ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {

class TScratchDirectory {
  public:
    TScratchDirectory() {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
        if (base == nullptr) {
            base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
        }
        std::string pattern = std::string(base) + "/pagelark-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
    }
    ~TScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }

  private:
    std::string dir;
};

// Replaces the file at `path` with exactly `bytes`.
inline void PutFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) ||
        std::fclose(f) != 0) {
        std::abort();
    }
}

inline std::string GetFile(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::abort();
    }
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        text.append(chunk, n);
    }
    std::fclose(f);
    return text;
}

} // namespace fuzzsupport
