// tst_PageView.cpp - the page view: pages drawn by the core's geometry, refused files marked
// with the export's reason, thumbnails loaded beside the window within their memory bound.
#include "pages/PageView.h"

#include "Conversion.h"
#include "PageGeometry.h"
#include "jpeg2pdf.h"
#include "list/ImageFiles.h"
#include "list/ImageListView.h"
#include "window/MainWindow.h"
#include "window/PictureLoader.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <cmath>
#include <numeric>
#include <semaphore>

Q_DECLARE_METATYPE(TPdfOptions)

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;
const QColor Red(220, 20, 20);
const QColor Blue(20, 20, 220);

// A picture of `width` x `height`, its upper half `top` and its lower half `bottom`, saved
// as a JPEG (grey when `grey`), with an EXIF orientation when `orientation` is above 0.
QByteArray WriteJpeg(const QString& path, int width, int height, QColor top, QColor bottom,
                     int orientation = 0, bool grey = false) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(bottom);
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixelColor(x, y, top);
        }
    }
    if (grey) {
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", 95);
    }
    if (orientation > 0) {
        // APP1 "Exif": a big-endian TIFF header, IFD0 with one entry, Orientation (0x0112,
        // SHORT, count 1).
        const QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18) +
                                char(0) + char(orientation) + QByteArray(6, '\0');
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        const int length = int(body.size()) + 2;
        const QByteArray segment =
            QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
        bytes.insert(2, segment);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return QFile::encodeName(path);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// A progressive JPEG of `width` x `height` as libjpeg writes it through Qt (its usual scans).
QByteArray ProgressiveJpeg(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture)) {
        qFatal("cannot write a progressive JPEG");
    }
    return bytes;
}

// How many scans (SOS markers) a JPEG has. Within a scan's data FF is followed only by 00
// or a restart marker, so FF DA is always a marker.
int ScanCount(const QByteArray& jpeg) {
    return int(jpeg.count(QByteArrayView("\xFF\xDA", 2)));
}

// `jpeg` with its last scan (from its SOS marker to the EOI marker at the end) repeated until
// it has `scans` scans: a scan bomb, every scan of which libjpeg reads.
QByteArray WithScans(const QByteArray& jpeg, int scans) {
    const qsizetype last = jpeg.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    if (last < 0 || !jpeg.endsWith("\xFF\xD9")) {
        qFatal("not a JPEG with a scan");
    }
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    QByteArray bomb = jpeg.left(jpeg.size() - 2);
    for (int k = ScanCount(jpeg); k < scans; ++k) {
        bomb += scan;
    }
    return bomb + "\xFF\xD9";
}

bool Near(double a, double b) {
    return std::abs(a - b) < 0.05;
}

bool NearRect(const QRectF& a, const QRectF& b) {
    return Near(a.x(), b.x()) && Near(a.y(), b.y()) && Near(a.width(), b.width()) &&
           Near(a.height(), b.height());
}

QString RectText(const QRectF& rect) {
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

bool Reddish(QColor colour) {
    return colour.red() > 160 && colour.blue() < 100;
}

bool Bluish(QColor colour) {
    return colour.blue() > 160 && colour.red() < 100;
}

// A list view (not shown) and a page view of its entries, shown offscreen.
struct TPages {
    TImageListView list;
    TImageListModel& items = list.Model();
    TPageView view{list};
    TPages() {
        view.resize(700, 500);
        view.show();
    }
};

} // namespace

class tst_PageView : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void PagesFollowTheOptions_data();
    void PagesFollowTheOptions();
    void RefusedFilesCarryTheExportsReason_data();
    void RefusedFilesCarryTheExportsReason();
    void AChangedFileIsCheckedAgain();
    void AStaleDecodeDeliversNothing_data();
    void AStaleDecodeDeliversNothing();
    void TheCacheKeepsItsBound();
    void TheViewsCacheHolds64MB();
    void ThumbnailsDecodeWithinABudget_data();
    void ThumbnailsDecodeWithinABudget();
    void AScanBombNeverHoldsTheOtherPages();
    void OnlyPagesInViewAreDecoded();
    void ThumbnailSizeFollowsKeysAndWheel();
    void EachThumbnailIsNamedForScreenReaders();
    void ADragShowsABarBetweenPages_data();
    void ADragShowsABarBetweenPages();
    void ARectangleSelectsThePagesItTouches_data();
    void ARectangleSelectsThePagesItTouches();
    void ARectanglePastTheEdgeScrollsAndEscapeGivesBack();
    void KeysMoveAlongTheGrid_data();
    void KeysMoveAlongTheGrid();
    void ARestingPointerShowsThePicture();

    // In the main window.
    void ListOperationsFromThePagesMatchTheList_data();
    void ListOperationsFromThePagesMatchTheList();
    void UndoWorksAcrossViews();
    void TheChoiceOfViewIsKept();
    void PagesFollowTheWindowsExportOptions();
    void TabReachesThePagesAndLeavesThem();
    void PagesOpenAsTheListDoes();
    void TheThumbnailSizeIsKept();
    void AKeptThumbnailSizeOutOfRangeFallsBack_data();
    void AKeptThumbnailSizeOutOfRangeFallsBack();

  private:
    std::unique_ptr<QTemporaryDir> folder;
    QString Path(const QString& name) const { return folder->filePath(name); }
};

