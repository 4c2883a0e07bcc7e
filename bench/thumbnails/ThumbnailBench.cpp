// ThumbnailBench.cpp - how fast the page view gets its thumbnails, how much memory it keeps
// with many entries, and how long the window's thread is busy at a time while scrolling.
//
//   bench_thumbnails [--photos N] [--entries N] [--width W --height H] [--dir DIR]
//                    [--shot FILE.png]
//
// 1. Decode speed: N photos of W x H (made once in DIR with QImage, kept) are decoded on one
//    thread as thumbnails of 128 pixels (LoadPicture scaled by libjpeg's DCT scaling), then
//    in full, the same files in the same run; both rates and their ratio are printed.
// 2. A page view over a list of --entries entries (each its own symbolic link to one of the
//    photos, so each is checked and decoded as a file of its own) is shown on the offscreen
//    platform and scrolled from top to bottom in steps of a third of its height, one step
//    every 16 ms, once the first screen is complete (saved as a picture with --shot), then
//    the thumbnails of the last screen are waited for. Printed: the
//    longest time the window's thread was busy without returning to its event loop (the
//    longest gap between the ticks of a 1 ms timer, less 1 ms) with the processor time the
//    thread itself used in it (the rest is time the system gave to other threads and
//    processes), the longest such processor time of any gap, the thumbnails decoded,
//    and the peak resident
//    set of the process from then on (VmHWM, reset through /proc/self/clear_refs) against
//    the resident set before the view was made.
#include "list/ImageListView.h"
#include "pages/PageView.h"
#include "window/PictureLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <time.h>

namespace {

// A resident set figure of /proc/self/status ("VmRSS", "VmHWM"), in kB.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + key.size());
        }
    }
    return -1;
}

// A photo-like picture: gradients and a pattern of discs, so that it compresses like a
// photo rather than like a flat area.
void MakePhoto(const QString& path, int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 180, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 400; ++k) {
        const int x = (k * 7919 + seed * 104729) % width;
        const int y = (k * 6271 + seed * 3571) % height;
        painter.setBrush(QColor::fromHsv((k * 13 + seed) % 360, 160, 200, 160));
        painter.drawEllipse(QPoint(x, y), width / 40 + k % 50, width / 40 + k % 50);
    }
    painter.end();
    picture.save(path, "JPG", 90);
}

