// CreatePdfFromImagesTest.cpp - the writer: documents byte for byte, result codes and
// what each leaves on disk, failures after the output exists, and real PDF readers.
#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Offset of the first byte of each "N 0 obj" line and of "xref", found by search.
std::vector<size_t> ObjectOffsets(const std::string& doc, size_t objects) {
    std::vector<size_t> offsets;
    for (size_t number = 1; number <= objects; ++number) {
        const std::string line = std::to_string(number) + " 0 obj\n";
        offsets.push_back(doc.find('\n' + line) + 1);
    }
    offsets.push_back(doc.find("\nxref\n") + 1);
    return offsets;
}

// Largest and mean difference of two equally long sample strings.
struct TDifference {
    int worst = 256;
    double mean = 256;
};

TDifference Difference(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) {
        ADD_FAILURE() << "sample counts differ: " << a.size() << " and " << b.size();
        return {};
    }
    TDifference d{0, 0};
    for (size_t i = 0; i < a.size(); ++i) {
        const int delta =
            std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
        d.worst = std::max(d.worst, delta);
        d.mean += delta;
    }
    d.mean /= static_cast<double>(a.size());
    return d;
}

class CreatePdf : public TempDirTest {
  protected:
    // Writes a minimal acceptable JPEG and returns its path.
    std::string Jpeg(const std::string& name, uint16_t width, uint16_t height, bool cmyk,
                     size_t size) {
        const std::string path = Path(name);
        WriteBytes(path, TinyJpeg(width, height, cmyk, size));
        return path;
    }
};

TEST_F(CreatePdf, EmptyListGivesThe275ByteDocumentWithoutPages) {
    const std::string out = Path("empty.pdf");
    ASSERT_EQ(CreatePdfFromImages({}, out), PdfWritten);
    const std::string doc = ReadText(out);
    EXPECT_EQ(doc, ModelDocument({}));
    EXPECT_EQ(doc.size(), 275u);
    EXPECT_NE(doc.find("/Kids [ ]\n/Count 0\n"), std::string::npos);
    EXPECT_NE(doc.find("xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n"
                       "0000000100 00000 n \ntrailer\n<<\n/Size 3\n"),
              std::string::npos);
    EXPECT_TRUE(doc.ends_with("startxref\n153\n%%EOF"));
}

TEST_F(CreatePdf, OneRgbImageGivesTheDocumentLineForLine) {
    const std::string jpeg = Jpeg("a.jpg", 640, 480, false, 1000);
    const std::string out = Path("one.pdf");
    const std::vector<std::string> images = {jpeg};
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    const std::string doc = ReadText(out);
    ASSERT_EQ(doc.size(), 1760u);

    // Each line's first byte, as the layout fixes it.
    const std::pair<size_t, std::string_view> lines[] = {
        {0, "%PDF-1.2\n"},
        {48, "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n"},
        {124, "/Kids [ 3 0 R ]\n"},
        {210, "/XObject << /Im0 4 0 R >>\n"},
        {265, "/MediaBox [ 0 0 640 480 ]\n"},
        {291, "/Contents 5 0 R\n"},
        {434, "/ColorSpace /DeviceRGB\n"},
        {457, "/Length 1000 >>\n"},
        {473, "stream\n"},
        {1480, "endstream\n"},
        {1505, "<< /Length 31 >>\n"},
        {1529, "q\n640 0 0 480 0 0 cm\n/Im0 Do\nQ\nendstream\n"},
        {1577, "xref\n0 6\n0000000000 65535 f \n0000000009 00000 n \n0000000100 00000 n \n"
               "0000000159 00000 n \n0000000317 00000 n \n0000001497 00000 n \ntrailer\n"},
        {1740, "startxref\n1577\n%%EOF"},
    };
    for (const auto& [offset, text] : lines) {
        EXPECT_EQ(doc.substr(offset, text.size()), text) << "at offset " << offset;
    }
    EXPECT_EQ(doc.substr(480, 1000), ReadText(jpeg));
    EXPECT_EQ(doc, ModelDocument({{{false, 640, 480}, ReadText(jpeg)}}));
}