void tst_PageView::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void tst_PageView::cleanup() {
    folder.reset();
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

// ---- Pages as the export makes them ------------------------------------------------------

void tst_PageView::PagesFollowTheOptions_data() {
    QTest::addColumn<TPdfOptions>("options");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("page");       // as shown, points
    QTest::addColumn<QRectF>("pictureBox"); // on the page as shown, points
    QTest::addColumn<bool>("redOnRight");   // the picture's upper half turned to the right

    const double a4Short = 210 * PointsPerMm; // 595.28
    const double a4Long = 297 * PointsPerMm;  // 841.89
    TPdfOptions a4;
    a4.PageSize = TPageSize::Paper;
    a4.PaperWidth = a4Short;
    a4.PaperHeight = a4Long;

    QTest::newRow("pixel size") << TPdfOptions{} << QSize(640, 480) << 0 << QSizeF(640, 480)
                                << QRectF(0, 0, 640, 480) << false;
    TPdfOptions dpi144;
    dpi144.PageSize = TPageSize::Dpi;
    dpi144.Dpi = 144;
    QTest::newRow("144 dpi") << dpi144 << QSize(640, 480) << 0 << QSizeF(320, 240)
                             << QRectF(0, 0, 320, 240) << false;
    // A4, whole picture: scaled by 595.28 / 480 = 1.24016, centred along the long side.
    QTest::newRow("A4 portrait") << a4 << QSize(480, 640) << 0 << QSizeF(a4Short, a4Long)
                                 << QRectF(0, (a4Long - 640 * a4Short / 480) / 2, a4Short,
                                           640 * a4Short / 480)
                                 << false;
    QTest::newRow("A4 landscape") << a4 << QSize(640, 480) << 0 << QSizeF(a4Long, a4Short)
                                  << QRectF((a4Long - 640 * a4Short / 480) / 2, 0,
                                            640 * a4Short / 480, a4Short)
                                  << false;
    TPdfOptions fill = a4;
    fill.Fit = TFit::Fill;
    // Fill: scaled by 841.89 / 640 = 1.31545, so it stands out above and below, cut there.
    QTest::newRow("A4 fill") << fill << QSize(640, 480) << 0 << QSizeF(a4Long, a4Short)
                             << QRectF(0, (a4Short - 480 * a4Long / 640) / 2, a4Long,
                                       480 * a4Long / 640)
                             << false;
    TPdfOptions margin = a4;
    margin.Margin = 10 * PointsPerMm;
    {
        // Inside 10 mm: 785.20 x 538.58; the height decides: scale 538.58 / 480.
        const double height = a4Short - 20 * PointsPerMm;
        const double width = 640 * height / 480;
        QTest::newRow("A4 margin 10 mm")
            << margin << QSize(640, 480) << 0 << QSizeF(a4Long, a4Short)
            << QRectF((a4Long - width) / 2, 10 * PointsPerMm, width, height) << false;
    }
    TPdfOptions upright;
    upright.AutoOrient = true;
    // EXIF 6: stored 640 x 480, shown turned 90 degrees clockwise: 480 x 640, its stored top
    // on the right.
    QTest::newRow("EXIF 6 upright")
        << upright << QSize(640, 480) << 6 << QSizeF(480, 640) << QRectF(0, 0, 480, 640) << true;
    QTest::newRow("EXIF 6 as stored") << TPdfOptions{} << QSize(640, 480) << 6 << QSizeF(640, 480)
                                      << QRectF(0, 0, 640, 480) << false;
    TPdfOptions uprightA4 = a4;
    uprightA4.AutoOrient = true;
    QTest::newRow("EXIF 6 upright on A4")
        << uprightA4 << QSize(640, 480) << 6 << QSizeF(a4Short, a4Long)
        << QRectF(0, (a4Long - 640 * a4Short / 480) / 2, a4Short, 640 * a4Short / 480) << true;
}

void tst_PageView::PagesFollowTheOptions() {
    QFETCH(TPdfOptions, options);
    QFETCH(QSize, picture);
    QFETCH(int, orientation);
    QFETCH(QSizeF, page);
    QFETCH(QRectF, pictureBox);
    QFETCH(bool, redOnRight);

    const QByteArray path =
        WriteJpeg(Path("page.jpg"), picture.width(), picture.height(), Red, Blue, orientation);
    TPages pages;
    pages.view.SetOptions(options);
    pages.items.Add(path);
    QTRY_VERIFY(pages.view.Loader()->Thumbnail(path) != nullptr);

    // The core's own geometry for the same entry: its box, turned as a reader shows it.
    const TPageFile* file = pages.view.Loader()->File(path);
    QVERIFY(file != nullptr && file->Accepted);
    QCOMPARE(file->Facts.Width, picture.width());
    QCOMPARE(file->Facts.Orientation, orientation > 0 ? orientation : 1);
    const TPageGeometry core = PageGeometry(
        options, TPageFacts{file->Facts.Width, file->Facts.Height, file->Facts.Orientation,
                            file->Facts.XDpi, file->Facts.YDpi});
    const bool across = core.Rotate == 90 || core.Rotate == 270;
    const QSizeF coreShown =
        across ? QSizeF(core.BoxHeight, core.BoxWidth) : QSizeF(core.BoxWidth, core.BoxHeight);
    QVERIFY2(Near(coreShown.width(), page.width()) && Near(coreShown.height(), page.height()),
             "the table disagrees with the core's geometry");

    // The drawing the view uses: the same page, the picture where the table says.
    const TPageDrawing drawing = PageDrawing(options, file->Facts);
    QVERIFY(Near(drawing.Page.width(), page.width()) && Near(drawing.Page.height(), page.height()));
    QVERIFY2(NearRect(drawing.PictureBox, pictureBox), qPrintable(RectText(drawing.PictureBox)));
    QCOMPARE(drawing.Clip, options.Fit == TFit::Fill && options.PageSize == TPageSize::Paper);

    // The tile: the page's shape, scaled to the thumbnail's size along its longer side.
    const TPageTile tile = pages.view.Tile(0);
    QCOMPARE(tile.State, TPageTile::TState::Accepted);
    const double scale = pages.view.ThumbnailSize() / std::max(page.width(), page.height());
    QVERIFY(std::abs(tile.Page.width() - page.width() * scale) < 0.01);
    QVERIFY(std::abs(tile.Page.height() - page.height() * scale) < 0.01);
    const QRectF shownBox = tile.Picture.mapRect(QRectF(0, 0, picture.width(), picture.height()));
    const QRectF expectedBox(tile.Page.x() + pictureBox.x() * scale,
                             tile.Page.y() + pictureBox.y() * scale, pictureBox.width() * scale,
                             pictureBox.height() * scale);
    QVERIFY2(NearRect(shownBox, expectedBox), qPrintable(RectText(shownBox)));

    // What the screen shows: the picture inside its box, the stored top half where the
    // page turns it, the page's own white outside the picture, and nothing beyond a cut.
    const QImage shot = pages.view.viewport()->grab().toImage();
    const QRectF visible = tile.Clip ? shownBox.intersected(tile.ClipBox) : shownBox;
    const QPointF centre = visible.center();
    const double dx = visible.width() / 4;
    const double dy = visible.height() / 4;
    const QColor left = shot.pixelColor((centre - QPointF(dx, 0)).toPoint());
    const QColor right = shot.pixelColor((centre + QPointF(dx, 0)).toPoint());
    const QColor upper = shot.pixelColor((centre - QPointF(0, dy)).toPoint());
    const QColor lower = shot.pixelColor((centre + QPointF(0, dy)).toPoint());
    if (redOnRight) {
        QVERIFY(Reddish(right) && Bluish(left));
    } else {
        QVERIFY(Reddish(upper) && Bluish(lower));
    }
    if (pictureBox.x() > 4 || pictureBox.y() > 4) {
        // Beside the picture, on the page: white.
        const QPointF blank =
            pictureBox.x() > 4
                ? QPointF(tile.Page.left() + pictureBox.x() * scale / 2, tile.Page.center().y())
                : QPointF(tile.Page.center().x(), tile.Page.top() + pictureBox.y() * scale / 2);
        QCOMPARE(shot.pixelColor(blank.toPoint()), QColor(Qt::white));
    }
    if (tile.Clip) {
        // The part cut off above the page is not drawn.
        const QPoint above(int(tile.Page.center().x()), int(tile.Page.top()) - 3);
        QVERIFY(!Reddish(shot.pixelColor(above)));
    }
}

// ---- Files the export refuses --------------------------------------------------------------

void tst_PageView::RefusedFilesCarryTheExportsReason_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("acceptGrey");
    QTest::addColumn<QString>("reason"); // empty: accepted

    QTest::newRow("missing") << "missing" << false << "cannot be opened: No such file or directory";
    QTest::newRow("folder") << "folder" << false << "not a regular file";
    QTest::newRow("text") << "text" << false << "not a JPEG file (it does not begin with FF D8)";
    QTest::newRow("12-bit") << "12-bit" << false
                            << "12-bit samples; only 8-bit JPEGs can be placed";
    QTest::newRow("truncated") << "truncated" << false << "ends before its frame header";
    QTest::newRow("grey") << "grey" << false
                          << "greyscale (1 component); placed only when greyscale JPEGs are "
                             "accepted";
    QTest::newRow("grey accepted") << "grey" << true << "";
    QTest::newRow("colour") << "colour" << false << "";
}

