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
        return OpenForReadingSized(path, size, /*knownRegular=*/false);
    }

    int OpenForReadingSized(const std::string& path, int64_t& size, bool knownRegular) override {
        // Only a regular file is opened: opening a FIFO or a device node acts on it (a
        // writer waiting for a reader is released, a tape rewinds on close).
        struct stat st;
        if (!knownRegular && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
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
        kernelCopyRefusedFor.store(-1, std::memory_order_relaxed);
        regularOutput.store(S_ISREG(st.st_mode) ? fd : -1, std::memory_order_relaxed);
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

    // Holes of a sparse input stay holes in a regular output: only the data between them
    // is copied, and the output's position moves over the rest. Each piece of data goes
    // by copy_file_range first (it may share blocks); where that is refused between these
    // two files, by sendfile, which copies inside the kernel to any output; where that is
    // refused too, through a 61,440-byte buffer. A refusal of copy_file_range is remembered
    // for the output until it is closed, so later images do not ask again.
    bool CopyAll(int in, int out, int64_t count) override {
        bool keepHoles = false;
        if (count > 0 && out == regularOutput.load(std::memory_order_relaxed)) {
            struct stat st;
            if (::fstat(in, &st) != 0 || st.st_size < count) {
                return false; // the file is shorter than it was
            }
            keepHoles = st.st_blocks * 512 < count; // fewer blocks than bytes: it has holes
        }
        int64_t done = 0;
        bool endsInHole = false;
        while (done < count) {
            // The next piece: a hole up to the next data (ENXIO: up to the end), or data
            // up to the next hole.
            int64_t dataEnd = count;
            if (keepHoles) {
                const off_t data = ::lseek(in, done, SEEK_DATA);
                const off_t hole = data == done ? ::lseek(in, done, SEEK_HOLE) : data;
                if (data < 0 && errno == ENXIO) {
                    dataEnd = done;
                } else if (data < 0 || hole <= done) {
                    keepHoles = false; // no hole information here: all of it is data
                } else {
                    dataEnd = data > done ? done : std::min<int64_t>(hole, count);
                }
                if (keepHoles && dataEnd == done) {
                    const int64_t holeEnd = data < 0 ? count : std::min<int64_t>(data, count);
                    if (::lseek(out, holeEnd - done, SEEK_CUR) < 0) {
                        return false;
                    }
                    done = holeEnd;
                    endsInHole = true;
                    continue;
                }
            }
            if (!CopyRange(in, out, done, dataEnd)) {
                return false;
            }
            endsInHole = false;
        }
        if (endsInHole) {
            // The size must cover the last hole even if nothing is written after it.
            const off_t end = ::lseek(out, 0, SEEK_CUR);
            if (end < 0 || ::ftruncate(out, end) != 0) {
                return false;
            }
        }
        return true;
    }

    int64_t SmallCopyLimit() const override { return GatheredCopyLimit; }

    void Close(int fd) override {
        for (std::atomic<int>* remembered : {&kernelCopyRefusedFor, &regularOutput}) {
            int expected = fd;
            remembered->compare_exchange_strong(expected, -1);
        }
        ::close(fd);
    }

  private:
    enum class TKernelCopy { Done, Refused, Failed };

    // Copies bytes [done, end) of `in` to the current position of `out`; `done` ends at
    // `end` when this succeeds.
    bool CopyRange(int in, int out, int64_t& done, int64_t end) {
        if (kernelCopyRefusedFor.load(std::memory_order_relaxed) != out) {
            switch (KernelCopy(in, out, done, end, /*useSendfile=*/false)) {
            case TKernelCopy::Done:
                return true;
            case TKernelCopy::Failed:
                return false;
            case TKernelCopy::Refused:
                kernelCopyRefusedFor.store(out, std::memory_order_relaxed);
                break;
            }
        }
        switch (KernelCopy(in, out, done, end, /*useSendfile=*/true)) {
        case TKernelCopy::Done:
            return true;
        case TKernelCopy::Failed:
            return false;
        case TKernelCopy::Refused:
            break;
        }
        if (!CopyThroughBuffer(in, out, done, end)) {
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

    bool CopyThroughBuffer(int in, int out, int64_t from, int64_t end) {
        std::array<std::byte, CopyChunk> chunk;
        while (from < end) {
            auto want = static_cast<size_t>(std::min<int64_t>(end - from, CopyChunk));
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
    // The output last created, when it is a regular file (it can take holes), or -1.
    std::atomic<int> regularOutput{-1};
};

} // namespace

TFileLayer& PosixFileLayer() {
    static TPosixFileLayer layer;
    return layer;
}
