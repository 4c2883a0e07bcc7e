// BatchConverterTest.cpp - plkc's steps: argument checks, the folder scan, the printed
// lines and exit codes of whole runs, names shown on a terminal, why an entry was
// rejected, the progress line, and the real program's exit codes.
#include "BatchConverter.h"
#include "ConsoleProgress.h"
#include "PageList.h"

#include "ConsoleTestSupport.h"
#include "TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// What one run inside the test process leaves behind. The two streams are kept apart because a
// failing run prints its fixed line on one and the reason on the other, and the tests check which
// text went where. RunCaptured fills the fields by position, so their order counts.
struct TRun {
    int exitCode;
    std::string output; // standard output
    std::string err;    // standard error
};

// A whole run of plkc's steps; `terminal` makes both streams act as terminals.
TRun RunCaptured(const std::vector<std::string>& arguments, bool terminal = false) {
    // Both streams are local, so a second run in the same test starts with empty text.
    std::ostringstream out;
    std::ostringstream err;
    // One flag serves both streams, so a test cannot make one a terminal and the other a file. The
    // width function that Run in plkc.cpp passes as a fifth value is left out here.
    TConsole console{out, err, terminal, terminal};
    const int exitCode = RunPlkc(arguments, console);
    return {exitCode, out.str(), err.str()};
}

// A call without arguments is a question, not a mistake: the usage goes to standard output and the
// run ends with ExitDone. One or two arguments, in ArgumentCases, are an error with
// ExitBadArguments.
TEST(RunPlkc, WithoutArgumentsPrintsTheBannerOnly) {
    const TRun run = RunCaptured({});
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_EQ(run.output, "#########################################################\n"
                          "#                                                       #\n"
                          "# Generate a single PDF file from multiple JPG images   #\n"
                          "# Usage: plkc [Folder_path] [Mask] [Target_PDF]         #\n"
                          "# Example: plkc c:\\images *.jpg c:\\images\\filesinfo.pdf #\n"
                          "# Mask extension must be jpg or jpeg !                  #\n"
                          "#########################################################\n"
                          "Or: plkc [OPTION]... -o TARGET FILE|FOLDER...   Options: plkc --help\n");
    EXPECT_EQ(run.err, "");
    // The banner's own seven lines are 57 characters wide.
    std::istringstream lines(run.output);
    // getline drops the line break, so the size is that of the visible text. A doubled backslash
    // in the literal above counts once.
    std::string line;
    // The loop stops after seven lines because the "Or: plkc" line below the frame is longer than
    // 57 characters.
    for (int k = 0; k < 7 && std::getline(lines, line); ++k) {
        EXPECT_EQ(line.size(), 57u) << line;
    }
}

// The names are picked for the tests: A.JPG matches "*.jpg" only when case is ignored, c.jpeg does
// not match it at all, and b.jpg is created before A.JPG, so creation order differs from page
// order. The pictures differ in their sides, so that a page in the wrong place shows in the
// document.
class PlkcTest : public TempDirTest {
  protected:
    // The base class goes first, since the rest creates entries below the test directory.
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory(Path("images"));
        WriteBytes(Path("images/b.jpg"), TinyJpeg(20, 10, false, 200));
        WriteBytes(Path("images/A.JPG"), TinyJpeg(30, 40, true, 300));
        WriteBytes(Path("images/c.jpeg"), TinyJpeg(5, 6, false, 100));
        WriteText(Path("notes.txt"), "not a folder");
    }
};

// Argument errors: one line, exit code 2, nothing written; a folder or directory that is
// not there is named on standard error with the system's reason.
struct ArgumentCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments; // "@/" stands for the test directory + "/"
    // Without its line break, which the test adds; `err` below carries its own.
    std::string line;
    // Left empty, it demands that nothing at all is printed on standard error.
    std::string err = ""; // "@/" as above
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

