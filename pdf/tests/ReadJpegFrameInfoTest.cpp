// ReadJpegFrameInfoTest.cpp - the frame-header probe on hand-made marker sequences and
// on files from a real encoder.
#include "TestSupport.h"

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace testsupport;

namespace {

struct ProbeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
    int32_t width = 0;
    int32_t height = 0;
    bool isCmyk = false;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ProbeCase> ProbeCases = {
    {"BaselineRgbAfterApp0AndApp1",
     JpegBytes().Soi().App0(16).Segment(0xFFE1, 300).Sof(0xC0, 480, 640, 3).Eoi().Bytes(), true,
     640, 480, false},
    {"ProgressiveCmyk", JpegBytes().Soi().Sof(0xC2, 50, 100, 4).Eoi().Bytes(), true, 100, 50, true},
    {"GreyscaleRejectedAtItsHeader", JpegBytes().Soi().Sof(0xC0, 8, 8, 1).Eoi().Bytes(), false},
    {"TwoComponentsRejected", JpegBytes().Soi().Sof(0xC2, 8, 8, 2).Eoi().Bytes(), false},
    // The first frame header is the picture's, of whatever kind: no later one is looked for.
    {"ExtendedHeaderIsTheFrameNoLaterSearch",
     JpegBytes().Soi().Sof(0xC1, 1, 2, 3).Sof(0xC0, 20, 30, 3).Bytes(), false},
    {"LosslessHeaderOnlyNotAccepted", JpegBytes().Soi().Sof(0xC3, 20, 30, 3).Eoi().Bytes(), false},
    {"HierarchicalDhpBeforeABaselineFrame",
     JpegBytes().Soi().Sof(0xDE, 20, 30, 3).Sof(0xC0, 20, 30, 3).Bytes(), false},
    {"TablesAndRestartIntervalAreNoFrames",
     JpegBytes()
         .Soi()
         .Segment(0xFFC4, 20)
         .Segment(0xFFC8, 4)
         .Segment(0xFFCC, 6)
         .Segment(0xFFDD, 4)
         .Sof(0xC2, 20, 30, 3)
         .Bytes(),
     true, 30, 20, false},
    {"FirstAcceptedHeaderEndsTheSearch",
     JpegBytes().Soi().Sof(0xC0, 8, 8, 1).Sof(0xC0, 20, 30, 3).Bytes(), false},
    {"NoStopAtStartOfScan", JpegBytes().Soi().Segment(0xFFDA, 12).Sof(0xC0, 7, 9, 3).Bytes(), true,
     9, 7, false},
    {"RestartMarkersAndTemTakeALength",
     JpegBytes()
         .Soi()
         .Segment(0xFFD0, 4)
         .Segment(0xFF01, 2)
         .Segment(0xFFD8, 3)
         .Sof(0xC2, 1, 1, 4)
         .Bytes(),
     true, 1, 1, true},
    // Fill bytes (any number of FF) before a marker are passed over.
    {"FillByteBeforeMarkerIsSkipped", JpegBytes().Soi().Raw({0xFF}).Sof(0xC0, 8, 8, 3).Bytes(),
     true, 8, 8, false},
    {"FillBytesBeforeEveryMarkerAreSkipped",
     JpegBytes()
         .Soi()
         .Raw({0xFF, 0xFF, 0xFF})
         .App0()
         .Raw({0xFF})
         .Segment(0xFFDB, 67)
         .Raw({0xFF, 0xFF})
         .Sof(0xC2, 9, 7, 4)
         .Bytes(),
     true, 7, 9, true},
    {"FillBeforeEndOfImage", JpegBytes().Soi().Raw({0xFF, 0xFF}).Eoi().Bytes(), false},
    {"FillToTheEndOfTheFile", JpegBytes().Soi().App0().Raw({0xFF, 0xFF, 0xFF}).Bytes(), false},
    {"EndOfImageBeforeFrame", JpegBytes().Soi().App0().Eoi().Sof(0xC0, 8, 8, 3).Bytes(), false},
    {"NonFfMarkerIsStillALength", JpegBytes().Soi().Segment(0x1234, 6).Sof(0xC0, 3, 4, 3).Bytes(),
     true, 4, 3, false},
    // Length 0 steps back onto the length field, which is read as the next marker.
    {"LengthZeroRereadsItsLengthField",
     JpegBytes()
         .Soi()
         .Word(0xFFE0)
         .Word(0x0000)
         .Raw({0x00, 0x02, 0xFF, 0xC0, 0, 11, 8, 0, 5, 0, 6, 3})
         .Bytes(),
     true, 6, 5, false},
    // Length 1 steps back by one byte: marker at 2, next at 2 + 2 + 1 = 5.
    {"LengthOneStepsBackOneByte",
     JpegBytes().Soi().Raw({0xFF, 0xE0, 0x00, 0x01, 0xC0, 0x00, 0x11}).Bytes(), false},
    {"LengthOneLoopEndsAtEndOfFile",
     JpegBytes().Soi().Raw({0xFF, 0xE0, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01}).Bytes(),
     false},
    // A frame of no height or width (lines given by a later DNL segment) gives no page
    // that a reader can draw.
    {"ZeroHeightRejected", JpegBytes().Soi().Sof(0xC0, 0, 640, 3).Bytes(), false},
    {"ZeroWidthRejected", JpegBytes().Soi().Sof(0xC2, 480, 0, 4).Bytes(), false},
    {"LargestSize", JpegBytes().Soi().Sof(0xC2, 0xFFFF, 0xFFFF, 4).Bytes(), true, 65535, 65535,
     true},
    // A sample precision other than 8 cannot be placed as 8 bits per component.
    {"TwelveBitPrecisionRejected",
     JpegBytes().Soi().Word(0xFFC2).Word(17).Raw({12, 0, 3, 0, 4, 3}).Bytes(), false},
    {"SixteenBitPrecisionRejected", JpegBytes().Soi().Sof(0xC0, 3, 4, 3, 16).Bytes(), false},
    {"PrecisionZeroRejected", JpegBytes().Soi().Sof(0xC0, 3, 4, 3, 0).Bytes(), false},
    {"NotStartingWithSoi", JpegBytes().Raw({0x89, 'P', 'N', 'G'}).Sof(0xC0, 1, 1, 3).Bytes(),
     false},
    {"EmptyFile", {}, false},
    {"OneByteFile", {0xFF}, false},
    {"OnlySoi", JpegBytes().Soi().Bytes(), false},
    {"EndsInsideSegmentHeader", JpegBytes().Soi().Raw({0xFF, 0xE0, 0x00}).Bytes(), false},
    {"EndsInsideFrameFields", JpegBytes().Soi().Raw({0xFF, 0xC0, 0, 17, 8, 1, 0, 2}).Bytes(),
     false},
    {"EndsJustBeforeComponentCount",
     JpegBytes().Soi().Raw({0xFF, 0xC0, 0, 17, 8, 1, 0, 2, 0}).Bytes(), false},
    {"SegmentPointsPastEnd", JpegBytes().Soi().Segment(0xFFE1, 2).Word(0xFFE2).Word(0xFFFF).Bytes(),
     false},
    // A large APP segment moves the header beyond the first read window.
    {"HeaderBeyondALargeSegment",
     JpegBytes().Soi().Segment(0xFFE1, 65535).Segment(0xFFE2, 65535).Sof(0xC0, 33, 44, 3).Bytes(),
     true, 44, 33, false},
    {"HeaderStraddlingTheFirstWindow",
     JpegBytes().Soi().Segment(0xFFE1, 4090).Sof(0xC0, 33, 44, 4).Bytes(), true, 44, 33, true},
};

class ProbeTable : public TempDirTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTable, AnswersAsTheMarkerRulesSay) {
    const ProbeCase& c = GetParam();
    const std::string path = Path("image.jpg");
    WriteBytes(path, c.bytes);
    int32_t width = -1;
    int32_t height = -1;
    bool isCmyk = !c.isCmyk;
    ASSERT_EQ(ReadJpegFrameInfo(path, width, height, isCmyk), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(isCmyk, c.isCmyk);
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, ProbeTable, testing::ValuesIn(ProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReadJpegFrameInfoFiles = TempDirTest;

TEST_F(ReadJpegFrameInfoFiles, MissingDirectoryAndFifoAreRefusedWithoutBlocking) {
    int32_t w = 0;
    int32_t h = 0;
    bool cmyk = false;
    EXPECT_FALSE(ReadJpegFrameInfo(Path("missing.jpg"), w, h, cmyk));
    EXPECT_FALSE(ReadJpegFrameInfo(dir.string(), w, h, cmyk));
    const std::string fifo = Path("fifo.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadJpegFrameInfo(fifo, w, h, cmyk));
    EXPECT_FALSE(ReadJpegFrameInfo("", w, h, cmyk));
}

TEST_F(ReadJpegFrameInfoFiles, FileLockedForWritingIsRefusedAndReadersMayShare) {
    const std::string path = Path("busy.jpg");
    WriteBytes(path, TinyJpeg(10, 20, false, 64));
    int32_t w = 0;
    int32_t h = 0;
    bool cmyk = false;

    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_FALSE(ReadJpegFrameInfo(path, w, h, cmyk));
    ::close(writer);

    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    EXPECT_TRUE(ReadJpegFrameInfo(path, w, h, cmyk));
    ::close(reader);
}

TEST_F(ReadJpegFrameInfoFiles, ExtensionPlaysNoPart) {
    const std::string noExtension = Path("scan");
    WriteBytes(noExtension, TinyJpeg(3, 4, true, 50));
    const std::string pngNamedJpg = Path("picture.jpg");
    WriteBytes(pngNamedJpg, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    int32_t w = 0;
    int32_t h = 0;
    bool cmyk = false;
    EXPECT_TRUE(ReadJpegFrameInfo(noExtension, w, h, cmyk));
    EXPECT_FALSE(ReadJpegFrameInfo(pngNamedJpg, w, h, cmyk));
}

TEST_F(ReadJpegFrameInfoFiles, ReadFailureAnswersFalseAndClosesTheFile) {
    const std::string path = Path("image.jpg");
    WriteBytes(path, TinyJpeg(10, 20, false, 64));
    TFaultySystem calls;
    TFileLayer files(calls);
    calls.Fail(TPhase::Read, path, EIO);
    int32_t w = 0;
    int32_t h = 0;
    bool cmyk = false;
    EXPECT_FALSE(ReadJpegFrameInfoOn(files, path, w, h, cmyk));
    EXPECT_EQ(calls.Count(TPhase::Read, path), 1);
    EXPECT_EQ(calls.OpenDescriptors(), 0);
}

// A run of zeros where a marker stands moves the walk on by 2 for every 2 bytes: a hole of
// 1 GiB in a sparse file is crossed without reading it, landing where the pass by pass walk
// lands (after an even run and "00 02", on the frame header behind them). The same in a
// file whose zeros are real, read in blocks.
TEST_F(ReadJpegFrameInfoFiles, LongRunsOfZerosAreCrossedWhereTheWalkWouldLand) {
    constexpr int64_t Hole = int64_t{1} << 30;
    const auto make = [this](const std::string& name, int64_t zeros, bool frame, bool sparse) {
        const std::string path = Path(name);
        WriteBytes(path, {0xFF, 0xD8});
        if (sparse) {
            EXPECT_EQ(::truncate(path.c_str(), 2 + zeros), 0);
        } else {
            std::ofstream(path, std::ios::app | std::ios::binary)
                << std::string(static_cast<size_t>(zeros), '\0');
        }
        if (frame) {
            const std::vector<uint8_t> tail =
                JpegBytes().Raw({0x00, 0x02}).Sof(0xC0, 3, 5, 3).Eoi().Bytes();
            std::ofstream(path, std::ios::app | std::ios::binary)
                .write(reinterpret_cast<const char*>(tail.data()),
                       static_cast<std::streamsize>(tail.size()));
        }
        return path;
    };
    struct Case {
        const char* name;
        int64_t zeros;
        bool frame;
        bool sparse;
        bool accepted;
    };
    const Case cases[] = {
        {"hole.jpg", Hole, false, true, false},
        {"hole-frame.jpg", Hole, true, true, true},
        {"zeros.jpg", 300'000, false, false, false},
        {"zeros-frame.jpg", 300'000, true, false, true},
        {"four-zeros-frame.jpg", 4, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string path = make(c.name, c.zeros, c.frame, c.sparse);
        int32_t w = 0;
        int32_t h = 0;
        bool cmyk = true;
        EXPECT_EQ(ReadJpegFrameInfo(path, w, h, cmyk), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(w, 5) << c.name;
            EXPECT_EQ(h, 3) << c.name;
            EXPECT_FALSE(cmyk) << c.name;
        }
    }
}

// Files from a real encoder: what the header says must be what the encoder was told.
TEST_F(ReadJpegFrameInfoFiles, RealEncoderOutputs) {
    for (const RealJpeg& row : RealJpegs()) {
        const std::string path = Path(std::string(row.name) + ".jpg");
        ASSERT_TRUE(MakeRealJpeg(row, path)) << row.command;
        int32_t w = 0;
        int32_t h = 0;
        bool cmyk = false;
        ASSERT_EQ(ReadJpegFrameInfo(path, w, h, cmyk), row.accepted) << row.name;
        if (row.accepted) {
            EXPECT_EQ(w, row.width) << row.name;
            EXPECT_EQ(h, row.height) << row.name;
            EXPECT_EQ(cmyk, row.isCmyk) << row.name;
        }
    }
}

} // namespace
