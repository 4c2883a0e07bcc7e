// MovedOntoTargetTest.cpp - a file that another program moves onto the target's name while
// the document is written is never lost and never reported as the document: a replaced
// target is exchanged with its name and exchanged back when what came out is not the file
// that was checked (also where the file system cannot exchange names), an in-place target no
// longer at its name fails, and a new target has no name at all until it is whole, however
// the file system makes its new file.
#include "FaultSupport.h"
#include "FaultySystem.h"
#include "TestSupport.h"

#include "Conversion.h"
#include "CoreEntryPoints.h"
#include "FileIo.h"
#include "ImageList.h"

#include <fcntl.h>

using namespace testsupport;

namespace {

constexpr char Previous[] = "the previous document";
constexpr char Intruder[] = "another writer's file";
constexpr char TakenText[] = "was moved or replaced by another file while the document was "
                             "written; what is at its name now was left as it is";

using S = TConversionStatus;
using R = TConversionReason;

// Every name in `folder`, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class MovedOntoTarget : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory(dir / "in");
        images = {Path("in/a.jpg"), Path("in/b.jpg")};
        WriteBytes(images[0], TinyJpeg(10, 20, false, 500));
        WriteBytes(images[1], TinyJpeg(30, 40, true, 120'000));
        whole = ModelDocument(
            {{{false, 10, 20}, ReadText(images[0])}, {{true, 30, 40}, ReadText(images[1])}});
        out = Path("out/doc.pdf");
    }

    // A fresh, empty folder for the target, and the intruder beside it.
    void FreshFolder() {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        WriteText(Path("intruder"), Intruder);
    }

    void MoveIntruderOnto(const std::string& name) {
        ASSERT_EQ(::rename(Path("intruder").c_str(), name.c_str()), 0);
    }

    TConversionOutcome Run(TFaultySystem& calls) {
        TFileLayer files(calls);
        return ConvertOn(files, TSpanImageList(images), TDestination::File(out), {});
    }

    std::vector<std::string> images;
    std::string whole;
    std::string out;
};

// A replaced target: right before the new document takes the name (the phase "complete"),
// another program moves a file onto it. Whether the file system exchanges names or not, that
// file stays at the name byte for byte, the run fails with the reason, and nothing of the
// run is left beside it. Without the intruder the same ways put the document in place whole.
TEST_F(MovedOntoTarget, AFileMovedOntoAReplacedTargetIsKept) {
    struct Row {
        const char* what;
        bool exchange; // the file system exchanges names
        bool unnamed;  // the file system makes unnamed files
    };
    const std::vector<Row> rows = {
        {"names exchanged", true, true},
        {"no exchange", false, true},
        {"names exchanged, no unnamed files", true, false},
        {"no exchange, no unnamed files", false, false},
    };
    for (const Row& row : rows) {
        for (const bool intruder : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (intruder ? ", a file moved in" : ""));
            FreshFolder();
            WriteText(out, Previous);
            TFaultySystem calls;
            if (!row.unnamed) {
                calls.Fail(TPhase::Open, "(unnamed)", EOPNOTSUPP, 1, 0);
            }
            if (intruder) {
                calls.Before(TPhase::Rename, "out/doc.pdf", [&](int n) {
                    if (n == 1) {
                        MoveIntruderOnto(out);
                    }
                });
            }
            if (!row.exchange) {
                // The first rename onto the name is the exchange: refused as FUSE refuses it.
                calls.Fail(TPhase::Rename, "out/doc.pdf", EINVAL, 1, 1);
            }
            const TConversionOutcome outcome = Run(calls);
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"doc.pdf"});
            if (intruder) {
                EXPECT_EQ(outcome.Status, S::WriteFailed);
                EXPECT_EQ(outcome.Reason, R::TargetTaken);
                EXPECT_EQ(Describe(outcome), TakenText);
                EXPECT_EQ(outcome.Code(), PdfFailedWriting);
                EXPECT_EQ(ReadText(out), Intruder);
            } else {
                EXPECT_EQ(outcome.Status, S::Written) << Describe(outcome);
                EXPECT_TRUE(ReadText(out) == whole);
            }
        }
    }
}

// Where names cannot be exchanged, what is at the name is moved aside and checked first; a
// file moved onto the name in the moment after that (the name is free) is kept too: the new
// document does not replace it, and the previous document gives way to it as it would have.
TEST_F(MovedOntoTarget, WithoutExchangeAFileMovedOntoTheFreedNameIsKept) {
    FreshFolder();
    WriteText(out, Previous);
    TFaultySystem calls;
    calls.Fail(TPhase::Rename, "out/doc.pdf", EINVAL, 1, 1);
    // The second rename in the folder is the move aside, to a hidden name.
    calls.After(TPhase::Rename, ".doc.pdf.pagelark-", [&](int n) {
        if (n == 1) {
            MoveIntruderOnto(out);
        }
    });
    const TConversionOutcome outcome = Run(calls);
    EXPECT_EQ(outcome.Status, S::WriteFailed);
    EXPECT_EQ(outcome.Reason, R::TargetTaken);
    EXPECT_EQ(ReadText(out), Intruder);
    EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"doc.pdf"});
    EXPECT_EQ(calls.OpenDescriptors(), 0);
}

