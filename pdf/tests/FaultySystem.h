// FaultySystem.h - the real system calls, with faults and hooks chosen by phase and path,
// for the tests and the fuzzers.
//
// Every descriptor opened through it is remembered with the path it was opened by (a
// name opened in a folder descriptor as "FOLDER/NAME", an unnamed new file as
// "FOLDER/(unnamed)"), so a fault names the file it hits, not the count of some call:
//   calls.Fail(TPhase::Close, "out/", EIO);       // the output's close fails, after closing
//   calls.Fail(TPhase::Write, "", ENOSPC, 3);     // the third write of the run fails
//   calls.Before(TPhase::Open, "b.jpg", [&](int n) { if (n == 2) SwapFile(); });
// A fault makes the call fail without doing it, except where the real call's effect must
// stay (a close is made, then reported failed), or it is Short (a write or copy moves one
// byte only and reports that).
#pragma once

#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class TPhase {
    Open,       // OpenAt
    Status,     // Status, StatusAt
    Read,       // ReadAt
    Write,      // WriteVector
    Copy,       // CopyFileRange, SendFile (the path of either file)
    Seek,       // Seek
    Truncate,   // Truncate
    Sync,       // DataSync
    Poll,       // Poll
    Lock,       // Lock
    Close,      // Close (the descriptor is closed all the same)
    Owner,      // ChangeOwner
    Mode,       // ChangeMode
    Attributes, // ListAttributes, GetAttribute, SetAttribute, RemoveAttribute
    Link,       // LinkAt (the path of the new name)
    Rename,     // RenameAt, RenameNoReplace, RenameExchange (the path of the new name)
    Unlink,     // UnlinkAt
    List,       // ReadFolder (the folder's path)
    Listed,     // a ReadFolder that reached the end of the folder: hooks only, after it
};

