// PagePreviewTest.cpp - PreviewPage gives the verdict and the page that the export gives for
// the same file and options: the same reason and text for a refused file, the same page box
// for an accepted one, and the picture's facts whatever the options ask.
#include "PagePreview.h"

#include "TestSupport.h"

using namespace testsupport;

namespace {

// APP0 "JFIF" with a density of `dpi` dots per inch both ways.
std::vector<uint8_t> JfifDensity(uint16_t dpi) {
    return {'J',
            'F',
            'I',
            'F',
            0,
            1,
            2,
            1,
            static_cast<uint8_t>(dpi >> 8),
            static_cast<uint8_t>(dpi & 0xFF),
            static_cast<uint8_t>(dpi >> 8),
            static_cast<uint8_t>(dpi & 0xFF),
            0,
            0};
}

struct PreviewCase {
    const char* name;
    std::vector<uint8_t> bytes; // empty: no file at all; "folder" makes a folder
    bool acceptGrey = false;
    bool strip = false;
};

const std::vector<PreviewCase> PreviewCases = {
    {"Missing", {}},
    {"Folder", {}},
    {"Text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
    {"TwelveBit", JpegBytes().Soi().Sof(0xC0, 16, 16, 3, /*precision=*/12).Eoi().Bytes()},
    {"EndsEarly", JpegBytes().Soi().App0(16).Bytes()},
    {"GreyRefused", JpegBytes().Soi().Sof(0xC0, 16, 16, 1).Eoi().Bytes()},
    {"GreyAccepted", JpegBytes().Soi().Sof(0xC0, 16, 16, 1).Eoi().Bytes(), /*acceptGrey=*/true},
    {"TwoComponents", JpegBytes().Soi().Sof(0xC0, 16, 16, 2).Eoi().Bytes()},
    {"ZeroWidth", JpegBytes().Soi().Sof(0xC0, 16, 0, 3).Eoi().Bytes()},
    {"Colour", TinyJpeg(64, 48, /*cmyk=*/false, 200)},
    {"Cmyk", TinyJpeg(64, 48, /*cmyk=*/true, 200)},
    // A byte other than FF where a marker must stand after the frame header: only a
    // stripped copy, which follows every segment, refuses it.
    {"UnfollowableKept", JpegBytes().Soi().Sof(0xC0, 16, 16, 3).Raw({0x12, 0x34}).Bytes()},
    {"UnfollowableStripped", JpegBytes().Soi().Sof(0xC0, 16, 16, 3).Raw({0x12, 0x34}).Bytes(),
     /*acceptGrey=*/false, /*strip=*/true},
};

class PreviewTable : public TempDirTest, public testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewTable, VerdictIsTheExportsOutcome) {
    const PreviewCase& row = GetParam();
    const std::string picture = Path("entry.jpg");
    if (std::string_view(row.name) == "Folder") {
        fs::create_directory(picture);
    } else if (!row.bytes.empty()) {
        WriteBytes(picture, row.bytes);
    }
    TPdfOptions options;
    options.AcceptGrey = row.acceptGrey;
    options.Strip = row.strip;

    const TPagePreview preview = PreviewPage(picture, options);
    const std::vector<std::string> images = {picture};
    const TConversionOutcome exported =
        Convert(images, TDestination::File(Path("out.pdf")), options);

    EXPECT_EQ(preview.Accepted, exported.Written()) << Describe(exported);
    if (exported.Written()) {
        EXPECT_EQ(preview.Verdict.Status, TConversionStatus::Written);
        return;
    }
    EXPECT_EQ(exported.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(preview.Verdict.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(preview.Verdict.Reason, exported.Reason);
    EXPECT_EQ(preview.Verdict.Entry, 0);
    EXPECT_EQ(preview.Verdict.Name, picture);
    EXPECT_EQ(Describe(preview.Verdict), Describe(exported));
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

INSTANTIATE_TEST_SUITE_P(Files, PreviewTable, testing::ValuesIn(PreviewCases),
                         [](const auto& info) { return info.param.name; });

class PreviewPageTest : public TempDirTest {};

// The page under the options is the one the export writes; the facts are the picture's own,
// whether or not the options use them.
TEST_F(PreviewPageTest, PageIsTheExportsPageAndFactsAreThePictures) {
    const std::string picture = Path("dense.jpg");
    WriteBytes(picture, JpegBytes()
                            .Soi()
                            .Segment(0xFFE0, JfifDensity(300))
                            .Sof(0xC0, /*height=*/400, /*width=*/600, 3)
                            .Eoi()
                            .Bytes());
    struct Row {
        TPageSize pageSize;
        const char* mediaBox;
        double width;
        double height;
    };
    for (const Row& row : {Row{TPageSize::Pixels, "/MediaBox [ 0 0 600 400 ]", 600, 400},
                           Row{TPageSize::Resolution, "/MediaBox [ 0 0 144 96 ]", 144, 96}}) {
        TPdfOptions options;
        options.PageSize = row.pageSize;
        const TPagePreview preview = PreviewPage(picture, options);
        ASSERT_TRUE(preview.Accepted) << Describe(preview.Verdict);
        EXPECT_EQ(preview.Facts.Width, 600);
        EXPECT_EQ(preview.Facts.Height, 400);
        EXPECT_EQ(preview.Facts.Orientation, 1);
        EXPECT_EQ(preview.Facts.XDpi, 300);
        EXPECT_EQ(preview.Facts.YDpi, 300);
        EXPECT_EQ(preview.Page.BoxWidth, row.width);
        EXPECT_EQ(preview.Page.BoxHeight, row.height);

        const std::vector<std::string> images = {picture};
        ASSERT_TRUE(Convert(images, TDestination::File(Path("out.pdf")), options).Written());
        EXPECT_NE(ReadText(Path("out.pdf")).find(row.mediaBox), std::string::npos);
    }
}

} // namespace
