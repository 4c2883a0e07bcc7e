// SystemCalls.h - the system calls under the file layer, one virtual function each.
//
// Each function makes exactly one system call and answers as that call does (-1 and errno
// on failure; no retrying, no interpretation). TFileLayer decides everything above them;
// tests and fuzzers derive from this class to fail or delay a call for a chosen file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

class TSystemCalls {
  public:
    virtual ~TSystemCalls() = default;

    // Opening, status and closing.
    virtual int OpenAt(int folder, const char* path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual int Status(int fd, struct stat& st);
    virtual int StatusAt(int folder, const char* path, struct stat& st, int flags);
    // statx(2) of an open file: its mount and whether it is the root of one.
    virtual int MountOf(int fd, uint64_t& mountId, bool& mountRoot, bool& known);
    virtual ssize_t ReadLinkAt(int folder, const char* path, char* buffer, size_t size);
    // getdents64(2): the next entries of the folder open at `fd`, as struct dirent64
    // records; 0 at the end of the folder.
    virtual ssize_t ReadFolder(int fd, void* buffer, size_t size);

    // Data.
    virtual ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset);
    virtual ssize_t WriteVector(int fd, const iovec* pieces, int count);
    virtual ssize_t CopyFileRange(int in, loff_t* inOffset, int out, size_t count);
    virtual ssize_t SendFile(int out, int in, off_t* inOffset, size_t count);
    virtual off_t Seek(int fd, off_t offset, int whence);
    virtual int Truncate(int fd, off_t length);
    virtual int DataSync(int fd);
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs);

    // Locks and descriptor flags.
    virtual int Lock(int fd, int operation);
    virtual int GetStatusFlags(int fd);
    virtual int SetStatusFlags(int fd, int flags);
    // The inode flags (FS_IOC_GETFLAGS: append-only, immutable) of an open file.
    virtual int InodeFlags(int fd, int& flags);

    // Ownership, permissions and extended attributes (ACLs are among them).
    virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
    virtual int ChangeMode(int fd, mode_t mode);
    virtual ssize_t ListAttributes(int fd, char* list, size_t size);
    virtual ssize_t GetAttribute(int fd, const char* name, void* value, size_t size);
    virtual int SetAttribute(int fd, const char* name, const void* value, size_t size);
    virtual int RemoveAttribute(int fd, const char* name);

    // Names in a folder.
    virtual int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual int RenameAt(int folder, const char* from, const char* to);
    // renameat2(2) with RENAME_NOREPLACE: EEXIST when `to` is there.
    virtual int RenameNoReplace(int folder, const char* from, const char* to);
    // renameat2(2) with RENAME_EXCHANGE: the two names swap their files; EINVAL (or ENOSYS,
    // EOPNOTSUPP) where the file system cannot.
    virtual int RenameExchange(int folder, const char* from, const char* to);
    virtual int UnlinkAt(int folder, const char* name);

    // Who this process is, for the rules that predict what the kernel will allow.
    virtual uid_t EffectiveUser();
};

// The real calls.
TSystemCalls& PosixSystemCalls();