class TFaultySystem : public TSystemCalls {
  public:
    // The `nth` call of `phase` on a path that contains `pathPart` ("" matches any) fails
    // with `error`, and so do the `times` - 1 that follow (times 0: all that follow).
    void Fail(TPhase phase, std::string pathPart, int error, int nth = 1, int times = 1) {
        std::lock_guard lock(mutex);
        rules.push_back({phase, std::move(pathPart), error, nth, times, false, {}, {}});
    }
    // The `nth` write or copy on such a path moves one byte only and reports that.
    void Short(TPhase phase, std::string pathPart, int nth = 1) {
        std::lock_guard lock(mutex);
        rules.push_back({phase, std::move(pathPart), 0, nth, 1, true, {}, {}});
    }
    // Runs `action(n)` before / after (when it succeeded) the n-th call of `phase` on such
    // a path, n counted from 1 for each hook. (A close is made before its Before hooks run.)
    void Before(TPhase phase, std::string pathPart, std::function<void(int)> action) {
        std::lock_guard lock(mutex);
        rules.push_back({phase, std::move(pathPart), 0, 0, 0, false, std::move(action), {}});
    }
    void After(TPhase phase, std::string pathPart, std::function<void(int)> action) {
        std::lock_guard lock(mutex);
        rules.push_back({phase, std::move(pathPart), 0, 0, 0, false, {}, std::move(action)});
    }
    // The calls of `phase` made so far on a path that contains `pathPart`.
    int Count(TPhase phase, const std::string& pathPart = "") const {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& [call, path] : log) {
            n += call == phase && path.find(pathPart) != std::string::npos;
        }
        return n;
    }
    // Descriptors opened through this layer and not closed yet.
    int OpenDescriptors() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(paths.size());
    }
    // The path a descriptor was opened by ("" when unknown).
    std::string PathOf(int fd) const {
        std::lock_guard lock(mutex);
        const auto at = paths.find(fd);
        return at == paths.end() ? std::string() : at->second;
    }
    // Replies to Status with this size for files whose path contains `pathPart`, as if
    // they were that large (and dense: blocks for every byte, so no hole is looked for).
    void PretendSize(std::string pathPart, int64_t size) {
        std::lock_guard lock(mutex);
        pretendedSizes.emplace_back(std::move(pathPart), size);
    }

    // Answers readlink of "/proc/self/fd/N" with `answer` while the descriptor N was opened
    // by a path that contains `pathPart`: /proc naming another file than the one open.
    void RedirectProcLink(std::string pathPart, std::string answer) {
        std::lock_guard lock(mutex);
        procLinks.emplace_back(std::move(pathPart), std::move(answer));
    }

    ssize_t ReadLinkAt(int folder, const char* path, char* buffer, size_t size) override {
        constexpr std::string_view Proc = "/proc/self/fd/";
        if (folder == AT_FDCWD && std::string_view(path).starts_with(Proc)) {
            const std::string of = PathOf(std::atoi(path + Proc.size()));
            std::lock_guard lock(mutex);
            for (const auto& [part, answer] : procLinks) {
                if (!of.empty() && of.find(part) != std::string::npos) {
                    const size_t n = std::min(size, answer.size());
                    std::copy_n(answer.data(), n, buffer);
                    return static_cast<ssize_t>(n);
                }
            }
        }
        return TSystemCalls::ReadLinkAt(folder, path, buffer, size);
    }
    int OpenAt(int folder, const char* path, int flags, mode_t mode) override {
        std::string name = Join(folder, path, (flags & O_TMPFILE) == O_TMPFILE);
        int fd = -1;
        if (Enter(TPhase::Open, name, fd)) {
            fd = TSystemCalls::OpenAt(folder, path, flags, mode);
            Leave(TPhase::Open, name, fd >= 0);
        }
        if (fd >= 0) {
            std::lock_guard lock(mutex);
            paths[fd] = name;
        }
        return fd;
    }
    int Close(int fd) override {
        const std::string name = Forget(fd);
        int rc = TSystemCalls::Close(fd);
        const int error = errno;
        int failed = 0;
        if (!Enter(TPhase::Close, name, failed)) {
            return -1; // closed all the same, as a close that reports an error is
        }
        Leave(TPhase::Close, name, rc == 0);
        errno = error;
        return rc;
    }
    int Status(int fd, struct stat& st) override {
        const std::string name = PathOf(fd);
        int rc = -1;
        if (Enter(TPhase::Status, name, rc)) {
            rc = TSystemCalls::Status(fd, st);
            Pretend(name, st);
            Leave(TPhase::Status, name, rc == 0);
        }
        return rc;
    }
    int StatusAt(int folder, const char* path, struct stat& st, int flags) override {
        const std::string name = Join(folder, path, false);
        int rc = -1;
        if (Enter(TPhase::Status, name, rc)) {
            rc = TSystemCalls::StatusAt(folder, path, st, flags);
            Pretend(name, st);
            Leave(TPhase::Status, name, rc == 0);
        }
        return rc;
    }
    ssize_t ReadFolder(int fd, void* buffer, size_t size) override {
        const std::string name = PathOf(fd);
        const ssize_t result = Around(TPhase::List, name, size, [&](size_t n) {
            return TSystemCalls::ReadFolder(fd, buffer, n);
        });
        if (result == 0) {
            const int error = errno;
            int unused = 0;
            if (Enter(TPhase::Listed, name, unused)) {
                Leave(TPhase::Listed, name, true);
            }
            errno = error;
        }
        return result;
    }
    ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
        return Around(TPhase::Read, PathOf(fd), count,
                      [&](size_t n) { return TSystemCalls::ReadAt(fd, buffer, n, offset); });
    }
    ssize_t WriteVector(int fd, const iovec* pieces, int count) override {
        const std::string name = PathOf(fd);
        return Around(TPhase::Write, name, 2, [&](size_t n) {
            if (n == 2) {
                return TSystemCalls::WriteVector(fd, pieces, count);
            }
            const iovec first{pieces[0].iov_base, pieces[0].iov_len > 0 ? 1u : 0u};
            return TSystemCalls::WriteVector(fd, &first, 1);
        });
    }
    ssize_t CopyFileRange(int in, loff_t* inOffset, int out, size_t count) override {
        return Around(TPhase::Copy, PathOf(in) + "\n" + PathOf(out), count,
                      [&](size_t n) { return TSystemCalls::CopyFileRange(in, inOffset, out, n); });
    }
    ssize_t SendFile(int out, int in, off_t* inOffset, size_t count) override {
        return Around(TPhase::Copy, PathOf(in) + "\n" + PathOf(out), count,
                      [&](size_t n) { return TSystemCalls::SendFile(out, in, inOffset, n); });
    }
    off_t Seek(int fd, off_t offset, int whence) override {
        return Simple(TPhase::Seek, PathOf(fd),
                      [&] { return TSystemCalls::Seek(fd, offset, whence); });
    }
    int Truncate(int fd, off_t length) override {
        return Simple(TPhase::Truncate, PathOf(fd),
                      [&] { return TSystemCalls::Truncate(fd, length); });
    }
    int DataSync(int fd) override {
        return Simple(TPhase::Sync, PathOf(fd), [&] { return TSystemCalls::DataSync(fd); });
    }
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
        return Simple(TPhase::Poll, count > 0 ? PathOf(fds[0].fd) : std::string(),
                      [&] { return TSystemCalls::Poll(fds, count, timeoutMs); });
    }
    int Lock(int fd, int operation) override {
        return Simple(TPhase::Lock, PathOf(fd), [&] { return TSystemCalls::Lock(fd, operation); });
    }
    int ChangeOwner(int fd, uid_t owner, gid_t group) override {
        return Simple(TPhase::Owner, PathOf(fd),
                      [&] { return TSystemCalls::ChangeOwner(fd, owner, group); });
    }
    int ChangeMode(int fd, mode_t mode) override {
        return Simple(TPhase::Mode, PathOf(fd), [&] { return TSystemCalls::ChangeMode(fd, mode); });
    }
    ssize_t ListAttributes(int fd, char* list, size_t size) override {
        return Simple(TPhase::Attributes, PathOf(fd),
                      [&] { return TSystemCalls::ListAttributes(fd, list, size); });
    }
    ssize_t GetAttribute(int fd, const char* name, void* value, size_t size) override {
        return Simple(TPhase::Attributes, PathOf(fd),
                      [&] { return TSystemCalls::GetAttribute(fd, name, value, size); });
    }
    int SetAttribute(int fd, const char* name, const void* value, size_t size) override {
        return Simple(TPhase::Attributes, PathOf(fd),
                      [&] { return TSystemCalls::SetAttribute(fd, name, value, size); });
    }
    int RemoveAttribute(int fd, const char* name) override {
        return Simple(TPhase::Attributes, PathOf(fd),
                      [&] { return TSystemCalls::RemoveAttribute(fd, name); });
    }
    int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) override {
        return Simple(TPhase::Link, Join(toFolder, to, false),
                      [&] { return TSystemCalls::LinkAt(fromFolder, from, toFolder, to, flags); });
    }
    int RenameAt(int folder, const char* from, const char* to) override {
        return Simple(TPhase::Rename, Join(folder, to, false),
                      [&] { return TSystemCalls::RenameAt(folder, from, to); });
    }
    int RenameNoReplace(int folder, const char* from, const char* to) override {
        return Simple(TPhase::Rename, Join(folder, to, false),
                      [&] { return TSystemCalls::RenameNoReplace(folder, from, to); });
    }
    int RenameExchange(int folder, const char* from, const char* to) override {
        return Simple(TPhase::Rename, Join(folder, to, false),
                      [&] { return TSystemCalls::RenameExchange(folder, from, to); });
    }
    int UnlinkAt(int folder, const char* name) override {
        return Simple(TPhase::Unlink, Join(folder, name, false),
                      [&] { return TSystemCalls::UnlinkAt(folder, name); });
    }

  private:
    struct TRule {
        TPhase phase;
        std::string pathPart;
        int error;
        int nth;   // a fault: the first call it hits; a hook: 0
        int times; // a fault: how many calls it hits (0: all from nth on)
        bool shortCall;
        std::function<void(int)> before;
        std::function<void(int)> after;
        int seen = 0;
    };

    // "FOLDER/NAME" for a name opened in a folder descriptor.
    std::string Join(int folder, const char* path, bool unnamed) const {
        std::string name = path;
        if (folder != AT_FDCWD && !name.starts_with('/')) {
            name = PathOf(folder) + "/" + name;
        }
        return unnamed ? name + "/(unnamed)" : name;
    }

    std::string Forget(int fd) {
        std::lock_guard lock(mutex);
        const auto at = paths.find(fd);
        if (at == paths.end()) {
            return {};
        }
        std::string name = std::move(at->second);
        paths.erase(at);
        return name;
    }

    // Logs the call and runs the hooks before it. False, with errno set and `result` -1,
    // when a fault hits it; `shortCall` tells that it is to be made short instead.
    template <class Result> bool Enter(TPhase phase, const std::string& name, Result& result) {
        bool unused = false;
        return Enter(phase, name, result, unused);
    }
    template <class Result>
    bool Enter(TPhase phase, const std::string& name, Result& result, bool& shortCall) {
        std::vector<std::pair<std::function<void(int)>, int>> hooks;
        int error = 0;
        {
            std::lock_guard lock(mutex);
            log.emplace_back(phase, name);
            for (TRule& rule : rules) {
                if (rule.phase != phase || name.find(rule.pathPart) == std::string::npos) {
                    continue;
                }
                if (rule.before) {
                    hooks.emplace_back(rule.before, ++rule.seen);
                } else if (!rule.after) {
                    const int n = ++rule.seen;
                    if (n >= rule.nth && (rule.times == 0 || n < rule.nth + rule.times)) {
                        if (rule.shortCall) {
                            shortCall = true;
                        } else if (error == 0) {
                            error = rule.error;
                        }
                    }
                }
            }
        }
        for (auto& [hook, n] : hooks) {
            hook(n);
        }
        if (error != 0) {
            result = -1;
            errno = error;
            return false;
        }
        return true;
    }

    void Leave(TPhase phase, const std::string& name, bool succeeded) {
        if (!succeeded) {
            return;
        }
        std::vector<std::pair<std::function<void(int)>, int>> hooks;
        {
            std::lock_guard lock(mutex);
            for (TRule& rule : rules) {
                if (rule.after && rule.phase == phase &&
                    name.find(rule.pathPart) != std::string::npos) {
                    hooks.emplace_back(rule.after, ++rule.seen);
                }
            }
        }
        for (auto& [hook, n] : hooks) {
            hook(n);
        }
    }

    // The result type is spelt out: the calls above use Simple before this definition,
    // where a deduced type is not known yet.
    template <class Call>
    auto Simple(TPhase phase, const std::string& name, Call call) -> decltype(call()) {
        decltype(call()) result = -1;
        if (Enter(phase, name, result)) {
            const int error = [&] {
                result = call();
                return errno;
            }();
            Leave(phase, name, result >= 0);
            errno = error;
        }
        return result;
    }

    // A read, write or copy of `count` units: a Short rule makes it one unit.
    template <class Call>
    ssize_t Around(TPhase phase, const std::string& name, size_t count, Call call) {
        ssize_t result = -1;
        bool shortCall = false;
        if (Enter(phase, name, result, shortCall)) {
            result = call(shortCall && count > 1 ? 1 : count);
            const int error = errno;
            Leave(phase, name, result >= 0);
            errno = error;
        }
        return result;
    }

    void Pretend(const std::string& name, struct stat& st) const {
        std::lock_guard lock(mutex);
        for (const auto& [part, size] : pretendedSizes) {
            if (name.find(part) != std::string::npos && S_ISREG(st.st_mode)) {
                st.st_size = size;
                st.st_blocks = (size + 511) / 512;
            }
        }
    }

    mutable std::mutex mutex;
    std::vector<TRule> rules;
    std::map<int, std::string> paths;
    std::vector<std::pair<TPhase, std::string>> log;
    std::vector<std::pair<std::string, int64_t>> pretendedSizes;
    std::vector<std::pair<std::string, std::string>> procLinks;
};
