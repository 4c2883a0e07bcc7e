// PageGeometry.h - where a picture stands on its page: options and what the probe learnt in,
// page box, rotation, user unit and drawing matrix out. A pure function, no files.
#pragma once

#include "PdfOptions.h"

#include <array>
#include <cstdint>

// Largest page side a reader must show (PDF Reference 1.7, Appendix C); a larger page is
// written in user units of several points (/UserUnit, PDF 1.6).
constexpr double MaxPageSide = 14400;

// What the geometry needs of one picture.
struct TPageFacts {
    int32_t Width = 0; // pixels, as stored
    int32_t Height = 0;
    uint8_t Orientation = 1; // EXIF orientation 1..8; 1 when unknown or not asked for
    double XDpi = 0;         // the picture's own resolution, 0 when it has none
    double YDpi = 0;
    // One pixel per unit whatever PageSize says of a resolution: the one asked for would
    // make a page side below MinPageSide.
    bool KeepPixels = false;
};

// An affine matrix [a b c d e f] as in a PDF "cm" operator: (x, y) -> (a x + c y + e,
// b x + d y + f).
using TMatrix = std::array<double, 6>;

struct TPageGeometry {
    double BoxWidth = 0; // the /MediaBox [ 0 0 BoxWidth BoxHeight ], in user units
    double BoxHeight = 0;
    int32_t Rotate = 0;   // /Rotate: 0, 90, 180 or 270
    int32_t UserUnit = 1; // /UserUnit when above 1
    TMatrix Matrix{};     // maps the image's unit square onto the page, in user units
    // Fill on a paper: the drawing is cut to this rectangle (x, y, width, height).
    bool Clip = false;
    std::array<double, 4> ClipBox{};
};

// The page for one picture. With default options: a box of Width x Height, no rotation,
// unit 1 and the matrix [Width 0 0 Height 0 0] unless a side exceeds MaxPageSide.
[[nodiscard]] TPageGeometry PageGeometry(const TPdfOptions& options, const TPageFacts& facts);
