// OutlineTest.cpp - bookmarks and page labels read back by real readers (qpdf's JSON, MuPDF's
// outline): titles from file names of every kind, order, targets and count; each label style
// with its prefix and start; and options that add nothing leave the plain document.
#include "Outline.h"
#include "JpegTestCodec.h"
#include "TestSupport.h"

#include <regex>

using namespace testsupport;

namespace {

class OutlineDocuments : public TempDirTest {
  protected:
    // A small decodable JPEG (48 x 32) named `name` under the test's folder (made with its
    // folders).
    std::string Jpeg(const std::string& name) {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        WriteBytes(path, testcodec::Encode({}));
        return path;
    }
    // The document of `images` under `options`, as its bytes; empty when it was not written.
    std::string Write(const std::vector<std::string>& images, const TPdfOptions& options) {
        const std::string out = Path("out.pdf");
        if (CreatePdfFromImages(images, out, options) != PdfWritten) {
            return {};
        }
        return ReadText(out);
    }
};

// qpdf's JSON of the document's `key` ("outlines", "pagelabels"), as qpdf prints it.
std::string QpdfJson(const std::string& path, const std::string& key) {
    return RunCommand("qpdf --json --json-key=" + key + " '" + path + "'");
}

// A title as a reader prints it, with its escapes undone: \\, \" and \t.
std::string Unescaped(const std::string& escaped) {
    std::string title;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 1 < escaped.size()) {
            ++i;
            title += escaped[i] == 't' ? '\t' : escaped[i];
        } else {
            title += escaped[i];
        }
    }
    return title;
}

// What qpdf reads of the outline: "title -> page" for each item in order, the page counted
// from 1.
std::vector<std::string> QpdfOutline(const std::string& path) {
    const std::string json = QpdfJson(path, "outlines");
    std::vector<std::string> items;
    const std::regex item(
        "\"destpageposfrom1\": (\\d+),\\s*\"kids\": \\[\\],\\s*\"object\": "
        "\"\\d+ 0 R\",\\s*\"open\": true,\\s*\"title\": \"((?:[^\"\\\\]|\\\\.)*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), item);
         it != std::sregex_iterator(); ++it) {
        items.push_back(Unescaped((*it)[2].str()) + " -> " + (*it)[1].str());
    }
    return items;
}

// What MuPDF reads of the outline: "title -> page" for each item in order.
std::vector<std::string> MupdfOutline(const std::string& path) {
    const std::string text = RunCommand("mutool show '" + path + "' outline 2>/dev/null");
    std::vector<std::string> items;
    const std::regex item("\\|\t\"(.*)\"\t#page=(\\d+)&");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item);
         it != std::sregex_iterator(); ++it) {
        items.push_back(Unescaped((*it)[1].str()) + " -> " + (*it)[2].str());
    }
    return items;
}

// A file name and the title its bookmark must show (UTF-8).
struct TitleCase {
    const char* name;
    std::string file;
    std::string title;
};

const std::vector<TitleCase> TitleCases = {
    {"Plain", "receipt-03.jpg", "receipt-03"},
    {"OnlyTheLastExtension", "scan.final.jpeg", "scan.final"},
    {"NoExtension", "noextension", "noextension"},
    {"OnlyAnExtension", ".jpg", ".jpg"},
    {"InASubfolder", "sub/folder/page 7.JPG", "page 7"},
    {"ParenthesesAndBackslash", "a (b) \\c).jpg", "a (b) \\c)"},
    {"Latin", "\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9"},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC.jpg", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"BeyondTheBasicPlane", "\xF0\x9F\x93\xB7 1.jpg", "\xF0\x9F\x93\xB7 1"},
    {"NotUtf8",
     "bad\xFF"
     "name.jpg",
     "bad\xEF\xBF\xBDname"},
    {"ControlCharacter", "tab\there.jpg", "tab\there"},
};

