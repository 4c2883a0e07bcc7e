// PageLayout.h - one entry as the export will see it: the core's check of its file, and its
// page drawn by the core's page geometry, for the page view.
#pragma once

#include "PdfOptions.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <cstdint>
#include <string>

// What tells a file apart from the one that was checked: a file replaced, rewritten or
// touched has another stamp. All zero for a path that names nothing.
struct TFileStamp {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifyTime = 0; // nanoseconds since the epoch
    int64_t ChangeTime = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at `path` now (following links, as an open does). Never blocks on
// the file's content; never throws.
TFileStamp StampFile(const QByteArray& path);

// What the page of an accepted picture depends on, as the core's page geometry takes it.
struct TPictureFacts {
    int32_t Width = 0; // pixels, as stored
    int32_t Height = 0;
    uint8_t Orientation = 1; // a valid EXIF orientation (1..8), else 1
    double XDpi = 0;         // the picture's own resolution, 0 when it has none
    double YDpi = 0;
};

// One entry's file as the export's check pass sees it.
struct TPageFile {
    TFileStamp Stamp; // taken before the check: a later change shows as another stamp
    bool Accepted = false;
    // Why the export refuses it, in the export's own words (ReasonText of the core's verdict,
    // in the user's language); empty when accepted.
    std::string Reason;
    // Accepted: what its page needs (size as stored, a valid EXIF orientation else 1, its
    // own resolution). The geometry uses each only when the options ask for it.
    TPictureFacts Facts;
};

// Checks the file at `path` as the export does with `acceptGrey` (TPdfOptions::AcceptGrey):
// the core's check of one entry (PreviewPage), and for a refused file the reason the export
// gives. Opens the file once and only a regular file, never blocks, never throws.
TPageFile CheckPageFile(const QByteArray& path, bool acceptGrey);

// A page as the page view draws it, in points with y growing downwards, the page as a
// reader shows it (turned by its /Rotate).
struct TPageDrawing {
    QSizeF Page; // width and height of the page as shown
    // Maps the stored picture's pixels (0..Width, 0..Height, rows from the top) onto the
    // page as shown: turned, mirrored, scaled and placed as the export places it.
    QTransform Picture;
    QRectF PictureBox; // where the picture lands on the page (before any cut)
    bool Clip = false; // the picture is cut to ClipBox (fill on a paper)
    QRectF ClipBox;
};

// The page of a picture with `facts` under `options`, from the core's PageGeometry.
TPageDrawing PageDrawing(const TPdfOptions& options, const TPictureFacts& facts);
