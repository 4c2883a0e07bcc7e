// BatchConverterTest.cpp - plkc's steps: argument checks, the folder scan, the printed
// lines and exit codes of whole runs, and the real program's output errors.
#include "BatchConverter.h"

#include "TestSupport.h"

#include <algorithm>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

struct TRun {
    int exitCode;
    std::string output;
};

TRun RunCaptured(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    const int exitCode = RunPlkc(arguments, out);
    return {exitCode, out.str()};
}

TEST(RunPlkc, WithoutArgumentsPrintsTheBannerOnly) {
    const TRun run = RunCaptured({});
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_EQ(run.output, "#########################################################\n"
                          "#                                                       #\n"
                          "# Generate a single PDF file from multiple JPG images   #\n"
                          "# Usage: plkc [Folder_path] [Mask] [Target_PDF]         #\n"
                          "# Example: plkc c:\\images *.jpg c:\\images\\filesinfo.pdf #\n"
                          "# Mask extension must be jpg or jpeg !                  #\n"
                          "#########################################################\n");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.size(), 57u) << line;
    }
}

class PlkcTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory(Path("images"));
        WriteBytes(Path("images/b.jpg"), TinyJpeg(20, 10, false, 200));
        WriteBytes(Path("images/A.JPG"), TinyJpeg(30, 40, true, 300));
        WriteBytes(Path("images/c.jpeg"), TinyJpeg(5, 6, false, 100));
        WriteText(Path("notes.txt"), "not a folder");
    }
};

// Argument errors: one line, exit code 2, nothing written.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments; // "@/" stands for the test directory + "/"
    std::string line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ArgumentCase> ArgumentCases = {
    {"OneArgument", {"@/images"}, "Error, Not enough parameters"},
    {"TwoArguments", {"@/images", "*.jpg"}, "Error, Not enough parameters"},
    {"FourArgumentsEvenWhenValid",
     {"@/images", "*.jpg", "@/out.pdf", "x"},
     "Error, Too many parameters"},
    {"MissingFolder", {"@/none", "*.jpg", "@/out.pdf"}, "Error, images folder does not exists"},
    {"FolderIsAFile",
     {"@/notes.txt", "*.jpg", "@/out.pdf"},
     "Error, images folder does not exists"},
    {"EmptyFolder", {"", "*.jpg", "@/out.pdf"}, "Error, images folder does not exists"},
    {"BothMissingReportsTheFolder",
     {"@/none", "*.jpg", "@/none/out.pdf"},
     "Error, images folder does not exists"},
    {"MissingOutputDirectory",
     {"@/images", "*.jpg", "@/none/out.pdf"},
     "Error, Output directory does not exists"},
    {"OutputDirectoryIsAFile",
     {"@/images", "*.jpg", "@/notes.txt/out.pdf"},
     "Error, Output directory does not exists"},
};

