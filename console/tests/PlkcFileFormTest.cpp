// PlkcFileFormTest.cpp - the real plkc with options: files and folders in the order given,
// lists from a file and from standard input (line and NUL separated, names with spaces and
// line breaks), the document on standard output (a pipe, an appended file, a terminal
// refused, a reader that goes away), every page option reaching the document, the orders,
// --quiet, --help, and wrong options and values with their exact lines.
#include "ConsoleTestSupport.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

using consoletest::TRun;
using consoletest::TSink;

// An EXIF block whose IFD0 holds one orientation entry.
std::vector<uint8_t> ExifOrientation(uint8_t orientation) {
    return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 0x2A,        0, 0, 0, 8, 0, 1,
            0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, orientation, 0, 0, 0, 0, 0, 0};
}

class PlkcFileForm : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::signal(SIGPIPE, SIG_IGN); // a child that stops reading its input
        fs::create_directories(Path("scans/sub.jpg"));
        WriteBytes(Path("a.jpg"), TinyJpeg(10, 20, false, 200));
        WriteBytes(Path("b.jpg"), TinyJpeg(30, 40, true, 300));
        WriteBytes(Path("scans/page10.JPG"), TinyJpeg(11, 12, false, 210));
        WriteBytes(Path("scans/page2.jpeg"), TinyJpeg(13, 14, false, 220));
        WriteBytes(Path("scans/page1.jpg"), TinyJpeg(15, 16, false, 230));
        WriteText(Path("scans/notes.txt"), "not a picture");
        fs::create_symlink("page1.jpg", Path("scans/link.jpg"));
        fs::create_symlink("sub.jpg", Path("scans/folder-link.jpg"));
        ::mkfifo(Path("scans/fifo.jpg").c_str(), 0600);
    }

    TRun Plkc(const std::vector<std::string>& arguments, TSink out = TSink::File,
              std::optional<std::string> input = {}) {
        std::vector<std::string> argv = {PLKC_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path previous = fs::current_path();
        fs::current_path(dir); // names relative to the test directory
        TRun run = consoletest::RunCommand(
            {.argv = argv, .out = out, .err = TSink::File, .input = std::move(input)});
        fs::current_path(previous);
        return run;
    }

    // The model document of these files, in this order (all RGB but b.jpg).
    std::string Document(const std::vector<std::string>& names) const {
        std::vector<ModelImage> images;
        for (const std::string& name : names) {
            const std::string bytes = ReadText(Path(name));
            int32_t width = 0;
            int32_t height = 0;
            bool cmyk = false;
            EXPECT_TRUE(ReadJpegFrameInfo(Path(name), width, height, cmyk)) << name;
            images.push_back({{cmyk, width, height}, bytes});
        }
        return ModelDocument(images);
    }

    static std::string Listing(const std::vector<std::string>& names, const std::string& last) {
        std::string text = "Processing...\n";
        for (const std::string& name : names) {
            text += name + "\n";
        }
        return text + "\n" + last + "\n";
    }
};

