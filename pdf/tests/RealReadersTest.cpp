// RealReadersTest.cpp - documents made from the output of real JPEG encoders, read back by
// real PDF readers: qpdf's check, poppler (pdfinfo, pdfimages, pdftoppm) and MuPDF (mutool).
// Page boxes, image dictionaries and the painted pixels must agree with the JPEG files.
//
// What the readers make of the files (Debian 12: qpdf 11.3, poppler 22.12, MuPDF 1.21):
// - Every file the probe accepts is read without complaint by all three, including
//   restart intervals, 4:4:4 and 4:2:2 sampling, RGB stored without the colour transform,
//   a 60,000-byte comment before the frame header, and Adobe CMYK (YCCK) from ImageMagick.
// - MuPDF paints exactly what libjpeg decodes (it uses the same library); poppler differs by
//   a few levels (its own scaling of the image onto the page), and converts CMYK to RGB
//   with its own formula, so CMYK pages are compared through MuPDF's CMYK output.
// - Arithmetic-coded files (frame headers FFC9, FFCA) and greyscale files (one component)
//   never reach a reader: the probe rejects them.
// - A file cut short inside its scan data is accepted (its frame header is intact) and
//   copied unchanged; qpdf --check then reports the stream as invalid JPEG data (exit 3),
//   MuPDF warns "premature end of file in jpeg", and poppler says nothing; both paint what
//   they can.
#include "TestSupport.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using namespace testsupport;

namespace {

struct TOutput {
    int status = -1; // exit code of the shell command
    std::string out;
    std::string err;
};

// Runs `command` with /bin/sh; standard output and standard error captured apart.
TOutput RunTool(const std::string& command, const fs::path& scratch) {
    const std::string errPath = (scratch / "stderr.txt").string();
    TOutput result;
    FILE* pipe = ::popen((command + " 2>'" + errPath + "' </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    std::array<char, 65536> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        result.out.append(chunk.data(), n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadText(errPath);
    return result;
}

// MuPDF says this on every run of this build; it is not about the document.
std::string WithoutIccNotice(std::string err) {
    const std::string notice = "warning: ICC support is not available\n";
    for (size_t at; (at = err.find(notice)) != std::string::npos;) {
        err.erase(at, notice.size());
    }
    return err;
}

// A decoded picture: P5/P6 (netpbm) or P7 (PAM) with 8-bit samples, or raw samples.
struct TRaster {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::string samples;
};

std::optional<TRaster> ParseNetpbm(const std::string& bytes) {
    TRaster r;
    size_t at = 0;
    if (bytes.starts_with("P7\n")) {
        const size_t end = bytes.find("ENDHDR\n");
        if (end == std::string::npos) {
            return std::nullopt;
        }
        std::smatch m;
        const std::string header = bytes.substr(0, end);
        auto field = [&](const char* name) {
            std::regex re(std::string(name) + " (\\d+)");
            return std::regex_search(header, m, re) ? std::stoi(m[1]) : 0;
        };
        r.width = field("WIDTH");
        r.height = field("HEIGHT");
        r.channels = field("DEPTH");
        at = end + 7;
    } else if (bytes.starts_with("P5") || bytes.starts_with("P6")) {
        r.channels = bytes[1] == '5' ? 1 : 3;
        at = 2;
        int values[3];
        for (int& v : values) {
            while (at < bytes.size() &&
                   (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
                if (bytes[at] == '#') {
                    at = bytes.find('\n', at);
                }
                ++at;
            }
            size_t used = 0;
            v = std::stoi(bytes.substr(at, 12), &used);
            at += used;
        }
        r.width = values[0];
        r.height = values[1];
        ++at; // the single whitespace after the maximum value
    } else {
        return std::nullopt;
    }
    r.samples = bytes.substr(at);
    if (r.samples.size() != static_cast<size_t>(r.width) * r.height * r.channels) {
        return std::nullopt;
    }
    return r;
}

struct TAgreement {
    int worst = 256;
    double mean = 256;
    double correlation = -1;
};

TAgreement Compare(const std::string& a, const std::string& b) {
    TAgreement d{0, 0, 0};
    if (a.size() != b.size() || a.empty()) {
        ADD_FAILURE() << "sample counts differ: " << a.size() << " and " << b.size();
        return {};
    }
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int x = static_cast<unsigned char>(a[i]);
        const int y = static_cast<unsigned char>(b[i]);
        d.worst = std::max(d.worst, std::abs(x - y));
        d.mean += std::abs(x - y);
        sa += x;
        sb += y;
        saa += 1.0 * x * x;
        sbb += 1.0 * y * y;
        sab += 1.0 * x * y;
    }
    const double n = static_cast<double>(a.size());
    d.mean /= n;
    const double va = saa - sa * sa / n;
    const double vb = sbb - sb * sb / n;
    d.correlation = (va > 0 && vb > 0) ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0;
    return d;
}

struct TPage {
    std::string jpeg;
    int width;
    int height;
    bool cmyk;
};

// Reads `pdf` with every reader and checks it against `pages`.
void CheckWithReaders(const std::string& pdf, const std::vector<TPage>& pages,
                      const fs::path& scratch) {
    const std::string quoted = "'" + pdf + "'";

    const TOutput check = RunTool("qpdf --check " + quoted, scratch);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.out;
    EXPECT_EQ(check.err, "");

    const TOutput info = RunTool("pdfinfo " + quoted, scratch);
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages.size()) + "\n"),
              std::string::npos)
        << info.out;
    EXPECT_EQ(info.err, "");

