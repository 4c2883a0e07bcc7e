// tst_ImageListFile.cpp - the image list text file: bytes on disk, the reading rules, errors.
#include "list/ImageListFile.h"

#include "app/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Entries = QList<QByteArray>;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a comparison can tell an
// absent file from an empty one, which gives no bytes. saveFailingHalfwayKeepsThePreviousFile
// expects this marker for a file that must not exist.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// Replaces whatever the file held. The QFile closes as the function returns, so a caller can read
// the path, or hand it to the code under test, straight afterwards.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The message of the EPlatformError that `action` throws, or nothing when it throws none.
template <typename Action> std::optional<QString> ErrorOf(Action action) {
    // Only EPlatformError is turned into a text; another exception type passes through to the
    // caller. Returning an optional keeps "nothing thrown" apart from "thrown with an empty
    // message", so a test can demand success by comparing with std::nullopt.
    try {
        action();
    } catch (const EPlatformError& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// Holds an advisory lock on a file through a descriptor of its own, as another run would.
class TLockHolder {
  public:
    // The file must exist already, since it is opened without O_CREAT. A flock lock belongs to the
    // open file, not to the process, so this separate open conflicts with the one made by the code
    // under test even though both run in one process. LOCK_NB makes a lock that cannot be had show
    // up as locked == false instead of hanging the test.
    TLockHolder(const QString& path, int operation)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        locked = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0;
    }
    // A copy would close the same descriptor a second time, and the first close would already drop
    // the lock.
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;
    ~TLockHolder() {
        // Closing the descriptor also releases the lock, so a holder must stay in scope for as
        // long as the test needs the file busy.
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // The constructor does not throw when it fails, so a test has to check this before it relies
    // on the lock.
    bool locked = false;

  private:
    int fd;
};

// Runs `body` in a child process and returns what it answered; the child ends with _exit,
// so it leaves the parent's objects and files alone.
template <typename Body> QByteArray RunInChild(Body body) {
    // The child writes its answer into channel[1] and the parent reads it from channel[0]. A
    // failed check inside the child could not reach the parent's test result, so bodies return
    // text and the parent compares it.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The exception is caught here so that it cannot unwind into the child's copy of the test
        // function and carry on running tests there. Its text becomes the answer, which then fails
        // the parent's comparison.
        QByteArray answer;
        try {
            answer = body();
        } catch (const std::exception& error) {
            answer = QByteArray("exception: ") + error.what();
        }
        qsizetype done = 0;
        // write() may take fewer bytes than offered, so the loop goes on from `done` until the
        // answer is out. If it gives up early, the parent sees a shortened answer.
        while (done < answer.size()) {
            const ssize_t n =
                ::write(channel[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    // The read loop ends at end of file, which arrives only when no write end is open any more.
    // That is why the parent closes its own channel[1] before it starts reading.
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    // The child is waited for after the pipe has been drained. The other way round, a child with
    // an answer larger than the pipe's buffer would block in write() while the parent blocked in
    // waitpid().
    int status = 0;
    ::waitpid(child, &status, 0);
    return child < 0 ? QByteArray("no child") : answer;
}

} // namespace

// Qt Test calls each private slot as a test, with init before and cleanup after every test
// function and every data row; a slot ending in _data fills the table for the slot of the same
// name. So each row starts in an empty folder of its own. Checks such as QVERIFY, QCOMPARE and
// QSKIP return from the function when they fail or skip, so whatever a test changes outside its
// folder has to be put back before the next check or in cleanup.
class tst_ImageListFile : public QObject {
    Q_OBJECT

  private:
    // Held in an optional so that init can make a new folder for each test and cleanup can delete
    // it with its contents by resetting.
    std::optional<QTemporaryDir> dir;
    QString immutablePath; // a file made immutable by a test; made mutable again in cleanup
    QString Path(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }
    // The files of the test's folder, hidden ones included: what a save left behind.
    QStringList FileNames() const {
        // QDir::System is needed to list links that lead nowhere, loops of links and FIFOs, which
        // Files alone leaves out. Subfolders are not listed. The names come back sorted, so tests
        // can compare with a fixed list.
        return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

  private slots:
    void init() {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // A link that another user planted in a world-writable sticky folder: with the kernel's
    // link protections on (as Debian sets them), the save is refused as a plain writer is
    // refused, and the file behind the link keeps its bytes. The protections are switched
    // on for this test only and restored after it.
    void SaveThroughAPlantedLinkIsRefused() {
        const QString folder = dir->filePath("pub");
        QVERIFY(QDir().mkdir(folder));
        // The mode is set with chmod because the umask would take bits away from a mode given at
        // creation.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
        const QString victim = dir->filePath("victim.txt");
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("root's own\n");
        }
        const QString planted = folder + "/list.txt";
        QVERIFY(::symlink(QFile::encodeName(victim).constData(),
                          QFile::encodeName(planted).constData()) == 0);
        // The link must belong to someone other than the user who saves and the owner of the
        // folder; the kernel follows a link in a sticky world-writable folder when either of them
        // owns it. lchown changes the link itself, not the victim.
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);

        const char* const switchPath = "/proc/sys/fs/protected_symlinks";
        QFile setting(switchPath);
        if (!setting.open(QIODevice::ReadOnly)) {
            QSKIP("the kernel's link protections cannot be read here");
        }
        // Kept so that exactly this value can be written back; the setting applies to the whole
        // system, not just to this process.
        const QByteArray previous = setting.readAll().trimmed();
        setting.close();
        // QFile buffers its writes, so flush() is what makes the kernel's refusal visible in the
        // result.
        const auto set = [&](const QByteArray& value) {
            QFile file(switchPath);
            return file.open(QIODevice::WriteOnly) && file.write(value + "\n") > 0 && file.flush();
        };
        if (!set("1")) {
            QSKIP("the kernel's link protections cannot be switched on here");
        }
        // The error is only recorded here and compared later. No check may stand between switching
        // the protections on and writing `previous` back, because a failing check returns at once
        // and would leave the system setting changed.
        QString error;
        try {
            SaveImageListFile({"/p/a.jpg"}, planted);
        } catch (const EPlatformError& thrown) {
            error = QString::fromStdString(thrown.what());
        }
        QVERIFY(set(previous));
        QCOMPARE(error,
                 QStringLiteral("Cannot create file \"%1\". Permission denied").arg(planted));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("root's own\n"));
    }

    void cleanup() {
        // The flag has to go before the folder does: an immutable file cannot be deleted, and an
        // immutable folder cannot lose its entries. Since cleanup also runs after a failed or
        // skipped test, tests store the path here as soon as chattr has succeeded. The path is
        // cleared so that the next test does not act on it.
        if (!immutablePath.isEmpty()) {
            QProcess::execute("chattr", {"-i", immutablePath});
            immutablePath.clear();
        }
        dir.reset();
    }

    // Reading: hand-made files through LoadImageListFile.
    void load_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");

        QTest::newRow("empty file") << QByteArray() << Entries{};
        QTest::newRow("CR LF after every line")
            << QByteArray("/p/a.jpg\r\n/p/b.jpg\r\n") << Entries{"/p/a.jpg", "/p/b.jpg"};
        QTest::newRow("LF only") << QByteArray("/p/a.jpg\n/p/b.jpg\n")
                                 << Entries{"/p/a.jpg", "/p/b.jpg"};
        QTest::newRow("CR only") << QByteArray("/p/a.jpg\r/p/b.jpg\r")
                                 << Entries{"/p/a.jpg", "/p/b.jpg"};
        // CR LF counts as one line end, and a lone LF or a lone CR as one each, all within the
        // same file: "a" ends at CR LF, "b" at LF, "c" at CR and "d" at CR LF.
        QTest::newRow("mixed line ends")
            << QByteArray("a\r\nb\nc\rd\r\n") << Entries{"a", "b", "c", "d"};
        QTest::newRow("final line without line end") << QByteArray("a\r\nb") << Entries{"a", "b"};
        QTest::newRow("single line without line end") << QByteArray("only") << Entries{"only"};
        // A line end closes a line and does not open another, so "a\r\n" is one entry. The second
        // CR LF closes a line of its own with nothing in it, which gives the empty entry.
        QTest::newRow("two line ends at the end give an empty last entry")
            << QByteArray("a\r\n\r\n") << Entries{"a", ""};
        QTest::newRow("empty line in the middle")
            << QByteArray("a\r\n\r\nb\r\n") << Entries{"a", "", "b"};
        QTest::newRow("a line end alone is one empty entry") << QByteArray("\r\n") << Entries{""};
        // Only CR followed by LF is a pair. Here LF ends "a", CR ends an empty line, and "b" is
        // the unfinished last line.
        QTest::newRow("LF CR ends two lines") << QByteArray("a\n\rb") << Entries{"a", "", "b"};
        // The first CR is followed by another CR, so it ends "a" alone; the second CR pairs with
        // the LF and ends an empty line.
        QTest::newRow("CR CR LF ends two lines") << QByteArray("a\r\r\nb") << Entries{"a", "", "b"};
        QTest::newRow("LF LF ends two lines") << QByteArray("a\n\nb") << Entries{"a", "", "b"};
        // The length is passed because a QByteArray made from a plain literal would stop at the
        // NUL. The 11 bytes are "a", CR LF, "b", NUL, "c", CR LF, "d", CR LF; "b" is cut off by
        // the NUL and still counts as an entry.
        QTest::newRow("NUL ends the text")
            << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << Entries{"a", "b"};
        QTest::newRow("two NULs: the text ends at the first")
            << QByteArray("a\r\nb\0c\r\nd\0e\r\n", 14) << Entries{"a", "b"};
        // The text before the NUL is "a\r\n", which ends with a line end, so no empty entry
        // follows "a".
        QTest::newRow("NUL right after a line end")
            << QByteArray("a\r\n\0b\r\n", 7) << Entries{"a"};
        QTest::newRow("NUL first") << QByteArray("\0a\r\n", 4) << Entries{};
        QTest::newRow("blanks stay part of the entry")
            << QByteArray("  a b \r\n\t\r\n") << Entries{"  a b ", "\t"};
        QTest::newRow("non-UTF-8 bytes unchanged")
            << QByteArray("/p/\xe9t\xe9.jpg\r\n/p/\xff\xfe\x80.jpg\r\n")
            << Entries{"/p/\xe9t\xe9.jpg", "/p/\xff\xfe\x80.jpg"};
        // The literal is split because a hex escape takes in all hex digits that follow it:
        // written in one piece, "\xbfa" would be read as a single escape. The three bytes stay at
        // the front of the first entry.
        QTest::newRow("byte-order mark is not special") << QByteArray("\xef\xbb\xbf"
                                                                      "a\r\n")
                                                        << Entries{"\xef\xbb\xbf"
                                                                   "a"};
    }

    void load() {
        QFETCH(QByteArray, bytes);
        QFETCH(Entries, entries);
        const QString path = Path("list.txt");
        QVERIFY(WriteBytes(path, bytes));
        // The same bytes go through both entry points, the file reader and the in-memory splitter,
        // so the two cannot drift apart in their rules.
        QCOMPARE(LoadImageListFile(path).ToList(), entries);
        QCOMPARE(SplitImageListText(bytes), entries);
    }

    // Writing: the exact bytes on disk.
    void save_data() {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty list gives 0 bytes") << Entries{} << QByteArray();
        // 11 bytes of path plus CR LF make 13.
        QTest::newRow("one 11-character path gives 13 bytes")
            << Entries{"/p/abc.jpeg"} << QByteArray("/p/abc.jpeg\r\n");
        QTest::newRow("CR LF after the last entry too")
            << Entries{"/Pics/a.jpg", "/Pics/b.jpg"}
            << QByteArray("/Pics/a.jpg\r\n/Pics/b.jpg\r\n");
        QTest::newRow("duplicates and empty entries kept in order")
            << Entries{"b", "", "a", "b"} << QByteArray("b\r\n\r\na\r\nb\r\n");
        QTest::newRow("non-UTF-8 bytes unchanged")
            << Entries{"/p/\xe9t\xe9.jpg", "\xff\x80"}
            << QByteArray("/p/\xe9t\xe9.jpg\r\n\xff\x80\r\n");
    }

    void save() {
        QFETCH(Entries, entries);
        QFETCH(QByteArray, bytes);
        const QString path = Path("saved.txt");
        SaveImageListFile(entries, path);
        QCOMPARE(ReadBytes(path), bytes);
        // The round trip holds for these rows because no entry contains a line end or a NUL; such
        // an entry would be split or cut when read back.
        QCOMPARE(LoadImageListFile(path).ToList(), entries);
    }

    void saveReplacesLongerFile() {
        const QString path = Path("saved.txt");
        // The old content is far longer than the 3 bytes of the new one, so any tail that survived
        // the save would show up in the comparison.
        QVERIFY(WriteBytes(path, QByteArray(4096, 'x')));
        SaveImageListFile({"a"}, path);
        QCOMPARE(ReadBytes(path), QByteArray("a\r\n"));
        // Saving an empty list leaves an empty file at the name and does not remove it: ReadBytes
        // would answer "<missing>" for a removed file.
        SaveImageListFile(TEntryList(), path);
        QCOMPARE(ReadBytes(path), QByteArray());
    }

    void saveAndLoadUnderNonAsciiFileName() {
        const QString path = dir->filePath(QString::fromUtf8("list-\xc3\xa9.txt"));
        SaveImageListFile({"x"}, path);
        // The name is put together a second time from the bytes c3 a9, so the check does not reuse
        // the QString that was given to the save.
        QCOMPARE(
            ReadBytes(QFile::decodeName(QFile::encodeName(dir->path()) + "/list-\xc3\xa9.txt")),
            QByteArray("x\r\n"));
        QCOMPARE(LoadImageListFile(path).ToList(), Entries{"x"});
    }

    // Errors: each with its exact message, and the disk as the message says.
    void saveCannotCreateWhenParentIsAFile() {
        const QString parent = Path("plain-file");
        QVERIFY(WriteBytes(parent, "keep"));
        const QString path = parent + "/list.txt";
        QCOMPARE(ErrorOf([&] { SaveImageListFile({"a"}, path); }),
                 QString("Cannot create file \"%1\". Not a directory").arg(path));
        QCOMPARE(ReadBytes(parent), QByteArray("keep"));
    }

    // Targets that are refused for what they are, not for a failing call.
    void saveCannotCreate_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("loop of links") << "loop-a.txt"
                                       << "Too many levels of symbolic links";
    }

    void saveCannotCreate() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        // All targets are made for every row, which lets the checks below expect the same listing
        // each time. The two links name each other relative to their folder, so resolving either
        // one goes round without end.
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QVERIFY(QFile::link("loop-b.txt", Path("loop-a.txt")));
        QVERIFY(QFile::link("loop-a.txt", Path("loop-b.txt")));
        const QString path = dir->filePath(name);
        QCOMPARE(ErrorOf([&] { SaveImageListFile({"a"}, path); }),
                 QString("Cannot create file \"%1\". %2").arg(path, description));
        // Only the two links may be listed, so a refused save leaves no working file beside the
        // target. The folder is checked separately, as FileNames does not list it or look inside
        // it.
        QCOMPARE(FileNames(), (QStringList{"loop-a.txt", "loop-b.txt"}));
        QCOMPARE(
            QDir(Path("folder"))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{});
    }

    void saveCannotCreateImmutableFile() {
        const QString path = Path("frozen.txt");
        QVERIFY(WriteBytes(path, "old\r\n"));
        // Any result but 0 means that the flag was not set, be it that chattr is absent, that
        // rights are lacking or that the file system does not support it. The test is then
        // skipped.
        if (QProcess::execute("chattr", {"+i", path}) != 0) {
            QSKIP("chattr +i is not available here");
        }
        immutablePath = path;
        QCOMPARE(ErrorOf([&] {
                     SaveImageListFile({"a", "b"}, path);
                 }),
                 QString("Cannot create file \"%1\". Operation not permitted").arg(path));
        QCOMPARE(ReadBytes(path), QByteArray("old\r\n"));
    }

    void saveCannotCreateFileLockedByAnotherRun() {
        const QString path = Path("busy.txt");
        QVERIFY(WriteBytes(path, "old\r\n"));
        // Even a shared lock held by another run must stop a save, while loadWhileAnotherRunReads
        // shows that it does not stop a load. The holder lives to the end of the function, so the
        // lock covers both the attempt and the check of the bytes.
        TLockHolder other(path, LOCK_SH);
        QVERIFY(other.locked);
        QCOMPARE(ErrorOf([&] { SaveImageListFile({"a"}, path); }),
                 QString("Cannot create file \"%1\". Resource temporarily unavailable").arg(path));
        QCOMPARE(ReadBytes(path), QByteArray("old\r\n"));
    }

    void saveOnFullDiskIsStreamWriteError() {
        // /dev/full can be opened, but every write to it fails for lack of space. So the error
        // comes from the writing step and its message names no file, unlike the "Cannot create"
        // errors.
        QCOMPARE(ErrorOf([] { SaveImageListFile({"/p/a.jpg"}, "/dev/full"); }),
                 QString("Stream write error"));
        // Nothing to write: nothing fails.
        QCOMPARE(ErrorOf([] { SaveImageListFile(TEntryList(), "/dev/full"); }), std::nullopt);
    }

    void saveFailingHalfwayKeepsThePreviousFile_data() {
        QTest::addColumn<QByteArray>("previous"); // "<none>": no file there before
        QTest::newRow("previous list") << QByteArray("/p/old.jpg\r\n");
        QTest::newRow("no previous file") << QByteArray("<none>");
    }

    void saveFailingHalfwayKeepsThePreviousFile() {
        // A file size limit of 10 bytes: the first write stops short, the next one fails.
        QFETCH(QByteArray, previous);
        const QString path = Path("limited.txt");
        if (previous != "<none>") {
            QVERIFY(WriteBytes(path, previous));
        }
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set again.
        // The text to save is 20 bytes, two entries of 8 + 2, so 10 bytes hold exactly the first
        // line.
        rlimit limited = old;
        limited.rlim_cur = 10;
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, write() returns an error that the save can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The result is kept and compared only after the limit and the signal handling are
        // restored. A check that failed before that would return and leave the rest of the run
        // under a 10-byte limit.
        const auto error = ErrorOf([&] { SaveImageListFile({"/p/a.jpg", "/p/b.jpg"}, path); });
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);

        QCOMPARE(error, QString("Stream write error"));
        QCOMPARE(ReadBytes(path), previous == "<none>" ? QByteArray("<missing>") : previous);
        // A half-written working file would show up in this listing. Without a previous file the
        // folder must be empty again.
        QCOMPARE(FileNames(), previous == "<none>" ? QStringList{} : QStringList{"limited.txt"});
    }

    void saveKeepsAFileMovedOntoItsName_data() {
        QTest::addColumn<QByteArray>("previous"); // "<none>": no file there before
        QTest::addColumn<bool>("secondLink");     // the previous file is written in place
        QTest::newRow("replaced") << QByteArray("/p/old.jpg\r\n") << false;
        QTest::newRow("written in place") << QByteArray("/p/old.jpg\r\n") << true;
        QTest::newRow("new") << QByteArray("<none>") << false;
    }

    // Another program moves its file onto the list's name once the text is written (the
    // watch is told of the last piece): the save fails, that file stays at the name byte for
    // byte, and nothing of the save is left beside it.
    void saveKeepsAFileMovedOntoItsName() {
        QFETCH(QByteArray, previous);
        QFETCH(bool, secondLink);
        const QString path = Path("list.txt");
        QStringList expected = {"list.txt"};
        if (previous != "<none>") {
            QVERIFY(WriteBytes(path, previous));
        }
        if (secondLink) {
            // With a second hard link on the file, a new file put in its place would part the two
            // names. The save must write into the existing file, which the last check of this test
            // confirms.
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(Path("second.txt")).constData()),
                     0);
            expected.append("second.txt");
        }
        const QByteArray other("another program's file\n");
        QVERIFY(WriteBytes(Path("other.txt"), other));
        TListFileWatch watch;
        // The callback acts only when done equals total, after the last piece. The rename takes
        // other.txt out of the folder, which is why `expected` does not list it.
        watch.Progress = [&](int64_t done, int64_t total) {
            if (done == total) {
                (void)::rename(QFile::encodeName(Path("other.txt")).constData(),
                               QFile::encodeName(path).constData());
            }
        };
        const auto error = ErrorOf([&] {
            SaveImageListFile({"/p/a.jpg", "/p/b.jpg"}, path, watch);
        });
        QCOMPARE(error, QString("Stream write error"));
        QCOMPARE(ReadBytes(path), other);
        QCOMPARE(FileNames(), expected);
        if (secondLink) {
            // The second name still leads to the file that the save wrote into, so it holds the
            // complete new text although the save reported an error: the list's own name now
            // belongs to the other program's file.
            QCOMPARE(ReadBytes(Path("second.txt")), QByteArray("/p/a.jpg\r\n/p/b.jpg\r\n"));
        }
    }

    // A really full file system: a small tmpfs in a mount namespace of a child process, so
    // nothing outlives the test whatever happens.
    void saveOnFullFileSystemKeepsThePreviousList() {
        const QString mountPoint = Path("small");
        QVERIFY(QDir(dir->path()).mkdir("small"));
        const QByteArray report = RunInChild([&]() -> QByteArray {
            // The steps depend on their order: first a mount namespace for the child alone, then
            // every mount made private so that nothing is passed on to the parent's namespace, and
            // only then the tmpfs. The namespace and its mount vanish when the child exits.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                        "size=64k") != 0) {
                // QSKIP would act on the child's copy of the test, so the wish to skip travels to
                // the parent as a word.
                return "skip";
            }
            // The previous list is written before the filler, as there is no room for it
            // afterwards.
            const QString list = mountPoint + "/list.txt";
            if (!WriteBytes(list, "/p/old.jpg\r\n")) {
                return "cannot write the previous list";
            }
            // Fill what is left.
            QFile filler(mountPoint + "/filler");
            if (!filler.open(QIODevice::WriteOnly)) {
                return "cannot create the filler";
            }
            const QByteArray block(4096, 'f');
            // flush() after each block brings the "no space" error out at once instead of leaving
            // the block in QFile's buffer. At most 16 blocks of 4096 bytes fit into 64k, so the
            // loop ends soon.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            // 1000 lines of 37 + 2 bytes come to 39000 bytes, which cannot fit in what the filler
            // left over.
            const Entries longer(1000, "/p/a-rather-long-name-for-a-photo.jpg");
            const auto replacing = ErrorOf([&] { SaveImageListFile(longer, list); });
            const auto creating =
                ErrorOf([&] { SaveImageListFile(longer, mountPoint + "/new.txt"); });
            // One string carries all findings: both errors, the old list's bytes and the names in
            // the folder. Neither new.txt nor a working file may appear among the names.
            return "replacing: " + replacing.value_or("no error").toUtf8() +
                   "; creating: " + creating.value_or("no error").toUtf8() +
                   "; previous: " + ReadBytes(list) + "; files: " +
                   QDir(mountPoint).entryList(QDir::Files | QDir::Hidden).join(' ').toUtf8();
        });
        if (report == "skip") {
            QSKIP("no private mount namespace here (needs root)");
        }
        QCOMPARE(report, QByteArray("replacing: Stream write error; creating: Stream write "
                                    "error; previous: /p/old.jpg\r\n; files: filler list.txt"));
    }

    // Replacing keeps what the old file had: its link, its permission bits, its owner.
    void saveThroughSymbolicLinkReplacesTheFileItPointsTo() {
        QVERIFY(QDir(dir->path()).mkdir("real"));
        const QString real = Path("real/list.txt");
        QVERIFY(WriteBytes(real, "old\r\n"));
        const QString link = Path("link.txt");
        QVERIFY(QFile::link("real/list.txt", link)); // relative to the link's folder
        // The chain has two steps: chain.txt points to link.txt by its full path, and link.txt
        // points to real/list.txt relative to its own folder. The save has to resolve both to
        // reach the file.
        const QString chain = Path("chain.txt");
        QVERIFY(QFile::link(link, chain));

        SaveImageListFile({"a"}, chain);
        // symLinkTarget() gives an absolute path, so the relative link can be compared with `real`
        // too. Had the save replaced a link instead of the file behind it, these checks would
        // fail.
        QCOMPARE(QFileInfo(chain).symLinkTarget(), link);
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(ReadBytes(real), QByteArray("a\r\n"));
        QCOMPARE(FileNames(), (QStringList{"chain.txt", "link.txt"}));
        QCOMPARE(QDir(Path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});

        // A link to a file that does not exist yet creates that file.
        const QString dangling = Path("dangling.txt");
        // The target's name must be worked out from the link's text, since there is no file to
        // resolve to yet.
        QVERIFY(QFile::link("real/new.txt", dangling));
        SaveImageListFile({"b"}, dangling);
        QVERIFY(QFileInfo(dangling).isSymLink());
        QCOMPARE(ReadBytes(Path("real/new.txt")), QByteArray("b\r\n"));
    }

    void saveKeepsPermissionsAndOwner_data() {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<uint>("owner"); // and group
        QTest::newRow("private file") << 0600u << uint(::getuid());
        QTest::newRow("group and others may read") << 0644u << uint(::getuid());
        QTest::newRow("another user's file, group-writable") << 0664u << 65534u;
    }

    void saveKeepsPermissionsAndOwner() {
        QFETCH(uint, mode);
        QFETCH(uint, owner);
        const QByteArray path = QFile::encodeName(Path("list.txt"));
        QVERIFY(WriteBytes(Path("list.txt"), "old\r\n"));
        // A file just written belongs to the user running the test, so chown is needed only for
        // the row with another owner. That user may lack the right to give files away, hence the
        // skip.
        if (owner != ::getuid() && ::chown(path.constData(), owner, owner) != 0) {
            QSKIP("cannot give the file to another user here");
        }
        QCOMPARE(::chmod(path.constData(), mode), 0);
        struct stat before {};
        QCOMPARE(::stat(path.constData(), &before), 0);

        SaveImageListFile({"a", "b"}, Path("list.txt"));
        struct stat after {};
        QCOMPARE(::stat(path.constData(), &after), 0);
        QCOMPARE(ReadBytes(Path("list.txt")), QByteArray("a\r\nb\r\n"));
        QVERIFY(after.st_ino != before.st_ino); // a new file took the old one's place
        // The mask drops the file type bits from st_mode and leaves the permission bits together
        // with set-user-ID, set-group-ID and sticky.
        QCOMPARE(uint(after.st_mode & 07777), mode);
        QCOMPARE(uint(after.st_uid), owner);
        QCOMPARE(uint(after.st_gid), owner);
        QCOMPARE(FileNames(), QStringList{"list.txt"});
    }

    // Where no file can be made beside the target, it is written in place.
    void saveInFolderThatForbidsNewFilesWritesInPlace() {
        QVERIFY(QDir(dir->path()).mkdir("frozen"));
        const QString path = Path("frozen/list.txt");
        // 100 bytes are replaced by 3, so writing in place also has to shorten the file.
        QVERIFY(WriteBytes(path, QByteArray(100, 'x')));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        // On a folder the immutable flag forbids adding, removing and renaming entries, while the
        // content of files already in it can still be written.
        if (QProcess::execute("chattr", {"+i", Path("frozen")}) != 0) {
            QSKIP("chattr +i is not available here");
        }
        immutablePath = Path("frozen");
        SaveImageListFile({"a"}, path);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(ReadBytes(path), QByteArray("a\r\n"));
        // The same inode shows that the existing file was written into and not replaced.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(Path("frozen")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"list.txt"});
    }

    // What an unprivileged user meets: a list file of their own in a folder they cannot
    // write to is written in place; a new file there cannot be created at all.
    void saveAsUnprivilegedUserInFolderWithoutWriteAccess() {
        if (::getuid() != 0) {
            QSKIP("needs root to act as another user");
        }
        QVERIFY(QDir(dir->path()).mkdir("shared"));
        const QByteArray folder = QFile::encodeName(Path("shared"));
        const QString path = Path("shared/list.txt");
        QVERIFY(WriteBytes(path, QByteArray(100, 'x')));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(folder.constData(), 0755), 0); // root's folder: others cannot create
        // QTemporaryDir makes its folder accessible to its owner only. Without this the other user
        // could not even reach the subfolder, and the save would fail for the wrong reason.
        QCOMPARE(::chmod(QFile::encodeName(dir->path()).constData(), 0755), 0);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        // Giving up root in all three user ids cannot be undone, so it happens in a child and the
        // parent keeps its rights for the checks and the tests that follow.
        const QByteArray report = RunInChild([&]() -> QByteArray {
            // The groups and the group ids go first, because changing them takes the rights that
            // are lost with the user id. Keeping root's supplementary groups could also give the
            // child access that an ordinary user lacks.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0) {
                return "cannot become another user";
            }
            const auto replacing = ErrorOf([&] { SaveImageListFile({"a"}, path); });
            const auto creating =
                ErrorOf([&] { SaveImageListFile({"a"}, Path("shared/new.txt")); });
            return "replacing: " + replacing.value_or("no error").toUtf8() +
                   "; creating: " + creating.value_or("no error").toUtf8();
        });
        QCOMPARE(report, "replacing: no error; creating: Cannot create file \"" +
                             QFile::encodeName(Path("shared/new.txt")) + "\". Permission denied");
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(ReadBytes(path), QByteArray("a\r\n"));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(Path("shared")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"list.txt"});
    }

    // A FIFO is written in place; a reader that goes away is a failed write, not a signal.
    void saveIntoFifoWhoseReaderQuitsIsStreamWriteError() {
        const QByteArray fifo = QFile::encodeName(Path("pipe.txt"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // By default SIGPIPE would end the whole test program when the reader is gone. Ignored, it
        // leaves write() to fail with EPIPE, which is the error under test.
        const auto oldSignal = std::signal(SIGPIPE, SIG_IGN);
        // Opening a FIFO for reading normally waits for a writer; O_NONBLOCK lets it return at
        // once. The reader is opened before the save starts, so the writer finds one there.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        // The reader takes one byte once the writer has written, then goes away.
        std::thread quitter([reader] {
            // The descriptor does not block, so a read before the first write would return at once
            // without data. poll() waits until there is a byte to take.
            pollfd wait{reader, POLLIN, 0};
            ::poll(&wait, 1, -1);
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(reader, &byte, 1);
            ::close(reader);
        });
        const auto error = ErrorOf([&] {
            // 20000 lines of 25 + 2 bytes are 540000 bytes, far more than a pipe holds by default
            // (64 KiB). The writer therefore cannot finish before the reader has gone away.
            SaveImageListFile(Entries(20000, "/p/a-name-long-enough.jpg"), Path("pipe.txt"));
        });
        // The thread is joined before the first check that can return, because destroying a
        // std::thread that is still joinable ends the program.
        quitter.join();
        std::signal(SIGPIPE, oldSignal);
        QCOMPARE(error, QString("Stream write error"));
        QCOMPARE(FileNames(), QStringList{"pipe.txt"});
    }

    // A write that a signal interrupts before it wrote anything (EINTR) is tried again: the
    // reader waits until the pipe is full, so the writer is blocked in write(), interrupts it
    // with a signal that restarts no call, several times, and only then reads everything.
    void saveRetriesWritesInterruptedBySignals() {
        const QByteArray fifo = QFile::encodeName(Path("pipe.txt"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        struct sigaction interrupt {};
        // An empty handler is enough, but there has to be one: the default action of SIGUSR1 would
        // end the process, and an ignored signal would not interrupt write().
        interrupt.sa_handler = [](int) {};
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = 0; // no SA_RESTART
        struct sigaction old {};
        QCOMPARE(::sigaction(SIGUSR1, &interrupt, &old), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
        QVERIFY(capacity > 0);

        // The save runs in this thread, and pthread_kill aims the signal at it. A signal sent to
        // the process as a whole could be delivered to the reading thread instead.
        const pthread_t writer = ::pthread_self();
        int interrupts = 0;
        QByteArray received;
        std::thread reading([&] {
            // The wait is limited to 2000 rounds of 5 ms, about 10 seconds. If the pipe does not
            // fill up, the thread goes on to read, and the check on `interrupts` fails instead of
            // the test hanging.
            for (int wait = 0; wait < 2000 && interrupts < 5; ++wait) {
                int queued = 0;
                if (::ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity) {
                    ::pthread_kill(writer, SIGUSR1);
                    ++interrupts;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::fcntl(reader, F_SETFL, 0);
            // The descriptor has just been switched to blocking mode, so read() now waits for more
            // data, and 0 means that the writer has closed its end.
            char buffer[65536];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) != 0;) {
                if (n > 0) {
                    received.append(buffer, n);
                } else if (errno != EINTR) {
                    break;
                }
            }
            ::close(reader);
        });
        const Entries entries(20000, "/p/a-name-long-enough.jpg");
        const auto error = ErrorOf([&] { SaveImageListFile(entries, Path("pipe.txt")); });
        // `interrupts` and `received` are written by the other thread without a lock, so they may
        // be read only after this join.
        reading.join();
        ::sigaction(SIGUSR1, &old, nullptr);

        QCOMPARE(error, std::nullopt);
        // Without this check the test could pass although no write had been interrupted.
        QCOMPARE(interrupts, 5);
        // 20000 × (25 + 2) = 540000 bytes: a retry that repeated or dropped a piece would change
        // the size or the entries.
        QCOMPARE(received.size(), qsizetype(entries.size()) * (entries[0].size() + 2));
        QCOMPARE(SplitImageListText(received), entries);
    }

    // A failure after the file was opened has a message of its own without the path, unlike the
    // "Cannot open file" errors in loadCannotOpen.
    void loadReadFailureIsStreamReadError() {
        // Opening this file works; reading its first page does not (EIO).
        QCOMPARE(ErrorOf([] { LoadImageListFile("/proc/self/mem"); }),
                 QString("Stream read error"));
    }

    void loadCannotOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("missing file") << "missing.txt"
                                      << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("parent is a file") << "plain-file/list.txt"
                                          << "Not a directory";
        QTest::newRow("being written by another run") << "busy.txt"
                                                      << "Resource temporarily unavailable";
        // Never opened, so a FIFO without a writer cannot block the window.
        QTest::newRow("FIFO") << "fifo.txt"
                              << "No such device or address";
        // The refusal goes by what the link leads to, not by the link itself. /dev/zero would open
        // and supply bytes without end.
        QTest::newRow("link to an endless device") << "zero.txt"
                                                   << "No such device or address";
        QTest::newRow("socket") << "socket.txt"
                                << "No such device or address";
        QTest::newRow("loop of links") << "loop-a.txt"
                                       << "Too many levels of symbolic links";
    }

    void loadCannotOpen() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QVERIFY(WriteBytes(Path("plain-file"), "x"));
        QVERIFY(WriteBytes(Path("busy.txt"), "a\r\n"));
        // An exclusive lock plays the part of a run that is saving. It is held for every row, but
        // only the row that names busy.txt meets it.
        TLockHolder writer(Path("busy.txt"), LOCK_EX);
        QVERIFY(writer.locked);
        QCOMPARE(::mkfifo(QFile::encodeName(Path("fifo.txt")).constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", Path("zero.txt")));
        QVERIFY(QFile::link("loop-b.txt", Path("loop-a.txt")));
        QVERIFY(QFile::link("loop-a.txt", Path("loop-b.txt")));
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listening >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(Path("socket.txt"));
        // The path must be shorter than sun_path so that a zero byte of the zeroed address is left
        // to end it.
        QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // bind() is what creates the socket file, and the file stays after the descriptor is
        // closed. The result is checked only after the close, so a failure does not leak the
        // descriptor.
        const int bound = ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(listening);
        QCOMPARE(bound, 0);

        const QString path = dir->filePath(name);
        QCOMPARE(ErrorOf([&] { LoadImageListFile(path); }),
                 QString("Cannot open file \"%1\". %2").arg(path, description));
    }

    // Reading stops at the first NUL: a sparse file of a terabyte loads at once.
    void loadStopsReadingAtTheFirstNul() {
        const QString path = Path("sparse.txt");
        QVERIFY(WriteBytes(path, QByteArray("a\r\nb\0c\r\n", 8)));
        // The added part has no blocks on disk and reads as zeros. The shift needs off_t because 1
        // << 40 does not fit into an int. The NUL that ends the text is the fifth byte, so the
        // file's size must not decide how much is read.
        if (::truncate(QFile::encodeName(path).constData(), off_t(1) << 40) != 0) {
            QSKIP("no sparse files of a terabyte here");
        }
        QCOMPARE(LoadImageListFile(path).ToList(), (Entries{"a", "b"}));
    }

    void loadWhileAnotherRunReads() {
        const QString path = Path("shared.txt");
        QVERIFY(WriteBytes(path, "a\r\nb\r\n"));
        // Two shared locks go together, so several runs can read one list at the same time; a load
        // that asked for an exclusive lock would fail here.
        TLockHolder reader(path, LOCK_SH);
        QVERIFY(reader.locked);
        QCOMPARE(LoadImageListFile(path).ToList(), (Entries{"a", "b"}));
    }
};

// This main() sets up a QCoreApplication, so the tests run without a display. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ImageListFile)
#include "tst_ImageListFile.moc"