void tst_PageView::RefusedFilesCarryTheExportsReason() {
    QFETCH(QString, kind);
    QFETCH(bool, acceptGrey);
    QFETCH(QString, reason);

    const QString path = Path("entry.jpg");
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "text") {
        WriteBytes(path, "not a picture\n");
    } else if (kind == "12-bit") {
        // SOI, then a baseline frame header with P = 12: 16 x 16, 3 components.
        WriteBytes(path, QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x0C\x00\x10\x00\x10\x03"
                                    "\x01\x11\x00\x02\x11\x00\x03\x11\x00",
                                    21));
    } else if (kind == "truncated") {
        WriteBytes(path, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JF", 8));
    } else if (kind == "grey") {
        WriteJpeg(path, 64, 48, Qt::white, Qt::black, 0, /*grey=*/true);
    } else if (kind == "colour") {
        WriteJpeg(path, 64, 48, Red, Blue);
    }
    const QByteArray entry = QFile::encodeName(path);

    TPages pages;
    TPdfOptions options;
    options.AcceptGrey = acceptGrey;
    pages.view.SetOptions(options);
    pages.items.Add(entry);
    QTRY_VERIFY(pages.view.Loader()->File(entry) != nullptr);
    const TPageTile tile = pages.view.Tile(0);

    // What the export does with the same entry and options.
    const std::vector<std::string> images{entry.toStdString()};
    const QString target = Path("out.pdf");
    const int32_t result =
        CreatePdfFromImages(images, QFile::encodeName(target).toStdString(), options);
    QFile::remove(target);
    if (reason.isEmpty()) {
        QCOMPARE(result, PdfWritten);
        QCOMPARE(tile.State, TPageTile::TState::Accepted);
        return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(tile.State, TPageTile::TState::Refused);
    QCOMPARE(tile.Reason, reason);
    // The export's own words for it: the reason of the conversion's outcome.
    const TConversionOutcome outcome =
        Convert(images, TDestination::File(QFile::encodeName(target).toStdString()), options);
    QCOMPARE(outcome.Code(), 0);
    QCOMPARE(tile.Reason, QString::fromStdString(Describe(outcome)));
    // The mark shows: the placeholder's red edge around the page.
    const QImage shot = pages.view.viewport()->grab().toImage();
    const QColor edge = shot.pixelColor(QPoint(int(tile.Page.center().x()), int(tile.Page.top())));
    QVERIFY2(edge.red() > 150 && edge.green() < 100, qPrintable(edge.name()));
}

void tst_PageView::AChangedFileIsCheckedAgain() {
    const QString path = Path("changing.jpg");
    const QByteArray entry = WriteJpeg(path, 64, 48, Red, Blue);
    TPages pages;
    pages.items.Add(entry);
    QTRY_VERIFY(pages.view.Loader()->Thumbnail(entry) != nullptr);
    QCOMPARE(pages.view.Tile(0).State, TPageTile::TState::Accepted);

    // Rewritten as something the export refuses: marked once looked at again.
    WriteBytes(path, "no longer a picture");
    QTRY_COMPARE_WITH_TIMEOUT(pages.view.Tile(0).State, TPageTile::TState::Refused, 10000);
    QCOMPARE(pages.view.Tile(0).Reason, QString("not a JPEG file (it does not begin with FF D8)"));
    QVERIFY(pages.view.Loader()->Thumbnail(entry) == nullptr);

    // And a picture again, of another size: a new page and a new thumbnail.
    WriteJpeg(path, 48, 96, Red, Blue);
    QTRY_COMPARE_WITH_TIMEOUT(pages.view.Tile(0).State, TPageTile::TState::Accepted, 10000);
    QCOMPARE(pages.view.Loader()->File(entry)->Facts.Height, 96);
    QTRY_VERIFY(pages.view.Loader()->Thumbnail(entry) != nullptr);
}

// ---- Loading beside the window -----------------------------------------------------------

void tst_PageView::AStaleDecodeDeliversNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("kept") << "none"; // the control: delivered
    QTest::newRow("removed") << "remove";
    QTest::newRow("moved") << "move";
    QTest::newRow("list replaced") << "replace";
}

void tst_PageView::AStaleDecodeDeliversNothing() {
    QFETCH(QString, change);
    TImageListModel items;
    QList<QByteArray> paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths.append(WriteJpeg(Path(name), 64, 48, Red, Blue));
    }
    items.AddStrings(paths);
    const QByteArray held = paths[1];

    TThumbnailLoader loader(&items, TImageListModel::BytesRole, nullptr, /*workers=*/1);
    // The decode of b.jpg waits at its start until the list has changed.
    std::binary_semaphore started(0);
    std::binary_semaphore release(0);
    loader.BeforeDecode = [&](const QByteArray& path) {
        if (path == held) {
            started.release();
            release.acquire();
        }
    };
    QSignalSpy updated(&loader, &TThumbnailLoader::Updated);
    loader.Want({1}, 64);
    QVERIFY(started.try_acquire_for(std::chrono::seconds(10)));
    if (change == "remove") {
        items.Delete(1);
    } else if (change == "move") {
        items.MoveRows({1}, {2});
    } else if (change == "replace") {
        items.SetStrings({paths[0], held});
    }
    release.release();
    QTRY_VERIFY(loader.Idle());
    if (change == "none") {
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.first().first().toInt(), 1);
        QVERIFY(loader.Thumbnail(held) != nullptr);
        QVERIFY(loader.File(held) != nullptr);
        QCOMPARE(loader.StaleResults(), 0);
        return;
    }
    QCOMPARE(updated.size(), 0);
    QVERIFY(loader.Thumbnail(held) == nullptr);
    QVERIFY(loader.File(held) == nullptr);
    QCOMPARE(loader.StaleResults(), 1);
}

void tst_PageView::TheCacheKeepsItsBound() {
    // 20 pictures, each 128 x 96 as a thumbnail of 128 (49,152 bytes as RGBX); the bound
    // holds three.
    TImageListModel items;
    for (int k = 0; k < 20; ++k) {
        items.Add(WriteJpeg(Path(QString("p%1.jpg").arg(k)), 512, 384, Red, Blue));
    }
    TThumbnailLoader loader(&items, TImageListModel::BytesRole);
    const qsizetype each = 128 * 96 * 4;
    loader.SetCacheBytes(3 * each + each / 2);
    QList<int> rows(20);
    std::iota(rows.begin(), rows.end(), 0);
    loader.Want(rows, 128);
    QTRY_VERIFY_WITH_TIMEOUT(loader.Idle(), 20000);
    QCOMPARE(loader.DecodesStarted(), uint64_t(20));
    QCOMPARE(loader.CachedCount(), 3);
    QCOMPARE(loader.CachedBytes(), 3 * each);
    QVERIFY(loader.CachedBytes() <= loader.CacheBytes());
    int kept = 0;
    for (int k = 0; k < 20; ++k) {
        const TThumbnail* thumbnail = loader.Thumbnail(items.Entry(k));
        if (thumbnail != nullptr) {
            ++kept;
            QCOMPARE(thumbnail->Picture.size(), QSize(128, 96));
        }
    }
    QCOMPARE(kept, 3);
    // Every check is kept all the same: they are small.
    for (int k = 0; k < 20; ++k) {
        QVERIFY(loader.File(items.Entry(k)) != nullptr);
    }
}

