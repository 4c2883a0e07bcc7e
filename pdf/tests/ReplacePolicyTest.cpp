// ReplacePolicyTest.cpp - how the output reaches its path: the kernel judges the path as
// for a plain writer (link, regular-file and FIFO protections in sticky folders, as root
// and as another user), a rewritten file stays the same file to its users (owner, group,
// mode, set-ID bits, ACL, attributes, hard links, bind mounts), descriptors work as
// targets, faults below the layer never cost the previous file, and an entry is known by
// more than its inode number.
#include "FaultSupport.h"
#include "FaultySystem.h"
#include "TestSupport.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";
constexpr uid_t Planter = 65534; // another local user, who plants things
constexpr uid_t Runner = 4242;   // an ordinary user who runs the writer
constexpr gid_t Team = 4300;     // a group that Runner and Member share
constexpr uid_t Member = 4243;

// Switches the kernel's protections for links, regular files and FIFOs in sticky folders
// to the given levels (Debian's defaults: 1, 2, 1) and restores them afterwards. These
// switches are not per namespace: tests that use this run alone (RUN_SERIAL).
class TLinkProtections {
  public:
    TLinkProtections(int symlinks, int regular, int fifos) {
        ok = Set("protected_symlinks", symlinks) && Set("protected_regular", regular) &&
             Set("protected_fifos", fifos);
    }
    ~TLinkProtections() {
        for (const auto& [name, value] : saved) {
            std::ofstream(("/proc/sys/fs/" + name).c_str()) << value;
        }
    }
    TLinkProtections(const TLinkProtections&) = delete;
    TLinkProtections& operator=(const TLinkProtections&) = delete;
    bool Ok() const { return ok; }

  private:
    bool Set(const std::string& name, int value) {
        const std::string path = "/proc/sys/fs/" + name;
        std::ifstream in(path.c_str());
        int old = 0;
        if (!(in >> old)) {
            return false;
        }
        saved.emplace_back(name, old);
        std::ofstream out(path.c_str());
        out << value;
        out.close();
        std::ifstream check(path.c_str());
        int now = -1;
        return out.good() && (check >> now) && now == value;
    }
    std::vector<std::pair<std::string, int>> saved;
    bool ok = false;
};

// Runs `work` in a child process as `uid` with group `gid` and the extra `groups`, and
// returns what it returned (an int from -100 to 100), or -1000 when the child failed.
int RunAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            ::_exit(255);
        }
        ::_exit(work() + 100);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255) {
        return -1000;
    }
    return WEXITSTATUS(status) - 100;
}

// Unmounts what was mounted at `where` when it goes out of scope.
class TMounted {
  public:
    explicit TMounted(fs::path where) : where(std::move(where)) {}
    ~TMounted() { (void)::umount2(where.c_str(), MNT_DETACH); }
    TMounted(const TMounted&) = delete;
    TMounted& operator=(const TMounted&) = delete;

  private:
    fs::path where;
};

void Shell(const char* command) {
    ASSERT_EQ(std::system(command), 0) << command;
}

struct stat LinkStatus(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Every extended attribute of a file (ACLs included), name and value.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t n = ::llistxattr(path.c_str(), names.data(), names.size());
    for (size_t at = 0; n > 0 && at < static_cast<size_t>(n); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(size > 0 ? static_cast<size_t>(size) : 0);
        attributes[name] = value;
    }
    return attributes;
}

class ReplacePolicy : public TwoImageTest {
  protected:
    void SetUp() override {
        TwoImageTest::SetUp();
        fs::permissions(dir, fs::perms(0755));
        WriteTwoImages("in");
    }
    int Write(const std::string& out) { return CreatePdfFromImages(images, out); }
};

