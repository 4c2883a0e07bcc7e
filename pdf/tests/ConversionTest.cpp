// ConversionTest.cpp - the conversion's outcome: every status and reason with its text, each
// reason produced for real (files, folders, locks, a full device, a small file system),
// each entry looked at once, and a document too large refused before anything is written.
#include "Conversion.h"

#include "FaultSupport.h"
#include "FaultySystem.h"
#include "FileIo.h"
#include "JpegTestCodec.h"
#include "TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace testsupport;

namespace {

using R = TConversionReason;
using S = TConversionStatus;

// Every reason's text, as a front end shows it after the name.
struct DescribeCase {
    const char* name;
    S status;
    R reason;
    int error;
    int32_t detail;
    const char* text;
    int32_t code; // with Entry 4 where an entry is named
};

const DescribeCase DescribeCases[] = {
    {"Written", S::Written, R::None, 0, 0, "written", PdfWritten},
    {"Cancelled", S::Cancelled, R::None, 0, 0, "cancelled", PdfCancelled},
    {"EmptyName", S::EntryRejected, R::EmptyName, 0, 0, "an empty name", 4},
    {"CannotOpen", S::EntryRejected, R::CannotOpen, ENOENT, 0,
     "cannot be opened: No such file or directory", 4},
    {"CannotOpenDenied", S::EntryRejected, R::CannotOpen, EACCES, 0,
     "cannot be opened: Permission denied", 4},
    {"NotRegularFile", S::EntryRejected, R::NotRegularFile, 0, 0, "not a regular file", 4},
    {"Locked", S::EntryRejected, R::Locked, 0, 0, "locked by another run", 4},
    {"NotJpeg", S::EntryRejected, R::NotJpeg, 0, 0,
     "not a JPEG file (it does not begin with FF D8)", 4},
    {"NoFrameHeader", S::EntryRejected, R::NoFrameHeader, 0, 0,
     "no baseline or progressive frame header", 4},
    {"EndsEarly", S::EntryRejected, R::EndsEarly, 0, 0, "ends before its frame header", 4},
    {"FrameKind", S::EntryRejected, R::FrameKind, 0, 0xC1 << 8 | 12,
     "extended sequential frame, 12-bit samples; only baseline and progressive JPEGs can be "
     "placed",
     4},
    {"Unreadable", S::EntryRejected, R::Unreadable, EIO, 0, "cannot be read: Input/output error",
     4},
    {"Precision", S::EntryRejected, R::Precision, 0, 12,
     "12-bit samples; only 8-bit JPEGs can be placed", 4},
    {"GreyNotAccepted", S::EntryRejected, R::GreyNotAccepted, 0, 1,
     "greyscale (1 component); placed only when greyscale JPEGs are accepted", 4},
    {"Components", S::EntryRejected, R::Components, 0, 2,
     "2 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed", 4},
    {"ZeroSize", S::EntryRejected, R::ZeroSize, 0, 0,
     "its frame header gives a width or height of 0", 4},
    {"ChangedWhileCopied", S::WriteFailed, R::Changed, 0, 0, "changed since it was checked",
     PdfFailedWriting},
    {"UnreadableWhileCopied", S::WriteFailed, R::Unreadable, EIO, 0,
     "cannot be read: Input/output error", PdfFailedWriting},
    {"NoOutputPath", S::OutputRefused, R::NoOutputPath, 0, 0, "no output file given", PdfNoOutput},
    {"TargetIsEntry", S::OutputRefused, R::TargetIsEntry, 0, 0, "is one of the pictures",
     PdfNoOutput},
    {"TargetIsList", S::OutputRefused, R::TargetIsList, 0, 0, "is a list of names being read",
     PdfNoOutput},
    {"TargetIsFolder", S::OutputRefused, R::TargetIsFolder, EISDIR, 0, "is a folder", PdfNoOutput},
    {"TargetLocked", S::OutputRefused, R::TargetLocked, EWOULDBLOCK, 0, "locked by another run",
     PdfNoOutput},
    {"TargetReplaced", S::OutputRefused, R::TargetReplaced, 0, 0,
     "was replaced by another file while it was being opened", PdfNoOutput},
    {"CannotCreate", S::OutputRefused, R::CannotCreate, EROFS, 0,
     "cannot be written: Read-only file system", PdfNoOutput},
    {"DocumentTooLarge", S::OutputRefused, R::DocumentTooLarge, 0, 0,
     "the document would pass 9,999,999,999 bytes, more than a PDF's cross-reference table can "
     "address",
     PdfNoOutput},
    {"NoSpaceRefused", S::OutputRefused, R::NoSpace, ENOSPC, 0, "no space left on the device",
     PdfNoOutput},
    {"NoSpace", S::WriteFailed, R::NoSpace, ENOSPC, 0, "no space left on the device",
     PdfFailedWriting},
    {"QuotaExceeded", S::WriteFailed, R::NoSpace, EDQUOT, 0, "disk quota exceeded",
     PdfFailedWriting},
    {"ReaderGone", S::WriteFailed, R::ReaderGone, EPIPE, 0, "the reader went away",
     PdfFailedWriting},
    {"CannotWrite", S::WriteFailed, R::CannotWrite, EFBIG, 0, "a write failed: File too large",
     PdfFailedWriting},
    {"CannotFinish", S::WriteFailed, R::CannotFinish, EIO, 0,
     "could not be completed: Input/output error", PdfFailedWriting},
    {"TargetTaken", S::WriteFailed, R::TargetTaken, 0, 0,
     "was moved or replaced by another file while the document was written; what is at its "
     "name now was left as it is",
     PdfFailedWriting},
    {"NoMemory", S::WriteFailed, R::NoMemory, ENOMEM, 0, "not enough memory", PdfFailedWriting},
};

class DescribeTable : public testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeTable, GivesTheTextAndTheResultCode) {
    const DescribeCase& c = GetParam();
    TConversionOutcome outcome;
    outcome.Status = c.status;
    outcome.Reason = c.reason;
    outcome.Error = c.error;
    outcome.Detail = c.detail;
    outcome.Entry = c.status == S::EntryRejected ? 4 : -1;
    EXPECT_EQ(Describe(outcome), c.text);
    EXPECT_EQ(outcome.Code(), c.code);
}