// The bound the page view's thumbnails keep to unless told otherwise: 64 MB.
void tst_PageView::TheViewsCacheHolds64MB() {
    TPages pages;
    QCOMPARE(pages.view.Loader()->CacheBytes(), qsizetype(64 * 1024 * 1024));
    TImageListModel items;
    TThumbnailLoader loader(&items, TImageListModel::BytesRole);
    QCOMPARE(loader.CacheBytes(), qsizetype(64 * 1024 * 1024));
}

// What a thumbnail's decode may cost: at most 500 scans (both sides of the limit, built from
// a real progressive file by repeating its last scan) and a few seconds; a decode given no
// time at all is over budget at its first look at the clock, through libjpeg and through
// Qt's decoders. Without a budget every one of these pictures decodes.
void tst_PageView::ThumbnailsDecodeWithinABudget_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scans"); // 0: as written
    QTest::addColumn<int>("maxScans");
    QTest::addColumn<int>("maxMilliseconds");
    QTest::addColumn<bool>("tooCostly");
    const TDecodeBudget budget = TThumbnailLoader::ThumbnailBudget;
    QCOMPARE(budget.MaxScans, 500);
    QCOMPARE(budget.MaxMilliseconds, int64_t(3000));
    QTest::newRow("as written") << "p.jpg" << 0 << 500 << 3000 << false;
    QTest::newRow("500 scans") << "p.jpg" << 500 << 500 << 3000 << false;
    QTest::newRow("501 scans") << "p.jpg" << 501 << 500 << 3000 << true;
    QTest::newRow("5000 scans") << "p.jpg" << 5000 << 500 << 3000 << true;
    QTest::newRow("5000 scans without a budget") << "p.jpg" << 5000 << 0 << -1 << false;
    QTest::newRow("a JPEG given no time") << "p.jpg" << 0 << 500 << 0 << true;
    QTest::newRow("a PNG given no time") << "p.png" << 0 << 500 << 0 << true;
    QTest::newRow("a PNG given time") << "p.png" << 0 << 500 << 3000 << false;
}

void tst_PageView::ThumbnailsDecodeWithinABudget() {
    QFETCH(QString, name);
    QFETCH(int, scans);
    QFETCH(int, maxScans);
    QFETCH(int, maxMilliseconds);
    QFETCH(bool, tooCostly);
    const QByteArray jpeg = ProgressiveJpeg(64, 48);
    QVERIFY(ScanCount(jpeg) > 1 && ScanCount(jpeg) < 20);
    if (name.endsWith(QLatin1String(".png"))) {
        QVERIFY(QImage::fromData(jpeg).save(Path(name), "PNG"));
    } else {
        const QByteArray bytes = scans == 0 ? jpeg : WithScans(jpeg, scans);
        QCOMPARE(ScanCount(bytes), scans == 0 ? ScanCount(jpeg) : scans);
        WriteBytes(Path(name), bytes);
    }
    const TDecodeBudget budget{maxScans, maxMilliseconds};
    QString failure;
    QImage picture;
    try {
        picture = LoadPicture(QFile::encodeName(Path(name)), QSize(32, 32), {}, budget);
    } catch (const EPictureTooCostly& error) {
        failure = QString::fromUtf8(error.what());
    }
    QCOMPARE(failure, tooCostly ? QStringLiteral("too costly to preview") : QString());
    QCOMPARE(picture.size(), tooCostly ? QSize(0, 0) : QSize(64, 48));
}

// A scan bomb (a real progressive JPEG whose last scan is repeated 5000 times) as the first
// of eleven pages, its decode held at its start until the other ten pages have their
// thumbnails: they come from the other workers. Let go, it is over the budget, and its page
// says so in place of the picture, and is not decoded again.
void tst_PageView::AScanBombNeverHoldsTheOtherPages() {
    const QByteArray bomb = QFile::encodeName(Path("bomb.jpg"));
    WriteBytes(Path("bomb.jpg"), WithScans(ProgressiveJpeg(64, 48), 5000));
    QList<QByteArray> paths{bomb};
    for (int k = 0; k < 10; ++k) {
        paths.append(WriteJpeg(Path(QString("good%1.jpg").arg(k)), 64, 48, Red, Blue));
    }

    TPages pages;
    TThumbnailLoader* loader = pages.view.Loader();
    std::counting_semaphore<> letGo(0);
    std::atomic<int> bombDecodes{0};
    loader->BeforeDecode = [&](const QByteArray& path) {
        if (path == bomb && bombDecodes++ == 0) {
            letGo.acquire();
        }
    };
    bool released = false;
    const auto release = [&] {
        if (!released) {
            released = true;
            letGo.release();
        }
    };
    const auto releaseOnExit = qScopeGuard(release);
    pages.items.AddStrings(paths);
    QTRY_VERIFY_WITH_TIMEOUT(bombDecodes.load() == 1, 20000);
    for (int k = 1; k <= 10; ++k) {
        QTRY_VERIFY_WITH_TIMEOUT(loader->Thumbnail(paths[k]) != nullptr, 20000);
    }
    // The bomb's check comes with its decode: its page is not known yet.
    QVERIFY(loader->Thumbnail(bomb) == nullptr);
    QCOMPARE(pages.view.Tile(0).State, TPageTile::TState::Unknown);
    QCOMPARE(pages.view.Tile(0).Note, QString());

    release();
    QTRY_VERIFY_WITH_TIMEOUT(loader->TooCostly(bomb), 20000);
    QTRY_VERIFY(loader->Idle());
    const TPageTile tile = pages.view.Tile(0);
    QCOMPARE(tile.State, TPageTile::TState::Accepted);
    QCOMPARE(tile.Note, QStringLiteral("too costly to preview"));
    QVERIFY(loader->Thumbnail(bomb) == nullptr);
    for (int k = 1; k <= 10; ++k) {
        QCOMPARE(pages.view.Tile(k).State, TPageTile::TState::Accepted);
        QCOMPARE(pages.view.Tile(k).Note, QString());
        QVERIFY(!loader->TooCostly(paths[k]));
    }
    // Asked for again (a larger size, the files looked at again): the bomb is not decoded.
    pages.view.SetThumbnailSize(TPageView::MaxThumbnailSize);
    QTRY_VERIFY(loader->Thumbnail(paths[1]) != nullptr &&
                loader->Thumbnail(paths[1])->Size >= TPageView::MaxThumbnailSize);
    QTRY_VERIFY(loader->Idle());
    QCOMPARE(bombDecodes.load(), 1);
    QCOMPARE(pages.view.Tile(0).Note, QStringLiteral("too costly to preview"));
}

void tst_PageView::OnlyPagesInViewAreDecoded() {
    TPages pages;
    pages.view.resize(400, 300);
    // Many entries, one picture: each entry is a link of its own to it.
    WriteJpeg(Path("one.jpg"), 256, 192, Red, Blue);
    QList<QByteArray> paths;
    for (int k = 0; k < 500; ++k) {
        const QString link = Path(QString("copy%1.jpg").arg(k));
        QVERIFY(QFile::link(Path("one.jpg"), link));
        paths.append(QFile::encodeName(link));
    }
    pages.items.AddStrings(paths);
    QTRY_VERIFY(pages.view.Loader()->Thumbnail(paths[0]) != nullptr);
    QTRY_VERIFY(pages.view.Loader()->Idle());
    const uint64_t shown = pages.view.Loader()->DecodesStarted();
    // A 400 x 300 view shows a few rows of tiles, far fewer than the list.
    QVERIFY2(shown >= 2 && shown <= 12, qPrintable(QString::number(shown)));
    QVERIFY(pages.view.Loader()->Thumbnail(paths[499]) == nullptr);

    // Scrolled to the end: the last pages come, the ones between are never decoded.
    pages.view.scrollToBottom();
    QTRY_VERIFY(pages.view.Loader()->Thumbnail(paths[499]) != nullptr);
    QTRY_VERIFY(pages.view.Loader()->Idle());
    QVERIFY(pages.view.Loader()->DecodesStarted() <= 2 * shown + 4);
    QVERIFY(pages.view.Loader()->File(paths[250]) == nullptr);
}

