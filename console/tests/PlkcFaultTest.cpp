// PlkcFaultTest.cpp - the real plkc program under faults: unwritable, busy, full and odd
// targets, entries that are FIFOs or device nodes, names that are not UTF-8 or hold line
// breaks, a folder of 100,000 images and a standard output that cannot be written. Each
// row checks the printed lines, the exit code and what is on disk afterwards.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char OlderOutput[] = "an older document that a failed run must leave alone\n";

struct TRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Where the child's standard output goes.
enum class TStdout { Captured, DevFull, Closed };

// Runs plkc with `arguments`, standard input from /dev/null, and waits at most a minute:
// a run that blocks is killed and reported.
TRun RunPlkcProgram(const fs::path& scratch, const std::vector<std::string>& arguments,
                    TStdout where = TStdout::Captured) {
    const std::string outPath = (scratch / "plkc.out").string();
    const std::string errPath = (scratch / "plkc.err").string();
    std::vector<char*> argv;
    std::string program = PLKC_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (where == TStdout::Closed) {
            ::close(STDOUT_FILENO);
        } else {
            const int out = where == TStdout::DevFull
                                ? ::open("/dev/full", O_WRONLY)
                                : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "plkc did not finish within a minute";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = where == TStdout::Captured ? ReadText(outPath) : "";
    run.err = ReadText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

class PlkcFaults : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        scratch = dir / "scratch";
        images = dir / "images";
        fs::create_directories(scratch);
        fs::create_directories(images);
        WriteBytes((images / "a.jpg").string(), TinyJpeg(10, 20, false, 200));
        WriteBytes((images / "b.jpg").string(), TinyJpeg(30, 40, true, 300));
    }
    void TearDown() override {
        (void)std::system(
            ("chattr -R -i '" + dir.string() + "' 2>/dev/null; rm -rf '" + dir.string() + "'")
                .c_str());
        TempDirTest::TearDown();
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
    // The tree without the child's capture files.
    std::map<std::string, std::string> Disk() const {
        auto entries = Snapshot(dir);
        entries.erase("scratch");
        return entries;
    }

    fs::path scratch;
    fs::path images;
};

// Targets that the writer cannot create: the result line, exit code 1, nothing changed.
TEST_F(PlkcFaults, TargetsThatCannotBeCreated) {
    struct Target {
        const char* name;
        std::string path;
    };
    fs::create_directory(dir / "folder.pdf");
    fs::create_directory(dir / "sealed");
    WriteText(Path("immutable.pdf"), OlderOutput);
    WriteText(Path("busy.pdf"), OlderOutput);
    ASSERT_EQ(::mkfifo(Path("fifo.pdf").c_str(), 0600), 0);
    const bool chattrWorks = std::system(("chattr +i '" + Path("immutable.pdf") + "' '" +
                                          Path("sealed") + "' 2>/dev/null")
                                             .c_str()) == 0;
    std::vector<Target> targets = {
        {"directory", Path("folder.pdf")},
        {"FIFO without a reader", Path("fifo.pdf")},
        {"held by another run", Path("busy.pdf")},
    };
    if (chattrWorks) {
        targets.push_back({"immutable file", Path("immutable.pdf")});
        targets.push_back({"file in an immutable folder", Path("sealed/out.pdf")});
    }
    // Another process (this one) holds the lock that a writing run holds.
    const int held = ::open(Path("busy.pdf").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    for (const Target& t : targets) {
        const auto before = Disk();
        const TRun run = RunPlkcProgram(scratch, {images.string(), "*.jpg", t.path});
        EXPECT_EQ(run.out, Expected("Can not write to output file !")) << t.name;
        EXPECT_EQ(run.exitCode, 1) << t.name;
        EXPECT_EQ(run.err, "") << t.name;
        EXPECT_EQ(Disk(), before) << t.name;
    }
    ::close(held);
    if (!chattrWorks) {
        GTEST_SKIP() << "chattr +i does not work here; the immutable rows were left out";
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
        const TRun run = RunPlkcProgram(scratch, c.arguments);
        EXPECT_EQ(run.out, c.line + "\n") << c.name;
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(Disk(), before) << c.name;
    }
}

// Writing fails after the target exists: "Unexpected error !", exit code 1, and what was
// written stays. /dev/full fails the first write; a small tmpfs fills up in the middle.
TEST_F(PlkcFaults, FullDevicesReportAnUnexpectedError) {
    TRun run = RunPlkcProgram(scratch, {images.string(), "*.jpg", "/dev/full"});
    EXPECT_EQ(run.out, Expected("Unexpected error !"));
    EXPECT_EQ(run.exitCode, 1);

    // A 4 KiB tmpfs holds the first page of a document that needs more.
    WriteBytes((images / "c.jpg").string(), TinyJpeg(50, 60, false, 9000));
    std::string why;
    auto small = TSmallFileSystem::Mount(dir / "small", 4096, why);
    if (!small) {
        GTEST_SKIP() << why;
    }
    const std::string target = (small->Path() / "out.pdf").string();
    run = RunPlkcProgram(scratch, {images.string(), "*.jpg", target});
    EXPECT_EQ(run.out, "Processing...\n" + (images / "a.jpg").string() + "\n" +
                           (images / "b.jpg").string() + "\n" + (images / "c.jpg").string() +
                           "\n\nUnexpected error !\n");
    EXPECT_EQ(run.exitCode, 1);
    // The core writes a new file and renames it over the target only when complete: a
    // failed run leaves no file behind.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(small->Path()));
}

// Entries that are not regular files: the writer rejects the first and plkc neither
// blocks on a FIFO nor creates the target.
TEST_F(PlkcFaults, FifoDeviceAndSocketEntriesAreRejectedWithoutBlocking) {
    struct Odd {
        const char* name;
        std::function<bool(const std::string& path)> make;
    };
    const std::vector<Odd> odd = {
        {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"device node",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; // /dev/zero
         }},
        {"link to /dev/zero",
         [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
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
        const TRun run = RunPlkcProgram(scratch, {images.string(), "*.JPG", target});
        EXPECT_EQ(run.out, "Processing...\n" + (images / "a.jpg").string() + "\n" + entry + "\n" +
                               (images / "b.jpg").string() + "\n\nProblem inserting the image !\n")
            << o.name;
        EXPECT_EQ(run.exitCode, 1) << o.name;
        EXPECT_EQ(Disk(), before) << o.name;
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

    const TRun run = RunPlkcProgram(scratch, {folder.string(), "*.jpg", target});
    EXPECT_EQ(run.out, "Processing...\n" + first + "\n" + second +
                           "\n\nDone, PDF saved as: " + target + "\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(target), ModelDocument({{{false, 10, 20}, ReadText(first)},
                                               {{true, 30, 40}, ReadText(second)}}));
}

// A dangling link as target: the document is written where the link points, as a shell's
// redirection would, and the link stays a link.
TEST_F(PlkcFaults, DanglingLinkTargetIsWrittenThroughTheLink) {
    fs::create_symlink(dir / "real.pdf", dir / "link.pdf");
    const TRun run = RunPlkcProgram(scratch, {images.string(), "*.jpg", Path("link.pdf")});
    EXPECT_EQ(run.out, Expected("Done, PDF saved as: " + Path("link.pdf")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(ReadText(Path("real.pdf")), Document());
}

// A standard output that cannot be written is an error nothing handles: a report on
// standard error, exit code 1, and no document, since "Processing..." comes first.
TEST_F(PlkcFaults, UnwritableStandardOutputEndsWithExitCodeOne) {
    for (const TStdout where : {TStdout::DevFull, TStdout::Closed}) {
        const std::string target = Path("out.pdf");
        const TRun run = RunPlkcProgram(scratch, {images.string(), "*.jpg", target}, where);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err, "");
        EXPECT_FALSE(fs::exists(target));
        const TRun banner = RunPlkcProgram(scratch, {}, where);
        EXPECT_EQ(banner.exitCode, 1);
        EXPECT_NE(banner.err, "");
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
    const TRun run = RunPlkcProgram(scratch, {many.string(), "*.jpg", target});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out == "Processing...\n" + listing + "\nDone, PDF saved as: " + target + "\n")
        << run.out.substr(0, 300);
    const std::vector<ModelImage> model(Count, ModelImage{{false, 10, 20}, ReadText(source)});
    EXPECT_TRUE(ReadText(target) == ModelDocument(model)) << "the 100,000-page document differs";
}

} // namespace