// The processor time the calling thread has used, in nanoseconds.
qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int photos = 40;
    int entries = 10000;
    int width = 4000;
    int height = 3000;
    QString dir = QStringLiteral("build-bench/thumbnails");
    QString shot;
    const QStringList arguments = application.arguments();
    for (int k = 1; k + 1 < arguments.size(); k += 2) {
        const QString& name = arguments[k];
        const QString& value = arguments[k + 1];
        if (name == "--photos") {
            photos = value.toInt();
        } else if (name == "--entries") {
            entries = value.toInt();
        } else if (name == "--width") {
            width = value.toInt();
        } else if (name == "--height") {
            height = value.toInt();
        } else if (name == "--dir") {
            dir = value;
        } else if (name == "--shot") {
            shot = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(name));
            return 2;
        }
    }
    if (photos < 1 || entries < 1 || width < 16 || height < 16) {
        std::fprintf(stderr, "bad figures\n");
        return 2;
    }

    // The photos, made once.
    const QString set = QStringLiteral("%1/%2x%3").arg(dir).arg(width).arg(height);
    QDir().mkpath(set);
    QList<QByteArray> files;
    qint64 bytes = 0;
    for (int k = 0; k < photos; ++k) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(set).arg(k, 4, 10, QChar('0'));
        if (!QFile::exists(path)) {
            MakePhoto(path, width, height, k);
        }
        bytes += QFileInfo(path).size();
        files.append(QFile::encodeName(path));
    }
    std::printf("photos: %d of %d x %d (%.1f megapixels), %.2f MB each on average\n", photos, width,
                height, width * double(height) / 1e6, bytes / 1e6 / photos);

    // 1. Thumbnails against full decodes, one thread, the same files.
    const auto rate = [&files](QSize fit, const char* what) {
        for (int k = 0; k < 2 && k < files.size(); ++k) {
            (void)LoadPicture(files[k], fit); // warm the page cache and the decoder
        }
        QElapsedTimer clock;
        clock.start();
        qint64 pixels = 0;
        for (const QByteArray& file : files) {
            const QImage picture = LoadPicture(file, fit);
            pixels += qint64(picture.width()) * picture.height();
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        std::printf("%-22s %8.1f pictures/s  %7.2f ms each  (%lld output pixels)\n", what,
                    files.size() / seconds, seconds * 1000 / files.size(),
                    static_cast<long long>(pixels));
        return files.size() / seconds;
    };
    const double thumbnails = rate(QSize(64, 64), "thumbnails of 128 px:");
    const double full = rate(QSize(), "full decodes:");
    std::printf("ratio: thumbnails are %.1f x as fast as full decodes\n", thumbnails / full);

    // 2. A page view over many entries, scrolled from top to bottom.
    const QString links = QStringLiteral("%1/links-%2").arg(set).arg(entries);
    QDir().mkpath(links);
    QList<QByteArray> list;
    list.reserve(entries);
    for (int k = 0; k < entries; ++k) {
        const QString link = QStringLiteral("%1/entry%2.jpg").arg(links).arg(k, 6, 10, QChar('0'));
        if (!QFileInfo(link).isSymLink()) {
            QFile::link(QFileInfo(QFile::decodeName(files[k % photos])).absoluteFilePath(), link);
        }
        list.append(QFile::encodeName(link));
    }
    // The peak from here on only: the full decodes above held a whole picture each.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long rssBefore = StatusKb("VmRSS");
    TImageListView listView;
    listView.Model().AddStrings(list);
    TPageView view(listView);
    view.resize(1000, 800);
    view.show();

    // The window's thread answers a timer of 1 ms whenever it is free: the longest gap
    // between two of its ticks, less the millisecond, is the longest time it was busy.
    // The thread's own processor time in each gap tells its work from the time the system
    // gave to others (the worker threads, other processes) meanwhile.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qint64 longestGapCpu = 0; // the thread's processor time in the longest gap
    qint64 longestCpu = 0;    // the longest processor time of the thread in any gap
    qint64 cpuAtTick = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 cpu = ThreadCpuNs();
        if (sinceTick.isValid()) {
            const qint64 gap = sinceTick.nsecsElapsed();
            if (gap > longestGap) {
                longestGap = gap;
                longestGapCpu = cpu - cpuAtTick;
            }
            longestCpu = std::max(longestCpu, cpu - cpuAtTick);
        }
        sinceTick.start();
        cpuAtTick = cpu;
    });
    heartbeat.start();

    QElapsedTimer clock;
    clock.start();
    QScrollBar* bar = view.verticalScrollBar();
    QTimer step;
    step.setInterval(16);
    int steps = 0;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (bar->value() >= bar->maximum()) {
            step.stop();
            QTimer::singleShot(0, [&] {
                // The last screen's thumbnails.
                QTimer* waiting = new QTimer(&application);
                QObject::connect(waiting, &QTimer::timeout, [&, waiting] {
                    if (view.Loader()->Idle()) {
                        waiting->stop();
                        application.quit();
                    }
                });
                waiting->start(10);
            });
            return;
        }
        bar->setValue(bar->value() + view.viewport()->height() / 3);
        ++steps;
    });
    // The first screen's thumbnails first (saved as a picture with --shot), then the scroll.
    QTimer first;
    first.setInterval(10);
    QObject::connect(&first, &QTimer::timeout, [&] {
        if (view.Loader()->Idle() && view.Loader()->DecodesStarted() > 0) {
            first.stop();
            if (!shot.isEmpty()) {
                view.grab().save(shot);
            }
            // Only the scroll counts: not the first layout, the first screen or the picture.
            longestGap = 0;
            longestGapCpu = 0;
            longestCpu = 0;
            sinceTick.invalidate();
            clock.start();
            step.start();
        }
    });
    first.start();
    application.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;

    std::printf("page view: %d entries, %d scroll steps in %.1f s, %llu decodes begun (most "
                "stopped as their pages scrolled out of view), "
                "%lld kept in %.1f MB (bound %.0f MB)\n",
                entries, steps, seconds,
                static_cast<unsigned long long>(view.Loader()->DecodesStarted()),
                static_cast<long long>(view.Loader()->CachedCount()),
                view.Loader()->CachedBytes() / 1048576.0, view.Loader()->CacheBytes() / 1048576.0);
    std::printf("window's thread: longest busy stretch %.1f ms (its own processor time in it "
                "%.1f ms); longest processor time between two ticks %.1f ms\n",
                std::max<qint64>(0, longestGap - 1'000'000) / 1e6, longestGapCpu / 1e6,
                longestCpu / 1e6);
    std::printf("memory: resident %.1f MB before the list, peak %.1f MB\n", rssBefore / 1024.0,
                StatusKb("VmHWM") / 1024.0);
    return 0;
}
