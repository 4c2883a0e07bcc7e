// FaultMatrixTest.cpp - the writer under faults made for real wherever the machine allows:
// odd kinds of entry and output path, files swapped, cut or locked between validation and
// copying, a write limit at every byte, a full file system at every phase, and a list of
// 100,000 entries. Each row checks the result code, what is on disk afterwards and that no
// descriptor stays open.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char OlderOutput[] = "an older document that a rejected run must leave alone\n";

class FaultMatrix : public TempDirTest {
  protected:
    void TearDown() override {
        // Paths deeper than PATH_MAX are beyond std::filesystem; rm walks them itself.
        ClearAttributes(dir);
        (void)std::system(("rm -rf '" + dir.string() + "'").c_str());
        TempDirTest::TearDown();
    }

    std::string Jpeg(const std::string& name, uint16_t width, uint16_t height, bool cmyk,
                     size_t size) {
        const std::string path = Path(name);
        WriteBytes(path, TinyJpeg(width, height, cmyk, size));
        return path;
    }
};

// Creates `name` at the end of a chain of directories, so that its full path is at least
// `atLeast` bytes long; working relative to each directory in turn, it can go beyond
// PATH_MAX. Returns the full path.
std::string MakeDeepFile(const fs::path& base, const std::string& name,
                         const std::vector<uint8_t>& bytes, size_t atLeast) {
    const std::string level(200, 'd');
    std::string path = base.string();
    int at = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (path.size() + name.size() + 1 < atLeast) {
        EXPECT_EQ(::mkdirat(at, level.c_str(), 0700), 0);
        const int next = ::openat(at, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
        path += "/" + level;
    }
    const int fd = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    ::close(at);
    return path + "/" + name;
}

// Writes a JPEG of `size` bytes that is mostly holes: a frame header at the start and one
// 4096-byte block of data at `dataAt`, zeros everywhere else. Returns its bytes.
std::string MakeSparseJpeg(const std::string& path, uint16_t width, uint16_t height, int64_t size,
                           int64_t dataAt) {
    WriteBytes(path, TinyJpeg(width, height, /*cmyk=*/false, 64));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string data(4096, 'Z');
    EXPECT_EQ(::ftruncate(fd, size), 0);
    EXPECT_EQ(::pwrite(fd, data.data(), data.size(), dataAt), 4096);
    ::close(fd);
    return ReadText(path);
}

// A scratch directory in /dev/shm (a tmpfs, so another file system than the test's own
// directory), removed again however the test ends. Path() is empty where there is none.
class TOtherFileSystem {
  public:
    TOtherFileSystem() {
        std::string pattern = "/dev/shm/pagelark-fault-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TOtherFileSystem() {
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
    TOtherFileSystem(const TOtherFileSystem&) = delete;
    TOtherFileSystem& operator=(const TOtherFileSystem&) = delete;
    const std::string& Path() const { return path; }

  private:
    std::string path;
};

// Names in `folder` that a run may have left behind: new files beside an output.
std::vector<std::string> LeftBehind(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".pagelark-") != std::string::npos) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// ---------------------------------------------------------------------------------------
// Entries of every kind, as the middle entry of three. Rejected ones give index 1 and
// leave everything (an older output included) exactly as it was; none may block.

struct EntryCase {
    const char* name;
    // Makes the entry in `dir` and returns its path; sets `skip` where the machine
    // cannot make it.
    std::function<std::string(const fs::path& dir, std::string& skip)> make;
    bool accepted;
};

std::string Good(const fs::path& dir, const std::string& name) {
    const std::string path = (dir / name).string();
    WriteBytes(path, TinyJpeg(21, 13, /*cmyk=*/true, 321));
    return path;
}

const std::vector<EntryCase> EntryCases = {
    {"Fifo",
     [](const fs::path& dir, std::string&) {
         const std::string path = (dir / "fifo.jpg").string();
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
     },
     false},
    {"SymlinkToFifo",
     [](const fs::path& dir, std::string&) {
         EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
         fs::create_symlink(dir / "fifo", dir / "link.jpg");
         return (dir / "link.jpg").string();
     },
     false},
    {"CharacterDeviceNode",
     [](const fs::path& dir, std::string& skip) {
         const std::string path = (dir / "null.jpg").string();
         if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
             skip = "cannot make a device node here: " + std::string(std::strerror(errno));
         }
         return path;
     },
     false},
    {"DevZero", [](const fs::path&, std::string&) { return std::string("/dev/zero"); }, false},
    {"UnixSocket",
     [](const fs::path& dir, std::string& skip) {
         const std::string path = (dir / "socket.jpg").string();
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) {
             skip = "temporary directory too deep for a socket name";
             return path;
         }
         std::strcpy(address.sun_path, path.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return path;
     },
     false},
    {"Directory",
     [](const fs::path& dir, std::string&) {
         fs::create_directory(dir / "folder.jpg");
         return (dir / "folder.jpg").string();
     },
     false},
    {"DanglingSymlink",
     [](const fs::path& dir, std::string&) {
         fs::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");
         return (dir / "dangling.jpg").string();
     },
     false},
    {"SymlinkLoop",
     [](const fs::path& dir, std::string&) {
         fs::create_symlink(dir / "loop2.jpg", dir / "loop1.jpg");
         fs::create_symlink(dir / "loop1.jpg", dir / "loop2.jpg");
         return (dir / "loop1.jpg").string();
     },
     false},
    {"TrailingSlashAfterAFile",
     [](const fs::path& dir, std::string&) { return Good(dir, "file.jpg") + "/"; }, false},
    {"PathThroughARegularFile",
     [](const fs::path& dir, std::string&) { return Good(dir, "file.jpg") + "/inner.jpg"; }, false},
    {"NameLongerThanNameMax",
     [](const fs::path& dir, std::string&) { return (dir / std::string(300, 'n')).string(); },
     false},
    // The file exists, but no system call can reach it by this path (ENAMETOOLONG).
    {"PathLongerThanPathMax",
     [](const fs::path& dir, std::string&) {
         return MakeDeepFile(dir, "deep.jpg", TinyJpeg(21, 13, true, 321), PATH_MAX + 100);
     },
     false},
    {"SymlinkToAJpeg",
     [](const fs::path& dir, std::string&) {
         fs::create_symlink(Good(dir, "target.jpg"), dir / "link.jpg");
         return (dir / "link.jpg").string();
     },
     true},
    {"NameWithNewlineAndNonUtf8Bytes",
     [](const fs::path& dir, std::string&) { return Good(dir, "line\nbreak\xff\xfe\x80.jpg"); },
     true},
    {"NameOf255Bytes",
     [](const fs::path& dir, std::string&) { return Good(dir, std::string(251, 'x') + ".jpg"); },
     true},
    {"PathJustUnderPathMax",
     [](const fs::path& dir, std::string&) {
         const std::string deep =
             MakeDeepFile(dir, "x.jpg", TinyJpeg(21, 13, true, 321), PATH_MAX - 250);
         EXPECT_LT(deep.size(), static_cast<size_t>(PATH_MAX));
         return deep;
     },
     true},
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryKinds : public FaultMatrix, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryKinds, RejectedBeforeAnythingIsTouchedAndNeverBlocks) {
    const EntryCase& c = GetParam();
    std::string skip;
    const std::string entry = c.make(dir, skip);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    const std::vector<std::string> images = {Jpeg("first.jpg", 10, 20, false, 200), entry,
                                             Jpeg("last.jpg", 30, 40, false, 300)};
    const std::string out = Path("out.pdf");
    WriteText(out, OlderOutput);
    const auto before = Snapshot(dir);
    const auto descriptors = OpenDescriptors();

    int32_t result;
    {
        TWatchdog watchdog(20);
        result = CreatePdfFromImages(images, out);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (!c.accepted) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Snapshot(dir), before);
        return;
    }
    ASSERT_EQ(result, PdfWritten);
    std::vector<uint8_t> middle = TinyJpeg(21, 13, true, 321);
    EXPECT_EQ(ReadText(out),
              ModelDocument({{{false, 10, 20}, ReadText(images[0])},
                             {{true, 21, 13}, std::string(middle.begin(), middle.end())},
                             {{false, 30, 40}, ReadText(images[2])}}));
}

