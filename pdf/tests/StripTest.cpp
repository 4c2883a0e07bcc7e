// StripTest.cpp - leaving out a picture's metadata and what follows its end marker: the
// walk's kept ranges on hand-made byte sequences, and documents made from real JPEG files
// (libjpeg) carrying each kind of metadata, checked byte for byte against the independent
// document model and decoded again.
#include "Conversion.h"
#include "JpegSegments.h"
#include "JpegTestCodec.h"
#include "TestSupport.h"

#include <cstring>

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

std::string Show(const std::optional<std::vector<TByteRange>>& ranges) {
    if (!ranges) {
        return "refused";
    }
    std::string text;
    for (const TByteRange& r : *ranges) {
        text += std::to_string(r.Offset) + "+" + std::to_string(r.Length) + " ";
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

} // namespace
