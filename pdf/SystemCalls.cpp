// SystemCalls.cpp - the real system calls behind TSystemCalls.
#include "SystemCalls.h"

#include <cstdio>
#include <dirent.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/xattr.h>
#include <unistd.h>

// Thin forwarding layer between the PDF code and the Linux kernel. Apart from the mount query,
// which condenses a statx record into three outputs, a method makes one call and returns its
// result as it came. A failure therefore shows as -1 with the reason in errno, and nothing here
// retries an interrupted call or completes a short read or write; that is left to the caller. The
// methods keep no state of their own, so one shared instance serves the whole process.
int TSystemCalls::OpenAt(int folder, const char* path, int flags, mode_t mode) {
    return ::openat(folder, path, flags, mode);
}

int TSystemCalls::Close(int fd) {
    return ::close(fd);
}

int TSystemCalls::Status(int fd, struct stat& st) {
    return ::fstat(fd, &st);
}

int TSystemCalls::StatusAt(int folder, const char* path, struct stat& st, int flags) {
    return ::fstatat(folder, path, &st, flags);
}

// On failure returns -1 and leaves all three outputs untouched. A return of 0 is not enough to use
// mountId and mountRoot: they mean something only when known is true.
int TSystemCalls::MountOf(int fd, uint64_t& mountId, bool& mountRoot, bool& known) {
    struct statx stx {};
    // The empty path with AT_EMPTY_PATH makes statx describe fd itself, so no name is looked up
    // again.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &stx) != 0) {
        return -1;
    }
    // A kernel may succeed yet not supply a field, so both masks are tested: without the
    // attribute's mask bit, a clear mount-root bit would mean "not reported" rather than "no".
    known = (stx.stx_mask & STATX_MNT_ID) != 0 &&
            (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    mountId = stx.stx_mnt_id;
    mountRoot = (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return 0;
}

ssize_t TSystemCalls::ReadLinkAt(int folder, const char* path, char* buffer, size_t size) {
    return ::readlinkat(folder, path, buffer, size);
}

ssize_t TSystemCalls::ReadFolder(int fd, void* buffer, size_t size) {
    return ::getdents64(fd, buffer, size);
}

ssize_t TSystemCalls::ReadAt(int fd, void* buffer, size_t count, off_t offset) {
    return ::pread(fd, buffer, count, offset);
}

ssize_t TSystemCalls::WriteVector(int fd, const iovec* pieces, int count) {
    return ::writev(fd, pieces, count);
}

ssize_t TSystemCalls::CopyFileRange(int in, loff_t* inOffset, int out, size_t count) {
    // The null output offset makes the data land at out's own file position, which advances by the
    // count copied.
    return ::copy_file_range(in, inOffset, out, nullptr, count, 0);
}

ssize_t TSystemCalls::SendFile(int out, int in, off_t* inOffset, size_t count) {
    return ::sendfile(out, in, inOffset, count);
}

off_t TSystemCalls::Seek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}

int TSystemCalls::Truncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int TSystemCalls::DataSync(int fd) {
    return ::fdatasync(fd);
}

int TSystemCalls::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}

int TSystemCalls::Lock(int fd, int operation) {
    return ::flock(fd, operation);
}

int TSystemCalls::GetStatusFlags(int fd) {
    return ::fcntl(fd, F_GETFL);
}

int TSystemCalls::SetStatusFlags(int fd, int flags) {
    return ::fcntl(fd, F_SETFL, flags);
}

int TSystemCalls::InodeFlags(int fd, int& flags) {
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
}

int TSystemCalls::ChangeOwner(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int TSystemCalls::ChangeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

ssize_t TSystemCalls::ListAttributes(int fd, char* list, size_t size) {
    return ::flistxattr(fd, list, size);
}

ssize_t TSystemCalls::GetAttribute(int fd, const char* name, void* value, size_t size) {
    return ::fgetxattr(fd, name, value, size);
}

int TSystemCalls::SetAttribute(int fd, const char* name, const void* value, size_t size) {
    // Flags of 0 create the attribute or replace an existing one.
    return ::fsetxattr(fd, name, value, size, 0);
}

int TSystemCalls::RemoveAttribute(int fd, const char* name) {
    return ::fremovexattr(fd, name);
}

int TSystemCalls::LinkAt(int fromFolder, const char* from, int toFolder, const char* to,
                         int flags) {
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int TSystemCalls::RenameAt(int folder, const char* from, const char* to) {
    return ::renameat(folder, from, folder, to);
}

int TSystemCalls::RenameNoReplace(int folder, const char* from, const char* to) {
    // Fails with EEXIST when the target name exists, where RenameAt would replace it.
    return ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
}

int TSystemCalls::RenameExchange(int folder, const char* from, const char* to) {
    // Swaps the two names atomically; both must exist.
    return ::renameat2(folder, from, folder, to, RENAME_EXCHANGE);
}

int TSystemCalls::UnlinkAt(int folder, const char* name) {
    return ::unlinkat(folder, name, 0);
}

uid_t TSystemCalls::EffectiveUser() {
    return ::geteuid();
}

TSystemCalls& PosixSystemCalls() {
    // Built on the first call, and thread-safely, as a function-local static.
    static TSystemCalls calls;
    return calls;
}
