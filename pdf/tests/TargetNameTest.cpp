// TargetNameTest.cpp - what a run reports is true of the name the user gave: a target
// renamed over while it is being opened is not written, /proc's name for the target is
// trusted only for the very file that is open, a new target is never seen unfinished under
// its name (also where no unnamed file can be made: a hidden name, moved without replacing
// what appeared meanwhile), hidden names stay valid UTF-8 within NAME_MAX, the name a new
// target was linked at is removed when the close fails, an in-place document is cut to its
// length, and a FIFO target waits for its reader until asked to stop.
#include "FaultSupport.h"
#include "FaultySystem.h"
#include "TestSupport.h"

#include "Conversion.h"
#include "CoreEntryPoints.h"
#include "FileIo.h"
#include "ImageList.h"

#include <atomic>
#include <fcntl.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";
constexpr char Intruder[] = "another writer's file";

// True when `text` is well-formed UTF-8 (no split or overlong sequence).
bool ValidUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || at + length > text.size() || (length == 2 && lead < 0xC2)) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

class TargetName : public TwoImageTest {
  protected:
    void SetUp() override {
        TwoImageTest::SetUp();
        WriteTwoImages("in");
        fs::create_directory(dir / "out");
    }
};

// The target renamed over, or moved away, just after the kernel opened it (the phase
// "opened"): the run writes nothing, reports that it could not write the target, and the
// name keeps what the other writer put there. (A new target opens nothing at its name: what
// appears there meanwhile is met when the document is named, see MovedOntoTargetTest.)
TEST_F(TargetName, ATargetNoLongerAtItsNameOnceOpenedIsNotWritten) {
    struct Row {
        const char* what;
        bool existed;    // a previous document was at the name
        bool renameOver; // another file renamed over the name; else the target moved away
    };
    const std::vector<Row> rows = {
        {"a previous document renamed over", true, true},
        {"a previous document moved away", true, false},
    };
    const std::string out = Path("out/doc.pdf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (row.existed) {
            WriteText(out, Previous);
        }
        WriteText(Path("out/other"), Intruder);
        const auto swap = [&](int n) {
            if (n != 1) {
                return;
            }
            if (row.renameOver) {
                ASSERT_EQ(::rename(Path("out/other").c_str(), out.c_str()), 0);
            } else {
                ASSERT_EQ(::rename(out.c_str(), Path("out/moved").c_str()), 0);
            }
        };
        {
            TFaultySystem calls;
            calls.After(TPhase::Open, "out/doc.pdf", swap);
            TFileLayer files(calls);
            TOutput output;
            EXPECT_FALSE(files.CreateOutput(out, output));
            EXPECT_EQ(errno, TargetReplacedError);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(calls.Count(TPhase::Write), 0);
        }
        if (row.renameOver) {
            EXPECT_EQ(ReadText(out), Intruder);
            EXPECT_EQ(NamesWith(dir / "out", ""), std::vector<std::string>{"doc.pdf"});
        } else {
            EXPECT_FALSE(fs::exists(out));
            // What the run found at the name and moved away with it: the previous document,
            // or nothing at all for the file that the run's open made (it is removed).
            EXPECT_EQ(fs::exists(Path("out/moved")), row.existed);
            if (row.existed) {
                EXPECT_EQ(ReadText(Path("out/moved")), Previous);
            }
        }

        // The writer over the same fault: "cannot write the output", nothing written.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (row.existed) {
            WriteText(out, Previous);
        }
        WriteText(Path("out/other"), Intruder);
        TFaultySystem calls;
        calls.After(TPhase::Open, "out/doc.pdf", swap);
        TFileLayer files(calls);
        EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfNoOutput);
        EXPECT_EQ(calls.Count(TPhase::Write), 0);
        EXPECT_EQ(calls.OpenDescriptors(), 0);
        if (row.renameOver) {
            EXPECT_EQ(ReadText(out), Intruder);
        }
    }
}

// /proc names the target's folder and name, and that name is checked to hold the very file
// open, by inode as well as device: an answer that names another file of the same folder
// (same device, another inode) tells nothing, and the target is written in place; the
// other file is never renamed over.
TEST_F(TargetName, AProcNameOfAnotherFileGivesInPlace) {
    const std::string out = Path("out/doc.pdf");
    const std::string other = Path("out/other.pdf");
    WriteText(out, Previous);
    WriteText(other, Intruder);
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    TFaultySystem calls;
    calls.RedirectProcLink("out/doc.pdf", other);
    TFileLayer files(calls);
    EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfWritten);
    EXPECT_TRUE(ReadText(out) == whole);
    EXPECT_EQ(ReadText(other), Intruder);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(calls.Count(TPhase::Rename), 0);
}

