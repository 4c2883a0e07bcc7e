// StripTest.cpp - leaving out a picture's metadata and what follows its end marker: the
// walk's kept ranges on hand-made byte sequences, and documents made from real JPEG files
// (libjpeg) carrying each kind of metadata, checked byte for byte against the independent
// document model and decoded again.
#include "Conversion.h"
#include "JpegSegments.h"
#include "JpegTestCodec.h"
#include "TestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace testsupport;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        for (uint8_t byte : part) { // g++ 12 at -O3 sees a false overflow in a range insert
            all.push_back(byte);
        }
    }
    return all;
}

// A marker segment: FF `code`, its length, `body`.
Bytes Segment(uint8_t code, const Bytes& body) {
    const size_t length = body.size() + 2;
    return Join(
        {{0xFF, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, body});
}

// The ranges FindKeptRanges finds in `bytes`, read through a small buffer so that the walk
// crosses block boundaries; nullopt when it gives up.
std::optional<std::vector<TByteRange>> Kept(const Bytes& bytes, size_t block = 7) {
    std::vector<std::byte> buffer(block);
    const TReadAt read = [&bytes](int64_t offset, std::span<std::byte> out) -> int64_t {
        const auto count = std::min<int64_t>(static_cast<int64_t>(out.size()),
                                             static_cast<int64_t>(bytes.size()) - offset);
        std::memcpy(out.data(), bytes.data() + offset, static_cast<size_t>(count));
        return count;
    };
    std::vector<TByteRange> kept;
    if (!FindKeptRanges(read, static_cast<int64_t>(bytes.size()), buffer, kept)) {
        return std::nullopt;
    }
    return kept;
}

// "offset+length " per range, "=WORD " (four hex digits) per literal word.
std::string Show(const std::optional<std::vector<TByteRange>>& ranges) {
    if (!ranges) {
        return "refused";
    }
    std::string text;
    for (const TByteRange& r : *ranges) {
        if (r.IsLiteral()) {
            char word[8];
            std::snprintf(word, sizeof word, "=%04X ", r.Word());
            text += word;
        } else {
            text += std::to_string(r.Offset) + "+" + std::to_string(r.Length) + " ";
        }
    }
    return text;
}

// --- The walk on byte sequences ---------------------------------------------------------

const Bytes Soi = {0xFF, 0xD8};
const Bytes Eoi = {0xFF, 0xD9};
const Bytes Sof = Segment(0xC0, {8, 0, 2, 0, 2, 1, 1, 0x11, 0});
const Bytes Sos = Segment(0xDA, {1, 1, 0, 0, 63, 0});

// 300 bytes of compressed data with stuffed FFs and restart markers at every offset modulo
// 16 and 64, where the walk searches many bytes at once.
Bytes LongData() {
    Bytes data;
    for (size_t i = 0; data.size() < 300; ++i) {
        if (i % 7 == 3) {
            data.insert(data.end(), {0xFF, 0x00});
        } else if (i % 50 == 10) {
            data.insert(data.end(), {0xFF, static_cast<uint8_t>(0xD0 + i / 50 % 8)});
        } else {
            data.push_back(static_cast<uint8_t>(i & 0x7F));
        }
    }
    return data;
}

const size_t LongLength = LongData().size();

std::string Range(size_t offset, size_t length) {
    return std::to_string(offset) + "+" + std::to_string(length) + " ";
}

struct WalkCase {
    const char* name;
    Bytes bytes;
    std::string kept; // "offset+length ...", or "refused"
};

// Offsets: SOI 0..1; SOF 2..14 (13 bytes); SOS 10 bytes, so its data starts at 25.
const std::vector<WalkCase> WalkCases = {
    {"PlainFileWhole", Join({Soi, Sof, Sos, {1, 2, 3}, Eoi}), "0+30 "},
    {"TrailerAfterEoiLeftOut", Join({Soi, Sof, Sos, {1, 2, 3}, Eoi, {0xFF, 0xD8, 9, 9}}), "0+30 "},
    {"StuffedByteAndRestartMarkersAreData",
     Join({Soi, Sof, Sos, {1, 0xFF, 0x00, 2, 0xFF, 0xD0, 3, 0xFF, 0xD7, 4}, Eoi}), "0+37 "},
    {"FillBytesBeforeAStuffedByteAreData", Join({Soi, Sof, Sos, {1, 0xFF, 0xFF, 0x00, 2}, Eoi}),
     "0+32 "},
    {"FillBytesBeforeEoiGoWithIt", Join({Soi, Sof, Sos, {1, 2}, {0xFF, 0xFF}, Eoi, {7}}), "0+31 "},
    {"ExifAndCommentBeforeTheFrameLeftOut",
     Join({Soi,
           Segment(0xE1, Text(std::string("Exif\0\0MM serial 42", 18))),
           Segment(0xFE, Text("camera")),
           Sof,
           Sos,
           {5},
           Eoi}),
     "0+2 34+26 "},
    {"JfifIccAdobeKeptJfxxMpfOtherAppsLeftOut",
     Join({Soi,
           Segment(0xE0, Text(std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14))),
           Segment(0xE0, Text(std::string("JFXX\0\x13", 6))),
           Segment(0xE2, Text(std::string("ICC_PROFILE\0\1\1abcd", 18))),
           Segment(0xE2, Text(std::string("MPF\0II*\0", 8))),
           Segment(0xEE, Text(std::string("Adobe\0\144\0\0\0\0\2", 12))),
           Segment(0xED, Text("Photoshop 3.0")),
           Segment(0xEC, Text("Ducky")),
           Segment(0xEF, {}),
           Sof,
           Sos,
           {5},
           Eoi}),
     "0+20 30+22 64+16 110+26 "},
    {"SegmentsBetweenScansKeptCommentLeftOut",
     Join({Soi,
           Sof,
           Sos,
           {1, 2},
           Segment(0xC4, {0, 1}),
           Segment(0xFE, Text("note")),
           Sos,
           {3},
           Eoi}),
     "0+33 41+13 "},
    {"FileCutShortInsideAScanKeepsItsData", Join({Soi, Sof, Sos, {1, 0xFF, 0x00, 2}}), "0+29 "},
    {"LongScanWholeTrailerLeftOut", Join({Soi, Sof, Sos, LongData(), Eoi, {0xFF, 0xD8}}),
     Range(0, 25 + LongLength + 2)},
    {"LongScansWithACommentBetween",
     Join({Soi, Sof, Sos, LongData(), Segment(0xFE, Text("x")), Sos, LongData(), Eoi}),
     Range(0, 25 + LongLength) + Range(25 + LongLength + 5, 10 + LongLength + 2)},
    // JFIF: the thumbnail (and whatever else follows the fields) left out, the segment kept
    // as 16 bytes with a 0 x 0 thumbnail; offsets: APP0 at 2, its body at 6.
    {"JfifThumbnailLeftOut",
     Join(
         {Soi,
          Segment(0xE0, Join({Text(std::string("JFIF\0\1\2\1\0\x48\0\x48\1\1", 14)), Text("rgb")})),
          Sof,
          Sos,
          {5},
          Eoi}),
     "0+4 =0010 6+12 =0000 23+26 "},
    {"JfifLongerThanItsFieldsWithoutThumbnail",
     Join({Soi,
           Segment(0xE0, Join({Text(std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14)), Text("junk")})),
           Sof,
           Sos,
           {5},
           Eoi}),
     "0+4 =0010 6+12 =0000 24+26 "},
    {"JfifThumbnailSizeWithoutItsPixels",
     Join({Soi,
           Segment(0xE0, Text(std::string("JFIF\0\1\2\0\0\1\0\1\2\2", 14))),
           Sof,
           Sos,
           {5},
           Eoi}),
     "0+4 =0010 6+12 =0000 20+26 "},
    {"JfifWithFillBeforeItsMarker",
     Join({Soi,
           {0xFF, 0xFF},
           Segment(0xE0, Join({Text(std::string("JFIF\0\1\2\0\0\1\0\1\1\1", 14)), Text("rgb")})),
           Sof,
           Sos,
           {5},
           Eoi}),
     "0+6 =0010 8+12 =0000 25+26 "},
    {"JfifShorterThanItsFieldsKeptAsItIs",
     Join({Soi, Segment(0xE0, Text(std::string("JFIF\0\1\2", 7))), Sof, Sos, {5}, Eoi}), "0+39 "},
    {"NoFFWhereAMarkerMustStand", Join({Soi, Sof, {0x00, 0x11}, Sos, {1}, Eoi}), "refused"},
    {"LengthBelowTwo", Join({Soi, {0xFF, 0xE1, 0x00, 0x01}, Sof, Sos, {1}, Eoi}), "refused"},
    {"SegmentRunsPastTheEnd", Join({Soi, Sof, {0xFF, 0xFE, 0x10, 0x00, 1, 2}}), "refused"},
    {"FileEndsBeforeAnyScan", Join({Soi, Sof}), "refused"},
    {"NoStartOfImage", Join({Sof, Sos, {1}, Eoi}), "refused"},
};