void tst_PageView::ThumbnailSizeFollowsKeysAndWheel() {
    TPages pages;
    pages.items.Add(WriteJpeg(Path("a.jpg"), 64, 48, Red, Blue));
    QSignalSpy changed(&pages.view, &TPageView::ThumbnailSizeChanged);
    QCOMPARE(pages.view.ThumbnailSize(), TPageView::DefaultThumbnailSize);
    const int narrow = pages.view.visualRect(pages.items.index(0)).width();

    QTest::keyClick(&pages.view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(pages.view.ThumbnailSize(), 160);
    QCOMPARE(pages.view.visualRect(pages.items.index(0)).width(), narrow + 32);
    QTest::keyClick(&pages.view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&pages.view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pages.view.ThumbnailSize(), 96);

    const auto wheel = [&pages](int notches) {
        const QPoint point = pages.view.viewport()->rect().center();
        QWheelEvent event(point, pages.view.viewport()->mapToGlobal(point), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pages.view.viewport(), &event);
    };
    wheel(1);
    QCOMPARE(pages.view.ThumbnailSize(), 128);
    wheel(-10);
    QCOMPARE(pages.view.ThumbnailSize(), TPageView::MinThumbnailSize);
    wheel(20);
    QCOMPARE(pages.view.ThumbnailSize(), TPageView::MaxThumbnailSize);
    QCOMPARE(changed.size(), 6);
    QCOMPARE(changed.last().first().toInt(), 256);
}

void tst_PageView::EachThumbnailIsNamedForScreenReaders() {
    TPages pages;
    pages.items.AddStrings({QFile::encodeName(Path("first.jpg")), "/elsewhere/second.jpeg"});
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&pages.view);
    QVERIFY(view != nullptr);
    QCOMPARE(view->text(QAccessible::Name), QString("Pages"));
    QStringList names;
    for (int k = 0; k < view->childCount(); ++k) {
        QAccessibleInterface* child = view->child(k);
        if (child != nullptr && child->role() == QAccessible::ListItem) {
            names.append(child->text(QAccessible::Name));
        }
    }
    QCOMPARE(names, QStringList({"first.jpg, page 1", "second.jpeg, page 2"}));
    QCOMPARE(pages.view.focusPolicy(), Qt::StrongFocus);
}

void tst_PageView::ADragShowsABarBetweenPages_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<bool>("after"); // the bar on the target's right edge, else its left
    QTest::addColumn<QByteArrayList>("result");
    QTest::newRow("forward") << 1 << 3 << true << QByteArrayList{"a", "c", "d", "b", "e", "f"};
    QTest::newRow("back") << 4 << 1 << false << QByteArrayList{"a", "e", "b", "c", "d", "f"};
    QTest::newRow("next row") << 0 << 5 << true << QByteArrayList{"b", "c", "d", "e", "f", "a"};
}

void tst_PageView::ADragShowsABarBetweenPages() {
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(bool, after);
    QFETCH(QByteArrayList, result);
    TPages pages;
    pages.view.resize(4 * pages.view.gridSize().width() + 30, 500); // four pages a row
    pages.items.AddStrings({"a", "b", "c", "d", "e", "f"});
    QTRY_COMPARE(pages.view.RowRect(4).top(), pages.view.RowRect(0).bottom() + 1);
    QWidget* port = pages.view.viewport();
    const QPoint start = pages.view.RowRect(from).center();
    const QPoint end = pages.view.RowRect(onto).center();
    QTest::mouseClick(port, Qt::LeftButton, {}, start);
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    for (int k = 1; k <= 4; ++k) {
        QTest::mouseMove(port, start + (end - start) * k / 4);
    }
    // While the pointer is over the target: a bar on the edge where the page will land.
    QVERIFY(pages.view.Dragging());
    const QRect target = pages.view.RowRect(onto);
    const QRect bar = pages.view.InsertionBar();
    QCOMPARE(bar.left() + bar.width() / 2, after ? target.right() + 1 : target.left());
    QCOMPARE(bar.top(), target.top());
    QVERIFY(bar.width() <= 4);
    const QColor shown = port->grab().toImage().pixelColor(bar.center());
    QCOMPARE(shown, pages.view.palette().color(QPalette::Highlight));
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
    QCOMPARE(pages.items.StringList(), result);
    QVERIFY(pages.view.InsertionBar().isEmpty());
}

namespace {

// A page view of six pages, four a row, with room to the right of the last column.
struct TGrid : TPages {
    QSize cell;
    explicit TGrid(int count = 6, int margin = 30) {
        cell = view.gridSize();
        view.resize(4 * cell.width() + margin, 500);
        QByteArrayList names;
        for (int k = 0; k < count; ++k) {
            names.append(QByteArray(1, char('a' + k)));
        }
        items.AddStrings(names);
    }
    // A point in the grid, in cells: (1.5, 0.5) is the centre of the second page.
    QPoint At(QPointF cells) const {
        return QPoint(int(cells.x() * cell.width()), int(cells.y() * cell.height()));
    }
    QByteArray Order() const { return items.StringList().join(); }
};

} // namespace

// A press on empty space between or after the pages and a drag draw a rectangle that selects
// the pages it touches: alone, added with Ctrl, from the anchor with Shift. A press on a page
// drags it instead.
void tst_PageView::ARectangleSelectsThePagesItTouches_data() {
    QTest::addColumn<QList<int>>("before"); // its first row current and the anchor
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("start"); // in cells
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("order");
    const int none = Qt::NoModifier;
    using L = QList<int>;
    QTest::newRow("from below, two columns up")
        << L{5} << none << QPointF(0.5, 2.3) << QPointF(1.5, 0.5) << L{0, 1, 4, 5} << 1
        << QByteArray("abcdef");
    QTest::newRow("from the empty cell after the last page")
        << L{} << none << QPointF(3.5, 1.5) << QPointF(2.5, 0.5) << L{2, 3} << 2
        << QByteArray("abcdef");
    QTest::newRow("ctrl adds") << L{0} << int(Qt::ControlModifier) << QPointF(3.5, 1.5)
                               << QPointF(2.5, 0.5) << L{0, 2, 3} << 2 << QByteArray("abcdef");
    QTest::newRow("shift from the anchor")
        << L{0} << int(Qt::ShiftModifier) << QPointF(3.5, 1.5) << QPointF(2.5, 0.5) << L{0, 1, 2, 3}
        << 2 << QByteArray("abcdef");
    QTest::newRow("from the right margin") << L{} << none << QPointF(4.05, 0.5) << QPointF(1.5, 1.5)
                                           << L{1, 2, 3, 5} << 5 << QByteArray("abcdef");
    QTest::newRow("over no page selects none")
        << L{2} << none << QPointF(2.5, 1.5) << QPointF(3.5, 2.5) << L{} << -1
        << QByteArray("abcdef");
    QTest::newRow("press on a page drags it")
        << L{} << none << QPointF(0.5, 0.5) << QPointF(2.5, 0.5) << L{} << -1
        << QByteArray("bcadef");
}