// A new target is linked at its name once complete; when the close that follows fails,
// the name is removed again: no document that may have lost data stays under it.
TEST_F(TargetName, ANewTargetWhoseCloseFailsAfterItsLinkIsRemoved) {
    const std::string out = Path("out/doc.pdf");
    TFaultySystem calls;
    calls.Fail(TPhase::Close, "(unnamed)", EIO);
    TFileLayer files(calls);
    EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfFailedWriting);
    EXPECT_GE(calls.Count(TPhase::Link, "out/doc.pdf"), 1) << "the new file was never named";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(NamesWith(dir / "out", ""), std::vector<std::string>{});
    EXPECT_EQ(calls.OpenDescriptors(), 0);
}

// Written in place over a longer previous file (a second hard link keeps it from being
// replaced), the target holds exactly the document: the previous bytes past its end go.
TEST_F(TargetName, AnInPlaceDocumentIsCutToItsLength) {
    const std::string out = Path("out/doc.pdf");
    WriteText(out, std::string(whole.size() * 3, 'x'));
    fs::create_hard_link(out, Path("out/second-link.pdf"));
    EXPECT_EQ(CreatePdfFromImages(images, out), PdfWritten);
    EXPECT_TRUE(ReadText(out) == whole) << ReadText(out).size() << " bytes";
    EXPECT_TRUE(ReadText(Path("out/second-link.pdf")) == whole);
}

// Where no unnamed file can be made, a new target is written under a hidden name and
// moved to its own name at the end, so its name never shows an unfinished document; the
// move never replaces a file that appeared at the name meanwhile, whichever way the file
// system lets it be made (renameat2 with RENAME_NOREPLACE, a link, or a rename after the
// name was seen free).
TEST_F(TargetName, ANewTargetWithoutUnnamedFilesAppearsOnlyWhole) {
    struct Row {
        const char* what;
        std::function<void(TFaultySystem&)> fileSystem;
    };
    const std::vector<Row> rows = {
        {"renameat2 without replacing", [](TFaultySystem&) {}},
        {"no renameat2 flags: a link",
         [](TFaultySystem& c) { c.Fail(TPhase::Rename, "out/doc.pdf", EINVAL, 1, 0); }},
        {"no renameat2 flags, no links",
         [](TFaultySystem& c) {
             c.Fail(TPhase::Rename, "out/doc.pdf", EINVAL, 1, 1);
             c.Fail(TPhase::Link, "out/doc.pdf", EPERM, 1, 0);
         }},
    };
    const std::string out = Path("out/doc.pdf");
    for (const Row& row : rows) {
        for (const bool appears : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (appears ? ", a file appears at the name" : ""));
            fs::remove_all(dir / "out");
            fs::create_directory(dir / "out");
            TFaultySystem calls;
            calls.Fail(TPhase::Open, "(unnamed)", EOPNOTSUPP, 1, 0);
            row.fileSystem(calls);
            bool seenWhileWriting = false;
            calls.After(TPhase::Write, "", [&](int) { seenWhileWriting |= fs::exists(out); });
            if (appears) {
                calls.Before(TPhase::Close, ".doc.pdf.pagelark-",
                             [&](int) { WriteText(out, Intruder); });
            }
            TFileLayer files(calls);
            const int32_t result = CreatePdfFromImagesOn(files, images, out);
            EXPECT_FALSE(seenWhileWriting) << "the name showed the unfinished document";
            EXPECT_GT(calls.Count(TPhase::Open, ".doc.pdf.pagelark-"), 0);
            EXPECT_EQ(NamesWith(dir / "out", ".pagelark-"), std::vector<std::string>{});
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            if (appears) {
                EXPECT_EQ(result, PdfFailedWriting);
                EXPECT_EQ(errno, EEXIST);
                EXPECT_EQ(ReadText(out), Intruder);
            } else {
                EXPECT_EQ(result, PdfWritten);
                EXPECT_TRUE(ReadText(out) == whole);
            }
        }
    }
}

// The hidden name keeps at most 200 bytes of the target's name, cut between characters:
// a 205-byte UTF-8 name gives a valid UTF-8 hidden name within NAME_MAX, and names up to
// 250 bytes are written, new or replacing, where no unnamed file can be made.
TEST_F(TargetName, HiddenNamesAreValidAndWithinTheNameLimit) {
    std::string accented;
    for (int k = 0; k < 100; ++k) {
        accented += "\xC3\xA9"; // é
    }
    const std::vector<std::string> names = {
        "a" + accented + ".pdf",        // 205 bytes; byte 200 is inside a character
        accented + "ab.pdf",            // 206 bytes; byte 200 starts one
        std::string(246, 'n') + ".pdf", // 250 bytes
    };
    for (const std::string& name : names) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (replacing ? ", replacing" : ""));
            const std::string out = Path("out/" + name);
            if (replacing) {
                WriteText(out, Previous);
            }
            TFaultySystem calls;
            calls.Fail(TPhase::Open, "(unnamed)", EOPNOTSUPP, 1, 0);
            std::vector<std::string> hidden;
            calls.After(TPhase::Open, ".pagelark-",
                        [&](int) { hidden = NamesWith(dir / "out", ".pagelark-"); });
            TFileLayer files(calls);
            EXPECT_EQ(CreatePdfFromImagesOn(files, images, out), PdfWritten);
            EXPECT_TRUE(ReadText(out) == whole);
            ASSERT_EQ(hidden.size(), 1u);
            EXPECT_TRUE(ValidUtf8(hidden[0])) << hidden[0];
            EXPECT_LE(hidden[0].size(), 255u);
            EXPECT_GE(hidden[0].size(), 1 + 196 + 18);
            EXPECT_TRUE(name.starts_with(hidden[0].substr(1, hidden[0].size() - 19)));
            EXPECT_EQ(NamesWith(dir / "out", ".pagelark-"), std::vector<std::string>{});
            fs::remove(out);
        }
    }
}