    // pdfimages: one line per image after two header lines.
    const TOutput images = RunTool("pdfimages -list " + quoted, scratch);
    EXPECT_EQ(images.err, "");
    std::istringstream imageLines(images.out);
    std::string line;
    std::getline(imageLines, line);
    std::getline(imageLines, line);

    // MuPDF's page boxes, in page order.
    const TOutput boxes = RunTool("mutool pages " + quoted, scratch);
    EXPECT_EQ(WithoutIccNotice(boxes.err), "");
    const std::regex boxPattern(R"re(<MediaBox l="(-?\d+)" b="(-?\d+)" r="(\d+)" t="(\d+)" />)re");
    auto box = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), boxPattern);

    for (size_t k = 0; k < pages.size(); ++k) {
        const TPage& p = pages[k];
        const std::string n = std::to_string(k + 1);
        SCOPED_TRACE("page " + n + " from " + p.jpeg);
        const std::string size = std::to_string(p.width) + " x " + std::to_string(p.height);

        const TOutput pageInfo =
            RunTool("pdfinfo -box -f " + n + " -l " + n + " " + quoted, scratch);
        EXPECT_TRUE(std::regex_search(pageInfo.out, std::regex(" size: +" + size + " pts\n")))
            << pageInfo.out;
        EXPECT_TRUE(std::regex_search(
            pageInfo.out, std::regex("MediaBox: +0\\.00 +0\\.00 +" + std::to_string(p.width) +
                                     "\\.00 +" + std::to_string(p.height) + "\\.00\n")))
            << pageInfo.out;

        ASSERT_TRUE(std::getline(imageLines, line)) << images.out;
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc;
        fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
        EXPECT_EQ(page + " " + type + " " + width + "x" + height + " " + color + " " + comp + " " +
                      bpc + " " + enc,
                  n + " image " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                      (p.cmyk ? " cmyk 4" : " rgb 3") + " 8 jpeg")
            << line;

        ASSERT_NE(box, std::sregex_iterator()) << boxes.out;
        EXPECT_EQ((*box)[1].str() + " " + (*box)[2].str() + " " + (*box)[3].str() + " " +
                      (*box)[4].str(),
                  "0 0 " + std::to_string(p.width) + " " + std::to_string(p.height));
        ++box;

        // Painted pixels at 72 dpi, one pixel per unit, against the decoded file.
        const std::string jpeg = "'" + p.jpeg + "'";
        const TOutput poppler =
            RunTool("pdftoppm -r 72 -f " + n + " -l " + n + " " + quoted, scratch);
        EXPECT_EQ(poppler.err, "");
        const auto painted = ParseNetpbm(poppler.out);
        const auto decoded = ParseNetpbm(RunTool("djpeg -pnm " + jpeg, scratch).out);
        ASSERT_TRUE(painted && decoded);
        ASSERT_EQ(painted->width, p.width);
        ASSERT_EQ(painted->height, p.height);
        const TAgreement popplerAgreement = Compare(painted->samples, decoded->samples);

        const std::string colour = p.cmyk ? "cmyk -F pam" : "rgb -F pnm";
        const TOutput mupdf =
            RunTool("mutool draw -q -r 72 -c " + colour + " -o - " + quoted + " " + n, scratch);
        EXPECT_EQ(WithoutIccNotice(mupdf.err), "");
        const auto mupdfPainted = ParseNetpbm(mupdf.out);
        ASSERT_TRUE(mupdfPainted);
        ASSERT_EQ(mupdfPainted->width, p.width);
        ASSERT_EQ(mupdfPainted->height, p.height);
        if (p.cmyk) {
            // MuPDF in CMYK must give the file's CMYK samples (the decode array undoes
            // Adobe's inverted storage). Poppler's RGB comes from its own conversion, which
            // is far from the plain one in places, but must rise and fall with it: a
            // missing inversion would give the negative.
            const std::string samples =
                RunTool("convert " + jpeg + " -depth 8 cmyk:-", scratch).out;
            const TAgreement m = Compare(mupdfPainted->samples, samples);
            EXPECT_LE(m.worst, 8);
            EXPECT_LE(m.mean, 1.0);
            EXPECT_GE(popplerAgreement.correlation, 0.8);
        } else {
            const TAgreement m = Compare(mupdfPainted->samples, decoded->samples);
            EXPECT_LE(m.worst, 8);
            EXPECT_LE(m.mean, 1.0);
            EXPECT_GE(popplerAgreement.correlation, 0.98);
            EXPECT_LE(popplerAgreement.mean, 4.0);
            EXPECT_LE(popplerAgreement.worst, 64);
        }
    }
}