INSTANTIATE_TEST_SUITE_P(Reasons, DescribeTable, testing::ValuesIn(DescribeCases),
                         [](const auto& info) { return info.param.name; });

TEST(DescribeWarning, EveryWarningHasItsLine) {
    EXPECT_EQ(Describe(TPdfWarning::NoOrientation), "no EXIF orientation; placed as stored");
    EXPECT_EQ(Describe(TPdfWarning::InvalidOrientation),
              "invalid EXIF orientation; placed as stored");
    EXPECT_EQ(Describe(TPdfWarning::ProfileLeftOut),
              "embedded colour profile does not fit the picture; left out");
}

class Conversion : public TempDirTest {
  protected:
    // A good picture at `name` (20 x 10 RGB).
    std::string Good(const std::string& name) {
        const std::string path = Path(name);
        WriteBytes(path, TinyJpeg(20, 10, false, 200));
        return path;
    }
};

// The entry that a file makes the second of three, and what the outcome says of it.
struct EntryCase {
    const char* name;
    std::vector<uint8_t> bytes; // empty: see `make`
    R reason;
    int error;
    int32_t detail;
};

const EntryCase EntryCases[] = {
    {"NotJpeg", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, R::NotJpeg, 0, 0},
    {"Empty", {}, R::EndsEarly, 0, 0},
    {"EndsInsideFrameHeader", {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 1}, R::EndsEarly, 0, 0},
    {"EndOfImageFirst", JpegBytes().Soi().App0().Eoi().Sof(0xC0, 1, 1, 3).Bytes(), R::NoFrameHeader,
     0, 0},
    {"TwelveBit", JpegBytes().Soi().Sof(0xC2, 10, 10, 3, 12).Bytes(), R::Precision, 0, 12},
    {"Grey", JpegBytes().Soi().Sof(0xC0, 10, 10, 1).Bytes(), R::GreyNotAccepted, 0, 1},
    {"TwoComponents", JpegBytes().Soi().Sof(0xC0, 10, 10, 2).Bytes(), R::Components, 0, 2},
    {"ZeroHeight", JpegBytes().Soi().Sof(0xC0, 0, 640, 3).Bytes(), R::ZeroSize, 0, 3},
};

