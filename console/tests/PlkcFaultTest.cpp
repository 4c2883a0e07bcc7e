// PlkcFaultTest.cpp - the real plkc program under faults: unwritable, busy, full and odd
// targets, a target that is an entry, a file-size limit, a folder it may not list, entries that are
// FIFOs, device nodes or locked, names that are not UTF-8 or hold control characters (on a terminal
// and off it), the progress line, a folder of 100,000 images and a standard output that cannot be
// written. Each row checks the printed lines, the exit code and what is on disk afterwards.
#include "ConsoleTestSupport.h"
#include "FaultSupport.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char OlderOutput[] = "an older document that a failed run must leave alone\n";

using consoletest::TRun;
using consoletest::TSink;

// Runs the real plkc with `arguments`, its output streams as given.
TRun RunPlkcProgram(const std::vector<std::string>& arguments, TSink out = TSink::File,
                    TSink err = TSink::File) {
    std::vector<std::string> argv = {PLKC_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return consoletest::RunCommand({.argv = argv, .out = out, .err = err});
}

class PlkcFaults : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        images = dir / "images";
        fs::create_directories(images);
        WriteBytes((images / "a.jpg").string(), TinyJpeg(10, 20, false, 200));
        WriteBytes((images / "b.jpg").string(), TinyJpeg(30, 40, true, 300));
    }

    // What plkc prints for the two images and then `last`.
    std::string Expected(const std::string& last) const {
        return "Processing...\n" + (images / "a.jpg").string() + "\n" +
               (images / "b.jpg").string() + "\n\n" + last + "\n";
    }
    std::string Document() const {
        return ModelDocument({{{false, 10, 20}, ReadText((images / "a.jpg").string())},
                              {{true, 30, 40}, ReadText((images / "b.jpg").string())}});
    }
    std::map<std::string, std::string> Disk() const { return Snapshot(dir); }

    fs::path images;
};

// Targets that the writer cannot create: the result line, exit code 1, nothing changed.
TEST_F(PlkcFaults, TargetsThatCannotBeCreated) {
    struct Target {
        const char* name;
        std::string path;
        std::string why; // after "plkc: PATH: " on standard error
    };
    fs::create_directory(dir / "folder.pdf");
    fs::create_directory(dir / "sealed");
    WriteText(Path("immutable.pdf"), OlderOutput);
    WriteText(Path("busy.pdf"), OlderOutput);
    // (A FIFO without a reader is waited for, as a shell's `>` waits: PlkcSignalTest.) A
    // socket cannot be opened at all.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket.pdf");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const bool chattrWorks = std::system(("chattr +i '" + Path("immutable.pdf") + "' '" +
                                          Path("sealed") + "' 2>/dev/null")
                                             .c_str()) == 0;
    std::vector<Target> targets = {
        {"directory", Path("folder.pdf"), "is a folder"},
        {"socket", socketPath, "cannot be written: No such device or address"},
        {"held by another run", Path("busy.pdf"), "locked by another run"},
    };
    if (chattrWorks) {
        targets.push_back({"immutable file", Path("immutable.pdf"),
                           "cannot be written: Operation not permitted"});
        targets.push_back({"file in an immutable folder", Path("sealed/out.pdf"),
                           "cannot be written: Operation not permitted"});
    }
    // Another process (this one) holds the lock that a writing run holds.
    const int held = ::open(Path("busy.pdf").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    for (const Target& t : targets) {
        const auto before = Disk();
        const TRun run = RunPlkcProgram({images.string(), "*.jpg", t.path});
        EXPECT_EQ(run.out, Expected("Can not write to output file !")) << t.name;
        EXPECT_EQ(run.exitCode, 1) << t.name;
        EXPECT_EQ(run.err, "plkc: " + t.path + ": " + t.why + "\n") << t.name;
        EXPECT_EQ(Disk(), before) << t.name;
    }
    ::close(held);
    ::close(socket);
    if (!chattrWorks) {
        GTEST_SKIP() << "chattr +i does not work here; the immutable rows were left out";
    }
}

