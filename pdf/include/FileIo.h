// FileIo.h - the file layer under the probe, the writer and the desktop's list file.
//
// One concrete class decides how files are opened for reading and how an output replaces
// what was at its path. It makes its system calls through TSystemCalls, so tests and
// fuzzers put faults below it (a failing close, a full file system, a file swapped at a
// chosen moment) and the policy itself is what they test.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>
#include <utility>

class TSystemCalls; // SystemCalls.h, the core's own

// What one fstat tells of an open file.
struct TFileStatus {
    int64_t Size = 0;
    bool Regular = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t ChangeTime = 0; // status change time in nanoseconds since the epoch

    // The same file, by any name or link.
    bool SameFile(const TFileStatus& other) const {
        return Device == other.Device && Inode == other.Inode;
    }
    // The same file, and nothing has changed its size or status since: a file freed and a
    // new one made with the same inode number is not the same, nor one rewritten in place.
    bool SameUnchanged(const TFileStatus& other) const {
        return SameFile(other) && Size == other.Size && ChangeTime == other.ChangeTime;
    }
};

// How an output reaches its path.
enum class TOutputMode {
    Replace, // a new file that takes the target's place by rename once complete
    InPlace, // the target itself is written (the previous content is lost on failure)
};

struct TOutputState;

// One output while it is written. TFileLayer fills it in CreateOutput and empties it again
// in FinishOutput or DiscardOutput; the caller only reads Fd, Mode and Target and may set
// StopCheck (before CreateOutput too, which keeps it).
struct TOutput {
    TOutput();
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;
    ~TOutput();

    int Fd = -1; // where the document is written
    TOutputMode Mode = TOutputMode::InPlace;
    TFileStatus Target; // what the kernel opened at the path
    // Asked about every 0.1 s while CreateOutput waits for a FIFO's reader and while a write
    // to a pipe, FIFO or device waits for room; true ends that wait as failed (errno
    // ECANCELED).
    std::function<bool()> StopCheck;
    // The layer's own bookkeeping (the new file, the held target, the pending-file slots),
    // made with the output and opaque to its callers.
    std::unique_ptr<TOutputState> State;
};

// Errors OpenForReading leaves in errno besides those of open(2).
constexpr int NotRegularFileError = ENXIO; // a FIFO, device or socket
constexpr int DirectoryError = EISDIR;     // a folder

// The error CreateOutput leaves in errno when the target it opened is no longer at the
// path given (renamed over, moved or removed while it was being opened): nothing was
// written, and a file the open made is removed again.
constexpr int TargetReplacedError = ESTALE;

// The error FinishOutput leaves in errno when the name no longer holds the file this run
// made or checked: another program moved a file onto it (or moved the target away) while the
// document was written. That other file is kept at the name, untouched.
constexpr int TargetTakenError = EEXIST;

class TFileLayer {
  public:
    // Files up to this size may be read whole into the writer's buffer (see SmallCopyLimit).
    static constexpr int64_t DefaultSmallCopyLimit = 61440;

    explicit TFileLayer(TSystemCalls& calls, int64_t smallCopyLimit = DefaultSmallCopyLimit)
        : calls(calls), smallCopyLimit(smallCopyLimit) {}

    TSystemCalls& Calls() { return calls; }

    // Opens an existing regular file read-only, without blocking, and takes a shared lock
    // on it without waiting, so a file that another run is writing is refused. Only a
    // regular file is opened: a FIFO, device or socket is recognised by its status first
    // and never opened. `knownRegular`: a directory listing has just said that `path` is a
    // regular file; it is then opened at once with O_NOFOLLOW, so a symbolic link swapped
    // in is refused without what it names being opened. Either way the type of the file
    // opened is tested again. Returns the descriptor with `status` filled, or -1 with
    // nothing open and errno telling why: ENOENT, EACCES, ELOOP (a link where a file was
    // listed) and the like from open(2), DirectoryError, NotRegularFileError, or
    // EWOULDBLOCK when another run holds the file locked for writing.
    int OpenForReading(const std::string& path, TFileStatus& status, bool knownRegular = false);

    // The same for `name` relative to the open folder `folder` (AT_FDCWD: a path), as
    // openat(2) resolves it: an entry of a listed folder is opened in the very folder that
    // was listed, whatever has been renamed or linked at the folder's path since.
    int OpenForReadingAt(int folder, const char* name, TFileStatus& status,
                         bool knownRegular = false);

    // Opens the folder at `path` for listing (O_RDONLY | O_DIRECTORY). Returns the
    // descriptor, or -1 with errno set.
    int OpenFolder(const std::string& path);

    // Reads the folder open at `folder` to its end, calling `entry` with each entry's name
    // and type (a DT_ value; DT_UNKNOWN where the file system does not tell), "." and ".."
    // included. False, with errno set, when a read failed.
    bool ListFolder(int folder, const std::function<void(const char*, unsigned char)>& entry);

