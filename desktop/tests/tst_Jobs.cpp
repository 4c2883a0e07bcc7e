// tst_Jobs.cpp - the window's jobs and the preview loader, without a window: results,
// refusals, progress, and stops that take effect while the work is under way.
#include "JpegTestCodec.h"
#include "app/PlatformError.h"
#include "export/Jobs.h"
#include "list/ImageListFile.h"
#include "window/PictureLoader.h"
#include "window/PreviewLoader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A picture of noise, so that no decoder takes a short cut.
QImage Noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = random.generate() | 0xff000000u;
        }
    }
    return image;
}

// A progressive JPEG of noise with one scan per coefficient and component: nearly 200
// scans, all of which libjpeg reads inside jpeg_start_decompress, before the first row.
QByteArray ManyScanJpeg(int side) {
    const QImage image = Noise({side, side}).convertToFormat(QImage::Format_RGB888);
    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < 3; ++c) {
        scans.push_back({1, {c, 0, 0, 0}, 0, 0, 0, 0});
    }
    for (int c = 0; c < 3; ++c) {
        for (int k = 1; k < DCTSIZE2; ++k) {
            scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
        }
    }
    const std::vector<uint8_t> bytes =
        testcodec::Encode({.width = side,
                           .height = side,
                           .components = 3,
                           .quality = 75,
                           .scans = scans,
                           .rows = [&](int y, uint8_t* row) {
                               std::memcpy(row, image.constScanLine(y), size_t(side) * 3);
                           }});
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