class EntryTable : public Conversion, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTable, RejectedEntryIsNamedWithItsReason) {
    const EntryCase& c = GetParam();
    const std::string bad = Path("bad.jpg");
    WriteBytes(bad, c.bytes);
    const std::vector<std::string> images = {Good("a.jpg"), bad, Good("c.jpg")};
    const TConversionOutcome outcome =
        Convert(images, TDestination::File(Path("out.pdf")), TPdfOptions{});
    EXPECT_EQ(outcome.Status, S::EntryRejected);
    EXPECT_EQ(outcome.Reason, c.reason);
    EXPECT_EQ(outcome.Error, c.error);
    if (c.reason == R::Precision || c.reason == R::Components) {
        EXPECT_EQ(outcome.Detail, c.detail);
    }
    EXPECT_EQ(outcome.Entry, 1);
    EXPECT_EQ(outcome.Name, bad);
    EXPECT_EQ(outcome.Code(), 1);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

INSTANTIATE_TEST_SUITE_P(Files, EntryTable, testing::ValuesIn(EntryCases),
                         [](const auto& info) { return info.param.name; });

// Complete pictures whose frame is of a kind that cannot be placed: refused with the kind
// found and its precision. Real files where an encoder writes the kind (cjpeg: extended
// sequential below quality 25, arithmetic coding); the other kinds are a real baseline file
// with its frame marker (and precision) changed, or a DHP segment before its frame.
struct FrameKindCase {
    const char* name;
    const char* command; // makes the file at %s; empty: the patched baseline file
    uint8_t code;        // of the patched frame
    uint8_t precision;
    const char* text;
};

const char* const OnlyBaseline = "only baseline and progressive JPEGs can be placed";

const FrameKindCase FrameKindCases[] = {
    {"ExtendedSequentialFromCjpeg",
     "convert -size 40x30 gradient:red-blue ppm:- | cjpeg -quality 5 > '%s'", 0, 8,
     "extended sequential frame, 8-bit samples"},
    {"ExtendedSequential12Bit", "", 0xC1, 12, "extended sequential frame, 12-bit samples"},
    {"ArithmeticFromCjpeg",
     "convert -size 40x30 gradient:red-blue ppm:- | cjpeg -arithmetic > '%s'", 0, 8,
     "arithmetic-coded extended sequential frame, 8-bit samples"},
    {"ArithmeticProgressiveFromCjpeg",
     "convert -size 40x30 gradient:red-blue ppm:- | cjpeg -arithmetic -progressive > '%s'", 0, 8,
     "arithmetic-coded progressive frame, 8-bit samples"},
    {"Lossless", "", 0xC3, 16, "lossless frame, 16-bit samples"},
    {"DifferentialSequential", "", 0xC5, 8,
     "hierarchical frame (differential sequential), 8-bit "
     "samples"},
    {"DifferentialProgressive", "", 0xC6, 12,
     "hierarchical frame (differential progressive), 12-bit samples"},
    {"DifferentialLossless", "", 0xC7, 2,
     "hierarchical frame (differential lossless), 2-bit samples"},
    {"ArithmeticSequential", "", 0xC9, 12,
     "arithmetic-coded extended sequential frame, 12-bit samples"},
    {"ArithmeticProgressive", "", 0xCA, 8, "arithmetic-coded progressive frame, 8-bit samples"},
    {"ArithmeticLossless", "", 0xCB, 8, "arithmetic-coded lossless frame, 8-bit samples"},
    {"ArithmeticDifferentialSequential", "", 0xCD, 8,
     "arithmetic-coded hierarchical frame (differential sequential), 8-bit samples"},
    {"ArithmeticDifferentialProgressive", "", 0xCE, 8,
     "arithmetic-coded hierarchical frame (differential progressive), 8-bit samples"},
    {"ArithmeticDifferentialLossless", "", 0xCF, 8,
     "arithmetic-coded hierarchical frame (differential lossless), 8-bit samples"},
    {"HierarchicalDhpBeforeTheFrame", "", 0xDE, 8, "hierarchical frames, 8-bit samples"},
};

class FrameKindTable : public Conversion, public testing::WithParamInterface<FrameKindCase> {};

TEST_P(FrameKindTable, IsRefusedWithTheKindFound) {
    const FrameKindCase& c = GetParam();
    const std::string path = Path("picture.jpg");
    if (*c.command != '\0') {
        std::vector<char> command(512);
        std::snprintf(command.data(), command.size(), c.command, path.c_str());
        ASSERT_EQ(std::system(command.data()), 0);
    } else {
        std::vector<uint8_t> bytes = testcodec::Encode({.width = 40, .height = 30});
        size_t sof = 2;
        while (bytes[sof] != 0xFF || bytes[sof + 1] != 0xC0) {
            sof += 2 + static_cast<size_t>(bytes[sof + 2] * 256 + bytes[sof + 3]);
        }
        if (c.code == 0xDE) {
            // DHP: the frame header's layout, before the frames of a hierarchical picture.
            std::vector<uint8_t> dhp(bytes.begin() + static_cast<ptrdiff_t>(sof),
                                     bytes.begin() + static_cast<ptrdiff_t>(sof) + 4 +
                                         bytes[sof + 2] * 256 + bytes[sof + 3] - 2);
            dhp[1] = 0xDE;
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(sof), dhp.begin(), dhp.end());
        } else {
            bytes[sof + 1] = c.code;
            bytes[sof + 4] = c.precision;
        }
        WriteBytes(path, bytes);
    }
    const std::vector<std::string> images = {Good("a.jpg"), path};
    for (const bool strip : {false, true}) {
        const TConversionOutcome outcome =
            Convert(images, TDestination::File(Path("out.pdf")), {.Strip = strip});
        EXPECT_EQ(outcome.Status, S::EntryRejected);
        EXPECT_EQ(outcome.Reason, R::FrameKind);
        EXPECT_EQ(outcome.Entry, 1);
        EXPECT_EQ(Describe(outcome), std::string(c.text) + "; " + OnlyBaseline);
        EXPECT_FALSE(fs::exists(Path("out.pdf")));
    }
    int32_t width = 0;
    int32_t height = 0;
    bool cmyk = false;
    EXPECT_FALSE(ReadJpegFrameInfo(path, width, height, cmyk));
}