TEST_F(CreatePdf, CmykAndRgbPairGivesEightObjectsAtTheirOffsets) {
    const std::vector<std::string> images = {Jpeg("cmyk.jpg", 100, 50, true, 2000),
                                             Jpeg("rgb.jpg", 30, 40, false, 300)};
    const std::string out = Path("pair.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    const std::string doc = ReadText(out);
    ASSERT_EQ(doc.size(), 3560u);
    EXPECT_EQ(ObjectOffsets(doc, 8),
              (std::vector<size_t>{9, 100, 165, 322, 478, 2683, 3160, 3239, 3317}));
    EXPECT_NE(doc.find("/Kids [ 3 0 R 4 0 R ]\n"), std::string::npos);
    EXPECT_NE(doc.find("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n/Length 2000 >>\n"),
              std::string::npos);
    EXPECT_NE(doc.find("/ColorSpace /DeviceRGB\n/Length 300 >>\n"), std::string::npos);
    EXPECT_NE(doc.find("7 0 obj\n<< /Length 30 >>\n"), std::string::npos);
    EXPECT_NE(doc.find("8 0 obj\n<< /Length 29 >>\n"), std::string::npos);
    EXPECT_TRUE(doc.ends_with("/Size 9\n/Root 1 0 R\n>>\nstartxref\n3317\n%%EOF"));
    EXPECT_EQ(doc, ModelDocument({{{true, 100, 50}, ReadText(images[0])},
                                  {{false, 30, 40}, ReadText(images[1])}}));
}

TEST_F(CreatePdf, SamePathTwiceGivesTwoPagesWithTwoCopies) {
    const std::string jpeg = Jpeg("a.jpg", 65535, 65535, false, 600);
    const std::vector<std::string> images = {jpeg, jpeg};
    const std::string out = Path("twice.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    const std::string doc = ReadText(out);
    const ModelImage image{{false, 65535, 65535}, ReadText(jpeg)};
    EXPECT_EQ(doc, ModelDocument({image, image}));
    // The largest page: in user units of 5 points (65535 / 5 = 13107 <= 14400).
    EXPECT_TRUE(doc.starts_with("%PDF-1.6\n"));
    EXPECT_NE(doc.find("/MediaBox [ 0 0 13107 13107 ]\n/UserUnit 5\n"), std::string::npos);
    EXPECT_NE(doc.find("<< /Length 35 >>\nstream\nq\n13107 0 0 13107 0 0 cm\n"), std::string::npos);
}

TEST_F(CreatePdf, ExistingOutputIsReplacedFromItsFirstByte) {
    const std::string out = Path("old.pdf");
    WriteText(out, std::string(100000, 'x'));
    const std::vector<std::string> images = {Jpeg("a.jpg", 1, 2, false, 64)};
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    EXPECT_EQ(ReadText(out), ModelDocument({{{false, 1, 2}, ReadText(images[0])}}));
}

// Every rejection before the output is created: the code, and an existing output untouched.
struct RejectCase {
    const char* name;
    std::vector<std::string> entries; // "good", "grey", "png", "missing", "dir", "" (empty)
    std::string output;               // relative to the test directory; "" = empty path
    int32_t result;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<RejectCase> RejectCases = {
    {"MissingFileBetweenGoodOnes", {"good", "missing", "good"}, "out.pdf", 1},
    {"EmptyFirstEntry", {"", "good"}, "out.pdf", 0},
    {"GreyscaleAtFour", {"good", "good", "good", "grey"}, "out.pdf", 3},
    {"DirectoryAsEntry", {"good", "dir"}, "out.pdf", 1},
    {"PngNamedJpg", {"png"}, "out.pdf", 0},
    {"EmptyOutputPathEvenWithBadEntries", {"missing"}, "", PdfNoOutput},
    {"EmptyOutputPathWithGoodEntries", {"good"}, "", PdfNoOutput},
    {"MissingOutputFolder", {"good"}, "no/such/folder/out.pdf", PdfNoOutput},
    {"OutputParentIsAFile", {"good"}, "good.jpg/out.pdf", PdfNoOutput},
    {"OutputIsADirectory", {"good"}, "dir", PdfNoOutput},
    {"BadEntryWinsOverBadOutput", {"good", "png"}, "no/such/folder/out.pdf", 1},
};

class RejectTable : public CreatePdf, public testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTable, ReturnsTheCodeAndLeavesTheDiskAlone) {
    const RejectCase& c = GetParam();
    Jpeg("good.jpg", 8, 8, false, 100);
    WriteBytes(Path("grey.jpg"), JpegBytes().Soi().Sof(0xC0, 8, 8, 1).Eoi().Bytes());
    WriteBytes(Path("png.jpg"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    fs::create_directory(Path("dir"));
    const std::string old = "old contents";
    WriteText(Path("out.pdf"), old);

    std::vector<std::string> entries;
    for (const std::string& e : c.entries) {
        entries.push_back(e.empty() ? e : e == "dir" ? Path("dir") : Path(e + ".jpg"));
    }
    const std::string output = c.output.empty() ? "" : Path(c.output);
    EXPECT_EQ(CreatePdfFromImages(entries, output), c.result);
    EXPECT_EQ(ReadText(Path("out.pdf")), old);
    EXPECT_TRUE(fs::is_directory(Path("dir")));
    EXPECT_FALSE(fs::exists(Path("no")));
}

INSTANTIATE_TEST_SUITE_P(Codes, RejectTable, testing::ValuesIn(RejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreatePdf, ImmutableOutputGivesMinusOneEvenForRoot) {
    const std::string out = Path("locked.pdf");
    WriteText(out, "keep me");
    if (std::system(("chattr +i '" + out + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system does not support chattr +i";
    }
    const std::vector<std::string> images = {Jpeg("a.jpg", 8, 8, false, 100)};
    EXPECT_EQ(CreatePdfFromImages(images, out), PdfNoOutput);
    std::system(("chattr -i '" + out + "'").c_str());
    EXPECT_EQ(ReadText(out), "keep me");
}

TEST_F(CreatePdf, FullDeviceGivesMinusThree) {
    const std::vector<std::string> images = {Jpeg("a.jpg", 8, 8, false, 100000)};
    EXPECT_EQ(CreatePdfFromImages(images, "/dev/full"), PdfFailedWriting);
}

TEST_F(CreatePdf, OutputHeldByAnotherRunIsNotTouched) {
    const std::string out = Path("busy.pdf");
    WriteText(out, "being written");
    const int other = ::open(out.c_str(), O_WRONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const std::vector<std::string> images = {Jpeg("a.jpg", 8, 8, false, 100)};
    EXPECT_EQ(CreatePdfFromImages(images, out), PdfNoOutput);
    ::close(other);
    EXPECT_EQ(ReadText(out), "being written");
}

// An entry that disappears between validation and copying: -3. A previous output is
// byte for byte as it was and no other file is left; an output written in place (a FIFO)
// stops just before that image's "/Length" line, after its colour-space lines.
TEST_F(CreatePdf, EntryDeletedBeforeCopyingKeepsThePreviousFile) {
    for (const bool cmyk : {false, true}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(cmyk ? "cmyk" : "rgb") + (inPlace ? ", FIFO" : ", file"));
            const std::vector<std::string> images = {Jpeg("a.jpg", 10, 10, false, 500),
                                                     Jpeg("b.jpg", 20, 30, cmyk, 700)};
            const std::string out = Path("partial.pdf");
            const std::string whole = ModelDocument(
                {{{false, 10, 10}, ReadText(images[0])}, {{cmyk, 20, 30}, ReadText(images[1])}});
            std::optional<TFifoCapture> fifo;
            if (inPlace) {
                fifo.emplace(out);
            } else {
                WriteText(out, "the previous document");
            }
            TFaultySystem calls;
            TFileLayer files(calls, /*smallCopyLimit=*/0);
            calls.Before(TPhase::Open, images[1], [&](int open) {
                if (open == 2) { // the copy of b.jpg
                    fs::remove(images[1]);
                }
            });
            ASSERT_EQ(CreatePdfFromImagesOn(files, images, out), PdfFailedWriting);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            if (!inPlace) {
                EXPECT_EQ(ReadText(out), "the previous document");
                EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
                fs::remove(out);
                continue;
            }
            const std::string doc = fifo->Bytes();
            const size_t imageStart = whole.find("6 0 obj\n");
            const size_t lengthLine = whole.find("/Length 700 >>\n", imageStart);
            ASSERT_EQ(doc.size(), lengthLine);
            EXPECT_TRUE(
                doc.ends_with(cmyk ? "/Decode[1 0 1 0 1 0 1 0]\n" : "/ColorSpace /DeviceRGB\n"));
            EXPECT_EQ(doc, whole.substr(0, doc.size()));
        }
    }
}

// A failed write, copy, sync, link, close or rename at any point: -3, every descriptor
// closed, the previous output byte for byte and nothing else left in the folder; written in
// place (a FIFO), the output holds a prefix of the complete document.
TEST_F(CreatePdf, FailureAtAnyWriteOrCopyGivesMinusThree) {
    // Many pages, so the object text needs several buffer flushes.
    fs::create_directory(Path("images"));
    std::vector<std::string> images;
    std::vector<ModelImage> model;
    for (int k = 0; k < 700; ++k) {
        images.push_back(Jpeg("images/p" + std::to_string(k) + ".jpg", static_cast<uint16_t>(k + 1),
                              7, k % 2 == 1, 60 + k));
        model.push_back({{k % 2 == 1, k + 1, 7}, ReadText(images.back())});
    }
    const std::string whole = ModelDocument(model);
    const std::string out = Path("out.pdf");
    const std::string fifoPath = Path("fifo.pdf");

    TFaultySystem counting;
    TFileLayer countingFiles(counting, /*smallCopyLimit=*/0);
    ASSERT_EQ(CreatePdfFromImagesOn(countingFiles, images, out), PdfWritten);
    ASSERT_EQ(ReadText(out), whole);
    const int writes = counting.Count(TPhase::Write);
    const int copies = counting.Count(TPhase::Copy);
    ASSERT_GT(writes, 3);
    ASSERT_GE(copies, 700);
    WriteText(out, "the previous document");
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    };
    const auto entriesBefore = entries();

    // `fault` is given the output's path part: the new file's when replacing, else the FIFO.
    using TFault = std::function<void(TFaultySystem&, const std::string& output)>;
    const auto run = [&](const TFault& fault, const std::string& what, bool inPlaceToo) {
        for (const bool inPlace : {false, true}) {
            if (inPlace && !inPlaceToo) {
                continue;
            }
            std::optional<TFifoCapture> fifo;
            if (inPlace) {
                fifo.emplace(fifoPath);
            }
            TFaultySystem calls;
            TFileLayer files(calls, /*smallCopyLimit=*/0);
            fault(calls, inPlace ? "fifo.pdf" : "/(unnamed)");
            ASSERT_EQ(CreatePdfFromImagesOn(files, images, inPlace ? fifoPath : out),
                      PdfFailedWriting)
                << what << (inPlace ? " in place" : "");
            EXPECT_EQ(calls.OpenDescriptors(), 0) << what;
            if (inPlace) {
                const std::string doc = fifo->Bytes();
                EXPECT_EQ(doc, whole.substr(0, doc.size())) << what;
            } else {
                EXPECT_EQ(ReadText(out), "the previous document") << what;
                EXPECT_EQ(entries(), entriesBefore) << what;
            }
        }
    };
    for (int n = 1; n <= writes; ++n) {
        run([n](TFaultySystem& calls,
                const std::string&) { calls.Fail(TPhase::Write, "", ENOSPC, n); },
            "write " + std::to_string(n), true);
    }
    for (int n : {1, copies / 2, copies}) {
        run([n](TFaultySystem& calls, const std::string&) { calls.Fail(TPhase::Copy, "", EIO, n); },
            "copy " + std::to_string(n), true);
    }
    // Finishing: the output's close (made, then reported failed) either way; replacing,
    // also the sync, the naming of the new file and the rename over the previous one.
    run([](TFaultySystem& calls,
           const std::string& output) { calls.Fail(TPhase::Close, output, EIO); },
        "close", true);
    run([](TFaultySystem& calls,
           const std::string& output) { calls.Fail(TPhase::Sync, output, EIO); },
        "sync", false);
    run([](TFaultySystem& calls,
           const std::string&) { calls.Fail(TPhase::Link, "out.pdf", EIO, 1, /*times=*/0); },
        "link", false);
    run([](TFaultySystem& calls,
           const std::string&) { calls.Fail(TPhase::Rename, "out.pdf", EIO); },
        "rename", false);
}

// The real system calls, but the JPEG files claim a size they do not have and a copy
// writes nothing: the offsets the writer computes are what a document that large would
// hold.
class THugeImageSystem : public TFaultySystem {
  public:
    explicit THugeImageSystem(int64_t size) { PretendSize(".jpg", size); }
    ssize_t CopyFileRange(int, loff_t* inOffset, int, size_t count) override {
        *inOffset += static_cast<loff_t>(count);
        return static_cast<ssize_t>(count);
    }
};

TEST_F(CreatePdf, OffsetsPast2GiBAreWrittenInFullAndPast10DigitsFail) {
    const std::vector<std::string> images = {Jpeg("a.jpg", 640, 480, false, 1000)};
    const std::string out = Path("huge.pdf");

    // The one-image document with 3,000,000,000 bytes in place of 1000: everything from
    // the content object on moves by the difference, plus 6 more digits in "/Length".
    const int64_t size = 3'000'000'000;
    THugeImageSystem large(size);
    TFileLayer largeFiles(large);
    ASSERT_EQ(CreatePdfFromImagesOn(largeFiles, images, out), PdfWritten);
    const std::string doc = ReadText(out);
    const int64_t shift = size - 1000 + 6;
    EXPECT_NE(doc.find("/Length 3000000000 >>\n"), std::string::npos);
    EXPECT_NE(doc.find("000000317 00000 n \n" + std::to_string(1497 + shift) + " 00000 n \n"),
              std::string::npos);
    EXPECT_TRUE(doc.ends_with("startxref\n" + std::to_string(1577 + shift) + "\n%%EOF"));

    // An object that would start beyond 9,999,999,999 cannot be listed: every size is known
    // after the check pass, so the document is refused before the output is opened (-1),
    // and the previous document stays as it was.
    const auto previous = fs::file_size(out);
    THugeImageSystem tooLarge(9'999'999'600);
    TFileLayer tooLargeFiles(tooLarge);
    EXPECT_EQ(CreatePdfFromImagesOn(tooLargeFiles, images, out), PdfNoOutput);
    EXPECT_EQ(tooLarge.OpenDescriptors(), 0);
    EXPECT_EQ(fs::file_size(out), previous);
    EXPECT_TRUE(ReadText(out).ends_with("startxref\n" + std::to_string(1577 + shift) + "\n%%EOF"));
}

// Real readers: qpdf finds nothing to complain about and poppler paints each page with the
// pixels that decoding the JPEG gives.
TEST_F(CreatePdf, RealReadersShowTheDecodedPixels) {
    std::vector<std::string> images;
    std::vector<const RealJpeg*> rows;
    for (const RealJpeg& row : RealJpegs()) {
        if (row.painted) {
            images.push_back(Path(std::string(row.name) + ".jpg"));
            rows.push_back(&row);
            ASSERT_TRUE(MakeRealJpeg(row, images.back())) << row.command;
        }
    }
    const std::string out = Path("real.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);

    const std::string check = RunCommand("qpdf --check '" + out + "' 2>&1; echo rc=$?");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    EXPECT_NE(check.find("rc=0"), std::string::npos) << check;

    // 72 dpi: one PDF unit is one pixel.
    for (size_t page = 1; page <= images.size(); ++page) {
        const std::string& image = images[page - 1];
        const std::string p = std::to_string(page);
        const std::string poppler = RunCommand("pdftoppm -r 72 -f " + p + " -l " + p + " '" + out +
                                               "' | convert ppm:- -depth 8 rgb:-");
        if (!rows[page - 1]->isCmyk) {
            EXPECT_LE(
                Difference(poppler, RunCommand("convert '" + image + "' -depth 8 rgb:-")).worst, 12)
                << image;
            continue;
        }
        // CMYK: MuPDF paints the page in CMYK, which must give the decoded samples; poppler
        // converts to RGB its own way, close to the plain conversion and far from its
        // negative, which is what a missing inversion would show.
        std::string pam = RunCommand("mutool draw -q -r 72 -c cmyk -F pam -o - '" + out + "' " + p);
        pam.erase(0, pam.find("ENDHDR\n") + 7);
        EXPECT_LE(Difference(pam, RunCommand("convert '" + image + "' -depth 8 cmyk:-")).worst, 12);
        EXPECT_LT(Difference(poppler,
                             RunCommand("convert '" + image + "' -colorspace sRGB -depth 8 rgb:-"))
                      .mean,
                  25.0);
    }
}

} // namespace