// What another user plants in a world-writable sticky folder is refused exactly as the
// kernel refuses it to a plain writer, for root and for an ordinary user: nothing is
// written through the link, into the other user's file or into the FIFO.
TEST_F(ReplacePolicy, WhatAnotherUserPlantsInAStickyFolderIsRefused) {
    TLinkProtections protections(1, 2, 1);
    if (!protections.Ok()) {
        GTEST_SKIP() << "the kernel's link protections cannot be switched on here";
    }
    fs::create_directory(dir / "pub");
    fs::permissions(dir / "pub", fs::perms(01777));
    struct Row {
        const char* what;
        std::function<bool(const std::string& planted)> plant; // as the other user
    };
    const std::string victim = Path("victim.pdf");
    const std::string absent = Path("absent.pdf");
    const std::vector<Row> rows = {
        {"link to the runner's file",
         [&](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }},
        {"link to nothing",
         [&](const std::string& p) { return ::symlink(absent.c_str(), p.c_str()) == 0; }},
        {"0666 file of another user",
         [&](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
             const bool written = fd >= 0 && ::write(fd, Previous, sizeof Previous - 1) > 0;
             return ::close(fd) == 0 && written && ::chmod(p.c_str(), 0666) == 0;
         }},
        {"0666 FIFO of another user",
         [&](const std::string& p) {
             return ::mkfifo(p.c_str(), 0666) == 0 && ::chmod(p.c_str(), 0666) == 0;
         }},
    };
    for (const uid_t runner : {uid_t{0}, Runner}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " as uid " + std::to_string(runner));
            const std::string planted = Path("pub/out.pdf");
            WriteText(victim, Previous);
            ASSERT_EQ(::chown(victim.c_str(), runner, runner), 0);
            ASSERT_EQ(RunAs(Planter, Planter, {}, [&] { return row.plant(planted) ? 0 : 1; }), 0);
            // A reader waits on the FIFO; it must receive nothing.
            const int reader = fs::is_fifo(fs::symlink_status(planted))
                                   ? ::open(planted.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                                   : -1;
            const auto before = Snapshot(dir / "pub");
            EXPECT_EQ(RunAs(runner, runner, {}, [&] { return Write(planted); }), PdfNoOutput);
            EXPECT_EQ(Snapshot(dir / "pub"), before);
            EXPECT_EQ(ReadText(victim), Previous);
            EXPECT_FALSE(fs::exists(absent));
            if (reader >= 0) {
                char byte;
                EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO received the document";
                ::close(reader);
            }
            fs::remove(planted);
        }
    }
}