// A FIFO target whose reader is not there yet is waited for, as a shell's `>` waits: the
// reader that comes later gets the whole document. A stop request ends the wait (the
// window's Cancel): nothing is written, and the wait asked about every 0.1 s.
TEST_F(TargetName, AFifoTargetWaitsForItsReaderUntilAskedToStop) {
    const std::string fifo = Path("out/doc.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TWatchdog watchdog(60);
    {
        TFaultySystem calls;
        TFileLayer files(calls);
        std::string received;
        int32_t result = 0;
        std::atomic<bool> ended = false;
        std::thread writer([&] {
            result = CreatePdfFromImagesOn(files, images, fifo);
            ended = true;
        });
        // The writer is waiting once it has tried the FIFO twice.
        while (calls.Count(TPhase::Poll) < 2 && !ended) {
            std::this_thread::yield();
        }
        if (ended) {
            writer.join();
            FAIL() << "the writer did not wait for the reader: " << result;
        }
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        char chunk[65536];
        for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;) {
            received.append(chunk, static_cast<size_t>(n));
        }
        ::close(reader);
        writer.join();
        EXPECT_EQ(result, PdfWritten);
        EXPECT_TRUE(received == whole) << received.size() << " bytes";
        EXPECT_EQ(calls.OpenDescriptors(), 0);
    }
    {
        class TStopAfterThreeQuestions final : public TPdfProgress {
          public:
            void PageDone(int32_t, int32_t, int64_t, int64_t) override {}
            bool StopRequested() override { return ++asked > 3; }
            int asked = 0;
        } stop;
        TFaultySystem calls;
        TFileLayer files(calls);
        EXPECT_EQ(CreatePdfFromImagesOn(files, images, fifo, &stop), PdfCancelled);
        EXPECT_EQ(calls.Count(TPhase::Write), 0);
        EXPECT_GE(calls.Count(TPhase::Poll), 2) << "the open did not wait";
        EXPECT_EQ(calls.OpenDescriptors(), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// A stop asked while the final flush waits on a FIFO whose reader has stopped reading ends
// the run as cancelled, not as a failed write. Forty small pictures keep the whole document
// in the writer's buffer until the final flush; the FIFO holds 4 KiB, so that flush stalls
// once every page is done, and the stop is asked at its first wait.
TEST_F(TargetName, AStopDuringTheFinalFlushToAStalledFifoIsCancelled) {
    const std::string fifo = Path("out/doc.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    std::vector<std::string> pages;
    for (int k = 0; k < 40; ++k) {
        pages.push_back(Path("in/p" + std::to_string(k) + ".jpg"));
        WriteBytes(pages.back(), TinyJpeg(8, 8, false, 300));
    }
    class TStopWhenTold final : public TPdfProgress {
      public:
        void PageDone(int32_t done, int32_t, int64_t, int64_t) override { pagesDone = done; }
        bool StopRequested() override { return stop; }
        int32_t pagesDone = 0;
        bool stop = false;
    } observer;
    TFaultySystem calls;
    int32_t pagesDoneAtTheStall = -1;
    calls.Before(TPhase::Poll, "out/doc.pdf", [&](int n) {
        if (n == 1) {
            pagesDoneAtTheStall = observer.pagesDone;
            observer.stop = true;
        }
    });
    TFileLayer files(calls);
    TWatchdog watchdog(60);
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(pages), TDestination::File(fifo), {}, &observer);
    EXPECT_EQ(pagesDoneAtTheStall, 40) << "the stall was not in the final flush";
    EXPECT_EQ(outcome.Status, TConversionStatus::Cancelled);
    EXPECT_EQ(outcome.Reason, TConversionReason::None);
    EXPECT_EQ(Describe(outcome), "cancelled");
    EXPECT_EQ(outcome.Code(), PdfCancelled);
    EXPECT_EQ(calls.OpenDescriptors(), 0);
    ::close(reader);
}

} // namespace
