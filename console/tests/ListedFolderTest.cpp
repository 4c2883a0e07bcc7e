// ListedFolderTest.cpp - plkc's list opens each entry of a folder in the very folder that
// was listed: a folder exchanged for a link to another folder after the listing (a hook of
// the fault layer at the phase "listed") never puts that other folder's picture of the
// same name into the PDF, in the three-argument form and in the file form.
#include "FaultySystem.h"
#include "PageList.h"
#include "TestSupport.h"

#include "Conversion.h"
#include "CoreEntryPoints.h"
#include "FileIo.h"

using namespace testsupport;

namespace {

class ListedFolder : public TempDirTest {};

TEST_F(ListedFolder, AFolderSwappedAfterTheListingChangesNothing) {
    struct Row {
        const char* what;
        std::function<bool(TPageList&, const std::string& folder)> add;
    };
    const std::vector<Row> rows = {
        {"the three-argument form",
         [](TPageList& list, const std::string& folder) {
             return list.AddMatching(folder, "*.jpg", TSortOrder::Name);
         }},
        {"a folder of the file form",
         [](TPageList& list, const std::string& folder) {
             return list.AddNamed(folder, TSortOrder::Name) == TAddResult::Added;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "photos");
        fs::create_directories(dir / "private");
        WriteBytes(Path("photos/a.jpg"), TinyJpeg(10, 20, false, 700));
        WriteBytes(Path("private/a.jpg"), TinyJpeg(10, 20, false, 900));
        const std::string listed = ReadText(Path("photos/a.jpg"));
        const std::string secret = ReadText(Path("private/a.jpg"));
        const std::string whole = ModelDocument({{{false, 10, 20}, listed}});

        TFaultySystem calls;
        int swaps = 0;
        calls.Before(TPhase::Listed, "photos", [&](int) {
            ++swaps;
            fs::rename(dir / "photos", dir / "photos.listed");
            fs::create_directory_symlink(dir / "private", dir / "photos");
        });
        TFileLayer files(calls);
        const std::string out = Path("out.pdf");
        {
            TPageList list(files);
            ASSERT_TRUE(row.add(list, Path("photos")));
            ASSERT_EQ(swaps, 1) << "the listing never ended";
            ASSERT_EQ(list.Count(), 1u);
            EXPECT_EQ(list.At(0), Path("photos/a.jpg"));
            EXPECT_EQ(CreatePdfFromImageListOn(files, list, out), PdfWritten);
        }
        const std::string document = ReadText(out);
        EXPECT_TRUE(document == whole) << document.size() << " bytes";
        EXPECT_EQ(document.find(secret), std::string::npos) << "the private picture was read";
        EXPECT_EQ(calls.OpenDescriptors(), 0) << "the listed folder stayed open";
    }
}

// A picture the listing saw as a regular file, replaced by a symbolic link before it is
// opened (a hook at the phase "listed"): the link is not followed, and the reason told is
// that the entry changed, not that it cannot be opened.
TEST_F(ListedFolder, ALinkSwappedInAfterTheListingIsAChange) {
    fs::create_directories(dir / "photos");
    fs::create_directories(dir / "private");
    WriteBytes(Path("photos/a.jpg"), TinyJpeg(10, 20, false, 700));
    WriteBytes(Path("private/a.jpg"), TinyJpeg(10, 20, false, 900));
    TFaultySystem calls;
    calls.Before(TPhase::Listed, "photos", [&](int) {
        fs::remove(dir / "photos/a.jpg");
        fs::create_symlink(dir / "private/a.jpg", dir / "photos/a.jpg");
    });
    TFileLayer files(calls);
    TPageList list(files);
    ASSERT_EQ(list.AddNamed(Path("photos"), TSortOrder::Name), TAddResult::Added);
    ASSERT_EQ(list.Count(), 1u);
    const TConversionOutcome outcome =
        ConvertOn(files, list, TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(outcome.Reason, TConversionReason::Changed);
    EXPECT_EQ(outcome.Name, Path("photos/a.jpg"));
    EXPECT_EQ(Describe(outcome), "changed since it was checked");
    EXPECT_EQ(calls.Count(TPhase::Read, "private"), 0);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

} // namespace
