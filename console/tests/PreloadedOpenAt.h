// PreloadedOpenAt.h - what the preloaded libraries of the console tests share in front of
// openat(2): the optional mode argument, the next library's openat, and openat64 sent
// through the library's own openat. Included by one source file of each library.
#pragma once

#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

// Deliberate: an unnamed namespace in a header. Each library must keep its own copy: an
// inline function's static would be one object for every library loaded (a GNU unique
// symbol), so two libraries preloaded together would share one "next" and call themselves.
namespace {

using TOpenAt = int (*)(int, const char*, int, ...);

// The openat the library stands in front of (the C library's).
TOpenAt NextOpenAt() {
    static const auto next = reinterpret_cast<TOpenAt>(::dlsym(RTLD_NEXT, "openat"));
    return next;
}

// The mode that follows `flags` in an open call: given only with O_CREAT or O_TMPFILE,
// else 0 (reading it then would take what is not there).
mode_t ModeArgument(int flags, va_list arguments) {
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        return static_cast<mode_t>(va_arg(arguments, int));
    }
    return 0;
}

} // namespace

// Programs built with 64-bit offsets call openat64: it takes the library's openat.
extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return openat(folder, path, flags, mode);
}