// Where replacing could not keep the file what it was, the target is written in place,
// decided before anything is written: it keeps its inode, links, owner, group and mode.
// Where it can, the new file takes all of them, ACL and attributes included.
TEST_F(ReplacePolicy, TheRewrittenFileStaysTheSameFileToItsUsers) {
    TLinkProtections protections(0, 0, 0); // a plain writer may write these files
    struct Row {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::function<void(const std::string& out)> prepare;
        uid_t runner;
        bool replaced; // a new inode; else written in place
        mode_t modeAfter;
    };
    fs::create_directory(dir / "team");
    ASSERT_EQ(::chown((dir / "team").c_str(), 0, Team), 0);
    fs::permissions(dir / "team", fs::perms(0770));
    fs::create_directory(dir / "sticky");
    fs::permissions(dir / "sticky", fs::perms(01777));
    const auto withAttributes = [](const std::string& out) {
        ASSERT_EQ(::setxattr(out.c_str(), "user.note", "kept", 4, 0), 0);
        Shell(("setfacl -m u:4999:rw '" + out + "'").c_str());
    };
    const std::vector<Row> rows = {
        {"a second hard link", 0, 0, 0644,
         [&](const std::string& out) { fs::create_hard_link(out, Path("team/other-name.pdf")); }, 0,
         false, 0644},
        {"another member's file in a team folder", Member, Team, 0660, {}, Runner, false, 0660},
        {"a writable file of another user in a sticky folder",
         Planter,
         Planter,
         0666,
         {},
         Runner,
         false,
         0666},
        {"ACL and attributes, replaced by root", Member, Team, 0664, withAttributes, 0, true, 0664},
        {"ACL and attributes, replaced by their owner", Runner, Team, 0640, withAttributes, Runner,
         true, 0640},
        {"set-ID file of another user replaced by root", Member, Team, 06755, {}, 0, true, 06755},
        {"set-user-ID file replaced by its ordinary owner",
         Runner,
         Runner,
         04755,
         {},
         Runner,
         true,
         0755},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool sticky = std::string(row.what).find("sticky") != std::string::npos;
        const std::string out = Path(sticky ? "sticky/report.pdf" : "team/report.pdf");
        WriteText(out, Previous);
        if (row.prepare) {
            row.prepare(out);
        }
        ASSERT_EQ(::chown(out.c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(out.c_str(), row.mode), 0);
        const struct stat before = LinkStatus(out);
        const auto attributes = Attributes(out);

        EXPECT_EQ(RunAs(row.runner, row.runner, {Team}, [&] { return Write(out); }), PdfWritten);
        const struct stat after = LinkStatus(out);
        EXPECT_TRUE(ReadText(out) == whole);
        EXPECT_EQ(after.st_ino != before.st_ino, row.replaced);
        EXPECT_EQ(after.st_uid, row.owner);
        EXPECT_EQ(after.st_gid, row.group);
        EXPECT_EQ(after.st_mode & 07777, row.modeAfter);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(Attributes(out), attributes);
        if (before.st_nlink > 1) {
            EXPECT_TRUE(ReadText(Path("team/other-name.pdf")) == whole);
            fs::remove(Path("team/other-name.pdf"));
        }
        EXPECT_EQ(Leftovers(fs::path(out).parent_path()), std::vector<std::string>{});
        fs::remove(out);
    }
}

// A target that is a bind mount (a container's `-v host.pdf:/out.pdf`) cannot be renamed
// over: it is written in place, and the mounted file gets the document.
TEST_F(ReplacePolicy, ABindMountedTargetIsWrittenInPlace) {
    const std::string host = Path("host.pdf");
    const std::string out = Path("out.pdf");
    WriteText(host, Previous);
    WriteText(out, "");
    const int result = RunAs(0, 0, {}, [&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return 50; // no private mount namespace here
        }
        if (::mount(host.c_str(), out.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 51;
        }
        return Write(out);
    });
    if (result == 50 || result == 51) {
        GTEST_SKIP() << "cannot bind-mount a file in a private mount namespace here";
    }
    EXPECT_EQ(result, PdfWritten);
    EXPECT_TRUE(ReadText(host) == whole);
}

// Descriptors as targets: a pipe (process substitution), a file already deleted, a file
// whose path is longer than /proc's link size suggests. Each gets the document.
TEST_F(ReplacePolicy, DescriptorsAsTargetsGetTheDocument) {
    TWatchdog watchdog(60);
    {
        SCOPED_TRACE("pipe");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        std::string received;
        std::thread reader([&] {
            char chunk[65536];
            for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
                received.append(chunk, static_cast<size_t>(n));
            }
        });
        const int result = Write("/dev/fd/" + std::to_string(ends[1]));
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        EXPECT_EQ(result, PdfWritten);
        EXPECT_TRUE(received == whole);
    }
    {
        SCOPED_TRACE("deleted file");
        const std::string name = Path("del.pdf");
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::unlink(name.c_str()), 0);
        EXPECT_EQ(Write("/dev/fd/" + std::to_string(fd)), PdfWritten);
        std::string got(whole.size() + 1, '\0');
        got.resize(
            static_cast<size_t>(std::max<ssize_t>(0, ::pread(fd, got.data(), got.size(), 0))));
        EXPECT_TRUE(got == whole);
        ::close(fd);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "a file was made beside the target";
    }
    {
        SCOPED_TRACE("long path");
        const fs::path deep = dir / std::string(100, 'd') / std::string(100, 'e');
        fs::create_directories(deep);
        const std::string name = (deep / "long.pdf").string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Write("/dev/fd/" + std::to_string(fd)), PdfWritten);
        ::close(fd);
        EXPECT_TRUE(ReadText(name) == whole);
    }
}

// What a folder holds: each entry's kind, size, inode, time and content (the folder's own
// times left out: a new file made and removed again changes them).
std::map<std::string, std::string> Holds(const fs::path& folder) {
    auto entries = Snapshot(folder);
    entries.erase(".");
    return entries;
}