class ArgumentTable : public PlkcTest, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTable, PrintsOneErrorLineAndExitsWithTwo) {
    std::vector<std::string> arguments;
    for (std::string argument : GetParam().arguments) {
        if (argument.starts_with("@/")) {
            argument = Path(argument.substr(2));
        }
        arguments.push_back(argument);
    }
    const TRun run = RunCaptured(arguments);
    EXPECT_EQ(run.output, GetParam().line + "\n");
    EXPECT_EQ(run.exitCode, ExitBadArguments);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

INSTANTIATE_TEST_SUITE_P(Errors, ArgumentTable, testing::ValuesIn(ArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlkcTest, ConvertsTheMatchingFilesInNameOrderIgnoringCase) {
    const std::string folder = Path("images");
    const std::string target = Path("out.pdf");
    const TRun run = RunCaptured({folder, "*.JpG", target});
    EXPECT_EQ(run.output, "Processing...\n" + folder + "/A.JPG\n" + folder + "/b.jpg\n\n" +
                              "Done, PDF saved as: " + target + "\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    // The page order is the printed order.
    EXPECT_EQ(ReadText(target), ModelDocument({{{true, 30, 40}, ReadText(folder + "/A.JPG")},
                                               {{false, 20, 10}, ReadText(folder + "/b.jpg")}}));
}

TEST_F(PlkcTest, TrailingSlashDoublesTheDelimiterAndStillConverts) {
    const TRun run = RunCaptured({Path("images") + "/", "c.*", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n" + Path("images") +
                              "//c.jpeg\n\nDone, PDF saved as: " + Path("out.pdf") + "\n");
    EXPECT_EQ(run.exitCode, ExitDone);
}

TEST_F(PlkcTest, MaskMatchingNothingWritesADocumentWithoutPages) {
    const TRun run = RunCaptured({Path("images"), "*.png", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n\nDone, PDF saved as: " + Path("out.pdf") + "\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_EQ(ReadText(Path("out.pdf")), ModelDocument({}));
}

TEST_F(PlkcTest, StarListsDotEntriesAndSubfoldersAndIsRejected) {
    fs::create_directory(Path("images/sub"));
    WriteText(Path("out.pdf"), "old");
    const std::string folder = Path("images");
    const TRun run = RunCaptured({folder, "*", Path("out.pdf")});
    EXPECT_EQ(run.output, "Processing...\n" + folder + "/.\n" + folder + "/..\n" + folder +
                              "/A.JPG\n" + folder + "/b.jpg\n" + folder + "/c.jpeg\n" + folder +
                              "/sub\n\nProblem inserting the image !\n");
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");
}

TEST_F(PlkcTest, PngNamedJpgIsRejectedAndTheTargetKept) {
    WriteBytes(Path("images/d.jpg"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    WriteText(Path("out.pdf"), "old");
    const TRun run = RunCaptured({Path("images"), "*.jpg", Path("out.pdf")});
    EXPECT_TRUE(run.output.ends_with("\n\nProblem inserting the image !\n")) << run.output;
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");
}

TEST_F(PlkcTest, UnwritableTargetsReportTheirResult) {
    // /dev/full exists and opens, but no write succeeds.
    TRun run = RunCaptured({Path("images"), "*.jpg", "/dev/full"});
    EXPECT_TRUE(run.output.ends_with("\n\nUnexpected error !\n")) << run.output;
    EXPECT_EQ(run.exitCode, ExitFailed);

    const std::string target = Path("locked.pdf");
    WriteText(target, "keep");
    if (std::system(("chattr +i '" + target + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system does not support chattr +i";
    }
    run = RunCaptured({Path("images"), "*.jpg", target});
    std::system(("chattr -i '" + target + "'").c_str());
    EXPECT_TRUE(run.output.ends_with("\n\nCan not write to output file !\n")) << run.output;
    EXPECT_EQ(run.exitCode, ExitFailed);
    EXPECT_EQ(ReadText(target), "keep");
}

TEST_F(PlkcTest, BareFileNameTargetIsWrittenInTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const TRun run = RunCaptured({"images", "c.jpeg", "out.pdf"});
    fs::current_path(previous);
    EXPECT_EQ(run.output, "Processing...\nimages/c.jpeg\n\nDone, PDF saved as: out.pdf\n");
    EXPECT_EQ(run.exitCode, ExitDone);
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
}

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

// The listing keeps names in a compact form; its page order must be exactly that of a
// plain sort by name ignoring ASCII case, ties by bytes, whatever the names share.
TEST_F(PlkcTest, PageOrderEqualsAPlainCaseInsensitiveSort) {
    const auto plainLess = [](const std::string& a, const std::string& b) {
        const auto fold = [](char c) {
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
    const std::string alphabet = "aAbB_.1\xe9";
    Folder random{"random", {}};
    for (int i = 0; i < 400; ++i) {
        std::string name = "scan";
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
            if (!fs::exists(path + "/" + file)) {
                WriteText(path + "/" + file, "x");
                expected.push_back(file);
            }
        }
        std::sort(expected.begin(), expected.end(), plainLess);
        for (std::string& file : expected) {
            file = path + "/" + file;
        }
        std::vector<std::string> listed;
        CollectMatchingFiles(path, "*.jpg", listed);
        EXPECT_EQ(listed, expected) << folder.name;
    }
}

// The real program: a failed write to standard output ends it with a report on standard
// error and exit code 1; a conversion failure is no longer reported as success.
TEST_F(PlkcTest, RealProgramExitCodes) {
    const auto exitCode = [](const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string plkc = PLKC_PATH;
    EXPECT_EQ(exitCode(plkc + " > /dev/null"), 0);
    EXPECT_EQ(exitCode(plkc + " > /dev/full 2> " + Path("err.txt")), 1);
    EXPECT_FALSE(ReadText(Path("err.txt")).empty());
    EXPECT_EQ(exitCode(plkc + " a b > /dev/null"), 2);
    EXPECT_EQ(
        exitCode(plkc + " '" + Path("images") + "' '*.jpg' '" + Path("out.pdf") + "' > /dev/null"),
        0);
    EXPECT_EQ(
        exitCode(plkc + " '" + Path("images") + "' '*' '" + Path("out2.pdf") + "' > /dev/null"), 1);
}

} // namespace