// A target that is one of the listed images, however it is spelt: refused before anything
// is created, every image byte for byte as it was.
TEST_F(PlkcFaults, TargetThatIsAnEntryIsRefused) {
    fs::create_hard_link(images / "b.jpg", dir / "hard.pdf");
    fs::create_symlink(images / "a.jpg", dir / "link.pdf");
    const std::pair<const char*, std::string> targets[] = {
        {"the entry itself", (images / "a.jpg").string()},
        {"through ./", (images / "." / "b.jpg").string()},
        {"a hard link", Path("hard.pdf")},
        {"a symbolic link", Path("link.pdf")},
    };
    for (const auto& [name, target] : targets) {
        const auto before = Disk();
        const TRun run = RunPlkcProgram({images.string(), "*.jpg", target});
        EXPECT_EQ(run.out, Expected("Can not write to output file !")) << name;
        EXPECT_EQ(run.err, "plkc: " + target + ": is one of the pictures\n") << name;
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(Disk(), before) << name;
    }
}

// Targets that the argument check refuses: one error line, exit code 2, nothing changed.
TEST_F(PlkcFaults, TargetsAndFoldersThatTheCheckRefuses) {
    WriteText(Path("plain"), "x");
    std::string deep = Path("");
    while (deep.size() < PATH_MAX + 100) {
        deep += std::string(200, 'd') + "/";
    }
    struct Refused {
        const char* name;
        std::vector<std::string> arguments;
        std::string line;
    };
    const std::vector<Refused> cases = {
        {"target through a regular file",
         {images.string(), "*.jpg", Path("plain/out.pdf")},
         "Error, Output directory does not exists"},
        {"target longer than PATH_MAX",
         {images.string(), "*.jpg", deep + "out.pdf"},
         "Error, Output directory does not exists"},
        {"folder longer than PATH_MAX",
         {deep, "*.jpg", Path("out.pdf")},
         "Error, images folder does not exists"},
        {"folder that is a FIFO",
         {Path("fifo"), "*.jpg", Path("out.pdf")},
         "Error, images folder does not exists"},
    };
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const Refused& c : cases) {
        const auto before = Disk();
        const TRun run = RunPlkcProgram(c.arguments);
        EXPECT_EQ(run.out, c.line + "\n") << c.name;
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(Disk(), before) << c.name;
    }
}

// Writing fails after the target exists: "Unexpected error !", exit code 1, and what was
// written stays. /dev/full fails the first write; a small tmpfs fills up in the middle.
TEST_F(PlkcFaults, FullDevicesReportAnUnexpectedError) {
    TRun run = RunPlkcProgram({images.string(), "*.jpg", "/dev/full"});
    EXPECT_EQ(run.out, Expected("Unexpected error !"));
    EXPECT_EQ(run.err, "plkc: /dev/full: no space left on the device\n");
    EXPECT_EQ(run.exitCode, 1);

    // A 4 KiB tmpfs holds the first page of a document that needs more.
    WriteBytes((images / "c.jpg").string(), TinyJpeg(50, 60, false, 9000));
    std::string why;
    auto small = TSmallFileSystem::Mount(dir / "small", 4096, why);
    if (!small) {
        GTEST_SKIP() << why;
    }
    const std::string target = (small->Path() / "out.pdf").string();
    run = RunPlkcProgram({images.string(), "*.jpg", target});
    EXPECT_EQ(run.out, "Processing...\n" + (images / "a.jpg").string() + "\n" +
                           (images / "b.jpg").string() + "\n" + (images / "c.jpg").string() +
                           "\n\nUnexpected error !\n");
    EXPECT_EQ(run.err, "plkc: " + target + ": no space left on the device\n");
    EXPECT_EQ(run.exitCode, 1);
    // The core writes a new file and renames it over the target only when complete: a
    // failed run leaves no file behind.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(small->Path()));
}

// A target on a file system mounted read-only (a real mount, not a planted errno): the
// result line, the reason on standard error, exit code 1, nothing created there or here.
TEST_F(PlkcFaults, TargetOnAReadOnlyFileSystem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may mount a tmpfs";
    }
    std::string why;
    const auto readOnly = TSmallFileSystem::Mount(dir / "ro", 1 << 20, why, /*readOnly=*/true);
    if (!readOnly) {
        GTEST_SKIP() << why;
    }
    const std::string target = (readOnly->Path() / "out.pdf").string();
    const auto before = Disk();
    const std::string a = (images / "a.jpg").string();
    const std::string b = (images / "b.jpg").string();
    const TRun run = RunPlkcProgram({"-o", target, a, b});
    EXPECT_EQ(run.out, Expected("Can not write to output file !"));
    EXPECT_EQ(run.err, "plkc: " + target + ": cannot be written: Read-only file system\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(fs::is_empty(readOnly->Path()));
    EXPECT_EQ(Disk(), before);
}