// Every row's file is one page of one document, in the table's order: each reader gives each
// bookmark its title and its page, in page order.
TEST_F(OutlineDocuments, EachFileIsABookmarkTitledByItsNameOnItsPage) {
    std::vector<std::string> images;
    std::vector<std::string> expected;
    for (const TitleCase& row : TitleCases) {
        images.push_back(Jpeg(row.file));
        expected.push_back(row.title + " -> " + std::to_string(images.size()));
    }
    TPdfOptions options;
    options.Bookmarks = TBookmarks::File;
    const std::string pdf = Write(images, options);
    ASSERT_FALSE(pdf.empty());
    const std::string out = Path("out.pdf");
    EXPECT_EQ(QpdfOutline(out), expected);
    EXPECT_EQ(MupdfOutline(out), expected);
    EXPECT_EQ(std::system(("qpdf --check '" + out + "' >/dev/null").c_str()), 0);

    // The root counts the items and names the first and last; the catalog names the root
    // and leaves the page mode alone; the header is the plain document's.
    const size_t count = TitleCases.size();
    const int64_t root = 3 * static_cast<int64_t>(count) + 3;
    EXPECT_NE(pdf.find("\n" + std::to_string(root) + " 0 obj\n<< /Type /Outlines /First " +
                       std::to_string(root + 1) + " 0 R /Last " +
                       std::to_string(root + static_cast<int64_t>(count)) + " 0 R /Count " +
                       std::to_string(count) + " >>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("/Outlines " + std::to_string(root) + " 0 R\n>>\nendobj\n"),
              std::string::npos);
    EXPECT_EQ(pdf.find("/PageMode"), std::string::npos);
    EXPECT_TRUE(pdf.starts_with("%PDF-1.2\n"));
    // A title in plain ASCII stays a literal string; the others are UTF-16 with their mark.
    EXPECT_NE(pdf.find("/Title (a \\(b\\) \\\\c\\))"), std::string::npos);
    EXPECT_NE(pdf.find("/Title <FEFF006200610064FFFD006E0061006D0065>"), std::string::npos)
        << "bad\\xFFname";
}

TEST_F(OutlineDocuments, ShownBookmarksOpenWithTheDocument) {
    TPdfOptions options;
    options.Bookmarks = TBookmarks::File;
    options.ShowBookmarks = true;
    const std::string pdf = Write({Jpeg("one.jpg")}, options);
    EXPECT_NE(pdf.find("/Outlines 6 0 R\n/PageMode /UseOutlines\n>>\nendobj\n"), std::string::npos);
    EXPECT_EQ(MupdfOutline(Path("out.pdf")), std::vector<std::string>{"one -> 1"});
}

// The outline's objects follow the profiles and the information dictionary; the
// cross-reference table finds every object (qpdf checks each offset).
TEST_F(OutlineDocuments, OutlineFollowsTheInformationDictionary) {
    TPdfOptions options;
    options.Bookmarks = TBookmarks::File;
    options.Title = "Trip";
    const std::string pdf = Write({Jpeg("a.jpg"), Jpeg("b.jpg")}, options);
    // 2 pages: objects 3 to 8, information 9, outline root 10, items 11 and 12.
    EXPECT_NE(pdf.find("\n9 0 obj\n<<\n/Title (Trip)\n>>\nendobj\n10 0 obj\n"), std::string::npos);
    EXPECT_NE(pdf.find("\n12 0 obj\n<< /Title (b) /Parent 10 0 R /Prev 11 0 R /Dest [ 4 0 R "
                       "/XYZ null null null ] >>\nendobj\nxref\n0 13\n"),
              std::string::npos);
    const std::string out = Path("out.pdf");
    // (qpdf's exit status is 0 only without errors and warnings.)
    EXPECT_EQ(std::system(("qpdf --check '" + out + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(QpdfOutline(out), (std::vector<std::string>{"a -> 1", "b -> 2"}));
}

// A style, prefix and start, and the label range qpdf reads back.
struct LabelCase {
    const char* name;
    TPageLabels style;
    std::string prefix;
    int64_t start;
    // qpdf's JSON of the one range's dictionary, on one line (qpdf adds the start of 1 that
    // the document leaves out).
    std::string label;
};

const std::vector<LabelCase> LabelCases = {
    {"Decimal", TPageLabels::Decimal, "", 1, R"({ "/S": "/D", "/St": 1 })"},
    {"Roman", TPageLabels::Roman, "", 1, R"({ "/S": "/r", "/St": 1 })"},
    {"UpperRoman", TPageLabels::UpperRoman, "", 4, R"({ "/S": "/R", "/St": 4 })"},
    {"Letters", TPageLabels::Letters, "Scan ", 1, R"({ "/P": "u:Scan ", "/S": "/a", "/St": 1 })"},
    {"UpperLetters", TPageLabels::UpperLetters, "App. ", 27,
     R"({ "/P": "u:App. ", "/S": "/A", "/St": 27 })"},
    {"LargestStart", TPageLabels::Decimal, "", 2147483647, R"({ "/S": "/D", "/St": 2147483647 })"},
    {"PrefixInUtf16", TPageLabels::Decimal, "Beleg \xE2\x84\x96 (", 2,
     "{ \"/P\": \"u:Beleg \xE2\x84\x96 (\", \"/S\": \"/D\", \"/St\": 2 }"},
    {"PrefixNotUtf8", TPageLabels::Roman, "x\xFE", 1,
     "{ \"/P\": \"u:x\xEF\xBF\xBD\", \"/S\": \"/r\", \"/St\": 1 }"},
};

class LabelTable : public OutlineDocuments, public testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTable, QpdfReadsTheRangeBack) {
    const LabelCase& c = GetParam();
    TPdfOptions options;
    options.PageLabels = c.style;
    options.LabelPrefix = c.prefix;
    options.LabelStart = c.start;
    const std::string pdf = Write({Jpeg("a.jpg"), Jpeg("b.jpg"), Jpeg("c.jpg")}, options);
    ASSERT_FALSE(pdf.empty());
    // Page labels need PDF 1.3.
    EXPECT_TRUE(pdf.starts_with("%PDF-1.3\n"));
    std::string json = QpdfJson(Path("out.pdf"), "pagelabels");
    json = std::regex_replace(json, std::regex("\\s*\n\\s*"), " ");
    EXPECT_NE(json.find("\"pagelabels\": [ { \"index\": 0, \"label\": " + c.label + " } ]"),
              std::string::npos)
        << json;
    EXPECT_EQ(std::system(("qpdf --check '" + Path("out.pdf") + "' >/dev/null").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, LabelTable, testing::ValuesIn(LabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each page labelled by its file's name after the prefix: a range per page, read back by
// qpdf.
TEST_F(OutlineDocuments, FileLabelsNameEachPage) {
    TPdfOptions options;
    options.PageLabels = TPageLabels::File;
    options.LabelPrefix = "S-";
    options.LabelStart = 9; // not used
    const std::string pdf = Write(
        {Jpeg("receipt-03.jpg"), Jpeg("x/\xC3\xA9t\xC3\xA9.jpeg"), Jpeg("bad\xFF.jpg")}, options);
    ASSERT_FALSE(pdf.empty());
    EXPECT_NE(pdf.find("/PageLabels << /Nums [ 0 << /P (S-receipt-03) >> 1 << /P "
                       "<FEFF0053002D00E9007400E9> >> 2 << /P <FEFF0053002D006200610064FFFD> >> "
                       "] >>\n>>\nendobj\n"),
              std::string::npos);
    std::string json = QpdfJson(Path("out.pdf"), "pagelabels");
    json = std::regex_replace(json, std::regex("\\s*\n\\s*"), " ");
    EXPECT_NE(json.find("\"pagelabels\": [ { \"index\": 0, \"label\": { \"/P\": "
                        "\"u:S-receipt-03\", \"/St\": 1 } }, { \"index\": 1, \"label\": { "
                        "\"/P\": \"u:S-\xC3\xA9t\xC3\xA9\", \"/St\": 1 } }, { \"index\": 2, "
                        "\"label\": { \"/P\": \"u:S-bad\xEF\xBF\xBD\", \"/St\": 1 } } ]"),
              std::string::npos)
        << json;
    EXPECT_EQ(std::system(("qpdf --check '" + Path("out.pdf") + "' >/dev/null 2>&1").c_str()), 0);
}

// Options that ask for nothing to be shown add nothing: the document is the model's.
TEST_F(OutlineDocuments, OptionsThatAddNothingKeepThePlainDocument) {
    const std::vector<std::string> images = {Jpeg("a.jpg"), Jpeg("b.jpg")};
    const std::string plain = ModelDocument(
        {{{false, 48, 32}, ReadText(images[0])}, {{false, 48, 32}, ReadText(images[1])}});
    TPdfOptions none;
    EXPECT_EQ(Write(images, none), plain);
    TPdfOptions showOnly;
    showOnly.ShowBookmarks = true;
    showOnly.LabelPrefix = "p";
    showOnly.LabelStart = 5;
    EXPECT_EQ(Write(images, showOnly), plain);
}

TEST(CheckPdfOptions, LabelStartFromOneToTheLargestInteger) {
    const struct {
        int64_t start;
        std::string why;
    } cases[] = {{0, "the first page number must be from 1 to 2147483647"},
                 {1, ""},
                 {2147483647, ""},
                 {2147483648, "the first page number must be from 1 to 2147483647"},
                 {-1, "the first page number must be from 1 to 2147483647"}};
    for (const auto& c : cases) {
        TPdfOptions options;
        options.LabelStart = c.start;
        EXPECT_EQ(CheckPdfOptions(options), c.why) << c.start;
    }
}

TEST(OutlineTitle, NameWithoutFoldersAndLastExtension) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a.jpg", "a"},   {"/x/y.z/b.tar.jpg", "b.tar"}, {"dir.d/name", "name"},
        {".jpg", ".jpg"}, {"x/.hidden.jpg", ".hidden"},  {"trailing.", "trailing"},
        {"", ""},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(OutlineTitle(path), title) << path;
    }
}

} // namespace