// Rows with two faults fix the order of the checks: with both the folder and the target wrong, the
// folder is reported. The row with four arguments has three good ones in front, so the count alone
// must refuse it. An empty name is shown as '' in the messages, where it would otherwise leave
// nothing to see.
const std::vector<ArgumentCase> ArgumentCases = {
    {"OneArgument", {"@/images"}, "Error, Not enough parameters"},
    {"TwoArguments", {"@/images", "*.jpg"}, "Error, Not enough parameters"},
    {"FourArgumentsEvenWhenValid",
     {"@/images", "*.jpg", "@/out.pdf", "x"},
     "Error, Too many parameters"},
    {"MissingFolder",
     {"@/none", "*.jpg", "@/out.pdf"},
     "Error, images folder does not exists",
     "plkc: @/none: No such file or directory\n"},
    {"FolderIsAFile",
     {"@/notes.txt", "*.jpg", "@/out.pdf"},
     "Error, images folder does not exists",
     "plkc: @/notes.txt: Not a directory\n"},
    {"EmptyFolder",
     {"", "*.jpg", "@/out.pdf"},
     "Error, images folder does not exists",
     "plkc: '': No such file or directory\n"},
    {"BothMissingReportsTheFolder",
     {"@/none", "*.jpg", "@/none/out.pdf"},
     "Error, images folder does not exists",
     "plkc: @/none: No such file or directory\n"},
    {"MissingOutputDirectory",
     {"@/images", "*.jpg", "@/none/out.pdf"},
     "Error, Output directory does not exists",
     "plkc: @/none: No such file or directory\n"},
    {"OutputDirectoryIsAFile",
     {"@/images", "*.jpg", "@/notes.txt/out.pdf"},
     "Error, Output directory does not exists",
     "plkc: @/notes.txt: Not a directory\n"},
    // An empty target names no file: refused before anything is listed, the folder first.
    {"EmptyTarget",
     {"@/images", "*.jpg", ""},
     "Error, Output directory does not exists",
     "plkc: '': the target is an empty name\n"},
    {"EmptyTargetAndMissingFolderReportsTheFolder",
     {"@/none", "*.jpg", ""},
     "Error, images folder does not exists",
     "plkc: @/none: No such file or directory\n"},
    {"OutputDirectoryBelowAFile",
     {"@/images", "*.jpg", "@/notes.txt/sub/out.pdf"},
     "Error, Output directory does not exists",
     "plkc: @/notes.txt/sub: Not a directory\n"},
};

// Only the parameter interface is added, because PlkcTest already brings the test class itself;
// testing::TestWithParam would bring that in a second time.
class ArgumentTable : public PlkcTest, public testing::WithParamInterface<ArgumentCase> {};