class WalkTable : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTable, KeptRanges) {
    const WalkCase& c = GetParam();
    // Blocks of 7 bytes cross every boundary; one large block reads the file at once.
    EXPECT_EQ(Show(Kept(c.bytes)), c.kept);
    EXPECT_EQ(Show(Kept(c.bytes, 1 << 16)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(FindKeptRanges, WalkTable, testing::ValuesIn(WalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every restart marker is scan data wherever it stands: right after fill bytes, and with
// its FF as the last byte of a read block (the walk's next byte then comes from the next
// block), in blocks of 7 bytes (the helper's) and of 16 and 64 (where the search looks at
// many bytes at once). The scan's data starts at 25.
struct RestartCase {
    std::string name;
    Bytes bytes;
    size_t block;
};

std::vector<RestartCase> RestartCases() {
    std::vector<RestartCase> cases;
    for (uint8_t n = 0; n < 8; ++n) {
        const uint8_t restart = static_cast<uint8_t>(0xD0 + n);
        const std::string rst = "Rst" + std::to_string(n);
        // FF at 27, the last byte of the block 21..27.
        cases.push_back(
            {rst + "AtABlocksEdge", Join({Soi, Sof, Sos, {1, 2, 0xFF, restart, 3}, Eoi}), 7});
        // Fill at 26 and 27, the code in the next block.
        cases.push_back({rst + "AfterFillAtABlocksEdge",
                         Join({Soi, Sof, Sos, {1, 0xFF, 0xFF, restart, 3}, Eoi}), 7});
        // Fill across the edge: FF at 27 and 28, the code at 29.
        cases.push_back({rst + "AfterFillAcrossABlocksEdge",
                         Join({Soi, Sof, Sos, {1, 2, 0xFF, 0xFF, restart, 3}, Eoi}), 7});
        // FF as the last byte of a 16- and a 64-byte block, after plain data.
        for (size_t block : {16, 64}) {
            Bytes data(block * 2 - 25 - 1, 0x11);
            data.push_back(0xFF);
            data.push_back(restart);
            data.push_back(0x22);
            cases.push_back({rst + "AtTheEdgeOfABlockOf" + std::to_string(block),
                             Join({Soi, Sof, Sos, data, Eoi}), block});
            Bytes filled(block * 2 - 25 - 2, 0x11);
            filled.insert(filled.end(), {0xFF, 0xFF, restart, 0x22});
            cases.push_back({rst + "AfterFillAtTheEdgeOfABlockOf" + std::to_string(block),
                             Join({Soi, Sof, Sos, filled, Eoi}), block});
        }
    }
    return cases;
}

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class RestartTable : public testing::TestWithParam<RestartCase> {};

TEST_P(RestartTable, IsScanDataAndTheFileIsKeptWhole) {
    const RestartCase& c = GetParam();
    EXPECT_EQ(Show(Kept(c.bytes, c.block)), Range(0, c.bytes.size()));
    EXPECT_EQ(Show(Kept(c.bytes, 1 << 16)), Range(0, c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(FindKeptRanges, RestartTable, testing::ValuesIn(RestartCases()),
                         [](const auto& info) { return info.param.name; });

// --- The check of the copy on byte sequences -----------------------------------------------

// The stream a stripped copy of `bytes` writes (its ranges, literal words put in), and the
// walk's structure.
struct StrippedStream {
    Bytes bytes;
    TKeptStructure structure;
};

StrippedStream Strip(const Bytes& bytes) {
    std::vector<std::byte> buffer(1 << 16);
    const TReadAt read = [&bytes](int64_t offset, std::span<std::byte> out) -> int64_t {
        const auto count = std::min<int64_t>(static_cast<int64_t>(out.size()),
                                             static_cast<int64_t>(bytes.size()) - offset);
        std::memcpy(out.data(), bytes.data() + offset, static_cast<size_t>(count));
        return count;
    };
    std::vector<TByteRange> kept;
    StrippedStream stripped;
    EXPECT_TRUE(FindKeptRanges(read, static_cast<int64_t>(bytes.size()), buffer, kept,
                               &stripped.structure));
    for (const TByteRange& r : kept) {
        if (r.IsLiteral()) {
            stripped.bytes.push_back(static_cast<uint8_t>(r.Word() >> 8));
            stripped.bytes.push_back(static_cast<uint8_t>(r.Word() & 0xFF));
        } else {
            for (int64_t i = r.Offset; i < r.Offset + r.Length; ++i) {
                stripped.bytes.push_back(bytes[static_cast<size_t>(i)]);
            }
        }
    }
    return stripped;
}

// `bytes` with `with` put over them at `at` (the same size).
Bytes Overwritten(Bytes bytes, size_t at, const Bytes& with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    return bytes;
}

// A picture as the copy checks it. Its stripped stream: SOI 0..1; JFIF with a 1 x 1
// thumbnail, written as 18 bytes from 2 (its thumbnail size at 18); DQT from 20 (6 bytes);
// SOF 26..38 (P at 30, Y at 31, X at 33); SOS 39..48; data from 49 (36 bytes); fill; EOI.
const Bytes CheckedPicture =
    Join({Soi,
          Segment(0xE0, Join({Text(std::string("JFIF\0\1\2\0\0\1\0\1\1\1", 14)), Text("rgb")})),
          Segment(0xDB, {0, 7}),
          Sof,
          Sos,
          {1, 0xFF, 0x00, 2, 0xFF, 0xFF, 0xD7, 3, 0xFF, 0xD0, 4, 5, 6, 7, 8, 9},
          Bytes(20, 0x33),
          {0xFF, 0xFF},
          Eoi});

const Bytes GpsSegment = Segment(0xE1, Text(std::string("Exif\0\0GPS 52.5N", 16)));

struct CheckCase {
    const char* name;
    Bytes copied; // the stripped stream as read at the copy
    bool accepted;
    size_t firstBad = 0; // refused: no byte from here on may be settled
};

std::vector<CheckCase> CheckCases() {
    const Bytes good = Strip(CheckedPicture).bytes;
    const size_t data = 49;
    return {
        {"AsChecked", good, true},
        {"ExifInTheScanData", Overwritten(good, data + 10, GpsSegment), false, data + 10},
        {"ExifOverTheTables", Overwritten(good, 20, GpsSegment), false, 20},
        {"CommentInPlaceOfTheTables", Overwritten(good, 20, {0xFF, 0xFE}), false, 20},
        {"ThumbnailSizeInTheJfifSegment", Overwritten(good, 18, {1, 1}), false, 2},
        {"JfifTagGone", Overwritten(good, 6, {'J', 'F', 'X', 'X'}), false, 2},
        {"AnotherWidth", Overwritten(good, 33, {0, 9}), false, 26},
        {"AnotherPrecision", Overwritten(good, 30, {12}), false, 26},
        {"ExtendedSequentialFrame", Overwritten(good, 27, {0xC1}), false, 26},
        {"NoMarkerAfterTheTables", Overwritten(good, 26, {0x00}), false, 26},
        {"LengthBelowTwo", Overwritten(good, 22, {0, 1}), false, 20},
        {"ByteAfterTheEndMarker", Join({good, {0}}), false, good.size()},
        // Legal at every byte, so caught at the end by the markers and lengths: another
        // table kind, a table marker where the scan data was, the end marker gone.
        {"AnotherTableKind", Overwritten(good, 21, {0xC4}), false, good.size()},
        {"TableMarkerInTheScanData", Overwritten(good, data + 10, {0xFF, 0xC4}), false,
         good.size()},
        {"EndsInsideTheScanHeader", Bytes(good.begin(), good.begin() + 44), false, 44},
        {"EndsBeforeTheEndMarker", Bytes(good.begin(), good.end() - 4), false, good.size()},
    };
}

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, SettlesOnlyWhatHoldsWhateverThePieces) {
    const CheckCase& c = GetParam();
    const StrippedStream checked = Strip(CheckedPicture);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, c.copied.size()}) {
        TStripCheck check(checked.structure.Digest, 2, 2, 1);
        bool fed = true;
        int64_t settled = 0;
        for (size_t at = 0; fed && at < c.copied.size(); at += piece) {
            const size_t n = std::min(piece, c.copied.size() - at);
            fed = check.Feed(std::as_bytes(std::span(c.copied).subspan(at, n)));
            if (fed) {
                EXPECT_GE(check.Settled(), settled) << piece;
                settled = check.Settled();
                EXPECT_GE(settled, static_cast<int64_t>(at + n) - 18) << piece;
            }
        }
        EXPECT_EQ(fed && check.Finish(), c.accepted) << c.name << " in pieces of " << piece;
        if (!c.accepted) {
            EXPECT_LE(settled, static_cast<int64_t>(c.firstBad)) << c.name << " " << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TStripCheck, CheckTable, testing::ValuesIn(CheckCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TStripCheck, APictureCutShortAfterItsScanEndsWhereTheWalkEnded) {
    for (const Bytes& cut :
         {Join({Soi, Sof, Sos, {1, 2, 0xFF, 0x00, 3}}), Join({Soi, Sof, Sos, {1, 2, 0xFF}}),
          Join({Soi, Sof, Sos, {1}, Sos})}) {
        const StrippedStream stripped = Strip(cut);
        ASSERT_EQ(stripped.bytes, cut);
        TStripCheck check(stripped.structure.Digest, 2, 2, 1);
        EXPECT_TRUE(check.Feed(std::as_bytes(std::span(stripped.bytes))));
        EXPECT_TRUE(check.Finish());
    }
}

// --- Documents from real JPEG files -----------------------------------------------------

// An EXIF block with IFD0's Orientation (6) and BodySerialNumber, and a GPS note.
Bytes ExifWithSerial() {
    return Join({Text(std::string("Exif\0\0MM\0\x2A\0\0\0\x08", 14)),
                 {0,    2, 0x01, 0x12, 0, 3, 0,  0, 0, 1, 0,  6, 0, 0, 0xA4,
                  0x31, 0, 2,    0,    0, 0, 14, 0, 0, 0, 38, 0, 0, 0, 0},
                 Text(std::string("SN-0012345678\0GPS 52.52N 13.40E", 31))});
}

// What a picture carries besides its own bytes: segments put after its first segment (JFIF
// or Adobe), each kept or left out, a segment before EOI, and bytes after EOI.
struct Decoration {
    std::vector<std::pair<Bytes, bool>> segments; // segment, kept
    Bytes beforeEoi;                              // a segment left out
    Bytes trailer;
};

struct PictureCase {
    const char* name;
    testcodec::EncodeParams params;
    Decoration decoration;
    std::vector<std::string> secrets; // texts that must not reach the stripped document
    bool orient = false;              // -a: the page turned by the EXIF that is left out
};

// Three ICC pieces of a made-up profile, kept as they are.
std::vector<std::pair<Bytes, bool>> IccPieces() {
    std::vector<std::pair<Bytes, bool>> pieces;
    for (uint8_t k = 1; k <= 3; ++k) {
        pieces.emplace_back(Segment(0xE2, Join({Text(std::string("ICC_PROFILE\0", 12)),
                                                {k, 3},
                                                Text("piece " + std::to_string(k))})),
                            true);
    }
    return pieces;
}

const Bytes Video = Join({{0, 0, 0, 0x18}, Text("ftypmp42 motion photo"), {0xFF, 0xD9, 0xFF}});

std::vector<PictureCase> PictureCases() {
    const Bytes xmp = Text(std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                           "<x:xmpmeta><exif:GPSLatitude>52,31N</exif:GPSLatitude></x:xmpmeta>");
    const Bytes extendedXmp = Text(std::string("http://ns.adobe.com/xmp/extension/\0", 35) +
                                   "0123456789ABCDEF0123456789ABCDEF extended-xmp-body");
    const Bytes iptc =
        Text(std::string("Photoshop 3.0\08BIM\4\4\0\0\0\0\0\x0C", 26) + "IPTC-byline.");
    const testcodec::EncodeParams rgb{};
    std::vector<PictureCase> cases = {
        {"ExifGpsSerial",
         rgb,
         {{{Segment(0xE1, ExifWithSerial()), false}}, {}, {}},
         {"SN-0012345678", "GPS 52.52N"},
         true},
        {"XmpAndExtendedXmp",
         rgb,
         {{{Segment(0xE1, xmp), false}, {Segment(0xE1, extendedXmp), false}}, {}, {}},
         {"GPSLatitude", "extended-xmp-body"}},
        {"IptcPhotoshop", rgb, {{{Segment(0xED, iptc), false}}, {}, {}}, {"IPTC-byline"}},
        {"Comments",
         rgb,
         {{{Segment(0xFE, Text("Camera X serial 42")), false}},
          Segment(0xFE, Text("comment at the end")),
          {}},
         {"Camera X serial 42", "comment at the end"}},
        {"MpfSecondPicture",
         rgb,
         {{{Segment(0xE2, Text(std::string("MPF\0MM\0\x2A second-picture-index", 29))), false}},
          {},
          testcodec::Encode({.width = 16, .height = 16})},
         {"second-picture-index"}},
        {"MotionPhotoTrailer", rgb, {{}, {}, Video}, {"ftypmp42", "motion photo"}},
        {"RestartMarkers",
         {.width = 64, .height = 48, .restartRows = 1},
         {{{Segment(0xE1, ExifWithSerial()), false}}, {}, Video},
         {"SN-0012345678", "ftypmp42"}},
        {"ProgressiveScans",
         {.width = 40, .height = 40, .progressive = true},
         {{{Segment(0xFE, Text("between the headers")), false}},
          Segment(0xFE, Text("after the last scan")),
          Video},
         {"between the headers", "after the last scan", "ftypmp42"}},
        {"AdobeCmyk",
         {.width = 32, .height = 24, .components = 4},
         {{{Segment(0xE1, ExifWithSerial()), false}}, {}, Video},
         {"SN-0012345678", "ftypmp42"}},
        {"IccInThreePieces", rgb, {IccPieces(), {}, Video}, {"ftypmp42"}},
        {"JfxxThumbnailAndOtherApps",
         rgb,
         {{{Segment(0xE0, Text(std::string("JFXX\0\x13thumbnail-bytes", 21))), false},
           {Segment(0xEC, Text("Ducky quality")), false},
           {Segment(0xEF, Text("vendor-note")), false}},
          {},
          {}},
         {"thumbnail-bytes", "Ducky quality", "vendor-note"}},
    };
    // Everything together, in a large file, so it is copied from file to file.
    PictureCase all{"EverythingInALargeFile",
                    {.width = 400, .height = 300, .progressive = true, .restartRows = 2},
                    {},
                    {}};
    for (const PictureCase& c : cases) {
        for (const auto& segment : c.decoration.segments) {
            all.decoration.segments.push_back(segment);
        }
        all.secrets.insert(all.secrets.end(), c.secrets.begin(), c.secrets.end());
    }
    all.decoration.beforeEoi = Segment(0xFE, Text("comment at the end"));
    all.decoration.trailer = Join({Video, Bytes(100000, 0x5A)});
    cases.push_back(all);
    return cases;
}

// The file with its decoration, and what a stripped copy keeps of it.
struct Decorated {
    Bytes original;
    Bytes stripped;
};

Decorated Decorate(const Bytes& encoded, const Decoration& decoration) {
    // After SOI and the encoder's first segment (JFIF APP0 or Adobe APP14).
    const size_t head = 4 + static_cast<size_t>(encoded[4] * 256 + encoded[5]);
    const Bytes start(encoded.begin(), encoded.begin() + static_cast<ptrdiff_t>(head));
    const Bytes middle(encoded.begin() + static_cast<ptrdiff_t>(head), encoded.end() - 2);
    Decorated d;
    d.original = start;
    d.stripped = start;
    for (const auto& [segment, kept] : decoration.segments) {
        d.original = Join({d.original, segment});
        if (kept) {
            d.stripped = Join({d.stripped, segment});
        }
    }
    d.original = Join({d.original, middle, decoration.beforeEoi, Eoi, decoration.trailer});
    d.stripped = Join({d.stripped, middle, Eoi});
    return d;
}

// The bytes of the image object's stream of page k of an n-page document.
std::string ImageStream(const std::string& pdf, size_t n, size_t k) {
    const std::string head = "\n" + std::to_string(n + 3 + k) + " 0 obj\n";
    const size_t object = pdf.find(head);
    const size_t lengthAt = pdf.find("/Length ", object) + 8;
    const size_t length = std::stoul(pdf.substr(lengthAt));
    const size_t data = pdf.find(">>\nstream\n", lengthAt) + 10;
    return pdf.substr(data, length);
}

class StripDocuments : public TempDirTest {};

TEST_F(StripDocuments, EachKindOfMetadataIsLeftOutAndThePictureKeptByteForByte) {
    std::vector<std::string> paths;
    std::vector<Decorated> files;
    std::vector<TJpegFrameInfo> frames;
    const std::vector<PictureCase> cases = PictureCases();
    for (const PictureCase& c : cases) {
        files.push_back(Decorate(testcodec::Encode(c.params), c.decoration));
        paths.push_back(Path(std::string(c.name) + ".jpg"));
        WriteBytes(paths.back(), files.back().original);
        frames.push_back({c.params.components == 4, c.params.width, c.params.height});
    }
    std::vector<std::string> original;
    std::vector<std::string> stripped;
    for (const Decorated& d : files) {
        original.emplace_back(d.original.begin(), d.original.end());
        stripped.emplace_back(d.stripped.begin(), d.stripped.end());
    }
    // Without the option: the plain document, every byte of every file.
    const std::string plain = Path("plain.pdf");
    ASSERT_EQ(CreatePdfFromImages(paths, plain), PdfWritten);
    EXPECT_EQ(ReadText(plain), documentmodel::Document(frames, original));

    // With it, through the writer's buffer (small files) and from file to file (all).
    TFileLayer fileToFile(PosixSystemCalls(), /*smallCopyLimit=*/0);
    const std::pair<const char*, TFileLayer*> layers[] = {{"buffered", &PosixFileLayer()},
                                                          {"file to file", &fileToFile}};
    for (const auto& [layerName, layer] : layers) {
        const std::string out = Path(std::string(layerName) + ".pdf");
        TPdfOptions options;
        options.Strip = true;
        ASSERT_EQ(CreatePdfFromImageListOn(*layer, TSpanImageList(paths), out, options), PdfWritten)
            << layerName;
        const std::string pdf = ReadText(out);
        EXPECT_EQ(pdf, documentmodel::Document(frames, stripped)) << layerName;
        for (size_t k = 0; k < cases.size(); ++k) {
            const std::string image = ImageStream(pdf, cases.size(), k);
            EXPECT_EQ(image, stripped[k]) << cases[k].name;
            for (const std::string& secret : cases[k].secrets) {
                EXPECT_EQ(pdf.find(secret), std::string::npos) << cases[k].name << ": " << secret;
            }
            const std::vector<uint8_t> pixels = testcodec::Decode(image);
            EXPECT_FALSE(pixels.empty()) << cases[k].name;
            EXPECT_EQ(pixels, testcodec::Decode(original[k])) << cases[k].name;
        }
    }
}

// Upright (-a) and the resolution read the EXIF and JFIF blocks in the check pass, before
// the EXIF block is left out of the copy.
TEST_F(StripDocuments, OrientationAndResolutionStillComeFromTheLeftOutBlocks) {
    const Decorated d =
        Decorate(testcodec::Encode({}), {{{Segment(0xE1, ExifWithSerial()), false}}, {}, Video});
    const std::string path = Path("turned.jpg");
    WriteBytes(path, d.original);
    TPdfOptions options;
    options.Strip = true;
    options.AutoOrient = true;
    options.PageSize = TPageSize::Resolution;
    const std::string out = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{path}, out, options), PdfWritten);
    const std::string pdf = ReadText(out);
    EXPECT_NE(pdf.find("/Rotate 90\n"), std::string::npos);
    // libjpeg's JFIF header says 1:1 without a unit: one pixel per unit stays.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 48 32 ]"), std::string::npos);
    EXPECT_EQ(ImageStream(pdf, 1, 0), std::string(d.stripped.begin(), d.stripped.end()));
}

TEST_F(StripDocuments, AFileWhoseSegmentsCannotBeFollowedIsRejectedWithItsReason) {
    const Bytes good = testcodec::Encode({});
    // After the frame header a byte that is no marker: the probe accepted the file, but
    // where its metadata ends is unknown.
    const Bytes broken =
        Join({Soi, JpegBytes().Sof(0xC0, 2, 2, 3).Bytes(), {0x00, 0x11}, Sos, {1}, Eoi});
    const std::vector<std::string> paths = {Path("good.jpg"), Path("broken.jpg")};
    WriteBytes(paths[0], good);
    WriteBytes(paths[1], broken);
    const std::string out = Path("out.pdf");
    TPdfOptions options;
    options.Strip = true;
    EXPECT_EQ(CreatePdfFromImages(paths, out, options), 1);
    EXPECT_FALSE(fs::exists(out));
    const TConversionOutcome outcome = Convert(paths, TDestination::File(out), options);
    EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(outcome.Entry, 1);
    EXPECT_EQ(outcome.Reason, TConversionReason::SegmentsUnfollowable);
    EXPECT_EQ(Describe(outcome),
              "its segments cannot be followed to its end, so its metadata cannot be left out");
    EXPECT_FALSE(fs::exists(out));
    // Without the option the file goes in whole, as before.
    EXPECT_EQ(CreatePdfFromImages(paths, out), PdfWritten);
}

// A real picture with a restart marker at the edge of the check pass's read blocks (256 KiB):
// moved there by fill bytes before its scan's marker (SOS), with fill bytes before it or not,
// its code as a block's last byte, its FF as one, the code at the next block's start, and
// fill across the edge. Each picture is placed whole (it has nothing to leave out) and
// decodes as before.
TEST_F(StripDocuments, RestartMarkersAtTheWalksBlockEdgeAreKept) {
    const Bytes encoded = testcodec::Encode({.width = 1024, .height = 512, .restartRows = 1});
    constexpr size_t Edge = 256 * 1024;
    ASSERT_GT(encoded.size(), Edge + 1024);
    const std::vector<uint8_t> pixels =
        testcodec::Decode(std::string(encoded.begin(), encoded.end()));
    ASSERT_FALSE(pixels.empty());
    size_t sos = 2;
    while (encoded[sos + 1] != 0xDA) {
        sos += 2 + static_cast<size_t>(encoded[sos + 2] * 256 + encoded[sos + 3]);
    }
    const std::string out = Path("out.pdf");
    TPdfOptions options;
    options.Strip = true;
    // Where the marker's FF goes, and the fill bytes right before it.
    const std::pair<size_t, size_t> layouts[] = {
        {Edge - 2, 0}, // its code the block's last byte
        {Edge - 1, 0}, // its FF the block's last byte, after data
        {Edge - 1, 1}, // fill and its FF the block's last bytes
        {Edge, 1},     // fill the block's last byte, its FF and code in the next
        {Edge, 0},     // its FF the next block's first byte
    };
    for (uint8_t n = 0; n < 8; ++n) {
        // The last RSTn well before the edge.
        size_t at = 0;
        for (size_t i = sos; i + 8 < Edge; ++i) {
            if (encoded[i] == 0xFF && encoded[i + 1] == 0xD0 + n) {
                at = i;
            }
        }
        ASSERT_NE(at, 0u) << int{n};
        for (const auto& [ff, fill] : layouts) {
            Bytes moved(encoded.begin(), encoded.begin() + static_cast<ptrdiff_t>(sos));
            moved.resize(sos + (ff - at - fill), 0xFF); // fill before SOS
            moved.insert(moved.end(), encoded.begin() + static_cast<ptrdiff_t>(sos),
                         encoded.begin() + static_cast<ptrdiff_t>(at));
            moved.resize(moved.size() + fill, 0xFF);
            moved.insert(moved.end(), encoded.begin() + static_cast<ptrdiff_t>(at), encoded.end());
            const std::string what = "RST" + std::to_string(n) + " FF at edge" +
                                     std::to_string(static_cast<int>(ff - Edge)) + " fill " +
                                     std::to_string(fill);
            ASSERT_EQ(moved[ff], 0xFF) << what;
            ASSERT_EQ(moved[ff + 1], 0xD0 + n) << what;
            ASSERT_EQ(moved[ff - 1] == 0xFF, fill > 0) << what;
            const std::string path = Path("restart.jpg");
            WriteBytes(path, moved);
            const TConversionOutcome outcome =
                Convert(std::vector<std::string>{path}, TDestination::File(out), options);
            ASSERT_TRUE(outcome.Written()) << what << ": " << Describe(outcome);
            const std::string pdf = ReadText(out);
            EXPECT_EQ(pdf, ModelDocument({{{false, 1024, 512}, ReadText(path)}})) << what;
            EXPECT_EQ(testcodec::Decode(ImageStream(pdf, 1, 0)), pixels) << what;
        }
    }
}

// The copy checks the first frame header it meets against the page's; the check pass refuses
// a file whose segments lead to another one than the probe's walk found. Here a TEM marker
// (no length in the segments' walk) stands before a 16 x 16 frame; the probe's walk reads
// the frame's first bytes as TEM's length (FF C0) and lands on a 32 x 32 frame in the data.
TEST_F(StripDocuments, AFirstFrameOtherThanTheProbesIsRefusedAsUnfollowable) {
    JpegBytes bytes;
    bytes.Soi().Word(0xFF01).Sof(0xC0, 16, 16, 3).Segment(0xFFDA, 12).PadTo(2 + 2 + 0xFFC0);
    const std::string path = Path("two-frames.jpg");
    WriteBytes(path, bytes.Sof(0xC0, 32, 32, 3).Eoi().Bytes());
    TPdfOptions options;
    options.Strip = true;
    const std::string out = Path("out.pdf");
    const TConversionOutcome refused =
        Convert(std::vector<std::string>{path}, TDestination::File(out), options);
    EXPECT_EQ(refused.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(refused.Reason, TConversionReason::SegmentsUnfollowable);
    EXPECT_EQ(Describe(refused),
              "its segments cannot be followed to its end, so its metadata cannot be left out");
    EXPECT_FALSE(fs::exists(out));
    // Without the option the probe's frame makes the page, as ever.
    ASSERT_TRUE(Convert(std::vector<std::string>{path}, TDestination::File(out), {}).Written());
    EXPECT_EQ(ReadText(out), ModelDocument({{{false, 32, 32}, ReadText(path)}}));
}

// The ranges found in the check pass are copied only from the very file that was checked.
TEST_F(StripDocuments, AFileRewrittenAfterTheCheckFailsTheRun) {
    const Decorated d = Decorate(testcodec::Encode({}), {{}, {}, Video});
    const std::string path = Path("a.jpg");
    WriteBytes(path, d.original);
    TAtPage rewrite(0, [&] { WriteBytes(path, d.stripped); });
    TPdfOptions options;
    options.Strip = true;
    const std::string out = Path("out.pdf");
    EXPECT_EQ(CreatePdfFromImages(std::vector<std::string>{path}, out, options, &rewrite),
              PdfFailedWriting);
    EXPECT_FALSE(fs::exists(out));
}

// A JFIF segment's thumbnail: an 8 x 8 picture, 192 bytes of RGB, left out with the
// segment rewritten as 16 bytes (thumbnail 0 x 0); every other byte of the picture kept.
TEST_F(StripDocuments, TheJfifThumbnailIsLeftOutAndTheSegmentRewritten) {
    const Bytes encoded = testcodec::Encode({});
    ASSERT_EQ(Bytes(encoded.begin() + 2, encoded.begin() + 11),
              Join({{0xFF, 0xE0, 0, 16}, Text(std::string("JFIF\0", 5))}));
    ASSERT_EQ(encoded[18] * 256 + encoded[19], 0) << "libjpeg writes no thumbnail";
    Bytes thumbnail;
    for (int i = 0; i < 192; ++i) {
        thumbnail.push_back(static_cast<uint8_t>("THUMB"[i % 5]));
    }
    const Bytes fields(encoded.begin() + 6, encoded.begin() + 18); // "JFIF\0" to densities
    const Bytes rest(encoded.begin() + 20, encoded.end());
    const Bytes stripped = Join({Soi, Segment(0xE0, Join({fields, {0, 0}})), rest});
    ASSERT_EQ(stripped, encoded);
    struct Case {
        const char* name;
        Bytes app0Body;
    };
    const Case cases[] = {
        {"EightByEightThumbnail", Join({fields, {8, 8}, thumbnail})},
        {"LongerWithoutThumbnail", Join({fields, {0, 0}, Text("THUMB-JUNK")})},
        {"ThumbnailSizeWithoutItsPixels", Join({fields, {8, 8}})},
    };
    TFileLayer fileToFile(PosixSystemCalls(), /*smallCopyLimit=*/0);
    for (const Case& c : cases) {
        const std::string path = Path(std::string(c.name) + ".jpg");
        const Bytes original = Join({Soi, Segment(0xE0, c.app0Body), rest});
        WriteBytes(path, original);
        for (TFileLayer* layer : {&PosixFileLayer(), &fileToFile}) {
            const std::string out = Path("out.pdf");
            TPdfOptions options;
            options.Strip = true;
            const std::vector<std::string> images = {path};
            ASSERT_EQ(CreatePdfFromImageListOn(*layer, TSpanImageList(images), out, options),
                      PdfWritten)
                << c.name;
            const std::string pdf = ReadText(out);
            const std::string expected(stripped.begin(), stripped.end());
            EXPECT_EQ(pdf, documentmodel::Document({{false, 48, 32}}, {expected})) << c.name;
            EXPECT_EQ(pdf.find("THUMB"), std::string::npos) << c.name;
            EXPECT_EQ(testcodec::Decode(ImageStream(pdf, 1, 0)),
                      testcodec::Decode(std::string(original.begin(), original.end())))
                << c.name;
        }
    }
}

// --- A picture changed between the check and the copy ---------------------------------------

// A changed picture is caught by the copy's own check, from the bytes it writes: the change
// is made right before the copy's first read of the picture, after the copy opened it and
// found it the same file (same inode, size and change time) as the check did.
struct ChangeCase {
    const char* name;
    std::string where; // "scan" (the start of its data), "middle" (of its data), "tables"
                       // (the first DQT segment), "frame" (SOF0), "trailer" (after EOI)
    bool fails;
};

const ChangeCase ChangeCases[] = {
    {"AtTheStartOfTheScanData", "scan", true},
    {"InTheMiddleOfTheScanData", "middle", true},
    {"OverTheQuantizationTables", "tables", true},
    {"OverTheFrameHeader", "frame", true},
    // Left out of the copy: whatever it holds now, the page is the one that was checked.
    {"InTheTrailerThatIsLeftOut", "trailer", false},
};

// The 60-byte EXIF segment with a position that is put into the picture.
Bytes GpsExif() {
    Bytes body = Text(std::string("Exif\0\0MM GPSLatitude 52.5200N GPSLongitude 13.4050E", 50));
    body.resize(56, ' ');
    Bytes segment = Segment(0xE1, body);
    EXPECT_EQ(segment.size(), 60u);
    return segment;
}

class ChangedBeforeTheCopy : public TempDirTest, public testing::WithParamInterface<ChangeCase> {
  protected:
    // Where `where` is in the picture.
    static size_t Offset(const Bytes& file, const std::string& where, size_t trailerAt) {
        const auto find = [&file](uint8_t code) {
            for (size_t i = 2; i + 1 < file.size(); ++i) {
                if (file[i] == 0xFF && file[i + 1] == code) {
                    return i;
                }
            }
            return file.size();
        };
        const size_t sos = find(0xDA);
        const size_t data = sos + 2 + static_cast<size_t>(file[sos + 2] * 256 + file[sos + 3]);
        if (where == "scan") {
            return data;
        }
        if (where == "middle") {
            return (data + trailerAt) / 2;
        }
        if (where == "tables") {
            return find(0xDB);
        }
        if (where == "frame") {
            return find(0xC0);
        }
        return trailerAt + 10;
    }
};

TEST_P(ChangedBeforeTheCopy, FailsWithTheReasonAndNothingOfItReachesTheDocument) {
    const ChangeCase& c = GetParam();
    const Bytes trailer = Join({Video, Bytes(100, 0x5A)});
    const Decorated d = Decorate(testcodec::Encode({.width = 64, .height = 48}),
                                 {{{Segment(0xE1, ExifWithSerial()), false}}, {}, trailer});
    const size_t trailerAt = d.original.size() - trailer.size();
    const size_t at = Offset(d.original, c.where, trailerAt);
    ASSERT_LE(at + 60, d.original.size());
    const Bytes gps = GpsExif();
    for (const bool mapped : {false, true}) {
        for (const int64_t smallCopyLimit : {TFileLayer::DefaultSmallCopyLimit, int64_t{0}}) {
            for (const bool inPlace : {false, true}) {
                const std::string what = std::string(mapped ? "mapped" : "pwrite") +
                                         (smallCopyLimit == 0 ? ", file to file" : ", buffered") +
                                         (inPlace ? ", in place" : ", new file");
                const std::string path = Path("a.jpg");
                WriteBytes(path, d.original);
                // A shared mapping of the picture, as another program may hold: a write
                // through it changes the bytes without a write call, and without a new
                // change time until the page is written back.
                const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                void* map =
                    ::mmap(nullptr, d.original.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                ASSERT_NE(map, MAP_FAILED);
                const auto change = [&] {
                    if (mapped) {
                        std::memcpy(static_cast<uint8_t*>(map) + at, gps.data(), gps.size());
                    } else {
                        ASSERT_EQ(::pwrite(fd, gps.data(), gps.size(), static_cast<off_t>(at)),
                                  static_cast<ssize_t>(gps.size()));
                    }
                };
                TFaultySystem calls;
                TFileLayer files(calls, smallCopyLimit);
                bool copying = false;
                bool changed = false;
                TAtPage afterTheCheck(0, [&] { copying = true; });
                calls.Before(TPhase::Read, "a.jpg", [&](int) {
                    if (copying && !changed) {
                        changed = true;
                        change();
                    }
                });
                const std::string out = inPlace ? Path("reader.fifo") : Path("out.pdf");
                std::optional<TFifoCapture> reader;
                if (inPlace) {
                    reader.emplace(out);
                }
                TPdfOptions options;
                options.Strip = true;
                const std::vector<std::string> images = {path};
                const TConversionOutcome outcome =
                    ConvertOn(files, TSpanImageList(images), TDestination::File(out), options,
                              &afterTheCheck);
                const std::string written = inPlace ? reader->Bytes() : ReadText(out);
                reader.reset();
                EXPECT_TRUE(changed) << what;
                EXPECT_EQ(calls.OpenDescriptors(), 0) << what;
                if (c.fails) {
                    EXPECT_EQ(outcome.Status, TConversionStatus::WriteFailed) << what;
                    EXPECT_EQ(outcome.Reason, TConversionReason::Changed) << what;
                    EXPECT_EQ(outcome.Entry, 0) << what;
                    EXPECT_EQ(Describe(outcome), "changed since it was checked") << what;
                    if (!inPlace) {
                        EXPECT_FALSE(fs::exists(out)) << what;
                    }
                } else {
                    ASSERT_TRUE(outcome.Written()) << what << ": " << Describe(outcome);
                    EXPECT_EQ(written, documentmodel::Document(
                                           {{false, 64, 48}},
                                           {std::string(d.stripped.begin(), d.stripped.end())}))
                        << what;
                }
                for (const char* secret : {"GPSLatitude", "Exif", "SN-0012345678"}) {
                    EXPECT_EQ(written.find(secret), std::string::npos) << what << ": " << secret;
                }
                ::munmap(map, d.original.size());
                ::close(fd);
                fs::remove(out);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StripDocuments, ChangedBeforeTheCopy, testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