// Entries that are not regular files, or that another run is writing: the writer rejects
// the first, plkc neither blocks on a FIFO nor creates the target, and standard error
// names the entry and why.
TEST_F(PlkcFaults, FifoDeviceAndSocketEntriesAreRejectedWithoutBlocking) {
    struct Odd {
        const char* name;
        std::function<bool(const std::string& path)> make;
        const char* reason;
    };
    int holder = -1; // the locked row's descriptor, holding the lock a writing run holds
    const std::vector<Odd> odd = {
        {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         "not a regular file"},
        {"device node",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; // /dev/zero
         },
         "not a regular file"},
        {"link to /dev/zero",
         [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         "not a regular file"},
        {"JPEG locked by another run",
         [&holder](const std::string& p) {
             WriteBytes(p, TinyJpeg(10, 20, false, 200));
             holder = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
             return holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0;
         },
         "locked by another run"},
    };
    const std::string target = Path("out.pdf");
    WriteText(target, OlderOutput);
    std::string notMade;
    for (const Odd& o : odd) {
        const std::string entry = (images / "a2.jpg").string(); // sorts between a and b
        if (!o.make(entry)) {
            notMade += std::string(" ") + o.name + " (" + std::strerror(errno) + ")";
            continue;
        }
        const auto before = Disk();
        const TRun run = RunPlkcProgram({images.string(), "*.JPG", target});
        EXPECT_EQ(run.out, "Processing...\n" + (images / "a.jpg").string() + "\n" + entry + "\n" +
                               (images / "b.jpg").string() + "\n\nProblem inserting the image !\n")
            << o.name;
        EXPECT_EQ(run.err, "plkc: " + entry + ": " + o.reason + "\n") << o.name;
        EXPECT_EQ(run.exitCode, 1) << o.name;
        EXPECT_EQ(Disk(), before) << o.name;
        if (holder >= 0) {
            ::close(std::exchange(holder, -1));
        }
        fs::remove(entry);
    }
    if (!notMade.empty()) {
        GTEST_SKIP() << "this machine cannot make:" << notMade;
    }
}

// Names are bytes: a folder, images and a target whose names hold line breaks and bytes
// that are not UTF-8 are listed, written and reported exactly as they are.
TEST_F(PlkcFaults, NamesWithLineBreaksAndNonUtf8BytesPassThroughUnchanged) {
    const fs::path folder = dir / "odd\nfolder \xff";
    fs::create_directory(folder);
    const std::string first = (folder / "a\nb.jpg").string();
    const std::string second = (folder / "B\xe9\x80.jpg").string(); // Latin-1 e-acute, stray byte
    WriteBytes(first, TinyJpeg(10, 20, false, 200));
    WriteBytes(second, TinyJpeg(30, 40, true, 300));
    const std::string target = Path("out\n\xfe.pdf");

    for (const TSink where : {TSink::File, TSink::Pipe}) {
        const TRun run = RunPlkcProgram({folder.string(), "*.jpg", target}, where);
        EXPECT_EQ(run.out, "Processing...\n" + first + "\n" + second +
                               "\n\nDone, PDF saved as: " + target + "\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(ReadText(target), ModelDocument({{{false, 10, 20}, ReadText(first)},
                                                   {{true, 30, 40}, ReadText(second)}}));
        fs::remove(target);
    }
}

// On a terminal the listed names are shown escaped, so a name cannot move the cursor,
// clear the screen or set the title; the document and the result line are unchanged.
TEST_F(PlkcFaults, ListedNamesAreEscapedOnATerminal) {
    const fs::path folder = dir / "odd\nfolder \xff";
    fs::create_directory(folder);
    WriteBytes((folder / "a\x1b[2J\x1b]0;title\x07.jpg").string(), TinyJpeg(10, 20, false, 200));
    WriteBytes((folder / "B\xe9\x80\\.jpg").string(), TinyJpeg(30, 40, true, 300));
    // The target's name is escaped the same way in the result line.
    const std::string target = Path("out\x1b]0;t\x07.pdf");

    const TRun run = RunPlkcProgram({folder.string(), "*.jpg", target}, TSink::Terminal);
    const std::string shownFolder = dir.string() + "/odd\\012folder \xff/";
    EXPECT_EQ(run.out, "Processing...\n" + shownFolder + "a\\033[2J\\033]0;title\\007.jpg\n" +
                           shownFolder + "B\xe9\\200\\\\.jpg\n\nDone, PDF saved as: " +
                           dir.string() + "/out\\033]0;t\\007.pdf\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(target),
              ModelDocument({{{false, 10, 20}, ReadText((folder / "a\x1b[2J\x1b]0;title\x07.jpg"))},
                             {{true, 30, 40}, ReadText((folder / "B\xe9\x80\\.jpg"))}}));
}

