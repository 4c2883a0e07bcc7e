// PageGeometry.cpp - where a picture stands on its page.
#include "PageGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PointsPerInch = 72.0;

// The matrix that applies `first`, then `second`.
TMatrix Then(const TMatrix& first, const TMatrix& second) {
    const auto& [a1, b1, c1, d1, e1, f1] = first;
    const auto& [a2, b2, c2, d2, e2, f2] = second;
    return {a2 * a1 + c2 * b1, b2 * a1 + d2 * b1,      a2 * c1 + c2 * d1,
            b2 * c1 + d2 * d1, a2 * e1 + c2 * f1 + e2, b2 * e1 + d2 * f1 + f2};
}

// The stored picture's unit square onto the upright picture's unit square, for each EXIF
// orientation. A stored pixel at (u, v) (from the top left, 0..1) is shown at:
//   1 (u, v)   2 (1-u, v)   3 (1-u, 1-v)   4 (u, 1-v)
//   5 (v, u)   6 (1-v, u)   7 (1-v, 1-u)   8 (v, 1-u)
// In the unit square y grows upwards (y = 1 - v).
TMatrix Upright(uint8_t orientation) {
    switch (orientation) {
    case 2:
        return {-1, 0, 0, 1, 1, 0};
    case 3:
        return {-1, 0, 0, -1, 1, 1};
    case 4:
        return {1, 0, 0, -1, 0, 1};
    case 5:
        return {0, -1, -1, 0, 1, 1};
    case 6:
        return {0, -1, 1, 0, 0, 1};
    case 7:
        return {0, 1, 1, 0, 0, 0};
    case 8:
        return {0, 1, -1, 0, 1, 0};
    default:
        return {1, 0, 0, 1, 0, 0};
    }
}

// The page as shown onto the page as drawn, for a page of boxWidth x boxHeight that a
// reader turns clockwise by `rotate` degrees to show it.
TMatrix Unturn(int32_t rotate, double boxWidth, double boxHeight) {
    switch (rotate) {
    case 90:
        return {0, 1, -1, 0, boxWidth, 0};
    case 180:
        return {-1, 0, 0, -1, boxWidth, boxHeight};
    case 270:
        return {0, -1, 1, 0, 0, boxHeight};
    default:
        return {1, 0, 0, 1, 0, 0};
    }
}

} // namespace

TPageGeometry PageGeometry(const TPdfOptions& options, const TPageFacts& facts) {
    // The picture upright: orientations 3, 6 and 8 are turns that the page's /Rotate
    // makes; 2, 4, 5 and 7 mirror it, which only the drawing can do.
    const uint8_t orientation =
        options.AutoOrient && facts.Orientation >= 1 && facts.Orientation <= 8 ? facts.Orientation
                                                                               : 1;
    const bool across = orientation >= 5; // the upright picture is Height wide
    int32_t rotate = 0;
    if (orientation == 3) {
        rotate = 180;
    } else if (orientation == 6) {
        rotate = 90;
    } else if (orientation == 8) {
        rotate = 270;
    }

    // The size of a pixel in points, and the upright picture's size.
    double pixelWidth = 1;
    double pixelHeight = 1;
    // A resolution below one dot per inch is no resolution: a picture that claims one (EXIF
    // allows 1/4294967295) would make a page larger than any user unit can bring within a
    // reader's limits.
    if (!facts.KeepPixels && options.PageSize == TPageSize::Resolution && facts.XDpi >= 1 &&
        facts.YDpi >= 1) {
        pixelWidth = PointsPerInch / facts.XDpi;
        pixelHeight = PointsPerInch / facts.YDpi;
    } else if (!facts.KeepPixels && options.PageSize == TPageSize::Dpi && options.Dpi >= 1) {
        pixelWidth = pixelHeight = PointsPerInch / options.Dpi;
    }
    const double storedWidth = facts.Width * pixelWidth;
    const double storedHeight = facts.Height * pixelHeight;
    const double shownWidth = across ? storedHeight : storedWidth;
    const double shownHeight = across ? storedWidth : storedHeight;

    // The page as shown and the picture's place on it.
    double pageWidth = shownWidth;
    double pageHeight = shownHeight;
    TMatrix place = {shownWidth, 0, 0, shownHeight, 0, 0};
    TPageGeometry page;
    std::array<double, 4> area{};
    if (options.PageSize == TPageSize::Paper && options.PaperWidth > 0 && options.PaperHeight > 0) {
        const double longSide = std::max(options.PaperWidth, options.PaperHeight);
        const double shortSide = std::min(options.PaperWidth, options.PaperHeight);
        const bool landscape = shownWidth > shownHeight;
        pageWidth = landscape ? longSide : shortSide;
        pageHeight = landscape ? shortSide : longSide;
        // A margin that leaves no room is not applied.
        const double margin = 2 * options.Margin < shortSide ? options.Margin : 0;
        area = {margin, margin, pageWidth - 2 * margin, pageHeight - 2 * margin};
        double scale = 0;
        if (shownWidth > 0 && shownHeight > 0) {
            const double across = area[2] / shownWidth;
            const double down = area[3] / shownHeight;
            scale = options.Fit == TFit::Fill ? std::max(across, down) : std::min(across, down);
        }
        const double width = shownWidth * scale;
        const double height = shownHeight * scale;
        place = {width, 0, 0, height, (pageWidth - width) / 2, (pageHeight - height) / 2};
        page.Clip = options.Fit == TFit::Fill;
    }

    // The page as drawn: turned back by its rotation.
    const bool turned = rotate == 90 || rotate == 270;
    page.BoxWidth = turned ? pageHeight : pageWidth;
    page.BoxHeight = turned ? pageWidth : pageHeight;
    page.Rotate = rotate;
    const TMatrix unturn = Unturn(rotate, page.BoxWidth, page.BoxHeight);
    page.Matrix = Then(Then(Upright(orientation), place), unturn);
    if (page.Clip) {
        const auto corner = [&unturn](double x, double y) {
            return std::array<double, 2>{unturn[0] * x + unturn[2] * y + unturn[4],
                                         unturn[1] * x + unturn[3] * y + unturn[5]};
        };
        const auto [x1, y1] = corner(area[0], area[1]);
        const auto [x2, y2] = corner(area[0] + area[2], area[1] + area[3]);
        page.ClipBox = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    }

    // A side above the largest a reader shows: the smallest whole unit that brings both
    // within it, and everything measured in it.
    const double largest = std::max(page.BoxWidth, page.BoxHeight);
    if (largest > MaxPageSide) {
        page.UserUnit = static_cast<int32_t>(std::ceil(largest / MaxPageSide));
        const double unit = page.UserUnit;
        page.BoxWidth /= unit;
        page.BoxHeight /= unit;
        for (double& value : page.Matrix) {
            value /= unit;
        }
        for (double& value : page.ClipBox) {
            value /= unit;
        }
    }
    return page;
}