// The table is built before any test directory exists, so its paths carry the "@/" mark, and the
// test puts the real directory in before the run, and in the expected text after it.
TEST_P(ArgumentTable, PrintsOneErrorLineAndExitsWithTwo) {
    std::vector<std::string> arguments;
    // Taken by value, because the mark is replaced in the copy and the table must stay as it is
    // for other tests.
    for (std::string argument : GetParam().arguments) {
        if (argument.starts_with("@/")) {
            // "@/none" drops its two marking characters and becomes Path("none").
            argument = Path(argument.substr(2));
        }
        arguments.push_back(argument);
    }
    const TRun run = RunCaptured(arguments);
    EXPECT_EQ(run.output, GetParam().line + "\n");
    std::string err = GetParam().err;
    // Replacing the first mark is enough, since no expected text in the table names more than one
    // path. "plkc: @/none: ..." turns into the test directory, "/none: ..." and the rest
    // unchanged.
    if (const size_t at = err.find("@/"); at != std::string::npos) {
        err.replace(at, 2, dir.string() + "/");
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.exitCode, ExitBadArguments);
    // Matters where the row gives a usable target, as in FourArgumentsEvenWhenValid: the refusal
    // has to come before the file is created.
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

// The last argument takes the test's name from the row, so a failure reads as "MissingFolder"
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Errors, ArgumentTable, testing::ValuesIn(ArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mask is in a third mixture of cases, so neither file matches it byte for byte. c.jpeg stays
// out, because "jpeg" is not "jpg" in any case.
TEST_F(PlkcTest, ConvertsTheMatchingFilesInNameOrderIgnoringCase) {
    const std::string folder = Path("images");
    const std::string target = Path("out.pdf");
    const TRun run = RunCaptured({folder, "*.JpG", target});
    // The fixed shape of a good run: a first line, one line for each entry as folder, "/" and
    // name, an empty line, then the result. The other tests rely on the same shape.
    EXPECT_EQ(run.output, "Processing...\n" + folder + "/A.JPG\n" + folder + "/b.jpg\n\n" +
                              "Done, PDF saved as: " + target + "\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    // The page order is the printed order.
    EXPECT_EQ(ReadText(target), ModelDocument({{{true, 30, 40}, ReadText(folder + "/A.JPG")},
                                               {{false, 20, 10}, ReadText(folder + "/b.jpg")}}));
}

// The folder is printed as it was typed and the delimiter is added regardless, so "images/" gives
// "images//c.jpeg". The system reads two slashes as one, so the file still opens.
TEST_F(PlkcTest, TrailingSlashDoublesTheDelimiterAndStillConverts) {
    const TRun run = RunCaptured({Path("images") + "/", "c.*", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n" + Path("images") +
                              "//c.jpeg\n\nDone, PDF saved as: " + Path("out.pdf") + "\n");
    EXPECT_EQ(run.exitCode, ExitDone);
}

// No match is a success with a warning: the document is written without pages, standard output
// keeps its shape with no names in it, and only standard error tells that the mask found nothing.
TEST_F(PlkcTest, MaskMatchingNothingWritesADocumentWithoutPages) {
    const TRun run = RunCaptured({Path("images"), "*.png", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n\nDone, PDF saved as: " + Path("out.pdf") + "\n");
    EXPECT_EQ(run.err, "plkc: " + Path("images") +
                           ": no entry matches the mask '*.png'; the document has no pages\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_EQ(ReadText(Path("out.pdf")), ModelDocument({}));
}

// "*" also matches "." and "..", which sort before the letters. The whole list is printed first;
// then the run fails at its first entry, "/.", and names that one alone although "/.." and "/sub"
// are no files either. The old target must survive.
TEST_F(PlkcTest, StarListsDotEntriesAndSubfoldersAndIsRejected) {
    fs::create_directory(Path("images/sub"));
    WriteText(Path("out.pdf"), "old");
    const std::string folder = Path("images");
    const TRun run = RunCaptured({folder, "*", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n" + folder + "/.\n" + folder + "/..\n" + folder +
                              "/A.JPG\n" + folder + "/b.jpg\n" + folder + "/c.jpeg\n" + folder +
                              "/sub\n\nProblem inserting the image !\n");
    EXPECT_EQ(run.err, "plkc: " + folder + "/.: not a regular file\n");
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");
}

// d.jpg comes third in page order, after two good pictures, so the refusal falls in the middle of
// the list. The target must still hold its old text then.
TEST_F(PlkcTest, PngNamedJpgIsRejectedAndTheTargetKept) {
    WriteBytes(Path("images/d.jpg"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    WriteText(Path("out.pdf"), "old");
    const TRun run = RunCaptured({Path("images"), "*.jpg", Path("out.pdf")});
    EXPECT_TRUE(run.output.ends_with("\n\nProblem inserting the image !\n")) << run.output;
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");
}

// Two failures with different result lines: a target that opens but takes no data, and one that
// may not be written at all.
TEST_F(PlkcTest, UnwritableTargetsReportTheirResult) {
    // /dev/full exists and opens, but no write succeeds.
    TRun run = RunCaptured({Path("images"), "*.jpg", "/dev/full"});
    EXPECT_TRUE(run.output.ends_with("\n\nUnexpected error !\n")) << run.output;
    EXPECT_EQ(run.err, "plkc: /dev/full: no space left on the device\n");
    EXPECT_EQ(run.exitCode, ExitFailed);

    // The immutable attribute is used rather than permission bits because it stops root too, and
    // tests are often run as root.
    const std::string target = Path("locked.pdf");
    WriteText(target, "keep");
    // Setting the attribute needs both privilege and a file system that knows it. Where it fails,
    // the test ends here as skipped, with the /dev/full part already checked.
    if (std::system(("chattr +i '" + target + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system does not support chattr +i";
    }
    run = RunCaptured({Path("images"), "*.jpg", target});
    // The attribute has to come off again, or the file could not be deleted along with the test
    // directory.
    std::system(("chattr -i '" + target + "'").c_str());
    EXPECT_TRUE(run.output.ends_with("\n\nCan not write to output file !\n")) << run.output;
    EXPECT_EQ(run.err, "plkc: " + target + ": cannot be written: Operation not permitted\n");
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(target), "keep");
}

// DirectoryPart gives an empty text for a name without a slash. The run must take that as the
// current directory and not as a missing one, unlike an empty target.
TEST_F(PlkcTest, BareFileNameTargetIsWrittenInTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    // The current directory belongs to the whole process, so it is put back right after the run,
    // ahead of the checks.
    fs::current_path(dir);
    const TRun run = RunCaptured({"images", "c.jpeg", "out.pdf"});
    fs::current_path(previous);
    EXPECT_EQ(run.output, "Processing...\nimages/c.jpeg\n\nDone, PDF saved as: out.pdf\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
}

// "/filesinfo.pdf" must give "/": dropping that slash would leave an empty text, which stands for
// a bare file name and so for another directory. "dir/" gives "dir", since the part after its last
// slash is empty.
TEST(DirectoryPart, KeepsTheRootAndDropsOneTrailingDelimiter) {
    const std::pair<std::string, std::string> cases[] = {
        {"/images/filesinfo.pdf", "/images"},
        {"/filesinfo.pdf", "/"},
        {"images/out.pdf", "images"},
        {"filesinfo.pdf", ""},
        {"a//b.pdf", "a//"},
        {"dir/", "dir"},
        {"", ""},
    };
    for (const auto& [path, directory] : cases) {
        EXPECT_EQ(DirectoryPart(path), directory) << path;
    }
}

// "scan*1.*" needs a 1 directly before a dot, which scan001.jpg has and scan010.jpg has not. A
// star may stand for nothing, so "*a*a*a*" takes "aaa" but needs three letters and refuses "aa".
// "?" takes one character, be it the two bytes of an é in UTF-8 or a single byte that is no valid
// UTF-8.
TEST(MatchesMask, WildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"photo.jpg", "*.jpg", true},
        {"PHOTO.JPG", "*.jpg", true},
        {"photo.jpeg", "*.jpg", false},
        {"photo.jpg.txt", "*.jpg", false},
        {"a.jpg", "?.jpg", true},
        {"ab.jpg", "?.jpg", false},
        {".", "*", true},
        {"..", "*", true},
        {"scan001.jpg", "scan*1.*", true},
        {"scan010.jpg", "scan*1.*", false},
        {"é.jpg", "?.jpg", true},
        {"\xff.jpg", "?.jpg", true},
        {"", "*", true},
        {"x", "", false},
        {"aaa", "*a*a*a*", true},
        {"aa", "*a*a*a*", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
    }
}

// The listing's page order must be exactly that of a plain sort by name ignoring ASCII
// case, ties by bytes, whatever the names share.
TEST_F(PlkcTest, PageOrderEqualsAPlainCaseInsensitiveSort) {
    // The yardstick, written for plainness and not for speed. The first pair of characters that
    // differ after folding decides.
    const auto plainLess = [](const std::string& a, const std::string& b) {
        const auto fold = [](char c) {
            // Folding goes to small letters, which places "_" (95) before "a" (97); folding to
            // capitals would place it after "Z" (90). The unsigned type makes bytes above 127 sort
            // after ASCII, where a signed char would put them first.
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        };
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (fold(a[i]) != fold(b[i])) {
                return fold(a[i]) < fold(b[i]);
            }
        }
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    struct Folder {
        const char* name;
        std::vector<std::string> files;
    };
    // The fixed folders hold the awkward cases: names with a long common start, names that begin
    // other names apart from case, bytes outside ASCII, characters that lie between the capitals
    // and the small letters, and a folder with a single file.
    std::vector<Folder> folders = {
        {"shared",
         {"IMG_1.JPG", "img_1.jpg", "IMG_10.JPG", "IMG_.JPG", "IMG_1_.JPG", "IMG_2.jpg",
          "IMG_01.JPG", "IMG_1.JPG.JPG"}},
        {"prefixes",
         {"a.jpg", "ab.jpg", "a.jpgx.jpg", "A.jpg", "B.JPG", "b.jpg", "\xff.jpg", "\xc3\xa9.jpg",
          "_.jpg", "Z.jpg", "[.jpg"}},
        {"one", {"only.jpg"}},
    };
    // Random names over a small alphabet, so that starts, ends and case collide often.
    uint32_t seed = 12345;
    // The generator with its fixed start gives the same names in every run, so a failure can be
    // repeated. The unsigned arithmetic wraps by rule, and the upper 16 bits are used because the
    // low bits of such a generator repeat quickly.
    const std::string alphabet = "aAbB_.1\xe9";
    Folder random{"random", {}};
    for (int i = 0; i < 400; ++i) {
        std::string name = "scan";
        // The remainder of 6 is 0 to 5, so 1 to 6 characters follow "scan".
        const int length = 1 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 6;
        for (int j = 0; j < length; ++j) {
            name += alphabet[((seed = seed * 1103515245u + 12345u) >> 16) % alphabet.size()];
        }
        random.files.push_back(name + ".jpg");
    }
    folders.push_back(random);

    for (const Folder& folder : folders) {
        const std::string path = Path(folder.name);
        fs::create_directory(path);
        std::vector<std::string> expected;
        for (const std::string& file : folder.files) {
            // Random names repeat. A repeated one must enter the expected list once, as the folder
            // holds it once; the check also covers a file system that takes names differing in
            // case as the same.
            if (!fs::exists(path + "/" + file)) {
                // The content is no JPEG, which does not matter here: the listing goes by name.
                WriteText(path + "/" + file, "x");
                expected.push_back(file);
            }
        }
        std::sort(expected.begin(), expected.end(), plainLess);
        for (std::string& file : expected) {
            // The directory is put in front after the sort, because the order is defined on the
            // bare names while the listing returns whole paths.
            file = path + "/" + file;
        }
        std::vector<std::string> listed;
        EXPECT_TRUE(CollectMatchingFiles(path, "*.jpg", listed));
        EXPECT_EQ(listed, expected) << folder.name;
    }
}

// The real program: a failed write to standard output ends it with a report on standard
// error and exit code 1; a conversion failure is no longer reported as success.
TEST_F(PlkcTest, RealProgramExitCodes) {
    using consoletest::TSink;
    // The macro holds the path of the built program. The exit codes are written as plain numbers
    // from here on, since they are what a calling script sees; renumbering the named constants
    // would show up here and not in the tests above.
    const std::string plkc = PLKC_PATH;
    EXPECT_EQ(consoletest::RunCommand({.argv = {plkc}}).exitCode, 0);
    // The usage text is short enough to wait in a buffer, so the failure may come only with the
    // flush. Run in plkc.cpp flushes inside its try block, which is what turns it into a report
    // and code 1.
    const consoletest::TRun full = consoletest::RunCommand({.argv = {plkc}, .out = TSink::DevFull});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_FALSE(full.err.empty());
    EXPECT_EQ(consoletest::RunCommand({.argv = {plkc, "a", "b"}}).exitCode, 2);
    EXPECT_EQ(consoletest::RunCommand({.argv = {plkc, Path("images"), "*.jpg", Path("out.pdf")}})
                  .exitCode,
              0);
    // The mask "*" brings in the entry ".", which is no regular file, so this is a failed
    // conversion and not an argument error.
    EXPECT_EQ(
        consoletest::RunCommand({.argv = {plkc, Path("images"), "*", Path("out2.pdf")}}).exitCode,
        1);
}

// On a terminal a name is shown so that it cannot drive the terminal; UTF-8 text stays.
TEST(ShownOnTerminal, EscapesControlCharactersAndBackslashesOnly) {
    struct Case {
        const char* name;
        std::string text;
        // A control character becomes a backslash and three octal digits: a line break, 10, gives
        // \012 and ESC, 27, gives \033. A backslash is doubled, so a name that really contains
        // "\012" cannot be mistaken for one with a line break.
        std::string shown;
    };
    // C2 9B is U+009B, a control character, so both of its bytes are escaped; C2 A0 is just past
    // that range and stays. A lone byte 9B is escaped as well, a lone E9 is not. Some literals are
    // split because a hex escape swallows all hex digits after it: "\x9b" directly before "31m"
    // would be read as \x9b31.
    const Case cases[] = {
        {"plain", "photos/IMG_0001.jpg", "photos/IMG_0001.jpg"},
        {"utf8", "caf\xc3\xa9 \xe2\x82\xac.jpg", "caf\xc3\xa9 \xe2\x82\xac.jpg"},
        {"line break", "a\nb.jpg", "a\\012b.jpg"},
        {"escape sequence", "\x1b]0;owned\x07.jpg", "\\033]0;owned\\007.jpg"},
        {"carriage return and tab", "\r\t", "\\015\\011"},
        {"delete", "x\x7f", "x\\177"},
        {"backslash", "a\\012", "a\\\\012"},
        {"C1 control in UTF-8",
         "\xc2\x9b"
         "31m",
         "\\302\\233"
         "31m"},
        {"first printable after C1", "\xc2\xa0", "\xc2\xa0"},
        {"lone C1 byte",
         "\x9b"
         "2J",
         "\\233"
         "2J"},
        {"lone Latin-1 letter", "\xe9t\xe9.jpg", "\xe9t\xe9.jpg"},
        {"cut UTF-8 sequence", "\xc2", "\xc2"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownOnTerminal(c.text), c.shown) << c.name;
    }
}

// Each kind of refused entry is named with its own reason, found by the one check of the
// entry: a run of the three-argument form over a folder holding only that entry.
TEST_F(PlkcTest, EachRefusedEntryIsNamedWithItsReason) {
    // This entry is made outside the loop, in a folder of its own, because its lock has to be held
    // while the run looks at it.
    const std::string locked = Path("locked/locked.jpg");
    fs::create_directory(Path("locked"));
    WriteBytes(locked, TinyJpeg(10, 10, false, 100));
    // Another run writing this file holds its exclusive lock.
    const int holder = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
    // A flock lock belongs to the open file and not to the process, so the run's own open of the
    // same file meets it even inside this process. LOCK_NB makes a lock held elsewhere fail the
    // test instead of hanging it.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const struct Case {
        const char* folder;
        // Creates the entry at the given path. Null means that folder and entry already exist, as
        // in the "locked" row.
        std::function<void(const std::string& entry)> make;
        // The text after the entry's name, without the line break.
        const char* reason;
    } cases[] = {
        {"dangling", [](const std::string& e) { fs::create_symlink("none", e); },
         "cannot be opened: No such file or directory"},
        {"fifo", [](const std::string& e) { ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0); },
         "not a regular file"},
        {"directory", [](const std::string& e) { fs::create_directory(e); }, "not a regular file"},
        {"locked", nullptr, "locked by another run"},
        {"png",
         [](const std::string& e) {
             WriteBytes(e, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
         },
         "not a JPEG file (it does not begin with FF D8)"},
        {"grey",
         [](const std::string& e) {
             // It begins as a JPEG should, so it passes the check that stops the "png" row and is
             // refused for its single component.
             WriteBytes(e, JpegBytes().Soi().Sof(0xC0, 10, 10, 1).Eoi().PadTo(64).Bytes());
         },
         "greyscale (1 component); placed only when greyscale JPEGs are accepted; -g accepts them"},
    };
    for (const Case& c : cases) {
        const std::string folder = Path(c.folder);
        const std::string entry = folder + (c.make ? "/entry.jpg" : "/locked.jpg");
        // The locked folder must not be filled again: writing its file a second time would change
        // the entry that is being held.
        if (c.make) {
            fs::create_directory(folder);
            c.make(entry);
        }
        const TRun run = RunCaptured({folder, "*.jpg", Path("out.pdf")});
        EXPECT_EQ(run.output, "Processing...\n" + entry + "\n\nProblem inserting the image !\n")
            << c.folder;
        EXPECT_EQ(run.err, "plkc: " + entry + ": " + c.reason + "\n") << c.folder;
        EXPECT_EQ(run.exitCode, ExitFailed) << c.folder;
        // The target is the same for all rows, so this also shows that no earlier row left a file
        // behind.
        EXPECT_FALSE(fs::exists(Path("out.pdf"))) << c.folder;
    }
    ::close(holder);
}

// A rejected entry: standard output exactly as ever, one line on standard error naming
// the entry and why; on terminals both show the name escaped.
TEST_F(PlkcTest, RejectedEntryIsNamedOnStandardError) {
    const std::string folder = Path("images");
    // The name carries ESC [2J, which clears the screen of a terminal that receives it raw.
    WriteBytes(folder + "/d\x1b[2J.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    WriteText(Path("out.pdf"), "old");
    const std::string why = ": not a JPEG file (it does not begin with FF D8)\n";

    // Not on a terminal the name goes out byte for byte, so that a program reading the output can
    // still find the file.
    const TRun plain = RunCaptured({folder, "*.jpg", Path("out.pdf")});
    EXPECT_EQ(plain.output, "Processing...\n" + folder + "/A.JPG\n" + folder + "/b.jpg\n" + folder +
                                "/d\x1b[2J.jpg\n\nProblem inserting the image !\n");
    EXPECT_EQ(plain.err, "plkc: " + folder + "/d\x1b[2J.jpg" + why);
    EXPECT_EQ(plain.exitCode, ExitFailed);

    // The same run with both streams as terminals: ESC is now shown as \033 in the list and in the
    // reason. Standard error is compared whole, so a progress line would fail this too; it stays
    // away in a run shorter than a second.
    const TRun terminal = RunCaptured({folder, "*.jpg", Path("out.pdf")}, /*terminal=*/true);
    EXPECT_EQ(terminal.output, "Processing...\n" + folder + "/A.JPG\n" + folder + "/b.jpg\n" +
                                   folder + "/d\\033[2J.jpg\n\nProblem inserting the image !\n");
    EXPECT_EQ(terminal.err, "plkc: " + folder + "/d\\033[2J.jpg" + why);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");
}

// The progress line fits the terminal whatever its width, and its bar follows the bytes.
TEST(ProgressLine, FitsTheWidthAndFollowsTheBytes) {
    // 0 stands for an unknown width and is taken as 80. The counts are long on purpose, so that
    // the narrow widths cannot hold the full text.
    for (const int columns : {0, 1, 10, 30, 50, 60, 80, 132, 300}) {
        const std::string line = ProgressLine(99999, 100000, 164'900'000, 165'000'000, columns);
        // One column stays free, as a terminal may wrap when its last one is filled. 80 columns
        // allow 79 characters, and 1 column allows none, so that line must be empty.
        const size_t width = static_cast<size_t>(columns > 0 ? columns : 80) - 1;
        EXPECT_LE(line.size(), width) << columns;
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << columns;
        if (columns >= 80 || columns == 0) {
            // 164.9 of 165.0 MB is 99.9 percent, yet 99% is shown and one column of the bar is
            // open: the share is rounded down, so a full bar means that the work is done.
            EXPECT_TRUE(line.starts_with("Page 99999 of 100000, 164.9 MB of 165.0 MB [")) << line;
            EXPECT_TRUE(line.ends_with("# ]  99%")) << line;
        }
    }
    // The bar keeps its width while the counts grow.
    for (const int32_t page : {1, 9, 10, 99, 100, 999, 1000}) {
        // The page number grows from one digit to four and the size along with it. The bar must
        // not shrink for that, or it would jump about while it fills. The distance between the
        // brackets is one more than the bar is wide.
        const std::string line = ProgressLine(page, 1000, page * 1'000'000LL, 1'000'000'000, 80);
        EXPECT_EQ(line.find(']') - line.find('['), 31u) << line; // 30 columns of bar
    }
    // The bytes decide, not the pages: 500 of 1000 fill 20 of the 40 columns although page 1 of 4
    // is only a quarter.
    EXPECT_EQ(ProgressLine(1, 4, 500, 1000, 80),
              "Page 1 of 4, 0.0 MB of 0.0 MB [####################                    ]  50%");
    // Without a byte total the pages take over, 2 of 4 here. With neither, in the next check, the
    // line shows 100% instead of dividing by zero.
    EXPECT_EQ(ProgressLine(2, 4, 0, 0, 80),
              "Page 2 of 4, 0.0 MB of 0.0 MB [####################                    ]  50%");
    EXPECT_EQ(ProgressLine(0, 0, 0, 0, 80),
              "Page 0 of 0, 0.0 MB of 0.0 MB [########################################] 100%");
}

// When the line appears, how often it is drawn and how it is erased, on a clock the test
// moves by hand.
TEST(TConsoleProgress, QuietForASecondThenAtMostTenLinesASecondThenErased) {
    using namespace std::chrono_literals;
    // The lambdas below hold this variable by reference, so moving it moves the clock of both
    // progress objects.
    auto time = std::chrono::steady_clock::time_point{};
    std::ostringstream terminal;
    TConsoleProgress progress(
        terminal, [] { return 80; }, [&time] { return time; });
    // A drawn line starts with a carriage return to overwrite the one before, and ends with the
    // sequence that clears to the end of the line, so a shorter text leaves no rest of a longer
    // one.
    std::string line = "\r";
    line.append(ProgressLine(1, 9, 0, 9, 80)).append("\x1b[K");

    // Twenty calls, from 0 to 950 ms. The loop leaves the clock at exactly one second, where the
    // next call must draw.
    for (; time < std::chrono::steady_clock::time_point{} + 1s; time += 50ms) {
        progress.PageDone(1, 9, 0, 9);
    }
    EXPECT_EQ(terminal.str(), "") << "nothing within the first second";
    progress.PageDone(1, 9, 0, 9);
    EXPECT_EQ(terminal.str(), line);
    // 99 ms after the drawing nothing may appear; one more millisecond makes it 100 and the next
    // call draws again.
    time += 99ms;
    progress.PageDone(1, 9, 0, 9);
    EXPECT_EQ(terminal.str(), line) << "not again within 100 ms";
    time += 1ms;
    progress.PageDone(2, 9, 5, 9);
    EXPECT_EQ(terminal.str(), line + "\r" + ProgressLine(2, 9, 5, 9, 80) + "\x1b[K");
    // Emptied so that the next check sees just what Finish writes.
    terminal.str("");
    progress.Finish();
    EXPECT_EQ(terminal.str(), "\r\x1b[K");
    // The clock moves on far enough for another drawing, so the silence that follows comes from
    // Finish and not from the 100 ms limit. A second Finish has nothing left to erase.
    time += 1s;
    progress.PageDone(3, 9, 9, 9);
    progress.Finish();
    EXPECT_EQ(terminal.str(), "\r\x1b[K") << "nothing after the end";

    std::ostringstream quiet;
    // The clock stands past two seconds by now, so this object's first second has to be counted
    // from its own start and not from the clock's zero.
    TConsoleProgress fast(
        quiet, [] { return 80; }, [&time] { return time; });
    fast.PageDone(9, 9, 9, 9);
    fast.Finish();
    EXPECT_EQ(quiet.str(), "") << "a run under a second shows and erases nothing";
}

} // namespace