INSTANTIATE_TEST_SUITE_P(Files, FrameKindTable, testing::ValuesIn(FrameKindCases),
                         [](const auto& info) { return info.param.name; });

// Fill bytes (FF FF ...) before the markers of a real picture are passed over: the picture
// is placed whole, as it is, where it used to be refused for "no baseline or progressive
// frame header".
TEST_F(Conversion, FillBytesBeforeMarkersArePassedOver) {
    const std::vector<uint8_t> encoded = testcodec::Encode({.width = 40, .height = 30});
    std::vector<uint8_t> filled(encoded.begin(), encoded.begin() + 2);
    size_t at = 2;
    for (;;) {
        const size_t end = at + 2 + static_cast<size_t>(encoded[at + 2] * 256 + encoded[at + 3]);
        filled.insert(filled.end(), {0xFF, 0xFF, 0xFF});
        filled.insert(filled.end(), encoded.begin() + static_cast<ptrdiff_t>(at),
                      encoded.begin() + static_cast<ptrdiff_t>(end));
        if (encoded[at + 1] == 0xDA) {
            filled.insert(filled.end(), encoded.begin() + static_cast<ptrdiff_t>(end),
                          encoded.end());
            break;
        }
        at = end;
    }
    const std::string path = Path("filled.jpg");
    WriteBytes(path, filled);
    const std::string out = Path("out.pdf");
    for (const bool strip : {false, true}) {
        const TConversionOutcome outcome =
            Convert(std::vector<std::string>{path}, TDestination::File(out), {.Strip = strip});
        ASSERT_TRUE(outcome.Written()) << Describe(outcome);
        EXPECT_EQ(ReadText(out), ModelDocument({{{false, 40, 30}, ReadText(path)}}));
    }
    EXPECT_EQ(testcodec::Decode(ReadText(path)),
              testcodec::Decode(std::string(encoded.begin(), encoded.end())));
}

