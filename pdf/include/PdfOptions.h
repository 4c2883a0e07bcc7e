// PdfOptions.h - how the writer lays out its pages and what it says of the document: the
// options struct whose defaults give the plain document (one pixel per unit, the picture as
// stored, no information dictionary), and the parsers a front end needs for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How large a page is.
enum class TPageSize : uint8_t {
    Pixels,     // one pixel per unit (the default)
    Resolution, // from the JPEG's own resolution: JFIF density, else EXIF X/Y resolution;
                // a picture without either keeps one pixel per unit
    Dpi,        // TPdfOptions::Dpi pixels per inch
    Paper,      // TPdfOptions::PaperWidth x PaperHeight, the picture placed by Fit and Margin
};

// How a picture is placed on a paper.
enum class TFit : uint8_t {
    Whole, // scaled to lie wholly inside the margin, centred
    Fill,  // scaled to cover the area inside the margin, centred, cut by its edges
};

// Which outline (bookmarks) the document carries.
enum class TBookmarks : uint8_t {
    None, // no outline (the default)
    File, // one item per entry, titled by its file's name without folder and extension
};

// How pages are numbered in a reader's page box (the document's page labels).
enum class TPageLabels : uint8_t {
    None,         // no labels: readers show 1, 2, 3 (the default)
    Decimal,      // 1, 2, 3
    Roman,        // i, ii, iii
    UpperRoman,   // I, II, III
    Letters,      // a to z, then aa to zz, ...
    UpperLetters, // A to Z, then AA to ZZ, ...
    File,         // each page labelled by its file's name without folder and extension
};

// The highest first number of page labels (a PDF integer).
constexpr int64_t MaxLabelStart = 2'147'483'647;

// The resolutions a front end offers for TPageSize::Dpi, in dots per inch: from one pixel an
// inch to pages far smaller than any paper.
constexpr double MinDpi = 1;
constexpr double MaxDpi = 1'000'000;

struct TPdfOptions {
    // Turns each page upright by its EXIF orientation (1 to 8): /Rotate for 3, 6 and 8, a
    // mirroring drawing for 2, 4, 5 and 7. A missing or invalid value leaves the page as it
    // is and is told to the observer (TPdfProgress::EntryWarning).
    bool AutoOrient = false;
    TPageSize PageSize = TPageSize::Pixels;
    double Dpi = 0; // TPageSize::Dpi: pixels per inch, at least 1 (else one pixel per unit)
    // TPageSize::Paper: the paper in points (1/72 inch), either way round. The page takes
    // the longer side across for a picture wider than tall, else the shorter.
    double PaperWidth = 0;
    double PaperHeight = 0;
    TFit Fit = TFit::Whole;
    double Margin = 0; // TPageSize::Paper: points on every side; less than half a side
    // Accepts one-component JPEGs, placed as DeviceGray (else they are rejected).
    bool AcceptGrey = false;
    // Places a JPEG's embedded ICC profile (its APP2 pieces in order) as its colour space.
    // A profile whose colour space does not match the picture's components, or whose pieces
    // do not add up, is left out and told to the observer.
    bool ColourProfiles = false;
    // Document information; an empty text is left out. Texts are UTF-8.
    std::string Title{};
    std::string Author{};
    std::string Subject{};
    std::string Keywords{};
    // The creation date as ParseDate accepts it; empty: none, or with DateFromExif the first
    // picture's EXIF DateTimeOriginal (none when it has none), with the offset from UTC the
    // picture records (OffsetTimeOriginal) when it has one.
    std::string CreationDate{};
    bool DateFromExif = false;
    // Leaves out each picture's metadata (EXIF, XMP, IPTC/Photoshop, comments, multi-picture
    // indexes and every other application segment but JFIF, ICC and Adobe) and whatever
    // follows its end-of-image marker (an attached video, a second picture). The kept
    // segments and the compressed data are copied unchanged, so the pixels are the same.
    // An entry whose segments cannot be followed to its end is rejected (the outcome's
    // reason SegmentsUnfollowable, Conversion.h).
    bool Strip = false;
    // Writes a PDF/A-2b document that keeps every JPEG as it is: an XMP packet mirroring the
    // document information, an sRGB output intent, a CMYK picture under its own embedded
    // profile. What PDF/A-2b does not allow is refused instead of written, with the outcome's
    // reason (Conversion.h).
    bool PdfA = false;
    // An outline, and whether the reader shows it when the document opens.
    TBookmarks Bookmarks = TBookmarks::None;
    bool ShowBookmarks = false; // with Bookmarks only
    // Page labels: the style, a text before each number (UTF-8) and the first page's number
    // (1 to MaxLabelStart). A prefix alone, with PageLabels None, labels no page. With File,
    // a page's label is the prefix and its file's name; the start is not used.
    TPageLabels PageLabels = TPageLabels::None;
    std::string LabelPrefix{};
    int64_t LabelStart = 1;
    // Takes PNG pictures as well as JPEGs, each told apart by its first bytes (never its name):
    // a PNG's pixel data is copied where a PDF can hold it as it is, else re-encoded without
    // loss and told to the observer (TPdfWarning). Off: every entry is checked as a JPEG, and a
    // PNG is "not a JPEG file".
    bool AnyFormat = false;
};

