// ReplaceOutputTest.cpp - how the output replaces a previous file: only once complete,
// with that file's permissions and owner, through links, under locks, as an unprivileged
// user in a folder that refuses new files, and with writes interrupted by signals.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <grp.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";

class ReplaceOutput : public TwoImageTest {
  protected:
    void SetUp() override {
        TwoImageTest::SetUp();
        WriteTwoImages("photos");
    }
};

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> NewFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".pagelark-") != std::string::npos) {
            names.push_back(entry.path().string());
        }
    }
    return names;
}

TEST_F(ReplaceOutput, TheNewFileTakesThePreviousFilesModeOwnerAndGroup) {
    const std::string out = Path("out.pdf");
    WriteText(out, Previous);
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const struct stat before = StatOf(out);
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    const struct stat after = StatOf(out);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place instead of replaced";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);

    // A new document: 0666 less the umask.
    const mode_t umask = ::umask(027);
    ASSERT_EQ(CreatePdfFromImages(images, Path("fresh.pdf")), PdfWritten);
    ::umask(umask);
    EXPECT_EQ(StatOf(Path("fresh.pdf")).st_mode & 07777, 0640u);
    EXPECT_EQ(NewFilesIn(dir), std::vector<std::string>{});
}

// The link stays a link; the file it finally names is replaced, from its own folder.
TEST_F(ReplaceOutput, ALinkStaysALinkAndItsTargetIsReplaced) {
    fs::create_directory(dir / "real");
    const std::string target = Path("real/doc.pdf");
    WriteText(target, Previous);
    fs::create_symlink("real/doc.pdf", dir / "hop.pdf"); // relative to its own folder
    fs::create_symlink(dir / "hop.pdf", dir / "out.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, Path("out.pdf")), PdfWritten);
    EXPECT_TRUE(fs::is_symlink(Path("out.pdf")));
    EXPECT_TRUE(fs::is_symlink(Path("hop.pdf")));
    EXPECT_EQ(fs::read_symlink(Path("hop.pdf")), "real/doc.pdf");
    EXPECT_TRUE(ReadText(target) == whole);
    EXPECT_EQ(NewFilesIn(dir / "real"), std::vector<std::string>{});
    EXPECT_EQ(NewFilesIn(dir), std::vector<std::string>{});
}

// The descriptors of this process open on a file without a name in `folder`.
std::vector<int> UnnamedFilesIn(const fs::path& folder) {
    std::vector<int> fds;
    for (const int fd : OpenDescriptors()) {
        std::error_code error;
        const std::string target =
            fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
        if (target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)")) {
            fds.push_back(fd);
        }
    }
    return fds;
}

// While a run writes, the previous file is held exclusively and the new one has no name
// yet: a second run can neither write the output nor read it as an entry.
TEST_F(ReplaceOutput, ASecondRunNeitherWritesNorReadsTheOutputMeanwhile) {
    const std::string out = Path("out.pdf");
    WriteText(out, Previous);
    bool checked = false;
    TAtPage during(1, [&] {
        EXPECT_EQ(NewFilesIn(dir), std::vector<std::string>{});
        EXPECT_EQ(UnnamedFilesIn(dir).size(), 1u);
        const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_NE(::flock(fd, LOCK_SH | LOCK_NB), 0) << out << " is not locked";
        ::close(fd);
        EXPECT_EQ(CreatePdfFromImages(images, out), PdfNoOutput);
        EXPECT_EQ(CreatePdfFromImages(std::vector<std::string>{images[0], out}, Path("o2.pdf")), 1);
        EXPECT_EQ(ReadText(out), Previous);
        checked = true;
    });
    ASSERT_EQ(CreatePdfFromImages(images, out, during), PdfWritten);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_FALSE(fs::exists(Path("o2.pdf")));
}

