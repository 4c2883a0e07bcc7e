// ConsoleTestSupport.h - runs a real program for plkc's tests, each of its output streams a
// file, a pipe, a terminal (a pseudo-terminal), /dev/full or closed, and gives back what it
// wrote and its exit code.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace consoletest {

// Where one output stream of the program goes.
enum class TSink {
    File,     // an unlinked temporary file, read afterwards
    Pipe,     // a pipe, read while the program runs
    Terminal, // a pseudo-terminal of its own in raw mode (no CR added), read while it runs
    DevFull,  // /dev/full: every write fails
    Closed,   // no descriptor at all
};

struct TCommand {
    std::vector<std::string> argv; // argv[0] is looked up in PATH
    TSink out = TSink::File;
    TSink err = TSink::File;
    unsigned short columns = 80; // width of a terminal
    std::chrono::seconds timeout{60};
    // Standard input: these bytes through a pipe, written whole and then closed; without
    // them, /dev/null.
    std::optional<std::string> input{};
    // A live standard output (a pipe) is not read before this much time has passed, so that
    // a program writing more than the pipe holds waits at least that long.
    std::chrono::milliseconds outReadDelay{0};
};

struct TRun {
    int exitCode = -1; // 128 + the signal when a signal ended it
    std::string out;   // what reached standard output (File, Pipe, Terminal)
    std::string err;   // the same for standard error
};

namespace detail {

// One stream: the descriptor the child gets and the parent's end to read.
struct TStream {
    int child = -1;
    int parent = -1;
    bool readLive = false; // a pipe or a terminal: read while the child runs
    std::string bytes;
};

inline TStream Open(TSink sink, unsigned short columns) {
    TStream s;
    switch (sink) {
    case TSink::File:
        s.child = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        s.parent = ::fcntl(s.child, F_DUPFD_CLOEXEC, 0);
        break;
    case TSink::Pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            s.parent = ends[0];
            s.child = ends[1];
        }
        s.readLive = true;
        break;
    }
    case TSink::Terminal: {
        termios raw{};
        ::cfmakeraw(&raw);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        if (::openpty(&s.parent, &s.child, nullptr, &raw, &size) != 0) {
            s.parent = s.child = -1;
        } else {
            ::fcntl(s.parent, F_SETFD, FD_CLOEXEC);
            ::fcntl(s.child, F_SETFD, FD_CLOEXEC);
        }
        s.readLive = true;
        break;
    }
    case TSink::DevFull:
        s.child = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        break;
    case TSink::Closed:
        break;
    }
    return s;
}

// Reads what is there now; false once the stream has ended (EOF, or EIO on a terminal
// whose every other end is closed).
inline bool Drain(TStream& s) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(s.parent, buffer, sizeof buffer);
        if (n > 0) {
            s.bytes.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && errno == EAGAIN;
    }
}

inline void Finish(TStream& s) {
    if (s.parent >= 0 && !s.readLive) {
        s.bytes.clear();
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(s.parent, buffer, sizeof buffer, at);
            if (n <= 0) {
                break;
            }
            s.bytes.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }
    if (s.parent >= 0) {
        ::close(s.parent);
    }
}

} // namespace detail

// Runs the command with standard input from /dev/null (or command.input) and waits for it,
// reading its live streams meanwhile. A run that outlasts command.timeout is killed and
// reported as a failure.
inline TRun RunCommand(const TCommand& command) {
    int input[2] = {-1, -1};
    if (command.input && ::pipe2(input, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make the input pipe: " << std::strerror(errno);
        return {};
    }
    detail::TStream out = detail::Open(command.out, command.columns);
    detail::TStream err = detail::Open(command.err, command.columns);
    if ((command.out != TSink::Closed && out.child < 0) ||
        (command.err != TSink::Closed && err.child < 0)) {
        ADD_FAILURE() << "cannot make the output streams: " << std::strerror(errno);
        return {};
    }
    std::vector<char*> argv;
    std::vector<std::string> copies = command.argv;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = command.input ? input[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        const std::pair<detail::TStream*, int> targets[] = {{&out, STDOUT_FILENO},
                                                            {&err, STDERR_FILENO}};
        for (const auto& [stream, target] : targets) {
            if (stream->child >= 0) {
                ::dup2(stream->child, target);
            } else {
                ::close(target);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // The input is written by a thread of its own, so that a child that writes much before
    // it reads everything cannot stall both.
    std::thread feeder;
    if (command.input) {
        ::close(input[0]);
        feeder = std::thread([fd = input[1], &bytes = *command.input] {
            for (size_t done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0 && errno != EINTR) {
                    break;
                }
                done += n > 0 ? static_cast<size_t>(n) : 0;
            }
            ::close(fd);
        });
    }
    for (detail::TStream* s : {&out, &err}) {
        if (s->child >= 0) {
            ::close(s->child); // the child's end: a terminal ends when the child's copies close
        }
        if (s->readLive && s->parent >= 0) {
            ::fcntl(s->parent, F_SETFL, ::fcntl(s->parent, F_GETFL) | O_NONBLOCK);
        }
    }
    TRun run;
    int status = 0;
    bool exited = false;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + command.timeout;
    while (!exited) {
        const bool outHeld = std::chrono::steady_clock::now() < started + command.outReadDelay;
        std::vector<pollfd> live;
        for (detail::TStream* s : {&out, &err}) {
            if (s->readLive && s->parent >= 0 && !(s == &out && outHeld)) {
                live.push_back({s->parent, POLLIN, 0});
            }
        }
        ::poll(live.data(), live.size(), 10);
        for (detail::TStream* s : {&out, &err}) {
            if (s->readLive && s->parent >= 0 && !(s == &out && outHeld)) {
                (void)detail::Drain(*s);
            }
        }
        exited = ::waitpid(child, &status, WNOHANG) == child;
        if (!exited && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << argv[0] << " did not finish within " << command.timeout.count()
                          << " s";
            exited = true;
        }
    }
    for (detail::TStream* s : {&out, &err}) {
        if (s->readLive && s->parent >= 0) {
            (void)detail::Drain(*s); // what the child wrote last; its ends are closed now
        }
        detail::Finish(*s);
    }
    if (feeder.joinable()) {
        feeder.join();
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = std::move(out.bytes);
    run.err = std::move(err.bytes);
    return run;
}

} // namespace consoletest