struct Encoder {
    const char* name;
    const char* command; // {src}: a PPM picture, {out}: the JPEG to write
    bool accepted;
    bool cmyk = false;
};

const std::vector<Encoder> Encoders = {
    {"CjpegBaseline", "cjpeg -quality 90 {src} > {out}", true},
    {"CjpegProgressive", "cjpeg -progressive {src} > {out}", true},
    {"CjpegOptimized", "cjpeg -optimize {src} > {out}", true},
    {"CjpegRestartEveryRow", "cjpeg -restart 1 {src} > {out}", true},
    {"CjpegRestartEveryThreeBlocks", "cjpeg -restart 3B {src} > {out}", true},
    {"CjpegFullChroma", "cjpeg -sample 1x1 {src} > {out}", true},
    {"CjpegRgbWithoutColourTransform", "cjpeg -rgb {src} > {out}", true},
    {"CjpegLongCommentBeforeFrameHeader",
     "head -c 60000 /dev/zero | tr '\\0' c > {out}.txt && cjpeg {src} | wrjpgcom -cfile "
     "{out}.txt > {out}",
     true},
    {"JpegtranProgressive", "cjpeg {src} | jpegtran -progressive > {out}", true},
    {"ImageMagickRgb422", "convert {src} -quality 85 -sampling-factor 2x1 {out}", true},
    {"ImageMagickCmyk", "convert {src} -colorspace CMYK -quality 92 {out}", true, true},
    {"ImageMagickCmykProgressive", "convert {src} -colorspace CMYK -interlace JPEG {out}", true,
     true},
    {"CjpegArithmetic", "cjpeg -arithmetic {src} > {out}", false},
    {"CjpegArithmeticProgressive", "cjpeg -arithmetic -progressive {src} > {out}", false},
    {"JpegtranArithmetic", "cjpeg {src} | jpegtran -arithmetic > {out}", false},
    {"CjpegGreyscale", "cjpeg -grayscale {src} > {out}", false},
};

void PrintTo(const Encoder& e, std::ostream* os) {
    *os << e.name;
}

std::string Fill(std::string command, const std::string& src, const std::string& out) {
    for (const auto& [key, value] : {std::pair{"{src}", src}, std::pair{"{out}", out}}) {
        for (size_t at; (at = command.find(key)) != std::string::npos;) {
            command.replace(at, std::string(key).size(), "'" + value + "'");
        }
    }
    return command;
}

