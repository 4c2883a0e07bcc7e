// FileIo.h - the small file layer under the probe and the writer (internal to pdf/).
//
// Everything the core does to the file system goes through TFileLayer, so tests can
// put a layer in its place that fails an open, a read, a write or a copy at any point.
// Handles are plain descriptors; TFile owns one and closes it on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/uio.h>
#include <utility>

class TFileLayer {
  public:
    virtual ~TFileLayer() = default;

    // True only when `path` names an existing regular file (links followed).
    virtual bool IsRegularFile(const std::string& path) = 0;

    // Opens an existing regular file read-only and takes a shared lock on it without
    // waiting, so a file that another run is writing is refused. Never blocks, not
    // even on a FIFO. Returns the descriptor, or -1.
    virtual int OpenForReading(const std::string& path) = 0;

    // Creates the output file, or opens an existing one, takes an exclusive lock without
    // waiting, and only then truncates it to length 0. Returns the descriptor, or -1
    // with nothing created or changed when the file is locked or cannot be opened.
    virtual int CreateOutput(const std::string& path) = 0;

    // Size of an open file in bytes, or -1.
    virtual int64_t Size(int fd) = 0;

    // OpenForReading followed by Size: the descriptor and the file's size, or -1 with
    // nothing left open. The POSIX layer takes the size from the status it reads anyway.
    // `knownRegular`: the caller has just learnt that `path` names a regular file (plkc
    // from its directory listing), so the layer need not ask before opening it; the type
    // of the file that was opened is tested all the same.
    virtual int OpenForReadingSized(const std::string& path, int64_t& size,
                                    [[maybe_unused]] bool knownRegular) {
        const int fd = OpenForReading(path);
        if (fd >= 0) {
            size = Size(fd);
            if (size < 0) {
                Close(fd);
                return -1;
            }
        }
        return fd;
    }

    // Reads up to `buffer.size()` bytes at `offset`, retrying short counts and EINTR
    // until the buffer is full or the end of the file. Returns the count, or -1.
    virtual int64_t ReadAt(int fd, std::span<std::byte> buffer, int64_t offset) = 0;

    // Writes every byte of the pieces, in order. False when any could not be written.
    virtual bool WriteAll(int fd, std::span<const iovec> pieces) = 0;

    // Appends exactly `count` bytes from the start of `in` to `out` (at their current
    // positions): copy_file_range where it is offered, else sendfile, else a 61,440-byte
    // buffer; holes of a sparse input stay holes in a regular output created here.
    // False when fewer than `count` bytes could be read or written.
    virtual bool CopyAll(int in, int out, int64_t count) = 0;

    // Files up to this size may instead be read whole (ReadAt) into the writer's buffer and
    // written together with the object text around them: for small files that costs fewer
    // system calls than a write and a CopyAll. 0: always CopyAll.
    virtual int64_t SmallCopyLimit() const { return 0; }

    virtual void Close(int fd) = 0;
};

// The real layer over POSIX calls.
TFileLayer& PosixFileLayer();

// Owns one descriptor of a layer; closes it when it goes out of scope.
class TFile {
  public:
    TFile(TFileLayer& layer, int fd) : files(&layer), fd(fd) {}
    TFile(TFile&& other) noexcept : files(other.files), fd(std::exchange(other.fd, -1)) {}
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    TFile& operator=(TFile&&) = delete;
    ~TFile() { Close(); }

    explicit operator bool() const { return fd >= 0; }
    int Fd() const { return fd; }
    void Close() noexcept {
        if (fd >= 0) {
            files->Close(std::exchange(fd, -1));
        }
    }

  private:
    TFileLayer* files;
    int fd;
};

// The writer over an explicit file layer; CreatePdfFromImages uses PosixFileLayer().
int32_t CreatePdfFromImagesOn(TFileLayer& files, std::span<const std::string> images,
                              const std::string& outputPath);

// The probe over an explicit file layer.
bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk);
