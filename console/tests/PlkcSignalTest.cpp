// PlkcSignalTest.cpp - the real plkc stopped by a signal at each named moment of a run (a
// preloaded library stops it right after a chosen call): no unfinished file outlives it, a
// previous document stays whole, a file moved onto a name the run would remove survives,
// also on a FUSE file system; Ctrl-C erases the progress line and ends with 130; a FIFO
// target waits for its reader; and readers that go away (a closed pipe on standard output,
// a FIFO target whose reader stops) are reported instead of ending plkc silently.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";
constexpr char Intruder[] = "another writer's file";

// plkc started with its standard output and error on `out` and `err` (-1: /dev/null),
// `preload` in LD_PRELOAD when given, and PAGELARK_STOP_AT set to `stopAt` when given (the
// preloaded StopAtCall library then stops it after that call).
pid_t StartPlkc(const std::vector<std::string>& arguments, int out = -1, int err = -1,
                const std::string& preload = "", const std::string& stopAt = "") {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!stopAt.empty()) {
            ::setenv("PAGELARK_STOP_AT", stopAt.c_str(), 1);
        }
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

// The libraries to preload for a run stopped at a named call, with unnamed files refused
// too when `named`.
std::string StopPreload(bool named) {
    return std::string(STOP_AT_CALL_PATH) + (named ? std::string(":") + NO_UNNAMED_FILES_PATH : "");
}

// Waits until `child` stops at its named call; false when it ended first (`status` then
// tells how).
bool WaitForStop(pid_t child, int& status) {
    EXPECT_EQ(::waitpid(child, &status, WUNTRACED), child);
    return WIFSTOPPED(status);
}

// Sends `signal` to the stopped `child`, lets it go on, and returns how it ended.
int SignalStopped(pid_t child, int signal) {
    ::kill(child, signal);
    ::kill(child, SIGCONT);
    return Wait(child);
}