// A small file system that fills up: the previous document, on the same file system,
// stays byte for byte and nothing is left beside it.
TEST_F(ReplaceOutput, FullFileSystemKeepsThePreviousDocument) {
    std::string why;
    auto small = TSmallFileSystem::Mount(dir / "small", 256 << 10, why);
    if (!small) {
        GTEST_SKIP() << why;
    }
    const std::string out = (small->Path() / "out.pdf").string();
    const std::string previous(100'000, 'p');
    WriteText(out, previous);
    WriteText((small->Path() / "filler").string(), std::string(100'000, 'f'));
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfFailedWriting);
    EXPECT_TRUE(ReadText(out) == previous);
    EXPECT_EQ(NewFilesIn(small->Path()), std::vector<std::string>{});
}

// An append-only folder (chattr +a) lets a file be made but never renamed or removed:
// the output is written in place there, and no new file is left behind.
TEST_F(ReplaceOutput, AnAppendOnlyFolderIsWrittenInPlace) {
    fs::create_directory(dir / "log");
    const std::string out = Path("log/out.pdf");
    WriteText(out, Previous);
    if (std::system(("chattr +a '" + Path("log") + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system does not support chattr +a";
    }
    const ino_t inode = StatOf(out).st_ino;
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_EQ(StatOf(out).st_ino, inode);
    ASSERT_EQ(CreatePdfFromImages(images, Path("log/fresh.pdf")), PdfWritten);
    EXPECT_TRUE(ReadText(Path("log/fresh.pdf")) == whole);
    EXPECT_EQ(NewFilesIn(dir / "log"), std::vector<std::string>{});
    ClearAttributes(dir / "log");
}

// Runs `body` in a child process as user and group 65534 with no supplementary groups,
// as `setpriv --reuid=65534 --regid=65534 --clear-groups` would, and returns its result.
int32_t AsNobody(const std::function<int32_t()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(100);
        }
        ::_exit(static_cast<uint8_t>(body()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : 99;
}

// A folder where an unprivileged user may write the output but not create a file beside
// it: the output is written in place, as before. Where the file is not writable either,
// -1 and nothing changes.
TEST_F(ReplaceOutput, AFolderThatRefusesNewFilesIsWrittenInPlace) {
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    fs::permissions(dir / "photos", fs::perms(0755));
    for (const std::string& image : images) {
        ASSERT_EQ(::chmod(image.c_str(), 0644), 0);
    }
    const std::string out = Path("out.pdf");
    WriteText(out, Previous);
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
    const ino_t inode = StatOf(out).st_ino;
    ASSERT_EQ(AsNobody([&] { return CreatePdfFromImages(images, out); }), PdfWritten);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_EQ(StatOf(out).st_ino, inode);

    WriteText(out, Previous);
    ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
    const auto before = Snapshot(dir);
    EXPECT_EQ(AsNobody([&] { return CreatePdfFromImages(images, out); }), PdfNoOutput);
    EXPECT_EQ(Snapshot(dir), before);

    // A folder the user may write: replaced, the new file the user's own.
    fs::create_directory(dir / "open");
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
    EXPECT_EQ(AsNobody([&] { return CreatePdfFromImages(images, Path("open/out.pdf")); }),
              PdfWritten);
    EXPECT_EQ(StatOf(Path("open/out.pdf")).st_uid, 65534u);
}

// A set-user/group-ID file that a user other than root rewrites keeps neither bit, as a
// write in place by that user would have lost them (the kernel clears them on write); the
// replacement root makes keeps them. The file and the writer are the real user 65534's.
TEST_F(ReplaceOutput, ASetIdFileReplacedByAnotherUserThanRootLosesItsSetIdBits) {
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    fs::permissions(dir / "photos", fs::perms(0755));
    for (const std::string& image : images) {
        ASSERT_EQ(::chmod(image.c_str(), 0644), 0);
    }
    fs::create_directory(dir / "open");
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
    const std::string out = Path("open/tool.pdf");
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root ? "root" : "user 65534");
        WriteText(out, Previous);
        ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(out.c_str(), 06755), 0);
        const ino_t inode = StatOf(out).st_ino;
        const auto write = [&] { return CreatePdfFromImages(images, out); };
        EXPECT_EQ(root ? write() : AsNobody(write), PdfWritten);
        EXPECT_TRUE(ReadText(out) == whole);
        const struct stat st = StatOf(out);
        EXPECT_NE(st.st_ino, inode) << "not replaced";
        EXPECT_EQ(st.st_mode & 07777, root ? 06755u : 0755u);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// Out of memory: what the writer needs is allocated before the output is created, so a
// limit that cannot be met leaves the previous output byte for byte. The limit is set in
// a child process, at what it uses already plus a little (a sanitizer's shadow memory
// makes such a limit meaningless, so that build skips).
TEST_F(ReplaceOutput, AMemoryLimitLeavesThePreviousOutput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be met under AddressSanitizer";
#endif
    const std::string out = Path("out.pdf");
    WriteText(out, Previous);
    const std::vector<std::string> list(200, images[0]);
    const auto before = Snapshot(dir);
    const pid_t child = ::fork();
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max =
            pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + (64 << 10);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(100);
        }
        ::_exit(static_cast<uint8_t>(CreatePdfFromImages(list, out)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(static_cast<int8_t>(WEXITSTATUS(status)), PdfNoOutput);
    EXPECT_EQ(Snapshot(dir), before);
}

// Writes blocked on a full pipe are interrupted by a signal whose handler does not ask
// for restarting: each interrupted write or copy must be retried, and the reader gets
// the whole document.
TEST_F(ReplaceOutput, WritesInterruptedBySignalsAreRetried) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    action.sa_flags = 0; // no SA_RESTART: a blocked write returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::vector<std::string> many = images;
    for (int k = 0; k < 20; ++k) {
        many.push_back(images[k % 2]);
    }
    std::vector<ModelImage> model;
    for (size_t k = 0; k < many.size(); ++k) {
        model.push_back({k % 2 == 0 ? TJpegFrameInfo{false, 10, 20} : TJpegFrameInfo{true, 30, 40},
                         ReadText(many[k])});
    }
    const std::string out = Path("out.fifo");
    TFifoCapture fifo(out, std::chrono::microseconds(200), 4096); // a slow reader
    const pthread_t writer = ::pthread_self();
    std::atomic<bool> done = false;
    std::atomic<int> sent = 0;
    std::thread signaller([&] {
        while (!done) {
            ::pthread_kill(writer, SIGUSR1);
            ++sent;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int32_t result;
    {
        TWatchdog watchdog(60);
        result = CreatePdfFromImages(many, out);
    }
    done = true;
    signaller.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(result, PdfWritten);
    EXPECT_TRUE(fifo.Bytes() == ModelDocument(model));
    EXPECT_GT(sent.load(), 100);
}

} // namespace