class tst_Jobs : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // Entries that a list file cannot hold, or a target that is one of the entries: nothing
    // is written, and a previous file keeps its bytes.
    void SaveRefusesWhatTheFileCannotHold_data() {
        QTest::addColumn<QByteArrayList>("entries");
        QTest::addColumn<QString>("error"); // empty: refused as the target is an entry
        QTest::newRow("LF") << QByteArrayList{"/p/a.jpg", "/p/b\nc.jpg", "/p/d\re.jpg"}
                            << QStringLiteral(
                                   "The list cannot be saved: entry 2 \"/p/b\u240ac.jpg\" "
                                   "holds a line break");
        QTest::newRow("CR") << QByteArrayList{"/p/d\re.jpg"}
                            << QStringLiteral(
                                   "The list cannot be saved: entry 1 \"/p/d\u240de.jpg\" "
                                   "holds a line break");
        QTest::newRow("hard link to the target")
            << QByteArrayList{"/p/a.jpg", "<link>"} << QString();
        QTest::newRow("the target itself") << QByteArrayList{"<target>"} << QString();
    }
    void SaveRefusesWhatTheFileCannotHold() {
        QFETCH(QByteArrayList, entries);
        QFETCH(QString, error);
        const QString target = dir->filePath("list.txt");
        WriteAll(target, "previous\r\n");
        QCOMPARE(::link(QFile::encodeName(target).constData(),
                        QFile::encodeName(dir->filePath("link.jpg")).constData()),
                 0);
        for (QByteArray& entry : entries) {
            entry = entry == "<link>"     ? QFile::encodeName(dir->filePath("link.jpg"))
                    : entry == "<target>" ? QFile::encodeName(target)
                                          : entry;
        }
        TListSaveJob job;
        QSignalSpy finished(&job, &TJob::Finished);
        QVERIFY(job.Start(TEntryList(entries), target));
        QVERIFY(finished.wait(10000));
        if (error.isEmpty()) {
            QVERIFY(job.Error() == nullptr);
            QCOMPARE(job.Result(), TListSaveJob::TResult::TargetIsEntry);
        } else {
            QVERIFY(job.Error() != nullptr);
            try {
                std::rethrow_exception(job.Error());
            } catch (const EPlatformError& thrown) {
                QCOMPARE(QString::fromStdString(thrown.what()), error);
            }
        }
        QCOMPARE(ReadAll(target), QByteArray("previous\r\n"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 2); // no new file left
    }

    // A load tells its progress in bytes, and a stop leaves it without entries.
    void LoadTellsProgressAndStops() {
        const QString path = dir->filePath("big.txt");
        QByteArray text;
        for (int i = 0; i < 400000; ++i) {
            text.append("/pictures/page").append(QByteArray::number(i)).append(".jpg\r\n");
        }
        WriteAll(path, text);

        TListLoadJob job;
        QSignalSpy progress(&job, &TJob::Progress);
        QSignalSpy finished(&job, &TJob::Finished);
        QVERIFY(job.Start(path));
        QVERIFY(!job.Start(path)); // one run at a time
        QVERIFY(finished.wait(10000));
        QVERIFY(job.Error() == nullptr);
        QVERIFY(job.Loaded());
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last().at(0).toLongLong(), text.size());
        QCOMPARE(progress.last().at(1).toLongLong(), text.size());
        const QList<QByteArray> entries = job.TakeEntries().ToList();
        QCOMPARE(entries.size(), 400000);
        QCOMPARE(entries.last(), QByteArray("/pictures/page399999.jpg"));

        // Stopped as soon as it starts: no entries.
        QVERIFY(job.Start(path));
        job.Stop();
        QVERIFY(finished.wait(10000));
        QVERIFY(job.Error() == nullptr);
        QVERIFY(!job.Loaded());
        QVERIFY(job.TakeEntries().IsEmpty());
    }

    // A stop during jpeg_start_decompress, which reads every scan of a progressive file
    // before the first row, ends the decode at once; so does a stop between rows.
    void JpegDecodeStopsInsideItsScans() {
        const QString path = dir->filePath("scans.jpg");
        WriteAll(path, ManyScanJpeg(2048));
        const QByteArray name = QFile::encodeName(path);

        // Between rows: the first question comes at the latest before the first row.
        int asked = 0;
        QVERIFY_THROWS_EXCEPTION(TPictureStale, LoadPicture(name, {80, 63}, [&] {
                                     ++asked;
                                     return true;
                                 }));
        QCOMPARE(asked, 1);

        // During the scans: the stop comes once the decode has asked 50 times (libjpeg asks
        // once per block row of a scan, all of them before the first row of pixels), and the
        // first question that hears it is the last one: the decode ends there.
        std::atomic<bool> stop{false};
        std::atomic<int> questions{0};
        std::atomic<int> heardStop{0};
        bool stale = false;
        std::thread decode([&] {
            try {
                (void)LoadPicture(name, {80, 63}, [&] {
                    ++questions;
                    const bool stopping = stop.load();
                    heardStop += stopping ? 1 : 0;
                    return stopping;
                });
            } catch (const TPictureStale&) {
                stale = true;
            }
        });
        QElapsedTimer waited;
        waited.start();
        while (questions < 50 && waited.elapsed() < 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop = true;
        decode.join();
        QVERIFY(stale);
        QVERIFY2(questions >= 50, qPrintable(QString::number(questions))); // asked per block row
        QCOMPARE(heardStop.load(), 1);
    }

    // Only the latest request's result is delivered: a large PNG still decoding when a
    // missing file is asked for, or when the request is dropped, shows nothing.
    void PreviewDeliversOnlyTheLatestRequest() {
        const QString png = dir->filePath("large.png");
        QVERIFY(Noise({3000, 3000}).save(png, "PNG"));
        TPreviewLoader loader;
        int loaded = 0;
        QStringList failed;
        loader.OnLoaded = [&](const QImage&) { ++loaded; };
        loader.OnFailed = [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const EPlatformError& thrown) {
                failed.append(QString::fromStdString(thrown.what()));
            }
        };

        // The second request comes as soon as the large decode has begun; the large decode
        // stops for it instead of running to its end first.
        loader.Request(QFile::encodeName(png), {80, 63});
        while (loader.DecodesStarted() == 0) {
            std::this_thread::yield();
        }
        const QString missing = dir->filePath("missing.jpg");
        loader.Request(QFile::encodeName(missing), {80, 63});
        QTRY_VERIFY(!loader.Busy());
        QCOMPARE(loader.DecodesStopped(), uint64_t(1));
        QCOMPARE(failed,
                 QStringList{"Cannot open file \"" + missing + "\". No such file or directory"});
        QTest::qWait(100);
        QCOMPARE(loaded, 0);

        // Dropped once its decode has begun: nothing comes, then or later.
        loader.Request(QFile::encodeName(png), {80, 63});
        QTRY_COMPARE(loader.DecodesStarted(), uint64_t(3));
        loader.Drop();
        QVERIFY(!loader.Busy());
        QTest::qWait(300);
        QCOMPARE(loaded, 0);
        QCOMPARE(failed.size(), 1);
    }

    // A FIFO whose reader never reads, or that has no reader yet: the save's or the
    // export's open or write waits, and a stop ends the job all the same, soon; the job's
    // result says it was stopped.
    void StopsWhileAWriteWaitsForAStalledReader_data() {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("withReader");
        QTest::newRow("list save") << false << true;
        QTest::newRow("export") << true << true;
        QTest::newRow("list save, no reader yet") << false << false;
        QTest::newRow("export, no reader yet") << true << false;
    }
    void StopsWhileAWriteWaitsForAStalledReader() {
        QFETCH(bool, exporting);
        QFETCH(bool, withReader);
        const QString fifo = dir->filePath("stalled");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const int reader = withReader ? ::open(QFile::encodeName(fifo).constData(),
                                               O_RDONLY | O_NONBLOCK | O_CLOEXEC) // never reads
                                      : -1;
        const auto closeReader = qScopeGuard([reader] {
            if (reader >= 0) {
                ::close(reader);
            }
        });
        QVERIFY(reader >= 0 || !withReader);
        // More than a pipe holds: a JPEG of 4 MB (a frame header, then padding), or a list
        // of 1 MB.
        const QString picture = dir->filePath("a.jpg");
        QByteArray jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03"
                        "\x01\x11\x00\x02\x11\x00\x03\x11\x00\xFF\xD9",
                        23);
        jpeg.resize(4 << 20, '\0');
        WriteAll(picture, jpeg);
        QList<QByteArray> entries(20000, QByteArray("/pictures/a-long-enough-name.jpg"));

        std::unique_ptr<TJob> job;
        if (exporting) {
            auto exportJob = std::make_unique<TExportJob>();
            QVERIFY(exportJob->Start({QFile::encodeName(picture).toStdString()},
                                     QFile::encodeName(fifo).toStdString()));
            job = std::move(exportJob);
        } else {
            auto saveJob = std::make_unique<TListSaveJob>();
            QVERIFY(saveJob->Start(TEntryList(entries), fifo));
            job = std::move(saveJob);
        }
        QSignalSpy finished(job.get(), &TJob::Finished);
        QVERIFY(!finished.wait(500)); // the write waits for the reader
        QVERIFY(job->Running());
        // The reader never reads: only the stop, heard while the write waits, ends the job.
        job->Stop();
        QVERIFY2(finished.wait(10000), "the stop was not heard while the write waited");
        QVERIFY(job->Error() == nullptr);
        if (exporting) {
            QCOMPARE(static_cast<TExportJob*>(job.get())->Outcome().Code(), PdfCancelled);
        } else {
            QCOMPARE(static_cast<TListSaveJob*>(job.get())->Result(),
                     TListSaveJob::TResult::Stopped);
        }
    }

    // An entry replaced between the check and its copy fails the export, and the job names
    // it, so the window can select it; a failure of the output names none.
    void ExportNamesTheEntryThatFailedTheRun() {
        QByteArray jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03"
                        "\x01\x11\x00\x02\x11\x00\x03\x11\x00\xFF\xD9",
                        23);
        jpeg.resize(1000, '\0');
        const QString first = dir->filePath("a.jpg");
        const QString second = dir->filePath("b.jpg");
        WriteAll(first, jpeg);
        WriteAll(second, jpeg);
        // Forwards to the job's observer and replaces the second entry after the check pass.
        class TSwapAfterCheck final : public TPdfProgress {
          public:
            TSwapAfterCheck(TPdfProgress& job, QString path) : job(job), path(std::move(path)) {}
            void PageDone(int32_t done, int32_t count, int64_t copied, int64_t total) override {
                if (done == 0) {
                    QFile::remove(path);
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly)) {
                        file.write(QByteArray(1000, 'x'));
                    }
                }
                job.PageDone(done, count, copied, total);
            }
            bool StopRequested() override { return job.StopRequested(); }
            void EntryFailed(int32_t index) override { job.EntryFailed(index); }

          private:
            TPdfProgress& job;
            QString path;
        };
        TExportJob job;
        job.Writer = [&](std::span<const std::string> images, const std::string& out,
                         const TPdfOptions& options, TPdfProgress& progress) {
            TSwapAfterCheck swap(progress, second);
            return Convert(images, TDestination::File(out), options, &swap);
        };
        QSignalSpy finished(&job, &TJob::Finished);
        const std::string out = QFile::encodeName(dir->filePath("out.pdf")).toStdString();
        QVERIFY(job.Start(
            {QFile::encodeName(first).toStdString(), QFile::encodeName(second).toStdString()},
            out));
        QVERIFY(finished.wait(10000));
        QCOMPARE(job.Outcome().Code(), PdfFailedWriting);
        QCOMPARE(job.FailedEntry(), 1);

        // The output fails (its folder is a file): no entry is named.
        job.Writer = [](std::span<const std::string> images, const std::string& output,
                        const TPdfOptions& options, TPdfProgress& progress) {
            return Convert(images, TDestination::File(output), options, &progress);
        };
        WriteAll(first, jpeg);
        WriteAll(second, jpeg);
        QVERIFY(job.Start({QFile::encodeName(first).toStdString()},
                          QFile::encodeName(first + "/out.pdf").toStdString()));
        QVERIFY(finished.wait(10000));
        QCOMPARE(job.Outcome().Code(), PdfNoOutput);
        QCOMPARE(job.FailedEntry(), -1);
    }

    // A stop ends one run only: the next run of the same job starts afresh and writes its
    // document, and so does the next load after a stopped load.
    void AJobStartedAgainAfterAStopRuns() {
        const QString picture = dir->filePath("a.jpg");
        QImage image(QSize(8, 8), QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(picture, "JPEG"));
        const std::vector<std::string> images{QFile::encodeName(picture).toStdString()};
        const std::string out = QFile::encodeName(dir->filePath("out.pdf")).toStdString();

        TExportJob job;
        std::atomic<bool> waiting{false};
        job.Writer = [&waiting](std::span<const std::string>, const std::string&,
                                const TPdfOptions&, TPdfProgress& progress) {
            waiting = true;
            while (!progress.StopRequested()) {
                QThread::msleep(1);
            }
            TConversionOutcome cancelled;
            cancelled.Status = TConversionStatus::Cancelled;
            return cancelled;
        };
        QSignalSpy finished(&job, &TJob::Finished);
        QVERIFY(job.Start(images, out));
        QTRY_VERIFY(waiting);
        job.Stop();
        QVERIFY(finished.wait(10000));
        QCOMPARE(job.Outcome().Code(), PdfCancelled);

        job.Writer = [](std::span<const std::string> pages, const std::string& output,
                        const TPdfOptions& options, TPdfProgress& progress) {
            return Convert(pages, TDestination::File(output), options, &progress);
        };
        QVERIFY(job.Start(images, out));
        QVERIFY(finished.wait(10000));
        QCOMPARE(job.Outcome().Code(), PdfWritten);
        QVERIFY(!job.StopRequested());
        QCOMPARE(job.Done(), 1);

        // The list load: stopped before it began, then run again.
        const QString list = dir->filePath("list.txt");
        WriteAll(list, "a.jpg\r\nb.jpg\r\n");
        TListLoadJob load;
        QSignalSpy loaded(&load, &TJob::Finished);
        QVERIFY(load.Start(list));
        load.Stop();
        QVERIFY(loaded.wait(10000));
        QVERIFY(load.Start(list));
        QVERIFY(loaded.wait(10000));
        QVERIFY(load.Loaded());
        QCOMPARE(load.TakeEntries().ToList(), (QByteArrayList{"a.jpg", "b.jpg"}));
    }

  private:
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_MAIN(tst_Jobs)
#include "tst_Jobs.moc"
