// NoUnnamedFiles.cpp - a preloaded library that refuses O_TMPFILE, as NFS and some FUSE
// file systems do, so a test can see plkc write its new document under a name.
#include "PreloadedOpenAt.h"

#include <cerrno>

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return NextOpenAt()(folder, path, flags, mode);
}
