// LargeDocumentTest.cpp - a document past 2 GiB read back by qpdf and poppler, and the two
// ways JPEG bytes reach the output (gathered with the object text, or copied from file to
// file) giving the same document.
#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace testsupport;

namespace {

constexpr int64_t TwoGiB = int64_t{1} << 31;

std::string ReadAt(const std::string& path, int64_t offset, size_t count) {
    std::string bytes(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, offset);
    if (fd >= 0) {
        ::close(fd);
    }
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

// A flat-coloured JPEG made by a real encoder (cjpeg).
std::string MakeJpeg(const std::string& path, int width, int height, std::array<uint8_t, 3> rgb) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        ppm.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    }
    WriteText(path + ".ppm", ppm);
    EXPECT_EQ(std::system(("cjpeg -quality 95 -outfile '" + path + "' '" + path + ".ppm'").c_str()),
              0);
    return ReadText(path);
}

using documentmodel::Layout;
using documentmodel::TLayout;

class LargeDocument : public TempDirTest {};

// Image 1 is a real 16 x 16 JPEG followed by a hole up to 2 GiB; image 2, a real 24 x 8
// JPEG, its content streams, the cross-reference table and startxref all lie beyond 2^31.
TEST_F(LargeDocument, PastTwoGiBTheOffsetsAreExactAndQpdfAndPopplerReadIt) {
    const std::string first = Path("a.jpg");
    const std::string second = Path("b.jpg");
    const std::string out = Path("large.pdf");
    const int64_t need = TwoGiB + (1 << 20);
    struct statvfs room;
    ASSERT_EQ(::statvfs(dir.c_str(), &room), 0);
    const auto available =
        static_cast<int64_t>(room.f_bavail) * static_cast<int64_t>(room.f_frsize);
    if (available < 2 * need) {
        GTEST_SKIP() << "a 2 GiB document needs " << (2 * need >> 20) << " MiB free (twice its "
                     << "size) in " << dir << ", which has " << (available >> 20) << " MiB";
    }
    const std::string head = MakeJpeg(first, 16, 16, {128, 128, 128});
    const std::string tail = MakeJpeg(second, 24, 8, {40, 90, 200});
    ASSERT_FALSE(head.empty());
    ASSERT_FALSE(tail.empty());
    fs::resize_file(first, TwoGiB);

    const std::vector<std::string> images = {first, second};
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);

    // Every byte of object text stands where the layout puts it, and so do both images.
    const TLayout doc =
        Layout({{false, 16, 16}, {false, 24, 8}}, {TwoGiB, static_cast<int64_t>(tail.size())});
    ASSERT_EQ(static_cast<int64_t>(fs::file_size(out)), doc.size);
    for (const auto& [offset, text] : doc.texts) {
        ASSERT_EQ(ReadAt(out, offset, text.size()), text) << "at " << offset;
    }
    EXPECT_EQ(ReadAt(out, doc.streams[0], head.size()), head);
    EXPECT_EQ(ReadAt(out, doc.streams[0] + TwoGiB - 4096, 4096), std::string(4096, '\0'));
    EXPECT_EQ(ReadAt(out, doc.streams[1], tail.size()), tail);

    // The table read back from the file: startxref and the offsets of image 2 and of the
    // content streams are past 2^31, and each entry names the line "k 0 obj".
    const std::string end = ReadAt(out, doc.size - 64, 64);
    const size_t startxref = end.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const int64_t xref = std::stoll(end.substr(startxref + 10));
    EXPECT_EQ(xref, doc.xref);
    EXPECT_GT(xref, TwoGiB);
    const std::string table = ReadAt(out, xref, 9 + 20 * 9);
    ASSERT_TRUE(table.starts_with("xref\n0 9\n0000000000 65535 f \n")) << table;
    for (int k = 1; k <= 8; ++k) {
        const std::string entry = table.substr(9 + 20 * k, 20);
        ASSERT_TRUE(entry.ends_with(" 00000 n \n")) << entry;
        const int64_t offset = std::stoll(entry.substr(0, 10));
        EXPECT_EQ(offset, doc.objects[k - 1]) << "object " << k;
        EXPECT_EQ(ReadAt(out, offset, 8), std::to_string(k) + " 0 obj\n") << "object " << k;
        if (k >= 6) { // image 2 and the two content streams
            EXPECT_GT(offset, TwoGiB) << "object " << k;
        }
    }

    // A sparse input stays sparse in the output where the file system keeps holes.
    struct stat input;
    struct stat output;
    ASSERT_EQ(::stat(first.c_str(), &input), 0);
    ASSERT_EQ(::stat(out.c_str(), &output), 0);
    if (input.st_blocks * 512 < TwoGiB / 2) {
        EXPECT_LT(output.st_blocks * 512, TwoGiB / 2);
    }

    // qpdf finds nothing to repair, and poppler draws the page whose image lies past 2^31.
    const std::string check = RunCommand("qpdf --check '" + out + "' 2>&1; echo rc=$?");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
    const std::string info = RunCommand("pdfinfo '" + out + "' 2>&1");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    const std::string ppm = RunCommand("pdftoppm -r 72 -f 2 -l 2 '" + out + "' 2>&1");
    const std::string header = "P6\n24 8\n255\n";
    ASSERT_TRUE(ppm.starts_with(header)) << ppm.substr(0, 200);
    ASSERT_EQ(ppm.size(), header.size() + 24 * 8 * 3);
    const std::array<int, 3> blue = {40, 90, 200};
    for (size_t i = header.size(); i < ppm.size(); ++i) {
        const int sample = static_cast<unsigned char>(ppm[i]);
        ASSERT_NEAR(sample, blue[(i - header.size()) % 3], 8) << "sample " << i;
    }
}

