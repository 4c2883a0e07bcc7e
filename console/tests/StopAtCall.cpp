// StopAtCall.cpp - a preloaded library that stops plkc (SIGSTOP) right after a chosen call,
// so that a test can act at that exact moment of a run (send a signal, move a file) and
// then let it go on with SIGCONT.
//
// PAGELARK_STOP_AT="CALL:PART[:N]" stops after the N-th call (1 by default) of CALL whose
// path holds PART, whatever the call returned. CALL is one of
//   open    openat(2)             the path opened (relative to its folder as given)
//   write   writev(2)             the path of the descriptor written, as /proc tells it
//   link    linkat(2)             the new name
//   rename  renameat(2), renameat2(2)  the new name
// A stop ends the library's work: one stop per run.
#include "PreloadedOpenAt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct TStopRule {
    std::string call;
    std::string part;
    int nth = 1;
};

const TStopRule* Rule() {
    static const TStopRule* rule = [] {
        const char* text = std::getenv("PAGELARK_STOP_AT");
        if (text == nullptr) {
            return static_cast<TStopRule*>(nullptr);
        }
        auto* made = new TStopRule;
        const std::string all = text;
        const size_t first = all.find(':');
        const size_t second = all.find(':', first + 1);
        made->call = all.substr(0, first);
        made->part = all.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                       : second - first - 1);
        if (second != std::string::npos) {
            made->nth = std::atoi(all.c_str() + second + 1);
        }
        return made;
    }();
    return rule;
}

std::atomic<int> seen{0};

// After a call of `call` on `path`: stops the process if the rule names this call.
void After(const char* call, const std::string& path) {
    const TStopRule* rule = Rule();
    if (rule == nullptr || rule->call != call || path.find(rule->part) == std::string::npos) {
        return;
    }
    if (seen.fetch_add(1) + 1 == rule->nth) {
        const int error = errno;
        ::raise(SIGSTOP);
        errno = error;
    }
}

std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

template <class T> T Next(const char* name) {
    return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    const int fd = NextOpenAt()(folder, path, flags, mode);
    After("open", path);
    return fd;
}

extern "C" ssize_t writev(int fd, const iovec* pieces, int count) {
    using TWriteVector = ssize_t (*)(int, const iovec*, int);
    static const auto real = Next<TWriteVector>("writev");
    const ssize_t n = real(fd, pieces, count);
    if (Rule() != nullptr && Rule()->call == "write") {
        After("write", PathOf(fd));
    }
    return n;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    using TLinkAt = int (*)(int, const char*, int, const char*, int);
    static const auto real = Next<TLinkAt>("linkat");
    const int rc = real(fromFolder, from, toFolder, to, flags);
    After("link", to);
    return rc;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using TRenameAt = int (*)(int, const char*, int, const char*);
    static const auto real = Next<TRenameAt>("renameat");
    const int rc = real(fromFolder, from, toFolder, to);
    After("rename", to);
    return rc;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
    using TRenameAt2 = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = Next<TRenameAt2>("renameat2");
    const int rc = real(fromFolder, from, toFolder, to, flags);
    After("rename", to);
    return rc;
}
