// FaultSupport.h - helpers for tests that produce faults for real: the process's open
// descriptors, a snapshot of a directory tree, a watchdog against blocking calls, a
// small mounted file system, and a file size limit that makes writes fail at a byte.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

// The descriptors open in this process, from /proc/self/fd (the listing's own excluded).
inline std::set<int> OpenDescriptors() {
    std::set<int> fds;
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) {
        ADD_FAILURE() << "cannot list /proc/self/fd";
        return fds;
    }
    const int own = ::dirfd(d);
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] != '.') {
            const int fd = std::stoi(entry->d_name);
            if (fd != own) {
                fds.insert(fd);
            }
        }
    }
    ::closedir(d);
    return fds;
}

// Everything observable about a directory tree that a run must not change: each entry's
// kind, permissions, size, inode, modification time, link target and file contents.
// Symbolic links are not followed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    auto describe = [&](const std::filesystem::path& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            return std::string("unreadable");
        }
        std::string text = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) +
                           "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            text += " -> " + std::filesystem::read_symlink(path, error).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            text += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    };
    entries["."] = describe(root);
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        entries[it->path().lexically_relative(root).string()] = describe(it->path());
    }
    return entries;
}

// Notes every open and read of one file (a FIFO, a device node) through inotify, which
// records them as they happen: no waiting is needed to know that nothing touched it.
class TOpenWatch {
  public:
    explicit TOpenWatch(const std::string& path) : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd, 0);
        EXPECT_GE(::inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_ACCESS), 0) << path;
    }
    ~TOpenWatch() { ::close(fd); }
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;

    // True when the file was opened or read since the watch began (or the last call).
    bool Touched() {
        alignas(inotify_event) char events[4096];
        bool touched = false;
        for (ssize_t n; (n = ::read(fd, events, sizeof events)) > 0;) {
            touched = true;
        }
        return touched;
    }

  private:
    int fd;
};

// Ends the test process if the guarded code is still running after `seconds`, so a call
// that blocks (on a FIFO, say) fails the test instead of hanging the suite.
class TWatchdog {
  public:
    explicit TWatchdog(unsigned seconds) {
        std::signal(SIGALRM, [](int) {
            constexpr char Message[] = "\nwatchdog: a call blocked; ending the test\n";
            (void)!::write(STDERR_FILENO, Message, sizeof Message - 1);
            ::_exit(3);
        });
        ::alarm(seconds);
    }
    ~TWatchdog() { ::alarm(0); }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
};

// A small tmpfs mounted at a fresh directory, unmounted again when it goes out of scope.
// Mounting needs privileges that a container may not grant: Mount() then returns
// nullopt and the caller skips with the reason.
class TSmallFileSystem {
  public:
    static std::optional<TSmallFileSystem> Mount(const std::filesystem::path& where, int64_t bytes,
                                                 std::string& why, bool readOnly = false) {
        std::filesystem::create_directories(where);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("pagelark-test", where.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                    options.c_str()) != 0) {
            why = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) + ")";
            return std::nullopt;
        }
        return TSmallFileSystem(where);
    }
    TSmallFileSystem(TSmallFileSystem&& other) noexcept : where(std::exchange(other.where, {})) {}
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(TSmallFileSystem&&) = delete;
    ~TSmallFileSystem() {
        if (!where.empty()) {
            (void)::umount2(where.c_str(), MNT_DETACH);
        }
    }
    const std::filesystem::path& Path() const { return where; }

  private:
    explicit TSmallFileSystem(std::filesystem::path path) : where(std::move(path)) {}
    std::filesystem::path where;
};

// Limits the size of files that this process writes: a write beyond `bytes` fails with
// EFBIG (SIGXFSZ is ignored meanwhile), a real write fault at an exact byte.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(int64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};

} // namespace testsupport