// Faults made below the layer, in the system calls: each costs the run, never the
// previous file, and leaves no new file and no open descriptor: the folder holds exactly
// what it held before. Each table runs twice: with unnamed new files, and where the file
// system refuses them (the new file then has a hidden name until the end).
TEST_F(ReplacePolicy, FaultsBelowTheLayerKeepThePreviousFile) {
    struct Row {
        const char* what;
        // `newFile`: a part of the new file's path, "(unnamed)" or ".pagelark-".
        std::function<void(TFaultySystem&, const std::string& newFile)> fault;
        int32_t result;
        int32_t resultNamed; // where no unnamed file can be made
        bool inPlace;        // the run wrote the target itself (written, so it holds the document)
    };
    const std::vector<Row> rows = {
        {"the close of the new file fails after closing",
         [](TFaultySystem& c, const std::string& f) { c.Fail(TPhase::Close, f, EIO); },
         PdfFailedWriting, PdfFailedWriting, false},
        {"the sync before the rename fails",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Sync, "", EIO); },
         PdfFailedWriting, PdfFailedWriting, false},
        {"naming the new file fails",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Link, "", EIO, 1, 0); },
         PdfFailedWriting, PdfWritten, false},
        {"the rename fails",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Rename, "", EIO); },
         PdfFailedWriting, PdfFailedWriting, false},
        {"no room for a new file",
         [](TFaultySystem& c, const std::string& f) { c.Fail(TPhase::Open, f, ENOSPC, 1, 0); },
         PdfNoOutput, PdfNoOutput, false},
        {"a write fails",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Write, "", ENOSPC, 2); },
         PdfFailedWriting, PdfFailedWriting, false},
        {"the owner cannot be given: in place",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Owner, "", EPERM); }, PdfWritten,
         PdfWritten, true},
        {"an attribute cannot be given: in place",
         [](TFaultySystem& c, const std::string& f) { c.Fail(TPhase::Attributes, f, EPERM, 1, 0); },
         PdfWritten, PdfWritten, true},
        {"short writes",
         [](TFaultySystem& c, const std::string&) {
             c.Short(TPhase::Write, "", 1);
             c.Short(TPhase::Write, "", 2);
         },
         PdfWritten, PdfWritten, false},
    };
    fs::create_directory(dir / "out");
    const std::string out = Path("out/doc.pdf");
    for (const bool named : {false, true}) {
        const std::string newFile = named ? ".pagelark-" : "(unnamed)";
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (named ? ", no unnamed files" : ""));
            WriteText(out, Previous);
            ASSERT_EQ(::chown(out.c_str(), Planter, Planter), 0); // the new file must take them
            const ino_t inode = LinkStatus(out).st_ino;
            const auto before = Holds(dir / "out");
            TFaultySystem calls;
            if (named) {
                calls.Fail(TPhase::Open, "(unnamed)", EOPNOTSUPP, 1, 0);
            }
            row.fault(calls, newFile);
            TFileLayer files(calls);
            const int32_t result = named ? row.resultNamed : row.result;
            EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), result);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{});
            EXPECT_EQ(calls.Count(TPhase::Open, ".pagelark-") > 0, named);
            if (result == PdfWritten) {
                EXPECT_TRUE(ReadText(out) == whole);
                EXPECT_EQ(LinkStatus(out).st_ino == inode, row.inPlace);
                EXPECT_EQ(LinkStatus(out).st_uid, Planter);
            } else {
                EXPECT_EQ(Holds(dir / "out"), before);
                EXPECT_EQ(calls.Count(TPhase::Truncate, "doc.pdf"), 0);
            }
        }
    }
}

// A new target under faults: a failed run leaves the folder as empty as it was, with
// unnamed new files and without them.
TEST_F(ReplacePolicy, FaultsOnANewTargetLeaveNothing) {
    struct Row {
        const char* what;
        std::function<void(TFaultySystem&, const std::string& newFile)> fault;
        int32_t result;
    };
    const std::vector<Row> rows = {
        {"a write fails",
         [](TFaultySystem& c, const std::string&) { c.Fail(TPhase::Write, "", ENOSPC, 2); },
         PdfFailedWriting},
        {"the close of the new file fails",
         [](TFaultySystem& c, const std::string& f) { c.Fail(TPhase::Close, f, EIO); },
         PdfFailedWriting},
        {"naming the new file at the target fails",
         [](TFaultySystem& c, const std::string&) {
             c.Fail(TPhase::Link, "doc.pdf", EIO, 1, 0);
             c.Fail(TPhase::Rename, "doc.pdf", EIO, 1, 0);
         },
         PdfFailedWriting},
        // Nothing is made at the name of a new target before its new file: no room for that
        // file refuses the output before anything is written.
        {"no room for a new file, nor for a write",
         [](TFaultySystem& c, const std::string& f) {
             c.Fail(TPhase::Open, f, ENOSPC, 1, 0);
             c.Fail(TPhase::Write, "", ENOSPC, 1, 0);
         },
         PdfNoOutput},
    };
    fs::create_directory(dir / "out");
    const std::string out = Path("out/doc.pdf");
    for (const bool named : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (named ? ", no unnamed files" : ""));
            const auto before = Holds(dir / "out");
            TFaultySystem calls;
            if (named) {
                calls.Fail(TPhase::Open, "(unnamed)", EOPNOTSUPP, 1, 0);
            }
            row.fault(calls, named ? ".pagelark-" : "(unnamed)");
            TFileLayer files(calls);
            EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), row.result);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(Holds(dir / "out"), before);
        }
    }
}

