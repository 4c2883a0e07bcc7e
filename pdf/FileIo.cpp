// FileIo.cpp - the POSIX file layer: advisory locks, exact reads and writes, kernel copy,
// and an output that replaces its target only once complete.
#include "FileIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenAtRetrying(int folderFd, const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::openat(folderFd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockRetrying(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

TDescriptor& TDescriptor::operator=(TDescriptor&& other) noexcept {
    if (this != &other) {
        (void)Close();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

TDescriptor::~TDescriptor() {
    (void)Close();
}

bool TDescriptor::Close() {
    // Not retried: on Linux the descriptor is released even when close reports an error,
    // and any error (EINTR included) may mean that written data did not reach the file.
    return fd < 0 || ::close(std::exchange(fd, -1)) == 0;
}

} // namespace fileio

namespace {

using fileio::LockRetrying;
using fileio::OpenAtRetrying;
using fileio::OpenRetrying;
using fileio::TDescriptor;

constexpr size_t CopyChunk = 61440; // bytes per read when the kernel's copy is refused
// One kernel copy call moves at most this much (sendfile's own limit is just below 2 GiB).
constexpr int64_t MaxKernelCopy = 1 << 30;
// A file this small goes through the writer's buffer in one read (see SmallCopyLimit).
constexpr int64_t GatheredCopyLimit = static_cast<int64_t>(CopyChunk);
constexpr int MaxLinkHops = 40;          // as the kernel's own limit (ELOOP)
constexpr size_t MaxKeptNameLength = 200; // of the target's name, in the new file's name
constexpr int MaxNameTries = 100;

// Errors of copy_file_range and sendfile that mean "not between these two files": a
// slower way may still work. Anything else (ENOSPC, EIO, EFBIG, ...) is a real failure.
bool KernelCopyRefused(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

TFileStatus StatusFrom(const struct stat& st) {
    return {st.st_size, S_ISREG(st.st_mode), static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino)};
}

// Follows symbolic links from `path` to the name that finally stands for the file (it
// need not exist: a dangling link names the file to create). False on a loop.
bool ResolveLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hops = 0; hops <= MaxLinkHops; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = std::move(current);
            return true;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            return false; // gone or changed meanwhile
        }
        link.resize(static_cast<size_t>(length));
        const size_t slash = current.rfind('/');
        if (link.starts_with('/') || slash == std::string::npos) {
            current = std::move(link);
        } else {
            current.resize(slash + 1);
            current += link;
        }
    }
    return false;
}

// A name for the new file beside `target`: hidden, recognisably the target's, unique.
std::string NewFileName(const std::string& target, int attempt) {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30 ^
               static_cast<uint64_t>(::getpid()) << 40 ^ static_cast<uint64_t>(attempt);
    }
    constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string name(1, '.');
    name.append(target, 0, MaxKeptNameLength).append(".pagelark-");
    for (int i = 0; i < 8; ++i, bits >>= 5) {
        name.push_back(Digits[bits & 31]);
    }
    return name;
}

// Creates the new file in `folderFd` under a fresh name and locks it. `previous`: the
// status of the file it will replace, whose owner, group and permission bits it takes
// (it is made 0600 until then, so nobody else can open it in between); null: a new
// document, made 0666 less the umask. Returns the descriptor, or -1 with errno set and
// nothing left behind.
int CreateBeside(int folderFd, const std::string& target, const struct stat* previous,
                 std::string& newName) {
    for (int attempt = 0; attempt < MaxNameTries; ++attempt) {
        newName = NewFileName(target, attempt);
        TDescriptor fd(OpenAtRetrying(folderFd, newName.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                      previous != nullptr ? 0600 : 0666));
        if (!fd) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        bool ready = LockRetrying(fd.Get(), LOCK_EX);
        if (ready && previous != nullptr) {
            // Set-user and set-group bits only where the owner and group came along.
            const bool owned = ::fchown(fd.Get(), previous->st_uid, previous->st_gid) == 0;
            ready = ::fchmod(fd.Get(), previous->st_mode & (owned ? 07777 : 0777)) == 0;
        }
        if (!ready) {
            (void)fd.Close();
            ::unlinkat(folderFd, newName.c_str(), 0);
            errno = EIO; // not a refusal of the folder: do not fall back to writing in place
            return -1;
        }
        return fd.Release();
    }
    errno = EEXIST;
    return -1;
}

