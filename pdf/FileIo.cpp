// FileIo.cpp - the POSIX file layer: advisory locks, exact reads and writes, kernel copy.
#include "FileIo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t CopyChunk = 61440; // bytes per read when the kernel's copy is refused
// One kernel copy call moves at most this much (sendfile's own limit is just below 2 GiB).
constexpr int64_t MaxKernelCopy = 1 << 30;
// A file this small goes through the writer's buffer in one read (see SmallCopyLimit).
constexpr int64_t GatheredCopyLimit = static_cast<int64_t>(CopyChunk);

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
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

// Errors of copy_file_range and sendfile that mean "not between these two files": a
// slower way may still work. Anything else (ENOSPC, EIO, ...) is a real failure.
bool KernelCopyRefused(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

class TPosixFileLayer final : public TFileLayer {
  public:
    bool IsRegularFile(const std::string& path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    int OpenForReading(const std::string& path) override {
        int64_t size = 0;
        return OpenForReadingSized(path, size);
    }

    int OpenForReadingSized(const std::string& path, int64_t& size) override {
        // Only a regular file is opened: opening a FIFO or a device node acts on it (a
        // writer waiting for a reader is released, a tape rewinds on close).
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return -1;
        }
        // O_NONBLOCK: opening a FIFO that was swapped in must not wait for a writer.
        int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return -1;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !LockRetrying(fd, LOCK_SH)) {
            ::close(fd);
            return -1;
        }
        size = st.st_size;
        return fd;
    }

    int CreateOutput(const std::string& path) override {
        // No O_TRUNC: the file is emptied only once the exclusive lock is ours, so a
        // run that finds the output busy leaves it exactly as it was.
        int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                              0666);
        if (fd < 0) {
            return -1;
        }
        // A file that is already empty is not truncated again: on ext4 a truncation to 0
        // makes the close that follows start writing the whole new file to disk at once.
        struct stat st;
        if (!LockRetrying(fd, LOCK_EX) || ::fstat(fd, &st) != 0 ||
            (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
            ::close(fd);
            return -1;
        }
        // Writes block normally from here on (a pipe or FIFO with a reader).
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int64_t Size(int fd) override {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            return -1;
        }
        return st.st_size;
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

    // copy_file_range first (it may share blocks); where it is refused between these two
    // files, sendfile, which copies inside the kernel to any output; where that is refused
    // too, a 61,440-byte buffer. A refusal is remembered for the output until it is closed
    // or a new one is created, so later images do not ask again.
    bool CopyAll(int in, int out, int64_t count) override {
        int64_t done = 0;
        if (kernelCopyRefusedFor.load(std::memory_order_relaxed) != out) {
            switch (KernelCopy(in, out, done, count, /*useSendfile=*/false)) {
            case TKernelCopy::Done:
                return true;
            case TKernelCopy::Failed:
                return false;
            case TKernelCopy::Refused:
                kernelCopyRefusedFor.store(out, std::memory_order_relaxed);
                break;
            }
        }
        switch (KernelCopy(in, out, done, count, /*useSendfile=*/true)) {
        case TKernelCopy::Done:
            return true;
        case TKernelCopy::Failed:
            return false;
        case TKernelCopy::Refused:
            break;
        }
        return CopyThroughBuffer(in, out, done, count);
    }

    int64_t SmallCopyLimit() const override { return GatheredCopyLimit; }

    void Close(int fd) override {
        int expected = fd;
        kernelCopyRefusedFor.compare_exchange_strong(expected, -1);
        ::close(fd);
    }

  private:
    enum class TKernelCopy { Done, Refused, Failed };

    // Copies bytes [done, count) of `in` to the current position of `out` with
    // copy_file_range or sendfile, advancing `done`. Refused: that call does not work
    // between these files and nothing was copied by this attempt.
    static TKernelCopy KernelCopy(int in, int out, int64_t& done, int64_t count, bool useSendfile) {
        while (done < count) {
            auto want = static_cast<size_t>(std::min<int64_t>(count - done, MaxKernelCopy));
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

    bool CopyThroughBuffer(int in, int out, int64_t from, int64_t count) {
        std::array<std::byte, CopyChunk> chunk;
        while (from < count) {
            auto want = static_cast<size_t>(std::min<int64_t>(count - from, CopyChunk));
            int64_t got = ReadAt(in, std::span(chunk.data(), want), from);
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

    // The output whose descriptor refused copy_file_range, or -1.
    std::atomic<int> kernelCopyRefusedFor{-1};
};

} // namespace

TFileLayer& PosixFileLayer() {
    static TPosixFileLayer layer;
    return layer;
}
