// tst_ImageListFile.cpp - the image list text file: bytes on disk, the reading rules, errors.
#include "ImageListFile.h"

#include "PlatformError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using Entries = QList<QByteArray>;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The message of the EPlatformError that `action` throws, or nothing when it throws none.
template <typename Action> std::optional<QString> ErrorOf(Action action) {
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
    TLockHolder(const QString& path, int operation)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        locked = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0;
    }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;
    ~TLockHolder() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool locked = false;

  private:
    int fd;
};

} // namespace

class tst_ImageListFile : public QObject {
    Q_OBJECT

  private:
    std::optional<QTemporaryDir> dir;
    QString immutablePath; // a file made immutable by a test; made mutable again in cleanup
    QString Path(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

  private slots:
    void init() {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void cleanup() {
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
        QTest::newRow("mixed line ends")
            << QByteArray("a\r\nb\nc\rd\r\n") << Entries{"a", "b", "c", "d"};
        QTest::newRow("final line without line end") << QByteArray("a\r\nb") << Entries{"a", "b"};
        QTest::newRow("single line without line end") << QByteArray("only") << Entries{"only"};
        QTest::newRow("two line ends at the end give an empty last entry")
            << QByteArray("a\r\n\r\n") << Entries{"a", ""};
        QTest::newRow("empty line in the middle")
            << QByteArray("a\r\n\r\nb\r\n") << Entries{"a", "", "b"};
        QTest::newRow("a line end alone is one empty entry") << QByteArray("\r\n") << Entries{""};
        QTest::newRow("LF CR ends two lines") << QByteArray("a\n\rb") << Entries{"a", "", "b"};
        QTest::newRow("CR CR LF ends two lines") << QByteArray("a\r\r\nb") << Entries{"a", "", "b"};
        QTest::newRow("LF LF ends two lines") << QByteArray("a\n\nb") << Entries{"a", "", "b"};
        QTest::newRow("NUL ends the text")
            << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << Entries{"a", "b"};
        QTest::newRow("NUL right after a line end")
            << QByteArray("a\r\n\0b\r\n", 7) << Entries{"a"};
        QTest::newRow("NUL first") << QByteArray("\0a\r\n", 4) << Entries{};
        QTest::newRow("blanks stay part of the entry")
            << QByteArray("  a b \r\n\t\r\n") << Entries{"  a b ", "\t"};
        QTest::newRow("non-UTF-8 bytes unchanged")
            << QByteArray("/p/\xe9t\xe9.jpg\r\n/p/\xff\xfe\x80.jpg\r\n")
            << Entries{"/p/\xe9t\xe9.jpg", "/p/\xff\xfe\x80.jpg"};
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
        QCOMPARE(LoadImageListFile(path), entries);
        QCOMPARE(SplitImageListText(bytes), entries);
    }

    // Writing: the exact bytes on disk.
    void save_data() {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty list gives 0 bytes") << Entries{} << QByteArray();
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
        QCOMPARE(LoadImageListFile(path), entries);
    }

    void saveReplacesLongerFile() {
        const QString path = Path("saved.txt");
        QVERIFY(WriteBytes(path, QByteArray(4096, 'x')));
        SaveImageListFile({"a"}, path);
        QCOMPARE(ReadBytes(path), QByteArray("a\r\n"));
        SaveImageListFile({}, path);
        QCOMPARE(ReadBytes(path), QByteArray());
    }

    void saveAndLoadUnderNonAsciiFileName() {
        const QString path = dir->filePath(QString::fromUtf8("list-\xc3\xa9.txt"));
        SaveImageListFile({"x"}, path);
        QCOMPARE(
            ReadBytes(QFile::decodeName(QFile::encodeName(dir->path()) + "/list-\xc3\xa9.txt")),
            QByteArray("x\r\n"));
        QCOMPARE(LoadImageListFile(path), Entries{"x"});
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

    void saveCannotCreateImmutableFile() {
        const QString path = Path("frozen.txt");
        QVERIFY(WriteBytes(path, "old\r\n"));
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
        TLockHolder other(path, LOCK_SH);
        QVERIFY(other.locked);
        QCOMPARE(ErrorOf([&] { SaveImageListFile({"a"}, path); }),
                 QString("Cannot create file \"%1\". Resource temporarily unavailable").arg(path));
        QCOMPARE(ReadBytes(path), QByteArray("old\r\n"));
    }

    void saveOnFullDiskIsStreamWriteError() {
        QCOMPARE(ErrorOf([] { SaveImageListFile({"/p/a.jpg"}, "/dev/full"); }),
                 QString("Stream write error"));
        // Nothing to write: nothing fails.
        QCOMPARE(ErrorOf([] { SaveImageListFile({}, "/dev/full"); }), std::nullopt);
    }

    void saveFailingHalfwayKeepsWhatWasWritten() {
        // A file size limit of 10 bytes: the first write stops short, the next one fails.
        const QString path = Path("limited.txt");
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        limited.rlim_cur = 10;
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const auto error = ErrorOf([&] { SaveImageListFile({"/p/a.jpg", "/p/b.jpg"}, path); });
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);

        QCOMPARE(error, QString("Stream write error"));
        QCOMPARE(ReadBytes(path), QByteArray("/p/a.jpg\r\n"));
    }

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
    }

    void loadCannotOpen() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QVERIFY(WriteBytes(Path("plain-file"), "x"));
        QVERIFY(WriteBytes(Path("busy.txt"), "a\r\n"));
        TLockHolder writer(Path("busy.txt"), LOCK_EX);
        QVERIFY(writer.locked);

        const QString path = dir->filePath(name);
        QCOMPARE(ErrorOf([&] { LoadImageListFile(path); }),
                 QString("Cannot open file \"%1\". %2").arg(path, description));
    }

    void loadWhileAnotherRunReads() {
        const QString path = Path("shared.txt");
        QVERIFY(WriteBytes(path, "a\r\nb\r\n"));
        TLockHolder reader(path, LOCK_SH);
        QVERIFY(reader.locked);
        QCOMPARE(LoadImageListFile(path), (Entries{"a", "b"}));
    }
};

QTEST_GUILESS_MAIN(tst_ImageListFile)
#include "tst_ImageListFile.moc"