// What the writer tells its observer about an entry that it places all the same.
enum class TPdfWarning : uint8_t {
    NoOrientation,      // AutoOrient: no EXIF orientation; the page is left as stored
    InvalidOrientation, // AutoOrient: 0, above 8 or a broken EXIF block; left as stored
    ProfileLeftOut,     // ColourProfiles: the embedded profile does not fit; left out
    ResolutionIgnored,  // PageSize Resolution: its resolution would make a page side below
                        // MinPageSide; one pixel per point instead
    InvalidDate,        // DateFromExif: the first picture's EXIF date is no calendar date; the
                        // document gets no creation date
    Interlaced,         // an interlaced PNG: de-interlaced and compressed again without loss
    AlphaSplit,         // a PNG with an alpha channel: colour and alpha (a soft mask) compressed
                        // again apart, without loss
    NotSrgb,            // a PNG that declares a gamma or primaries other than sRGB and has no
                        // profile: its samples are placed as device colour
};

// The smallest page side a reader accepts, and the smallest room a margin may leave for the
// picture, in points.
constexpr double MinPageSide = 3;
constexpr double MinPictureSide = 1;

// The rules between the options, for both programs: empty when the writer can use `options`,
// else why not, as one line: "the paper's sides must be at least 3 points", "the paper's
// sides must be at most 200 inches", "the margin leaves less than 1 point for the picture",
// "the resolution must be from 1 to 1000000 dots per inch".
[[nodiscard]] std::string CheckPdfOptions(const TPdfOptions& options);

// Numbers in the parsers below are digits with "." or "," as the decimal mark ("8.5", "8,5",
// ".5"), with no sign and no exponent, spaces allowed around them; units and names are read
// in any case. A number is read by its value however many digits it has ("0000010" is 10).
// Limits are compared exactly, in whole numbers (5080 mm is 200 inches).

// A paper by name (A3, A4, A5, Letter, Legal) or as "W x H unit" with unit mm, cm, in or pt
// ("210x297mm", "8,5 x 11 IN"). False for anything else, or a side below MinPageSide or
// above 200 inches (14,400 points); width and height (points, as written) are then not set.
// A paper written that way with a side out of range ("2x100pt", "0x10mm", "201x10in") also
// gets `why`, in CheckPdfOptions' words: "the paper's sides must be at least 3 points" (told
// first when one side is below and the other above), "the paper's sides must be at most 200
// inches". Anything else false leaves `why` as it was; a front end says only that the text is
// not a paper.
[[nodiscard]] bool ParsePaper(std::string_view text, double& width, double& height,
                              std::string* why = nullptr);

// A length with a unit of mm, cm, in or pt ("10mm", "0,5 in", "0"), in points. False for
// anything else (a sign included). It has no limit of its own: a margin's is
// CheckPdfOptions'.
[[nodiscard]] bool ParseLength(std::string_view text, double& points);

// A resolution "300", "300dpi", "72,5 DPI", from MinDpi to MaxDpi. False for anything else;
// `dpi` is then not set. A number out of range ("0", "0,5dpi", "1000001") also gets `why`, in
// CheckPdfOptions' words: "the resolution must be from 1 to 1000000 dots per inch"; anything
// else false leaves `why` as it was.
[[nodiscard]] bool ParseDpi(std::string_view text, double& dpi, std::string* why = nullptr);

// A date "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (or T between), or EXIF's
// "YYYY:MM:DD HH:MM:SS", as a PDF date "D:YYYYMMDDHHmmSS" (no time zone: the time is the
// one written). False for anything else, a field out of range or a day that its month does
// not have (2024-02-30; 29 February only in a leap year); `pdfDate` is then not set. A date
// written that way with a field out of range also gets `why`, naming the first such field:
// "there is no month 13", "there is no day 0", "there is no 31 April", "there is no 29 February in
// 2023, which is no leap year", "there is no hour 24 (00 to 23)", "there is no minute 60 (00 to
// 59)", "there is no second 60 (00 to 59)". Anything else false leaves `why` as it was.
[[nodiscard]] bool ParseDate(std::string_view text, std::string& pdfDate,
                             std::string* why = nullptr);
