// FuzzDirectory.h - one scratch directory per fuzzing process, in memory where the machine
// offers /dev/shm, removed again when the process ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/falloc.h>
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

// Like PutFile, then turns every 4096-byte block of zeros into a hole, so copies meet
// sparse files as well (where the file system can punch holes).
inline void PutSparseFile(const std::string& path, std::span<const uint8_t> bytes) {
    PutFile(path, bytes);
    constexpr size_t Block = 4096;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    for (size_t at = 0; fd >= 0 && at + Block <= bytes.size(); at += Block) {
        const auto block = bytes.subspan(at, Block);
        if (std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; })) {
            (void)::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                              static_cast<off_t>(at), Block);
        }
    }
    if (fd >= 0) {
        ::close(fd);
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