// A folder's default ACL is inherited by every new file made in it. The replacement takes
// the previous file's attributes and no others: a previous file without the ACL gets a
// replacement without it (else another user could read the document), and one that had
// inherited it gets it again (setting what the new file already has must not fail).
TEST_F(ReplacePolicy, AFoldersDefaultAclIsNotAddedToTheReplacement) {
    fs::create_directory(dir / "shared");
    const std::string out = Path("shared/doc.pdf");
    for (const bool inherited : {false, true}) {
        SCOPED_TRACE(inherited ? "the previous file inherited the ACL" : "a previous file without");
        Shell(("setfacl -b '" + Path("shared") + "'").c_str());
        fs::remove(out);
        if (inherited) {
            Shell(("setfacl -d -m u:4999:rw '" + Path("shared") + "'").c_str());
            WriteText(out, Previous);
        } else {
            WriteText(out, Previous);
            Shell(("setfacl -d -m u:4999:rw '" + Path("shared") + "'").c_str());
        }
        const struct stat before = LinkStatus(out);
        const auto attributes = Attributes(out);
        EXPECT_EQ(attributes.count("system.posix_acl_access"), inherited ? 1u : 0u);
        EXPECT_EQ(Write(out), PdfWritten);
        EXPECT_TRUE(ReadText(out) == whole);
        EXPECT_NE(LinkStatus(out).st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(Attributes(out), attributes);
        EXPECT_EQ(LinkStatus(out).st_mode, before.st_mode);
        EXPECT_EQ(Leftovers(dir / "shared"), std::vector<std::string>{});
    }
}

// A target that did not exist is created by the kernel's open; a run that fails removes
// it again, and a run that succeeds leaves exactly the document, not synced.
TEST_F(ReplacePolicy, ANewTargetIsRemovedWhenTheRunFails) {
    const std::string out = Path("new.pdf");
    {
        TFaultySystem calls;
        calls.Fail(TPhase::Write, "", ENOSPC, 2);
        TFileLayer files(calls);
        EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfFailedWriting);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(calls.OpenDescriptors(), 0);
    }
    {
        TFaultySystem calls;
        TFileLayer files(calls);
        EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfWritten);
        EXPECT_TRUE(ReadText(out) == whole);
        EXPECT_EQ(calls.Count(TPhase::Sync), 0);
    }
    {
        TFaultySystem calls;
        TFileLayer files(calls);
        EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfWritten);
        EXPECT_EQ(calls.Count(TPhase::Sync), 1)
            << "a previous document is replaced only once synced";
    }
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
}

