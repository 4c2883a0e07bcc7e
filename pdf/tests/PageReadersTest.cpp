// PageReadersTest.cpp - documents with page options, and a page beyond 14,400 units, read by
// real readers: qpdf checks the structure, pdfinfo reports page sizes and rotation, and
// poppler, mupdf and Ghostscript render a picture whose marked corners must land where the
// picture's orientation says. A reader that is not installed skips its part, saying so.
#include "TestSupport.h"

#include <sstream>

using namespace testsupport;

namespace {

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A binary PPM (P6) as its readers write it.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::string rgb;

    static Pixmap Read(const std::string& path) {
        Pixmap pixmap;
        std::istringstream in(ReadText(path));
        // Header fields, each after white space and any "#" comment line (Ghostscript's).
        const auto field = [&in](auto& value) {
            while (in >> std::ws && in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
            }
            in >> value;
        };
        std::string magic;
        int maxValue = 0;
        field(magic);
        field(pixmap.width);
        field(pixmap.height);
        field(maxValue);
        in.get();
        if (magic != "P6" || maxValue != 255) {
            return {};
        }
        pixmap.rgb.assign(std::istreambuf_iterator<char>(in), {});
        return pixmap;
    }
    // 'r' red, 'b' blue, 'w' white, '?' anything else, at (x, y) from the top left.
    char At(int x, int y) const {
        const size_t at =
            3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
        if (at + 2 >= rgb.size()) {
            return '?';
        }
        const int r = static_cast<uint8_t>(rgb[at]);
        const int g = static_cast<uint8_t>(rgb[at + 1]);
        const int b = static_cast<uint8_t>(rgb[at + 2]);
        if (r > 180 && g < 90 && b < 90) {
            return 'r';
        }
        if (b > 180 && r < 90 && g < 90) {
            return 'b';
        }
        if (r > 200 && g > 200 && b > 200) {
            return 'w';
        }
        return '?';
    }
    // The four corners, 4 pixels in: top left, top right, bottom right, bottom left.
    std::string Corners() const {
        return {At(4, 4), At(width - 5, 4), At(width - 5, height - 5), At(4, height - 5)};
    }
};

// The EXIF APP1 segment (big-endian) that carries only an orientation.
std::vector<uint8_t> OrientationSegment(int orientation) {
    return {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,
            'M',  'M',  0, 42, 0,   0,   0,   8,   0, 1,
            0x01, 0x12, 0, 3,  0,   0,   0,   1,   0, static_cast<uint8_t>(orientation),
            0,    0,    0, 0,  0,   0};
}

// The JPEG at `path` with `segment` put right after its SOI.
void InsertAfterSoi(const std::string& path, const std::vector<uint8_t>& segment) {
    const std::string bytes = ReadText(path);
    std::string joined = bytes.substr(0, 2);
    joined.append(segment.begin(), segment.end());
    joined += bytes.substr(2);
    WriteText(path, joined);
}

class PageReaders : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* tool : {"convert", "qpdf", "pdfinfo"}) {
            if (!Installed(tool)) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
    }
    std::string Run(const std::string& command) { return RunCommand(command + " 2>&1"); }
    void ExpectChecks(const std::string& pdf) {
        EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0)
            << Run("qpdf --check '" + pdf + "'");
    }
    // What pdfinfo says of page `page`: "W x H pts" and the rotation.
    std::string PageLine(const std::string& pdf, int page, const std::string& what) {
        const std::string n = std::to_string(page);
        const std::string info = Run("pdfinfo -f " + n + " -l " + n + " '" + pdf + "'");
        return Field(info, "Page" + std::string(5 - n.size(), ' ') + n + " " + what);
    }
    // The value pdfinfo gives after "key:" and its padding.
    static std::string Field(const std::string& info, const std::string& name) {
        const std::string key = name + ":";
        const size_t at = info.find(key);
        if (at == std::string::npos) {
            return "missing in: " + info;
        }
        size_t start = at + key.size();
        while (info[start] == ' ') {
            ++start;
        }
        return info.substr(start, info.find('\n', start) - start);
    }
};