    // Prepares the output at `path`. Where nothing at all is at the path (no file, no link)
    // and its folder exists, the target is new: nothing is made at its name before the
    // document is complete (see below). Otherwise the kernel opens the path first, for
    // writing and with O_CREAT, so its permissions, link protections, FIFO and mount rules
    // decide exactly as for a plain writer; the file it opened is locked exclusively without
    // waiting.
    // `refuse` is then asked about that file (the writer refuses one of its own entries).
    // Then, before anything is written, the layer decides how to write:
    //  - Replace, where the new file can be the very same file to everyone: a regular
    //    file with one link that is not a mount point, in a folder that lets us create a
    //    file and rename it over this one, whose owner, group, extended attributes (ACLs)
    //    and permission bits the new file could take (set-user/group-ID bits only for a
    //    privileged writer). The new file is unnamed (O_TMPFILE) until FinishOutput, or,
    //    where the file system cannot make one, a hidden `.NAME.pagelark-XXXXXXXX` beside
    //    the target that a stop by signal removes (PendingFiles.h).
    //    A new target is made unnamed in its folder (the kernel judges the folder's
    //    permissions) and linked at its name once complete; where no unnamed file can be
    //    made, under the hidden name, moved to the name at the end. Either way nothing
    //    replaces a file that appeared at the name meanwhile (FinishOutput then fails with
    //    TargetTakenError), and no kill at any moment leaves a file at the name.
    //  - InPlace, otherwise: a FIFO, pipe or device (written without blocking, waiting
    //    with poll and asking StopCheck), a file with other links, a bind mount, a folder
    //    we may not write or that keeps its names (append-only, immutable), another
    //    owner we cannot give the new file. A regular target is emptied.
    // A FIFO that no reader has opened yet is waited for, as a shell's `>` waits: the open is
    // tried again every 0.1 s, and StopCheck is asked in between.
    // A file that this call created is removed again if the run fails.
    // False, with errno set and nothing created or changed: the kernel refused the path
    // (EACCES, ENOENT, EISDIR, ENXIO for a socket, ...), the target is locked by another
    // run (EWOULDBLOCK), it was no longer at the path once opened (TargetReplacedError),
    // `refuse` said so (EEXIST), StopCheck ended the wait for a FIFO's reader (ECANCELED),
    // or the new file could not be made for another reason than the folder's permissions
    // (ENOSPC, EDQUOT, EIO, ...).
    bool CreateOutput(const std::string& path, TOutput& output,
                      const std::function<bool(const TFileStatus&)>& refuse = {});

    // Takes an already open descriptor as the output, written in place from where it
    // stands (standard output: a pipe, a terminal's other end, a file opened by the shell
    // with `>` or `>>`). The layer owns `fd` from then on and closes it in FinishOutput or
    // DiscardOutput; it is never truncated, renamed or removed, its status flags are left
    // as they are (an O_NONBLOCK it already had is waited out with poll), and no lock is
    // taken on it: the open file description may be shared with other processes, and a
    // lock would stay in their hands. The writer counts its offsets from the document's own
    // first byte, so the document is whole wherever it starts. `refuse` is asked about the
    // file (the writer refuses one of its own entries).
    // False, with errno set and `fd` closed: its status cannot be read (EBADF), or `refuse`
    // said so (EEXIST).
    bool AdoptOutput(int fd, TOutput& output,
                     const std::function<bool(const TFileStatus&)>& refuse = {});

    // Completes the output. Replace: the new file's data reach the disk first when it
    // replaces a previous file (fdatasync), the new file is named, closed (the close is
    // checked) and exchanged with the target's name; what came out of the name must be the
    // target that was opened, else the names are exchanged back and the file found there is
    // kept (TargetTakenError). A new target is linked at its name, never over a file that
    // appeared there (TargetTakenError). InPlace: the target is closed, the close checked,
    // and a regular target must still be the file at the path given (TargetTakenError if
    // another file took the name or it was moved away). False when any of that failed; the
    // new file is then removed (and a target this run created, while still at its name).
    // Either way the output holds nothing afterwards.
    [[nodiscard]] bool FinishOutput(TOutput& output);

    // Ends an output that will not be completed: closed, a new file removed, a target this
    // run created removed. A previous file replaced is as it was; written in place, the
    // target keeps what reached it.
    void DiscardOutput(TOutput& output);

    // Reads up to `buffer.size()` bytes at `offset`, retrying short counts and EINTR
    // until the buffer is full or the end of the file. Returns the count, or -1.
    int64_t ReadAt(int fd, std::span<std::byte> buffer, int64_t offset);

    // Writes every byte of the pieces to the output, in order, retrying short counts and
    // EINTR (and waiting for a pipe's reader, see StopCheck). False when any could not be
    // written.
    bool WriteAll(TOutput& out, std::span<const iovec> pieces);

    // Appends bytes [from, from + count) of `in` to the output at its current position:
    // copy_file_range where it is offered, else sendfile, else a 61,440-byte buffer;
    // holes of a sparse input stay holes in a regular output. False when fewer than
    // `count` bytes could be read or written.
    bool CopyAll(int in, int64_t from, int64_t count, TOutput& out);

    // Files up to this size may instead be read whole (ReadAt) into the writer's buffer
    // and written with the object text around them: fewer system calls for small files.
    // 0: always CopyAll.
    int64_t SmallCopyLimit() const { return smallCopyLimit; }

    // Closes a descriptor from OpenForReading. False when the close reported an error.
    [[nodiscard]] bool Close(int fd);

  private:
    TSystemCalls& calls;
    int64_t smallCopyLimit;
};

// The layer over the real system calls.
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
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(fd, -1); }
    // False when the close reported an error; true when nothing was open.
    [[nodiscard]] bool Close() noexcept { return fd < 0 || files->Close(std::exchange(fd, -1)); }

  private:
    TFileLayer* files;
    int fd;
};