// A target written in place (it has a second hard link): a file moved onto its name, or the
// target moved away, once the document is complete (its close) gives the reason, never
// "written"; the moved-in file is kept, and the other link holds the document.
TEST_F(MovedOntoTarget, AnInPlaceTargetNoLongerAtItsNameFails) {
    for (const bool moveIn : {true, false}) {
        SCOPED_TRACE(moveIn ? "a file moved onto the name" : "the target moved away");
        FreshFolder();
        WriteText(out, Previous);
        fs::create_hard_link(out, Path("out/second-link.pdf"));
        TFaultySystem calls;
        calls.Before(TPhase::Close, "out/doc.pdf", [&](int n) {
            if (n == 1) {
                if (moveIn) {
                    MoveIntruderOnto(out);
                } else {
                    fs::rename(out, Path("out/moved.pdf"));
                }
            }
        });
        const TConversionOutcome outcome = Run(calls);
        EXPECT_EQ(outcome.Status, S::WriteFailed);
        EXPECT_EQ(outcome.Reason, R::TargetTaken);
        EXPECT_EQ(Describe(outcome), TakenText);
        EXPECT_EQ(calls.Count(TPhase::Rename), 0) << "written in place";
        EXPECT_TRUE(ReadText(Path("out/second-link.pdf")) == whole);
        if (moveIn) {
            EXPECT_EQ(ReadText(out), Intruder);
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
        EXPECT_EQ(calls.OpenDescriptors(), 0);
    }
    // Still at its name: written in place, "written".
    FreshFolder();
    WriteText(out, Previous);
    fs::create_hard_link(out, Path("out/second-link.pdf"));
    TFaultySystem calls;
    const TConversionOutcome outcome = Run(calls);
    EXPECT_EQ(outcome.Status, S::Written);
    EXPECT_TRUE(ReadText(out) == whole);
}

// A new target has no name until the document is whole, at every phase of the run, however
// the file system makes the new file: unnamed, or under a hidden name where O_TMPFILE is
// refused (with any of the errors kernels and file systems give for it). A file that appears
// at the name meanwhile is kept, and the run fails with the reason.
TEST_F(MovedOntoTarget, ANewTargetHasNoNameUntilItIsWhole) {
    const std::vector<int> unnamedErrors = {0, EOPNOTSUPP, EISDIR, EINVAL, ENOENT};
    const std::vector<TPhase> phases = {TPhase::Open,  TPhase::Status, TPhase::Lock,
                                        TPhase::Write, TPhase::Copy,   TPhase::Seek,
                                        TPhase::Sync,  TPhase::Close,  TPhase::Truncate};
    for (const int unnamedError : unnamedErrors) {
        for (const bool appears : {false, true}) {
            SCOPED_TRACE(std::string(unnamedError == 0 ? "unnamed" : std::strerror(unnamedError)) +
                         (appears ? ", a file appears at the name" : ""));
            FreshFolder();
            TFaultySystem calls;
            if (unnamedError != 0) {
                calls.Fail(TPhase::Open, "(unnamed)", unnamedError, 1, 0);
            }
            bool named = false;
            std::vector<std::string> early;
            for (const TPhase phase : phases) {
                calls.Before(phase, "", [&, phase](int) {
                    if (!named && fs::exists(fs::symlink_status(out))) {
                        early.push_back(std::to_string(static_cast<int>(phase)));
                    }
                });
            }
            for (const TPhase naming : {TPhase::Link, TPhase::Rename}) {
                calls.Before(naming, "out/doc.pdf", [&](int n) {
                    if (appears && n == 1) {
                        MoveIntruderOnto(out);
                    }
                    named = true;
                });
            }
            const TConversionOutcome outcome = Run(calls);
            EXPECT_EQ(early, std::vector<std::string>{}) << "the name showed an unfinished file";
            EXPECT_EQ(calls.Count(TPhase::Open, "out/doc.pdf"), 0) << "an open at the name";
            EXPECT_EQ(calls.Count(TPhase::Open, ".doc.pdf.pagelark-") > 0, unnamedError != 0);
            EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"doc.pdf"});
            EXPECT_EQ(calls.OpenDescriptors(), 0);
            if (appears) {
                EXPECT_EQ(outcome.Status, S::WriteFailed);
                EXPECT_EQ(outcome.Reason, R::TargetTaken);
                EXPECT_EQ(ReadText(out), Intruder);
            } else {
                EXPECT_EQ(outcome.Status, S::Written) << Describe(outcome);
                EXPECT_TRUE(ReadText(out) == whole);
            }
        }
    }
}

// What stands at a new target's name is still judged as the creating open judges it: a
// dangling link is followed (its target made), a name in a missing folder or in a folder
// that is a file gives the kernel's error, and a folder that refuses new files is refused.
TEST_F(MovedOntoTarget, ANewTargetIsJudgedAsTheCreatingOpenJudgesIt) {
    FreshFolder();
    fs::create_symlink("made-by-link.pdf", out);
    TFaultySystem calls;
    EXPECT_EQ(Run(calls).Status, S::Written);
    EXPECT_TRUE(fs::is_symlink(out));
    EXPECT_TRUE(ReadText(Path("out/made-by-link.pdf")) == whole);

    out = Path("missing/doc.pdf");
    TConversionOutcome outcome = Run(calls);
    EXPECT_EQ(outcome.Status, S::OutputRefused);
    EXPECT_EQ(outcome.Error, ENOENT);
    EXPECT_EQ(Describe(outcome), "cannot be written: No such file or directory");

    out = Path("intruder/doc.pdf");
    outcome = Run(calls);
    EXPECT_EQ(outcome.Status, S::OutputRefused);
    EXPECT_EQ(outcome.Error, ENOTDIR);

    FreshFolder();
    out = Path("out/doc.pdf");
    TFaultySystem refusing;
    refusing.Fail(TPhase::Open, "(unnamed)", EACCES, 1, 0);
    outcome = Run(refusing);
    EXPECT_EQ(outcome.Status, S::OutputRefused);
    EXPECT_EQ(Describe(outcome), "cannot be written: Permission denied");
    EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{});
    EXPECT_EQ(refusing.OpenDescriptors(), 0);
}

} // namespace
