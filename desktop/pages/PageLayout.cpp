// PageLayout.cpp - one entry as the export will see it: its check and its page.
#include "pages/PageLayout.h"

#include "Conversion.h"
#include "PageGeometry.h"
#include "PagePreview.h"
#include "export/ReasonTexts.h"

#include <QCoreApplication>

#include <new>
#include <sys/stat.h>

namespace {

int64_t Nanoseconds(const timespec& time) {
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

TFileStamp StampFile(const QByteArray& path) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        return {};
    }
    return {true,
            uint64_t(status.st_dev),
            uint64_t(status.st_ino),
            int64_t(status.st_size),
            Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}

TPageFile CheckPageFile(const QByteArray& path, bool acceptGrey) {
    TPageFile file;
    file.Stamp = StampFile(path);
    try {
        // The export's own check of one entry: what it accepts depends only on whether grey
        // frames are asked for; the facts are collected whatever the other options ask.
        TPdfOptions options;
        options.AcceptGrey = acceptGrey;
        const TPagePreview preview = PreviewPage(path.toStdString(), options);
        if (!preview.Accepted) {
            file.Reason = ReasonText(preview.Verdict).toStdString();
            return file;
        }
        file.Accepted = true;
        file.Facts.Width = preview.Facts.Width;
        file.Facts.Height = preview.Facts.Height;
        file.Facts.Orientation = preview.Facts.Orientation;
        file.Facts.XDpi = preview.Facts.XDpi;
        file.Facts.YDpi = preview.Facts.YDpi;
    } catch (const std::bad_alloc&) {
        file.Accepted = false;
        // Nothing is known of the file.
        file.Reason = QCoreApplication::translate("TConversion", "not enough memory").toStdString();
    }
    return file;
}

TPageDrawing PageDrawing(const TPdfOptions& options, const TPictureFacts& facts) {
    TPageDrawing drawing;
    if (facts.Width <= 0 || facts.Height <= 0) {
        return drawing;
    }
    const TPageGeometry page = PageGeometry(
        options, TPageFacts{facts.Width, facts.Height, facts.Orientation, facts.XDpi, facts.YDpi});
    const double boxWidth = page.BoxWidth;
    const double boxHeight = page.BoxHeight;
    const auto& [a, b, c, d, e, f] = page.Matrix;

    // Stored pixels onto the image's unit square (its first row at the top, y = 1), onto
    // the page as drawn (y up), onto the same page with y down, turned clockwise by /Rotate
    // as a reader shows it.
    const QTransform unitSquare(1.0 / facts.Width, 0, 0, -1.0 / facts.Height, 0, 1);
    const QTransform drawn(a, b, c, d, e, f);
    const QTransform downwards(1, 0, 0, -1, 0, boxHeight);
    QTransform turn;
    switch (page.Rotate) {
    case 90:
        turn = QTransform(0, 1, -1, 0, boxHeight, 0);
        break;
    case 180:
        turn = QTransform(-1, 0, 0, -1, boxWidth, boxHeight);
        break;
    case 270:
        turn = QTransform(0, -1, 1, 0, 0, boxWidth);
        break;
    default:
        break;
    }
    const bool across = page.Rotate == 90 || page.Rotate == 270;
    drawing.Page = across ? QSizeF(boxHeight, boxWidth) : QSizeF(boxWidth, boxHeight);
    drawing.Picture = unitSquare * drawn * downwards * turn;
    drawing.PictureBox = drawing.Picture.mapRect(QRectF(0, 0, facts.Width, facts.Height));
    drawing.Clip = page.Clip;
    if (page.Clip) {
        const auto& [x, y, width, height] = page.ClipBox;
        drawing.ClipBox = (downwards * turn).mapRect(QRectF(x, y, width, height));
    }
    return drawing;
}
