// PictureLoader.h - loads a picture file for the window's preview, decoder by extension.
#pragma once

#include "app/PlatformError.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

// Thrown by LoadPicture when its caller asked it to stop: the picture is no longer wanted.
struct TPictureStale {};

// Loads the picture file at `path` (bytes exactly as the file system has them). The
// extension (the text after the last "." of the file name, any case) chooses the decoder:
//   jpg jpeg jpe jfif   libjpeg; 3-component files as RGB, 4-component ones as the
//                       inverted Adobe CMYK form that the PDF export places, grey ones as grey
//   png bmp             Qt's own decoders
// Only a regular file is opened, and opening never blocks (a FIFO, device or socket is
// refused at once). With a non-empty `fitSize` a picture larger than twice `fitSize` comes
// back reduced to fit twice `fitSize` at its own aspect ratio; a JPEG is decoded at the
// smallest libjpeg scale (M/8) that still covers that. An empty `fitSize` keeps the full size.
// Decoding is bounded: a picture that would need more than 256 MB is refused before it is
// decoded; Qt's decoders are given that limit explicitly (QImageReader's allocation limit).
// `stopRequested`, when given, is asked all through the decode: by libjpeg's progress
// monitor (also while jpeg_start_decompress reads the scans of a progressive file) and
// whenever Qt's decoder reads more of the file; true ends the load with TPictureStale
// within a few milliseconds. Safe to call on any thread.
// Throws EPlatformError, the file closed again, with:
//   "Unknown picture file extension (.<ext>)"   any other extension, or none (empty <ext>);
//                                               the file is not opened
//   "Cannot open file \"<path>\". <reason>"     the file cannot be opened or is not a
//                                               regular file; <reason> is the system's
//                                               description ("Is a directory" for a folder,
//                                               "No such device or address" for a FIFO,
//                                               device or socket)
//   "JPEG error #<n>"                           libjpeg rejected the data with error n
// and throws EPictureTooLarge for a JPEG whose decode would need more than the budget, and
// EPictureTooCostly for a picture over `budget` (see TDecodeBudget).
//   "Stream read error"                         reading failed after the file was opened
//   "Picture file \"<path>\" is not a valid <KIND> image"   Qt's decoder refused the data,
//                                               or the file or picture is over budget
// A picture whose decode needs more memory than a preview may take:
// "too large to preview: <width> x <height>", the size its frame header gives.
class EPictureTooLarge : public EPlatformError {
  public:
    EPictureTooLarge(uint32_t width, uint32_t height);
};

// What a decode may cost beyond memory, for callers that decode many pictures for show: a
// picture over it is not worth its worker's time.
struct TDecodeBudget {
    // The most scans a JPEG may have (a progressive file has about ten; one whose scans are
    // repeated thousands of times takes minutes at any scale); 0: any number.
    int MaxScans = 0;
    // The most time the decode may take, from the call; negative: any time.
    int64_t MaxMilliseconds = -1;
};
// A picture whose decode would cost more than its budget: "too costly to preview". Thrown as
// soon as the scan after the last one allowed begins, or at the first look at the clock (by
// libjpeg's progress monitor, per row, or per read of Qt's decoder) past the time allowed.
class EPictureTooCostly : public EPlatformError {
  public:
    EPictureTooCostly();
};

QImage LoadPicture(const QByteArray& path, QSize fitSize = {},
                   const std::function<bool()>& stopRequested = {},
                   const TDecodeBudget& budget = {});

// The stored picture as it stands upright by EXIF orientation `orientation` (1 to 8, see
// ReadJpegOrientation), as the export with AutoOrient places it on its page:
//   2 mirrored left to right   3 turned 180   4 mirrored top to bottom   5 transposed
//   6 turned 90 clockwise      7 transversed  8 turned 270 clockwise
// 5 to 8 swap width and height. Any other value gives the picture as it is.
QImage UprightPicture(const QImage& stored, int orientation);