// A file system with no free inode cannot hold a new file: the run fails, and the previous
// document is not given up by writing it in place.
TEST_F(ReplacePolicy, NoFreeInodeKeepsThePreviousFile) {
    const fs::path where = dir / "small";
    fs::create_directory(where);
    if (::mount("pagelark-test", where.c_str(), "tmpfs", 0, "size=1m,nr_inodes=2,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    TMounted mounted(where);
    const std::string out = (where / "doc.pdf").string();
    WriteText(out, Previous);
    EXPECT_EQ(Write(out), PdfNoOutput);
    EXPECT_EQ(ReadText(out), Previous);
}

// An entry is known by device, inode, size and change time. A file freed between the
// passes and a new one of the same size made at once (ext4 gives the inode number out
// again), or a link moved between two file systems whose files have the same inode
// numbers: either is -3, and the previous document stays.
TEST_F(ReplacePolicy, AnEntryIsKnownByMoreThanItsInodeNumber) {
    const std::string out = Path("doc.pdf");
    {
        SCOPED_TRACE("inode number reused");
        WriteText(out, Previous);
        std::vector<uint8_t> other = TinyJpeg(10, 20, false, 500);
        other[100] ^= 0x55;
        TAtPage swap(0, [&] {
            ASSERT_EQ(::unlink(images[0].c_str()), 0);
            WriteBytes(images[0], other);
        });
        EXPECT_EQ(CreatePdfFromImages(images, out, swap), PdfFailedWriting);
        EXPECT_EQ(ReadText(out), Previous);
        WriteBytes(images[0], TinyJpeg(10, 20, false, 500));
    }
    {
        SCOPED_TRACE("link moved between two file systems");
        const fs::path one = dir / "one";
        const fs::path two = dir / "two";
        fs::create_directory(one);
        fs::create_directory(two);
        TMounted mountedOne(one);
        TMounted mountedTwo(two);
        if (::mount("pagelark-test", one.c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::mount("pagelark-test", two.c_str(), "tmpfs", 0, "size=1m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        std::vector<uint8_t> other = TinyJpeg(10, 20, false, 500);
        other[100] ^= 0x55;
        WriteBytes((one / "x.jpg").string(), TinyJpeg(10, 20, false, 500));
        WriteBytes((two / "x.jpg").string(), other);
        // Fresh tmpfs mounts number their files alike: both files have the same inode.
        const std::string link = Path("in/link.jpg");
        fs::create_symlink(one / "x.jpg", link);
        const std::vector<std::string> list = {link, images[1]};
        WriteText(out, Previous);
        TAtPage swap(0, [&] {
            fs::remove(link);
            fs::create_symlink(two / "x.jpg", link);
        });
        EXPECT_EQ(CreatePdfFromImages(list, out, swap), PdfFailedWriting);
        EXPECT_EQ(ReadText(out), Previous);
        fs::remove(link);
    }
}

// A list whose entries a directory listing saw as regular files (plkc's) opens them with
// O_NOFOLLOW: a link swapped in between the passes is refused without opening what it
// names (here a FIFO, whose open would release a waiting writer).
TEST_F(ReplacePolicy, ALinkSwappedInForAListedFileIsNotFollowed) {
    class TListed final : public TImageList {
      public:
        explicit TListed(const std::vector<std::string>& entries) : entries(entries) {}
        size_t Count() const override { return entries.size(); }
        const std::string& At(size_t index) const override { return entries[index]; }
        bool IsKnownRegularFile(size_t) const override { return true; }

      private:
        const std::vector<std::string>& entries;
    };
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TOpenWatch watch(fifo);
    const std::string out = Path("doc.pdf");
    WriteText(out, Previous);
    TAtPage swap(0, [&] {
        fs::remove(images[1]);
        fs::create_symlink(fifo, images[1]);
        (void)watch.Touched();
    });
    TListed list(images);
    TWatchdog watchdog(30);
    EXPECT_EQ(CreatePdfFromImageList(list, out, swap), PdfFailedWriting);
    EXPECT_FALSE(watch.Touched()) << "the FIFO behind the link was opened";
    EXPECT_EQ(ReadText(out), Previous);
}

// A FIFO whose reader stalls: the observer's request to stop is heard while the write
// waits, and the run ends as cancelled instead of hanging.
TEST_F(ReplacePolicy, AStopIsHeardWhileAFifoReaderStalls) {
    WriteBytes(images[1], TinyJpeg(30, 40, true, 4'000'000));
    const std::string fifo = Path("stalled.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // never reads
    ASSERT_GE(reader, 0);
    class TStopLater final : public TPdfProgress {
      public:
        void PageDone(int32_t, int32_t, int64_t, int64_t) override {}
        bool StopRequested() override {
            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
        }
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    } stop;
    TWatchdog watchdog(30);
    TFaultySystem calls;
    TFileLayer files(calls);
    EXPECT_EQ(CreatePdfFromImagesOn(files, images, fifo, &stop), PdfCancelled);
    EXPECT_GT(calls.Count(TPhase::Poll), 0) << "the write never waited";
    EXPECT_EQ(calls.OpenDescriptors(), 0);
    ::close(reader);
}

// Cancelled while writing in place (a FIFO here), the target holds exactly what had been
// written before the request: the text the writer still held is not written after it.
TEST_F(ReplacePolicy, ACancelWritesNothingMoreInPlace) {
    WriteBytes(images[0], TinyJpeg(10, 20, false, 200'000));
    const std::string firstImage = ReadText(images[0]);
    whole = ModelDocument({{{false, 10, 20}, firstImage}, {{true, 30, 40}, ReadText(images[1])}});
    class TStopAfterFirstPage final : public TPdfProgress {
      public:
        void PageDone(int32_t pagesDone, int32_t, int64_t, int64_t) override { done = pagesDone; }
        bool StopRequested() override { return done >= 1; }
        int32_t done = 0;
    } stop;
    TFifoCapture capture(Path("capture.pdf"));
    EXPECT_EQ(CreatePdfFromImages(images, Path("capture.pdf"), stop), PdfCancelled);
    const size_t end = whole.find(firstImage) + firstImage.size();
    EXPECT_EQ(capture.Bytes().size(), end);
}

} // namespace
