// FileIo.cpp - the file layer: opening for reading, exact reads and writes, kernel copy,
// and an output that the kernel opens first and that replaces its target only where the
// new file can be the very same file to everyone.
#include "FileIo.h"

#include "PendingFileTable.h"
#include "SystemCalls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <linux/fs.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The layer's bookkeeping of one output, beside what TOutput shows its caller.
struct TOutputState {
    bool Regular = false;           // a regular output: holes of a sparse input stay holes
    bool KernelCopyRefused = false; // copy_file_range was refused for this output
    bool Waits = false;             // written without blocking, waiting with poll
    bool Created = false;           // this run made the file at the target
    bool Unnamed = false;           // Replace: the new file has no name yet (O_TMPFILE)
    bool LinkAtTarget = false;      // Replace: a new target, named at the end by a link
    bool Sync = false;              // Replace: the data reach the disk before the rename
    int FolderFd = -1;              // the folder of the target's final name, O_PATH
    int TargetFd = -1;              // Replace: the target, held locked until the rename
    std::string TargetName;         // the target's final name in that folder
    std::string Path;               // InPlace: the path given, asked again once complete
    std::string NewName;            // Replace: the new file's name, once it has one
    TFileStatus NewFile;            // Replace: the file made at NewName
    int PendingNew = -1;            // slots in the pending-file table (PendingFiles.h)
    int PendingTarget = -1;
};

// Everything is allocated with the output, before any file is opened for it.
TOutput::TOutput() : State(std::make_unique<TOutputState>()) {}
TOutput::~TOutput() = default;

