// WriterProgressTest.cpp - the writer with an observer: what it is told, when it is asked
// whether to go on, and what a stop leaves on disk.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <tuple>

using namespace testsupport;

namespace {

// Records every call; asks to stop at the `stopAt`-th question (counted from 1; 0: never).
class TRecordingProgress final : public TPdfProgress {
  public:
    struct TCall {
        int32_t pagesDone;
        int32_t pageCount;
        int64_t bytesCopied;
        int64_t bytesTotal;
        bool operator==(const TCall&) const = default;
    };
    explicit TRecordingProgress(int stopAt = 0) : stopAt(stopAt) {}

    void PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                  int64_t bytesTotal) override {
        calls.push_back({pagesDone, pageCount, bytesCopied, bytesTotal});
        events.append("p").append(std::to_string(pagesDone));
    }
    bool StopRequested() override {
        ++questions;
        events += "?";
        return questions == stopAt;
    }

    std::vector<TCall> calls;
    std::string events; // "p0?p1?..." in order
    int questions = 0;

  private:
    int stopAt;
};

void PrintTo(const TRecordingProgress::TCall& c, std::ostream* os) {
    *os << "{" << c.pagesDone << ", " << c.pageCount << ", " << c.bytesCopied << ", "
        << c.bytesTotal << "}";
}

class WriterProgress : public TempDirTest {
  protected:
    // Three images: a small one, one large enough to be copied in three pieces, a small one.
    void SetUp() override {
        TempDirTest::SetUp();
        const std::vector<size_t> sizes = {500, 9 << 20, 3000};
        for (size_t k = 0; k < sizes.size(); ++k) {
            std::string name = "p";
            name += std::to_string(k);
            images.push_back(Path(name + ".jpg"));
            WriteBytes(images.back(),
                       TinyJpeg(static_cast<uint16_t>(10 + k), 20, k == 1, sizes[k]));
            model.push_back({{k == 1, static_cast<int32_t>(10 + k), 20}, ReadText(images.back())});
            total += static_cast<int64_t>(sizes[k]);
        }
    }

    std::vector<std::string> images;
    std::vector<ModelImage> model;
    int64_t total = 0;
};

TEST_F(WriterProgress, TellsEveryPageAndWritesTheSameDocument) {
    const std::string out = Path("out.pdf");
    TRecordingProgress progress;
    ASSERT_EQ(CreatePdfFromImages(images, out, progress), PdfWritten);
    EXPECT_TRUE(ReadText(out) == ModelDocument(model));
    using TCall = TRecordingProgress::TCall;
    EXPECT_EQ(progress.calls, (std::vector<TCall>{{0, 3, 0, total},
                                                  {1, 3, 500, total},
                                                  {2, 3, 500 + (9 << 20), total},
                                                  {3, 3, total, total}}));
    // Asked after the check pass, before each page, and between the large file's pieces.
    EXPECT_EQ(progress.events, "p0??p1???p2?p3");

    TRecordingProgress empty;
    ASSERT_EQ(CreatePdfFromImages({}, out, empty), PdfWritten);
    EXPECT_EQ(ReadText(out), ModelDocument({}));
    EXPECT_EQ(empty.calls, (std::vector<TCall>{{0, 0, 0, 0}}));

    // A rejected list is never reported: nothing was checked in full.
    TRecordingProgress rejected;
    EXPECT_EQ(CreatePdfFromImages(std::vector<std::string>{Path("missing.jpg")}, out, rejected), 0);
    EXPECT_TRUE(rejected.calls.empty());
    EXPECT_EQ(rejected.questions, 0);
}

// A stop at every question: -4, every descriptor closed, and the disk as before the run -
// the previous output byte for byte, or no output at all - with nothing left beside it.
TEST_F(WriterProgress, StopAtAnyQuestionLeavesTheDiskAsItWas) {
    const std::string out = Path("out.pdf");
    TRecordingProgress counting;
    ASSERT_EQ(CreatePdfFromImages(images, out, counting), PdfWritten);
    for (const bool previous : {false, true}) {
        fs::remove(out);
        if (previous) {
            WriteText(out, "the previous document");
        }
        const auto before = Snapshot(dir);
        const auto descriptors = OpenDescriptors();
        for (int stopAt = 1; stopAt <= counting.questions; ++stopAt) {
            TRecordingProgress progress(stopAt);
            TFaultySystem calls;
            TFileLayer files(calls, /*smallCopyLimit=*/0);
            ASSERT_EQ(CreatePdfFromImagesOn(files, images, out, &progress), PdfCancelled) << stopAt;
            EXPECT_EQ(progress.questions, stopAt) << "asked again after the stop";
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(OpenDescriptors(), descriptors);
            // Once the new file was made and removed, only the folder's times may differ.
            auto after = Snapshot(dir);
            if (stopAt > 1) {
                after["."] = before.at(".");
            }
            EXPECT_TRUE(after == before) << "the disk changed; stop at question " << stopAt;
            // A stop between the large file's pieces (questions 4 and 5) lands within one
            // piece: the small first image, then one piece per question before the stop.
            if (stopAt == 4 || stopAt == 5) {
                EXPECT_EQ(calls.Count(TPhase::Copy), 1 + stopAt - 3) << stopAt;
            }
        }
    }
}

// Written in place (a FIFO), a stop ends the writing there; nothing is removed.
TEST_F(WriterProgress, StopWhileWritingInPlaceEndsTheWriting) {
    const std::string out = Path("out.fifo");
    TFifoCapture fifo(out);
    TRecordingProgress progress(3); // before the second page
    TWatchdog watchdog(20);
    ASSERT_EQ(CreatePdfFromImages(images, out, progress), PdfCancelled);
    const std::string doc = fifo.Bytes();
    const std::string whole = ModelDocument(model);
    EXPECT_EQ(doc, whole.substr(0, doc.size()));
    EXPECT_LT(doc.size(), whole.find("/Length " + std::to_string(9 << 20)));
}

// With no observer the list is written as with an observer that never stops.
TEST_F(WriterProgress, WithoutAnObserverTheLargeFileIsCopiedInOnePiece) {
    TFaultySystem calls;
    TFileLayer files(calls, /*smallCopyLimit=*/0);
    ASSERT_EQ(CreatePdfFromImagesOn(files, images, Path("out.pdf")), PdfWritten);
    EXPECT_EQ(calls.Count(TPhase::Copy), 3);
    EXPECT_TRUE(ReadText(Path("out.pdf")) == ModelDocument(model));
}

} // namespace