// The real system calls, but the first JPEG file claims 5,000,000,000 bytes and a copy
// writes nothing: the table of offsets must carry an image object of more than 4 GiB in
// full.
class THugeFirstImageSystem : public TFaultySystem {
  public:
    explicit THugeFirstImageSystem(const std::string& huge) { PretendSize(huge, HugeSize); }
    ssize_t CopyFileRange(int, loff_t* inOffset, int, size_t count) override {
        *inOffset += static_cast<loff_t>(count);
        return static_cast<ssize_t>(count);
    }

    static constexpr int64_t HugeSize = 5'000'000'000;
};

TEST_F(LargeDocument, AnImageObjectOfMoreThan4GiBKeepsTheOffsetsBehindIt) {
    const std::vector<std::string> images = {Path("a.jpg"), Path("b.jpg")};
    WriteBytes(images[0], TinyJpeg(640, 480, false, 1000));
    WriteBytes(images[1], TinyJpeg(30, 40, true, 300));
    const std::string out = Path("huge.pdf");
    THugeFirstImageSystem calls(images[0]);
    TFileLayer files(calls, /*smallCopyLimit=*/0);
    ASSERT_EQ(CreatePdfFromImagesOn(files, images, out), PdfWritten);
    EXPECT_EQ(calls.OpenDescriptors(), 0);

    // The file lacks the bytes the copies did not write; its table and trailer must be
    // those of the full document.
    const TLayout doc =
        Layout({{false, 640, 480}, {true, 30, 40}}, {THugeFirstImageSystem::HugeSize, 300});
    const std::string& trailer = doc.texts.back().second;
    ASSERT_TRUE(trailer.starts_with("xref\n"));
    EXPECT_TRUE(ReadText(out).ends_with(trailer));
    EXPECT_GT(doc.objects[5], THugeFirstImageSystem::HugeSize); // image 2
}

// ---------------------------------------------------------------------------------------
// Files up to 61,440 bytes are read into the writer's buffer and written with the object
// text; larger ones are copied from file to file.

class GatheredCopy : public TempDirTest {};

// Sizes on both sides of the limit, and enough small files to fill the 256 KiB buffer
// several times: one document, equal to the model.
TEST_F(GatheredCopy, SizesAroundTheLimitGiveTheModelDocument) {
    const std::vector<size_t> sizes = {61'439, 61'440, 61'441, 40,     200'000, 60'000,
                                       60'000, 60'000, 60'000, 60'000, 1'000,   61'440};
    std::vector<std::string> images;
    std::vector<ModelImage> model;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const auto width = static_cast<uint16_t>(10 + k);
        const bool cmyk = k % 4 == 1;
        images.push_back(Path(std::to_string(k) + ".jpg"));
        WriteBytes(images.back(), TinyJpeg(width, 7, cmyk, sizes[k]));
        model.push_back({{cmyk, width, 7}, ReadText(images.back())});
    }
    const std::string out = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    EXPECT_EQ(ReadText(out), ModelDocument(model));
}

// As when the kernel's copy runs short: -3, nothing left open, and the output (a FIFO,
// written in place) ends after the text that precedes the image's bytes ("stream" and its
// line end).
TEST_F(GatheredCopy, FileCutShortLeavesTheTextBeforeItsBytes) {
    const std::vector<std::string> images = {Path("a.jpg"), Path("b.jpg")};
    WriteBytes(images[0], TinyJpeg(10, 10, false, 500));
    WriteBytes(images[1], TinyJpeg(20, 30, true, 3000));
    const std::string whole = ModelDocument(
        {{{false, 10, 10}, ReadText(images[0])}, {{true, 20, 30}, ReadText(images[1])}});
    const std::string out = Path("out.pdf");
    TFifoCapture fifo(out);
    // The real layer, which gathers small files; b.jpg is cut short once its copy is open
    // and the size for it taken.
    TFaultySystem calls;
    TFileLayer files(calls);
    calls.After(TPhase::Lock, images[1], [&](int n) {
        if (n == 2) {
            fs::resize_file(images[1], 100);
        }
    });
    ASSERT_GT(files.SmallCopyLimit(), 3000);
    ASSERT_EQ(CreatePdfFromImagesOn(files, images, out), PdfFailedWriting);
    EXPECT_EQ(calls.OpenDescriptors(), 0);
    const size_t streamStart = whole.find("stream\n", whole.find("/Length 3000 >>\n")) + 7;
    EXPECT_EQ(fifo.Bytes(), whole.substr(0, streamStart));
}

} // namespace