namespace {

// Empties `output` (its descriptors already closed), keeping its bookkeeping's storage.
void ClearOutput(TOutput& output) noexcept {
    output.Fd = -1;
    output.Mode = TOutputMode::InPlace;
    output.Target = TFileStatus{};
    output.StopCheck = nullptr;
    *output.State = TOutputState{};
}

constexpr size_t CopyChunk = 61440; // bytes per read when the kernel's copy is refused
// One kernel copy call moves at most this much (sendfile's own limit is just below 2 GiB).
constexpr int64_t MaxKernelCopy = 1 << 30;
// Of the target's name, in the new file's name: with the dot and the 18 bytes of the tail,
// well within NAME_MAX (255).
constexpr size_t MaxKeptNameLength = 200;
constexpr int MaxNameTries = 100;
constexpr int WaitSliceMs = 100; // between two questions to StopCheck
constexpr size_t MaxFolderPathLength = 1 << 16;
constexpr size_t MaxAttributesLength = 1 << 20;

TFileStatus StatusFrom(const struct stat& st) {
    return {st.st_size, S_ISREG(st.st_mode), static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

int NotRegularError(mode_t mode) {
    return S_ISDIR(mode) ? DirectoryError : NotRegularFileError;
}

// Errors of copy_file_range and sendfile that mean "not between these two files": a
// slower way may still work. Anything else (ENOSPC, EIO, EFBIG, ...) is a real failure.
bool KernelCopyRefused(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

// Errors of O_TMPFILE that mean the file system cannot make an unnamed file; a named one
// may still work.
bool UnnamedRefused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Errors of making a file in a folder that mean the folder does not let us: the target is
// then written in place, as a plain writer would. Anything else (no space, no inode) keeps
// the previous file and fails the run.
bool FolderRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A name for the new file beside `target`: hidden, recognisably the target's, unique. The
// target's name is kept up to MaxKeptNameLength bytes, cut before a UTF-8 continuation
// byte so that no character is split, which keeps the whole within NAME_MAX.
std::string NewFileName(const std::string& target, int attempt) {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30 ^
               static_cast<uint64_t>(::getpid()) << 40 ^ static_cast<uint64_t>(attempt);
    }
    size_t kept = std::min(target.size(), MaxKeptNameLength);
    while (kept > 0 && kept < target.size() &&
           (static_cast<unsigned char>(target[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string name(1, '.');
    name.append(target, 0, kept).append(".pagelark-");
    for (int i = 0; i < 8; ++i, bits >>= 5) {
        name.push_back(Digits[bits & 31]);
    }
    return name;
}

// A descriptor of the layer's system calls, closed when it goes out of scope.
class TOwnedFd {
  public:
    TOwnedFd(TSystemCalls& calls, int fd = -1) : calls(calls), fd(fd) {}
    TOwnedFd(const TOwnedFd&) = delete;
    TOwnedFd& operator=(const TOwnedFd&) = delete;
    ~TOwnedFd() { (void)Close(); }

    explicit operator bool() const { return fd >= 0; }
    int Get() const { return fd; }
    int Release() { return std::exchange(fd, -1); }
    void Reset(int other) {
        (void)Close();
        fd = other;
    }
    // Not retried: on Linux the descriptor is released even when close reports an error,
    // and any error (EINTR included) may mean that written data did not reach the file.
    bool Close() { return fd < 0 || calls.Close(std::exchange(fd, -1)) == 0; }

  private:
    TSystemCalls& calls;
    int fd;
};

// The system calls that a signal can interrupt, retried.
int OpenAtRetrying(TSystemCalls& calls, int folder, const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = calls.OpenAt(folder, path, flags | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockWithoutWaiting(TSystemCalls& calls, int fd, int operation) {
    int rc;
    do {
        rc = calls.Lock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Where the file open at `fd` stands: the folder and the name that the kernel followed to
// it, as /proc tells, checked against the descriptor's identity (a file renamed or removed
// meanwhile, or /proc missing, tells nothing). Returns the folder as an O_PATH descriptor,
// or -1.
int FindFolder(TSystemCalls& calls, int fd, const struct stat& st, std::string& name) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = calls.ReadLinkAt(AT_FDCWD, link.c_str(), path.data(), path.size());
        if (n < 0) {
            return -1;
        }
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        if (path.size() >= MaxFolderPathLength) {
            return -1;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.rfind('/');
    if (!path.starts_with('/') || slash == std::string::npos || slash + 1 == path.size()) {
        return -1;
    }
    name = path.substr(slash + 1);
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    TOwnedFd folderFd(calls, OpenAtRetrying(calls, AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY));
    struct stat named {};
    if (!folderFd ||
        calls.StatusAt(folderFd.Get(), name.c_str(), named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
        return -1;
    }
    return folderFd.Release();
}

// True when the folder keeps its names (append-only or immutable: a file made in it could
// be neither renamed over another nor removed). False when that cannot be told.
bool FolderKeepsItsNames(TSystemCalls& calls, int folderFd) {
    TOwnedFd folder(calls, OpenAtRetrying(calls, folderFd, ".", O_RDONLY | O_DIRECTORY));
    int flags = 0;
    return folder && calls.InodeFlags(folder.Get(), flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// True when the file open at `fd` sits on the folder's mount and is no mount point itself
// (a bind-mounted file cannot be renamed over).
bool OnFolderMount(TSystemCalls& calls, int fd, const struct stat& st, int folderFd,
                   const struct stat& folder) {
    if (st.st_dev != folder.st_dev) {
        return false;
    }
    uint64_t fileMount = 0;
    uint64_t folderMount = 0;
    bool fileRoot = false;
    bool folderRoot = false;
    bool fileKnown = false;
    bool folderKnown = false;
    if (calls.MountOf(fd, fileMount, fileRoot, fileKnown) != 0 ||
        calls.MountOf(folderFd, folderMount, folderRoot, folderKnown) != 0) {
        return true; // statx is missing: the device numbers are all there is to go by
    }
    return !fileKnown || !folderKnown || (!fileRoot && fileMount == folderMount);
}

// The names of the extended attributes of `fd`, or false when they cannot be read
// (a file system without them gives an empty list).
bool AttributeNames(TSystemCalls& calls, int fd, std::vector<std::string>& names) {
    names.clear();
    std::string list;
    for (size_t size = 1024;; size *= 2) {
        list.resize(size);
        const ssize_t n = calls.ListAttributes(fd, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<size_t>(n));
            break;
        }
        if (errno == ENOTSUP) {
            return true;
        }
        if (errno != ERANGE || size >= MaxAttributesLength) {
            return false;
        }
    }
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return true;
}

// Gives `fresh` the extended attributes (ACLs among them) of `previous` and no others.
bool CopyAttributes(TSystemCalls& calls, int previous, int fresh) {
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!AttributeNames(calls, previous, wanted) || !AttributeNames(calls, fresh, present)) {
        return false;
    }
    // The new file may have inherited a folder's default ACL that the previous one lacks.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            calls.RemoveAttribute(fresh, name.c_str()) != 0) {
            return false;
        }
    }
    std::string value;
    for (const std::string& name : wanted) {
        const ssize_t size = calls.GetAttribute(previous, name.c_str(), nullptr, 0);
        if (size < 0 || static_cast<size_t>(size) > MaxAttributesLength) {
            return false;
        }
        value.resize(static_cast<size_t>(size));
        const ssize_t got = calls.GetAttribute(previous, name.c_str(), value.data(), value.size());
        if (got != size ||
            calls.SetAttribute(fresh, name.c_str(), value.data(), value.size()) != 0) {
            return false;
        }
    }
    return true;
}

// Makes `fresh` the same file as `previous` to its users: owner and group first (which
// clears set-ID bits), then the extended attributes, then the permission bits. Set-user
// and set-group-ID bits are kept only for a privileged writer: writing the file in place
// would have cleared them for anyone else. False when any of it is refused.
bool TakeOver(TSystemCalls& calls, int fresh, int previous, const struct stat& st) {
    struct stat now {};
    if (calls.Status(fresh, now) != 0) {
        return false;
    }
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        calls.ChangeOwner(fresh, st.st_uid, st.st_gid) != 0) {
        return false;
    }
    if (!CopyAttributes(calls, previous, fresh)) {
        return false;
    }
    const mode_t keep = calls.EffectiveUser() == 0 ? 07777 : 01777;
    return calls.ChangeMode(fresh, st.st_mode & keep) == 0;
}

// Releases what `output` holds and clears it. Pending names are forgotten before the
// folder they name is closed.
void ReleaseOutput(TSystemCalls& calls, TOutput& output) {
    ForgetPendingFile(std::exchange(output.State->PendingNew, -1));
    ForgetPendingFile(std::exchange(output.State->PendingTarget, -1));
    for (int* fd : {&output.Fd, &output.State->TargetFd, &output.State->FolderFd}) {
        if (*fd >= 0) {
            calls.Close(std::exchange(*fd, -1));
        }
    }
    ClearOutput(output);
}

// Removes `name` from the output's folder if it is still the file `st` describes.
void RemoveIfSame(TSystemCalls& calls, int folderFd, const std::string& name,
                  const TFileStatus& file) {
    struct stat named {};
    if (folderFd >= 0 && !name.empty() &&
        calls.StatusAt(folderFd, name.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0 &&
        StatusFrom(named).SameFile(file)) {
        calls.UnlinkAt(folderFd, name.c_str());
    }
}

// Removes what a run that did not complete made: the new file's name, and the target if
// this run created it; each only while it is still the file this run made.
void RemoveMade(TSystemCalls& calls, TOutput& output) {
    if (!output.State->NewName.empty()) {
        RemoveIfSame(calls, output.State->FolderFd, output.State->NewName, output.State->NewFile);
    }
    if (output.State->Created) {
        RemoveIfSame(calls, output.State->FolderFd, output.State->TargetName, output.Target);
    }
}

// Makes the new file under a fresh hidden name beside the target, listed for removal on a
// signal before a handler can run. Returns its descriptor (output.State->NewName and NewFile
// filled in), or -1 with errno set.
int MakeHiddenFile(TSystemCalls& calls, TOutput& output, mode_t mode) {
    for (int attempt = 0; attempt < MaxNameTries; ++attempt) {
        std::string hidden = NewFileName(output.State->TargetName, attempt);
        const TStopSignalsHeld held;
        const int fd = OpenAtRetrying(calls, output.State->FolderFd, hidden.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            struct stat st {};
            output.State->NewName = std::move(hidden);
            if (calls.Status(fd, st) == 0) {
                output.State->NewFile = StatusFrom(st);
                output.State->PendingNew =
                    AddPendingFile(output.State->FolderFd, output.State->NewName.c_str(),
                                   output.State->NewFile.Device, output.State->NewFile.Inode);
            }
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// True when `path`, followed as the kernel follows it, still leads to the file `st` tells
// of: not renamed over, moved away or removed since it was opened.
bool StillAtItsName(TSystemCalls& calls, const std::string& path, uint64_t device, uint64_t inode) {
    struct stat now {};
    return calls.StatusAt(AT_FDCWD, path.c_str(), now, 0) == 0 &&
           static_cast<uint64_t>(now.st_dev) == device &&
           static_cast<uint64_t>(now.st_ino) == inode;
}

// How one attempt to open the target ended.
enum class TTargetOpen { Opened, Failed, NoReader, NewName };

// The target, opened once by the kernel as a plain writer would open it, with O_CREAT: its
// link, FIFO and regular-file protections in sticky folders apply; nothing is emptied yet.
// O_EXCL first tells whether this open made the file; where a name is there, it was made
// only if the name was a link to nothing. A file made here is listed for removal on a
// signal at once (the caller holds the signals back meanwhile). NoReader: a FIFO that no
// reader has opened yet.
// NewName (only with `allowNew`): nothing at all is at the path, not even a link, and its
// folder exists: nothing is opened or made at the name; Folder is that folder (O_PATH) and
// Name the last part of the path. The new file is then made in the folder, where the
// kernel judges the folder's permissions as it would for the creating open.
struct TOpenedTarget {
    int Fd = -1;
    bool Created = false;
    bool StatusKnown = false;
    int StatusError = 0;
    struct stat Status {};
    int Folder = -1; // O_PATH, where the name could be told; else -1
    std::string Name;
    int Pending = -1;
};

TTargetOpen OpenTarget(TSystemCalls& calls, const std::string& path, TOpenedTarget& opened,
                       bool allowNew) {
    constexpr int WriteFlags = O_WRONLY | O_CREAT | O_NONBLOCK;
    struct stat named {};
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (allowNew && !name.empty() && name != "." && name != ".." &&
        calls.StatusAt(AT_FDCWD, path.c_str(), named, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
        // A dangling link is not absent: the creating open below follows it as a shell's
        // `>` would, under the kernel's link protections.
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
        opened.Folder = OpenAtRetrying(calls, AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
        if (opened.Folder < 0) {
            return TTargetOpen::Failed;
        }
        opened.Name = name;
        return TTargetOpen::NewName;
    }
    TOwnedFd target(calls,
                    OpenAtRetrying(calls, AT_FDCWD, path.c_str(), WriteFlags | O_EXCL, 0666));
    bool created = static_cast<bool>(target);
    if (!target) {
        if (errno != EEXIST) {
            return TTargetOpen::Failed;
        }
        struct stat before {};
        const bool existed = calls.StatusAt(AT_FDCWD, path.c_str(), before, 0) == 0;
        target.Reset(OpenAtRetrying(calls, AT_FDCWD, path.c_str(), WriteFlags, 0666));
        if (!target) {
            // As a shell's `>` waits for a FIFO's reader, so does the writer.
            return errno == ENXIO && existed && S_ISFIFO(before.st_mode) ? TTargetOpen::NoReader
                                                                         : TTargetOpen::Failed;
        }
        created = !existed;
    }
    opened.Created = created;
    opened.StatusKnown = calls.Status(target.Get(), opened.Status) == 0;
    opened.StatusError = opened.StatusKnown ? 0 : errno;
    if (opened.StatusKnown && S_ISREG(opened.Status.st_mode)) {
        opened.Folder = FindFolder(calls, target.Get(), opened.Status, opened.Name);
        if (created && opened.Folder >= 0) {
            opened.Pending = AddPendingFile(opened.Folder, opened.Name.c_str(),
                                            static_cast<uint64_t>(opened.Status.st_dev),
                                            static_cast<uint64_t>(opened.Status.st_ino));
        }
    }
    opened.Fd = target.Release();
    return TTargetOpen::Opened;
}

enum class TNewTarget { Started, Failed, InPlace };

// A new target (OpenTarget said NewName): the document is written to an unnamed file in the
// target's folder and linked at the target's name once complete, so no partial or empty
// file is ever found under the name, whatever ends the process. Where the file system makes
// no unnamed files, it is written under a hidden name (removed on a stop by signal) and
// moved to the name at the end, never over a file that appeared there meanwhile. InPlace:
// neither can be made because the folder keeps its names (append-only); nothing was made.
// Failed: the folder refused the new file (errno as the creating open would give it).
TNewTarget StartNewTarget(TSystemCalls& calls, TOutput& output, TOpenedTarget& opened) {
    output.State->FolderFd = std::exchange(opened.Folder, -1);
    output.State->TargetName = opened.Name;
    TOwnedFd fresh(calls,
                   OpenAtRetrying(calls, output.State->FolderFd, ".", O_TMPFILE | O_WRONLY, 0666));
    const bool unnamed = static_cast<bool>(fresh);
    if (!fresh && UnnamedRefused(errno)) {
        if (FolderKeepsItsNames(calls, output.State->FolderFd)) {
            std::function<bool()> stopCheck = std::move(output.StopCheck);
            ReleaseOutput(calls, output);
            output.StopCheck = std::move(stopCheck);
            return TNewTarget::InPlace;
        }
        fresh.Reset(MakeHiddenFile(calls, output, 0666));
    }
    struct stat st {};
    if (!fresh || calls.Status(fresh.Get(), st) != 0) {
        const int error = errno;
        fresh.Reset(-1);
        RemoveMade(calls, output);
        ReleaseOutput(calls, output);
        errno = error;
        return TNewTarget::Failed;
    }
    output.Target = StatusFrom(st);
    output.Mode = TOutputMode::Replace;
    output.Fd = fresh.Release();
    output.State->Unnamed = unnamed;
    output.State->LinkAtTarget = true;
    output.State->Regular = true;
    return TNewTarget::Started;
}

} // namespace

int TFileLayer::OpenForReading(const std::string& path, TFileStatus& status, bool knownRegular) {
    return OpenForReadingAt(AT_FDCWD, path.c_str(), status, knownRegular);
}

int TFileLayer::OpenForReadingAt(int folder, const char* name, TFileStatus& status,
                                 bool knownRegular) {
    struct stat st {};
    if (!knownRegular) {
        if (calls.StatusAt(folder, name, st, 0) != 0) {
            return -1;
        }
        if (!S_ISREG(st.st_mode)) {
            errno = NotRegularError(st.st_mode);
            return -1;
        }
    }
    // O_NONBLOCK: a FIFO swapped in after the check must not wait for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | (knownRegular ? O_NOFOLLOW : 0);
    TOwnedFd fd(calls, OpenAtRetrying(calls, folder, name, flags));
    if (!fd) {
        return -1;
    }
    if (calls.Status(fd.Get(), st) != 0) {
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = NotRegularError(st.st_mode);
        return -1;
    }
    if (!LockWithoutWaiting(calls, fd.Get(), LOCK_SH)) {
        return -1;
    }
    status = StatusFrom(st);
    return fd.Release();
}

int TFileLayer::OpenFolder(const std::string& path) {
    return OpenAtRetrying(calls, AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
}

bool TFileLayer::ListFolder(int folder,
                            const std::function<void(const char*, unsigned char)>& entry) {
    // Aligned for the records' 64-bit fields.
    alignas(8) std::array<char, 32768> records;
    for (;;) {
        const ssize_t n = calls.ReadFolder(folder, records.data(), records.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* record = reinterpret_cast<const dirent64*>(records.data() + at);
            entry(record->d_name, record->d_type);
            at += record->d_reclen;
        }
    }
}

bool TFileLayer::CreateOutput(const std::string& path, TOutput& output,
                              const std::function<bool(const TFileStatus&)>& refuse) {
    std::function<bool()> stopCheck = std::move(output.StopCheck);
    ClearOutput(output);
    output.StopCheck = std::move(stopCheck);
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    TOpenedTarget opened;
    bool allowNew = true;
    for (;;) {
        TTargetOpen outcome;
        {
            // A signal waits until a file this open makes is listed for removal.
            const TStopSignalsHeld held;
            outcome = OpenTarget(calls, path, opened, allowNew);
        }
        if (outcome == TTargetOpen::NewName) {
            const TNewTarget made = StartNewTarget(calls, output, opened);
            if (made != TNewTarget::InPlace) {
                return made == TNewTarget::Started;
            }
            // A folder that keeps its names and makes no unnamed files: the target is made
            // at its name by the creating open and written in place.
            opened = TOpenedTarget{};
            allowNew = false;
            continue;
        }
        if (outcome == TTargetOpen::Opened) {
            break;
        }
        if (outcome == TTargetOpen::Failed) {
            return false;
        }
        if (output.StopCheck && output.StopCheck()) {
            errno = ECANCELED;
            return false;
        }
        (void)calls.Poll(nullptr, 0, WaitSliceMs);
    }
    TOwnedFd target(calls, opened.Fd);
    TOwnedFd folder(calls, opened.Folder);
    const bool created = opened.Created;
    const bool statusKnown = opened.StatusKnown;
    const struct stat st = opened.Status;
    const std::string name = opened.Name;
    int error = opened.StatusError;
    // What this open made is removed again on every way out that does not hand it on.
    auto removeCreated = [&] {
        ForgetPendingFile(std::exchange(opened.Pending, -1));
        if (created && folder && statusKnown) {
            RemoveIfSame(calls, folder.Get(), name, StatusFrom(st));
        }
    };
    if (!statusKnown || !LockWithoutWaiting(calls, target.Get(), LOCK_EX)) {
        error = statusKnown ? errno : error;
        removeCreated();
        errno = error;
        return false;
    }
    // What the run reports must be true of the name given: a regular file that is no
    // longer at that name (renamed over, moved or removed while it was being opened) is
    // not written.
    if (S_ISREG(st.st_mode) && !StillAtItsName(calls, path, static_cast<uint64_t>(st.st_dev),
                                               static_cast<uint64_t>(st.st_ino))) {
        removeCreated();
        errno = TargetReplacedError;
        return false;
    }
    output.Target = StatusFrom(st);
    if (refuse && refuse(output.Target)) {
        removeCreated();
        errno = EEXIST;
        return false;
    }
    output.State->Created = created;

    // Not a regular file (a FIFO, pipe, device): written as it is, without blocking.
    if (!S_ISREG(st.st_mode)) {
        const int flags = calls.GetStatusFlags(target.Get());
        output.Fd = target.Release();
        output.State->Waits = flags >= 0 && (flags & O_NONBLOCK) != 0;
        output.State->Regular = false;
        return true;
    }

    // Replace only where the new file can be the very same file to everyone; the checks
    // below only predict what the rename will allow, the kernel still decides.
    struct stat folderStatus {};
    bool replace = folder && calls.Status(folder.Get(), folderStatus) == 0 &&
                   (st.st_nlink == 1 || created) &&
                   OnFolderMount(calls, target.Get(), st, folder.Get(), folderStatus) &&
                   !FolderKeepsItsNames(calls, folder.Get());
    if (replace && (folderStatus.st_mode & S_ISVTX) != 0) {
        // A sticky folder lets only the file's or the folder's owner rename over a file.
        const uid_t user = calls.EffectiveUser();
        replace = user == 0 || user == st.st_uid || user == folderStatus.st_uid;
    }

    output.State->FolderFd = folder.Release();
    output.State->TargetName = name;
    output.State->PendingTarget = std::exchange(opened.Pending, -1);
    if (replace && created) {
        // A new target: the document is written unnamed and linked at the target's name once
        // complete; the empty file that the open made gives way now. Nothing is renamed over
        // it, so no file system takes the rename for the replacement of a file and forces the
        // new data out early, and nothing is left if the process dies. Where no unnamed file
        // can be made, the document is written under a hidden name and moved to the target's
        // name at the end, never over a file that appeared there meanwhile: no partial
        // document is ever found under the name.
        TOwnedFd fresh(
            calls, OpenAtRetrying(calls, output.State->FolderFd, ".", O_TMPFILE | O_WRONLY, 0666));
        const bool unnamed = static_cast<bool>(fresh);
        if (!fresh && UnnamedRefused(errno)) {
            fresh.Reset(MakeHiddenFile(calls, output, 0666));
        }
        if (fresh) {
            RemoveIfSame(calls, output.State->FolderFd, name, output.Target);
            ForgetPendingFile(std::exchange(output.State->PendingTarget, -1));
            output.State->Created = false;
            output.Mode = TOutputMode::Replace;
            output.Fd = fresh.Release();
            output.State->TargetFd = target.Release();
            output.State->Unnamed = unnamed;
            output.State->LinkAtTarget = true;
            output.State->Regular = true;
            return true;
        }
        replace = false;
    }
    if (replace) {
        // Unnamed where the file system allows it, so nothing is left if the process dies.
        TOwnedFd fresh(
            calls, OpenAtRetrying(calls, output.State->FolderFd, ".", O_TMPFILE | O_WRONLY, 0600));
        const bool unnamed = static_cast<bool>(fresh);
        if (!fresh && UnnamedRefused(errno)) {
            fresh.Reset(MakeHiddenFile(calls, output, 0600));
        }
        if (!fresh) {
            if (!FolderRefused(errno)) {
                // No room for a new file: the previous one must not be lost instead.
                error = errno;
                RemoveMade(calls, output);
                ReleaseOutput(calls, output);
                errno = error;
                return false;
            }
        } else if (!TakeOver(calls, fresh.Get(), target.Get(), st)) {
            fresh.Reset(-1);
            if (!output.State->NewName.empty()) {
                RemoveIfSame(calls, output.State->FolderFd, output.State->NewName,
                             output.State->NewFile);
                ForgetPendingFile(std::exchange(output.State->PendingNew, -1));
                output.State->NewName.clear();
            }
        } else {
            output.Mode = TOutputMode::Replace;
            output.Fd = fresh.Release();
            output.State->TargetFd = target.Release();
            output.State->Unnamed = unnamed;
            output.State->Sync = true;
            output.State->Regular = true;
            return true;
        }
    }

    // In place: the target itself, emptied. A file that is already empty is not truncated
    // again: on ext4 a truncation to 0 makes the close that follows start writing the whole
    // new file to disk at once.
    if (st.st_size != 0 && calls.Truncate(target.Get(), 0) != 0) {
        error = errno;
        RemoveMade(calls, output);
        ReleaseOutput(calls, output);
        errno = error;
        return false;
    }
    output.Mode = TOutputMode::InPlace;
    output.Fd = target.Release();
    output.State->Regular = true;
    output.State->Path = path;
    return true;
}

bool TFileLayer::AdoptOutput(int fd, TOutput& output,
                             const std::function<bool(const TFileStatus&)>& refuse) {
    ClearOutput(output);
    TOwnedFd adopted(calls, fd);
    struct stat st {};
    if (!adopted || calls.Status(adopted.Get(), st) != 0) {
        const int error = adopted ? errno : EBADF;
        errno = error;
        return false;
    }
    output.Target = StatusFrom(st);
    if (refuse && refuse(output.Target)) {
        errno = EEXIST;
        return false;
    }
    // Deliberate: Regular stays false even for a regular file. Holes are kept by moving
    // the file position, which a file opened with O_APPEND ignores, and an ending hole by
    // truncating, which must not happen to a file handed over to us.
    const int flags = calls.GetStatusFlags(adopted.Get());
    output.Mode = TOutputMode::InPlace;
    output.State->Waits = flags >= 0 && (flags & O_NONBLOCK) != 0;
    output.State->Regular = false;
    output.Fd = adopted.Release();
    return true;
}

namespace {

// Gives the unnamed file open at `fd` the name `name` in `folder`: by its descriptor where
// this process may (AT_EMPTY_PATH needs a capability), else through its /proc link.
int LinkUnnamed(TSystemCalls& calls, int fd, int folder, const std::string& name) {
    if (calls.LinkAt(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    if (errno == EEXIST) {
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return calls.LinkAt(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Names the finished unnamed file: at the target's own name for a new target (which is
// then this run's to remove if the close fails), else under a fresh hidden name beside it.
// Each name is listed for removal on a signal before a handler can run.
bool NameUnnamed(TSystemCalls& calls, TOutput& output) {
    struct stat st {};
    if (calls.Status(output.Fd, st) != 0) {
        return false;
    }
    const TFileStatus made = StatusFrom(st);
    if (output.State->LinkAtTarget) {
        const TStopSignalsHeld held;
        if (LinkUnnamed(calls, output.Fd, output.State->FolderFd, output.State->TargetName) != 0) {
            return false;
        }
        output.State->Created = true;
        output.Target = made;
        output.State->PendingTarget = AddPendingFile(
            output.State->FolderFd, output.State->TargetName.c_str(), made.Device, made.Inode);
        return true;
    }
    for (int attempt = 0; attempt < MaxNameTries; ++attempt) {
        std::string hidden = NewFileName(output.State->TargetName, attempt);
        const TStopSignalsHeld held;
        if (LinkUnnamed(calls, output.Fd, output.State->FolderFd, hidden) == 0) {
            output.State->NewName = std::move(hidden);
            output.State->NewFile = made;
            output.State->PendingNew = AddPendingFile(
                output.State->FolderFd, output.State->NewName.c_str(), made.Device, made.Inode);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Errors of renameat2 that mean the file system does not offer RENAME_NOREPLACE.
bool RenameFlagsRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Moves `from` to `to` in `folder`, never over a file that appeared at `to` meanwhile
// (EEXIST then): renameat2 with RENAME_NOREPLACE, else a link (which refuses a name that is
// there) and `from` removed, else, where the file system makes no links either, a rename
// once the name was seen free.
bool MoveWithoutReplacing(TSystemCalls& calls, int folder, const char* from, const char* to) {
    if (calls.RenameNoReplace(folder, from, to) == 0) {
        return true;
    }
    if (!RenameFlagsRefused(errno)) {
        return false;
    }
    if (calls.LinkAt(folder, from, folder, to, 0) == 0) {
        (void)calls.UnlinkAt(folder, from);
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    struct stat there {};
    if (calls.StatusAt(folder, to, there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && calls.RenameAt(folder, from, to) == 0;
}

// True when `name` in `folder` is the target that was opened and checked: the same device
// and inode as both the status taken at the open and the descriptor still held on it (held
// open, its inode number cannot have been given to another file since).
bool IsCheckedTarget(TSystemCalls& calls, const TOutput& output, const char* name) {
    struct stat named {};
    struct stat held {};
    return calls.StatusAt(output.State->FolderFd, name, named, AT_SYMLINK_NOFOLLOW) == 0 &&
           StatusFrom(named).SameFile(output.Target) && output.State->TargetFd >= 0 &&
           calls.Status(output.State->TargetFd, held) == 0 &&
           StatusFrom(held).SameFile(output.Target);
}

// Puts the complete new file (at its hidden name) in the place of the target it replaces,
// never losing a file that another program moved onto the target's name meanwhile: the two
// names are exchanged, and what came out of the target's name is checked to be the target
// that was opened. If it is, it is removed; if not, the names are exchanged back, so the
// moved-in file is at the name again, untouched, and the run fails (TargetTakenError).
//
// Where the file system cannot exchange names (FUSE, some network file systems), whatever is
// at the name is first moved aside to a fresh hidden name (a rename over nothing), checked,
// and moved back without replacing anything if it is not the target; the new file is then
// moved to the free name without replacing anything either. This never overwrites or
// removes a file it has not checked. What it cannot give: for a moment the name holds no
// file (a reader opening it just then finds none).
// Either way, a stop by signal waits until the names are settled: its handler removes only
// files this run made, and in between the hidden name holds the user's previous document.
// A kill in that moment leaves the previous document under the hidden name.
bool ExchangeIntoPlace(TSystemCalls& calls, TOutput& output) {
    const TStopSignalsHeld held;
    const int folder = output.State->FolderFd;
    const char* fresh = output.State->NewName.c_str();
    const char* to = output.State->TargetName.c_str();
    if (calls.RenameExchange(folder, fresh, to) == 0) {
        // The new file is at the name; the hidden name holds what was there.
        if (IsCheckedTarget(calls, output, fresh)) {
            (void)calls.UnlinkAt(folder, fresh);
            return true;
        }
        if (calls.RenameExchange(folder, fresh, to) != 0) {
            return false; // errno of the exchange back
        }
        errno = TargetTakenError;
        return false;
    }
    if (!RenameFlagsRefused(errno)) {
        return false;
    }
    std::string aside;
    struct stat seen {};
    for (int attempt = 0; attempt < MaxNameTries && aside.empty(); ++attempt) {
        std::string name = NewFileName(output.State->TargetName, attempt);
        if (calls.StatusAt(folder, name.c_str(), seen, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            aside = std::move(name);
        }
    }
    if (aside.empty()) {
        errno = EEXIST;
        return false;
    }
    if (calls.RenameAt(folder, to, aside.c_str()) != 0) {
        // Nothing at the name any more: the target was moved away or removed meanwhile.
        errno = errno == ENOENT ? TargetTakenError : errno;
        return false;
    }
    if (!IsCheckedTarget(calls, output, aside.c_str())) {
        (void)MoveWithoutReplacing(calls, folder, aside.c_str(), to);
        errno = TargetTakenError;
        return false;
    }
    if (!MoveWithoutReplacing(calls, folder, fresh, to)) {
        const int error = errno;
        // Another file took the free name: it stays. The target would have given way to it
        // all the same; put it back only where that replaces nothing.
        (void)MoveWithoutReplacing(calls, folder, aside.c_str(), to);
        RemoveIfSame(calls, folder, aside, output.Target);
        errno = error == EEXIST ? TargetTakenError : error;
        return false;
    }
    RemoveIfSame(calls, folder, aside, output.Target);
    return true;
}

} // namespace

bool TFileLayer::FinishOutput(TOutput& output) {
    bool done = true;
    const bool replace = output.Mode == TOutputMode::Replace;
    const bool rename = replace && !output.State->LinkAtTarget;
    const bool move = replace && output.State->LinkAtTarget && !output.State->Unnamed;
    if (replace) {
        // The data reach the disk before the new file takes a previous one's place, so a
        // power cut leaves one or the other, never an empty file.
        done = !output.State->Sync || calls.DataSync(output.Fd) == 0;
        done = done && (!output.State->Unnamed || NameUnnamed(calls, output));
    }
    // The close is checked before the rename: a close that fails may have lost data.
    done = calls.Close(std::exchange(output.Fd, -1)) == 0 && done;
    if (done && rename) {
        done = ExchangeIntoPlace(calls, output);
    }
    if (done && move) {
        done = MoveWithoutReplacing(calls, output.State->FolderFd, output.State->NewName.c_str(),
                                    output.State->TargetName.c_str());
    }
    if (done && !replace && !output.State->Path.empty() &&
        !StillAtItsName(calls, output.State->Path, output.Target.Device, output.Target.Inode)) {
        // Written in place, and another file has taken the name (or the file was moved away):
        // what the name holds is not the document.
        errno = TargetTakenError;
        done = false;
    }
    if (done) {
        output.State->NewName.clear();
        output.State->Created = false;
    } else {
        const int error = errno;
        RemoveMade(calls, output);
        errno = error;
    }
    ReleaseOutput(calls, output);
    return done;
}

void TFileLayer::DiscardOutput(TOutput& output) {
    if (output.Fd >= 0) {
        calls.Close(std::exchange(output.Fd, -1));
    }
    RemoveMade(calls, output);
    ReleaseOutput(calls, output);
}

int64_t TFileLayer::ReadAt(int fd, std::span<std::byte> buffer, int64_t offset) {
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = calls.ReadAt(fd, buffer.data() + done, buffer.size() - done,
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

namespace {

// Waits until the output can take more bytes, asking StopCheck between slices of the
// wait. False when the output failed or the caller asked to stop (errno ECANCELED).
bool WaitForRoom(TSystemCalls& calls, TOutput& out) {
    for (;;) {
        if (out.StopCheck && out.StopCheck()) {
            errno = ECANCELED;
            return false;
        }
        pollfd wait{out.Fd, POLLOUT, 0};
        const int n = calls.Poll(&wait, 1, WaitSliceMs);
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0) {
            return true; // writable, or an error the next write reports
        }
    }
}

// writev until every byte of iov[0..count) is out; retries short counts and EINTR, and
// waits for room on an output written without blocking.
bool WriteVector(TSystemCalls& calls, TOutput& out, iovec* iov, size_t count) {
    while (count > 0) {
        const ssize_t n = calls.WriteVector(out.Fd, iov, static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN && out.State->Waits && WaitForRoom(calls, out)) {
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

enum class TKernelCopy { Done, Refused, Failed };

// Copies bytes [done, end) of `in` to the current position of the output with
// copy_file_range or sendfile, advancing `done`. Refused: that call does not work
// between these files; `done` tells how far the copy got before.
TKernelCopy KernelCopy(TSystemCalls& calls, int in, TOutput& out, int64_t& done, int64_t end,
                       bool useSendfile) {
    while (done < end) {
        const auto want = static_cast<size_t>(std::min<int64_t>(end - done, MaxKernelCopy));
        loff_t offset = done;
        const ssize_t n = useSendfile ? calls.SendFile(out.Fd, in, &offset, want)
                                      : calls.CopyFileRange(in, &offset, out.Fd, want);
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
        if (errno == EAGAIN && out.State->Waits) {
            if (WaitForRoom(calls, out)) {
                continue;
            }
            return TKernelCopy::Failed;
        }
        return KernelCopyRefused(errno) ? TKernelCopy::Refused : TKernelCopy::Failed;
    }
    return TKernelCopy::Done;
}

bool CopyThroughBuffer(TFileLayer& files, int in, TOutput& out, int64_t from, int64_t end) {
    std::array<std::byte, CopyChunk> chunk;
    while (from < end) {
        const auto want = static_cast<size_t>(std::min<int64_t>(end - from, CopyChunk));
        const int64_t got = files.ReadAt(in, std::span(chunk.data(), want), from);
        if (got != static_cast<int64_t>(want)) {
            return false;
        }
        iovec piece{chunk.data(), want};
        if (!WriteVector(files.Calls(), out, &piece, 1)) {
            return false;
        }
        from += got;
    }
    return true;
}

// Copies bytes [done, end) of `in` to the current position of the output; `done` ends at
// `end` when this succeeds. copy_file_range first (it may share blocks); where that is
// refused between these two files, sendfile, which copies inside the kernel to any
// output; where that is refused too, through a buffer.
bool CopyRange(TFileLayer& files, int in, TOutput& out, int64_t& done, int64_t end) {
    TSystemCalls& calls = files.Calls();
    if (!out.State->KernelCopyRefused) {
        switch (KernelCopy(calls, in, out, done, end, /*useSendfile=*/false)) {
        case TKernelCopy::Done:
            return true;
        case TKernelCopy::Failed:
            return false;
        case TKernelCopy::Refused:
            out.State->KernelCopyRefused = true;
            break;
        }
    }
    switch (KernelCopy(calls, in, out, done, end, /*useSendfile=*/true)) {
    case TKernelCopy::Done:
        return true;
    case TKernelCopy::Failed:
        return false;
    case TKernelCopy::Refused:
        break;
    }
    if (!CopyThroughBuffer(files, in, out, done, end)) {
        return false;
    }
    done = end;
    return true;
}

// Where the data that starts at `done` ends (at most `end`); `done` itself when a hole
// starts there. Clears `keepHoles` where the file system tells nothing of holes.
int64_t NextData(TSystemCalls& calls, int in, int64_t done, int64_t end, bool& keepHoles) {
    const off_t data = calls.Seek(in, done, SEEK_DATA);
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
    const off_t hole = calls.Seek(in, done, SEEK_HOLE);
    if (hole <= done) {
        keepHoles = false;
        return end;
    }
    return std::min<int64_t>(hole, end);
}

// The end of the hole that starts at `done`: the next data, or `end`.
int64_t HoleEnd(TSystemCalls& calls, int in, int64_t done, int64_t end) {
    const off_t data = calls.Seek(in, done, SEEK_DATA);
    return data < 0 ? end : std::min<int64_t>(data, end);
}

} // namespace

bool TFileLayer::WriteAll(TOutput& out, std::span<const iovec> pieces) {
    std::array<iovec, 64> batch; // writev may change its array; the caller's stays intact
    while (!pieces.empty()) {
        const size_t count = std::min(pieces.size(), batch.size());
        std::copy_n(pieces.begin(), count, batch.begin());
        if (!WriteVector(calls, out, batch.data(), count)) {
            return false;
        }
        pieces = pieces.subspan(count);
    }
    return true;
}

// Holes of a sparse input stay holes in a regular output: only the data between them is
// copied, and the output's position moves over the rest.
bool TFileLayer::CopyAll(int in, int64_t from, int64_t count, TOutput& out) {
    const int64_t end = from + count;
    bool keepHoles = false;
    if (count > 0 && out.State->Regular) {
        struct stat st {};
        if (calls.Status(in, st) != 0 || st.st_size < end) {
            return false; // the file is shorter than it was
        }
        keepHoles = st.st_blocks * 512 < st.st_size; // fewer blocks than bytes: holes
    }
    int64_t done = from;
    bool endsInHole = false;
    while (done < end) {
        const int64_t dataEnd = keepHoles ? NextData(calls, in, done, end, keepHoles) : end;
        if (keepHoles && dataEnd == done) {
            const int64_t holeEnd = HoleEnd(calls, in, done, end);
            if (calls.Seek(out.Fd, holeEnd - done, SEEK_CUR) < 0) {
                return false;
            }
            done = holeEnd;
            endsInHole = true;
            continue;
        }
        if (!CopyRange(*this, in, out, done, dataEnd)) {
            return false;
        }
        endsInHole = false;
    }
    if (endsInHole) {
        // The size must cover the last hole even if nothing is written after it.
        const off_t at = calls.Seek(out.Fd, 0, SEEK_CUR);
        if (at < 0 || calls.Truncate(out.Fd, at) != 0) {
            return false;
        }
    }
    return true;
}

bool TFileLayer::Close(int fd) {
    return TOwnedFd(calls, fd).Close();
}

TFileLayer& PosixFileLayer() {
    static TFileLayer layer(PosixSystemCalls());
    return layer;
}