TEST_F(PlkcFileForm, FilesInTheOrderGivenAndFoldersGiveTheirJpegFilesSorted) {
    const TRun run = Plkc({"b.jpg", "scans", "-o", "out.pdf", "a.jpg", "b.jpg"});
    // A folder gives its .jpg and .jpeg files and links to them, in name order; not its
    // sub-folder (nor a link to it), FIFO or other files.
    const std::vector<std::string> pages = {
        "b.jpg", "scans/link.jpg", "scans/page1.jpg", "scans/page10.JPG", "scans/page2.jpeg",
        "a.jpg", "b.jpg"};
    EXPECT_EQ(run.out, Listing(pages, "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("out.pdf")), Document(pages));
}

TEST_F(PlkcFileForm, SortOrdersOfAFolderInBothForms) {
    TRun run = Plkc({"--sort=natural", "-o", "out.pdf", "scans/", "a.jpg"});
    EXPECT_EQ(run.out, Listing({"scans/link.jpg", "scans/page1.jpg", "scans/page2.jpeg",
                                "scans/page10.JPG", "a.jpg"},
                               "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.exitCode, 0);

    run = Plkc({"scans", "page*", "out.pdf", "--sort", "natural"});
    EXPECT_EQ(run.out, Listing({"scans/page1.jpg", "scans/page2.jpeg", "scans/page10.JPG"},
                               "Done, PDF saved as: out.pdf"));
    // A unique beginning of the word, as coreutils takes it.
    run = Plkc({"scans", "page*", "out.pdf", "--sort=nat"});
    EXPECT_EQ(run.out, Listing({"scans/page1.jpg", "scans/page2.jpeg", "scans/page10.JPG"},
                               "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.exitCode, 0);

    // As the file system lists the folder: the same names, in the order readdir gives.
    run = Plkc({"--sort=none", "-q", "-o", "out.pdf", "scans"});
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(Path("scans"))) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("page") || name == "link.jpg") {
            listed.push_back("scans/" + name);
        }
    }
    EXPECT_EQ(ReadText(Path("out.pdf")), Document(listed));
}

TEST_F(PlkcFileForm, ListsFromAFileAndFromStandardInput) {
    WriteBytes(Path("with space.jpg"), TinyJpeg(21, 22, false, 240));
    WriteBytes(Path("line\nbreak.jpg"), TinyJpeg(23, 24, false, 250));
    struct ListCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string list;
        std::vector<std::string> pages;
    };
    const ListCase cases[] = {
        // Empty lines are skipped, a carriage return before the line break dropped (plkw's
        // list files), a last line without a line break taken.
        {"Lines",
         {"--from-file=list.txt"},
         "b.jpg\nwith space.jpg\r\n\nscans\na.jpg",
         {"b.jpg", "with space.jpg", "scans/link.jpg", "scans/page1.jpg", "scans/page10.JPG",
          "scans/page2.jpeg", "a.jpg"}},
        {"NulSeparated",
         {"--from-file=list.txt", "--null"},
         std::string("line\nbreak.jpg\0with space.jpg\0\0a.jpg\0", 36),
         {"line\nbreak.jpg", "with space.jpg", "a.jpg"}},
        {"NamesBeforeTheList", {"b.jpg", "--from-file", "list.txt"}, "a.jpg\n", {"b.jpg", "a.jpg"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Path("list.txt"), c.list);
        std::vector<std::string> arguments = {"-o", "out.pdf"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        TRun run = Plkc(arguments);
        EXPECT_EQ(run.out, Listing(c.pages, "Done, PDF saved as: out.pdf"));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(ReadText(Path("out.pdf")), Document(c.pages));

        // The same list on standard input.
        fs::remove(Path("out.pdf"));
        for (std::string& argument : arguments) {
            argument = argument == "list.txt"               ? "-"
                       : argument == "--from-file=list.txt" ? "--from-file=-"
                                                            : argument;
        }
        run = Plkc(arguments, TSink::File, c.list);
        EXPECT_EQ(run.out, Listing(c.pages, "Done, PDF saved as: out.pdf"));
        EXPECT_EQ(ReadText(Path("out.pdf")), Document(c.pages));
    }
}

TEST_F(PlkcFileForm, FindPrintZeroIntoStandardInput) {
    const std::string list =
        RunCommand("cd '" + dir.string() + "' && find scans -name 'page*' -print0 | sort -z");
    const TRun run = Plkc({"--from-file=-", "-0", "-q", "-o", "out.pdf"}, TSink::File, list);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("out.pdf")),
              Document({"scans/page1.jpg", "scans/page10.JPG", "scans/page2.jpeg"}));
}

TEST_F(PlkcFileForm, MissingEntriesAndListsAreReported) {
    WriteText(Path("out.pdf"), "old");
    TRun run = Plkc({"-o", "out.pdf", "a.jpg", "gone.jpg"});
    EXPECT_EQ(run.out, Listing({"a.jpg", "gone.jpg"}, "Problem inserting the image !"));
    EXPECT_EQ(run.err, "plkc: gone.jpg: cannot be opened: No such file or directory\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadText(Path("out.pdf")), "old");

    run = Plkc({"-o", "new.pdf", "--from-file=nolist.txt"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plkc: nolist.txt: No such file or directory\n");
    EXPECT_EQ(run.exitCode, 2);

    // A list that cannot be read: one line, before anything else.
    run = Plkc({"-o", "new.pdf", "--from-file=scans"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plkc: scans: Is a directory\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(fs::exists(Path("new.pdf")));
}

// A folder's .jpg name that names nothing that can be opened (a link to nothing, a loop of
// links) is an entry like a missing file named one by one: listed, then named with the
// reason, and nothing is written.
TEST_F(PlkcFileForm, FolderLinksToNothingAreNamedWithTheirReason) {
    struct LinkCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // name, what it names
        std::string reason;
    };
    const LinkCase cases[] = {
        {"dangling", {{"dangling.jpg", "missing.jpg"}}, "No such file or directory"},
        {"loop",
         {{"loop.jpg", "loop2.jpg"}, {"loop2.jpg", "loop.jpg"}},
         "Too many levels of symbolic links"},
        {"into a missing folder", {{"deep.JPEG", "none/a.jpg"}}, "No such file or directory"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(Path("links"));
        for (const auto& [name, target] : c.links) {
            fs::create_symlink(target, Path("links/" + name));
        }
        WriteText(Path("out.pdf"), "old");
        const std::string entry = "links/" + c.links.front().first;
        const TRun run = Plkc({"-o", "out.pdf", "a.jpg", "links"});
        std::vector<std::string> listed = {"a.jpg"};
        for (const auto& link : c.links) {
            listed.push_back("links/" + link.first);
        }
        EXPECT_EQ(run.out, Listing(listed, "Problem inserting the image !"));
        EXPECT_EQ(run.err, "plkc: " + entry + ": cannot be opened: " + c.reason + "\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(ReadText(Path("out.pdf")), "old");
        fs::remove_all(Path("links"));
    }
    // A link to a picture beside it is a page, as ever.
    fs::create_directories(Path("links"));
    fs::create_symlink("../a.jpg", Path("links/good.jpg"));
    const TRun run = Plkc({"-o", "out.pdf", "links"});
    EXPECT_EQ(run.out, Listing({"links/good.jpg"}, "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.exitCode, 0);
}

// Lists read by lines and by NUL bytes, one or several: a list whose names end with NUL
// bytes, read without --null, is refused before anything is written (its first name alone
// would pass for the whole list).
TEST_F(PlkcFileForm, NulSeparatedListsAndSeveralLists) {
    const std::string nulList("a.jpg\0b.jpg\0scans/page1.jpg\0", 28);
    WriteText(Path("nul.txt"), nulList);
    WriteText(Path("lines.txt"), "b.jpg\na.jpg\n");
    WriteText(Path("lines2.txt"), "scans/page2.jpeg\n");
    // The last byte read is the NUL; and a name that ends in CR, which a NUL-separated list
    // keeps (only a line break drops the CR before it).
    WriteText(Path("last-nul.txt"), std::string("a.jpg\nb.jpg\0", 12));
    WriteBytes(Path("cr.jpg\r"), TinyJpeg(17, 18, false, 260));
    WriteText(Path("cr-nul.txt"), std::string("cr.jpg\r\0a.jpg\0", 14));
    const std::string refusedNul = ": the list holds a NUL byte; give --null to read names that "
                                   "end with one (find -print0)\n";
    struct ListCase {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> input;
        std::vector<std::string> pages; // none: refused
        std::string err;
    };
    const ListCase cases[] = {
        {"NulListWithoutNull", {"--from-file=nul.txt"}, {}, {}, "plkc: nul.txt" + refusedNul},
        {"NulListOnStandardInputWithoutNull",
         {"--from-file=-"},
         nulList,
         {},
         "plkc: -" + refusedNul},
        {"NulListWithNull",
         {"--from-file=nul.txt", "--null"},
         {},
         {"a.jpg", "b.jpg", "scans/page1.jpg"},
         ""},
        {"TwoListsInTheOrderGiven",
         {"--from-file=lines2.txt", "--from-file=lines.txt"},
         {},
         {"scans/page2.jpeg", "b.jpg", "a.jpg"},
         ""},
        {"NamesThenAFileThenStandardInput",
         {"--from-file=lines.txt", "a.jpg", "--from-file=-"},
         "scans/page1.jpg\n",
         {"a.jpg", "b.jpg", "a.jpg", "scans/page1.jpg"},
         ""},
        {"TwoNulListsWithNull",
         {"-0", "--from-file=nul.txt", "--from-file=-"},
         std::string("b.jpg\0", 6),
         {"a.jpg", "b.jpg", "scans/page1.jpg", "b.jpg"},
         ""},
        {"NulAsTheLastByteWithoutNull",
         {"--from-file=last-nul.txt"},
         {},
         {},
         "plkc: last-nul.txt" + refusedNul},
        {"NameEndingInCrWithNull",
         {"--null", "--from-file=cr-nul.txt"},
         {},
         {"cr.jpg\r", "a.jpg"},
         ""},
        {"SecondListHoldsANul",
         {"--from-file=lines.txt", "--from-file=nul.txt"},
         {},
         {},
         "plkc: nul.txt" + refusedNul},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Path("out.pdf"), "previous");
        std::vector<std::string> arguments = {"-o", "out.pdf"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const TRun run = Plkc(arguments, TSink::File, c.input);
        EXPECT_EQ(run.err, c.err);
        if (c.pages.empty()) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(ReadText(Path("out.pdf")), "previous");
        } else {
            EXPECT_EQ(run.out, Listing(c.pages, "Done, PDF saved as: out.pdf"));
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(ReadText(Path("out.pdf")), Document(c.pages));
        }
    }
}

// Nothing to put in the document: the file form refuses it and keeps the previous PDF;
// the three-argument form writes its document without pages, as ever, and says why on
// standard error.
TEST_F(PlkcFileForm, EmptyResults) {
    fs::create_directories(Path("camera/100CANON"));
    fs::create_directories(Path("notes"));
    WriteText(Path("notes/scan.txt"), "\x89PNG");
    WriteText(Path("empty.txt"), "");
    WriteText(Path("blank.txt"), "\n\r\n\n");
    const std::string previous = Document({"a.jpg"});
    WriteText(Path("folders.txt"), "notes\ncamera/\n");
    fs::create_directories(Path("more"));
    // The folders looked in are named, up to three.
    const auto noJpeg = [](const std::string& where) {
        return "plkc: no picture file was given or found" + where +
               " (a folder gives its .jpg, .jpeg and .png files); nothing written\n";
    };
    const std::pair<std::vector<std::string>, std::string> fileForms[] = {
        {{"camera"}, noJpeg(" in 'camera'")},
        {{"notes", "camera/100CANON"}, noJpeg(" in 'notes', 'camera/100CANON'")},
        {{"--from-file=empty.txt"}, noJpeg("")},
        {{"--from-file=blank.txt", "--from-file=-"}, noJpeg("")},
        {{"-q", "camera"}, noJpeg(" in 'camera'")},
        {{"--sort=natural", "notes"}, noJpeg(" in 'notes'")},
        {{"--from-file=folders.txt"}, noJpeg(" in 'notes', 'camera/'")},
        {{"more", "--from-file=folders.txt", "camera/100CANON"},
         noJpeg(" in 'more', 'camera/100CANON', 'notes' and 1 more folder")},
        {{"more", "notes", "camera", "camera/100CANON", "--from-file=folders.txt"},
         noJpeg(" in 'more', 'notes', 'camera' and 3 more folders")},
    };
    for (const auto& [names, message] : fileForms) {
        SCOPED_TRACE(names.front());
        for (const char* target : {"out.pdf", "-"}) {
            WriteText(Path("out.pdf"), previous);
            std::vector<std::string> arguments = {"-o", target};
            arguments.insert(arguments.end(), names.begin(), names.end());
            const TRun run = Plkc(arguments, TSink::File, "");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, message);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(ReadText(Path("out.pdf")), previous);
        }
    }

    WriteText(Path("out.pdf"), previous);
    const TRun run = Plkc({"scans", "*.png", "out.pdf"});
    EXPECT_EQ(run.out, Listing({}, "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.err,
              "plkc: scans: no entry matches the mask '*.png'; the document has no pages\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("out.pdf")), ModelDocument({}));
}

// --sort=natural lists a folder's files exactly as the real `ls -v` lists them (letter
// case aside: these names are in lower case, as ls -v orders upper case apart).
TEST_F(PlkcFileForm, NaturalOrderIsThatOfLsV) {
    std::vector<std::string> names = {
        "photo.jpg",
        "photo (1).jpg",
        "photo (2).jpg",
        "photo (10).jpg",
        "scan1.jpg",
        "scan1.1.jpg",
        "scan1.2.jpg",
        "scan1.10.jpg",
        "img_1234.jpg",
        "img_1234-2.jpg",
        "img_1234_1.jpg",
        "page.jpg",
        "page1.jpg",
        "page01.jpg",
        "page001.jpeg",
        "page2.jpg",
        "page10.jpg",
        "page10a.jpg",
        "page10b2.jpg",
        "page10b10.jpg",
        "pages.jpg",
        "page 1.jpg",
        "page-1.jpg",
        "page_1.jpg",
        ".hidden.jpg",
        ".1.jpg",
        "..double.jpg",
        "~tilde.jpg",
        "x~.jpg",
        "a.tar.jpg",
        "a.tar.gz.jpg",
        "v1.2.3.jpg",
        "v1.2.10.jpg",
        "v1.10.1.jpg",
        "a.jpg.jpg",
        "a.jpg",
        "a.jpeg",
        "2024-05-06 1.jpg",
        "2024-05-06.jpg",
        "2024-5-6.jpg",
        "0.jpg",
        "00.jpg",
        "1.jpeg",
        "\xc3\xa9t\xc3\xa9 2.jpg",
        "\xc3\xa9t\xc3\xa9 10.jpg",
    };
    // And names drawn from a small alphabet, so that digits, dots and signs meet often.
    uint32_t seed = 2718;
    const std::string alphabet = "ab.19~_- 0z";
    for (int i = 0; i < 150; ++i) {
        std::string name;
        const int length = 1 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 7;
        for (int j = 0; j < length; ++j) {
            name += alphabet[((seed = seed * 1103515245u + 12345u) >> 16) % alphabet.size()];
        }
        names.push_back(name + ((seed >> 16) % 3 == 0 ? ".jpeg" : ".jpg"));
    }
    fs::create_directory(Path("many"));
    for (const std::string& name : names) {
        WriteBytes(Path("many/" + name), TinyJpeg(10, 10, false, 100));
    }
    std::string expected = "Processing...\n";
    std::istringstream listed(
        RunCommand("cd '" + Path("many") + "' && ls -v -A --quoting-style=literal"));
    for (std::string line; std::getline(listed, line);) {
        expected += "many/" + line + "\n";
    }
    const TRun run = Plkc({"--sort=natural", "-o", "out.pdf", "many"});
    EXPECT_EQ(run.out, expected + "\nDone, PDF saved as: out.pdf\n");
    EXPECT_EQ(run.exitCode, 0);
}

// Quiet prints nothing on success, on terminals too: not even the progress line, which a
// run longer than a second draws on a terminal. The document goes into a pipe that is not
// read for a second and a half, so the run lasts that long.
TEST_F(PlkcFileForm, QuietPrintsNothingOnSuccessNotEvenTheProgressLine) {
    WriteBytes(Path("large.jpg"), TinyJpeg(300, 200, false, 1'000'000));
    const std::vector<std::string> pages(4, "large.jpg");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        std::vector<std::string> argv = {PLKC_PATH, "-o", "-"};
        if (quiet) {
            argv.push_back("-q");
        }
        for (const std::string& page : pages) {
            argv.push_back(Path(page));
        }
        const TRun run = consoletest::RunCommand({.argv = argv,
                                                  .out = TSink::Pipe,
                                                  .err = TSink::Terminal,
                                                  .outReadDelay = std::chrono::milliseconds(1500)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out == Document(pages)) << run.out.size() << " bytes";
        if (quiet) {
            EXPECT_EQ(run.err, "");
        } else {
            // The run was long enough: the line was drawn, and erased at the end.
            EXPECT_NE(run.err.find("\rPage "), std::string::npos) << run.err;
            EXPECT_TRUE(run.err.ends_with("\r\x1b[KDone, PDF saved as: -\n")) << run.err;
        }
    }
    // Both streams on terminals, the document to a file.
    const TRun run =
        consoletest::RunCommand({.argv = {PLKC_PATH, "-q", "-o", Path("out.pdf"), Path("a.jpg")},
                                 .out = TSink::Terminal,
                                 .err = TSink::Terminal});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("out.pdf")), Document({"a.jpg"}));
}

// Each message names the file or folder and the reason; the lines that plkc has always
// printed stay first, as they were. Nothing is written, and the previous PDF stays.
TEST_F(PlkcFileForm, MessagesNameTheFileAndTheReason) {
    WriteBytes(Path("grey.jpg"), JpegBytes().Soi().Sof(0xC0, 50, 40, 1).Eoi().PadTo(200).Bytes());
    WriteText(Path("plain"), "x");
    struct MessageCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int exitCode;
    };
    const MessageCase cases[] = {
        {"OutputDirectoryMissing",
         {"-o", "none/out.pdf", "a.jpg"},
         "Error, Output directory does not exists\n",
         "plkc: none: No such file or directory\n",
         2},
        {"OutputDirectoryMissingInTheThreeArgumentForm",
         {"scans", "*.jpg", "plain/sub/out.pdf"},
         "Error, Output directory does not exists\n",
         "plkc: plain/sub: Not a directory\n",
         2},
        {"ImagesFolderMissing",
         {"nosuch", "*.jpg", "out.pdf"},
         "Error, images folder does not exists\n",
         "plkc: nosuch: No such file or directory\n",
         2},
        {"EntryMissing",
         {"-o", "out.pdf", "nosuch"},
         Listing({"nosuch"}, "Problem inserting the image !"),
         "plkc: nosuch: cannot be opened: No such file or directory\n",
         1},
        {"EntryBelowAFile",
         {"-o", "out.pdf", "plain/a.jpg"},
         Listing({"plain/a.jpg"}, "Problem inserting the image !"),
         "plkc: plain/a.jpg: cannot be opened: Not a directory\n",
         1},
        {"NoEntryInTheFileForm",
         {"-o", "out.pdf"},
         "Error, Not enough parameters\n",
         "Try 'plkc --help'.\n",
         2},
        {"EmptyName",
         {"-o", "out.pdf", "a.jpg", ""},
         "",
         "plkc: invalid empty name '': give a FILE or FOLDER\nTry 'plkc --help'.\n",
         2},
        {"GreyWithoutTheOption",
         {"-o", "out.pdf", "grey.jpg"},
         Listing({"grey.jpg"}, "Problem inserting the image !"),
         "plkc: grey.jpg: greyscale (1 component); placed only when greyscale JPEGs are "
         "accepted; -g accepts them\n",
         1},
        {"WrongOption",
         {"--bogus"},
         "",
         "plkc: unrecognized option '--bogus'\nTry 'plkc --help'.\n",
         2},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Path("out.pdf"), "previous");
        const TRun run = Plkc(c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(ReadText(Path("out.pdf")), "previous");
    }
}

TEST_F(PlkcFileForm, StandardOutputIntoAPipeIsTheSameDocumentAsAFile) {
    // Real pictures, so that a reader may decode them; one large enough to be copied file
    // to file rather than gathered with the text.
    ASSERT_EQ(std::system(("convert -size 600x400 plasma:fractal -seed 3 -quality 95 '" +
                           Path("large.jpg") + "' && convert -size 30x20 xc:orange '" +
                           Path("small.jpg") + "'")
                              .c_str()),
              0);
    ASSERT_GT(fs::file_size(Path("large.jpg")), 70'000u);
    const TRun toFile = Plkc({"-o", "out.pdf", "large.jpg", "small.jpg", "large.jpg"});
    ASSERT_EQ(toFile.exitCode, 0);
    const TRun toPipe = Plkc({"-o", "-", "large.jpg", "small.jpg", "large.jpg"}, TSink::Pipe);
    EXPECT_EQ(toPipe.exitCode, 0);
    EXPECT_EQ(toPipe.out, ReadText(Path("out.pdf")));
    // The listing goes to standard error instead.
    EXPECT_EQ(toPipe.err,
              Listing({"large.jpg", "small.jpg", "large.jpg"}, "Done, PDF saved as: -"));
    WriteText(Path("piped.pdf"), toPipe.out);
    EXPECT_EQ(RunCommand("qpdf --check '" + Path("piped.pdf") + "' >/dev/null 2>&1; echo $?"),
              "0\n");
    // Readers at the other end of a real shell pipe.
    EXPECT_EQ(RunCommand("cd '" + dir.string() +
                         "' && '" PLKC_PATH
                         "' -q -o - large.jpg small.jpg | pdfinfo - 2>&1 | grep '^Pages:'"),
              "Pages:           2\n");
    EXPECT_EQ(RunCommand("cd '" + dir.string() +
                         "' && '" PLKC_PATH "' -q -o - small.jpg | pdftoppm -r 72 - | head -c 2"),
              "P6");
}

TEST_F(PlkcFileForm, AppendedStandardOutputAndATerminalRefused) {
    WriteText(Path("log"), "before\n");
    EXPECT_EQ(
        RunCommand("cd '" + dir.string() + "' && '" PLKC_PATH "' -q -o - a.jpg >>log; echo $?"),
        "0\n");
    EXPECT_EQ(ReadText(Path("log")), "before\n" + Document({"a.jpg"}));

    const TRun run = Plkc({"-o", "-", "a.jpg"}, TSink::Terminal);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plkc: standard output is a terminal; redirect it or give -o FILE\n");
    EXPECT_EQ(run.exitCode, 2);
}

// A target path that opens a terminal is refused as `-o -` on a terminal is, in both forms:
// standard output's own terminal by /dev/stdout or /dev/fd/1 with the same line, another
// terminal with its name; nothing reaches either terminal.
TEST_F(PlkcFileForm, ATargetThatOpensATerminalIsRefused) {
    const std::vector<std::vector<std::string>> ownTerminal = {
        {"-o", "/dev/stdout", "a.jpg"},
        {"-o", "/dev/fd/1", "a.jpg"},
        {".", "a.jpg", "/dev/stdout"},
    };
    for (const auto& arguments : ownTerminal) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + arguments[2]);
        const TRun run = Plkc(arguments, TSink::Terminal);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "plkc: standard output is a terminal; redirect it or give -o FILE\n");
        EXPECT_EQ(run.exitCode, 2);
    }
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string other = ::ptsname(terminal);
    // Held open, so the terminal stays while plkc looks at it.
    const int side = ::open(other.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    const TRun run = Plkc({"-o", other, "a.jpg"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plkc: " + other + ": is a terminal; give -o FILE to write the document\n");
    EXPECT_EQ(run.exitCode, 2);
    char byte = 0;
    ASSERT_EQ(::fcntl(terminal, F_SETFL, O_NONBLOCK), 0);
    EXPECT_EQ(::read(terminal, &byte, 1), -1) << "something reached the terminal";
    ::close(side);
    ::close(terminal);
}

// A list of names that plkc reads is never the target, by its name, a hard link, a symbolic
// link, or as standard input redirected from it: refused before anything is written, as an
// entry is, and the list stays byte for byte.
TEST_F(PlkcFileForm, AListBeingReadIsNeverTheTarget) {
    const std::string list = "a.jpg\nb.jpg\n";
    WriteText(Path("list.txt"), list);
    fs::create_hard_link(Path("list.txt"), Path("hard.txt"));
    fs::create_symlink("list.txt", Path("soft.txt"));
    const std::string refused = Listing({"a.jpg", "b.jpg"}, "Can not write to output file !");
    for (const std::string target : {"list.txt", "hard.txt", "soft.txt"}) {
        SCOPED_TRACE(target);
        const TRun run = Plkc({"-o", target, "--from-file=list.txt"});
        EXPECT_EQ(run.out, refused);
        EXPECT_EQ(run.err, "plkc: " + target + ": is a list of names being read\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(ReadText(Path("list.txt")), list);
    }
    EXPECT_EQ(RunCommand("cd '" + dir.string() +
                         "' && '" PLKC_PATH
                         "' -o hard.txt --from-file=- <list.txt 2>err.txt >/dev/null; echo $?"),
              "1\n");
    EXPECT_EQ(ReadText(Path("err.txt")), "plkc: hard.txt: is a list of names being read\n");
    EXPECT_EQ(ReadText(Path("list.txt")), list);
    // Standard input through a pipe is no file: the same names write a document.
    const TRun run = Plkc({"-q", "-o", "out.pdf", "--from-file=-"}, TSink::File, list);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Path("out.pdf")), Document({"a.jpg", "b.jpg"}));
}

TEST_F(PlkcFileForm, StandardOutputThatIsAnEntryIsRefused) {
    const std::string before = ReadText(Path("a.jpg"));
    EXPECT_EQ(RunCommand("cd '" + dir.string() +
                         "' && '" PLKC_PATH "' -o - b.jpg a.jpg >>a.jpg 2>err.txt; echo $?"),
              "1\n");
    EXPECT_EQ(ReadText(Path("err.txt")),
              Listing({"b.jpg", "a.jpg"}, "Can not write to output file !") +
                  "plkc: standard output: is one of the pictures\n");
    EXPECT_EQ(ReadText(Path("a.jpg")), before);
}

// A folder that plkc may not list, as a user without root's rights meets it: one line on
// standard error naming the folder and why, nothing written.
TEST_F(PlkcFileForm, FolderThatCannotBeListed) {
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(Path("scans"), fs::perms(0311)); // may be entered, not listed
    const TRun run = consoletest::RunCommand(
        {.argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", PLKC_PATH, "-o",
                  Path("out.pdf"), Path("a.jpg"), Path("scans")}});
    fs::permissions(Path("scans"), fs::perms(0755));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plkc: " + Path("scans") + ": cannot be listed: Permission denied\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

TEST_F(PlkcFileForm, ReaderThatClosesEarlyFailsTheRun) {
    WriteBytes(Path("large.jpg"), TinyJpeg(300, 200, false, 2'000'000));
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const std::string err = Path("err.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errFd, STDERR_FILENO);
        ::execl(PLKC_PATH, PLKC_PATH, "-o", "-", Path("large.jpg").c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    char head[100];
    EXPECT_EQ(::read(out[0], head, sizeof head), static_cast<ssize_t>(sizeof head));
    ::close(out[0]); // the reader goes away
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadText(err),
              "Processing...\n" + Path("large.jpg") + "\n\nplkc: write error: Broken pipe\n");
}

TEST_F(PlkcFileForm, PageOptionsReachTheDocument) {
    WriteBytes(Path("turned.jpg"), JpegBytes()
                                       .Soi()
                                       .Segment(0xFFE1, ExifOrientation(6))
                                       .Sof(0xC0, 100, 200, 3)
                                       .Eoi()
                                       .PadTo(300)
                                       .Bytes());
    WriteBytes(Path("grey.jpg"), JpegBytes().Soi().Sof(0xC0, 50, 40, 1).Eoi().PadTo(200).Bytes());
    const auto info = [this](const std::string& field) {
        return RunCommand("pdfinfo '" + Path("out.pdf") + "' | grep '^" + field + ":'");
    };

    TRun run = Plkc({"-S", "A4", "-o", "out.pdf", "a.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(info("Page size"), "Page size:       595.276 x 841.89 pts (A4)\n");

    run = Plkc({"--auto-orient", "-o", "out.pdf", "turned.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(info("Page rot"), "Page rot:        90\n");
    EXPECT_EQ(run.err, "");

    run = Plkc({"-s", "144dpi", "-o", "out.pdf", "turned.jpg"});
    EXPECT_EQ(info("Page size"), "Page size:       100 x 50 pts\n");

    // Greyscale: rejected without -g, with the reason; placed with it.
    run = Plkc({"-o", "out.pdf", "grey.jpg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "plkc: grey.jpg: greyscale (1 component); placed only when greyscale JPEGs "
                       "are accepted; -g accepts them\n");
    run = Plkc({"-g", "-o", "out.pdf", "grey.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(ReadText(Path("out.pdf")).find("/ColorSpace /DeviceGray"), std::string::npos);

    run = Plkc({"--title=Scans", "--author=Ann", "--subject=Tax 2024", "--keywords=tax, receipts",
                "--creationdate=2024-05-06 07:08:09", "-o", "out.pdf", "a.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(info("Title"), "Title:           Scans\n");
    EXPECT_EQ(info("Author"), "Author:          Ann\n");
    EXPECT_EQ(info("Subject"), "Subject:         Tax 2024\n");
    EXPECT_EQ(info("Keywords"), "Keywords:        tax, receipts\n");
    EXPECT_NE(ReadText(Path("out.pdf")).find("/CreationDate (D:20240506070809)"),
              std::string::npos);

    // A paper filled inside a border: the page is the paper, the picture clipped to it.
    run = Plkc({"-S", "100x200pt", "-f", "fill", "-b", "10pt", "-o", "out.pdf", "a.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(info("Page size"), "Page size:       100 x 200 pts\n");
    EXPECT_NE(ReadText(Path("out.pdf")).find("10 10 80 180 re W n"), std::string::npos)
        << ReadText(Path("out.pdf"));
}

TEST_F(PlkcFileForm, WarningsNameTheEntryUnlessQuiet) {
    // A picture without an orientation stands as stored, as EXIF says: nothing to report.
    WriteBytes(Path("bad.jpg"), JpegBytes()
                                    .Soi()
                                    .Segment(0xFFE1, ExifOrientation(9))
                                    .Sof(0xC0, 100, 200, 3)
                                    .Eoi()
                                    .PadTo(300)
                                    .Bytes());
    TRun run = Plkc({"-a", "-o", "out.pdf", "a.jpg", "bad.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "plkc: bad.jpg: invalid EXIF orientation; placed as stored\n");
    run = Plkc({"-a", "-q", "-o", "out.pdf", "a.jpg", "bad.jpg"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    // Quiet still reports a failure, on standard error.
    run = Plkc({"-q", "-o", "out.pdf", "gone.jpg"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Problem inserting the image !\nplkc: gone.jpg: cannot be opened: No such "
                       "file or directory\n");
    EXPECT_EQ(run.exitCode, 1);
}

// PNG files (made by ImageMagick) in the file form, named or in a folder with JPEGs in page
// order (its GIF left out): each re-encoded one gets a line on standard error unless -q; the
// three-argument form takes JPEG files only.
TEST_F(PlkcFileForm, PngFilesNamedAndInFoldersWithTheirLinesUnlessQuiet) {
    fs::create_directories(Path("mixed"));
    ASSERT_EQ(std::system(("convert -size 5x4 xc:'rgba(255,0,0,0.5)' PNG32:" + Path("mixed/b.PNG") +
                           " && convert -size 6x3 xc:blue PNG8:" + Path("mixed/c.png") +
                           " && convert -size 7x2 xc:white GIF:" + Path("mixed/d.gif"))
                              .c_str()),
              0);
    fs::copy_file(Path("a.jpg"), Path("mixed/a.jpg"));
    const std::string line = "plkc: mixed/b.PNG: PNG with an alpha channel; colour and "
                             "transparency compressed again apart without loss\n";
    TRun run = Plkc({"-o", "out.pdf", "mixed", "mixed/c.png"});
    EXPECT_EQ(run.out, Listing({"mixed/a.jpg", "mixed/b.PNG", "mixed/c.png", "mixed/c.png"},
                               "Done, PDF saved as: out.pdf"));
    EXPECT_EQ(run.err, line);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(consoletest::RunCommand({.argv = {"pdfinfo", Path("out.pdf")}, .out = TSink::File})
                      .out.find("Pages:           4\n") != std::string::npos,
              true);
    run = Plkc({"-q", "-o", "out.pdf", "mixed"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    // Its first bytes tell a file's format, never its name; a GIF is not placed yet.
    fs::copy_file(Path("mixed/c.png"), Path("picture.jpg"));
    run = Plkc({"-q", "-o", "out.pdf", "picture.jpg"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    WriteText(Path("notes.png"), "not a picture");
    run = Plkc({"-o", "out.pdf", "notes.png"});
    EXPECT_EQ(run.err, "plkc: notes.png: not a JPEG or PNG file\n");
    EXPECT_EQ(run.exitCode, 1);
    run = Plkc({"-o", "out.pdf", "mixed/d.gif"});
    EXPECT_EQ(run.err, "plkc: mixed/d.gif: a GIF file; only JPEG and PNG files can be placed\n");
    EXPECT_EQ(run.exitCode, 1);
    run = Plkc({"mixed", "*.png", "out.pdf"});
    EXPECT_EQ(run.err, "plkc: mixed/b.PNG: not a JPEG file (it does not begin with FF D8)\n");
    EXPECT_EQ(run.exitCode, 1);
}

// --strip leaves the camera data and the trailer out; --pdfa writes the archival header and
// names the entry it refuses and why.
TEST_F(PlkcFileForm, StripAndPdfAReachTheDocumentAndSayWhyTheyRefuse) {
    const auto photo = [](bool withMetadata) {
        JpegBytes jpeg;
        jpeg.Soi();
        if (withMetadata) {
            jpeg.Segment(0xFFE1, ExifOrientation(6)).Segment(0xFFFE, {'S', 'N', '4', '2'});
        }
        jpeg.Sof(0xC0, 20, 10, 3).Segment(0xFFDA, {1, 1, 0, 0, 63, 0}).Raw({1, 0xFF, 0, 2}).Eoi();
        if (withMetadata) {
            jpeg.Raw({'f', 't', 'y', 'p', 'm', 'p', '4', '2'});
        }
        return jpeg.Bytes();
    };
    WriteBytes(Path("phone.jpg"), photo(true));
    const std::vector<uint8_t> kept = photo(false);
    TRun run = Plkc({"--strip", "-a", "-q", "-o", "out.pdf", "phone.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::string pdf = ReadText(Path("out.pdf"));
    EXPECT_NE(pdf.find("/Rotate 90\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Length " + std::to_string(kept.size()) + " >>\nstream\n" +
                       std::string(kept.begin(), kept.end()) + "endstream\n"),
              std::string::npos);
    EXPECT_EQ(pdf.find("SN42"), std::string::npos);
    EXPECT_EQ(pdf.find("ftyp"), std::string::npos);

    run = Plkc({"--pdfa", "-o", "archive.pdf", "a.jpg", "b.jpg"});
    EXPECT_EQ(run.out, Listing({"a.jpg", "b.jpg"}, "Problem inserting the image !"));
    EXPECT_EQ(run.err,
              "plkc: b.jpg: a CMYK picture needs its own usable colour profile in PDF/A\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(Path("archive.pdf")));
    run = Plkc({"--pdfa", "-q", "-o", "archive.pdf", "a.jpg"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ReadText(Path("archive.pdf")).starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
}

// A folder's files become bookmarks titled by the names listed (a link by its own name), in
// page order; the labels reach the catalog.
TEST_F(PlkcFileForm, BookmarksAndLabelsReachTheDocument) {
    const TRun run = Plkc({"--bookmarks=file", "--show-bookmarks", "--page-labels=Roman",
                           "--label-prefix=P-", "-q", "-o", "out.pdf", "scans"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    const std::string pdf = ReadText(Path("out.pdf"));
    // 4 pages: objects 3 to 14, the outline's root 15, its items 16 to 19.
    EXPECT_NE(pdf.find("/Outlines 15 0 R\n/PageMode /UseOutlines\n/PageLabels << /Nums [ 0 << "
                       "/S /R /P (P-) >> ] >>\n>>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("15 0 obj\n<< /Type /Outlines /First 16 0 R /Last 19 0 R /Count 4 >>\n"
                       "endobj\n16 0 obj\n<< /Title (link) /Parent 15 0 R /Next 17 0 R /Dest [ 3 "
                       "0 R /XYZ null null null ] >>\nendobj\n17 0 obj\n<< /Title (page1) /Parent "
                       "15 0 R /Prev 16 0 R /Next 18 0 R /Dest [ 4 0 R /XYZ null null null ] >>\n"
                       "endobj\n18 0 obj\n<< /Title (page10) /Parent 15 0 R /Prev 17 0 R /Next 19 "
                       "0 R /Dest [ 5 0 R /XYZ null null null ] >>\nendobj\n19 0 obj\n<< /Title "
                       "(page2) /Parent 15 0 R /Prev 18 0 R /Dest [ 6 0 R /XYZ null null null ] "
                       ">>\nendobj\nxref\n0 20\n"),
              std::string::npos);
}

// Wrong options and values: the line naming it, "Try 'plkc --help'.", exit 2, nothing
// written anywhere.
TEST_F(PlkcFileForm, WrongOptionsAndValues) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus", "-o", "out.pdf", "a.jpg"}, "plkc: unrecognized option '--bogus'"},
        {{"-S", "A9", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument 'A9' for '--pagesize'\n"
         "Valid arguments are:\n"
         "  - 'A3'\n"
         "  - 'A4'\n"
         "  - 'A5'\n"
         "  - 'Letter'\n"
         "  - 'Legal'\n"
         "  - WxH with a unit of mm, cm, in or pt ('210x297mm')"},
        {{"-S", "8.5x11", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument '8.5x11' for '--pagesize': the paper's sides need a unit of mm, "
         "cm, in or pt, as in 8.5x11in"},
        {{"--sort=n", "scans", "*.jpg", "out.pdf"},
         "plkc: ambiguous argument 'n' for '--sort'\n"
         "Valid arguments are:\n"
         "  - 'name'\n"
         "  - 'natural'\n"
         "  - 'none'"},
        {{"--p", "-o", "out.pdf", "a.jpg"},
         "plkc: option '--p' is ambiguous; possibilities: '--pagesize' '--pdfa' "
         "'--page-labels'"},
        {{"--creationdate=2023-02-29", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument '2023-02-29' for '--creationdate': there is no 29 February in "
         "2023, which is no leap year"},
        {{"-S", "2x100pt", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument '2x100pt' for '--pagesize': the paper's sides must be at least 3 "
         "points"},
        {{"-s", "0.5dpi", "scans", "*.jpg", "out.pdf"},
         "plkc: invalid argument '0.5dpi' for '--imgsize': the resolution must be from 1 to "
         "1000000 dots per inch"},
        {{"--sort=date", "scans", "*.jpg", "out.pdf"},
         "plkc: invalid argument 'date' for '--sort'\n"
         "Valid arguments are:\n"
         "  - 'name'\n"
         "  - 'natural'\n"
         "  - 'none'"},
        {{"-s", "300dpi", "-S", "A4", "-o", "out.pdf", "a.jpg"},
         "plkc: options '--imgsize' and '--pagesize' cannot be used together"},
        {{"-o", "out.pdf", "a.jpg", "-o"}, "plkc: option requires an argument -- 'o'"},
        {{"--creationdate=yesterday", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument 'yesterday' for '--creationdate'\n"
         "Valid arguments are:\n"
         "  - 'exif'\n"
         "  - a date YYYY-MM-DD[ HH:MM[:SS]] ('2024-05-06 07:08')"},
        {{"-S", "A5", "-b", "73,9mm", "-o", "out.pdf", "a.jpg"},
         "plkc: invalid argument '73,9mm' for '--border': the margin leaves less than 1 point "
         "for the picture"},
        {{"-S", "10x10pt", "-b", "4.6pt", "scans", "*.jpg", "out.pdf"},
         "plkc: invalid argument '4.6pt' for '--border': the margin leaves less than 1 point "
         "for the picture"},
    };
    for (const auto& [arguments, line] : cases) {
        const TRun run = Plkc(arguments);
        EXPECT_EQ(run.err, line + "\nTry 'plkc --help'.\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(fs::exists(Path("out.pdf")));
    }
}

TEST_F(PlkcFileForm, HelpAndVersion) {
    TRun run = Plkc({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: plkc [OPTION]... -o TARGET FILE|FOLDER...\n"));
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    run = Plkc({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("plkc (Pagelark ")) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
}

} // namespace
