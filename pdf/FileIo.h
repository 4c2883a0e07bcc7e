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
#include <sys/types.h>
#include <sys/uio.h>
#include <utility>

// What one fstat tells of an open file: its size, whether it is a regular file, and its
// identity (device and inode), which no spelling of its path or link changes.
struct TFileStatus {
    int64_t Size = 0;
    bool Regular = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;

    bool SameFile(const TFileStatus& other) const {
        return Device == other.Device && Inode == other.Inode;
    }
};

// The output while one run of the writer writes it. The writer owns it; the layer fills
// it in CreateOutput and empties it again in FinishOutput or DiscardOutput.
struct TOutput {
    int Fd = -1;                    // where the document is written
    bool Regular = false;           // a regular file: holes of a sparse input stay holes
    bool KernelCopyRefused = false; // copy_file_range was refused for this output
    // Replacing: the document goes to a new file beside the target, renamed over the
    // target once complete. NewName is empty when the target is written in place.
    int FolderFd = -1;      // the folder of the target (links resolved), O_PATH
    std::string NewName;    // the new file's name in that folder
    std::string TargetName; // the target's own name in that folder
    int TargetFd = -1;      // the previous file at the target, held locked; -1 if none
};

class TFileLayer {
  public:
    virtual ~TFileLayer() = default;

    // Opens an existing regular file read-only and takes a shared lock on it without
    // waiting, so a file that another run is writing is refused. Nothing but a regular
    // file is ever opened for reading (a FIFO or device is recognised by its status
    // first), and the open never blocks. `status` is filled from the fstat of the file
    // that was opened. `knownRegular`: the caller has just learnt that `path` names a
    // regular file (plkc from its directory listing), so the layer need not ask before
    // opening it; the type of the file opened is tested all the same. Returns the
    // descriptor, or -1 with nothing left open.
    virtual int OpenForReading(const std::string& path, TFileStatus& status,
                               bool knownRegular = false) = 0;

    // The status of what `path` names, links followed, without opening it. False when
    // nothing is there.
    virtual bool StatusOf(const std::string& path, TFileStatus& status) = 0;

    // Prepares the output at `path` (a symbolic link is followed to the file it finally
    // names, and stays a link). When a regular file is there, it is opened for writing
    // and held with an exclusive lock taken without waiting, and the document goes to a
    // new file created beside it (O_EXCL, a unique name in the same folder, the old
    // file's permission bits and, where allowed, owner and group), exclusively locked
    // too. With no file there, the new file is made with 0666 less the umask. Where
    // renaming cannot work (the target is not a regular file, such as /dev/null or a
    // FIFO with a reader; its folder lets us write the file but not create one beside
    // it; or the folder is append-only, so a new file could be neither renamed nor
    // removed) the target itself is written, after it was locked and emptied.
    // False, with nothing created or changed, when the target is locked by another
    // run, is a directory, or cannot be opened for writing or created.
    virtual bool CreateOutput(const std::string& path, TOutput& output) = 0;

    // Closes the output, checking the close, and renames the new file over the target.
    // False when the close or the rename failed; the new file is then removed. Either
    // way the output holds no descriptor afterwards.
    [[nodiscard]] virtual bool FinishOutput(TOutput& output) = 0;

    // Closes the output and removes the new file, so the target keeps what it held
    // before the run (written in place, it keeps what reached it).
    virtual void DiscardOutput(TOutput& output) = 0;

    // Reads up to `buffer.size()` bytes at `offset`, retrying short counts and EINTR
    // until the buffer is full or the end of the file. Returns the count, or -1.
    virtual int64_t ReadAt(int fd, std::span<std::byte> buffer, int64_t offset) = 0;

    // Writes every byte of the pieces, in order, retrying short counts and EINTR.
    // False when any could not be written.
    virtual bool WriteAll(int fd, std::span<const iovec> pieces) = 0;

    // Appends bytes [from, from + count) of `in` to the output at its current position:
    // copy_file_range where it is offered, else sendfile, else a 61,440-byte buffer;
    // holes of a sparse input stay holes in a regular output. A refusal of
    // copy_file_range is noted in `out`, so later copies do not ask again. False when
    // fewer than `count` bytes could be read or written.
    virtual bool CopyAll(int in, int64_t from, int64_t count, TOutput& out) = 0;

    // Files up to this size may instead be read whole (ReadAt) into the writer's buffer and
    // written together with the object text around them: for small files that costs fewer
    // system calls than a write and a CopyAll. 0: always CopyAll.
    virtual int64_t SmallCopyLimit() const { return 0; }

    // Closes a descriptor from OpenForReading. False when the close reported an error.
    [[nodiscard]] virtual bool Close(int fd) = 0;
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
    ~TFile() { (void)Close(); }

    explicit operator bool() const { return fd >= 0; }
    int Fd() const { return fd; }
    // False when the close reported an error; true when nothing was open.
    [[nodiscard]] bool Close() noexcept {
        return fd < 0 || files->Close(std::exchange(fd, -1));
    }

  private:
    TFileLayer* files;
    int fd;
};

// Retrying forms of the system calls that a signal can interrupt, for the writer and
// anything else that writes files beside it. They need nothing but POSIX.
namespace fileio {

// open(2), retried on EINTR.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);
// openat(2), retried on EINTR.
int OpenAtRetrying(int folderFd, const char* name, int flags, mode_t mode = 0);
// flock(2) with LOCK_NB added, retried on EINTR. True when the lock is held.
bool LockRetrying(int fd, int operation);

// Owns one plain descriptor and closes it when it goes out of scope.
class TDescriptor {
  public:
    explicit TDescriptor(int fd = -1) : fd(fd) {}
    TDescriptor(TDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    TDescriptor& operator=(TDescriptor&& other) noexcept;
    ~TDescriptor();

    explicit operator bool() const { return fd >= 0; }
    int Get() const { return fd; }
    int Release() { return std::exchange(fd, -1); }
    // Closes now; false when the close reported an error.
    [[nodiscard]] bool Close();

  private:
    int fd;
};

} // namespace fileio