// The target itself becomes the output: emptied (a regular file that is not yet empty)
// and switched to blocking writes (a pipe or FIFO with a reader).
bool WriteInPlace(TDescriptor target, const struct stat& st, TOutput& output) {
    // A file that is already empty is not truncated again: on ext4 a truncation to 0
    // makes the close that follows start writing the whole new file to disk at once.
    if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(target.Get(), 0) != 0) {
        return false;
    }
    const int flags = ::fcntl(target.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(target.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    output.Regular = S_ISREG(st.st_mode);
    output.Fd = target.Release();
    return true;
}

// True when the folder at `folder` is append-only or immutable (chattr +a, +i): a file
// made in it could be neither renamed nor removed again. False when that cannot be told.
bool FolderKeepsItsNames(const std::string& folder) {
    TDescriptor fd(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    return fd && ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// The target in a folder that keeps its names: an existing file is written in place, a
// new one is made there under its own name (it could not be removed after a failure).
bool WriteInPlaceWithin(int folderFd, const std::string& name, TDescriptor previous,
                        const struct stat& st, TOutput& output) {
    if (previous) {
        return WriteInPlace(std::move(previous), st, output);
    }
    TDescriptor created(OpenAtRetrying(folderFd, name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    struct stat fresh{};
    if (!created || !LockRetrying(created.Get(), LOCK_EX) || ::fstat(created.Get(), &fresh) != 0) {
        return false;
    }
    return WriteInPlace(std::move(created), fresh, output);
}

// Closes what `output` holds besides its descriptor and clears it.
void ReleaseOutput(TOutput& output) {
    for (int* fd : {&output.TargetFd, &output.FolderFd}) {
        if (*fd >= 0) {
            ::close(std::exchange(*fd, -1));
        }
    }
    output = TOutput{};
}

class TPosixFileLayer final : public TFileLayer {
  public:
    int OpenForReading(const std::string& path, TFileStatus& status, bool knownRegular) override {
        // Only a regular file is opened: opening a FIFO or a device node acts on it (a
        // writer waiting for a reader is released, a tape rewinds on close).
        struct stat st;
        if (!knownRegular && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
            return -1;
        }
        // O_NONBLOCK: opening a FIFO that was swapped in must not wait for a writer.
        TDescriptor fd(OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            !LockRetrying(fd.Get(), LOCK_SH)) {
            return -1;
        }
        status = StatusFrom(st);
        return fd.Release();
    }

    bool StatusOf(const std::string& path, TFileStatus& status) override {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            return false;
        }
        status = StatusFrom(st);
        return true;
    }

    bool CreateOutput(const std::string& path, TOutput& output) override {
        std::string target;
        if (!ResolveLinks(path, target)) {
            return false;
        }
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : target.substr(0, slash);
        std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        TDescriptor folderFd(OpenRetrying(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (name.empty() || !folderFd) {
            return false;
        }
        // The previous file, opened for writing (so one we may not write is refused as it
        // always was) and locked, but not emptied: a busy output stays as it is.
        TDescriptor previous(OpenAtRetrying(folderFd.Get(), name.c_str(),
                                            O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                                O_NOFOLLOW));
        struct stat st{};
        if (!previous ? errno != ENOENT
                      : !LockRetrying(previous.Get(), LOCK_EX) || ::fstat(previous.Get(), &st) != 0) {
            return false;
        }
        if (previous && !S_ISREG(st.st_mode)) {
            return WriteInPlace(std::move(previous), st, output);
        }
        if (FolderKeepsItsNames(folder)) {
            return WriteInPlaceWithin(folderFd.Get(), name, std::move(previous), st, output);
        }
        std::string newName;
        TDescriptor created(CreateBeside(folderFd.Get(), name, previous ? &st : nullptr, newName));
        if (!created) {
            const bool folderRefused = errno == EACCES || errno == EPERM || errno == EROFS;
            return previous && folderRefused && WriteInPlace(std::move(previous), st, output);
        }
        output.Fd = created.Release();
        output.Regular = true;
        output.FolderFd = folderFd.Release();
        output.NewName = std::move(newName);
        output.TargetName = std::move(name);
        output.TargetFd = previous.Release();
        return true;
    }

    bool FinishOutput(TOutput& output) override {
        TDescriptor fd(std::exchange(output.Fd, -1));
        bool done = fd.Close();
        if (!output.NewName.empty()) {
            done = done && ::renameat(output.FolderFd, output.NewName.c_str(), output.FolderFd,
                                      output.TargetName.c_str()) == 0;
            if (!done) {
                ::unlinkat(output.FolderFd, output.NewName.c_str(), 0);
            }
        }
        ReleaseOutput(output);
        return done;
    }

    void DiscardOutput(TOutput& output) override {
        TDescriptor fd(std::exchange(output.Fd, -1));
        (void)fd.Close();
        if (!output.NewName.empty()) {
            ::unlinkat(output.FolderFd, output.NewName.c_str(), 0);
        }
        ReleaseOutput(output);
    }

    int64_t ReadAt(int fd, std::span<std::byte> buffer, int64_t offset) override {
        size_t done = 0;
        while (done < buffer.size()) {
            ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -1;
            }
            if (n == 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(done);
    }

    bool WriteAll(int fd, std::span<const iovec> pieces) override {
        std::array<iovec, 64> batch; // writev may change its array; the caller's stays intact
        while (!pieces.empty()) {
            size_t count = std::min(pieces.size(), batch.size());
            std::copy_n(pieces.begin(), count, batch.begin());
            if (!WriteVector(fd, batch.data(), count)) {
                return false;
            }
            pieces = pieces.subspan(count);
        }
        return true;
    }

    // Holes of a sparse input stay holes in a regular output: only the data between them
    // is copied, and the output's position moves over the rest. Each piece of data goes
    // by copy_file_range first (it may share blocks); where that is refused between these
    // two files, by sendfile, which copies inside the kernel to any output; where that is
    // refused too, through a 61,440-byte buffer.
    bool CopyAll(int in, int64_t from, int64_t count, TOutput& out) override {
        const int64_t end = from + count;
        bool keepHoles = false;
        if (count > 0 && out.Regular) {
            struct stat st;
            if (::fstat(in, &st) != 0 || st.st_size < end) {
                return false; // the file is shorter than it was
            }
            keepHoles = st.st_blocks * 512 < st.st_size; // fewer blocks than bytes: holes
        }
        int64_t done = from;
        bool endsInHole = false;
        while (done < end) {
            const int64_t dataEnd = keepHoles ? NextData(in, done, end, keepHoles) : end;
            if (keepHoles && dataEnd == done) {
                const int64_t holeEnd = HoleEnd(in, done, end);
                if (::lseek(out.Fd, holeEnd - done, SEEK_CUR) < 0) {
                    return false;
                }
                done = holeEnd;
                endsInHole = true;
                continue;
            }
            if (!CopyRange(in, out, done, dataEnd)) {
                return false;
            }
            endsInHole = false;
        }
        if (endsInHole) {
            // The size must cover the last hole even if nothing is written after it.
            const off_t at = ::lseek(out.Fd, 0, SEEK_CUR);
            if (at < 0 || ::ftruncate(out.Fd, at) != 0) {
                return false;
            }
        }
        return true;
    }

    int64_t SmallCopyLimit() const override { return GatheredCopyLimit; }

    bool Close(int fd) override { return TDescriptor(fd).Close(); }

  private:
    enum class TKernelCopy { Done, Refused, Failed };

    // Where the data that starts at `done` ends (at most `end`); `done` itself when a
    // hole starts there. Clears `keepHoles` where the file system tells nothing of holes.
    static int64_t NextData(int in, int64_t done, int64_t end, bool& keepHoles) {
        const off_t data = ::lseek(in, done, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                return done; // only a hole up to the end of the file
            }
            keepHoles = false;
            return end;
        }
        if (data > done) {
            return done;
        }
        const off_t hole = ::lseek(in, done, SEEK_HOLE);
        if (hole <= done) {
            keepHoles = false;
            return end;
        }
        return std::min<int64_t>(hole, end);
    }

    // The end of the hole that starts at `done`: the next data, or `end`.
    static int64_t HoleEnd(int in, int64_t done, int64_t end) {
        const off_t data = ::lseek(in, done, SEEK_DATA);
        return data < 0 ? end : std::min<int64_t>(data, end);
    }

    // Copies bytes [done, end) of `in` to the current position of the output; `done`
    // ends at `end` when this succeeds.
    static bool CopyRange(int in, TOutput& out, int64_t& done, int64_t end) {
        if (!out.KernelCopyRefused) {
            switch (KernelCopy(in, out.Fd, done, end, /*useSendfile=*/false)) {
            case TKernelCopy::Done:
                return true;
            case TKernelCopy::Failed:
                return false;
            case TKernelCopy::Refused:
                out.KernelCopyRefused = true;
                break;
            }
        }
        switch (KernelCopy(in, out.Fd, done, end, /*useSendfile=*/true)) {
        case TKernelCopy::Done:
            return true;
        case TKernelCopy::Failed:
            return false;
        case TKernelCopy::Refused:
            break;
        }
        if (!CopyThroughBuffer(in, out.Fd, done, end)) {
            return false;
        }
        done = end;
        return true;
    }

    // Copies bytes [done, end) of `in` to the current position of `out` with
    // copy_file_range or sendfile, advancing `done`. Refused: that call does not work
    // between these files; `done` tells how far the copy got before.
    static TKernelCopy KernelCopy(int in, int out, int64_t& done, int64_t end, bool useSendfile) {
        while (done < end) {
            auto want = static_cast<size_t>(std::min<int64_t>(end - done, MaxKernelCopy));
            loff_t offset = done;
            ssize_t n = useSendfile ? ::sendfile(out, in, &offset, want)
                                    : ::copy_file_range(in, &offset, out, nullptr, want, 0);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n == 0) {
                return TKernelCopy::Failed; // the file is shorter than it was
            }
            if (errno == EINTR) {
                continue;
            }
            return KernelCopyRefused(errno) ? TKernelCopy::Refused : TKernelCopy::Failed;
        }
        return TKernelCopy::Done;
    }

    // writev until every byte of iov[0..count) is out; retries short counts and EINTR.
    static bool WriteVector(int fd, iovec* iov, size_t count) {
        while (count > 0) {
            ssize_t n = ::writev(fd, iov, static_cast<int>(count));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            auto left = static_cast<size_t>(n);
            while (count > 0 && left >= iov->iov_len) {
                left -= iov->iov_len;
                ++iov;
                --count;
            }
            if (count > 0) {
                iov->iov_base = static_cast<char*>(iov->iov_base) + left;
                iov->iov_len -= left;
            }
        }
        return true;
    }

    static bool CopyThroughBuffer(int in, int out, int64_t from, int64_t end) {
        std::array<std::byte, CopyChunk> chunk;
        while (from < end) {
            auto want = static_cast<size_t>(std::min<int64_t>(end - from, CopyChunk));
            int64_t got = PosixFileLayer().ReadAt(in, std::span(chunk.data(), want), from);
            if (got != static_cast<int64_t>(want)) {
                return false;
            }
            iovec piece{chunk.data(), want};
            if (!WriteVector(out, &piece, 1)) {
                return false;
            }
            from += got;
        }
        return true;
    }
};

} // namespace

TFileLayer& PosixFileLayer() {
    static TPosixFileLayer layer;
    return layer;
}