// Stored top left red, stored top right blue: where each lands for each orientation, read
// as top left, top right, bottom right, bottom left of the page shown.
TEST_F(PageReaders, MarkedCornersLandWhereTheOrientationSays) {
    const bool poppler = Installed("pdftoppm");
    const bool mupdf = Installed("mutool");
    if (!poppler && !mupdf) {
        GTEST_SKIP() << "neither pdftoppm nor mutool is installed";
    }
    const char* corners[] = {"", "rbww", "brww", "wwrb", "wwbr", "rwwb", "wrbw", "wbrw", "bwwr"};
    const char* rotation[] = {"", "0", "0", "180", "0", "0", "90", "0", "270"};
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const std::string jpeg = Path("o" + std::to_string(o) + ".jpg");
        ASSERT_EQ(std::system(("convert -size 60x40 xc:white -type TrueColor -fill red -draw "
                               "'rectangle 0,0 14,14'"
                               " -fill blue -draw 'rectangle 45,0 59,14' -quality 95 '" +
                               jpeg + "'")
                                  .c_str()),
                  0);
        InsertAfterSoi(jpeg, OrientationSegment(o));
        const std::string pdf = Path("o" + std::to_string(o) + ".pdf");
        TPdfOptions options;
        options.AutoOrient = true;
        ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{jpeg}, pdf, options), PdfWritten);
        ExpectChecks(pdf);
        EXPECT_EQ(PageLine(pdf, 1, "rot"), rotation[o]);
        const bool upright = o >= 5;
        EXPECT_EQ(PageLine(pdf, 1, "size"),
                  rotation[o] == std::string("90") || rotation[o] == std::string("270") || !upright
                      ? "60 x 40 pts"
                      : "40 x 60 pts");
        if (poppler) {
            ASSERT_EQ(std::system(
                          ("pdftoppm -r 72 -singlefile '" + pdf + "' '" + Path("p") + "'").c_str()),
                      0);
            const Pixmap shown = Pixmap::Read(Path("p.ppm"));
            EXPECT_EQ(shown.width, upright ? 40 : 60);
            EXPECT_EQ(shown.height, upright ? 60 : 40);
            EXPECT_EQ(shown.Corners(), corners[o]) << "poppler";
        }
        if (mupdf) {
            ASSERT_EQ(std::system(("mutool draw -q -r 72 -o '" + Path("m.ppm") + "' '" + pdf +
                                   "' 1 2>/dev/null")
                                      .c_str()),
                      0);
            const Pixmap shown = Pixmap::Read(Path("m.ppm"));
            EXPECT_EQ(shown.width, upright ? 40 : 60);
            EXPECT_EQ(shown.height, upright ? 60 : 40);
            EXPECT_EQ(shown.Corners(), corners[o]) << "mupdf";
        }
    }
}

// A 20,000 x 400 panorama with a red right end: in user units of 2, whole in every reader
// that honours them, and still readable by those that do not.
TEST_F(PageReaders, PanoramaBeyondTheLimitIsShownWhole) {
    if (!Installed("cjpeg")) {
        GTEST_SKIP() << "cjpeg is not installed";
    }
    // ImageMagick's policy refuses a side this long: the picture is made as a PPM here.
    constexpr int Width = 20000;
    constexpr int Height = 400;
    std::string ppm = "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            ppm += x >= Width - 200 ? std::string("\xFF\0\0", 3) : std::string("\xFF\xFF\xFF");
        }
    }
    WriteText(Path("wide.ppm"), ppm);
    const std::string jpeg = Path("wide.jpg");
    ASSERT_EQ(
        std::system(("cjpeg -quality 80 '" + Path("wide.ppm") + "' > '" + jpeg + "'").c_str()), 0);
    const std::string pdf = Path("wide.pdf");
    ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{jpeg}, pdf), PdfWritten);
    const std::string doc = ReadText(pdf);
    EXPECT_TRUE(doc.starts_with("%PDF-1.6\n"));
    EXPECT_NE(doc.find("/MediaBox [ 0 0 10000 200 ]\n/UserUnit 2\n"), std::string::npos);
    ExpectChecks(pdf);
    // poppler reads the box in units and ignores /UserUnit: the page seems half as large.
    EXPECT_EQ(PageLine(pdf, 1, "size"), "10000 x 200 pts");
    // At 3.6 dpi a 20,000-point page is 1,000 pixels wide; the red end is its last 10.
    const auto expectWhole = [](const Pixmap& shown, const char* reader) {
        EXPECT_EQ(shown.width, 1000) << reader;
        EXPECT_EQ(shown.height, 20) << reader;
        EXPECT_EQ(shown.At(2, 10), 'w') << reader;
        EXPECT_EQ(shown.At(980, 10), 'w') << reader;
        EXPECT_EQ(shown.At(995, 10), 'r') << reader;
    };
    if (Installed("mutool")) {
        ASSERT_EQ(std::system(("mutool draw -q -r 3.6 -o '" + Path("m.ppm") + "' '" + pdf +
                               "' 1 2>/dev/null")
                                  .c_str()),
                  0);
        expectWhole(Pixmap::Read(Path("m.ppm")), "mupdf");
    }
    if (!Installed("gs")) {
        GTEST_SKIP() << "gs is not installed (apt-get install ghostscript): Ghostscript's "
                        "rendering of the page is not checked";
    }
    ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r3.6 -sOutputFile='" +
                           Path("g.ppm") + "' '" + pdf + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    expectWhole(Pixmap::Read(Path("g.ppm")), "Ghostscript");
}

