// PageOptionsTest.cpp - the page options: the geometry as a table, the parsers of papers,
// lengths and dates, what the marker walk collects, and the documents the writer makes
// with options, byte for byte against the independent document model.
#include "Conversion.h"
#include "JpegProbe.h"
#include "PageGeometry.h"
#include "ResultMessage.h"
#include "TestSupport.h"

#include <cmath>
#include <limits>
#include <utility>

using namespace testsupport;

namespace {

// --- EXIF, ICC and JFIF segments for the builder -------------------------------------

// An EXIF APP1 body: IFD0 with the given entries (orientation, resolutions and unit; a
// value below 0 leaves the entry out), and an Exif IFD with DateTimeOriginal when `date`
// is not empty (and OffsetTimeOriginal after it when `offset` is not empty). `little`: "II"
// byte order, else "MM".
struct ExifFields {
    // An int and not a byte, with -1 for "leave it out", so that a test can store 0, 9 or 12 and
    // see how a value outside 1 to 8 is judged.
    int orientation = -1;
    // In MM order a LONG of 6 is stored as 00 00 00 06, so a reader that took it for a SHORT would
    // see 0. The flag lets a test tell a reader that honours the type from one that does not.
    bool orientationLong = false; // stored as a LONG instead of a SHORT
    // Two decimals survive: 118.11 is stored as 11811/100. The numerator is 32 bits wide, so a
    // value has to stay below about 42.9 million; the largest one used here, 4000000, gives
    // 400000000.
    double xResolution = -1;      // written as value * 100 / 100
    double yResolution = -1;
    // Left at -1 the tag is missing, which is a case of its own: the resolution then still counts
    // as dots per inch, while a stored 1 means that there is no absolute unit.
    int unit = -1;
    std::string date{};
    bool little = false;
    std::string offset{};
};

// Works in two passes. The first collects the IFD0 entries and lays out where the values that do
// not fit into an entry will stand; the second gives the buffer its final size and writes into it.
// Offsets count from the TIFF header, so the "Exif" prefix is put in front at the very end, where
// it shifts none of them.
std::vector<uint8_t> ExifBody(const ExifFields& f) {
    std::vector<uint8_t> tiff;
    // Writes two bytes in the chosen order: 0x0112 becomes 01 12 for MM and 12 01 for II. It
    // writes into bytes that must exist already, so neither helper may be called before the buffer
    // has its final size.
    const auto u16 = [&](size_t at, uint32_t v) {
        tiff[at + (f.little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
        tiff[at + (f.little ? 0 : 1)] = static_cast<uint8_t>(v);
    };
    // Splits the value into halves and swaps their places for II, while u16 swaps the bytes within
    // each half. Together that gives 00 00 00 08 for MM and 08 00 00 00 for II.
    const auto u32 = [&](size_t at, uint32_t v) {
        u16(at + (f.little ? 2 : 0), v >> 16);
        u16(at + (f.little ? 0 : 2), v & 0xFFFF);
    };
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // TIFF wants the entries of a directory in ascending order of their tags. The pushes below
    // keep to it: 0x0112, 0x011A, 0x011B, 0x0128, 0x8769. A new tag has to go in at its place in
    // that order.
    std::vector<Entry> ifd0;
    if (f.orientation >= 0) {
        ifd0.push_back({0x0112, static_cast<uint16_t>(f.orientationLong ? 4 : 3), 1,
                        static_cast<uint32_t>(f.orientation)});
    }
    // The number of entries is needed before they are all pushed, because the resolutions store
    // offsets to data that follows the directory. Each condition here has to match that of a push
    // below; a mismatch would shift every offset stored in IFD0.
    const size_t entries0 =
        ifd0.size() + (f.xResolution >= 0) + (f.yResolution >= 0) + (f.unit >= 0) + !f.date.empty();
    // 8 bytes of TIFF header, 2 for the count, 12 for an entry and 4 for the offset of a next
    // directory. With orientation, both resolutions, unit and date there are five entries, so the
    // data starts at 8 + 2 + 60 + 4 = 74.
    const size_t data = 8 + 2 + 12 * entries0 + 4; // after IFD0
    size_t next = data;
    std::vector<std::pair<size_t, uint32_t>> rationals; // offset, value * 100
    for (auto [tag, value] : {std::pair{0x011A, f.xResolution}, std::pair{0x011B, f.yResolution}}) {
        if (value >= 0) {
            ifd0.push_back({static_cast<uint16_t>(tag), 5, 1, static_cast<uint32_t>(next)});
            // Rounded and not cut off: a product such as 118.11 * 100 may come out a hair below
            // the whole number in binary, and cutting would then lose a hundredth.
            rationals.emplace_back(next, static_cast<uint32_t>(std::lround(value * 100)));
            next += 8;
        }
    }
    if (f.unit >= 0) {
        ifd0.push_back({0x0128, 3, 1, static_cast<uint32_t>(f.unit)});
    }
    // The Exif directory stands after the resolutions. The entry that points to it is pushed only
    // with a date, and so an offset given without a date appears nowhere in the block as a field.
    const size_t exifIfd = next;
    const size_t exifEntries = 1 + !f.offset.empty();
    if (!f.date.empty()) {
        ifd0.push_back({0x8769, 4, 1, static_cast<uint32_t>(exifIfd)});
        next += 2 + 12 * exifEntries + 4;
    }
    // The texts follow the directories. Each is counted with its terminating NUL, so a date of 19
    // characters takes 20 bytes. Without a date one spare byte is still reserved, and no entry
    // points to it.
    const size_t dateAt = next;
    next += f.date.size() + 1;
    const size_t offsetAt = next;
    next += f.offset.empty() ? 0 : f.offset.size() + 1;
    // Filling with zeros also writes what the code below does not touch: the NUL after each text,
    // the unused half of a SHORT's value field, and the offset of the next directory, where 0 ends
    // the chain.
    tiff.assign(next, 0);
    tiff[0] = tiff[1] = f.little ? 'I' : 'M';
    u16(2, 42);
    u32(4, 8);
    u16(8, static_cast<uint32_t>(ifd0.size()));
    for (size_t i = 0; i < ifd0.size(); ++i) {
        // 10 is the 8 bytes of header plus the 2 bytes of the entry count. Within an entry the tag
        // is at 0, the type at 2, the count at 4 and the value or its offset at 8.
        const size_t at = 10 + 12 * i;
        u16(at, ifd0[i].tag);
        u16(at + 2, ifd0[i].type);
        u32(at + 4, ifd0[i].count);
        // The type decides how the four value bytes are filled. An MM orientation of 6 has to read
        // 00 06 00 00 as a SHORT; written with u32 it would be 00 00 00 06, and a reader of the
        // first two bytes would find 0.
        if (ifd0[i].type == 3) {
            u16(at + 8, ifd0[i].value); // a SHORT stands first in the value field
        } else {
            u32(at + 8, ifd0[i].value);
        }
    }
    // A rational is two LONGs, numerator then denominator, so 300 dots per inch are stored as
    // 30000 and 100.
    for (auto [at, hundredths] : rationals) {
        u32(at, hundredths);
        u32(at + 4, 100);
    }
    if (!f.date.empty()) {
        // The same layout as IFD0: a count, then entries of 12 bytes, the date's at +2 and the
        // offset's at +14. Both texts are longer than the four bytes of a value field, which is
        // why the entries hold their positions instead.
        u16(exifIfd, static_cast<uint32_t>(exifEntries));
        u16(exifIfd + 2, 0x9003);
        u16(exifIfd + 4, 2);
        u32(exifIfd + 6, static_cast<uint32_t>(f.date.size() + 1));
        u32(exifIfd + 10, static_cast<uint32_t>(dateAt));
        std::copy(f.date.begin(), f.date.end(), tiff.begin() + static_cast<ptrdiff_t>(dateAt));
        if (!f.offset.empty()) {
            u16(exifIfd + 14, 0x9011);
            u16(exifIfd + 16, 2);
            u32(exifIfd + 18, static_cast<uint32_t>(f.offset.size() + 1));
            u32(exifIfd + 22, static_cast<uint32_t>(offsetAt));
            std::copy(f.offset.begin(), f.offset.end(),
                      tiff.begin() + static_cast<ptrdiff_t>(offsetAt));
        }
    }
    // The six bytes that mark an APP1 segment as EXIF. They are no part of the TIFF block, whose
    // offsets count from the byte after them.
    std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
    for (uint8_t byte : tiff) { // g++ 12 at -O3 sees a false overflow in a range insert
        body.push_back(byte);
    }
    return body;
}

// The density of a JFIF APP0 segment, high byte first, between the version 1.2 and a thumbnail of
// 0 x 0. Units 1 means dots per inch, 2 dots per centimetre, and 0 that the two numbers tell only
// the pixel's shape.
std::vector<uint8_t> JfifBody(uint8_t units, uint16_t x, uint16_t y) {
    return {'J',
            'F',
            'I',
            'F',
            0,
            1,
            2,
            units,
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(y),
            0,
            0};
}

// A made-up ICC profile of `size` (>= 40) bytes whose header names `space` ("RGB ", "GRAY",
// "CMYK"), version `version`.`minor` and the profile signature `signature`.
std::string Profile(size_t size, const char* space, int version = 2, int minor = 1,
                    const char* signature = "acsp") {
    // The filler runs through the alphabet, so pieces joined in the wrong order or cut at the
    // wrong place give different bytes. The header fields are then laid over it, the last of them
    // ending at byte 40, which is where the least size comes from.
    std::string profile(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        profile[i] = static_cast<char>('a' + i % 26);
    }
    // The size field has four bytes, high byte first, and the upper two are fixed at 0, so a
    // profile made here has to be smaller than 65536 bytes. A size of 300 is stored as 00 00 01
    // 2C.
    profile[0] = profile[1] = 0;
    profile[2] = static_cast<char>(size >> 8);
    profile[3] = static_cast<char>(size);
    profile[8] = static_cast<char>(version);
    // The minor version is the upper half of its byte: version 4.3 is stored as 04 30.
    profile[9] = static_cast<char>(minor << 4);
    // Exactly four characters are copied, so the name of a space has to be padded to that length,
    // as "RGB " and "Lab " are. The same holds for the signature.
    std::copy(space, space + 4, profile.begin() + 16);
    std::copy(signature, signature + 4, profile.begin() + 36);
    return profile;
}

// One APP2 piece of a profile: the name with its NUL, this piece's number counted from 1, and the
// number of pieces. Neither number is checked against the other, so a test can build a piece 0 or
// pieces whose counts disagree.
std::vector<uint8_t> IccBody(uint8_t sequence, uint8_t count, std::string_view bytes) {
    std::vector<uint8_t> body = {'I', 'C', 'C', '_', 'P', 'R',      'O',
                                 'F', 'I', 'L', 'E', 0,   sequence, count};
    for (char byte : bytes) {
        body.push_back(static_cast<uint8_t>(byte));
    }
    return body;
}

// --- Page geometry --------------------------------------------------------------------

struct GeometryCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits, as the test library demands.
    const char* name;
    TPdfOptions options;
    TPageFacts facts;
    // The box is given in units of the page and before the turn by rotate. A 60 x 40 picture of
    // orientation 6 therefore has the box 60 x 40 with a turn of 90, while orientation 5, which is
    // drawn transposed by its matrix, has the box 40 x 60.
    double boxWidth;
    double boxHeight;
    int32_t rotate;
    // How many points one unit of the page stands for. A side may have 14400 units at most: 43201
    // points divided by 14400 is just above 3, so the unit is 4 and the side becomes 43201 / 4 =
    // 10800.25 units.
    int32_t userUnit;
    // Maps the unit square of the image, with its origin at the bottom left: x' = m0*x + m2*y + m4
    // and y' = m1*x + m3*y + m5. For orientation 5 the matrix 0 -60 -40 0 40 60 takes the stored
    // top left corner (0, 1) to (0, 60), the top left of the page, and the top right (1, 1) to (0,
    // 0), the bottom left.
    TMatrix matrix;
    // Left edge, bottom edge, width and height. A picture that fills the paper reaches beyond the
    // margins on one axis, and the clip cuts it there.
    std::array<double, 4> clip = {}; // all 0: no clip
};

// The test library finds this function through the type of its argument, so it has to stay in the
// namespace of GeometryCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

TPdfOptions Orient() {
    TPdfOptions options;
    options.AutoOrient = true;
    return options;
}

// Sides and margin are in points. Worked for the table: a paper of 200 x 300 turns to 300 x 200
// for a 60 x 40 picture, and a margin of 10 leaves 280 x 180. Whole takes the smaller scale, 180 /
// 40 = 4.5, for 270 x 180 at (15, 10). Fill takes the larger, 280 / 60, for 280 x 186.6667 at (10,
// 6.6667), which is 10 less half of the excess.
TPdfOptions OnPaper(double width, double height, TFit fit, double margin, bool orient = true) {
    TPdfOptions options;
    options.AutoOrient = orient;
    options.PageSize = TPageSize::Paper;
    options.PaperWidth = width;
    options.PaperHeight = height;
    options.Fit = fit;
    options.Margin = margin;
    return options;
}

// A side in points is its pixels * 72 / dpi: 60 pixels at 144 are 30 points, and 2480 at 300 are
// 595.2.
TPdfOptions AtDpi(double dpi, bool orient) {
    TPdfOptions options;
    options.AutoOrient = orient;
    options.PageSize = TPageSize::Dpi;
    options.Dpi = dpi;
    return options;
}

// Turns the orientation on as well, because a transposed picture has to carry its two resolutions
// over to the other axes: 60 x 40 at 144 by 72 is 30 x 40 points as stored and 40 x 30 once
// transposed.
TPdfOptions ByResolution() {
    TPdfOptions options;
    options.AutoOrient = true;
    options.PageSize = TPageSize::Resolution;
    return options;
}

// A resolution of 0 stands for a picture that names none. The resolutions belong to the stored
// width and height, not to the sides as shown.
TPageFacts Picture(int32_t width, int32_t height, uint8_t orientation, double xDpi = 0,
                   double yDpi = 0) {
    return {width, height, orientation, xDpi, yDpi};
}

// A 60 x 40 picture (and a few others). Stored top left and top right corners end up:
//   1 TL,TR  2 TR,TL  3 BR,BL  4 BL,BR  5 TL,BL  6 TR,BR  7 BR,TR  8 BL,TL
const std::vector<GeometryCase> GeometryCases = {
    // Pixels: one pixel per unit, upright by the orientation.
    {"Pixels1", Orient(), Picture(60, 40, 1), 60, 40, 0, 1, {60, 0, 0, 40, 0, 0}},
    {"Pixels2MirrorsAcross", Orient(), Picture(60, 40, 2), 60, 40, 0, 1, {-60, 0, 0, 40, 60, 0}},
    {"Pixels3Turns180", Orient(), Picture(60, 40, 3), 60, 40, 180, 1, {60, 0, 0, 40, 0, 0}},
    {"Pixels4MirrorsDown", Orient(), Picture(60, 40, 4), 60, 40, 0, 1, {60, 0, 0, -40, 0, 40}},
    {"Pixels5Transposes", Orient(), Picture(60, 40, 5), 40, 60, 0, 1, {0, -60, -40, 0, 40, 60}},
    {"Pixels6Turns90", Orient(), Picture(60, 40, 6), 60, 40, 90, 1, {60, 0, 0, 40, 0, 0}},
    {"Pixels7Transverses", Orient(), Picture(60, 40, 7), 40, 60, 0, 1, {0, 60, 40, 0, 0, 0}},
    {"Pixels8Turns270", Orient(), Picture(60, 40, 8), 60, 40, 270, 1, {60, 0, 0, 40, 0, 0}},
    {"Pixels0LeftAsStored", Orient(), Picture(60, 40, 0), 60, 40, 0, 1, {60, 0, 0, 40, 0, 0}},
    {"Pixels9LeftAsStored", Orient(), Picture(60, 40, 9), 60, 40, 0, 1, {60, 0, 0, 40, 0, 0}},
    {"OrientationIgnoredWhenOff",
     TPdfOptions{},
     Picture(60, 40, 6),
     60,
     40,
     0,
     1,
     {60, 0, 0, 40, 0, 0}},
    // A given resolution: 144 dpi halves every side.
    {"Dpi144", AtDpi(144, false), Picture(60, 40, 6), 30, 20, 0, 1, {30, 0, 0, 20, 0, 0}},
    {"Dpi144Turned", AtDpi(144, true), Picture(60, 40, 6), 30, 20, 90, 1, {30, 0, 0, 20, 0, 0}},
    {"Dpi300Scan",
     AtDpi(300, false),
     Picture(2480, 3508, 1),
     595.2,
     841.92,
     0,
     1,
     {595.2, 0, 0, 841.92, 0, 0}},
    // The picture's own resolution, different across and down.
    {"ResolutionApart",
     ByResolution(),
     Picture(60, 40, 1, 144, 72),
     30,
     40,
     0,
     1,
     {30, 0, 0, 40, 0, 0}},
    {"ResolutionApartTransposed",
     ByResolution(),
     Picture(60, 40, 5, 144, 72),
     40,
     30,
     0,
     1,
     {0, -30, -40, 0, 40, 30}},
    {"NoResolutionKeepsPixels",
     ByResolution(),
     Picture(60, 40, 1),
     60,
     40,
     0,
     1,
     {60, 0, 0, 40, 0, 0}},
    // A resolution below one dot per inch counts as none: EXIF's 1/4294967295 would need a
    // user unit beyond any integer.
    {"ResolutionBelowOneDpiKeepsPixels",
     ByResolution(),
     Picture(60, 40, 1, 1.0 / 4294967295.0, 1.0 / 4294967295.0),
     60,
     40,
     0,
     1,
     {60, 0, 0, 40, 0, 0}},
    {"DpiBelowOneKeepsPixels",
     AtDpi(0.5, false),
     Picture(60, 40, 1),
     60,
     40,
     0,
     1,
     {60, 0, 0, 40, 0, 0}},
    {"DpiOneIsLarge",
     AtDpi(1, false),
     Picture(60, 40, 1),
     4320,
     2880,
     0,
     1,
     {4320, 0, 0, 2880, 0, 0}},
    // A paper of 200 x 300 points: a wide picture turns it landscape.
    {"PaperWholeMargin",
     OnPaper(200, 300, TFit::Whole, 10),
     Picture(60, 40, 1),
     300,
     200,
     0,
     1,
     {270, 0, 0, 180, 15, 10}},
    {"PaperWholeNoMargin",
     OnPaper(300, 200, TFit::Whole, 0),
     Picture(60, 40, 1),
     300,
     200,
     0,
     1,
     {300, 0, 0, 200, 0, 0}},
    {"PaperFillMargin",
     OnPaper(200, 300, TFit::Fill, 10),
     Picture(60, 40, 1),
     300,
     200,
     0,
     1,
     {280, 0, 0, 186.6667, 10, 6.6667},
     {10, 10, 280, 180}},
    {"PaperWholeTurned90",
     OnPaper(200, 300, TFit::Whole, 10),
     Picture(60, 40, 6),
     300,
     200,
     90,
     1,
     {270, 0, 0, 180, 15, 10}},
    {"PaperFillTransposed",
     OnPaper(200, 300, TFit::Fill, 10),
     Picture(60, 40, 5),
     200,
     300,
     0,
     1,
     {0, -280, -186.6667, 0, 193.3333, 290},
     {10, 10, 180, 280}},
    {"PaperFillTurned270",
     OnPaper(200, 300, TFit::Fill, 10),
     Picture(60, 40, 8),
     300,
     200,
     270,
     1,
     {280, 0, 0, 186.6667, 10, 6.6667},
     {10, 10, 280, 180}},
    {"PaperSquareIsPortrait",
     OnPaper(300, 200, TFit::Whole, 0),
     Picture(50, 50, 1),
     200,
     300,
     0,
     1,
     {200, 0, 0, 200, 0, 50}},
    {"PaperMarginWithoutRoomIgnored",
     OnPaper(200, 300, TFit::Whole, 100),
     Picture(60, 40, 1),
     300,
     200,
     0,
     1,
     {300, 0, 0, 200, 0, 0}},
    {"PaperWithoutSizeKeepsPixels",
     OnPaper(0, 0, TFit::Whole, 10),
     Picture(60, 40, 1),
     60,
     40,
     0,
     1,
     {60, 0, 0, 40, 0, 0}},
    // Beyond 14,400 units: the smallest whole user unit that brings both sides within it.
    {"UnitTwo", TPdfOptions{}, Picture(20000, 400, 1), 10000, 200, 0, 2, {10000, 0, 0, 200, 0, 0}},
    {"UnitTwoHalfUnits",
     TPdfOptions{},
     Picture(20001, 401, 1),
     10000.5,
     200.5,
     0,
     2,
     {10000.5, 0, 0, 200.5, 0, 0}},
    {"UnitFourJustAboveThree",
     TPdfOptions{},
     Picture(43201, 10, 1),
     10800.25,
     2.5,
     0,
     4,
     {10800.25, 0, 0, 2.5, 0, 0}},
    {"ExactlyTheLimitStaysInPoints",
     TPdfOptions{},
     Picture(14400, 14400, 1),
     14400,
     14400,
     0,
     1,
     {14400, 0, 0, 14400, 0, 0}},
    {"UnitWithRotation",
     Orient(),
     Picture(400, 20000, 6),
     200,
     10000,
     90,
     2,
     {200, 0, 0, 10000, 0, 0}},
    {"UnitFromADpiBelow72",
     AtDpi(36, false),
     Picture(8000, 100, 1),
     8000,
     100,
     0,
     2,
     {8000, 0, 0, 100, 0, 0}},
};

class GeometryTable : public testing::TestWithParam<GeometryCase> {};

// Compares a whole result with its row, so a wrong box is reported together with the matrix that
// goes with it. The checks are EXPECTs for that reason: one that fails does not hide the others.
TEST_P(GeometryTable, BoxRotationUnitAndMatrix) {
    const GeometryCase& c = GetParam();
    const TPageGeometry page = PageGeometry(c.options, c.facts);
    // The table writes fractions with four decimals, such as 186.6667 for 186.666..., which is at
    // most half of 1e-4 off.
    constexpr double Tolerance = 1e-4;
    EXPECT_NEAR(page.BoxWidth, c.boxWidth, Tolerance);
    EXPECT_NEAR(page.BoxHeight, c.boxHeight, Tolerance);
    EXPECT_EQ(page.Rotate, c.rotate);
    EXPECT_EQ(page.UserUnit, c.userUnit);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(page.Matrix[i], c.matrix[i], Tolerance) << "matrix element " << i;
    }
    // A row without a clip leaves the array at zeros. The page must then say that it has none, and
    // the loop below does not look at the contents of its clip box.
    const bool clip = c.clip != std::array<double, 4>{};
    EXPECT_EQ(page.Clip, clip);
    for (size_t i = 0; clip && i < 4; ++i) {
        EXPECT_NEAR(page.ClipBox[i], c.clip[i], Tolerance) << "clip element " << i;
    }
}

// The generator names the tests after their rows, so a failure shows "PaperFillMargin" instead of
// a position in the table.
INSTANTIATE_TEST_SUITE_P(PageGeometry, GeometryTable, testing::ValuesIn(GeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every orientation on every kind of page size: the stored picture's corners land where
// the orientation says, seen on the page as a reader shows it (after /Rotate).
TEST(PageGeometry, CornersLandWhereTheOrientationSays) {
    // Where stored (u, v) (from the top left, 0..1) is shown; EXIF's own definition.
    const auto shown = [](int o, double u, double v) -> std::pair<double, double> {
        // Kept apart from the code under test, as a second source for the same rule. For
        // orientation 6 the stored top left (0, 0) is shown at (1, 0), the top right, and the
        // stored top right (1, 0) at (1, 1), the bottom right: a quarter turn clockwise.
        switch (o) {
        case 2:
            return {1 - u, v};
        case 3:
            return {1 - u, 1 - v};
        case 4:
            return {u, 1 - v};
        case 5:
            return {v, u};
        case 6:
            return {1 - v, u};
        case 7:
            return {1 - v, 1 - u};
        case 8:
            return {v, 1 - u};
        default:
            return {u, v};
        }
    };
    // The first two sizes give a page of the picture's own shape. On the papers, Whole leaves bare
    // strips and Fill runs over the edges, so the corners of the picture are not those of the page
    // there.
    const TPdfOptions sizes[] = {Orient(), AtDpi(144, true), OnPaper(595, 842, TFit::Whole, 0),
                                 OnPaper(595, 842, TFit::Fill, 0)};
    for (const TPdfOptions& options : sizes) {
        for (uint8_t o = 1; o <= 8; ++o) {
            const TPageGeometry page = PageGeometry(options, Picture(60, 40, o));
            // The box as shown, and a point of the drawn page as shown (y downwards).
            const bool turned = page.Rotate == 90 || page.Rotate == 270;
            // The box is stored unturned. After a quarter turn its height is the width that a
            // reader sees, and the other way round.
            const double shownWidth = turned ? page.BoxHeight : page.BoxWidth;
            const double shownHeight = turned ? page.BoxWidth : page.BoxHeight;
            // Takes a point in page units, with y upwards, to a fraction of the page as shown,
            // with y downwards. /Rotate turns clockwise, so for 90 the bottom left (0, 0) goes to
            // the top left (0, 0) of the screen, and for 180 to the top right (1, 0). The divisors
            // are the sides of the unturned box.
            const auto onScreen = [&](double x, double y) -> std::pair<double, double> {
                switch (page.Rotate) {
                case 90:
                    return {y / page.BoxHeight, x / page.BoxWidth};
                case 180:
                    return {1 - x / page.BoxWidth, y / page.BoxHeight};
                case 270:
                    return {1 - y / page.BoxHeight, 1 - x / page.BoxWidth};
                default:
                    return {x / page.BoxWidth, 1 - y / page.BoxHeight};
                }
            };
            // Only a whole picture on a page of its own shape fills it: compare the image's
            // corners relative to where the picture stands.
            const auto& m = page.Matrix;
            // Stored positions count from the top left, but the image's unit square starts at the
            // bottom left, hence 1 - v before the matrix is applied.
            const auto image = [&](double u, double v) {
                const double x = u;
                const double y = 1 - v;
                return onScreen(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
            };
            // The picture's shown extent: its four corners' bounding box.
            double minX = 1, minY = 1, maxX = 0, maxY = 0;
            // The start values 1 and 0 are replaced because the picture lies across the middle of
            // the page: on both axes some corner is below 1 and some corner above 0, also when the
            // picture runs past the edges.
            for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
                const auto [x, y] = image(u, v);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
            for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
                const auto [x, y] = image(u, v);
                const auto [eu, ev] = shown(o, u, v);
                // Taken relative to the picture's own extent, a corner comes out at 0 or 1
                // whatever the scale, the margin or the overhang, so one expectation serves the
                // four page sizes.
                EXPECT_NEAR((x - minX) / (maxX - minX), eu, 1e-9) << "orientation " << int(o);
                EXPECT_NEAR((y - minY) / (maxY - minY), ev, 1e-9) << "orientation " << int(o);
            }
            // Upright, the picture is taller than wide exactly for 5 to 8.
            EXPECT_EQ((maxY - minY) * shownHeight > (maxX - minX) * shownWidth, o >= 5)
                << "orientation " << int(o);
        }
    }
}

// --- Parsers ----------------------------------------------------------------------------

TEST(ParsePaper, NamedAndMeasuredPapers) {
    // A refusal of a paper written as "W x H unit" with a side out of range says which limit;
    // any other refusal leaves `why` as it was.
    constexpr const char* Small = "the paper's sides must be at least 3 points";
    // 200 inches are 14400 points, 5080 mm or 508 cm. The table comes up to this limit and just
    // over it in each of the four units, since a conversion could push a value across the limit.
    constexpr const char* Large = "the paper's sides must be at most 200 inches";
    constexpr const char* Untold = "untouched";
    const struct {
        const char* text;
        bool ok;
        double width;
        double height;
        // A row that gives no reason expects the text to stay as it was. That covers the accepted
        // papers too: success must not write a reason either.
        const char* why = Untold;
    } cases[] = {
        {"A4", true, 595.2756, 841.8898},
        {"a3", true, 841.8898, 1190.5512},
        {"A5", true, 419.5276, 595.2756},
        {"Letter", true, 612, 792},
        {"LEGAL", true, 612, 1008},
        {"210x297mm", true, 595.2756, 841.8898},
        {"8.5 x 11 in", true, 612, 792},
        {"10x20cm", true, 283.4646, 566.9291},
        {"100x50pt", true, 100, 50},
        {"200x200in", true, 14400, 14400},
        {"5080x5080mm", true, 14400, 14400},
        {"508x508cm", true, 14400, 14400},
        {"14400x14400pt", true, 14400, 14400},
        {"8,5x11in", true, 612, 792},
        {" 8,5 X 11 IN ", true, 612, 792},
        {" letter ", true, 612, 792},
        {"3x3pt", true, 3, 3},
        {"3,000x3.0pt", true, 3, 3},
        {"1.05834x1.05834mm", true, 3.00002, 3.00002},
        // Within the limits by a hair: the rules between the options take them too.
        {"1.05833333333333334x10mm", true, 3, 28.3465},
        {"5079.99999999999999x3mm", true, 14400, 8.5039},
        {".5x1in", true, 36, 72},
        {"200x200.01in", false, 0, 0, Large},
        {"5080.001x10mm", false, 0, 0, Large},
        {"10x508.0001cm", false, 0, 0, Large},
        {"14400,000001x10pt", false, 0, 0, Large},
        {"201x10in", false, 0, 0, Large},
        {"2.99x10pt", false, 0, 0, Small},
        {"10x2,999999pt", false, 0, 0, Small},
        // 3 points are 1.0583... mm: just below, compared exactly.
        {"1.0583333333333333x10mm", false, 0, 0, Small},
        {"0.00001x0.00001pt", false, 0, 0, Small},
        {"0x10mm", false, 0, 0, Small},
        {"0,0x0in", false, 0, 0, Small},
        // Both limits broken: the smaller is told, as the rules between the options check it.
        {"2x20000pt", false, 0, 0, Small},
        {"300x0,01 IN", false, 0, 0, Small},
        {"5e2x5e2pt", false, 0, 0},
        {"1.5.5x3in", false, 0, 0},
        {"8,5,5x11in", false, 0, 0},
        {"+5x10mm", false, 0, 0},
        // Numbers of any length, by their value: 18, 19 and many digits, leading zeros and
        // zeros that end a fraction included, within the limits and just past them.
        {"123456789012345678x10pt", false, 0, 0, Large},
        {"1234567890123456789x10pt", false, 0, 0, Large},
        {"000000000000000210x297mm", true, 595.2756, 841.8898},
        {"0000000000000000210x0000000000000000297mm", true, 595.2756, 841.8898},
        {"0000000000000000000000000000210.000000000000000000000000x297mm", true, 595.2756,
         841.8898},
        {"5080.00000000000000000000000000x5080mm", true, 14400, 14400},
        {"5080.00000000000000000000000001x10mm", false, 0, 0, Large},
        {"14400.0000000000000000000000000000000000000000001x10pt", false, 0, 0, Large},
        {"1.05833333333333333333333333333x10mm", false, 0, 0, Small},
        {"1.05833333333333333333333333334x10mm", true, 3, 28.3465},
        {"2.99999999999999999999999999999x10pt", false, 0, 0, Small},
        {"3.00000000000000000000000000000x10pt", true, 3, 10},
        {"0.000000000000000000000000000001x10pt", false, 0, 0, Small},
        {"1e30x10mm", false, 0, 0},
        {"A6", false, 0, 0},
        {"10x", false, 0, 0},
        {"x10mm", false, 0, 0},
        {"10x20", false, 0, 0},
        {"-5x10mm", false, 0, 0},
        {"10x20 furlong", false, 0, 0},
        {"0x0", false, 0, 0},
        {"", false, 0, 0},
    };
    // The limits are held against the digits as written, not against a rounded double.
    // "5080.00000000000000000000000001" has no double of its own apart from 5080, and yet it has
    // to be refused.
    for (const auto& c : cases) {
        // No accepted paper has a side of -1, so the value shows below whether a refusal has
        // touched the results.
        double width = -1;
        double height = -1;
        std::string why = Untold;
        EXPECT_EQ(ParsePaper(c.text, width, height, &why), c.ok) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        if (c.ok) {
            EXPECT_NEAR(width, c.width, 1e-4) << c.text;
            EXPECT_NEAR(height, c.height, 1e-4) << c.text;
            // An accepted paper also has to pass the rules between the options. 3 points are
            // 1.058333... mm, so "1.05833333333333334x10mm" is just inside; if its conversion came
            // out a hair below 3, the parser would accept what the rules then refuse.
            TPdfOptions paper;
            paper.PageSize = TPageSize::Paper;
            paper.PaperWidth = width;
            paper.PaperHeight = height;
            EXPECT_EQ(CheckPdfOptions(paper), "") << c.text;
        } else {
            // Both sides stay as they were even when the first one is good, as in "10x508.0001cm":
            // the results are written together or not at all.
            EXPECT_EQ(width, -1) << c.text;
            EXPECT_EQ(height, -1) << c.text;
        }
        // Without a place for the reason, the same answer.
        double again = -1;
        EXPECT_EQ(ParsePaper(c.text, again, height), c.ok) << c.text;
    }
}

// The parsers' reasons are the rules' own words: a front end shows one text for a limit,
// whether the parser or the rules between the options found it.
TEST(ParsePaper, ReasonsAreTheRulesOwnWords) {
    // Each refused text is paired with options that hold the same values, and the two messages are
    // compared with each other, not with a literal. A change of wording in one place alone fails
    // here.
    TPdfOptions paper;
    paper.PageSize = TPageSize::Paper;
    paper.PaperWidth = 2;
    paper.PaperHeight = 100;
    double width = 0;
    double height = 0;
    std::string why;
    EXPECT_FALSE(ParsePaper("2x100pt", width, height, &why));
    EXPECT_EQ(why, CheckPdfOptions(paper));
    // The height is still 100, so the width is the one side out of range: 14401 is one point above
    // 200 inches.
    paper.PaperWidth = 14401;
    EXPECT_FALSE(ParsePaper("14401x100pt", width, height, &why));
    EXPECT_EQ(why, CheckPdfOptions(paper));
    TPdfOptions resolution;
    resolution.PageSize = TPageSize::Dpi;
    resolution.Dpi = 0.5;
    double dpi = 0;
    EXPECT_FALSE(ParseDpi("0.5", dpi, &why));
    EXPECT_EQ(why, CheckPdfOptions(resolution));
}

TEST(ParseLength, UnitsAndRefusals) {
    // The expected values are points, n * 72 / 25.4 for millimetres, so 25.4mm gives 72. A plain
    // zero needs no unit, as it is the same length in each of them.
    const std::pair<const char*, double> good[] = {
        {"10mm", 28.3465}, {"0", 0},       {"1in", 72},         {"2 cm", 56.6929}, {"5pt", 5},
        {"0.5IN", 36},     {"0,5 in", 36}, {" 7 Mm ", 19.8425}, {"0,0", 0},        {"25.4mm", 72}};
    for (const auto& [text, points] : good) {
        double value = -1;
        // Stops the test at the first text that is not read, since the value would mean nothing
        // after that. The refusals below use EXPECT, so one wrong answer does not hide the next.
        ASSERT_TRUE(ParseLength(text, value)) << text;
        EXPECT_NEAR(value, points, 1e-4) << text;
    }
    // In this order: nothing at all, no number, two signs, a number without its unit, an unknown
    // unit, an exponent, and a second decimal mark.
    for (const char* text : {"", "mm", "-1mm", "+1mm", "5", "5 parsecs", "1e1mm", "1,5,5mm"}) {
        double value = -1;
        EXPECT_FALSE(ParseLength(text, value)) << text;
    }
}

// A length of any count of digits is read by its value; one past every double is the largest
// double, so a margin of it is refused by the rules between the options, never infinite.
TEST(ParseLength, AnyCountOfDigits) {
    // The extremes go past a double on both sides. 400 nines are far above its largest value,
    // about 1.8e308, and are held there even after the scaling from millimetres; a 1 after 400
    // zeros is below its smallest and becomes 0, which is accepted because a unit follows.
    const std::pair<std::string, double> cases[] = {
        {"000000000000000010mm", 10 * 72 / 25.4},
        {"0000000000000000010mm", 10 * 72 / 25.4},
        {"00000000000000000000000000000000000010.000000000000000000000000000mm", 10 * 72 / 25.4},
        {"0.0000000000000000000000000000000", 0},
        {"0.000000000000000000000000000000000001pt", 1e-36},
        {"1234567890123456789pt", 1234567890123456789.0},
        {std::string(400, '9') + "pt", std::numeric_limits<double>::max()},
        {std::string(400, '9') + "mm", std::numeric_limits<double>::max()},
        {"0." + std::string(400, '0') + "1in", 0},
    };
    for (const auto& [text, points] : cases) {
        double value = -1;
        ASSERT_TRUE(ParseLength(text, value)) << text;
        // Compares within a few steps of the last binary digit, and so in proportion to the value.
        // A fixed tolerance such as 1e-4 would take 0 for 1e-36 and would be far too strict near
        // 1e18.
        EXPECT_DOUBLE_EQ(value, points) << text;
    }
    // Not zero, however small: a unit is needed.
    double value = -1;
    // 1e-31 is not zero as a double, so it counts as a number that lacks its unit, unlike the row
    // of plain zeros above.
    EXPECT_FALSE(ParseLength("0.0000000000000000000000000000001", value));
}

TEST(ParseDpi, FormsAndRefusals) {
    const std::pair<const char*, double> good[] = {
        {"300", 300},
        {"300dpi", 300},
        {"300 DPI", 300},
        {"1", 1},
        {"72.5dpi", 72.5},
        {"1000000", 1e6},
        {"72,5 DPI", 72.5},
        {" 300 dpi ", 300},
        {"1000000,0", 1e6},
        {"1.0", 1},
        {"1dpi", 1},
        {"1000000 dpi", 1e6},
        {"000000000000000300", 300},
        {"0000000000000000300dpi", 300},
        {"1000000.0000000000000000000000000", 1e6},
        {"0000000000000000000000001.00000000000000000000000000", 1}};
    // The values are compared exactly, which works because each expected number, 72.5 included,
    // has an exact double. The reason has to stay untouched on success.
    for (const auto& [text, dpi] : good) {
        double value = -1;
        std::string why = "untouched";
        ASSERT_TRUE(ParseDpi(text, value, &why)) << text;
        EXPECT_EQ(value, dpi) << text;
        EXPECT_EQ(why, "untouched") << text;
    }
    // Out of range: told why. Not a resolution at all: `why` as it was.
    const std::pair<const char*, const char*> bad[] = {
        {"0", "range"},
        {"0.5dpi", "range"},
        {"1000001", "range"},
        {"1000000.1", "range"},
        {"0.999", "range"},
        {"0,999999 DPI", "range"},
        {"1000000,000001", "range"},
        {"1000000000000000000", "range"},
        {"0000000000000000000", "range"},
        {"1000000.0000000000000000000000001", "range"},
        {"0.99999999999999999999999999", "range"},
        {"", "untouched"},
        {"dpi", "untouched"},
        {"-300", "untouched"},
        {"+300", "untouched"},
        {"300 ppi", "untouched"},
        {"many", "untouched"},
        {"nan", "untouched"},
        {"5e2", "untouched"},
        {"3e2dpi", "untouched"},
        {"inf", "untouched"}};
    // "range" stands for the full message, to keep the table narrow.
    // "1000000.0000000000000000000000001" would round to the permitted 1000000 as a double, so its
    // refusal shows that the digits themselves are compared.
    for (const auto& [text, told] : bad) {
        double value = -1;
        std::string why = "untouched";
        EXPECT_FALSE(ParseDpi(text, value, &why)) << text;
        EXPECT_EQ(value, -1) << text;
        // The comparison goes through string_view so that it looks at the text; two char pointers
        // would be compared by address.
        EXPECT_EQ(why, std::string_view(told) == "range"
                           ? "the resolution must be from 1 to 1000000 dots per inch"
                           : "untouched")
            << text;
        EXPECT_FALSE(ParseDpi(text, value)) << text;
    }
}

TEST(ParseDate, FormsAndRefusals) {
    // Date parts may be joined by hyphens or by EXIF's colons, and a blank or a T comes before the
    // time. A missing time or missing seconds become zeros. 2000 is divisible by 400 and so has a
    // 29 February, while 1900 among the refusals below has none.
    const std::pair<const char*, const char*> good[] = {
        {"2024-02-29", "D:20240229000000"},       {"2024:02:29 13:05:09", "D:20240229130509"},
        {"2024-02-29T13:05", "D:20240229130500"}, {"1999-12-31 23:59:59", "D:19991231235959"},
        {"2000-02-29", "D:20000229000000"},       {"2023-01-31", "D:20230131000000"},
        {"2023-04-30", "D:20230430000000"},
    };
    for (const auto& [text, pdf] : good) {
        std::string date;
        ASSERT_TRUE(ParseDate(text, date)) << text;
        EXPECT_EQ(date, pdf);
    }
    // A field out of range says which; a text of another form leaves `why` as it was.
    const std::pair<const char*, const char*> bad[] = {
        {"2024-13-01", "there is no month 13"},
        {"2024/01/01", "untouched"},
        {"    :  :     :  :  ", "untouched"},
        {"2024-01-01 24:00", "there is no hour 24 (00 to 23)"},
        {"2024-01-0", "untouched"},
        {"2024-01-01 12:00:60", "there is no second 60 (00 to 59)"},
        {"2024-01-01T12:60:00", "there is no minute 60 (00 to 59)"},
        {"2024:01-01", "untouched"},
        {"2024-02-30", "there is no 30 February"},
        {"2023-02-29", "there is no 29 February in 2023, which is no leap year"},
        {"1900-02-29", "there is no 29 February in 1900, which is no leap year"},
        {"2024-04-31", "there is no 31 April"},
        {"2023:02:31 10:00:00", "there is no 31 February"},
        {"2024-00-10", "there is no month 0"},
        {"2024-01-00", "there is no day 0"},
        {"2024-12-32", "there is no 32 December"},
        {"2024-99-99 99:99:99", "there is no month 99"},
        {"2024-01-32 24:00", "there is no 32 January"},
    };
    // When several fields are wrong the first one is named, from the month down: "2024-99-99
    // 99:99:99" tells of month 99, and "2024-01-32 24:00" of the day and not of the hour.
    for (const auto& [text, told] : bad) {
        // Set to a text that no parse gives, and looked at after both calls below, so it shows
        // that a refusal leaves the date alone with and without a place for the reason.
        std::string date = "kept";
        std::string why = "untouched";
        EXPECT_FALSE(ParseDate(text, date, &why)) << text;
        EXPECT_EQ(why, told) << text;
        EXPECT_FALSE(ParseDate(text, date)) << text;
        EXPECT_EQ(date, "kept");
    }
}

// --- The marker walk --------------------------------------------------------------------

// Counts the reads the walk makes over bytes in memory.
class TCountingReader final : public TByteReader {
  public:
    // The bytes are handed on as a view and are not copied here, so the vector has to outlive the
    // reader.
    explicit TCountingReader(const std::vector<uint8_t>& bytes)
        : memory(std::as_bytes(std::span(bytes))) {}
    bool Read(int64_t position, std::span<uint8_t> out) override {
        // Counted before the read is passed on, so a read that fails counts as well. The size
        // added is what was asked for, not what was delivered.
        ++reads;
        bytesRead += out.size();
        return memory.Read(position, out);
    }
    int reads = 0;
    size_t bytesRead = 0;

  private:
    TMemoryReader memory;
};

// Grey has to be among them: the tests below also walk pictures of one component, which would
// otherwise be refused before their profile could be judged.
TProbeWants AllWants() {
    return {.Grey = true, .Exif = true, .Density = true, .Profile = true};
}

TEST(WalkJpeg, WithoutWantsReadsOnlyMarkersLengthsAndTheFrame) {
    // The segments hold an orientation, a density and a profile, so there is something to find for
    // a walk that reads more than it was asked to. The plain auto makes a copy of the bytes, since
    // the builder is a temporary that is gone after this statement.
    const auto bytes = JpegBytes()
                           .Soi()
                           .Segment(0xFFE0, JfifBody(1, 300, 300))
                           .Segment(0xFFE1, ExifBody({.orientation = 6}))
                           .Segment(0xFFE2, IccBody(1, 1, Profile(64, "RGB ")))
                           .Sof(0xC0, 40, 60, 3)
                           .Eoi()
                           .Bytes();
    TCountingReader reader(bytes);
    TJpegFacts facts;
    ASSERT_EQ(WalkJpeg(reader, {}, facts), TProbeOutcome::Accepted);
    // SOI, then marker and length of three segments, then marker and frame fields.
    EXPECT_EQ(reader.reads, 1 + 3 * 2 + 2);
    // 2 + 12 + 2 + 6 = 22 bytes in nine reads. The six bytes are what the frame has to tell:
    // precision 1, height 2, width 2 and component count 1. A change that reads the body of a
    // segment, or splits a read, shows up here.
    EXPECT_EQ(reader.bytesRead, 2u + 3 * 4 + 2 + 6);
    // Orientation 6 is in the file and the state is still None: without the want, None means "not
    // looked for" as well as "not there".
    EXPECT_EQ(facts.OrientationState, TOrientationState::None);
    EXPECT_EQ(facts.JfifXDpi, 0);
    EXPECT_TRUE(facts.IccPieces.empty());
}

TEST(WalkJpeg, CollectsDensityOrientationDateAndProfile) {
    const std::string profile = Profile(300, "RGB ");
    // The second piece of the profile is stored first, and the pieces have different lengths, 200
    // and 100 bytes. The chain ends with the frame header, and the walk is accepted all the same:
    // it needs nothing that comes after it.
    const auto bytes = JpegBytes()
                           .Soi()
                           .Segment(0xFFE0, JfifBody(2, 100, 50))
                           .Segment(0xFFE1, ExifBody({.orientation = 8,
                                                      .xResolution = 240,
                                                      .yResolution = 120,
                                                      .unit = 2,
                                                      .date = "2023:07:14 09:30:00",
                                                      .little = true}))
                           .Segment(0xFFE2, IccBody(2, 2, std::string_view(profile).substr(100)))
                           .Segment(0xFFE2, IccBody(1, 2, std::string_view(profile).substr(0, 100)))
                           .Segment(0xFFEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2})
                           .Sof(0xC2, 40, 60, 3)
                           .Bytes();
    TMemoryReader reader(std::as_bytes(std::span(bytes)));
    TJpegFacts facts;
    ASSERT_EQ(WalkJpeg(reader, AllWants(), facts), TProbeOutcome::Accepted);
    EXPECT_EQ(facts.OrientationState, TOrientationState::Valid);
    EXPECT_EQ(facts.Orientation, 8);
    EXPECT_NEAR(facts.JfifXDpi, 254, 1e-9); // 100 per cm
    EXPECT_NEAR(facts.JfifYDpi, 127, 1e-9);
    EXPECT_NEAR(facts.ExifXDpi, 240, 1e-9);
    EXPECT_NEAR(facts.XDpi(), 254, 1e-9); // JFIF first
    EXPECT_EQ(facts.DateTimeOriginal, "2023:07:14 09:30:00");
    EXPECT_TRUE(facts.Adobe);
    EXPECT_EQ(facts.AdobeTransform, 2);
    // The pieces come back in the order of their sequence numbers, not in that of the file. They
    // are positions and lengths, so the profile has to be cut out of the same bytes that were
    // walked.
    const std::vector<TIccPiece> pieces = facts.ProfilePieces();
    ASSERT_EQ(pieces.size(), 2u);
    std::string joined;
    for (const TIccPiece& piece : pieces) {
        joined.append(reinterpret_cast<const char*>(bytes.data()) + piece.Offset, piece.Length);
    }
    EXPECT_EQ(joined, profile);
}

// What one APP1 segment has to give. The orientation is 0 in each row whose state is not Valid, so
// a caller cannot take a leftover number for a turn.
struct OrientationCase {
    const char* name;
    std::vector<uint8_t> app1; // empty: no APP1
    TOrientationState state;
    uint8_t orientation;
};

TEST(WalkJpeg, OrientationValidMissingOrInvalid) {
    std::vector<uint8_t> cutShort = ExifBody({.orientation = 3});
    cutShort.resize(14); // the IFD0 count, but not its entries
    // The rows keep two answers apart. Invalid is an EXIF block that is broken or whose value is
    // outside 1 to 8; None is a block without the tag, no block, or an APP1 segment of another
    // kind such as XMP. The document tests expect a different warning for each.
    const OrientationCase cases[] = {
        {"BigEndian6", ExifBody({.orientation = 6}), TOrientationState::Valid, 6},
        {"LittleEndian7", ExifBody({.orientation = 7, .little = true}), TOrientationState::Valid,
         7},
        {"LongBigEndian6", ExifBody({.orientation = 6, .orientationLong = true}),
         TOrientationState::Valid, 6},
        {"LongLittleEndian8", ExifBody({.orientation = 8, .orientationLong = true, .little = true}),
         TOrientationState::Valid, 8},
        {"LongNine", ExifBody({.orientation = 9, .orientationLong = true}),
         TOrientationState::Invalid, 0},
        {"Zero", ExifBody({.orientation = 0}), TOrientationState::Invalid, 0},
        {"Nine", ExifBody({.orientation = 9}), TOrientationState::Invalid, 0},
        {"BrokenBlock", cutShort, TOrientationState::Invalid, 0},
        {"NoTiffHeader",
         {'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 0, 42},
         TOrientationState::Invalid,
         0},
        {"ExifWithoutOrientation", ExifBody({.xResolution = 72}), TOrientationState::None, 0},
        {"NoExif", {}, TOrientationState::None, 0},
        {"XmpIsNotExif", {'h', 't', 't', 'p', ':', '/', '/'}, TOrientationState::None, 0},
    };
    for (const OrientationCase& c : cases) {
        // A named variable, because the reader gets a span of the builder's bytes and the walk
        // runs in a later statement.
        JpegBytes jpeg;
        jpeg.Soi();
        // An empty body stands for "no segment": an APP1 segment without any content would be a
        // different case.
        if (!c.app1.empty()) {
            jpeg.Segment(0xFFE1, c.app1);
        }
        jpeg.Sof(0xC0, 4, 4, 3);
        TMemoryReader reader(std::as_bytes(std::span(jpeg.Bytes())));
        TJpegFacts facts;
        // A bad orientation must not cost the picture its place: the walk accepts the file and
        // leaves the judgement to the state.
        ASSERT_EQ(WalkJpeg(reader, AllWants(), facts), TProbeOutcome::Accepted) << c.name;
        EXPECT_EQ(facts.OrientationState, c.state) << c.name;
        EXPECT_EQ(facts.Orientation, c.orientation) << c.name;
    }
}

// The first EXIF block counts for every fact: a later one neither adds an orientation
// the first lacks nor replaces its resolution or date.
TEST(WalkJpeg, FirstExifBlockCountsForEveryFact) {
    // The first block lacks an orientation on purpose. Facts gathered block by block would give 6
    // from the second one; with the first block deciding, the answer is None even though a later
    // orientation is valid.
    const std::vector<uint8_t> bytes =
        JpegBytes()
            .Soi()
            .Segment(0xFFE1, ExifBody({.xResolution = 100,
                                       .yResolution = 100,
                                       .unit = 2,
                                       .date = "2020:01:01 00:00:00"}))
            .Segment(0xFFE1, ExifBody({.orientation = 6,
                                       .xResolution = 300,
                                       .yResolution = 300,
                                       .unit = 2,
                                       .date = "2021:01:01 00:00:00"}))
            .Sof(0xC0, 4, 4, 3)
            .Bytes();
    TMemoryReader reader(std::as_bytes(std::span(bytes)));
    TJpegFacts facts;
    ASSERT_EQ(WalkJpeg(reader, AllWants(), facts), TProbeOutcome::Accepted);
    EXPECT_EQ(facts.OrientationState, TOrientationState::None);
    EXPECT_EQ(facts.ExifXDpi, 100);
    EXPECT_EQ(facts.DateTimeOriginal, "2020:01:01 00:00:00");
}

// The rows give the order of the sources: a JFIF density with a unit comes first, then EXIF's,
// else 0 for none. Units 0 in JFIF is only a pixel shape and does not hide EXIF. 118.11 dots per
// centimetre are 118.11 * 2.54 = 299.9994 per inch.
TEST(WalkJpeg, ResolutionFromJfifElseExif) {
    const struct {
        const char* name;
        std::vector<uint8_t> app0;
        ExifFields exif;
        double xDpi;
        double yDpi;
    } cases[] = {
        {"JfifDpi", JfifBody(1, 300, 300), {}, 300, 300},
        {"JfifAspectOnlyFallsToExif",
         JfifBody(0, 1, 1),
         {.xResolution = 200, .yResolution = 100},
         200,
         100},
        {"ExifCentimetres",
         {},
         {.xResolution = 118.11, .yResolution = 118.11, .unit = 3},
         299.9994,
         299.9994},
        {"ExifWithoutAbsoluteUnit", {}, {.xResolution = 300, .yResolution = 300, .unit = 1}, 0, 0},
        {"NeitherGiven", {}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        JpegBytes jpeg;
        jpeg.Soi();
        if (!c.app0.empty()) {
            jpeg.Segment(0xFFE0, c.app0);
        }
        // The EXIF segment is written in each row, also with no field set; it is then a directory
        // of no entries, which has to be read as "no resolution" and not as an error. JFIF goes
        // first when it is there.
        jpeg.Segment(0xFFE1, ExifBody(c.exif)).Sof(0xC0, 4, 4, 3);
        TMemoryReader reader(std::as_bytes(std::span(jpeg.Bytes())));
        TJpegFacts facts;
        ASSERT_EQ(WalkJpeg(reader, AllWants(), facts), TProbeOutcome::Accepted) << c.name;
        EXPECT_NEAR(facts.XDpi(), c.xDpi, 1e-3) << c.name;
        EXPECT_NEAR(facts.YDpi(), c.yDpi, 1e-3) << c.name;
    }
}

TEST(WalkJpeg, ProfileLeftOutUnlessCompleteAndFitting) {
    const std::string rgb = Profile(80, "RGB ");
    // A view of the string itself. Calling substr on the string would give a temporary, and a view
    // of that would point to freed memory once the line is done.
    const std::string_view first = std::string_view(rgb).substr(0, 40);
    const std::string_view second = std::string_view(rgb).substr(40);
    // Each refused row breaks one rule. "PieceTwice" has the 80 bytes that the header declares, so
    // its length looks right and only the repeated number gives it away; "ShorterThanDeclared" has
    // a good number and 40 of its 80 bytes.
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> pieces;
        uint8_t components;
        bool kept;
    } cases[] = {
        {"Whole", {IccBody(1, 1, rgb)}, 3, true},
        {"TwoInOrder", {IccBody(1, 2, first), IccBody(2, 2, second)}, 3, true},
        {"GreyPictureRgbProfile", {IccBody(1, 1, rgb)}, 1, false},
        {"CmykPictureRgbProfile", {IccBody(1, 1, rgb)}, 4, false},
        {"PieceMissing", {IccBody(1, 2, first)}, 3, false},
        {"PieceTwice", {IccBody(1, 2, first), IccBody(1, 2, first)}, 3, false},
        {"CountsDisagree", {IccBody(1, 2, first), IccBody(2, 3, second)}, 3, false},
        {"SequenceZero", {IccBody(0, 1, rgb)}, 3, false},
        {"ShorterThanDeclared", {IccBody(1, 1, first)}, 3, false},
        // The header is judged on the joined pieces: a first piece shorter than the header
        // keeps a good profile.
        {"FirstPieceOfTenBytes",
         {IccBody(1, 2, std::string_view(rgb).substr(0, 10)),
          IccBody(2, 2, std::string_view(rgb).substr(10))},
         3,
         true},
        {"NoProfileSignature", {IccBody(1, 1, Profile(80, "RGB ", 2, 1, "junk"))}, 3, false},
        {"VersionFour", {IccBody(1, 1, Profile(80, "RGB ", 4, 3))}, 3, true},
        {"VersionFive", {IccBody(1, 1, Profile(80, "RGB ", 5, 0))}, 3, false},
        {"GreyProfile", {IccBody(1, 1, Profile(80, "GRAY"))}, 1, true},
        {"CmykProfile", {IccBody(1, 1, Profile(80, "CMYK"))}, 4, true},
        {"LabProfile", {IccBody(1, 1, Profile(80, "Lab "))}, 3, false},
        {"TooShortForAHeader",
         {IccBody(1, 1,
                  std::string_view("\0\0\0\x10"
                                   "abcdefghijkl",
                                   16))},
         3,
         false},
    };
    for (const auto& c : cases) {
        JpegBytes jpeg;
        jpeg.Soi();
        for (const auto& piece : c.pieces) {
            jpeg.Segment(0xFFE2, piece);
        }
        // The number of components says which colour space the profile has to name: 1 goes with
        // GRAY, 3 with RGB and 4 with CMYK.
        jpeg.Sof(0xC0, 4, 4, c.components);
        TMemoryReader reader(std::as_bytes(std::span(jpeg.Bytes())));
        TJpegFacts facts;
        ASSERT_EQ(WalkJpeg(reader, AllWants(), facts), TProbeOutcome::Accepted) << c.name;
        // A profile that does not fit is dropped as a whole while the picture stays accepted, so
        // the check is on the pieces and not on the outcome.
        EXPECT_EQ(!facts.ProfilePieces().empty(), c.kept) << c.name;
    }
}

TEST(WalkJpeg, PrecisionAndComponentsTellTheOutcome) {
    const struct {
        uint8_t precision;
        uint8_t components;
        bool grey;
        TProbeOutcome outcome;
    } cases[] = {
        {8, 3, false, TProbeOutcome::Accepted},   {8, 4, false, TProbeOutcome::Accepted},
        {8, 1, false, TProbeOutcome::Components}, {8, 1, true, TProbeOutcome::Accepted},
        {8, 2, true, TProbeOutcome::Components},  {12, 3, false, TProbeOutcome::Precision},
        {12, 1, true, TProbeOutcome::Precision},  {16, 4, false, TProbeOutcome::Precision},
    };
    // One component is refused unless grey is wanted, and two are refused even then. The precision
    // is recorded for a refused picture as well, as a message such as "12-bit samples" needs it.
    for (const auto& c : cases) {
        const auto bytes = JpegBytes().Soi().Sof(0xC2, 5, 6, c.components, c.precision).Bytes();
        TMemoryReader reader(std::as_bytes(std::span(bytes)));
        TJpegFacts facts;
        EXPECT_EQ(WalkJpeg(reader, {.Grey = c.grey}, facts), c.outcome)
            << int(c.precision) << "-bit, " << int(c.components) << " components";
        EXPECT_EQ(facts.Precision, c.precision);
    }
}

// --- Documents with options -------------------------------------------------------------

// Records the warnings a run gives.
class TWarnings final : public TPdfProgress {
  public:
    // Progress is ignored and a stop is never asked for, so the runs go to their end and the
    // warnings are their only trace here.
    void PageDone(int32_t, int32_t, int64_t, int64_t) override {}
    bool StopRequested() override { return false; }
    void EntryWarning(int32_t index, TPdfWarning warning) override {
        // Kept in the order of arrival, which lets a test compare the whole list: a missing,
        // doubled or misplaced warning fails it. The index is the picture's place in the input,
        // counted from 0.
        seen.emplace_back(index, warning);
    }
    std::vector<std::pair<int32_t, TPdfWarning>> seen;
};

class PageOptions : public TempDirTest {
  protected:
    std::string Jpeg(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = Path(name);
        WriteBytes(path, bytes);
        return path;
    }
    // A 60 x 40 picture with these segments before its frame header.
    static std::vector<uint8_t>
    Shot(std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> segments,
         uint8_t components = 3, uint16_t width = 60, uint16_t height = 40) {
        // The parameters are width before height, but the frame header takes the height first, as
        // JPEG stores it, so the two are swapped in the call below. Padding makes the files large
        // enough to hold more than their headers.
        JpegBytes jpeg;
        jpeg.Soi();
        for (const auto& [marker, body] : segments) {
            jpeg.Segment(marker, body);
        }
        return jpeg.Sof(0xC0, height, width, components).Eoi().PadTo(200).Bytes();
    }
    // Builds the expected file without the writer. The pictures are read back from disk, so the
    // model holds the bytes the writer was given; paths and frames have to be in the same order.
    // Their sizes are needed before the text is joined, because the positions in the file depend
    // on them.
    static std::string Model(const std::vector<std::string>& paths,
                             const std::vector<TJpegFrameInfo>& frames,
                             std::vector<documentmodel::TPageText> pages = {},
                             const documentmodel::TExtras& extras = {}) {
        std::vector<std::string> images;
        std::vector<int64_t> sizes;
        for (const std::string& path : paths) {
            images.push_back(ReadText(path));
            sizes.push_back(static_cast<int64_t>(images.back().size()));
        }
        return documentmodel::Layout(frames, sizes, std::move(pages), extras).Assemble(images);
    }
    // The lines are inserted as they are, so each has to end with its own newline, as "/Rotate
    // 90\n" does. The matrix text may begin with other operators: the filled paper puts its clip
    // there, which then takes effect before the image is drawn.
    static documentmodel::TPageText
    Page(const std::string& box, const std::string& lines, const std::string& matrix,
         const std::string& colourSpace = "/ColorSpace /DeviceRGB\n") {
        return {box, lines, "q\n" + matrix + " cm\n/Im0 Do\nQ\n", colourSpace};
    }
};

TEST_F(PageOptions, DefaultOptionsIgnoreEverySegment) {
    const std::string profile = Profile(64, "RGB ");
    // The first picture carries a density, an orientation with a date, and a profile: something
    // for each option that reads a segment. With the defaults none of it may show in the document
    // or in a warning.
    const std::vector<std::string> images = {
        Jpeg("a.jpg", Shot({{0xFFE0, JfifBody(1, 300, 300)},
                            {0xFFE1, ExifBody({.orientation = 6, .date = "2020:01:02 03:04:05"})},
                            {0xFFE2, IccBody(1, 1, profile)}})),
        Jpeg("cmyk.jpg", Shot({}, 4)),
    };
    const std::string out = Path("out.pdf");
    TWarnings warnings;
    // The options are passed explicitly here and left out in the second run below, so the
    // comparison of the two files also holds the short form to the same defaults.
    ASSERT_EQ(CreatePdfFromImages(images, out, TPdfOptions{}, &warnings), PdfWritten);
    EXPECT_EQ(ReadText(out), Model(images, {{false, 60, 40}, {true, 60, 40}}));
    EXPECT_TRUE(warnings.seen.empty());
    // The same input gives the same bytes, and the thin form the same document.
    const std::string again = Path("again.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, again), PdfWritten);
    EXPECT_EQ(ReadText(again), ReadText(out));
}

TEST_F(PageOptions, EveryOrientationTurnsOrMirrorsItsPage) {
    std::vector<std::string> images;
    std::vector<TJpegFrameInfo> frames;
    // /Rotate can turn a page but not mirror it. Orientations 3, 6 and 8 therefore keep the plain
    // matrix and get a turn, while 2, 4, 5 and 7 are drawn by their matrix alone. 5 and 7 also
    // swap the sides of the box, which no turn does for them.
    for (int o = 1; o <= 8; ++o) {
        images.push_back(
            Jpeg("o" + std::to_string(o) + ".jpg", Shot({{0xFFE1, ExifBody({.orientation = o})}})));
        frames.push_back({false, 60, 40});
    }
    TPdfOptions options;
    options.AutoOrient = true;
    const std::string out = Path("out.pdf");
    TWarnings warnings;
    ASSERT_EQ(CreatePdfFromImages(images, out, options, &warnings), PdfWritten);
    EXPECT_EQ(ReadText(out), Model(images, frames,
                                   {
                                       Page("60 40", "", "60 0 0 40 0 0"),
                                       Page("60 40", "", "-60 0 0 40 60 0"),
                                       Page("60 40", "/Rotate 180\n", "60 0 0 40 0 0"),
                                       Page("60 40", "", "60 0 0 -40 0 40"),
                                       Page("40 60", "", "0 -60 -40 0 40 60"),
                                       Page("60 40", "/Rotate 90\n", "60 0 0 40 0 0"),
                                       Page("40 60", "", "0 60 40 0 0 0"),
                                       Page("60 40", "/Rotate 270\n", "60 0 0 40 0 0"),
                                   }));
    EXPECT_TRUE(warnings.seen.empty());
}

TEST_F(PageOptions, MissingAndInvalidOrientationsAreToldAndLeftAlone) {
    const std::vector<std::string> images = {
        Jpeg("none.jpg", Shot({})),
        Jpeg("zero.jpg", Shot({{0xFFE1, ExifBody({.orientation = 0})}})),
        Jpeg("six.jpg", Shot({{0xFFE1, ExifBody({.orientation = 6})}})),
        Jpeg("twelve.jpg", Shot({{0xFFE1, ExifBody({.orientation = 12})}})),
    };
    TPdfOptions options;
    options.AutoOrient = true;
    const std::string out = Path("out.pdf");
    TWarnings warnings;
    ASSERT_EQ(CreatePdfFromImages(images, out, options, &warnings), PdfWritten);
    using W = TPdfWarning;
    // The valid picture at place 2 gives no warning, so the indexes jump from 1 to 3. That also
    // shows that they count pictures and not warnings.
    EXPECT_EQ(warnings.seen, (std::vector<std::pair<int32_t, W>>{
                                 {0, W::NoOrientation},
                                 {1, W::InvalidOrientation},
                                 {3, W::InvalidOrientation},
                             }));
    const auto plain = Page("60 40", "", "60 0 0 40 0 0");
    EXPECT_EQ(ReadText(out),
              Model(images, std::vector<TJpegFrameInfo>(4, {false, 60, 40}),
                    {plain, plain, Page("60 40", "/Rotate 90\n", "60 0 0 40 0 0"), plain}));
}

TEST_F(PageOptions, GreyIsRejectedUnlessAskedFor) {
    const std::vector<std::string> images = {Jpeg("rgb.jpg", Shot({})),
                                             Jpeg("grey.jpg", Shot({}, 1))};
    const std::string out = Path("out.pdf");
    // The answer 1 is the place of the refused picture, counted from 0, as Entry gives it in the
    // test of 12-bit samples. The good picture before it does not lead to a partial file.
    EXPECT_EQ(CreatePdfFromImages(images, out, TPdfOptions{}), 1);
    EXPECT_FALSE(fs::exists(out));
    TPdfOptions options;
    options.AcceptGrey = true;
    ASSERT_EQ(CreatePdfFromImages(images, out, options), PdfWritten);
    // A grey page differs in two places, its colour space and its procedure set, where a colour
    // page names another image kind. The frame entry of the model only tells CMYK from the rest,
    // so both have to be set here.
    auto grey = Page("60 40", "", "60 0 0 40 0 0", "/ColorSpace /DeviceGray\n");
    grey.procSet = "/ImageB";
    EXPECT_EQ(ReadText(out), Model(images, {{false, 60, 40}, {false, 60, 40}},
                                   {Page("60 40", "", "60 0 0 40 0 0"), grey}));
}

TEST_F(PageOptions, TwelveBitPictureIsRejectedWithEveryOption) {
    const std::vector<std::string> images = {
        Jpeg("ok.jpg", Shot({})),
        Jpeg("deep.jpg", JpegBytes().Soi().Sof(0xC0, 40, 60, 3, 12).Eoi().PadTo(200).Bytes())};
    TPdfOptions options;
    options.AcceptGrey = true;
    options.AutoOrient = true;
    options.ColourProfiles = true;
    const std::string out = Path("out.pdf");
    // Run with the defaults and with options that widen what is accepted: AcceptGrey loosens the
    // rule on components, not the one on precision.
    EXPECT_EQ(CreatePdfFromImages(images, out, TPdfOptions{}), 1);
    EXPECT_EQ(CreatePdfFromImages(images, out, options), 1);
    EXPECT_FALSE(fs::exists(out));
    // The same refusal through the other entry point, which tells the kind, the place and the text
    // apart where the plain call returns one number.
    const TConversionOutcome outcome = Convert(images, TDestination::File(out), options);
    EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(outcome.Entry, 1);
    EXPECT_EQ(Describe(outcome), "12-bit samples; only 8-bit JPEGs can be placed");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PageOptions, ProfilesBecomeIccBasedColourSpaces) {
    const std::string rgb = Profile(90, "RGB ");
    const std::string cmyk = Profile(50, "CMYK");
    const std::vector<std::string> images = {
        // Pieces stored out of order are joined in their sequence.
        Jpeg("rgb.jpg", Shot({{0xFFE2, IccBody(2, 2, std::string_view(rgb).substr(30))},
                              {0xFFE2, IccBody(1, 2, std::string_view(rgb).substr(0, 30))}})),
        Jpeg("plain.jpg", Shot({})),
        Jpeg("misfit.jpg", Shot({{0xFFE2, IccBody(1, 1, rgb)}}, 4)),
        Jpeg("cmyk.jpg", Shot({{0xFFE2, IccBody(1, 1, cmyk)}}, 4)),
    };
    TPdfOptions options;
    options.ColourProfiles = true;
    const std::string out = Path("out.pdf");
    TWarnings warnings;
    ASSERT_EQ(CreatePdfFromImages(images, out, options, &warnings), PdfWritten);
    // Only the misfit is told, an RGB profile in a CMYK picture. A picture that has no profile is
    // an ordinary case and gives no warning.
    EXPECT_EQ(warnings.seen,
              (std::vector<std::pair<int32_t, TPdfWarning>>{{2, TPdfWarning::ProfileLeftOut}}));
    // Four pages: profiles are objects 15 and 16.
    const std::string matrix = "60 0 0 40 0 0";
    documentmodel::TExtras extras;
    extras.header = "%PDF-1.3\n";
    // Each profile goes with its number of components. Their objects follow those of the pages,
    // and the numbers in this file fit two objects plus three for a page: four pages take 1 to 14,
    // so the profiles are 15 and 16.
    extras.profiles = {{3, rgb}, {4, cmyk}};
    EXPECT_EQ(
        ReadText(out),
        Model(images, {{false, 60, 40}, {false, 60, 40}, {true, 60, 40}, {true, 60, 40}},
              {Page("60 40", "", matrix, "/ColorSpace [/ICCBased 15 0 R]\n"),
               Page("60 40", "", matrix),
               Page("60 40", "", matrix, "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"),
               Page("60 40", "", matrix,
                    "/ColorSpace [/ICCBased 16 0 R]\n/Decode[1 0 1 0 1 0 1 0]\n")},
              extras));
}

// A version 4 profile raises the header to the PDF version that names its ICC version.
TEST_F(PageOptions, VersionFourProfileRaisesTheHeader) {
    // One row for each step of the header: ICC 4.0 gives PDF 1.5, 4.1 gives 1.6 and 4.2 gives 1.7.
    // The row for 4.4 shows that a later minor version stays at 1.7.
    const struct {
        int minor;
        const char* header;
    } cases[] = {{0, "%PDF-1.5\n"}, {1, "%PDF-1.6\n"}, {2, "%PDF-1.7\n"}, {4, "%PDF-1.7\n"}};
    for (const auto& c : cases) {
        const std::vector<std::string> images = {
            Jpeg("v4.jpg", Shot({{0xFFE2, IccBody(1, 1, Profile(90, "RGB ", 4, c.minor))}})),
            Jpeg("plain.jpg", Shot({}))};
        const std::string out = Path("out.pdf");
        ASSERT_EQ(CreatePdfFromImages(images, out, {.ColourProfiles = true}), PdfWritten);
        EXPECT_TRUE(ReadText(out).starts_with(c.header)) << c.minor;
        // Two pages here, so the profile is object 2 + 3 * 2 + 1 = 9.
        EXPECT_NE(ReadText(out).find("/ColorSpace [/ICCBased 9 0 R]"), std::string::npos);
    }
}

// The profile is read again after every image is copied: a file changed by then fails the
// run as a changed image does, naming its entry, and leaves no output behind.
TEST_F(PageOptions, AProfileWhoseFileChangedMeanwhileFailsTheRun) {
    const std::string rgb = Profile(90, "RGB ");
    const std::vector<std::string> images = {Jpeg("plain.jpg", Shot({})),
                                             Jpeg("rgb.jpg", Shot({{0xFFE2, IccBody(1, 1, rgb)}}))};
    class TChangeAfterCopy final : public TPdfProgress {
      public:
        explicit TChangeAfterCopy(std::string path) : path(std::move(path)) {}
        void PageDone(int32_t pagesDone, int32_t pageCount, int64_t, int64_t) override {
            // Waits for the last page, when the images have been copied and the profile has yet to
            // be read. A change at an earlier page could be caught by the check on the images, and
            // the test would pass without reaching the profile.
            if (pagesDone == pageCount) {
                // Appending changes the length and leaves the profile's own bytes where they were,
                // so the run has to notice the changed file and not a damaged profile.
                WriteText(path, ReadText(path) + "more");
            }
        }
        bool StopRequested() override { return false; }
        void EntryFailed(int32_t index) override { failed = index; }
        std::string path;
        int32_t failed = -1;
    } observer(images[1]);
    TPdfOptions options;
    options.ColourProfiles = true;
    const std::string out = Path("out.pdf");
    EXPECT_EQ(CreatePdfFromImages(images, out, options, &observer), PdfFailedWriting);
    // The failure comes after the pages are done, yet it has to name the picture that the profile
    // came from, at place 1, and not the last step.
    EXPECT_EQ(observer.failed, 1);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PageOptions, DocumentInformationIsTheLastObject) {
    // The second picture has the older date, so a run that took the oldest one instead of the
    // first would be found out.
    const std::vector<std::string> images = {
        Jpeg("a.jpg", Shot({{0xFFE1, ExifBody({.date = "2021:03:04 05:06:07"})}})),
        Jpeg("b.jpg", Shot({{0xFFE1, ExifBody({.date = "1999:01:01 00:00:00"})}}))};
    const auto plain = Page("60 40", "", "60 0 0 40 0 0");
    const std::vector<TJpegFrameInfo> frames(2, {false, 60, 40});
    // A plain ASCII text is written in parentheses, with brackets and backslashes escaped; any
    // other becomes UTF-16 in hex after the mark FEFF. U+1F30A needs two units: 0x1F30A - 0x10000
    // = 0xF30A, whose upper ten bits 0x3C give D83C and whose lower ten 0x30A give DF0A.
    const struct {
        const char* name;
        TPdfOptions options;
        std::string info;
    } cases[] = {
        {"TextsEscapedAndInUtf16",
         {.Title = "Holiday (2024) \\ day 1",
          .Author = "Zo\xC3\xAB",
          .Subject = "Trip",
          .Keywords = "sea, \xF0\x9F\x8C\x8A",
          .CreationDate = "2024-05-06 07:08:09"},
         "/Title (Holiday \\(2024\\) \\\\ day 1)\n/Author <FEFF005A006F00EB>\n/Subject (Trip)\n"
         "/Keywords <FEFF007300650061002C0020D83CDF0A>\n/CreationDate (D:20240506070809)\n"},
        {"DateFromTheFirstPicture", {.DateFromExif = true}, "/CreationDate (D:20210304050607)\n"},
        {"GivenDateBeforeExif",
         {.CreationDate = "2000-01-01", .DateFromExif = true},
         "/CreationDate (D:20000101000000)\n"},
        {"BrokenUtf8BecomesReplacement", {.Title = "a\xFF"}, "/Title <FEFF0061FFFD>\n"},
        // Only the shortest form of a character is one: every byte of an overlong form, a
        // surrogate or a value above U+10FFFF is a U+FFFD of its own. Each limit from both
        // sides: U+0080, U+0800, U+10000 the first of their lengths; U+D7FF and U+E000 around
        // the surrogates; U+10FFFF the last.
        {"OverlongNul", {.Title = "a\xC0\x80"}, "/Title <FEFF0061FFFDFFFD>\n"},
        {"OverlongSlash", {.Title = "a\xC0\xAF"}, "/Title <FEFF0061FFFDFFFD>\n"},
        {"OverlongTwoBytes", {.Author = "a\xC1\xBF"}, "/Author <FEFF0061FFFDFFFD>\n"},
        {"ShortestTwoBytes", {.Author = "a\xC2\x80"}, "/Author <FEFF00610080>\n"},
        {"OverlongThreeBytes", {.Subject = "\xE0\x81\x81"}, "/Subject <FEFFFFFDFFFDFFFD>\n"},
        {"OverlongThreeBytesHighest", {.Subject = "\xE0\x9F\xBF"}, "/Subject <FEFFFFFDFFFDFFFD>\n"},
        {"ShortestThreeBytes", {.Subject = "\xE0\xA0\x80"}, "/Subject <FEFF0800>\n"},
        {"LastBeforeTheSurrogates", {.Keywords = "\xED\x9F\xBF"}, "/Keywords <FEFFD7FF>\n"},
        {"Surrogate", {.Keywords = "\xED\xA0\x80"}, "/Keywords <FEFFFFFDFFFDFFFD>\n"},
        {"LastSurrogate", {.Keywords = "\xED\xBF\xBF"}, "/Keywords <FEFFFFFDFFFDFFFD>\n"},
        {"FirstAfterTheSurrogates", {.Keywords = "\xEE\x80\x80"}, "/Keywords <FEFFE000>\n"},
        {"OverlongFourBytes", {.Title = "\xF0\x8F\xBF\xBF"}, "/Title <FEFFFFFDFFFDFFFDFFFD>\n"},
        {"ShortestFourBytes", {.Title = "\xF0\x90\x80\x80"}, "/Title <FEFFD800DC00>\n"},
        {"LastCharacter", {.Title = "\xF4\x8F\xBF\xBF"}, "/Title <FEFFDBFFDFFF>\n"},
        {"AboveTheLastCharacter", {.Title = "\xF4\x90\x80\x80"}, "/Title <FEFFFFFDFFFDFFFDFFFD>\n"},
        {"InvalidDateLeftOut", {.Author = "A", .CreationDate = "yesterday"}, "/Author (A)\n"},
    };
    // The whole file is compared and not just the dictionary, since the added object also changes
    // what follows it in the file. The row's name is the file's name too, so a failed case leaves
    // the other outputs untouched.
    for (const auto& c : cases) {
        const std::string out = Path(std::string(c.name) + ".pdf");
        ASSERT_EQ(CreatePdfFromImages(images, out, c.options), PdfWritten) << c.name;
        documentmodel::TExtras extras;
        extras.info = c.info;
        EXPECT_EQ(ReadText(out), Model(images, frames, {plain, plain}, extras)) << c.name;
    }
}

// --creationdate=exif: the date with the offset from UTC that the picture records
// (OffsetTimeOriginal), in the plain document and in PDF/A; without one (or one that is no
// offset, such as EXIF's blanks for "unknown"), the plain document's date has no zone and
// PDF/A's the local one (TZ, here UTC-05:00 in winter).
TEST_F(PageOptions, ExifDateKeepsTheOffsetThePictureRecords) {
    // Fixes the local zone, so the results do not depend on the machine. The rule starts summer
    // time on the second Sunday of March, which is the 14th in 2021; the 4th is still in winter,
    // five hours behind UTC. The object has to stay in scope while the conversions run.
    const TTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
    // An unusable offset gives the same result as none at all. The limits are tried from both
    // sides: +23:59 is kept, while +24:00 and +01:60 are dropped. When it is dropped, the date
    // itself still stands.
    const struct {
        const char* name;
        std::string offset;
        const char* plain;   // the information dictionary's date
        const char* archive; // PDF/A's, and its XMP form
        const char* xmp;
    } cases[] = {
        {"EastOfUtc", "+02:00", "D:20210304050607+02'00'", "D:20210304050607+02'00'",
         "2021-03-04T05:06:07+02:00"},
        {"WestOfUtcWithMinutes", "-03:30", "D:20210304050607-03'30'", "D:20210304050607-03'30'",
         "2021-03-04T05:06:07-03:30"},
        {"Utc", "+00:00", "D:20210304050607+00'00'", "D:20210304050607+00'00'",
         "2021-03-04T05:06:07+00:00"},
        {"LargestOffset", "+23:59", "D:20210304050607+23'59'", "D:20210304050607+23'59'",
         "2021-03-04T05:06:07+23:59"},
        {"NoOffset", "", "D:20210304050607", "D:20210304050607-05'00'",
         "2021-03-04T05:06:07-05:00"},
        {"BlanksForUnknown", "   :  ", "D:20210304050607", "D:20210304050607-05'00'",
         "2021-03-04T05:06:07-05:00"},
        {"HoursOutOfRange", "+24:00", "D:20210304050607", "D:20210304050607-05'00'",
         "2021-03-04T05:06:07-05:00"},
        {"MinutesOutOfRange", "+01:60", "D:20210304050607", "D:20210304050607-05'00'",
         "2021-03-04T05:06:07-05:00"},
        {"NoSign", "002:00", "D:20210304050607", "D:20210304050607-05'00'",
         "2021-03-04T05:06:07-05:00"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> images = {
            Jpeg("a.jpg",
                 Shot({{0xFFE1, ExifBody({.date = "2021:03:04 05:06:07", .offset = c.offset})}}))};
        const std::string out = Path(std::string(c.name) + ".pdf");
        ASSERT_TRUE(Convert(images, TDestination::File(out), {.DateFromExif = true}).Written());
        // Read before the next conversion, which writes its PDF/A form to the same path.
        const std::string plain = ReadText(out);
        EXPECT_NE(plain.find("/CreationDate (" + std::string(c.plain) + ")\n"), std::string::npos)
            << c.name << "\n"
            << plain;
        TPdfOptions archive;
        archive.DateFromExif = true;
        archive.PdfA = true;
        ASSERT_TRUE(Convert(images, TDestination::File(out), archive).Written()) << c.name;
        const std::string pdf = ReadText(out);
        EXPECT_NE(pdf.find("/CreationDate (" + std::string(c.archive) + ")\n"), std::string::npos)
            << c.name;
        // PDF/A carries the date twice, in the information dictionary and in the XMP metadata, in
        // two notations. Both have to name the same moment, zone included.
        EXPECT_NE(pdf.find("<xmp:CreateDate>" + std::string(c.xmp) + "</xmp:CreateDate>"),
                  std::string::npos)
            << c.name;
    }
    // A date given on the command line keeps its own rule: no zone in the plain document.
    const std::vector<std::string> images = {Jpeg(
        "b.jpg", Shot({{0xFFE1, ExifBody({.date = "2021:03:04 05:06:07", .offset = "+02:00"})}}))};
    const std::string out = Path("given.pdf");
    // The given date wins over EXIF's, and the picture's +02:00 must not be attached to it: that
    // offset belongs to the moment of the photograph.
    ASSERT_TRUE(Convert(images, TDestination::File(out),
                        {.CreationDate = "2000-01-01", .DateFromExif = true})
                    .Written());
    EXPECT_NE(ReadText(out).find("/CreationDate (D:20000101000000)\n"), std::string::npos);
}

// An EXIF date that is no calendar date is left out with a warning; EXIF's date of blanks
// ("unknown") is no date and no warning.
TEST_F(PageOptions, InvalidExifDateIsLeftOutWithAWarning) {
    // The three dates have EXIF's form and length. 31 February and month 13 name values that do
    // not exist, while the blanks name none, and only the former is worth a warning.
    const struct {
        const char* date;
        bool warned;
    } cases[] = {{"2023:02:31 10:00:00", true},
                 {"2023:13:01 10:00:00", true},
                 {"    :  :     :  :  ", false}};
    for (const auto& c : cases) {
        const std::vector<std::string> images = {
            Jpeg("a.jpg", Shot({{0xFFE1, ExifBody({.date = c.date})}}))};
        const std::string out = Path("out.pdf");
        const TConversionOutcome outcome =
            Convert(images, TDestination::File(out), {.DateFromExif = true});
        ASSERT_TRUE(outcome.Written()) << c.date;
        EXPECT_EQ(ReadText(out).find("/CreationDate"), std::string::npos) << c.date;
        EXPECT_EQ(outcome.Warnings.size(), c.warned ? 1u : 0u) << c.date;
        if (c.warned) {
            EXPECT_EQ(outcome.Warnings[0].Entry, 0);
            EXPECT_EQ(outcome.Warnings[0].Warning, TPdfWarning::InvalidDate);
        }
    }
}

// A resolution that would make a page side below 3 points counts as none: the page is one
// pixel per point, with a warning; one that leaves 3 points is taken.
TEST_F(PageOptions, ResolutionThatMakesATinyPageCountsAsNone) {
    // At 4000000 dots per inch 60 pixels are 60 * 72 / 4000000 = 0.00108 points, and that one side
    // is enough to drop both resolutions. The second picture lies exactly on the limit: 60 * 72 /
    // 1440 = 3 and 40 * 72 / 960 = 3.
    const std::vector<std::string> images = {
        Jpeg("tiny.jpg",
             Shot({{0xFFE1, ExifBody({.xResolution = 4000000, .yResolution = 72, .unit = 2})}})),
        Jpeg("small.jpg", Shot({{0xFFE0, JfifBody(1, 1440, 960)}}))};
    const std::string out = Path("out.pdf");
    const TConversionOutcome outcome =
        Convert(images, TDestination::File(out), {.PageSize = TPageSize::Resolution});
    ASSERT_TRUE(outcome.Written());
    ASSERT_EQ(outcome.Warnings.size(), 1u);
    EXPECT_EQ(outcome.Warnings[0].Entry, 0);
    EXPECT_EQ(outcome.Warnings[0].Warning, TPdfWarning::ResolutionIgnored);
    const std::string doc = ReadText(out);
    EXPECT_NE(doc.find("/MediaBox [ 0 0 60 40 ]"), std::string::npos) << doc;
    EXPECT_NE(doc.find("/MediaBox [ 0 0 3 3 ]"), std::string::npos) << doc;

    // The same for a resolution asked for; a picture of one pixel gets its one unit (a page
    // that small only because the picture is).
    const std::vector<std::string> dotted = {
        images[1], Jpeg("dot.jpg", Shot({}, 3, /*width=*/1, /*height=*/1))};
    // At a million dots per inch 60 pixels are 0.00432 points, so the first page falls back to 60
    // x 40. The single pixel falls back too and stays at 1 x 1, below 3 points: the limit guards
    // against a resolution and does not enlarge a small picture.
    const TConversionOutcome byDpi =
        Convert(dotted, TDestination::File(out), {.PageSize = TPageSize::Dpi, .Dpi = 1e6});
    ASSERT_TRUE(byDpi.Written());
    ASSERT_EQ(byDpi.Warnings.size(), 2u);
    EXPECT_EQ(byDpi.Warnings[0].Entry, 0);
    EXPECT_EQ(byDpi.Warnings[0].Warning, TPdfWarning::ResolutionIgnored);
    EXPECT_EQ(byDpi.Warnings[1].Entry, 1);
    const std::string dots = ReadText(out);
    EXPECT_NE(dots.find("/MediaBox [ 0 0 60 40 ]"), std::string::npos) << dots;
    EXPECT_NE(dots.find("/MediaBox [ 0 0 1 1 ]"), std::string::npos) << dots;
}

TEST(CheckPdfOptions, RulesBetweenTheOptions) {
    // An empty reason means that the options are accepted. Each rule applies only with the page
    // size it belongs to, so a margin of 1000 without a paper passes. With one, it counts twice: a
    // width of 21 and a margin of 10 leave 21 - 20 = 1 point, which is just enough, and 20.5
    // leaves half a point.
    const struct {
        const char* name;
        TPdfOptions options;
        const char* why;
    } cases[] = {
        {"Default", {}, ""},
        {"A4", {.PageSize = TPageSize::Paper, .PaperWidth = 595, .PaperHeight = 842}, ""},
        {"SmallestPaper", {.PageSize = TPageSize::Paper, .PaperWidth = 3, .PaperHeight = 3}, ""},
        {"PaperTooSmall",
         {.PageSize = TPageSize::Paper, .PaperWidth = 2.9, .PaperHeight = 100},
         "the paper's sides must be at least 3 points"},
        {"NoPaper", {.PageSize = TPageSize::Paper}, "the paper's sides must be at least 3 points"},
        {"PaperTooLarge",
         {.PageSize = TPageSize::Paper, .PaperWidth = 14400.5, .PaperHeight = 100},
         "the paper's sides must be at most 200 inches"},
        {"MarginLeavesOnePoint",
         {.PageSize = TPageSize::Paper, .PaperWidth = 21, .PaperHeight = 100, .Margin = 10},
         ""},
        {"MarginLeavesLess",
         {.PageSize = TPageSize::Paper, .PaperWidth = 20.5, .PaperHeight = 100, .Margin = 10},
         "the margin leaves less than 1 point for the picture"},
        {"NegativeMargin",
         {.PageSize = TPageSize::Paper, .PaperWidth = 100, .PaperHeight = 100, .Margin = -1},
         "the margin leaves less than 1 point for the picture"},
        {"MarginWithoutPaperIsIgnored", {.Margin = 1000}, ""},
        {"Dpi", {.PageSize = TPageSize::Dpi, .Dpi = 300}, ""},
        {"DpiTooLow",
         {.PageSize = TPageSize::Dpi, .Dpi = 0.5},
         "the resolution must be from 1 to 1000000 dots per inch"},
        {"DpiTooHigh",
         {.PageSize = TPageSize::Dpi, .Dpi = 1e7},
         "the resolution must be from 1 to 1000000 dots per inch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPdfOptions(c.options), c.why) << c.name;
    }
}

TEST_F(PageOptions, PageSizesReachThePageAndItsContent) {
    const std::vector<std::string> images = {
        Jpeg("scan.jpg", Shot({{0xFFE0, JfifBody(1, 144, 144)}})),
        Jpeg("photo.jpg", Shot({{0xFFE1, ExifBody({.orientation = 6})}})),
    };
    const std::vector<TJpegFrameInfo> frames(2, {false, 60, 40});
    // The orientation stays off here. The photo of orientation 6 is therefore not turned, and as
    // it names no resolution it keeps 60 x 40, while the scan at 144 dots per inch becomes 30 x
    // 20.
    TPdfOptions byResolution;
    byResolution.PageSize = TPageSize::Resolution;
    // The same numbers as in the geometry table, now followed into the file. Both pictures get a
    // box of 300 x 200 and the same clip; the photo differs only by its /Rotate line, since its
    // box is given before the turn.
    TPdfOptions onPaper;
    onPaper.AutoOrient = true;
    onPaper.PageSize = TPageSize::Paper;
    onPaper.PaperWidth = 200;
    onPaper.PaperHeight = 300;
    onPaper.Fit = TFit::Fill;
    onPaper.Margin = 10;
    const struct {
        const char* name;
        TPdfOptions options;
        std::vector<documentmodel::TPageText> pages;
    } cases[] = {
        {"Resolution",
         byResolution,
         {Page("30 20", "", "30 0 0 20 0 0"), Page("60 40", "", "60 0 0 40 0 0")}},
        {"FilledPaper",
         onPaper,
         {Page("300 200", "", "10 10 280 180 re W n\n280 0 0 186.6667 10 6.6667"),
          Page("300 200", "/Rotate 90\n", "10 10 280 180 re W n\n280 0 0 186.6667 10 6.6667")}},
    };
    for (const auto& c : cases) {
        const std::string out = Path(std::string(c.name) + ".pdf");
        ASSERT_EQ(CreatePdfFromImages(images, out, c.options), PdfWritten) << c.name;
        EXPECT_EQ(ReadText(out), Model(images, frames, c.pages)) << c.name;
    }
}

TEST_F(PageOptions, OnlyAPageBeyondTheLimitChangesTheDefaultDocument) {
    // 20000 pixels are more than 14400 units, so the unit is 2 and the box 10000 x 200. The small
    // second picture shows that the unit belongs to one page: its own page has no such line.
    const std::vector<std::string> images = {
        Jpeg("wide.jpg", TinyJpeg(20000, 400, false, 100)),
        Jpeg("small.jpg", TinyJpeg(640, 480, true, 100)),
    };
    const std::string out = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    const std::string doc = ReadText(out);
    documentmodel::TExtras extras;
    // /UserUnit exists since PDF 1.6, so one page beyond the limit raises the header of the whole
    // document.
    extras.header = "%PDF-1.6\n";
    EXPECT_EQ(doc, Model(images, {{false, 20000, 400}, {true, 640, 480}},
                         {Page("10000 200", "/UserUnit 2\n", "10000 0 0 200 0 0"),
                          Page("640 480", "", "640 0 0 480 0 0",
                               "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n")},
                         extras));
    // The plain model knows the rule too.
    EXPECT_EQ(doc, ModelDocument({{{false, 20000, 400}, ReadText(images[0])},
                                  {{true, 640, 480}, ReadText(images[1])}}));
}

} // namespace