TEST_F(Conversion, EntriesThatCannotBeReadSayWhy) {
    const std::string good = Good("a.jpg");
    fs::create_directory(Path("folder.jpg"));
    ASSERT_EQ(::mkfifo(Path("fifo.jpg").c_str(), 0600), 0);
    const std::string locked = Good("locked.jpg");
    const int holder = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0); // another run writing it
    struct Case {
        std::string entry;
        R reason;
        int error;
    };
    const Case cases[] = {
        {"", R::EmptyName, 0},
        {Path("missing.jpg"), R::CannotOpen, ENOENT},
        {Path("a.jpg/inside.jpg"), R::CannotOpen, ENOTDIR},
        {Path("folder.jpg"), R::NotRegularFile, 0},
        {Path("fifo.jpg"), R::NotRegularFile, 0},
        {locked, R::Locked, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> images = {good, c.entry};
        const TConversionOutcome outcome =
            Convert(images, TDestination::File(Path("out.pdf")), TPdfOptions{});
        EXPECT_EQ(outcome.Status, S::EntryRejected) << c.entry;
        EXPECT_EQ(outcome.Reason, c.reason) << c.entry;
        if (c.reason == R::CannotOpen) {
            EXPECT_EQ(outcome.Error, c.error) << c.entry;
        }
        EXPECT_EQ(outcome.Entry, 1) << c.entry;
        EXPECT_EQ(outcome.Name, c.entry);
    }
    ::close(holder);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

// The target refused before anything is written, each for its own reason.
TEST_F(Conversion, RefusedTargetsSayWhy) {
    const std::string a = Good("a.jpg");
    const std::vector<std::string> images = {a};
    fs::create_directory(Path("folder.pdf"));
    WriteText(Path("locked.pdf"), "previous");
    const int holder = ::open(Path("locked.pdf").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ASSERT_EQ(::link(a.c_str(), Path("hard-link.pdf").c_str()), 0);
    struct Case {
        std::string target;
        R reason;
        int error;
    };
    const Case cases[] = {
        {"", R::NoOutputPath, 0},
        {Path("folder.pdf"), R::TargetIsFolder, EISDIR},
        {Path("locked.pdf"), R::TargetLocked, EWOULDBLOCK},
        {a, R::TargetIsEntry, 0},
        {Path("hard-link.pdf"), R::TargetIsEntry, 0},
        {Path("a.jpg/out.pdf"), R::CannotCreate, ENOTDIR},
    };
    for (const Case& c : cases) {
        const TConversionOutcome outcome =
            Convert(images, TDestination::File(c.target), TPdfOptions{});
        EXPECT_EQ(outcome.Status, S::OutputRefused) << c.target;
        EXPECT_EQ(outcome.Reason, c.reason) << c.target;
        EXPECT_EQ(outcome.Error, c.error) << c.target;
        EXPECT_EQ(outcome.Entry, -1) << c.target;
        EXPECT_EQ(outcome.Name, c.target);
        EXPECT_EQ(outcome.Code(), PdfNoOutput) << c.target;
    }
    ::close(holder);
    EXPECT_EQ(ReadText(Path("locked.pdf")), "previous");
    EXPECT_EQ(ReadText(a), ReadText(Path("hard-link.pdf")));
}

// A device that takes no byte: written in place, the first write fails for want of space.
TEST_F(Conversion, FullDeviceIsNoSpace) {
    const std::vector<std::string> images = {Good("a.jpg")};
    const TConversionOutcome outcome =
        Convert(images, TDestination::File("/dev/full"), TPdfOptions{});
    EXPECT_EQ(outcome.Status, S::WriteFailed);
    EXPECT_EQ(outcome.Reason, R::NoSpace);
    EXPECT_EQ(outcome.Error, ENOSPC);
    EXPECT_EQ(outcome.Entry, -1);
    EXPECT_EQ(Describe(outcome), "no space left on the device");
    // Onto a descriptor as well.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const TConversionOutcome adopted = Convert(images, TDestination::Descriptor(fd), TPdfOptions{});
    EXPECT_EQ(adopted.Status, S::WriteFailed);
    EXPECT_EQ(adopted.Reason, R::NoSpace);
    EXPECT_EQ(adopted.Code(), PdfFailedWriting);
}

// A small file system fills up while the document is written: the new file is removed,
// the reason is the missing space.
TEST_F(Conversion, SmallFileSystemRunsOutOfSpace) {
    std::string why;
    auto small = TSmallFileSystem::Mount(dir / "small", 64 * 1024, why);
    if (!small) {
        GTEST_SKIP() << why;
    }
    WriteBytes(Path("big.jpg"), TinyJpeg(20, 10, false, 256 * 1024));
    const std::vector<std::string> images = {Path("big.jpg")};
    const std::string target = (small->Path() / "out.pdf").string();
    const TConversionOutcome outcome = Convert(images, TDestination::File(target), TPdfOptions{});
    EXPECT_EQ(outcome.Status, S::WriteFailed);
    EXPECT_EQ(outcome.Reason, R::NoSpace);
    EXPECT_EQ(outcome.Error, ENOSPC);
    EXPECT_EQ(outcome.Name, target);
    EXPECT_FALSE(fs::exists(target));
}

// The verdict of the check pass is the reason: an entry that could not be opened the one
// time it was looked at is reported as such, even though it could be opened now.
TEST_F(Conversion, EntryIsOpenedOnceAndItsFirstVerdictKept) {
    const std::vector<std::string> images = {Good("a.jpg"), Good("b.jpg"), Good("c.jpg")};
    TFaultySystem calls;
    TFileLayer files(calls);
    calls.Fail(TPhase::Open, "b.jpg", EACCES, /*nth=*/1, /*times=*/1);
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(outcome.Status, S::EntryRejected);
    EXPECT_EQ(outcome.Reason, R::CannotOpen);
    EXPECT_EQ(outcome.Error, EACCES);
    EXPECT_EQ(outcome.Entry, 1);
    EXPECT_EQ(Describe(outcome), "cannot be opened: Permission denied");
    EXPECT_EQ(calls.Count(TPhase::Open, "a.jpg"), 1);
    EXPECT_EQ(calls.Count(TPhase::Open, "b.jpg"), 1);
    EXPECT_EQ(calls.Count(TPhase::Open, "c.jpg"), 0);
    EXPECT_EQ(calls.Count(TPhase::Open, "out.pdf"), 0);
}

// An entry replaced between the check and its copy: the run fails naming that entry.
TEST_F(Conversion, EntryChangedBeforeItsCopyIsNamed) {
    const std::vector<std::string> images = {Good("a.jpg"), Good("b.jpg")};
    TFaultySystem calls;
    TFileLayer files(calls);
    calls.Before(TPhase::Open, "b.jpg", [&](int n) {
        if (n == 2) {
            WriteBytes(images[1], TinyJpeg(30, 10, false, 300));
        }
    });
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(outcome.Status, S::WriteFailed);
    EXPECT_EQ(outcome.Reason, R::Changed);
    EXPECT_EQ(outcome.Entry, 1);
    EXPECT_EQ(outcome.Name, images[1]);
    EXPECT_EQ(outcome.Code(), PdfFailedWriting);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

// A write that fails below the writer: the failing call's errno is the outcome's.
TEST_F(Conversion, FailingWriteKeepsItsErrno) {
    const std::vector<std::string> images = {Good("a.jpg")};
    fs::create_directory(Path("out"));
    const std::string target = Path("out/out.pdf");
    struct Case {
        TPhase phase;
        int error;
        R reason;
    };
    const Case cases[] = {
        {TPhase::Write, EIO, R::CannotWrite},
        {TPhase::Write, EDQUOT, R::NoSpace},
        {TPhase::Sync, EIO, R::CannotFinish},
        {TPhase::Sync, ENOSPC, R::NoSpace},
    };
    for (const Case& c : cases) {
        WriteText(target, "previous");
        TFaultySystem calls;
        TFileLayer files(calls);
        calls.Fail(c.phase, "/out/", c.error);
        const TConversionOutcome outcome =
            ConvertOn(files, TSpanImageList(images), TDestination::File(target), {});
        EXPECT_EQ(outcome.Status, S::WriteFailed) << c.error;
        EXPECT_EQ(outcome.Reason, c.reason) << c.error;
        EXPECT_EQ(outcome.Error, c.error);
        EXPECT_EQ(outcome.Entry, -1);
        EXPECT_EQ(outcome.Name, target);
        EXPECT_EQ(ReadText(target), "previous");
    }
}

// Sparse pictures whose sizes add up past what the cross-reference table can address: the
// run stops after the check pass, before the target is opened; nothing is written.
TEST_F(Conversion, DocumentPastTheLimitIsRefusedBeforeAnythingIsWritten) {
    std::vector<std::string> images;
    constexpr int64_t Size = 2'500'000'000;
    for (int k = 0; k < 4; ++k) {
        images.push_back(Path("big" + std::to_string(k) + ".jpg"));
        WriteBytes(images.back(), TinyJpeg(20, 10, false, 200));
        ASSERT_EQ(::truncate(images.back().c_str(), Size), 0);
    }
    WriteText(Path("out.pdf"), "previous");
    TFaultySystem calls;
    TFileLayer files(calls);
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(outcome.Status, S::OutputRefused);
    EXPECT_EQ(outcome.Reason, R::DocumentTooLarge);
    EXPECT_GT(outcome.DocumentSize, 4 * Size);
    EXPECT_EQ(outcome.Code(), PdfNoOutput);
    EXPECT_EQ(calls.Count(TPhase::Open, "out.pdf"), 0);
    EXPECT_EQ(calls.Count(TPhase::Write), 0);
    EXPECT_EQ(ReadText(Path("out.pdf")), "previous");
    // Three of them fit: the run goes on to the observer's first question (and stops there,
    // with nothing written).
    images.pop_back();
    class TStopAtOnce final : public TPdfProgress {
      public:
        void PageDone(int32_t, int32_t, int64_t, int64_t) override {}
        bool StopRequested() override { return true; }
    } stop;
    const TConversionOutcome fits =
        ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {}, &stop);
    EXPECT_EQ(fits.Status, S::Cancelled);
    EXPECT_EQ(ReadText(Path("out.pdf")), "previous");
}

// The cross-reference table may start at byte 9,999,999,999 at most (its ten-digit offsets
// give no more): a picture whose size puts it exactly there passes (the run goes on to the
// target, which the fault layer refuses below the writer), one byte more is refused before
// the target is opened, with the offset it would have had. The size is the fault layer's
// answer to the status of the picture; nothing that large is made.
TEST_F(Conversion, TheCrossReferenceTableMayStartAtTheLastTenDigitOffsetAndNoLater) {
    constexpr int64_t LastOffset = 9'999'999'999;
    const std::vector<std::string> images = {Good("a.jpg")};
    const auto run = [&](int64_t size) {
        TFaultySystem calls;
        calls.PretendSize("a.jpg", size);
        calls.Fail(TPhase::Open, "(unnamed)", EACCES, 1, 0);
        TFileLayer files(calls);
        const TConversionOutcome outcome =
            ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {});
        EXPECT_EQ(calls.Count(TPhase::Write), 0);
        return outcome;
    };
    // The offset for a picture of 9,999,999,999 bytes tells the length of the rest of the
    // document; the picture's length keeps its ten digits in the sizes below.
    const TConversionOutcome probe = run(LastOffset);
    ASSERT_EQ(probe.Reason, R::DocumentTooLarge);
    const int64_t rest = probe.DocumentSize - LastOffset;
    ASSERT_GT(rest, 0);
    ASSERT_LT(rest, 10'000);

    const TConversionOutcome fits = run(LastOffset - rest);
    EXPECT_EQ(fits.Status, S::OutputRefused);
    EXPECT_EQ(fits.Reason, R::CannotCreate);
    EXPECT_EQ(Describe(fits), "cannot be written: Permission denied");

    const TConversionOutcome past = run(LastOffset - rest + 1);
    EXPECT_EQ(past.Status, S::OutputRefused);
    EXPECT_EQ(past.Reason, R::DocumentTooLarge);
    EXPECT_EQ(past.DocumentSize, 10'000'000'000);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

// The reasons of a link loop at an entry (it cannot be opened), and of a full quota at the
// target's open, as the texts the programs show.
TEST_F(Conversion, LinkLoopAndQuotaReasonsAreTold) {
    ASSERT_EQ(::symlink("loop-b.jpg", Path("loop-a.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.jpg", Path("loop-b.jpg").c_str()), 0);
    const std::vector<std::string> looped = {Good("a.jpg"), Path("loop-a.jpg")};
    const TConversionOutcome loop = Convert(looped, TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(loop.Status, S::EntryRejected);
    EXPECT_EQ(loop.Entry, 1);
    EXPECT_EQ(loop.Reason, R::CannotOpen);
    EXPECT_EQ(Describe(loop), "cannot be opened: Too many levels of symbolic links");

    const std::vector<std::string> images = {Good("a.jpg")};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a previous document" : "a new target");
        if (existing) {
            WriteText(Path("out.pdf"), "previous");
        }
        TFaultySystem calls;
        calls.Fail(TPhase::Open, existing ? "out.pdf" : "(unnamed)", EDQUOT, 1, 0);
        TFileLayer files(calls);
        const TConversionOutcome quota =
            ConvertOn(files, TSpanImageList(images), TDestination::File(Path("out.pdf")), {});
        EXPECT_EQ(quota.Status, S::OutputRefused);
        EXPECT_EQ(quota.Reason, R::NoSpace);
        EXPECT_EQ(Describe(quota), "disk quota exceeded");
        EXPECT_EQ(fs::exists(Path("out.pdf")), existing);
    }
}

// Warnings travel in the outcome, in entry order, as well as to the observer.
TEST_F(Conversion, WarningsAreCarriedInTheOutcome) {
    const std::vector<std::string> images = {Good("a.jpg"), Good("b.jpg")};
    TPdfOptions options;
    options.AutoOrient = true;
    const TConversionOutcome outcome =
        Convert(images, TDestination::File(Path("out.pdf")), options);
    ASSERT_TRUE(outcome.Written());
    ASSERT_EQ(outcome.Warnings.size(), 2u);
    EXPECT_EQ(outcome.Warnings[0].Entry, 0);
    EXPECT_EQ(outcome.Warnings[0].Warning, TPdfWarning::NoOrientation);
    EXPECT_EQ(outcome.Warnings[1].Entry, 1);
    EXPECT_EQ(Describe(outcome), "written");
    // The plain document warns of nothing.
    EXPECT_TRUE(Convert(images, TDestination::File(Path("out.pdf")), {}).Warnings.empty());
}

} // namespace