// A dangling link as target: the document is written where the link points, as a shell's
// redirection would, and the link stays a link.
TEST_F(PlkcFaults, DanglingLinkTargetIsWrittenThroughTheLink) {
    fs::create_symlink(dir / "real.pdf", dir / "link.pdf");
    const TRun run = RunPlkcProgram({images.string(), "*.jpg", Path("link.pdf")});
    EXPECT_EQ(run.out, Expected("Done, PDF saved as: " + Path("link.pdf")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(ReadText(Path("real.pdf")), Document());
}

// A standard output that cannot be written is an error nothing handles: one line on
// standard error with the system's reason, as coreutils tells it, exit code 1, and no
// document, since "Processing..." comes first. The same for the banner, --help and
// --version.
TEST_F(PlkcFaults, UnwritableStandardOutputEndsWithExitCodeOne) {
    const std::pair<TSink, std::string> sinks[] = {
        {TSink::DevFull, "plkc: write error: No space left on device\n"},
        {TSink::Closed, "plkc: write error: Bad file descriptor\n"},
    };
    for (const auto& [where, line] : sinks) {
        const std::string target = Path("out.pdf");
        const TRun run = RunPlkcProgram({images.string(), "*.jpg", target}, where);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, line);
        EXPECT_FALSE(fs::exists(target));
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, {"--help"}, {"--version"}, {"-h", "-o", "o.pdf"}}) {
            const TRun shown = RunPlkcProgram(arguments, where);
            EXPECT_EQ(shown.exitCode, 1) << arguments.size();
            EXPECT_EQ(shown.err, line) << arguments.size();
        }
    }
    EXPECT_FALSE(fs::exists(Path("o.pdf")));
}

// The document onto a standard output that takes no byte: the listing on standard error,
// then one line for the one failure, as for any other failed write to standard output.
TEST_F(PlkcFaults, StandardOutputTargetOnAFullDeviceSaysWhy) {
    const std::string line = "plkc: write error: No space left on device\n";
    TRun run = RunPlkcProgram({"-o", "-", images.string()}, TSink::DevFull);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Processing...\n" + (images / "a.jpg").string() + "\n" +
                           (images / "b.jpg").string() + "\n\n" + line);
    run = RunPlkcProgram({"-q", "-o", "-", images.string()}, TSink::DevFull);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, line);
}