// True when a stopped run ended as `signal` ends plkc: Ctrl-C with 130, the others by the
// signal itself.
bool EndedBy(int status, int signal) {
    if (signal == SIGINT) {
        return WIFEXITED(status) && WEXITSTATUS(status) == 130;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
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

// At each named moment of a run, each way of stopping plkc: the previous document stays
// byte for byte (or the new one is whole, once it has reached its name), a new target is
// gone, and no new file is left beside it, also where the file system makes no unnamed
// files (the new file then has a hidden name until the end, which the signal handler
// removes). A new target has no name at all until the document is complete: the moments
// right after its folder is opened and right after its hidden file is made leave nothing at
// the name, whatever the signal. A kill cannot be caught: only the hidden file stays then
// (right after a replacement has exchanged names with the target, the hidden name holds the
// previous document until the check that it is the target removes it; another signal waits
// for that).
TEST_F(PlkcSignals, NoUnfinishedFileOutlivesAStoppedRun) {
    const std::string out = Path("out/doc.pdf");
    struct Moment {
        const char* call;  // StopAtCall's CALL:PART[:N]
        bool named;        // O_TMPFILE refused
        bool replacing;    // a previous document at the target
        bool atItsName;    // the document has reached the target's name by then
        bool emptyOnKill;  // a kill leaves the empty target that the open made
        bool hiddenOnKill; // a kill leaves a hidden file (the new one, or the previous document)
    };
    const std::vector<Moment> moments = {
        {"open:/out:1", false, false, false, false, false},
        {"write:/out/:1", false, false, false, false, false},
        {"write:/out/:3", false, false, false, false, false},
        {"link:doc.pdf:1", false, false, true, false, false},
        {"open:out/doc.pdf:2", false, true, false, false, false},
        {"write:/out/:1", false, true, false, false, false},
        {"link:.doc.pdf.pagelark-:1", false, true, false, false, true},
        {"rename:doc.pdf:1", false, true, true, false, true},
        {"open:/out:1", true, false, false, false, false},
        {"open:.doc.pdf.pagelark-:1", true, false, false, false, true},
        {"write:/out/:2", true, false, false, false, true},
        {"rename:doc.pdf:1", true, false, true, false, false},
        {"open:out/doc.pdf:2", true, true, false, false, false},
        {"open:.doc.pdf.pagelark-:1", true, true, false, false, true},
        {"write:/out/:2", true, true, false, false, true},
        {"rename:doc.pdf:1", true, true, true, false, true},
    };
    for (const Moment& moment : moments) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + moment.call +
                         (moment.named ? ", no unnamed files" : "") +
                         (moment.replacing ? ", replacing" : ", new"));
            fs::remove_all(dir / "out");
            fs::create_directory(dir / "out");
            if (moment.replacing) {
                WriteText(out, Previous);
            }
            const pid_t child =
                StartPlkc(Arguments(out), -1, -1, StopPreload(moment.named), moment.call);
            int status = 0;
            ASSERT_TRUE(WaitForStop(child, status)) << "the moment never came: " << status;
            status = SignalStopped(child, signal);
            EXPECT_TRUE(EndedBy(status, signal)) << status;
            const bool exists = fs::exists(out);
            const std::string now = exists ? ReadText(out) : std::string();
            // Renamed or moved to its name, the document is complete and this run's work is
            // done; linked at its name but not yet closed, a new target is still this run's
            // to remove.
            const bool linkedOnly = std::string(moment.call).starts_with("link:doc.pdf");
            if (moment.atItsName && (!linkedOnly || signal == SIGKILL)) {
                EXPECT_TRUE(now == whole) << now.size() << " bytes";
            } else if (moment.replacing) {
                EXPECT_EQ(now, Previous);
            } else if (signal == SIGKILL && moment.emptyOnKill) {
                EXPECT_TRUE(exists && now.empty()) << now.size() << " bytes";
            } else {
                EXPECT_FALSE(exists) << now.size() << " bytes";
            }
            const bool hiddenLeft = signal == SIGKILL && moment.hiddenOnKill;
            EXPECT_EQ(Leftovers(dir / "out").size(), hiddenLeft ? 1u : 0u);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A file moved onto a name that the run would remove on a signal (its hidden new file, or
// the new target once linked at its name) is another's: SIGTERM leaves it where it is.
TEST_F(PlkcSignals, AFileMovedOntoAPendingNameSurvivesTheSignal) {
    const std::string out = Path("out/doc.pdf");
    struct Row {
        const char* what;
        const char* call;
        bool named;
        bool replacing;
        bool ontoHidden; // onto the hidden new file; else onto the target
    };
    const std::vector<Row> rows = {
        {"onto the hidden new target", "write:/out/:2", true, false, true},
        {"onto the hidden replacement", "write:/out/:2", true, true, true},
        {"onto a new target linked at its name", "link:doc.pdf:1", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (row.replacing) {
            WriteText(out, Previous);
        }
        WriteText(Path("intruder"), Intruder);
        const pid_t child = StartPlkc(Arguments(out), -1, -1, StopPreload(row.named), row.call);
        int status = 0;
        ASSERT_TRUE(WaitForStop(child, status)) << "the moment never came: " << status;
        std::string onto = out;
        if (row.ontoHidden) {
            const auto hidden = Leftovers(dir / "out");
            ASSERT_EQ(hidden.size(), 1u);
            onto = Path("out/" + hidden[0]);
        }
        ASSERT_EQ(::rename(Path("intruder").c_str(), onto.c_str()), 0);
        status = SignalStopped(child, SIGTERM);
        EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
        EXPECT_EQ(ReadText(onto), Intruder) << "the moved file was removed";
        if (row.ontoHidden) {
            EXPECT_EQ(fs::exists(out) ? ReadText(out) : "", row.replacing ? Previous : "");
        }
    }
}

// A target name of 250 bytes is written where no unnamed file can be made: its hidden
// name keeps only a part of it.
TEST_F(PlkcSignals, ALongTargetNameIsWrittenWithoutUnnamedFiles) {
    const std::string out = Path("out/" + std::string(246, 'n') + ".pdf");
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing" : "new");
        if (replacing) {
            WriteText(out, Previous);
        }
        EXPECT_EQ(Wait(StartPlkc(Arguments(out), -1, -1, NO_UNNAMED_FILES_PATH)), 0);
        EXPECT_TRUE(ReadText(out) == whole);
        EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{});
    }
}

// A FIFO target whose reader comes a second later is waited for, as a shell's `>` waits:
// the reader gets the whole document and plkc ends with 0. One whose reader never comes:
// Ctrl-C during the wait ends plkc with 130 at once, and nothing is left but the FIFO.
TEST_F(PlkcSignals, AFifoTargetWaitsForItsReader) {
    TWatchdog watchdog(120);
    const std::string fifo = Path("out/doc.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::string received;
        std::atomic<bool> read = false;
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
            char chunk[65536];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
                received.append(chunk, static_cast<size_t>(n));
            }
            ::close(fd);
            read = true;
        });
        const int status = Wait(StartPlkc(Arguments(fifo)));
        // A plkc that did not wait leaves the reader waiting for a writer: one comes now.
        while (!read) {
            const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (release >= 0) {
                ::close(release);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reader.join();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(received == whole) << received.size() << " bytes";
    }
    {
        // The fourth open of the FIFO is the first one tried again after waiting.
        const pid_t child =
            StartPlkc(Arguments(fifo), -1, -1, STOP_AT_CALL_PATH, "open:out/doc.pdf:4");
        int status = 0;
        ASSERT_TRUE(WaitForStop(child, status)) << "plkc did not wait: " << status;
        status = SignalStopped(child, SIGINT);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"doc.pdf"});
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

// bindfs mounted over a folder, unmounted again however the test ends.
class TBindfs {
  public:
    TBindfs(const fs::path& source, const fs::path& where) : where(where) {
        fs::create_directories(where);
        const std::string command = "bindfs '" + source.string() + "' '" + where.string() + "'";
        mounted = std::system(command.c_str()) == 0;
    }
    ~TBindfs() {
        if (mounted) {
            (void)::umount2(where.c_str(), MNT_DETACH);
        }
    }
    TBindfs(const TBindfs&) = delete;
    TBindfs& operator=(const TBindfs&) = delete;
    bool Mounted() const { return mounted; }

  private:
    fs::path where;
    bool mounted = false;
};

// On a FUSE file system (bindfs), which makes no unnamed files: a new target is killed at
// each named moment of the run and at random ones, and its name never holds a partial or
// empty document: nothing is at the name before the document reaches it whole; SIGTERM at
// those moments leaves nothing at all beside it either.
TEST_F(PlkcSignals, OnFuseANewTargetIsWholeOrAbsent) {
    if (!fs::exists("/dev/fuse")) {
        GTEST_SKIP() << "/dev/fuse is missing: no FUSE file system can be mounted here";
    }
    fs::create_directory(dir / "source");
    TBindfs bindfs(dir / "source", dir / "fuse");
    ASSERT_TRUE(bindfs.Mounted()) << "bindfs could not mount (scripts/setup.sh --tests)";
    fs::create_directory(dir / "fuse/out");
    const std::string out = Path("fuse/out/doc.pdf");
    const std::vector<std::string> moments = {"open:fuse/out:1", "open:.doc.pdf.pagelark-:1",
                                              "write:/out/:2", "link:doc.pdf:1"};
    for (const std::string& moment : moments) {
        for (const int signal : {SIGKILL, SIGTERM}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + moment);
            fs::remove(out);
            const pid_t child = StartPlkc(Arguments(out), -1, -1, STOP_AT_CALL_PATH, moment);
            int status = 0;
            ASSERT_TRUE(WaitForStop(child, status)) << "the moment never came: " << status;
            status = SignalStopped(child, signal);
            EXPECT_TRUE(EndedBy(status, signal)) << status;
            const std::string now = fs::exists(out) ? ReadText(out) : std::string();
            if (moment.starts_with("link:")) {
                // Linked at its name once closed: the document is there, whole.
                EXPECT_TRUE(now == whole) << now.size() << " bytes";
            } else {
                EXPECT_FALSE(fs::exists(out)) << now.size() << " bytes";
            }
            if (signal == SIGTERM) {
                EXPECT_EQ(Leftovers(dir / "fuse/out"), std::vector<std::string>{});
            }
            for (const std::string& left : Leftovers(dir / "fuse/out")) {
                fs::remove(dir / "fuse/out" / left);
            }
        }
    }
    // Kills at random moments of whole runs: whatever is at the name is whole.
    const auto start = std::chrono::steady_clock::now();
    fs::remove(out);
    ASSERT_EQ(Wait(StartPlkc(Arguments(out))), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ReadText(out) == whole);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int64_t> pause(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("random kill " + std::to_string(k));
        fs::remove(out);
        const pid_t child = StartPlkc(Arguments(out));
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(child, SIGKILL);
        (void)Wait(child);
        const std::string now = fs::exists(out) ? ReadText(out) : std::string();
        EXPECT_TRUE(!fs::exists(out) || now == whole) << now.size() << " bytes";
        for (const std::string& left : Leftovers(dir / "fuse/out")) {
            fs::remove(dir / "fuse/out" / left);
        }
    }
}

