// tst_ImageFiles.cpp - the entries that the command line and dropped files give the list,
// and the signals plkw ignores.
#include "app/StartUp.h"
#include "list/ImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Entries = QList<QByteArray>;

namespace {

// Through the system's own calls, so that names that are not UTF-8 keep their bytes.
bool WriteBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Runs from the given folder and goes back on leaving.
class TCurrentFolder {
  public:
    explicit TCurrentFolder(const QString& path) : previous(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;
    ~TCurrentFolder() { QDir::setCurrent(previous); }

  private:
    QString previous;
};

} // namespace

class tst_ImageFiles : public QObject {
    Q_OBJECT

  private:
    std::optional<QTemporaryDir> dir;
    QByteArray Path(const QByteArray& name) const {
        return QFile::encodeName(dir->path()) + '/' + name;
    }

  private slots:
    void init() {
        dir.emplace();
        QVERIFY(dir->isValid());
    }
    // The folder goes through the system's own calls: Qt cannot name files whose names are
    // not UTF-8, so it would leave them behind.
    void cleanup() {
        ::nftw(
            QFile::encodeName(dir->path()).constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
        dir.reset();
    }

    // A folder gives its regular JPEG files, extension case ignored, in plkc's page order:
    // letters folded to lower case, equal names but for case by their bytes.
    void folderGivesItsJpegFilesInPageOrder() {
        QVERIFY(QDir(dir->path()).mkdir("photos"));
        const QByteArray folder = Path("photos");
        for (const QByteArray name :
             {"b.jpg", "A.JPEG", "a.jpg", "c.Jpg", "B.jpg", "notes.txt", "photo.jpg.bak", "jpg",
              "caf\xe9.jpeg", "z.png", "Shot.PNG", "png", "photo.png.bak"}) {
            QVERIFY(WriteBytes(folder + '/' + name, "x"));
        }
        QVERIFY(QDir(QFile::decodeName(folder)).mkdir("folder.jpg"));
        QCOMPARE(::mkfifo((folder + "/fifo.jpg").constData(), 0600), 0);
        QVERIFY(QFile::link(QFile::decodeName(folder + "/a.jpg"),
                            QFile::decodeName(folder + "/link.jpg")));
        QVERIFY(QFile::link(QFile::decodeName(folder + "/gone"),
                            QFile::decodeName(folder + "/dangling.jpg")));

        const Entries expected{folder + "/A.JPEG",   folder + "/a.jpg",    folder + "/B.jpg",
                               folder + "/b.jpg",    folder + "/c.Jpg",    folder + "/caf\xe9.jpeg",
                               folder + "/link.jpg", folder + "/Shot.PNG", folder + "/z.png"};
        QCOMPARE(ImageFilesInFolder(folder), expected);
        QCOMPARE(ImageFilesInFolder(folder + '/'), expected); // no doubled slash
        QCOMPARE(ImageFilesInFolder(Path("missing")), Entries{});
    }

    // Command-line names become entries in the order given: JPEG files (full paths from the
    // current folder), folders expanded in place (by extension, as a drop does); missing
    // files and named files that are not JPEG files are left out and counted.
    void commandLineEntries() {
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG"));
        for (const char* name : {"folder/2.jpg", "folder/1.JPG", "b c.JPG", "caf\xe9.jpg"}) {
            QVERIFY(WriteBytes(Path(name), jpeg));
        }
        QByteArray png;
        QBuffer pngBuffer(&png);
        QVERIFY(pngBuffer.open(QIODevice::WriteOnly) && picture.save(&pngBuffer, "PNG"));
        QVERIFY(WriteBytes(Path("folder/3.png"), png));
        QVERIFY(WriteBytes(Path("shot.PNG"), png));
        QVERIFY(WriteBytes(Path("text.jpg"), "x"));
        const QByteArray current = QFile::encodeName(QDir(dir->path()).canonicalPath());
        TCurrentFolder here(QFile::decodeName(current));

        const TCommandLineEntries entries =
            CommandLineEntries({"a.jpg", "b c.JPG", "folder/", "./caf\xe9.jpg", "/p/other name.txt",
                                "text.jpg", "shot.PNG", "."});
        QCOMPARE(entries.Entries,
                 (Entries{current + "/b c.JPG", current + "/folder/1.JPG",
                          current + "/folder/2.jpg", current + "/folder/3.png",
                          current + "/caf\xe9.jpg", current + "/shot.PNG", current + "/b c.JPG",
                          current + "/caf\xe9.jpg", current + "/shot.PNG", current + "/text.jpg"}));
        QCOMPARE(entries.LeftOut, 3); // a.jpg, other name.txt and text.jpg by their names
        QCOMPARE(CommandLineEntries({}).Entries, Entries{});
    }

    // Dropped files: only local ones, as bytes, percent-encoded bytes unchanged; only regular
    // JPEG files and folders give entries.
    void droppedFiles() {
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QVERIFY(WriteBytes(Path("folder/x.jpeg"), "x"));
        const QByteArray latin1 = Path("caf\xe9.JPG");
        const QList<QUrl> urls{
            QUrl::fromLocalFile(QFile::decodeName(Path("one.jpg"))),
            QUrl(QStringLiteral("https://example.org/remote.jpg")),
            QUrl::fromEncoded("file://" + QByteArray(latin1).toPercentEncoding("/")),
            QUrl::fromLocalFile(QFile::decodeName(Path("notes.txt"))),
            QUrl::fromLocalFile(QFile::decodeName(Path("folder"))),
            QUrl::fromLocalFile(QFile::decodeName(Path("fifo.jpg"))),
            QUrl::fromLocalFile(QFile::decodeName(Path("gone.jpg"))),
            QUrl::fromLocalFile(QFile::decodeName(Path("scan.Png")))};
        QVERIFY(WriteBytes(Path("one.jpg"), "x"));
        QVERIFY(WriteBytes(Path("scan.Png"), "x"));
        QVERIFY(WriteBytes(latin1, "x"));
        QCOMPARE(::mkfifo(Path("fifo.jpg").constData(), 0600), 0);
        const Entries paths = LocalPaths(urls);
        QCOMPARE(paths, (Entries{Path("one.jpg"), latin1, Path("notes.txt"), Path("folder"),
                                 Path("fifo.jpg"), Path("gone.jpg"), Path("scan.Png")}));
        QCOMPARE(ImageFileEntries(paths, /*jpegOnly=*/true),
                 (Entries{Path("one.jpg"), latin1, Path("folder/x.jpeg"), Path("scan.Png")}));
    }

    // A reader that goes away, or a file-size limit, must not end the program.
    void writeSignalsAreIgnored() {
        const pid_t child = ::fork();
        if (child == 0) {
            IgnoreWriteSignals();
            ::raise(SIGPIPE);
            ::raise(SIGXFSZ);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 qPrintable(QString("ended by signal %1").arg(WTERMSIG(status))));
    }
};

QTEST_GUILESS_MAIN(tst_ImageFiles)
#include "tst_ImageFiles.moc"