void tst_PageView::ARectangleSelectsThePagesItTouches() {
    QFETCH(QList<int>, before);
    QFETCH(int, modifiers);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QList<int>, rows);
    QFETCH(int, index);
    QFETCH(QByteArray, order);
    TGrid grid;
    QTRY_COMPARE(grid.view.RowRect(5).topLeft(), grid.At({1, 1}));
    grid.view.SelectRows(before);
    QWidget* port = grid.view.viewport();
    const QPoint from = grid.At(start);
    const QPoint to = grid.At(end);
    const bool onPage = grid.view.RowAt(from) >= 0;
    QTest::mousePress(port, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), from);
    for (int k = 1; k <= 4; ++k) {
        QTest::mouseMove(port, from + (to - from) * k / 4);
    }
    QCOMPARE(grid.view.Dragging(), onPage);
    QCOMPARE(grid.view.SelectionBand(), onPage ? QRect() : QRect(from, to).normalized());
    QTest::mouseRelease(port, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), to);
    QCOMPARE(grid.Order(), order);
    QCOMPARE(grid.view.SelectedRows(), rows);
    QCOMPARE(grid.view.SelectedIndex(), index);
    QCOMPARE(grid.list.SelectedRows(), rows); // one selection, shown in both views
    QVERIFY(grid.view.SelectionBand().isEmpty());
}

// Past the bottom edge the pages scroll under the rectangle, which keeps its start among
// them; Escape gives back the selection of the press.
void tst_PageView::ARectanglePastTheEdgeScrollsAndEscapeGivesBack() {
    TGrid grid(40, 60);
    QTRY_COMPARE(grid.view.RowRect(5).topLeft(), grid.At({1, 1}));
    grid.view.SelectRows({1});
    grid.view.setFocus();
    QWidget* port = grid.view.viewport();
    const QPoint from = grid.At({4, 0.5}) + QPoint(20, 0); // the right margin
    QVERIFY(from.x() < port->width());
    const QPoint below(grid.At({3.5, 0}).x(), port->height() + 30);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // The button goes up whatever fails below, so that no later test starts with it held.
    struct TRelease {
        QWidget* port;
        explicit TRelease(QWidget* widget) : port(widget) {}
        TRelease(const TRelease&) = delete;
        TRelease& operator=(const TRelease&) = delete;
        ~TRelease() { QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(1, 1)); }
    };
    std::optional<TRelease> release;
    release.emplace(port);
    QTest::mouseMove(port, from + QPoint(0, 10));
    QTest::mouseMove(port, below);
    // Scrolled to the end: the last page shows whole.
    QTRY_VERIFY(grid.view.RowRect(39).bottom() < port->height() && grid.view.RowRect(0).top() < 0);
    QList<int> column; // every page of the last column
    for (int row = 3; row < 40; row += 4) {
        column.append(row);
    }
    QTRY_COMPARE(grid.view.SelectedRows(), column);
    const int scrolled = -grid.view.RowRect(0).top();
    QCOMPARE(grid.view.SelectionBand(), QRect(from - QPoint(0, scrolled), below).normalized());
    QTest::keyClick(&grid.view, Qt::Key_Escape);
    QCOMPARE(grid.view.SelectedRows(), QList<int>{1});
    QCOMPARE(grid.view.SelectedIndex(), 1);
    QVERIFY(grid.view.SelectionBand().isEmpty());
    const QByteArray order = grid.Order();
    QTest::mouseMove(port, grid.At({0.5, 0.5}));
    release.reset();
    QCOMPARE(grid.view.SelectedRows(), QList<int>{1});
    QCOMPARE(grid.Order(), order); // no drag either
}

// The arrows move the current page as the grid lays the pages out (four a row here: Down
// moves four on), Page Down and Page Up by the whole rows that show (two here: eight on) and
// stop at the last and the first page, Home and End go to the first and the last page.
void tst_PageView::KeysMoveAlongTheGrid_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current");
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("right into the next row") << 3 << int(Qt::Key_Right) << 4;
    QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
    QTest::newRow("left from the first") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("down by a row") << 1 << int(Qt::Key_Down) << 5;
    QTest::newRow("down to the last row") << 33 << int(Qt::Key_Down) << 37;
    QTest::newRow("up by a row") << 6 << int(Qt::Key_Up) << 2;
    QTest::newRow("up from the first row") << 2 << int(Qt::Key_Up) << 2;
    QTest::newRow("home") << 6 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 39;
    QTest::newRow("page down") << 1 << int(Qt::Key_PageDown) << 9;
    QTest::newRow("page down again") << 9 << int(Qt::Key_PageDown) << 17;
    QTest::newRow("page down stops at the last") << 35 << int(Qt::Key_PageDown) << 39;
    QTest::newRow("page up") << 14 << int(Qt::Key_PageUp) << 6;
    QTest::newRow("page up stops at the first") << 5 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("page up from the last") << 39 << int(Qt::Key_PageUp) << 31;
}

void tst_PageView::KeysMoveAlongTheGrid() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, current);
    TGrid grid(40);
    grid.view.resize(grid.view.width(), grid.cell.height() * 5 / 2 + 2 * grid.view.frameWidth());
    QTRY_COMPARE(grid.view.RowRect(9).topLeft(), grid.At({1, 2}));
    grid.view.setFocus();
    grid.view.SelectIndex(start);
    QSignalSpy clicks(&grid.view, &TImageListView::Click);
    QTest::keyClick(&grid.view, Qt::Key(key));
    QCOMPARE(grid.view.currentIndex().row(), current);
    QVERIFY(grid.view.viewport()->rect().contains(grid.view.visualRect(grid.view.currentIndex())));
    QCOMPARE(grid.view.SelectedRows(), QList<int>{current});
    QCOMPARE(grid.list.SelectedIndex(), current);
    QCOMPARE(clicks.size(), current == start ? 0 : 1);
}

// The pointer resting on a page asks for its picture (EntryHovered, with that page), not
// before the rest time; moving to another page ends it and asks for the other.
void tst_PageView::ARestingPointerShowsThePicture() {
    TGrid grid;
    QTRY_COMPARE(grid.view.RowRect(5).topLeft(), grid.At({1, 1}));
    QWidget* port = grid.view.viewport();
    QSignalSpy hovered(&grid.view, &TImageListView::EntryHovered);
    QSignalSpy ended(&grid.view, &TImageListView::HoverEnded);
    const QPoint onC = grid.At({2.5, 0.5});
    QTest::mouseMove(port, onC);
    QCOMPARE(hovered.size(), 0);
    QTRY_COMPARE(hovered.size(), 1);
    QCOMPARE(hovered[0][0].toInt(), 2);
    QCOMPARE(hovered[0][1].toPoint(), port->mapToGlobal(onC));
    const QPoint onF = grid.At({1.5, 1.5});
    QTest::mouseMove(port, onF);
    QCOMPARE(ended.size(), 1);
    QTRY_COMPARE(hovered.size(), 2);
    QCOMPARE(hovered[1][0].toInt(), 5);
    // Over empty space nothing is asked for.
    QTest::mouseMove(port, grid.At({3.5, 1.5}));
    QCOMPARE(ended.size(), 2);
    QTest::qWait(TImageListView::HoverDelay + 200);
    QCOMPARE(hovered.size(), 2);
}