// On a FUSE file system (bindfs), which cannot exchange names: a file moved onto a replaced
// target's name right after the exchange was refused (the moment the document is complete)
// is kept byte for byte, plkc fails with the reason, and nothing is left beside it; without
// the intruder the fallback puts the document in the target's place, whole.
TEST_F(PlkcSignals, OnFuseAFileMovedOntoAReplacedTargetIsKept) {
    if (!fs::exists("/dev/fuse")) {
        GTEST_SKIP() << "/dev/fuse is missing: no FUSE file system can be mounted here";
    }
    fs::create_directory(dir / "source");
    TBindfs bindfs(dir / "source", dir / "fuse");
    ASSERT_TRUE(bindfs.Mounted()) << "bindfs could not mount (scripts/setup.sh --tests)";
    fs::create_directory(dir / "fuse/out");
    const std::string out = Path("fuse/out/doc.pdf");
    WriteText(out, Previous);
    WriteText(Path("fuse/intruder"), Intruder);
    const std::string errors = Path("errors.txt");
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    const pid_t child = StartPlkc(Arguments(out), -1, err, STOP_AT_CALL_PATH, "rename:doc.pdf:1");
    ::close(err);
    int status = 0;
    ASSERT_TRUE(WaitForStop(child, status)) << "the moment never came: " << status;
    ASSERT_EQ(::rename(Path("fuse/intruder").c_str(), out.c_str()), 0);
    ::kill(child, SIGCONT);
    status = Wait(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadText(out), Intruder);
    EXPECT_EQ(ReadText(errors), "plkc: " + out +
                                    ": was moved or replaced by another file while the document "
                                    "was written; what is at its name now was left as it is\n");
    EXPECT_EQ(Leftovers(dir / "fuse/out"), std::vector<std::string>{});

    WriteText(out, Previous);
    EXPECT_EQ(Wait(StartPlkc(Arguments(out))), 0);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_EQ(Leftovers(dir / "fuse/out"), std::vector<std::string>{});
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
        EXPECT_EQ(err, "plkc: write error: Broken pipe\n");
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
