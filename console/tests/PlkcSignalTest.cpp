// PlkcSignalTest.cpp - the real plkc stopped by a signal at any moment of a run: no
// unfinished file outlives it, a previous document stays whole, Ctrl-C erases the progress
// line and ends with 130; and readers that go away (a closed pipe on standard output, a
// FIFO target whose reader stops) are reported instead of ending plkc silently.
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";

// plkc started with its standard output and error on `out` and `err` (-1: /dev/null), and
// `preload` in LD_PRELOAD when given.
pid_t StartPlkc(const std::vector<std::string>& arguments, int out = -1, int err = -1,
                const std::string& preload = "") {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
        ::dup2(err >= 0 ? err : null, STDERR_FILENO);
        if (!preload.empty()) {
            ::setenv("LD_PRELOAD", preload.c_str(), 1);
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        }
        std::vector<char*> argv = {const_cast<char*>(PLKC_PATH)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(PLKC_PATH, argv.data());
        ::_exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
}

std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".pagelark-") != std::string::npos) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

class PlkcSignals : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory(dir / "in");
        fs::create_directory(dir / "out");
        std::vector<ModelImage> model;
        for (int k = 0; k < 16; ++k) {
            const std::string path = Path("in/" + std::to_string(10 + k) + ".jpg");
            WriteBytes(path, TinyJpeg(100, 50, k % 3 == 0, 3 << 20));
            model.push_back({{k % 3 == 0, 100, 50}, ReadText(path)});
        }
        whole = ModelDocument(model);
    }
    std::vector<std::string> Arguments(const std::string& target) const {
        return {Path("in"), "*.jpg", target};
    }

    std::string whole;
};