// ---- In the main window ------------------------------------------------------------------

namespace {

// A main window of its own, with its kept settings in a folder of the test.
struct TWindow {
    QTemporaryDir config;
    std::unique_ptr<TMainWindow> form;
    explicit TWindow(const QList<QByteArray>& entries) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        form = std::make_unique<TMainWindow>();
        // Within the offscreen screen (800 x 600), where the drag finds the widget under
        // the pointer; four pages a row.
        form->resize(700, 500);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qFatal("window not shown");
        }
        form->Outside.OpenUrl = [this](const QUrl& url) { opened.append(url); };
        form->AddEntries(entries);
    }
    QList<QUrl> opened; // what the window asked the desktop to open
    TImageListView* View(bool pages) const {
        return pages ? static_cast<TImageListView*>(
                           form->findChild<TPageView*>(QStringLiteral("pageView")))
                     : form->findChild<TImageListView*>(QStringLiteral("imageList"));
    }
};

// The file name of each entry.
QByteArrayList Names(const TImageListModel& items) {
    QByteArrayList names;
    for (const QByteArray& entry : items.StringList()) {
        names.append(entry.mid(entry.lastIndexOf('/') + 1));
    }
    return names;
}

int RowNamed(const TImageListModel& items, char name) {
    const QByteArrayList names = Names(items);
    for (int k = 0; k < names.size(); ++k) {
        if (names[k] == QByteArray(1, name) + ".jpg") {
            return k;
        }
    }
    qFatal("no entry %c", name);
}

// Runs `script` on `view`: steps separated by ";", each a verb and an entry (a..z, by
// name) or a key:
//   click X, ctrl X, shift X   a left click on X, with Ctrl or Shift
//   drag X                     the selection dragged from its first entry onto X
//   drop X                     the file new.jpg dropped from a file manager onto X
//   key K                      Delete, Alt+Up, Alt+Down, Alt+Home, Alt+End, Home, End,
//                              Ctrl+Z, Ctrl+Shift+Z
void Run(TImageListView& view, const QString& script, const QString& dropped) {
    const TImageListModel& items = view.Model();
    QWidget* port = view.viewport();
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(' ');
        const QString verb = words[0];
        const QString what = words.value(1);
        const auto centre = [&](char name) { return view.RowRect(RowNamed(items, name)).center(); };
        if (verb == "click" || verb == "ctrl" || verb == "shift") {
            const Qt::KeyboardModifiers modifiers = verb == "ctrl"    ? Qt::ControlModifier
                                                    : verb == "shift" ? Qt::ShiftModifier
                                                                      : Qt::NoModifier;
            QTest::mouseClick(port, Qt::LeftButton, modifiers, centre(what[0].toLatin1()));
        } else if (verb == "drag") {
            const QPoint from = view.RowRect(view.SelectedRows().first()).center();
            const QPoint to = centre(what[0].toLatin1());
            QTest::mousePress(port, Qt::LeftButton, {}, from);
            for (int k = 1; k <= 4; ++k) {
                QTest::mouseMove(port, from + (to - from) * k / 4);
            }
            QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        } else if (verb == "drop") {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(dropped)});
            const QPointF point = centre(what[0].toLatin1());
            QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(port, &enter);
            QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &drop);
        } else if (verb == "key") {
            const QKeySequence key = QKeySequence::fromString(what);
            QTest::keySequence(&view, key);
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
}

} // namespace

void tst_PageView::ListOperationsFromThePagesMatchTheList_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArrayList>("expected"); // after the list's run: the table is checked
    const auto list = [](const char* names) {
        QByteArrayList entries;
        for (const char* name = names; *name != 0; ++name) {
            entries.append(QByteArray(1, *name) + ".jpg");
        }
        return entries;
    };
    QTest::newRow("delete one") << "click c; key Delete" << list("abdef");
    QTest::newRow("delete several") << "click b; ctrl d; key Delete" << list("acef");
    QTest::newRow("delete a range") << "click b; shift d; key Delete" << list("aef");
    QTest::newRow("move up") << "click c; key Alt+Up" << list("acbdef");
    QTest::newRow("move two down") << "click b; ctrl d; key Alt+Down" << list("acbedf");
    QTest::newRow("to the top") << "click e; key Alt+Home" << list("eabcdf");
    QTest::newRow("to the end") << "click a; shift c; key Alt+End" << list("defabc");
    QTest::newRow("drag one forward") << "click b; drag e" << list("acdebf");
    QTest::newRow("drag one back") << "click e; drag b" << list("aebcdf");
    QTest::newRow("drag several") << "click a; ctrl c; drag f" << list("bdefac");
    QTest::newRow("last by key") << "click a; key End; key Delete" << list("abcde");
    QTest::newRow("undo a delete") << "click d; key Delete; key Ctrl+Z" << list("abcdef");
    QTest::newRow("redo a move") << "click c; key Alt+Home; key Ctrl+Z; key Ctrl+Shift+Z"
                                 << list("cabdef");
    QTest::newRow("files dropped")
        << "drop c"
        << QByteArrayList{"a.jpg", "b.jpg", "new.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
}

void tst_PageView::ListOperationsFromThePagesMatchTheList() {
    QFETCH(QString, script);
    QFETCH(QByteArrayList, expected);
    QList<QByteArray> entries;
    for (const char name : QByteArray("abcdef")) {
        entries.append(WriteJpeg(Path(QString("%1.jpg").arg(name)), 40, 30, Red, Blue));
    }
    const QString dropped = Path("new.jpg");
    WriteJpeg(dropped, 40, 30, Red, Blue);

    QByteArrayList results[2];
    for (const bool pages : {false, true}) {
        TWindow window(entries);
        window.form->ShowPages(pages);
        TImageListView* view = window.View(pages);
        QVERIFY(view->isVisible());
        QCOMPARE(window.View(!pages)->isVisible(), false);
        view->setFocus();
        Run(*view, script, dropped);
        results[pages] = Names(view->Model());
        QCOMPARE(window.opened.size(), 0);
    }
    QCOMPARE(results[false], expected);
    QCOMPARE(results[true], results[false]);
}