INSTANTIATE_TEST_SUITE_P(Matrix, EntryKinds, testing::ValuesIn(EntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries that are not regular files are recognised without being opened: opening a
// FIFO releases a writer that waits for a reader (which then fails writing once the probe
// closes it again), and opening a device node can act on the device. The kernel's own
// record of opens (inotify) shows that neither the probe nor the writer opened them.
TEST_F(FaultMatrix, FifoAndDeviceEntriesAreRejectedWithoutBeingOpened) {
    const std::string fifo = Path("fifo.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir / "link.jpg");
    std::vector<std::string> entries = {fifo, Path("link.jpg")};
    const std::string device = Path("null.jpg");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        entries.push_back(device);
    }
    for (const std::string& entry : entries) {
        TOpenWatch watch(fs::canonical(entry).string());
        int32_t width = 0;
        int32_t height = 0;
        bool cmyk = false;
        EXPECT_FALSE(ReadJpegFrameInfo(entry, width, height, cmyk)) << entry;
        EXPECT_EQ(CreatePdfFromImages(std::vector{entry}, Path("out.pdf")), 0) << entry;
        EXPECT_FALSE(watch.Touched()) << entry << " was opened";
        // The watch does see an open.
        ::close(::open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        EXPECT_TRUE(watch.Touched()) << entry;
    }
}

// ---------------------------------------------------------------------------------------
// Output paths that cannot be created: -1, and nothing on disk changes (an existing file
// keeps its contents). None may block.

struct TPreparedOutput {
    std::string path;
    int heldFd = -1; // a descriptor that holds a lock during the run
    std::optional<TSmallFileSystem> mount;
    std::string skip;
    ~TPreparedOutput() {
        if (heldFd >= 0) {
            ::close(heldFd);
        }
    }
};

struct OutputCase {
    const char* name;
    std::function<void(const fs::path& dir, TPreparedOutput& out)> make;
};

// Sets an attribute flag on `path` (a file is first given some contents).
void Chattr(const char* flag, const std::string& path, TPreparedOutput& out) {
    if (!fs::is_directory(path)) {
        WriteText(path, OlderOutput);
    }
    if (std::system(("chattr " + std::string(flag) + " '" + path + "' 2>/dev/null").c_str()) != 0) {
        out.skip = std::string("this file system does not support chattr ") + flag;
    }
    out.path = path;
}

const std::vector<OutputCase> OutputCases = {
    {"Directory",
     [](const fs::path& dir, TPreparedOutput& out) {
         fs::create_directory(dir / "out.pdf");
         out.path = (dir / "out.pdf").string();
     }},
    {"PathThroughARegularFile",
     [](const fs::path& dir, TPreparedOutput& out) {
         WriteText((dir / "plain").string(), "x");
         out.path = (dir / "plain" / "out.pdf").string();
     }},
    {"MissingDirectory",
     [](const fs::path& dir, TPreparedOutput& out) {
         out.path = (dir / "missing" / "out.pdf").string();
     }},
    {"ImmutableFile", [](const fs::path& dir,
                         TPreparedOutput& out) { Chattr("+i", (dir / "out.pdf").string(), out); }},
    {"AppendOnlyFile", [](const fs::path& dir,
                          TPreparedOutput& out) { Chattr("+a", (dir / "out.pdf").string(), out); }},
    {"ImmutableDirectory",
     [](const fs::path& dir, TPreparedOutput& out) {
         fs::create_directory(dir / "sealed");
         Chattr("+i", (dir / "sealed").string(), out);
         out.path = (dir / "sealed" / "out.pdf").string();
     }},
    {"HeldForWritingByAnotherRun",
     [](const fs::path& dir, TPreparedOutput& out) {
         out.path = (dir / "out.pdf").string();
         WriteText(out.path, OlderOutput);
         out.heldFd = ::open(out.path.c_str(), O_RDWR | O_CLOEXEC);
         EXPECT_EQ(::flock(out.heldFd, LOCK_EX | LOCK_NB), 0);
     }},
    // (A FIFO without a reader is waited for, as a shell's `>` waits: TargetNameTest.)
    {"SocketAtThePath",
     [](const fs::path& dir, TPreparedOutput& out) {
         out.path = (dir / "out.pdf").string();
         const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(out.path.size(), sizeof address.sun_path);
         std::copy(out.path.begin(), out.path.end(), address.sun_path);
         EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(socket);
     }},
    {"NameLongerThanNameMax",
     [](const fs::path& dir, TPreparedOutput& out) {
         out.path = (dir / (std::string(300, 'o') + ".pdf")).string();
     }},
    {"PathLongerThanPathMax",
     [](const fs::path& dir, TPreparedOutput& out) {
         const std::string deep = MakeDeepFile(dir, "x", {}, PATH_MAX + 100);
         out.path = deep.substr(0, deep.size() - 1) + "out.pdf";
     }},
    {"DanglingSymlinkIntoAMissingDirectory",
     [](const fs::path& dir, TPreparedOutput& out) {
         fs::create_symlink(dir / "missing" / "target.pdf", dir / "out.pdf");
         out.path = (dir / "out.pdf").string();
     }},
    {"SymlinkLoop",
     [](const fs::path& dir, TPreparedOutput& out) {
         fs::create_symlink(dir / "loop2.pdf", dir / "loop1.pdf");
         fs::create_symlink(dir / "loop1.pdf", dir / "loop2.pdf");
         out.path = (dir / "loop1.pdf").string();
     }},
    {"ReadOnlyFileSystem",
     [](const fs::path& dir, TPreparedOutput& out) {
         if (auto mounted = TSmallFileSystem::Mount(dir / "ro", 1 << 20, out.skip,
                                                    /*readOnly=*/true)) {
             out.mount.emplace(std::move(*mounted));
         }
         out.path = (dir / "ro" / "out.pdf").string();
     }},
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class UncreatableOutputs : public FaultMatrix, public testing::WithParamInterface<OutputCase> {};

TEST_P(UncreatableOutputs, GiveMinusOneAndChangeNothing) {
    const std::vector<std::string> images = {Jpeg("a.jpg", 10, 20, false, 200),
                                             Jpeg("b.jpg", 30, 40, true, 300)};
    TPreparedOutput out;
    GetParam().make(dir, out);
    if (!out.skip.empty()) {
        GTEST_SKIP() << out.skip;
    }
    const auto before = Snapshot(dir);
    const auto descriptors = OpenDescriptors();
    {
        TWatchdog watchdog(20);
        EXPECT_EQ(CreatePdfFromImages(images, out.path), PdfNoOutput);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Matrix, UncreatableOutputs, testing::ValuesIn(OutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Output paths that work: links are followed (a dangling one creates its target, as a
// shell's redirection does), and names are byte strings.
TEST_F(FaultMatrix, OutputsThroughLinksAndWithOddNamesAreWritten) {
    const std::vector<std::string> images = {Jpeg("a.jpg", 10, 20, false, 200)};
    const std::string whole = ModelDocument({{{false, 10, 20}, ReadText(images[0])}});

    fs::create_symlink(dir / "created-through-link.pdf", dir / "dangling.pdf");
    WriteText(Path("existing.pdf"), OlderOutput);
    fs::create_symlink(dir / "existing.pdf", dir / "link.pdf");
    struct Written {
        std::string output;
        std::string lands; // where the document must be
    };
    const std::string deep = MakeDeepFile(dir, "x", {}, PATH_MAX - 250);
    const std::vector<Written> cases = {
        {Path("dangling.pdf"), Path("created-through-link.pdf")},
        {Path("link.pdf"), Path("existing.pdf")},
        {Path("new\nline \xff\xfe\x80.pdf"), Path("new\nline \xff\xfe\x80.pdf")},
        {Path(std::string(251, 'p') + ".pdf"), Path(std::string(251, 'p') + ".pdf")},
        {deep + ".pdf", deep + ".pdf"},
    };
    for (const Written& c : cases) {
        const auto descriptors = OpenDescriptors();
        ASSERT_EQ(CreatePdfFromImages(images, c.output), PdfWritten) << c.output;
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(ReadText(c.lands), whole) << c.output;
    }
    EXPECT_TRUE(fs::is_symlink(Path("dangling.pdf")));
    EXPECT_TRUE(fs::is_symlink(Path("link.pdf")));
}

// The output names one of the entries, by the same path or another spelling, a hard link
// or a symbolic link: -1 before anything is created, every file as it was.
TEST_F(FaultMatrix, OutputNamingAnEntryIsRefusedBeforeAnythingChanges) {
    fs::create_directory(dir / "photos");
    const std::vector<std::string> images = {Jpeg("photos/a.jpg", 10, 20, false, 200),
                                             Jpeg("photos/b.jpg", 30, 40, false, 300)};
    fs::create_hard_link(images[1], dir / "hard.pdf");
    fs::create_symlink(images[1], dir / "soft.pdf");
    fs::create_symlink(dir / "soft.pdf", dir / "softer.pdf");
    const std::vector<std::string> outputs = {
        images[1],           Path("photos/./b.jpg"), Path("photos/../photos/b.jpg"),
        Path("hard.pdf"),    Path("soft.pdf"),       Path("softer.pdf"),
        Path("photos/a.jpg")};
    const auto before = Snapshot(dir);
    const auto descriptors = OpenDescriptors();
    for (const std::string& output : outputs) {
        EXPECT_EQ(CreatePdfFromImages(images, output), PdfNoOutput) << output;
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(Snapshot(dir), before) << output;
    }
    // Relative to the working directory too.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir / "photos");
    EXPECT_EQ(CreatePdfFromImages(images, "./b.jpg"), PdfNoOutput);
    EXPECT_EQ(CreatePdfFromImages(std::vector<std::string>{"a.jpg"}, "a.jpg"), PdfNoOutput);
    fs::current_path(cwd);
    EXPECT_EQ(Snapshot(dir), before);
}

// ---------------------------------------------------------------------------------------
// Files that change between validation and copying, through hooks on the system calls but
// by real file operations. The middle entry (a CMYK image) is the one that changes: just
// before its copy is opened, or once that open has taken its status and lock.

enum class TCut {
    None,        // -2: the whole document
    LengthLine,  // the file is refused at its open: the output ends before "/Length"
    StreamStart, // its bytes no longer carry the checked header: it ends after "stream"
};

struct ChangeCase {
    const char* name;
    // Runs just before the entry's copy is opened, or with `afterItsStatus` once that open
    // has taken the file's status (the identity the copy compares) and locked it.
    std::function<void(const fs::path& dir, const std::string& path, int& heldFd)> change;
    TCut cut;
    std::string bytesAtCopy; // -2 rows: what the copy finds
    bool afterItsStatus = false;
};

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Waits until a change made now gives a file another change time than `path` has (the
// kernel stamps these times from a clock that moves in ticks of a few milliseconds), so a
// rewrite of the same size is told apart from the file that was checked.
void WaitForANewChangeTime(const std::string& path) {
    struct stat then {};
    ASSERT_EQ(::stat(path.c_str(), &then), 0);
    const std::string tick = path + ".tick";
    WriteText(tick, "");
    struct stat now {};
    do {
        ASSERT_EQ(::chmod(tick.c_str(), 0600), 0);
        ASSERT_EQ(::stat(tick.c_str(), &now), 0);
    } while (now.st_ctim.tv_sec == then.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec == then.st_ctim.tv_nsec);
    fs::remove(tick);
}

// Replaces `path` by a new file of `bytes` (another inode), as a rename over it does.
void RenameOver(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteBytes(path + ".new", bytes);
    fs::rename(path + ".new", path);
}

const std::vector<ChangeCase> ChangeCases = {
    {"Deleted", [](const fs::path&, const std::string& path, int&) { fs::remove(path); },
     TCut::LengthLine, ""},
    {"ReplacedByADirectory",
     [](const fs::path&, const std::string& path, int&) {
         fs::remove(path);
         fs::create_directory(path);
     },
     TCut::LengthLine, ""},
    {"ReplacedByAFifo",
     [](const fs::path&, const std::string& path, int&) {
         fs::remove(path);
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
     },
     TCut::LengthLine, ""},
    {"ReplacedByALinkToDevZero",
     [](const fs::path&, const std::string& path, int&) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
     },
     TCut::LengthLine, ""},
    // A file the user never listed, whatever it holds, is never copied.
    {"ReplacedByALinkToAFileOutsideTheFolder",
     [](const fs::path& dir, const std::string& path, int&) {
         WriteBytes((dir / "secret").string(), TinyJpeg(20, 30, true, 700));
         fs::remove(path);
         fs::create_symlink(dir / "secret", path);
     },
     TCut::LengthLine, ""},
    {"RenamedOverBySameSizedJpeg",
     [](const fs::path&, const std::string& path, int&) {
         RenameOver(path, TinyJpeg(20, 30, true, 900));
     },
     TCut::LengthLine, ""},
    {"LockedForWritingByAnotherRun",
     [](const fs::path&, const std::string& path, int& heldFd) {
         heldFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
         EXPECT_EQ(::flock(heldFd, LOCK_EX | LOCK_NB), 0);
     },
     TCut::LengthLine, ""},
    // The same file rewritten before its copy is opened: its size or change time is not
    // what the check pass saw, so it is refused at the open like another file.
    {"TruncatedToNothing",
     [](const fs::path&, const std::string& path, int&) { fs::resize_file(path, 0); },
     TCut::LengthLine, ""},
    {"RewrittenWithOtherBytes",
     [](const fs::path&, const std::string& path, int&) { WriteText(path, "not a JPEG any more"); },
     TCut::LengthLine, ""},
    {"RewrittenAsAJpegOfAnotherSize",
     [](const fs::path&, const std::string& path, int&) {
         WaitForANewChangeTime(path);
         WriteBytes(path, TinyJpeg(21, 30, true, 700));
     },
     TCut::LengthLine, ""},
    {"RewrittenAsRgb",
     [](const fs::path&, const std::string& path, int&) {
         WaitForANewChangeTime(path);
         WriteBytes(path, TinyJpeg(20, 30, false, 700));
     },
     TCut::LengthLine, ""},
    {"RewrittenWithTheSameHeader",
     [](const fs::path&, const std::string& path, int&) {
         WriteBytes(path, TinyJpeg(20, 30, true, 100'000));
     },
     TCut::LengthLine, ""},
    {"Grown",
     [](const fs::path&, const std::string& path, int&) {
         std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'g');
     },
     TCut::LengthLine, ""},
    // The same file rewritten once the copy's open has taken its status: copied only while
    // it still carries the frame header that was checked, and only as many bytes as the
    // check pass counted.
    {"TruncatedToNothingAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) { fs::resize_file(path, 0); },
     TCut::StreamStart, "", true},
    {"RewrittenWithOtherBytesAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) { WriteText(path, "not a JPEG any more"); },
     TCut::StreamStart, "", true},
    {"RewrittenAsAJpegOfAnotherSizeAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) {
         WriteBytes(path, TinyJpeg(21, 30, true, 700));
     },
     TCut::StreamStart, "", true},
    {"RewrittenAsRgbAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) {
         WriteBytes(path, TinyJpeg(20, 30, false, 700));
     },
     TCut::StreamStart, "", true},
    {"RewrittenWithTheSameHeaderAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) {
         WriteBytes(path, TinyJpeg(20, 30, true, 100'000));
     },
     TCut::None, Bytes(TinyJpeg(20, 30, true, 100'000)).substr(0, 700), true},
    {"GrownAfterItsStatus",
     [](const fs::path&, const std::string& path, int&) {
         std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'g');
     },
     TCut::None, Bytes(TinyJpeg(20, 30, true, 700)), true},
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedBeforeCopying : public FaultMatrix, public testing::WithParamInterface<ChangeCase> {};

// The middle entry changes before its copy; the file layer gathers small files as the
// real one does, so both ways of reading an image are met (the row's sizes decide). A
// regular output is left as it was before the run (absent here); a FIFO written in place
// shows exactly where the run stopped.
TEST_P(ChangedBeforeCopying, GivesTheCodeAndTheFileTheChangeCallsFor) {
    const ChangeCase& c = GetParam();
    for (const bool inPlace : {false, true}) {
        for (const bool gather : {false, true}) {
            SCOPED_TRACE(std::string(inPlace ? "FIFO" : "file") + (gather ? ", gathered" : ""));
            const std::vector<std::string> images = {Jpeg("a.jpg", 10, 10, false, 500),
                                                     Jpeg("b.jpg", 20, 30, true, 700),
                                                     Jpeg("c.jpg", 5, 5, false, 300)};
            const std::string out = Path("out.pdf");
            std::optional<TFifoCapture> fifo;
            if (inPlace) {
                fifo.emplace(out);
            }
            const auto descriptors = OpenDescriptors();
            int heldFd = -1;
            TFaultySystem calls;
            TFileLayer files(calls, gather ? TFileLayer::DefaultSmallCopyLimit : 0);
            const auto change = [&](int n) {
                if (n == 2) { // the copy of b.jpg (1: its probe)
                    c.change(dir, images[1], heldFd);
                }
            };
            if (c.afterItsStatus) {
                calls.After(TPhase::Lock, images[1], change);
            } else {
                calls.Before(TPhase::Open, images[1], change);
            }
            int32_t result;
            {
                TWatchdog watchdog(20);
                result = CreatePdfFromImagesOn(files, images, out);
            }
            if (heldFd >= 0) {
                ::close(heldFd);
            }
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(OpenDescriptors(), descriptors);
            ASSERT_EQ(result, c.cut == TCut::None ? PdfWritten : PdfFailedWriting);

            const std::string whole =
                ModelDocument({{{false, 10, 10}, ReadText(images[0])},
                               {{true, 20, 30}, c.cut == TCut::None ? c.bytesAtCopy : ""},
                               {{false, 5, 5}, ReadText(images[2])}});
            const std::string doc = inPlace ? fifo->Bytes() : ReadText(out);
            const size_t lengthLine = whole.find("/Length", whole.find("\n7 0 obj\n"));
            switch (c.cut) {
            case TCut::None:
                EXPECT_TRUE(doc == whole);
                break;
            case TCut::LengthLine:
                EXPECT_EQ(doc, inPlace ? whole.substr(0, lengthLine) : "");
                break;
            case TCut::StreamStart: {
                const size_t streamStart = doc.find("stream\n", lengthLine) + 7;
                EXPECT_EQ(doc, inPlace ? doc.substr(0, streamStart) : "");
                EXPECT_EQ(doc.substr(0, lengthLine), inPlace ? whole.substr(0, lengthLine) : "");
                break;
            }
            }
            EXPECT_EQ(inPlace || c.cut == TCut::None, fs::exists(out));
            fifo.reset();
            std::error_code ignored;
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "out.pdf", "secret"}) {
                fs::remove_all(dir / name, ignored);
            }
            EXPECT_TRUE(fs::is_empty(dir))
                << "left behind: " << fs::directory_iterator(dir)->path().string();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, ChangedBeforeCopying, testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file cut short after its size was taken: the copy runs out of bytes in the middle.
// Both the kernel's copy (same file system) and sendfile or the buffered copy (the image
// on another file system, /dev/shm), with a dense file and with a sparse one, must stop
// with -3 and leave the previous output as it was, with nothing left beside it.
TEST_F(FaultMatrix, FileCutShortDuringTheCopyGivesMinusThree) {
    const TOtherFileSystem other;
    std::vector<std::string> places = {dir.string()};
    if (!other.Path().empty()) {
        places.push_back(other.Path());
    }
    for (const std::string& place : places) {
        for (const bool sparse : {false, true}) {
            SCOPED_TRACE(place + (sparse ? ", sparse" : ", dense"));
            const std::string big = place + "/big.jpg";
            fs::remove(big);
            std::string bytes;
            if (sparse) {
                bytes = MakeSparseJpeg(big, 640, 480, 300'000, 200'704);
            } else {
                WriteBytes(big, TinyJpeg(640, 480, false, 300'000));
                bytes = ReadText(big);
            }
            const std::vector<std::string> images = {Jpeg("a.jpg", 10, 10, false, 500), big};
            const std::string whole =
                ModelDocument({{{false, 10, 10}, ReadText(images[0])}, {{false, 640, 480}, bytes}});
            const std::string out = Path("out.pdf");
            WriteText(out, OlderOutput);
            const auto descriptors = OpenDescriptors();
            TFaultySystem calls;
            TFileLayer files(calls, /*smallCopyLimit=*/0);
            calls.After(TPhase::Lock, big, [&](int n) {
                if (n == 2) { // its copy is open, the size for it taken
                    fs::resize_file(big, 150'000);
                }
            });
            ASSERT_EQ(CreatePdfFromImagesOn(files, images, out), PdfFailedWriting);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(OpenDescriptors(), descriptors);
            EXPECT_EQ(ReadText(out), OlderOutput);
            EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{});
        }
    }
}

// A sparse image (its holes read as zeros) gives the same document as a dense one; under a
// file size limit anywhere in it, whether the limit falls in data or in a hole, the run
// ends with -3 and the previous document stays as it was.
TEST_F(FaultMatrix, SparseImageUnderAWriteLimit) {
    const std::string sparse = Path("sparse.jpg");
    const std::string bytes = MakeSparseJpeg(sparse, 300, 200, 1'000'000, 512 * 1024);
    const std::vector<std::string> images = {Jpeg("a.jpg", 10, 10, false, 500), sparse};
    const std::string whole =
        ModelDocument({{{false, 10, 10}, ReadText(images[0])}, {{false, 300, 200}, bytes}});
    const std::string out = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    ASSERT_TRUE(ReadText(out) == whole);

    const size_t streamStart = whole.find("stream\n", whole.find("/Length 1000000")) + 7;
    std::vector<size_t> limits;
    for (size_t limit = 0; limit < whole.size(); limit += 16411) {
        limits.push_back(limit);
    }
    for (const size_t mark : {streamStart, streamStart + 64, streamStart + 512 * 1024,
                              streamStart + 512 * 1024 + 4096, streamStart + 1'000'000}) {
        for (const size_t limit : {mark - 1, mark, mark + 1}) {
            limits.push_back(limit);
        }
    }
    limits.push_back(whole.size() - 1);
    const auto descriptors = OpenDescriptors();
    for (const size_t limit : limits) {
        int32_t result;
        {
            TFileSizeLimit sizeLimit(static_cast<int64_t>(limit));
            result = CreatePdfFromImages(images, out);
        }
        ASSERT_EQ(result, PdfFailedWriting) << "limit " << limit;
        ASSERT_TRUE(ReadText(out) == whole) << "limit " << limit;
        ASSERT_EQ(LeftBehind(dir), std::vector<std::string>{}) << "limit " << limit;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// ---------------------------------------------------------------------------------------
// Write failures from the kernel. With a file size limit every write beyond it fails
// (EFBIG), so a limit at each byte of the document ends the run there: -3 and the
// previous output byte for byte (none the first time round), or -2 once the limit admits
// the whole document. The images lie on the output's file system (kernel copy) and, where
// /dev/shm exists, on another one.
TEST_F(FaultMatrix, WriteLimitAtEveryByteKeepsThePreviousFile) {
    const TOtherFileSystem other;
    std::vector<std::string> places = {dir.string()};
    if (!other.Path().empty()) {
        places.push_back(other.Path());
    }
    for (const std::string& place : places) {
        const std::vector<std::string> images = {place + "/cmyk.jpg", place + "/rgb.jpg"};
        WriteBytes(images[0], TinyJpeg(100, 50, true, 2000));
        WriteBytes(images[1], TinyJpeg(30, 40, false, 300));
        const std::string whole = ModelDocument(
            {{{true, 100, 50}, ReadText(images[0])}, {{false, 30, 40}, ReadText(images[1])}});
        ASSERT_EQ(whole.size(), 3560u);
        const std::string out = Path("out.pdf");
        const auto descriptors = OpenDescriptors();
        for (const bool previous : {false, true}) {
            fs::remove(out);
            if (previous) {
                WriteText(out, OlderOutput);
            }
            for (size_t limit = 0; limit <= whole.size(); ++limit) {
                int32_t result;
                {
                    TFileSizeLimit sizeLimit(static_cast<int64_t>(limit));
                    result = CreatePdfFromImages(images, out);
                }
                const int32_t expected = limit < whole.size() ? PdfFailedWriting : PdfWritten;
                ASSERT_EQ(result, expected) << place << " limit " << limit;
                ASSERT_EQ(ReadText(out),
                          limit < whole.size() ? (previous ? OlderOutput : "") : whole)
                    << place << " limit " << limit;
                ASSERT_EQ(fs::exists(out), previous || limit == whole.size());
                ASSERT_EQ(LeftBehind(dir), std::vector<std::string>{}) << "limit " << limit;
            }
        }
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

// A small tmpfs that fills up: the output is allowed one more page of the file system each
// round, so the run fails at each 4096-byte boundary of a long document - in the page
// tree, the pages, the image dictionaries and JPEG bytes, the content streams, the
// cross-reference table and (arranged by the last image's size) the trailer. Each failed
// run leaves no file behind.
TEST_F(FaultMatrix, FullFileSystemAtEveryPhase) {
    constexpr int64_t Page = 4096;
    std::string why;
    auto small = TSmallFileSystem::Mount(dir / "small", 8 << 20, why);
    if (!small) {
        GTEST_SKIP() << why << "; the write limit test covers every byte instead";
    }
    for (const bool imagesOnSameFileSystem : {false, true}) {
        const fs::path imageDir = imagesOnSameFileSystem ? small->Path() : dir;
        std::vector<std::string> images;
        std::vector<ModelImage> model;
        constexpr int Count = 600;
        for (int k = 0; k < Count; ++k) {
            std::string name = "p";
            name += std::to_string(k);
            images.push_back((imageDir / (name + ".jpg")).string());
            WriteBytes(images.back(), TinyJpeg(static_cast<uint16_t>(k + 1), 9, k % 3 == 0, 60));
            model.push_back({{k % 3 == 0, k + 1, 9}, ReadText(images.back())});
        }
        // Make the last image just long enough that a page boundary falls in the trailer.
        std::string whole = ModelDocument(model);
        // With 1000 bytes (four digits instead of two) the trailer moves by 940 + 2.
        const size_t trailer = whole.rfind("trailer\n") + 942;
        const size_t longer = 1000 + (Page - (trailer + 10) % Page) % Page;
        WriteBytes(images.back(), TinyJpeg(Count, 9, false, longer));
        model.back().bytes = ReadText(images.back());
        whole = ModelDocument(model);
        const size_t xref = whole.rfind("\nxref\n") + 1;
        const size_t phases[] = {0,
                                 whole.find("1 0 obj\n"),
                                 whole.find("\n2 0 obj\n") + 1,
                                 whole.find("\n3 0 obj\n") + 1,
                                 whole.find("\n" + std::to_string(Count + 3) + " 0 obj\n") + 1,
                                 whole.find("\n" + std::to_string(2 * Count + 3) + " 0 obj\n") + 1,
                                 xref,
                                 whole.rfind("trailer\n"),
                                 whole.size()};
        const char* phaseNames[] = {"header", "catalog",  "page tree", "pages",
                                    "images", "contents", "xref",      "trailer"};
        ASSERT_LT(phases[7] % Page, Page - 5) << "the trailer does not cross a page boundary";
        ASSERT_GT((phases[8] - 1) / Page, phases[7] / Page);

        const std::string out = (small->Path() / "out.pdf").string();
        const std::string filler = (small->Path() / "filler").string();
        std::set<std::string> failedIn;
        const auto descriptors = OpenDescriptors();
        for (int64_t pages = 0;; ++pages) {
            fs::remove(out);
            fs::remove(filler);
            // Leave exactly `pages` pages free.
            struct statvfs fsInfo;
            ASSERT_EQ(::statvfs(small->Path().c_str(), &fsInfo), 0);
            const int64_t freeBytes = static_cast<int64_t>(fsInfo.f_bavail) * fsInfo.f_frsize;
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::posix_fallocate(fd, 0, freeBytes - pages * Page), 0);
            ::close(fd);

            const int32_t result = CreatePdfFromImages(images, out);
            if (result == PdfWritten) {
                EXPECT_EQ(ReadText(out), whole);
                EXPECT_EQ(pages, static_cast<int64_t>((whole.size() + Page - 1) / Page));
                break;
            }
            ASSERT_EQ(result, PdfFailedWriting) << pages;
            ASSERT_FALSE(fs::exists(out)) << pages;
            ASSERT_EQ(LeftBehind(small->Path()), std::vector<std::string>{}) << pages;
            // The room ends at the page boundary: that is where the write failed.
            const auto failedAt = static_cast<size_t>(pages * Page);
            for (size_t p = 0; p < 8; ++p) {
                if (failedAt >= phases[p] && failedAt < phases[p + 1]) {
                    failedIn.insert(phaseNames[p]);
                }
            }
        }
        EXPECT_EQ(OpenDescriptors(), descriptors);
        // The catalog (bytes 9 to 99) holds no page boundary; every other phase does.
        EXPECT_EQ(failedIn, (std::set<std::string>{"header", "page tree", "pages", "images",
                                                   "contents", "xref", "trailer"}))
            << imagesOnSameFileSystem;
        fs::remove(out);
        fs::remove(filler);
        for (const std::string& image : images) {
            fs::remove(image);
        }
    }
}

// ---------------------------------------------------------------------------------------
// 100,000 entries in one list.

TEST_F(FaultMatrix, HundredThousandEntries) {
    constexpr size_t Count = 100'000;
    const std::string image = Jpeg("a.jpg", 7, 3, false, 64);
    std::vector<std::string> images(Count, image);
    const std::string out = Path("out.pdf");
    const auto descriptors = OpenDescriptors();

    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    {
        std::vector<ModelImage> model(Count, ModelImage{{false, 7, 3}, ReadText(image)});
        const std::string doc = ReadText(out);
        EXPECT_TRUE(doc == ModelDocument(model)) << "the 100,000-page document differs";
    }

    // The last entry missing: rejected at 99,999 and the output is left alone.
    WriteText(out, OlderOutput);
    images.back() = Path("missing.jpg");
    const auto before = Snapshot(dir);
    EXPECT_EQ(CreatePdfFromImages(images, out), static_cast<int32_t>(Count - 1));
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Snapshot(dir), before);
}

} // namespace