// At random moments of a run, each way of stopping plkc: the previous document stays byte
// for byte (or the new one is whole, when the run was done), a new target is gone or whole,
// and no new file is left beside it, also where the file system makes no unnamed files
// (the new file then has a name until the end, which the signal handler removes). A kill
// cannot be caught: there only the unnamed file guarantees that nothing is left; the target
// that the run's open created may remain, empty.
TEST_F(PlkcSignals, NoUnfinishedFileOutlivesAStoppedRun) {
    const std::string out = Path("out/doc.pdf");
    // How long a whole run takes here, to spread the moments over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(StartPlkc(Arguments(out))), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ReadText(out) == whole);

    struct Row {
        int signal;
        bool named; // O_TMPFILE refused
        int moments;
    };
    const std::vector<Row> rows = {{SIGKILL, false, 100}, {SIGTERM, false, 10}, {SIGINT, false, 10},
                                   {SIGTERM, true, 15},   {SIGHUP, true, 15},   {SIGINT, true, 15}};
    // Under the sanitizers each run starts and ends far more slowly: a fifth of the moments.
    const int share = std::getenv("ASAN_OPTIONS") != nullptr ? 5 : 1;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 6 / 5);
    for (const Row& row : rows) {
        for (int k = 0; k < row.moments / share; ++k) {
            const bool replacing = k % 2 == 0;
            SCOPED_TRACE(std::string(strsignal(row.signal)) + (row.named ? ", named" : "") +
                         (replacing ? ", replacing" : ", new") + ", moment " + std::to_string(k));
            fs::remove(out);
            if (replacing) {
                WriteText(out, Previous);
            }
            const pid_t child =
                StartPlkc(Arguments(out), -1, -1, row.named ? NO_UNNAMED_FILES_PATH : "");
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ::kill(child, row.signal);
            const int status = Wait(child);
            // A run may be stopped after its work was done (while the process ends): the
            // target then holds the whole new document.
            const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!finished) {
                if (row.signal == SIGINT && WIFEXITED(status)) {
                    EXPECT_EQ(WEXITSTATUS(status), 130);
                } else { // (Ctrl-C before plkc's handlers were set up ends it as a signal)
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
                }
            }
            EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{});
            const bool exists = fs::exists(out);
            const std::string now = exists ? ReadText(out) : std::string();
            const bool complete = exists && now == whole;
            if (finished) {
                EXPECT_TRUE(complete) << now.size() << " bytes";
            } else if (replacing) {
                EXPECT_TRUE(complete || now == Previous) << now.size() << " bytes";
            } else if (row.signal == SIGKILL) {
                // Killed between the kernel's creating open and the moment that empty file
                // gives way to the unnamed one: it stays, empty.
                EXPECT_TRUE(!exists || complete || now.empty()) << now.size() << " bytes";
            } else {
                EXPECT_TRUE(!exists || complete) << now.size() << " bytes";
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Ctrl-C while the progress line stands: the line is erased and plkc ends with 130.
TEST_F(PlkcSignals, CtrlCErasesTheProgressLine) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    // A FIFO target whose reader takes its time, so the run lasts past the first second.
    const std::string fifo = Path("out/slow.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::atomic<bool> stop = false;
    std::thread slow([&] {
        std::vector<char> chunk(16384);
        while (!stop) {
            (void)!::read(reader, chunk.data(), chunk.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const pid_t child = StartPlkc(Arguments(fifo), -1, side);
    ::close(side);
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.find("Page ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(terminal, chunk, sizeof chunk);
            if (n > 0) {
                shown.append(chunk, static_cast<size_t>(n));
            }
        }
    }
    ASSERT_NE(shown.find("Page "), std::string::npos) << "no progress line was shown";
    ::kill(child, SIGINT);
    const int status = Wait(child);
    for (;;) {
        char chunk[4096];
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) {
            break;
        }
        const ssize_t n = ::read(terminal, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        shown.append(chunk, static_cast<size_t>(n));
    }
    stop = true;
    slow.join();
    ::close(reader);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_TRUE(shown.ends_with("\r\x1b[K"))
        << shown.substr(shown.size() > 80 ? shown.size() - 80 : 0);
}

// Readers that go away: standard output a pipe whose reader has closed (as `| head -c 0`),
// and a FIFO target whose reader stops after a little. Both are reported, exit code 1, and
// nothing is left beside the target.
TEST_F(PlkcSignals, ReadersThatGoAwayAreReported) {
    {
        SCOPED_TRACE("standard output");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        int errors[2];
        ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
        const pid_t child = StartPlkc(Arguments(Path("out/doc.pdf")), ends[1], errors[1]);
        ::close(ends[1]);
        ::close(errors[1]);
        std::string err;
        char chunk[4096];
        for (ssize_t n; (n = ::read(errors[0], chunk, sizeof chunk)) > 0;) {
            err.append(chunk, static_cast<size_t>(n));
        }
        ::close(errors[0]);
        const int status = Wait(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(err, "plkc: cannot write to standard output\n");
        EXPECT_FALSE(fs::exists(Path("out/doc.pdf")));
    }
    {
        SCOPED_TRACE("FIFO target");
        const std::string fifo = Path("out/fifo.pdf");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int outs[2];
        ASSERT_EQ(::pipe2(outs, O_CLOEXEC), 0);
        const pid_t child = StartPlkc(Arguments(fifo), outs[1]);
        ::close(outs[1]);
        // Read a little of the document, then go away.
        size_t got = 0;
        while (got < 100'000) {
            pollfd ready{reader, POLLIN, 0};
            (void)::poll(&ready, 1, 1000);
            char chunk[4096];
            const ssize_t n = ::read(reader, chunk, sizeof chunk);
            got += n > 0 ? static_cast<size_t>(n) : 0;
        }
        ::close(reader);
        std::string out;
        char chunk[4096];
        for (ssize_t n; (n = ::read(outs[0], chunk, sizeof chunk)) > 0;) {
            out.append(chunk, static_cast<size_t>(n));
        }
        ::close(outs[0]);
        const int status = Wait(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_TRUE(out.ends_with("\nUnexpected error !\n")) << out;
        EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{});
    }
}

// An entry replaced between the check and its copy fails the run, and standard error names
// it and why, as it names a rejected entry. The copy of the first, large entry waits for a
// FIFO's reader while the second is replaced.
TEST_F(PlkcSignals, AnEntryChangedDuringTheRunIsNamed) {
    const std::string fifo = Path("out/doc.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    int outs[2];
    int errors[2];
    ASSERT_EQ(::pipe2(outs, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    const pid_t child = StartPlkc(Arguments(fifo), outs[1], errors[1]);
    ::close(outs[1]);
    ::close(errors[1]);
    // The first bytes of the document: the check pass is over and the copy has begun.
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1);
    const std::string second = Path("in/11.jpg");
    const std::string bytes = ReadText(second);
    ASSERT_EQ(::unlink(second.c_str()), 0);
    std::string changed = bytes;
    changed.back() = 'x';
    WriteText(second, changed);
    std::thread drain([reader] {
        char chunk[65536];
        for (;;) {
            pollfd wait{reader, POLLIN, 0};
            if (::poll(&wait, 1, 5000) <= 0 || ::read(reader, chunk, sizeof chunk) <= 0) {
                return;
            }
        }
    });
    const auto readAll = [](int fd) {
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<size_t>(n));
        }
        ::close(fd);
        return text;
    };
    const std::string out = readAll(outs[0]);
    const std::string err = readAll(errors[0]);
    const int status = Wait(child);
    drain.join();
    ::close(reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(out.ends_with("\n\nUnexpected error !\n")) << out;
    EXPECT_EQ(err, "plkc: " + second + ": changed since it was checked\n");
}

} // namespace