void tst_PageView::UndoWorksAcrossViews() {
    QList<QByteArray> entries;
    for (const char name : QByteArray("abcd")) {
        entries.append(WriteJpeg(Path(QString("%1.jpg").arg(name)), 40, 30, Red, Blue));
    }
    TWindow window(entries);
    TImageListModel& items =
        window.form->findChild<TImageListView*>(QStringLiteral("imageList"))->Model();

    // Changed in the pages, taken back in the list; changed in the list, taken back in the
    // pages; the selection shows in both.
    window.form->ShowPages(true);
    Run(*window.View(true), "click b; key Alt+End", {});
    QCOMPARE(Names(items), QByteArrayList({"a.jpg", "c.jpg", "d.jpg", "b.jpg"}));
    QCOMPARE(window.form->findChild<TImageListView*>(QStringLiteral("imageList"))->SelectedRows(),
             QList<int>{3});
    QTest::keyClick(window.form.get(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!window.form->PagesShown());
    Run(*window.View(false), "key Ctrl+Z", {});
    QCOMPARE(Names(items), QByteArrayList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    Run(*window.View(false), "click d; key Delete", {});
    QCOMPARE(Names(items), QByteArrayList({"a.jpg", "b.jpg", "c.jpg"}));
    QTest::keyClick(window.form.get(), Qt::Key_2, Qt::ControlModifier);
    QVERIFY(window.form->PagesShown());
    Run(*window.View(true), "key Ctrl+Z", {});
    QCOMPARE(Names(items), QByteArrayList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(window.form->findChild<TPageView*>(QStringLiteral("pageView"))->SelectedRows(),
             QList<int>{3});
    Run(*window.View(true), "key Ctrl+Shift+Z", {});
    QCOMPARE(Names(items), QByteArrayList({"a.jpg", "b.jpg", "c.jpg"}));
}

void tst_PageView::TheChoiceOfViewIsKept() {
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    {
        TMainWindow form;
        form.show();
        QVERIFY(!form.PagesShown()); // the list at first
        QVERIFY(form.findChild<QAction*>(QStringLiteral("showPagesAction"))->isEnabled() &&
                !form.findChild<QAction*>(QStringLiteral("showListAction"))->isEnabled());
        QVERIFY(form.findChild<QMenu*>(QStringLiteral("contextMenu"))
                    ->actions()
                    .contains(form.findChild<QAction*>(QStringLiteral("showPagesAction"))));
        form.findChild<QAction*>(QStringLiteral("showPagesAction"))->trigger();
        QVERIFY(form.PagesShown());
        QVERIFY(form.findChild<QWidget*>(QStringLiteral("pageView"))->isVisible() &&
                !form.findChild<QWidget*>(QStringLiteral("imageList"))->isVisible());
    }
    {
        TMainWindow form;
        form.show();
        QVERIFY(form.PagesShown());
        form.findChild<QAction*>(QStringLiteral("showListAction"))->trigger();
    }
    TMainWindow form;
    QVERIFY(!form.PagesShown());
}

void tst_PageView::PagesFollowTheWindowsExportOptions() {
    const QByteArray entry = WriteJpeg(Path("a.jpg"), 64, 48, Red, Blue);
    TWindow window({entry});
    QCOMPARE(window.form->findChild<TPageView*>(QStringLiteral("pageView"))->Options().PageSize,
             TPageSize::Pixels);
    TExportSettings settings = window.form->ExportSettings();
    settings.PageSize = TExportSettings::TPageSize::Paper;
    settings.Paper = "A4";
    settings.Fill = true;
    settings.AcceptGrey = true;
    window.form->SetExportSettings(settings);
    const TPdfOptions& options =
        window.form->findChild<TPageView*>(QStringLiteral("pageView"))->Options();
    QCOMPARE(options.PageSize, TPageSize::Paper);
    QCOMPARE(options.Fit, TFit::Fill);
    QVERIFY(options.AcceptGrey);
    QVERIFY(std::abs(options.PaperWidth - 210 * PointsPerMm) < 0.01);
    // Shown: the page is A4 across, for a picture wider than tall.
    window.form->ShowPages(true);
    QTRY_COMPARE(window.form->findChild<TPageView*>(QStringLiteral("pageView"))->Tile(0).State,
                 TPageTile::TState::Accepted);
    const QRectF page =
        window.form->findChild<TPageView*>(QStringLiteral("pageView"))->Tile(0).Page;
    QVERIFY(std::abs(page.width() / page.height() - 297.0 / 210.0) < 0.01);
}

// In the window the page view takes the list's place in the focus chain: after the buttons,
// before the first button again, both ways.
void tst_PageView::TabReachesThePagesAndLeavesThem() {
    TWindow window({WriteJpeg(Path("a.jpg"), 40, 30, Red, Blue)});
    window.form->ShowPages(true);
    window.form->activateWindow();
    QWidget* exitButton = window.form->findChild<QWidget*>(QStringLiteral("exitButton"));
    exitButton->setFocus();
    QTRY_VERIFY(exitButton->hasFocus());
    const QStringList forward{"pageView", "addButton"};
    for (const QString& name : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    const QStringList back{"pageView", "exitButton"};
    for (const QString& name : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
}

// A double-click on a page, and Enter on the selected page, open its file as the list's
// double-click and Enter do.
void tst_PageView::PagesOpenAsTheListDoes() {
    QList<QByteArray> entries;
    for (const char name : QByteArray("abc")) {
        entries.append(WriteJpeg(Path(QString("%1.jpg").arg(name)), 40, 30, Red, Blue));
    }
    const QList<QUrl> expected{QUrl::fromLocalFile(Path("b.jpg")),
                               QUrl::fromLocalFile(Path("c.jpg"))};
    for (const bool pages : {false, true}) {
        TWindow window(entries);
        window.form->ShowPages(pages);
        TImageListView* view = window.View(pages);
        view->setFocus();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->RowRect(1).center());
        view->SelectRows({2});
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(window.opened, expected);
    }
}

// Ctrl+plus in the pages is kept, and the next window starts with it.
void tst_PageView::TheThumbnailSizeIsKept() {
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const auto pageView = [](TMainWindow& form) {
        return form.findChild<TPageView*>(QStringLiteral("pageView"));
    };
    {
        TMainWindow form;
        form.show();
        QCOMPARE(pageView(form)->ThumbnailSize(), TPageView::DefaultThumbnailSize);
        form.ShowPages(true);
        QTest::keyClick(pageView(form), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(pageView(form), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(pageView(form)->ThumbnailSize(), 192);
    }
    QFile file(config.filePath(QStringLiteral("pagelark/plkw.conf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains("ThumbnailSize=192"), qPrintable(file.fileName()));
    TMainWindow form;
    QCOMPARE(pageView(form)->ThumbnailSize(), 192);
    QCOMPARE(pageView(form)->gridSize().width(), 192 + 16);
}

void tst_PageView::AKeptThumbnailSizeOutOfRangeFallsBack_data() {
    QTest::addColumn<QByteArray>("kept"); // the line in the settings file
    QTest::addColumn<int>("size");
    QTest::newRow("smallest") << QByteArray("ThumbnailSize=64") << 64;
    QTest::newRow("largest") << QByteArray("ThumbnailSize=256") << 256;
    QTest::newRow("between steps") << QByteArray("ThumbnailSize=100") << 100;
    QTest::newRow("below") << QByteArray("ThumbnailSize=63") << 128;
    QTest::newRow("above") << QByteArray("ThumbnailSize=257") << 128;
    QTest::newRow("negative") << QByteArray("ThumbnailSize=-160") << 128;
    QTest::newRow("not a number") << QByteArray("ThumbnailSize=large") << 128;
    QTest::newRow("a fraction") << QByteArray("ThumbnailSize=160.5") << 128;
    QTest::newRow("empty") << QByteArray("ThumbnailSize=") << 128;
    QTest::newRow("none") << QByteArray() << 128;
}

void tst_PageView::AKeptThumbnailSizeOutOfRangeFallsBack() {
    QFETCH(QByteArray, kept);
    QFETCH(int, size);
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("pagelark")));
    WriteBytes(config.filePath(QStringLiteral("pagelark/plkw.conf")),
               "[Window]\nShowPages=true\n" + kept + "\n");
    TMainWindow form;
    auto* pages = form.findChild<TPageView*>(QStringLiteral("pageView"));
    QVERIFY(form.PagesShown());
    QCOMPARE(pages->ThumbnailSize(), size);
}

QTEST_MAIN(tst_PageView)
#include "tst_PageView.moc"