constexpr int Width = 97; // odd sizes: partial blocks at the right and bottom edges
constexpr int Height = 61;

class RealReaders : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        source = Path("source.ppm");
        ASSERT_EQ(
            std::system(("convert -seed 5 -size " + std::to_string(Width) + "x" +
                         std::to_string(Height) + " plasma:fractal -blur 0x1 'ppm:" + source + "'")
                            .c_str()),
            0);
    }
    std::string Encode(const Encoder& e) {
        const std::string jpeg = Path(std::string(e.name) + ".jpg");
        EXPECT_EQ(std::system(Fill(e.command, source, jpeg).c_str()), 0) << e.command;
        return jpeg;
    }
    std::string source;
};

class EachEncoder : public RealReaders, public testing::WithParamInterface<Encoder> {};

TEST_P(EachEncoder, IsPlacedAndReadBackByEveryReader) {
    const Encoder& e = GetParam();
    const std::string jpeg = Encode(e);
    const std::string pdf = Path("out.pdf");
    const int32_t result = CreatePdfFromImages(std::vector{jpeg}, pdf);
    if (!e.accepted) {
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(fs::exists(pdf));
        return;
    }
    ASSERT_EQ(result, PdfWritten);
    EXPECT_EQ(ReadText(pdf), ModelDocument({{{e.cmyk, Width, Height}, ReadText(jpeg)}}));
    CheckWithReaders(pdf, {{jpeg, Width, Height, e.cmyk}}, dir);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EachEncoder, testing::ValuesIn(Encoders),
                         [](const auto& info) { return std::string(info.param.name); });

// All accepted files in one document, with pages of different sizes in between: each page
// shows its own image.
TEST_F(RealReaders, AllEncodersInOneDocument) {
    std::vector<std::string> images;
    std::vector<TPage> pages;
    const std::string other = Path("other.ppm");
    ASSERT_EQ(
        std::system(
            ("convert -seed 9 -size 40x72 plasma:red-blue -blur 0x1 'ppm:" + other + "'").c_str()),
        0);
    for (const Encoder& e : Encoders) {
        if (!e.accepted) {
            continue;
        }
        images.push_back(Encode(e));
        pages.push_back({images.back(), Width, Height, e.cmyk});
        const std::string small = Path(std::string(e.name) + "-other.jpg");
        ASSERT_EQ(std::system(Fill(e.command, other, small).c_str()), 0);
        images.push_back(small);
        pages.push_back({small, 40, 72, e.cmyk});
    }
    const std::string pdf = Path("all.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, pdf), PdfWritten);
    CheckWithReaders(pdf, pages, dir);
}

// A file cut short in its scan data still has its frame header: it is accepted and copied
// as it is; qpdf and MuPDF flag the damage, and both renderers paint the page.
TEST_F(RealReaders, TruncatedScanIsCopiedAndTheReadersFlagIt) {
    const std::string whole = Encode(Encoders[0]);
    const std::string cut = Path("cut.jpg");
    const std::string bytes = ReadText(whole);
    WriteText(cut, bytes.substr(0, bytes.size() / 2));
    const std::string pdf = Path("cut.pdf");
    ASSERT_EQ(CreatePdfFromImages(std::vector{cut}, pdf), PdfWritten);

    const std::string quoted = " '" + pdf + "'";
    const TOutput check = RunTool("qpdf --check" + quoted, dir);
    EXPECT_EQ(check.status, 3) << check.out << check.err;
    EXPECT_NE(check.err.find("invalid jpeg data"), std::string::npos) << check.err;
    const TOutput poppler = RunTool("pdftoppm -r 72" + quoted, dir);
    EXPECT_EQ(poppler.status, 0);
    EXPECT_TRUE(ParseNetpbm(poppler.out).has_value());
    const TOutput mupdf = RunTool("mutool draw -q -r 72 -F pnm -o -" + quoted + " 1", dir);
    EXPECT_NE(mupdf.err.find("premature end of file in jpeg"), std::string::npos) << mupdf.err;
    EXPECT_TRUE(ParseNetpbm(mupdf.out).has_value());
}

} // namespace
