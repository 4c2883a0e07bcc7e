// PageLayout.cpp - one entry as the export will see it: its check and its page.
#include "pages/PageLayout.h"

#include "FileIo.h"
#include "JpegProbe.h"
#include "PageGeometry.h"
#include "ResultMessage.h"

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
    try {
        // The export's own walk, asked for everything a page may need; what it accepts
        // depends only on whether grey frames are asked for, as in the export.
        const std::string name = path.toStdString();
        for (int attempt = 0; attempt < 2; ++attempt) {
            file = {};
            file.Stamp = StampFile(path);
            TJpegFacts facts;
            TFileStatus status;
            int error = 0; // why it could not be opened: RejectionReason words it
            const TProbeOutcome outcome =
                ProbeJpeg(PosixFileLayer(), name, /*knownRegular=*/false,
                          TProbeWants{.Grey = acceptGrey, .Exif = true, .Density = true}, facts,
                          status, error);
            if (outcome == TProbeOutcome::Accepted) {
                file.Accepted = true;
                file.Facts.Width = facts.Width;
                file.Facts.Height = facts.Height;
                file.Facts.Orientation =
                    facts.OrientationState == TOrientationState::Valid ? facts.Orientation : 1;
                file.Facts.XDpi = facts.XDpi();
                file.Facts.YDpi = facts.YDpi();
                return file;
            }
            // The reason as the export words it. Empty means the file passes now: it changed
            // between the two looks, so it is looked at once more.
            file.Reason = RejectionReason(name, /*knownRegular=*/false, /*changed=*/"", acceptGrey);
            if (!file.Reason.empty()) {
                return file;
            }
        }
        file.Reason = "changed while it was checked";
    } catch (...) {
        file = {};
        file.Reason = "cannot be opened"; // an allocation failed: nothing known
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