// Page sizes as pdfinfo reports them, for each kind of page size.
TEST_F(PageReaders, PageSizesAsReadersReportThem) {
    const std::string scan = Path("scan.jpg");
    const std::string wide = Path("wide.jpg");
    ASSERT_EQ(
        std::system(
            ("convert -size 300x150 xc:white -type TrueColor -units PixelsPerInch -density 150 '" +
             scan + "'")
                .c_str()),
        0);
    ASSERT_EQ(std::system(("convert -size 90x30 xc:white -type TrueColor '" + wide + "'").c_str()),
              0);
    const std::vector<std::string> images = {scan, wide};
    TPdfOptions resolution;
    resolution.PageSize = TPageSize::Resolution;
    TPdfOptions dpi;
    dpi.PageSize = TPageSize::Dpi;
    dpi.Dpi = 36;
    TPdfOptions a4;
    a4.PageSize = TPageSize::Paper;
    ASSERT_TRUE(ParsePaper("A4", a4.PaperWidth, a4.PaperHeight));
    a4.Margin = 20;
    const struct {
        const char* name;
        TPdfOptions options;
        const char* first;
        const char* second;
    } cases[] = {
        {"Pixels", {}, "300 x 150 pts", "90 x 30 pts"},
        // 150 dpi: half a point per pixel; the second picture has no resolution.
        {"Resolution", resolution, "144 x 72 pts", "90 x 30 pts"},
        {"Dpi36", dpi, "600 x 300 pts", "180 x 60 pts"},
        {"A4Landscape", a4, "841.89 x 595.276 pts (A4)", "841.89 x 595.276 pts (A4)"},
    };
    for (const auto& c : cases) {
        const std::string pdf = Path(std::string(c.name) + ".pdf");
        ASSERT_EQ(CreatePdfFromImages(images, pdf, c.options), PdfWritten) << c.name;
        ExpectChecks(pdf);
        EXPECT_EQ(PageLine(pdf, 1, "size"), c.first) << c.name;
        EXPECT_EQ(PageLine(pdf, 2, "size"), c.second) << c.name;
    }
}

// Greyscale and document information: a document that qpdf finds sound, with the
// information pdfinfo reads back. (No ICC profile ships with the test machine; the profile
// objects are checked byte for byte in PageOptionsTest.)
TEST_F(PageReaders, GreyProfileAndInformationAreReadable) {
    const std::string grey = Path("grey.jpg");
    const std::string photo = Path("photo.jpg");
    ASSERT_EQ(
        std::system(("convert -size 64x64 gradient: -colorspace Gray '" + grey + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 40x30 gradient:red-blue '" + photo + "'").c_str()), 0);
    TPdfOptions options;
    options.AcceptGrey = true;
    options.ColourProfiles = true;
    options.Title = "Scans (2024)";
    options.Author = "Zo\xC3\xAB";
    options.CreationDate = "2024-05-06 07:08:09";
    const std::string pdf = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{grey, photo}, pdf, options), PdfWritten);
    ExpectChecks(pdf);
    const std::string info = Run("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(info, "Title"), "Scans (2024)");
    EXPECT_EQ(Field(info, "Author"), "Zo\xC3\xAB");
    EXPECT_TRUE(Field(info, "CreationDate").starts_with("Mon May  6 07:08:09 2024")) << info;
    if (Installed("pdftoppm")) {
        ASSERT_EQ(
            std::system(("pdftoppm -r 72 -singlefile '" + pdf + "' '" + Path("p") + "'").c_str()),
            0);
        const Pixmap shown = Pixmap::Read(Path("p.ppm"));
        EXPECT_EQ(shown.width, 64);
        EXPECT_EQ(shown.At(32, 2), 'w'); // the gradient's top is white
    }
}

// img2pdf, a peer, takes the page size from the picture's resolution by default: the same
// sizes in points.
TEST_F(PageReaders, ResolutionSizesAgreeWithImg2pdf) {
    if (!Installed("img2pdf")) {
        GTEST_SKIP() << "img2pdf is not installed";
    }
    const std::string scan = Path("scan.jpg");
    ASSERT_EQ(
        std::system(
            ("convert -size 600x300 xc:white -type TrueColor -units PixelsPerInch -density 200 '" +
             scan + "'")
                .c_str()),
        0);
    const std::string ours = Path("ours.pdf");
    const std::string peer = Path("peer.pdf");
    TPdfOptions options;
    options.PageSize = TPageSize::Resolution;
    ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{scan}, ours, options), PdfWritten);
    ASSERT_EQ(std::system(("img2pdf '" + scan + "' -o '" + peer + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(PageLine(ours, 1, "size"), "216 x 108 pts");
    EXPECT_EQ(PageLine(ours, 1, "size"), PageLine(peer, 1, "size"));
}

} // namespace