// Sparse pictures of 5 GB each: their document would outgrow the cross-reference table, so
// the run stops after the check pass; neither an existing target nor a new one is touched.
TEST_F(PlkcFaults, DocumentPastTheLimitIsRefusedBeforeAnythingIsWritten) {
    for (const char* name : {"a.jpg", "b.jpg"}) {
        ASSERT_EQ(::truncate((images / name).c_str(), 5'000'000'000), 0);
    }
    const std::string why = ": the document would pass 9,999,999,999 bytes, more than a PDF's "
                            "cross-reference table can address\n";
    WriteText(Path("old.pdf"), OlderOutput);
    for (const std::string& target : {Path("old.pdf"), Path("new.pdf")}) {
        const TRun run = RunPlkcProgram({images.string(), "*.jpg", target});
        EXPECT_EQ(run.out, Expected("Can not write to output file !"));
        EXPECT_EQ(run.err, "plkc: " + target + why);
        EXPECT_EQ(run.exitCode, 1);
    }
    EXPECT_EQ(ReadText(Path("old.pdf")), OlderOutput);
    EXPECT_FALSE(fs::exists(Path("new.pdf")));
}

// A folder that exists but that the user may not list is an argument error, not an empty
// list: one error line, exit code 2, nothing written. A real unprivileged user (nobody)
// meets a root-owned folder of mode 0700; the target lies in a folder it may write to.
TEST_F(PlkcFaults, FolderThatCannotBeListedIsAnArgumentError) {
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(images, fs::perms::owner_all);
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory(dir / "listable");
    fs::permissions(dir / "listable",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    WriteText(Path("open/out.pdf"), OlderOutput);
    // A copy of the program that nobody may run wherever the build tree lies.
    fs::copy_file(PLKC_PATH, dir / "open" / "plkc");
    const std::string nobody[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                  Path("open/plkc")};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"unreadable folder",
         {images.string(), "*.jpg", Path("open/out.pdf")},
         "Error, images folder can not be read\n",
         "plkc: " + images.string() + ": Permission denied\n",
         2},
        {"unreadable folder and missing target folder: the folder first",
         {images.string(), "*.jpg", Path("none/out.pdf")},
         "Error, images folder can not be read\n",
         "plkc: " + images.string() + ": Permission denied\n",
         2},
        {"readable folder where nothing matches: as ever, and standard error says so",
         {Path("listable"), "*.jpg", Path("open/empty.pdf")},
         "Processing...\n\nDone, PDF saved as: " + Path("open/empty.pdf") + "\n",
         "plkc: " + Path("listable") +
             ": no entry matches the mask '*.jpg'; the document has no "
             "pages\n",
         0},
    };
    for (const Case& c : cases) {
        const auto before = Disk();
        std::vector<std::string> argv(std::begin(nobody), std::end(nobody));
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const TRun run = consoletest::RunCommand({.argv = argv});
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        if (c.exitCode == 2) {
            EXPECT_EQ(Disk(), before) << c.name;
        }
    }
    EXPECT_EQ(ReadText(Path("open/empty.pdf")), ModelDocument({}));
}

// A file-size limit (ulimit -f, in KiB here) makes the write that passes it fail: plkc
// reports "Unexpected error !" with exit code 1 instead of being killed by SIGXFSZ, and
// whatever the target holds afterwards is no more than a start of the document.
TEST_F(PlkcFaults, FileSizeLimitIsAnUnexpectedError) {
    WriteBytes((images / "c.jpg").string(), TinyJpeg(50, 60, false, 9000));
    const std::string whole =
        ModelDocument({{{false, 10, 20}, ReadText((images / "a.jpg").string())},
                       {{true, 30, 40}, ReadText((images / "b.jpg").string())},
                       {{false, 50, 60}, ReadText((images / "c.jpg").string())}});
    const std::string listed = "Processing...\n" + (images / "a.jpg").string() + "\n" +
                               (images / "b.jpg").string() + "\n" + (images / "c.jpg").string() +
                               "\n\n";
    ASSERT_GT(whole.size(), 9 * 1024u);
    for (const int kib : {0, 1, 2, 9}) {
        const std::string target = Path("limited" + std::to_string(kib) + ".pdf");
        // Standard output is a pipe, which no file-size limit applies to.
        const TRun run = consoletest::RunCommand(
            {.argv = {"bash", "-c", "ulimit -f " + std::to_string(kib) + " && exec \"$@\"", "bash",
                      PLKC_PATH, images.string(), "*.jpg", target},
             .out = TSink::Pipe});
        EXPECT_EQ(run.out, listed + "Unexpected error !\n") << kib << " KiB";
        EXPECT_EQ(run.exitCode, 1) << kib << " KiB";
        const std::string written = ReadText(target);
        EXPECT_LE(written.size(), kib * 1024u) << kib << " KiB";
        EXPECT_EQ(written, whole.substr(0, written.size())) << kib << " KiB";
    }
    // Under a limit the document fits in, the run is as ever.
    const TRun run =
        consoletest::RunCommand({.argv = {"bash", "-c", "ulimit -f 64 && exec \"$@\"", "bash",
                                          PLKC_PATH, images.string(), "*.jpg", Path("fits.pdf")},
                                 .out = TSink::Pipe});
    EXPECT_EQ(run.out, listed + "Done, PDF saved as: " + Path("fits.pdf") + "\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("fits.pdf")), whole);
}

// Reads a FIFO slowly, so that a run writing into it lasts a few seconds whatever the
// machine's speed: at most 64 KiB every 25 ms. The FIFO is opened at once, before its
// writer starts (the writer opens its target without waiting for a reader); Read() ends
// when the writer has closed it, or when Stop() is called and nothing more comes.
class TSlowFifoReader {
  public:
    explicit TSlowFifoReader(const std::string& fifo)
        : fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread([this] { Read(); }) {}
    ~TSlowFifoReader() {
        Stop();
        ::close(fd);
    }
    // What was read; waits for the end.
    const std::string& Bytes() {
        Stop();
        return bytes;
    }

  private:
    void Stop() {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
    void Read() {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            // No hang-up is reported before a writer has come and gone.
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 0) {
                if (stop) {
                    return;
                }
                continue;
            }
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                return;
            }
            if (n > 0) {
                bytes.append(buffer.data(), static_cast<size_t>(n));
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
    }

    int fd;
    std::string bytes;
    std::atomic<bool> stop = false;
    std::thread thread;
};

// Progress on a terminal: a run that lasts more than a second shows one line on standard
// error, redrawn in place, and erases it before the result line; standard output is as
// ever. With standard error a pipe, nothing reaches it. The run is made long by a target
// FIFO that the test reads slowly (8 MB at about 2.5 MB a second).
TEST_F(PlkcFaults, ProgressLineOnATerminalOnly) {
    const fs::path many = dir / "many";
    fs::create_directory(many);
    std::string listing;
    std::vector<ModelImage> model;
    for (int k = 0; k < 16; ++k) {
        const std::string path = (many / (std::to_string(10 + k) + ".jpg")).string();
        WriteBytes(path, TinyJpeg(100, 50, k % 4 == 3, 512 * 1024));
        listing += path + "\n";
        model.push_back({{k % 4 == 3, 100, 50}, ReadText(path)});
    }
    const std::string fifo = Path("out.pdf");
    for (const TSink err : {TSink::Terminal, TSink::Pipe}) {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        TSlowFifoReader reader(fifo);
        const TRun run = consoletest::RunCommand({.argv = {PLKC_PATH, many.string(), "*.jpg", fifo},
                                                  .out = TSink::File,
                                                  .err = err,
                                                  .columns = 60});
        const std::string document = reader.Bytes();
        fs::remove(fifo);
        EXPECT_EQ(run.out, "Processing...\n" + listing + "\nDone, PDF saved as: " + fifo + "\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(document == ModelDocument(model)) << "the document differs";
        if (err == TSink::Pipe) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        // "\r", a line of at most 59 columns, "\x1b[K", as often as drawn; then the erase.
        ASSERT_TRUE(run.err.ends_with("\r\x1b[K")) << run.err;
        const std::string lines = run.err.substr(0, run.err.size() - 4);
        ASSERT_FALSE(lines.empty()) << "a run of several seconds shows its progress";
        size_t drawn = 0;
        for (size_t at = 0; at < lines.size(); ++drawn) {
            ASSERT_EQ(lines[at], '\r') << lines.substr(at);
            const size_t end = lines.find("\x1b[K", at);
            ASSERT_NE(end, std::string::npos);
            const std::string line = lines.substr(at + 1, end - at - 1);
            EXPECT_LE(line.size(), 59u) << line;
            EXPECT_TRUE(line.starts_with("Page ") && line.find(" of 16, ") != std::string::npos)
                << line;
            EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
            at = end + 3;
        }
        EXPECT_GE(drawn, 1u);
    }
}

// A folder of 100,000 images: all listed in name order, all placed, exit code 0.
TEST_F(PlkcFaults, HundredThousandImages) {
    constexpr int Count = 100'000;
    const fs::path many = dir / "many";
    fs::create_directory(many);
    // Hard links to four equal files (a file takes at most 65,000 links on ext4).
    const std::string source = (images / "a.jpg").string();
    std::vector<std::string> sources;
    for (int s = 0; s < 4; ++s) {
        sources.push_back((dir / ("source" + std::to_string(s))).string());
        fs::copy_file(source, sources.back());
    }
    std::string listing;
    for (int k = 0; k < Count; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "img%06d.jpg", k);
        const std::string path = (many / name).string();
        ASSERT_EQ(::link(sources[k % 4].c_str(), path.c_str()), 0) << std::strerror(errno);
        listing += path + "\n";
    }
    const std::string target = Path("many.pdf");
    const TRun run = RunPlkcProgram({many.string(), "*.jpg", target});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out == "Processing...\n" + listing + "\nDone, PDF saved as: " + target + "\n")
        << run.out.substr(0, 300);
    const std::vector<ModelImage> model(Count, ModelImage{{false, 10, 20}, ReadText(source)});
    EXPECT_TRUE(ReadText(target) == ModelDocument(model)) << "the 100,000-page document differs";
}

} // namespace
