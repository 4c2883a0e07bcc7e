// CommandLineTest.cpp - plkc's command line as a table: each option and value, each wrong
// one with its exact line, both forms, "--" and names that begin with "-"; the help text's
// width and the version line.
#include "CommandLine.h"

#include "PagelarkVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Points in a millimetre: an inch is 72 points and 25.4 mm, so the 210 mm of A4 come to 210 * 72 /
// 25.4 = 595.28 points.
constexpr double Mm = 72.0 / 25.4;

// One command line and what must come of it. The arguments are given without the program's name,
// and the expectation is a function, so a row can check just the fields it is about; Gives and
// Refused build most of these functions.
struct ParseCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits and
    // underscores only.
    const char* name;
    std::vector<std::string> arguments;
    // What the parse must give, checked on the result.
    std::function<void(const TCommandLine&)> check;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// ParseCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// A form with its names and target, and nothing else changed from the defaults (unless
// `options` says otherwise).
std::function<void(const TCommandLine&)> Gives(TCommandForm form, std::vector<std::string> names,
                                               std::string target = "",
                                               std::function<void(const TCommandLine&)> more = {}) {
    // Everything is captured by copy, because the returned function lives on in the table long
    // after the arguments of this call are gone.
    return [=](const TCommandLine& line) {
        // The error text is printed with a wrong form, since a row that is refused by surprise
        // says there what the parser objected to.
        EXPECT_EQ(line.Form, form) << line.Error;
        EXPECT_EQ(line.Names, names);
        EXPECT_EQ(line.Target, target);
        EXPECT_EQ(line.Error, "");
        // An empty std::function throws when it is called, and rows without further checks leave
        // it empty.
        if (more) {
            more(line);
        }
    };
}

// Refused with one line, and no list of valid values after it (unless `valid` gives it).
std::function<void(const TCommandLine&)> Refused(std::string error, std::string valid = "") {
    // Form, line and list are compared whole, so a changed word or an added reason fails the row.
    // Captured by copy for the same reason as in Gives.
    return [=](const TCommandLine& line) {
        EXPECT_EQ(line.Form, TCommandForm::Refused);
        EXPECT_EQ(line.Error, error);
        // The list travels in a field of its own and not as part of the error line. Rows that
        // expect none therefore also check that a value refused with a reason does not get the
        // list on top.
        EXPECT_EQ(line.ValidValues, valid);
    };
}

// The lists of valid values, as coreutils prints them.
const std::string SortValues = "Valid arguments are:\n"
                               "  - 'name'\n"
                               "  - 'natural'\n"
                               "  - 'none'\n";
// The lists are compared as one text: the order of the words, the two blanks in front and the
// final line break all count.
const std::string FitValues = "Valid arguments are:\n"
                              "  - 'into'\n"
                              "  - 'fill'\n";
// The quoted entries are words that may be shortened, the last one describes a kind of value with
// an example. ImageSizeDpi in the table shows that this example is accepted.
const std::string ImageSizeValues = "Valid arguments are:\n"
                                    "  - 'pixels'\n"
                                    "  - 'resolution'\n"
                                    "  - a resolution from 1 to 1000000 dots per inch ('300dpi')\n";
// The names are printed with their capitals but taken in any case: PaperA4 gives "a4" and PaperLEG
// gives "LEG".
const std::string PaperValues = "Valid arguments are:\n"
                                "  - 'A3'\n"
                                "  - 'A4'\n"
                                "  - 'A5'\n"
                                "  - 'Letter'\n"
                                "  - 'Legal'\n"
                                "  - WxH with a unit of mm, cm, in or pt ('210x297mm')\n";
// The date stands here as a form with optional parts: the time may be left out, and so may its
// seconds. A text of another form gets this list, while a date of the right form with an
// impossible day, month or time gets a reason instead.
const std::string DateValues = "Valid arguments are:\n"
                               "  - 'exif'\n"
                               "  - a date YYYY-MM-DD[ HH:MM[:SS]] ('2024-05-06 07:08')\n";

// The sort order, fit, page size or creation date a value gives.
std::function<void(const TCommandLine&)> Sorted(TSortOrder order) {
    // This and the helpers after it expect the target "o" and the single name "x", so their rows
    // must include -o o x besides the option under test.
    return Gives(TCommandForm::Files, {"x"}, "o",
                 [=](const TCommandLine& l) { EXPECT_EQ(l.Sort, order); });
}
std::function<void(const TCommandLine&)> Fitted(TFit fit) {
    // The fit needs a paper to fit into, so the rows using this also give -S A4; the paper itself
    // is not checked here.
    return Gives(TCommandForm::Files, {"x"}, "o",
                 [=](const TCommandLine& l) { EXPECT_EQ(l.Options.Fit, fit); });
}
// Dpi is checked also where the page size does not use it: for pixels and resolution it must have
// stayed 0.
std::function<void(const TCommandLine&)> Sized(TPageSize size, double dpi = 0) {
    return Gives(TCommandForm::Files, {"x"}, "o", [=](const TCommandLine& l) {
        EXPECT_EQ(l.Options.PageSize, size);
        EXPECT_EQ(l.Options.Dpi, dpi);
    });
}
// Sides and margin are expected in points, and the margin must be 0 where no border was given. The
// small tolerance allows for the conversion from millimetres in floating point; rows about exact
// limits compare with EXPECT_EQ instead.
std::function<void(const TCommandLine&)> OnPaper(double width, double height, double margin = 0) {
    return Gives(TCommandForm::Files, {"x"}, "o", [=](const TCommandLine& l) {
        EXPECT_EQ(l.Options.PageSize, TPageSize::Paper);
        EXPECT_NEAR(l.Options.PaperWidth, width, 1e-9);
        EXPECT_NEAR(l.Options.PaperHeight, height, 1e-9);
        EXPECT_NEAR(l.Options.Margin, margin, 1e-9);
    });
}
// The date is expected just as it was typed, since the parser checks it but keeps the text. With
// "exif" the flag is set and the text stays empty.
std::function<void(const TCommandLine&)> Dated(std::string date, bool exif = false) {
    return Gives(TCommandForm::Files, {"x"}, "o", [=](const TCommandLine& l) {
        EXPECT_EQ(l.Options.CreationDate, date);
        EXPECT_EQ(l.Options.DateFromExif, exif);
    });
}

// Builds the refusal line for a value. Invalid("10", "--border") ends after the option's name;
// with a reason, a colon and the reason follow. The option appears by its long name even if the
// row used the short one.
std::string Invalid(const std::string& value, const std::string& option,
                    const std::string& why = "") {
    return "plkc: invalid argument '" + value + "' for '" + option + "'" +
           (why.empty() ? "" : ": " + why);
}

// The lower limit holds for both sides, so 100x2.99pt is refused for its height. It is also the
// one reported when the sides break both limits, as in 2x20000pt.
constexpr char Small[] = "the paper's sides must be at least 3 points";
// 200 inches are 200 * 72 = 14400 points, 5080 mm or 508 cm. The table goes up to exactly this
// size in all four units, because a conversion that rounds upwards would refuse a paper that is
// just allowed.
constexpr char Large[] = "the paper's sides must be at most 200 inches";
// Both ends belong to the range. The rows with 30 digits show why the limits must be checked on
// the digits and not on a double: 1000000.000000000000000000000001 would round to 1000000 and
// 0.999999999999999999999999999999 to 1, and both would slip in.
constexpr char DpiRange[] = "the resolution must be from 1 to 1000000 dots per inch";
// Told when the sides can be read but no unit follows, even if the sides are out of range as well,
// as in "2 x 100 ". An unknown unit, as in 8.5x11ft, gets the list of valid values instead.
constexpr char PaperUnit[] = "the paper's sides need a unit of mm, cm, in or pt, as in 8.5x11in";
// A plain 0 is the same length in each unit and so passes; 0.5 and 10 are refused.
constexpr char BorderUnit[] =
    "the border needs a unit of mm, cm, in or pt, as in 10mm (only 0 goes without)";

// Without --output the names make the folder form and are passed on uncounted, so two or four of
// them are no error of the parser. With --output the same names are files and folders to convert.
// Most rows for a single option end in -o o x to be complete otherwise, so that the option under
// test is the only thing that can be refused. Limits come in pairs, one row just inside and one
// just outside.
const std::vector<ParseCase> ParseCases = {
    // The three-argument form, untouched by the parser.
    {"ThreeArguments",
     {"scans", "*.jpg", "out.pdf"},
     Gives(TCommandForm::Folder, {"scans", "*.jpg", "out.pdf"})},
    {"TwoArgumentsAreLeftToTheFormsOwnCheck",
     {"scans", "*.jpg"},
     Gives(TCommandForm::Folder, {"scans", "*.jpg"})},
    {"FourArguments", {"a", "b", "c", "d"}, Gives(TCommandForm::Folder, {"a", "b", "c", "d"})},
    {"LoneDashIsAName",
     {"scans", "*.jpg", "-"},
     Gives(TCommandForm::Folder, {"scans", "*.jpg", "-"})},
    {"DoubleDashLetsNamesBeginWithDash",
     {"--", "-scans", "-x.jpg", "--out.pdf"},
     Gives(TCommandForm::Folder, {"-scans", "-x.jpg", "--out.pdf"})},
    {"OptionsWithTheThreeArguments",
     {"scans", "--sort=natural", "*.jpg", "-a", "out.pdf"},
     Gives(TCommandForm::Folder, {"scans", "*.jpg", "out.pdf"}, "",
           [](const TCommandLine& l) {
               // Options may stand between the three names. They are taken out, so Names holds the
               // three in their order; the target stays the third name and Target is empty in this
               // form.
               EXPECT_EQ(l.Sort, TSortOrder::Natural);
               EXPECT_TRUE(l.Options.AutoOrient);
           })},
    // The file form.
    {"OutputMakesTheFileForm",
     {"-o", "out.pdf", "b.jpg", "a.jpg", "scans"},
     Gives(TCommandForm::Files, {"b.jpg", "a.jpg", "scans"}, "out.pdf")},
    {"OutputAfterTheNames",
     {"b.jpg", "a.jpg", "--output=out.pdf"},
     Gives(TCommandForm::Files, {"b.jpg", "a.jpg"}, "out.pdf")},
    {"OutputJoined", {"-oout.pdf", "a.jpg"}, Gives(TCommandForm::Files, {"a.jpg"}, "out.pdf")},
    {"StandardOutput", {"-o", "-", "a.jpg"}, Gives(TCommandForm::Files, {"a.jpg"}, "-")},
    {"LastOutputWins",
     {"-o", "one.pdf", "-o", "two.pdf", "a.jpg"},
     Gives(TCommandForm::Files, {"a.jpg"}, "two.pdf")},
    {"NamesAfterDoubleDash",
     {"-o", "out.pdf", "--", "-a.jpg", "--help", "-"},
     Gives(TCommandForm::Files, {"-a.jpg", "--help", "-"}, "out.pdf",
           [](const TCommandLine& l) { EXPECT_FALSE(l.Options.AutoOrient); })},
    {"NoNamesIsLeftToTheCheck", {"-o", "out.pdf"}, Gives(TCommandForm::Files, {}, "out.pdf")},
    {"FromFile",
     {"-o", "out.pdf", "--from-file=list.txt"},
     Gives(TCommandForm::Files, {}, "out.pdf",
           [](const TCommandLine& l) {
               // The parser just notes the list's name. Names stays empty, and that is no error
               // here even though nothing to convert has been seen yet.
               EXPECT_EQ(l.FromFiles, std::vector<std::string>{"list.txt"});
               EXPECT_FALSE(l.NullSeparated);
           })},
    {"FromStandardInputNull",
     {"--from-file", "-", "-0", "-o", "out.pdf"},
     Gives(TCommandForm::Files, {}, "out.pdf",
           [](const TCommandLine& l) {
               // "-" is kept as text, also when it comes as a separate argument, where it might be
               // taken for an option. -0 may follow the list it applies to.
               EXPECT_EQ(l.FromFiles, std::vector<std::string>{"-"});
               EXPECT_TRUE(l.NullSeparated);
           })},
    {"ListsInTheOrderGiven",
     {"--from-file=b.txt", "-o", "o.pdf", "--from-file", "-", "--from-file=a.txt"},
     Gives(TCommandForm::Files, {}, "o.pdf",
           [](const TCommandLine& l) {
               // Repeated lists add up in the order given, and "-" keeps its place among them. A
               // repeated --output behaves differently: its last value replaces the earlier ones.
               EXPECT_EQ(l.FromFiles, (std::vector<std::string>{"b.txt", "-", "a.txt"}));
           })},
    {"NullLong",
     {"--from-file=l", "--null", "-o", "o.pdf"},
     Gives(TCommandForm::Files, {}, "o.pdf",
           [](const TCommandLine& l) { EXPECT_TRUE(l.NullSeparated); })},
    // Each option reaching its field.
    {"SortName",
     {"--sort=name", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Sort, TSortOrder::Name); })},
    {"SortNone",
     {"--sort", "none", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Sort, TSortOrder::None); })},
    {"Quiet",
     {"-q", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o", [](const TCommandLine& l) { EXPECT_TRUE(l.Quiet); })},
    {"GroupedShortOptions",
     {"-qag", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // "-qag" is read as -q -a -g. None of these takes a value; an option that does
               // would swallow the rest of the group, as "-scans" shows, where -s gets "cans".
               EXPECT_TRUE(l.Quiet);
               EXPECT_TRUE(l.Options.AutoOrient);
               EXPECT_TRUE(l.Options.AcceptGrey);
           })},
    {"PaperA4",
     {"-S", "a4", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // "a4" in small letters finds the paper A4. The name gives the sides in
               // millimetres, and the fields hold points.
               EXPECT_EQ(l.Options.PageSize, TPageSize::Paper);
               EXPECT_NEAR(l.Options.PaperWidth, 210 * Mm, 1e-9);
               EXPECT_NEAR(l.Options.PaperHeight, 297 * Mm, 1e-9);
               // No --fit was given, so this is the default; the FitInto row shows that "into"
               // asks for the same.
               EXPECT_EQ(l.Options.Fit, TFit::Whole);
           })},
    {"PaperWithUnitFillAndBorder",
     {"--pagesize=4x6in", "--fit=fill", "-b", "0.25in", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // In inches the results are whole points, 4 * 72 = 288, 6 * 72 = 432 and 0.25 * 72
               // = 18, and can be compared exactly.
               EXPECT_EQ(l.Options.PaperWidth, 288);
               EXPECT_EQ(l.Options.PaperHeight, 432);
               EXPECT_EQ(l.Options.Fit, TFit::Fill);
               EXPECT_EQ(l.Options.Margin, 18);
           })},
    {"FitInto",
     {"-S", "Letter", "-f", "into", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Fit, TFit::Whole); })},
    {"ImageSizeResolution",
     {"-s", "resolution", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PageSize, TPageSize::Resolution); })},
    {"ImageSizePixels",
     {"--imgsize=pixels", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PageSize, TPageSize::Pixels); })},
    {"ImageSizeDpi",
     {"-s", "300dpi", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // The number alone selects this kind of page, so both fields must be set: a
               // resolution without the kind would have no effect.
               EXPECT_EQ(l.Options.PageSize, TPageSize::Dpi);
               EXPECT_EQ(l.Options.Dpi, 300);
           })},
    {"ImageSizeBareNumberIsDpi",
     {"-s", "150.5", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Dpi, 150.5); })},
    {"GreyAndIcc",
     {"--gray", "--icc", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // "--gray" sets the same field as -g in GroupedShortOptions.
               EXPECT_TRUE(l.Options.AcceptGrey);
               EXPECT_TRUE(l.Options.ColourProfiles);
           })},
    {"StripAndPdfA",
     {"--strip", "--pdfa", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // Two flags without values, given together: neither may switch the other off.
               EXPECT_TRUE(l.Options.Strip);
               EXPECT_TRUE(l.Options.PdfA);
           })},
    {"UniqueAbbreviation",
     {"--gr", "--auto", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // A beginning is enough if it fits one option only. "--gr" still fits two
               // spellings, but they are the same option and so count as one.
               EXPECT_TRUE(l.Options.AcceptGrey);
               EXPECT_TRUE(l.Options.AutoOrient);
           })},
    {"Information",
     {"--title=T", "--author", "A b", "--subject=S", "--keywords=k1, k2",
      "--creationdate=2024-05-06 07:08", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // The value may be joined with "=" or be the next argument. Blanks and commas stay
               // inside it: "k1, k2" is one text and is not split into two keywords.
               EXPECT_EQ(l.Options.Title, "T");
               EXPECT_EQ(l.Options.Author, "A b");
               EXPECT_EQ(l.Options.Subject, "S");
               EXPECT_EQ(l.Options.Keywords, "k1, k2");
               EXPECT_EQ(l.Options.CreationDate, "2024-05-06 07:08");
               // A typed date must leave this flag off, or a given date and one from the pictures
               // would compete.
               EXPECT_FALSE(l.Options.DateFromExif);
           })},
    {"CreationDateFromExif",
     {"--creationdate=exif", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // The word "exif" is not a date, so it must not end up in CreationDate; it just
               // sets the flag.
               EXPECT_TRUE(l.Options.DateFromExif);
               EXPECT_EQ(l.Options.CreationDate, "");
           })},
    {"Help",
     {"-o", "o", "--help", "--bogus"},
     [](const TCommandLine& l) { EXPECT_EQ(l.Form, TCommandForm::Help); }},
    {"HelpShort", {"-h"}, [](const TCommandLine& l) { EXPECT_EQ(l.Form, TCommandForm::Help); }},
    {"Version",
     {"--version"},
     [](const TCommandLine& l) { EXPECT_EQ(l.Form, TCommandForm::Version); }},
    {"VersionShort",
     {"x", "-V"},
     [](const TCommandLine& l) { EXPECT_EQ(l.Form, TCommandForm::Version); }},
    // Wrong options.
    {"UnknownLong", {"--bogus=1", "a", "b", "c"}, Refused("plkc: unrecognized option '--bogus=1'")},
    {"UnknownShort", {"-x", "a", "b", "c"}, Refused("plkc: invalid option -- 'x'")},
    {"UnknownShortInAGroup", {"-qz", "a"}, Refused("plkc: invalid option -- 'z'")},
    {"NameBeginningWithDashIsAnOption",
     {"-scans", "*.jpg", "out.pdf"},
     Refused("plkc: invalid argument 'cans' for '--imgsize'", ImageSizeValues)},
    // An ambiguous option names the options it may be, as getopt_long does; two names of one
    // option are one possibility.
    {"Ambiguous",
     {"--s=x", "-o", "o", "x"},
     Refused("plkc: option '--s' is ambiguous; possibilities: '--sort' '--strip' '--subject'")},
    {"AmbiguousBetweenTwo",
     {"--p", "-o", "o", "x"},
     Refused("plkc: option '--p' is ambiguous; possibilities: '--pagesize' '--pdfa'")},
    {"AmbiguousWithTwoNamesOfOneOption",
     {"--g", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_TRUE(l.Options.AcceptGrey); })},
    {"OneMoreLetterIsSubject",
     {"--su=x", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Subject, "x"); })},
    {"OneMoreLetterIsStrip",
     {"--st", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_TRUE(l.Options.Strip); })},
    {"OneMoreLetterIsPagesize",
     {"--pa=A4", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PageSize, TPageSize::Paper); })},
    {"MissingValueLong",
     {"x", "--output"},
     Refused("plkc: option '--output' requires an argument")},
    {"MissingValueShort", {"x", "-S"}, Refused("plkc: option requires an argument -- 'S'")},
    {"ValueNotAllowed",
     {"--quiet=yes", "x"},
     Refused("plkc: option '--quiet' doesn't allow an argument")},
    // Wrong values.
    {"EmptyOutput", {"-o", "", "x"}, Refused("plkc: invalid argument '' for '--output'")},
    {"EmptyName",
     {"-o", "o.pdf", "a.jpg", ""},
     Refused("plkc: invalid empty name '': give a FILE or FOLDER")},
    {"EmptyNameAfterDoubleDash",
     {"-o", "o.pdf", "--", ""},
     Refused("plkc: invalid empty name '': give a FILE or FOLDER")},
    {"EmptyNameOfTheThreeArgumentFormIsLeftToItsChecks",
     {"", "*.jpg", "o.pdf"},
     Gives(TCommandForm::Folder, {"", "*.jpg", "o.pdf"})},
    {"EmptyList",
     {"--from-file=", "-o", "o"},
     Refused("plkc: invalid argument '' for '--from-file'")},
    {"BadSort",
     {"--sort=date", "-o", "o", "x"},
     Refused("plkc: invalid argument 'date' for '--sort'", SortValues)},
    {"SortIsCaseExact",
     {"--sort=Name", "-o", "o", "x"},
     Refused("plkc: invalid argument 'Name' for '--sort'", SortValues)},
    {"BadPaper",
     {"-S", "A9", "-o", "o", "x"},
     Refused("plkc: invalid argument 'A9' for '--pagesize'", PaperValues)},
    {"PaperWithoutUnit",
     {"-S", "210x297", "-o", "o", "x"},
     Refused(Invalid("210x297", "--pagesize", PaperUnit))},
    {"PaperTooLarge",
     {"-S", "201x10in", "-o", "o", "x"},
     Refused("plkc: invalid argument '201x10in' for '--pagesize': the paper's sides must be at "
             "most 200 inches")},
    {"BadImageSize",
     {"-s", "big", "-o", "o", "x"},
     Refused("plkc: invalid argument 'big' for '--imgsize'", ImageSizeValues)},
    {"ZeroDpi",
     {"-s", "0dpi", "-o", "o", "x"},
     Refused("plkc: invalid argument '0dpi' for '--imgsize': the resolution must be from 1 to "
             "1000000 dots per inch")},
    {"DpiBelowOne",
     {"-s", "0.5dpi", "-o", "o", "x"},
     Refused("plkc: invalid argument '0.5dpi' for '--imgsize': the resolution must be from 1 "
             "to 1000000 dots per inch")},
    {"NegativeDpi",
     {"-s", "-72dpi", "-o", "o", "x"},
     Refused("plkc: invalid argument '-72dpi' for '--imgsize'", ImageSizeValues)},
    {"InfiniteDpi",
     {"-s", "1e999dpi", "-o", "o", "x"},
     Refused("plkc: invalid argument '1e999dpi' for '--imgsize'", ImageSizeValues)},
    {"BadFit",
     {"-S", "A4", "--fit=exact", "-o", "o", "x"},
     Refused("plkc: invalid argument 'exact' for '--fit'", FitValues)},
    {"BorderWithoutUnit",
     {"-S", "A4", "-b", "10", "-o", "o", "x"},
     Refused(Invalid("10", "--border", BorderUnit))},
    {"NegativeBorder",
     {"-S", "A4", "-b", "-1mm", "-o", "o", "x"},
     Refused("plkc: invalid argument '-1mm' for '--border'")},
    // The rules between the page options: the border is blamed, with the rule's reason.
    {"BorderLeavingNoRoom",
     {"-S", "A5", "-b", "74mm", "-o", "o", "x"},
     Refused("plkc: invalid argument '74mm' for '--border': the margin leaves less than 1 point "
             "for the picture")},
    {"BorderLeavingLessThanAPoint",
     {"-S", "100x100pt", "-b", "49,6pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '49,6pt' for '--border': the margin leaves less than 1 "
             "point for the picture")},
    {"BorderLeavingExactlyAPoint",
     {"-S", "100x300pt", "-b", "49.5pt", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Margin, 49.5); })},
    {"BorderOnTheSmallestPaper",
     {"-S", "3x3pt", "-b", "1pt", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // The border counts on both sides: 3 - 2 * 1 leaves exactly the one point that the
               // rule demands. In the same way 49.5 on a side of 100 leaves 1 and passes, 49.6
               // leaves 0.8 and is refused, and 74 mm on the 148 mm of A5 leaves nothing.
               EXPECT_EQ(l.Options.PaperWidth, 3);
               EXPECT_EQ(l.Options.Margin, 1);
           })},
    {"BorderOfTheLastGivenCounts",
     {"-S", "A5", "-b", "1mm", "-b", "75mm", "-o", "o", "x"},
     Refused("plkc: invalid argument '75mm' for '--border': the margin leaves less than 1 point "
             "for the picture")},
    {"PaperBelowThreePoints",
     {"-S", "2,9x100pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '2,9x100pt' for '--pagesize': the paper's sides must be "
             "at least 3 points")},
    // A paper side or a resolution out of range says which limit, as the rules between the
    // options do; a text that is no paper or resolution at all stays a bare refusal.
    {"PaperJustBelowThreePoints",
     {"-S", "100x2.99pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '100x2.99pt' for '--pagesize': the paper's sides must be "
             "at least 3 points")},
    {"PaperJustBelowThreePointsInMillimetres",
     {"-S", "1.0583x10mm", "-o", "o", "x"},
     Refused("plkc: invalid argument '1.0583x10mm' for '--pagesize': the paper's sides must be "
             "at least 3 points")},
    {"PaperOfNoSize",
     {"--pagesize=0x10mm", "-o", "o", "x"},
     Refused("plkc: invalid argument '0x10mm' for '--pagesize': the paper's sides must be at "
             "least 3 points")},
    {"PaperBelowAndAboveTellsTheLowerLimit",
     {"--pag", "2x20000pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '2x20000pt' for '--pagesize': the paper's sides must be "
             "at least 3 points")},
    {"PaperJustAbove200Inches",
     {"-S", "5080.001 x 10 MM", "-o", "o", "x"},
     Refused("plkc: invalid argument '5080.001 x 10 MM' for '--pagesize': the paper's sides "
             "must be at most 200 inches")},
    {"PaperOutOfRangeWithABorderBlamesThePaper",
     {"-b", "1pt", "-S", "10x14400,01pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '10x14400,01pt' for '--pagesize': the paper's sides must "
             "be at most 200 inches")},
    {"PaperWithAnExponentIsNoPaper",
     {"-S", "5e2x5e2pt", "-o", "o", "x"},
     Refused("plkc: invalid argument '5e2x5e2pt' for '--pagesize'", PaperValues)},
    {"DpiJustBelowOne",
     {"-s", "0,999", "-o", "o", "x"},
     Refused("plkc: invalid argument '0,999' for '--imgsize': the resolution must be from 1 to "
             "1000000 dots per inch")},
    {"DpiInAnotherUnitIsNoResolution",
     {"-s", "0.5ppi", "-o", "o", "x"},
     Refused("plkc: invalid argument '0.5ppi' for '--imgsize'", ImageSizeValues)},
    {"PaperOfExactly200InchesInMillimetres",
     {"-S", "5080x3mm", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PaperWidth, 14400); })},
    {"PaperOfExactly200InchesInCentimetres",
     {"-S", "3x508,0cm", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PaperHeight, 14400); })},
    {"PaperOfExactly200Inches",
     {"-S", "200x200in", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.PaperWidth, 14400); })},
    {"PaperOfExactly200InchesInPoints",
     {"-S", "14400x3pt", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) {
               // The largest and the smallest side in one paper, both given in points so that no
               // conversion can blur the limits.
               EXPECT_EQ(l.Options.PaperWidth, 14400);
               EXPECT_EQ(l.Options.PaperHeight, 3);
           })},
    {"DpiOfOne",
     {"-s", "1dpi", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Dpi, 1); })},
    {"DpiOfAMillion",
     {"-s", "1000000dpi", "-o", "o", "x"},
     Gives(TCommandForm::Files, {"x"}, "o",
           [](const TCommandLine& l) { EXPECT_EQ(l.Options.Dpi, 1000000); })},
    {"DpiAboveItsLimit",
     {"-s", "1000000,5dpi", "-o", "o", "x"},
     Refused("plkc: invalid argument '1000000,5dpi' for '--imgsize': the resolution must be "
             "from 1 to 1000000 dots per inch")},
    {"BadDate",
     {"--creationdate=2024-13-01", "-o", "o", "x"},
     Refused("plkc: invalid argument '2024-13-01' for '--creationdate': there is no month 13")},
    // A value word by any unique beginning, as coreutils takes it; a beginning of several
    // words, or none of them, lists the valid ones. Words are exact in case, but paper names.
    {"SortNat", {"--sort=nat", "-o", "o", "x"}, Sorted(TSortOrder::Natural)},
    {"SortNo", {"--sort", "no", "-o", "o", "x"}, Sorted(TSortOrder::None)},
    {"SortNaturalWhole", {"--sort=natural", "-o", "o", "x"}, Sorted(TSortOrder::Natural)},
    {"SortNameWhole", {"--sort=name", "-o", "o", "x"}, Sorted(TSortOrder::Name)},
    {"SortNam", {"--sort=nam", "-o", "o", "x"}, Sorted(TSortOrder::Name)},
    {"SortN",
     {"--sort=n", "-o", "o", "x"},
     Refused("plkc: ambiguous argument 'n' for '--sort'", SortValues)},
    {"SortNa",
     {"--sort=na", "-o", "o", "x"},
     Refused("plkc: ambiguous argument 'na' for '--sort'", SortValues)},
    {"SortEmpty",
     {"--sort=", "-o", "o", "x"},
     Refused("plkc: ambiguous argument '' for '--sort'", SortValues)},
    {"SortLongerThanAWord",
     {"--sort=naturally", "-o", "o", "x"},
     Refused("plkc: invalid argument 'naturally' for '--sort'", SortValues)},
    {"SortBeginningInAnotherCase",
     {"--sort=Nat", "-o", "o", "x"},
     Refused("plkc: invalid argument 'Nat' for '--sort'", SortValues)},
    {"FitF", {"-S", "A4", "--fit=f", "-o", "o", "x"}, Fitted(TFit::Fill)},
    {"FitI", {"-S", "A4", "-fi", "-o", "o", "x"}, Fitted(TFit::Whole)},
    {"FitEmpty",
     {"-S", "A4", "--fit=", "-o", "o", "x"},
     Refused("plkc: ambiguous argument '' for '--fit'", FitValues)},
    {"ImageSizeP", {"-s", "p", "-o", "o", "x"}, Sized(TPageSize::Pixels)},
    {"ImageSizeRes", {"--imgsize=res", "-o", "o", "x"}, Sized(TPageSize::Resolution)},
    {"ImageSizeEmpty",
     {"--imgsize=", "-o", "o", "x"},
     Refused("plkc: ambiguous argument '' for '--imgsize'", ImageSizeValues)},
    {"PaperLet", {"-S", "let", "-o", "o", "x"}, OnPaper(612, 792)},
    {"PaperLEG", {"-S", "LEG", "-o", "o", "x"}, OnPaper(612, 1008)},
    {"PaperLe",
     {"-S", "Le", "-o", "o", "x"},
     Refused("plkc: ambiguous argument 'Le' for '--pagesize'", PaperValues)},
    {"PaperA",
     {"--pagesize=a", "-o", "o", "x"},
     Refused("plkc: ambiguous argument 'a' for '--pagesize'", PaperValues)},
    {"CreationDateE", {"--creationdate=e", "-o", "o", "x"}, Dated("", /*exif=*/true)},
    {"CreationDateWholeWord", {"--creationdate=exif", "-o", "o", "x"}, Dated("", true)},
    {"CreationDateNoWord",
     {"--creationdate=yesterday", "-o", "o", "x"},
     Refused("plkc: invalid argument 'yesterday' for '--creationdate'", DateValues)},
    {"CreationDateEmpty",
     {"--creationdate=", "-o", "o", "x"},
     Refused("plkc: invalid argument '' for '--creationdate'", DateValues)},
    // Sides or a border without their unit: told so, also when the sides are out of range.
    {"PaperOfLetterWithoutUnit",
     {"-S", "8.5x11", "-o", "o", "x"},
     Refused(Invalid("8.5x11", "--pagesize", PaperUnit))},
    {"PaperTooSmallAndWithoutUnit",
     {"-S", "2 x 100 ", "-o", "o", "x"},
     Refused(Invalid("2 x 100 ", "--pagesize", PaperUnit))},
    {"PaperInAnUnknownUnit",
     {"-S", "8.5x11ft", "-o", "o", "x"},
     Refused(Invalid("8.5x11ft", "--pagesize"), PaperValues)},
    {"PaperOfOneSideWithoutUnit",
     {"-S", "8.5in", "-o", "o", "x"},
     Refused(Invalid("8.5in", "--pagesize"), PaperValues)},
    {"BorderZeroNeedsNoUnit", {"-S", "A4", "-b", "0", "-o", "o", "x"}, OnPaper(210 * Mm, 297 * Mm)},
    {"BorderZeroPointFiveWithoutUnit",
     {"-S", "A4", "-b", "0.5", "-o", "o", "x"},
     Refused(Invalid("0.5", "--border", BorderUnit))},
    // Dates that the calendar does not have name the day or time, at both sides of each
    // month's end and each field's limit.
    {"DateNo29February",
     {"--creationdate=2023-02-29", "-o", "o", "x"},
     Refused(Invalid("2023-02-29", "--creationdate",
                     "there is no 29 February in 2023, which is no leap year"))},
    {"Date28February", {"--creationdate=2023-02-28", "-o", "o", "x"}, Dated("2023-02-28")},
    {"Date29FebruaryOfALeapYear",
     {"--creationdate=2024-02-29", "-o", "o", "x"},
     Dated("2024-02-29")},
    {"DateNo29FebruaryOfACentury",
     {"--creationdate=1900-02-29", "-o", "o", "x"},
     Refused(Invalid("1900-02-29", "--creationdate",
                     "there is no 29 February in 1900, which is no leap year"))},
    {"Date29FebruaryOf2000", {"--creationdate=2000-02-29", "-o", "o", "x"}, Dated("2000-02-29")},
    {"DateNo30February",
     {"--creationdate=2024-02-30", "-o", "o", "x"},
     Refused(Invalid("2024-02-30", "--creationdate", "there is no 30 February"))},
    {"DateNo31April",
     {"--creationdate=2024-04-31", "-o", "o", "x"},
     Refused(Invalid("2024-04-31", "--creationdate", "there is no 31 April"))},
    {"Date30April", {"--creationdate=2024-04-30", "-o", "o", "x"}, Dated("2024-04-30")},
    {"DateNo32December",
     {"--creationdate=2024:12:32 10:00:00", "-o", "o", "x"},
     Refused(Invalid("2024:12:32 10:00:00", "--creationdate", "there is no 32 December"))},
    {"DateNoDay0",
     {"--creationdate=2024-01-00", "-o", "o", "x"},
     Refused(Invalid("2024-01-00", "--creationdate", "there is no day 0"))},
    {"DateNoMonth0",
     {"--creationdate=2024-00-10", "-o", "o", "x"},
     Refused(Invalid("2024-00-10", "--creationdate", "there is no month 0"))},
    {"DateMonth12", {"--creationdate=2024-12-31", "-o", "o", "x"}, Dated("2024-12-31")},
    {"DateNoHour24",
     {"--creationdate=2024-01-01 24:00", "-o", "o", "x"},
     Refused(Invalid("2024-01-01 24:00", "--creationdate", "there is no hour 24 (00 to 23)"))},
    {"DateNoMinute60",
     {"--creationdate=2024-01-01T23:60", "-o", "o", "x"},
     Refused(Invalid("2024-01-01T23:60", "--creationdate", "there is no minute 60 (00 to 59)"))},
    {"DateNoSecond60",
     {"--creationdate=2024-01-01 23:59:60", "-o", "o", "x"},
     Refused(Invalid("2024-01-01 23:59:60", "--creationdate", "there is no second 60 (00 to 59)"))},
    {"DateLastSecond",
     {"--creationdate=2024-12-31 23:59:59", "-o", "o", "x"},
     Dated("2024-12-31 23:59:59")},
    {"DateOfAnotherForm",
     {"--creationdate=2024/01/01", "-o", "o", "x"},
     Refused(Invalid("2024/01/01", "--creationdate"), DateValues)},
    // Numbers of any length are read by their value: leading zeros and zeros ending a
    // fraction count for nothing, at 18, 19 and many digits, within the limits and past them.
    {"Border18Digits",
     {"-S", "A4", "-b", "000000000000000010mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm, 10 * Mm)},
    {"Border19Digits",
     {"-S", "A4", "-b", "0000000000000000010mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm, 10 * Mm)},
    {"Border22Digits",
     {"-S", "A4", "-b", "0000000000000000000010mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm, 10 * Mm)},
    {"BorderTrailingZeros",
     {"-S", "A4", "-b", "10.00000000000000000000000000000000000000mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm, 10 * Mm)},
    {"Border19DigitsTooWide",
     {"-S", "A4", "-b", "1000000000000000000mm", "-o", "o", "x"},
     Refused(Invalid("1000000000000000000mm", "--border",
                     "the margin leaves less than 1 point for the picture"))},
    {"BorderOf400Digits",
     {"-S", "A4", "-b", std::string(400, '9') + "in", "-o", "o", "x"},
     Refused(Invalid(std::string(400, '9') + "in", "--border",
                     "the margin leaves less than 1 point for the picture"))},
    {"Paper18Digits",
     {"-S", "000000000000000210x297mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm)},
    {"Paper19Digits",
     {"-S", "0000000000000000210x0000000000000000297mm", "-o", "o", "x"},
     OnPaper(210 * Mm, 297 * Mm)},
    {"Paper19DigitsTooLarge",
     {"-S", "1234567890123456789x10pt", "-o", "o", "x"},
     Refused(Invalid("1234567890123456789x10pt", "--pagesize", Large))},
    {"PaperManyDigitsJustAbove200Inches",
     {"-S", "5080.00000000000000000000000001x10mm", "-o", "o", "x"},
     Refused(Invalid("5080.00000000000000000000000001x10mm", "--pagesize", Large))},
    {"PaperManyDigitsOfExactly200Inches",
     {"-S", "5080.00000000000000000000000000x10mm", "-o", "o", "x"},
     OnPaper(14400, 10 * Mm)},
    // 3 points are 1.05833... mm, the 3 repeating: a finite decimal of threes lies below.
    {"PaperManyDigitsJustBelowThreePoints",
     {"-S", "1.05833333333333333333333333333x10mm", "-o", "o", "x"},
     Refused(Invalid("1.05833333333333333333333333333x10mm", "--pagesize", Small))},
    {"PaperManyDigitsJustAboveThreePoints",
     {"-S", "1.05833333333333333333333333334x10mm", "-o", "o", "x"},
     OnPaper(3, 10 * Mm)},
    {"Dpi18Digits", {"-s", "000000000000000300", "-o", "o", "x"}, Sized(TPageSize::Dpi, 300)},
    {"Dpi19Digits", {"-s", "0000000000000000300dpi", "-o", "o", "x"}, Sized(TPageSize::Dpi, 300)},
    {"Dpi19DigitsTooHigh",
     {"-s", "1000000000000000000", "-o", "o", "x"},
     Refused(Invalid("1000000000000000000", "--imgsize", DpiRange))},
    {"DpiManyDigitsJustAboveTheLimit",
     {"-s", "1000000.000000000000000000000001", "-o", "o", "x"},
     Refused(Invalid("1000000.000000000000000000000001", "--imgsize", DpiRange))},
    {"DpiManyDigitsAtTheLimit",
     {"-s", "1000000.000000000000000000000000dpi", "-o", "o", "x"},
     Sized(TPageSize::Dpi, 1000000)},
    {"DpiManyDigitsJustBelowOne",
     {"-s", "0.999999999999999999999999999999", "-o", "o", "x"},
     Refused(Invalid("0.999999999999999999999999999999", "--imgsize", DpiRange))},
    {"DpiManyDigitsOfOne",
     {"-s", "0000000000000000000000000001.0000000000000000000000", "-o", "o", "x"},
     Sized(TPageSize::Dpi, 1)},
    // Options that need each other.
    {"ImageSizeWithPaper",
     {"-s", "300dpi", "-S", "A4", "-o", "o", "x"},
     Refused("plkc: options '--imgsize' and '--pagesize' cannot be used together")},
    {"FitWithoutPaper",
     {"-f", "fill", "-o", "o", "x"},
     Refused("plkc: option '--fit' needs '--pagesize'")},
    {"BorderWithoutPaper",
     {"-b", "1mm", "-o", "o", "x"},
     Refused("plkc: option '--border' needs '--pagesize'")},
    {"FromFileWithoutOutput",
     {"--from-file=l"},
     Refused("plkc: option '--from-file' needs '--output'")},
    {"NullWithoutFromFile",
     {"-0", "-o", "o", "x"},
     Refused("plkc: option '--null' needs '--from-file'")},
};

// No state of its own: a row needs nothing but its arguments, as the parser touches no files here.
class ParseTable : public testing::TestWithParam<ParseCase> {};

// Each row runs as a test of its own, so one wrong row does not hide the others. The expectations
// sit in the row's function, and a failure is therefore reported at the helper that built it; the
// test's name tells which row it was.
TEST_P(ParseTable, GivesItsFormAndFields) {
    GetParam().check(ParseCommandLine(GetParam().arguments));
}

// Names the tests after their rows, so a single one can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(CommandLines, ParseTable, testing::ValuesIn(ParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused parse stops halfway through its arguments. Were a position or an error kept in
// something global, as the getopt family does with its index, the next parse in the same process
// would start in the wrong place or report an old fault.
TEST(ParseCommandLine, AParseLeavesNothingForTheNext) {
    EXPECT_EQ(ParseCommandLine({{"-x"}}).Form, TCommandForm::Refused);
    const TCommandLine line = ParseCommandLine({{"-q", "-o", "o", "x"}});
    EXPECT_EQ(line.Form, TCommandForm::Files);
    // The option stands first in the second line, where a parser that resumed at an old position
    // would pass over it.
    EXPECT_TRUE(line.Quiet);
    EXPECT_EQ(line.Names, std::vector<std::string>{"x"});
}

// With this variable set, getopt stops at the first name and takes the rest as names. Then "-o"
// after "scans" would be a name and the line would fall back to the folder form, so the result
// would depend on the user's environment.
TEST(ParseCommandLine, NamesAndOptionsMixAlsoUnderPosixlyCorrect) {
    ASSERT_EQ(::setenv("POSIXLY_CORRECT", "1", 1), 0);
    // The variable is removed right after this parse, before the checks, so that it cannot reach
    // other tests in the same process.
    const TCommandLine line = ParseCommandLine({{"scans", "-o", "out.pdf", "a.jpg", "-q"}});
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(line.Form, TCommandForm::Files);
    // "out.pdf" must be missing here: it is the value of -o and no name, although it stands
    // between the two names.
    EXPECT_EQ(line.Names, (std::vector<std::string>{"scans", "a.jpg"}));
    EXPECT_EQ(line.Target, "out.pdf");
    EXPECT_TRUE(line.Quiet);
}

// The option names of a text: every "--name" and "-x" that stands at the start of a word.
std::set<std::string> OptionsIn(const std::string& text) {
    // A set, because an option may be mentioned more than once and the comparisons only ask which
    // ones occur.
    std::set<std::string> names;
    // Goes from hyphen to hyphen. At each one it finds the end of the possible name, keeps it if
    // it qualifies and goes on behind it. "-o, --output=FILE" gives "-o" and "--output", as the
    // comma and the "=" end a name.
    for (size_t at = 0; (at = text.find('-', at)) != std::string::npos;) {
        // Keeps out hyphens inside words, such as the one in "three-argument": the character in
        // front must be a blank, a comma, an opening bracket or a line break, or the text must
        // begin here.
        const bool startsWord =
            at == 0 || std::string(" ,[(\n").find(text[at - 1]) != std::string::npos;
        size_t end = at + 1;
        if (end < text.size() && text[end] == '-') {
            ++end;
        }
        // A hyphen may be part of a name only after at least one letter of a long name, so
        // "--from-file" is read whole while "-x-y" ends after "-x". The cast is needed because
        // isalnum is undefined for negative values, which bytes above 127 can be.
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                     (text[end] == '-' && end > at + 2))) {
            ++end;
        }
        const std::string name = text.substr(at, end - at);
        // Two characters are a short option, or the bare "--", which a caller has to remove if it
        // is not wanted. Longer texts need two hyphens and at least two letters, so "-12" is
        // dropped.
        if (startsWord && (name.size() == 2 || (name.starts_with("--") && name.size() > 3))) {
            names.insert(name);
        }
        // Continues behind the name, so the hyphen within "--from-file" is not tried again as a
        // start of its own.
        at = end;
    }
    return names;
}

// The table's names: "--name" of every option, "-x" of those with a short name.
std::set<std::string> TableNames() {
    std::set<std::string> names;
    for (const TOptionSpec& row : PlkcOptions()) {
        names.insert("--" + std::string(row.Name));
        // Below 256 the value is the character of the short option; larger values belong to
        // options that have a long name only.
        if (row.Value < 256) {
            names.insert(std::string("-") + static_cast<char>(row.Value));
        }
    }
    return names;
}

// Takes its options from the table itself, so a new row is tested without a change here. Row by
// row it tries the option without a value, with one, with its offered words and by its short name.
TEST(PlkcOptions, EveryOptionParsesAsTheTableSays) {
    for (const TOptionSpec& row : PlkcOptions()) {
        // Adds the option's name to failures inside the loop, which would otherwise all point to
        // the same lines.
        SCOPED_TRACE(row.Name);
        // The option is put last in the first parse, so that no following argument can be taken
        // for its value.
        const std::string longName = "--" + std::string(row.Name);
        // Without its value, an option that takes one is refused for that alone.
        const TCommandLine bare = ParseCommandLine({{"-o", "o.pdf", "x", longName}});
        if (row.Argument.empty()) {
            // Only this one complaint is ruled out. A bare option may be refused for another
            // reason, as --null is without --from-file.
            EXPECT_NE(bare.Error, "plkc: option '" + longName + "' requires an argument");
            EXPECT_EQ(ParseCommandLine({{longName + "=1", "-o", "o", "x"}}).Error,
                      "plkc: option '" + longName + "' doesn't allow an argument");
        } else {
            // The names and the target are complete, so a missing value is the one thing wrong
            // with this line.
            EXPECT_EQ(bare.Error, "plkc: option '" + longName + "' requires an argument");
        }
        // Every word the completion offers is a value the parser takes.
        for (size_t at = 0; at < row.Words.size();) {
            // find gives npos behind the last word, and the smaller of that and the length makes
            // the word end with the text. An empty Words skips the loop.
            const size_t end = std::min(row.Words.find(' ', at), row.Words.size());
            const std::string word(row.Words.substr(at, end - at));
            std::vector<std::string> arguments = {longName + "=" + word, "-o", "o", "x"};
            // --fit is refused without --pagesize. The paper is added so that the test sees the
            // parser's answer to the word and not to the missing option.
            if (row.Name == "fit") {
                arguments.push_back("-SA4");
            }
            EXPECT_EQ(ParseCommandLine(arguments).Error, "") << word;
            at = end + 1;
        }
        // The short name is the same option.
        if (row.Value < 256 && row.Argument.empty() && row.Value != 'h' && row.Value != 'V') {
            // Only options without a value get here, so "-o" after the short name cannot be
            // swallowed. Help and version are left out because they end in a form of their own.
            std::vector<std::string> arguments = {std::string("-") + static_cast<char>(row.Value),
                                                  "-o", "o", "x"};
            // '0' is --null, which is refused unless a list is given too.
            if (row.Value == '0') {
                arguments.push_back("--from-file=l");
            }
            EXPECT_EQ(ParseCommandLine(arguments).Error, "");
        }
    }
}

// Every word of every value, by each of its beginnings: a beginning of that word alone gives
// what the whole word gives; a beginning of several words is ambiguous.
TEST(PlkcOptions, EveryValueWordIsTakenByItsUniqueBeginnings) {
    for (const TOptionSpec& row : PlkcOptions()) {
        // Only options whose values are words can be shortened; a number or a free text has no
        // beginnings to test.
        if (row.Kind != TValueKind::Words) {
            continue;
        }
        std::vector<std::string> words;
        std::istringstream split{std::string(row.Words)};
        for (std::string word; split >> word;) {
            // Words may also offer samples that are no words, such as a number. Those are taken by
            // value, and half a number would be another number.
            if (std::isalpha(static_cast<unsigned char>(word[0])) != 0) {
                words.push_back(word);
            }
        }
        const std::string longName = "--" + std::string(row.Name);
        // Parses one value in an otherwise complete line, so that whatever is refused is refused
        // for the value.
        const auto parse = [&](const std::string& value) {
            std::vector<std::string> arguments = {longName + "=" + value, "-o", "o", "x"};
            if (row.Name == "fit") {
                arguments.push_back("-SA4");
            }
            return ParseCommandLine(arguments);
        };
        // Lowers the case only for options that ignore it. For the others the text comes back
        // unchanged, so the comparisons below can use fold throughout and still be exact in case.
        const auto fold = [&row](std::string text) {
            for (char& c : text) {
                c = row.WordsInAnyCase ? static_cast<char>(std::tolower(c)) : c;
            }
            return text;
        };
        for (const std::string& word : words) {
            // The result of the whole word is the yardstick for its beginnings, so the test needs
            // no knowledge of what the word means. If the word itself is refused, comparing makes
            // no sense and the test stops.
            const TCommandLine whole = parse(word);
            ASSERT_EQ(whole.Error, "") << word;
            // Starts at one letter. The empty beginning is covered by rows such as SortEmpty.
            for (size_t length = 1; length <= word.size(); ++length) {
                // Each beginning is tried as the table spells it and, where case is ignored, also
                // in small letters; for the other options the second text is the same as the
                // first.
                for (const std::string& written :
                     {word.substr(0, length),
                      row.WordsInAnyCase ? fold(word.substr(0, length)) : word.substr(0, length)}) {
                    SCOPED_TRACE(longName + "=" + written);
                    // As argmatch: a word given whole, or the beginning of one word only.
                    const auto begun =
                        std::count_if(words.begin(), words.end(), [&](const std::string& w) {
                            return fold(w).starts_with(fold(written));
                        });
                    // A whole word counts even when it also begins a longer one, where `begun`
                    // alone would be 2 and wrongly call for an ambiguity. For --sort, "na" begins
                    // name and natural and equals neither, so it is ambiguous, while "nat" begins
                    // one word only.
                    const bool exact =
                        std::any_of(words.begin(), words.end(),
                                    [&](const std::string& w) { return fold(w) == fold(written); });
                    const TCommandLine line = parse(written);
                    if (begun == 1 || exact) {
                        EXPECT_EQ(line.Error, "");
                        // The fields are compared for all options alike. One that the option does
                        // not touch holds its default on both sides and so agrees by itself.
                        EXPECT_EQ(line.Sort, whole.Sort);
                        EXPECT_EQ(line.Options.PageSize, whole.Options.PageSize);
                        EXPECT_EQ(line.Options.PaperWidth, whole.Options.PaperWidth);
                        EXPECT_EQ(line.Options.PaperHeight, whole.Options.PaperHeight);
                        EXPECT_EQ(line.Options.Fit, whole.Options.Fit);
                        EXPECT_EQ(line.Options.DateFromExif, whole.Options.DateFromExif);
                    } else {
                        // The message repeats the value as it was typed, not as folded, and the
                        // list of valid words must come along.
                        EXPECT_EQ(line.Error, "plkc: ambiguous argument '" + written + "' for '" +
                                                  longName + "'");
                        EXPECT_TRUE(line.ValidValues.starts_with("Valid arguments are:\n"));
                    }
                }
            }
        }
    }
}

// Two things at once: the text fits a narrow terminal, and its option part names neither more nor
// fewer options than the table.
TEST(HelpText, EveryLineFitsEightyColumnsAndListsExactlyTheTable) {
    const std::string help = HelpText();
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        // A tab counts as one character in the size but takes up to eight columns on the screen,
        // so the check above would be worth little with tabs in the text.
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
    // The options' part: from the first option line to the exit status.
    const size_t from = help.find("\n  -");
    // The two marks cut out the options' part, so that options named in the usage lines or in
    // examples elsewhere do not count as listed. Without either mark there is no part to cut,
    // hence the assertions.
    const size_t to = help.find("\nExit status");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::set<std::string> listed;
    // The part starts one character after `from`, behind the line break that belongs to the mark.
    std::istringstream optionLines(help.substr(from + 1, to - from - 1));
    for (std::string line; std::getline(optionLines, line);) {
        // The names stand before the text, which begins in column 25 (or two blanks on);
        // further lines of a text stand further in.
        if (!line.starts_with("  -") && !line.starts_with("      --")) {
            // Continuation lines are passed over, so an option mentioned in a description does not
            // count as listed.
            continue;
        }
        // The first double blank after the indent ends the names: of "  -q, --quiet   text" the
        // first part goes on. With no double blank the search gives npos and substr takes the
        // whole line, which suits names that have their text on the next line.
        const size_t text = line.find("  ", line.find_first_not_of(' '));
        const std::set<std::string> names = OptionsIn(line.substr(0, text));
        listed.insert(names.begin(), names.end());
    }
    // Sets that are equal rule out both faults: an option missing from the help, and one that the
    // help still lists after it left the table.
    EXPECT_EQ(listed, TableNames());
    // Each option with a value shows its name.
    for (const TOptionSpec& row : PlkcOptions()) {
        if (!row.Argument.empty()) {
            // The set above holds bare names, so the name of the value needs a look of its own:
            // the help must contain the long option, "=" and the table's argument name together.
            EXPECT_NE(help.find("--" + std::string(row.Name) + "=" + std::string(row.Argument)),
                      std::string::npos)
                << row.Name;
        }
    }
}

// plkc(1) describes every option of the table under OPTIONS, and no other.
TEST(PlkcManual, OptionsAreExactlyTheTable) {
    // The build gives the path of the manual's source, so this reads the roff text itself and not
    // a rendered page.
    std::ifstream file(PLKC_MANUAL_PATH);
    ASSERT_TRUE(file) << PLKC_MANUAL_PATH;
    // Collects the tag lines only. The descriptions may mention other options and would spoil the
    // comparison.
    std::string tagLines;
    bool inOptions = false;
    // Set while the line to come is a tag, that is, right after a .TP inside the OPTIONS section.
    bool tagNext = false;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(".SH")) {
            // Each section heading decides anew, so the first one after OPTIONS ends the search.
            // The heading must match exactly.
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (inOptions && tagNext) {
            // The tag of a .TP paragraph, roff's escaped "\-" as "-", fonts left out.
            std::string tag;
            // Takes the roff markup off, character by character: "\fB\-o\fR" becomes "-o".
            for (size_t i = 0; i < line.size(); ++i) {
                if (line.compare(i, 2, "\\-") == 0) {
                    tag.push_back('-');
                    // The escape is two characters long; the loop's own step takes the first and
                    // this one the second.
                    ++i;
                } else if (line.compare(i, 2, "\\f") == 0) {
                    // Skips the backslash, the f and the font's letter, three characters together
                    // with the loop's step.
                    i += 2;
                } else if (line[i] != '"') {
                    tag.push_back(line[i]);
                }
            }
            // The blank and the line break keep the tags apart, so that a name at the start of one
            // is seen as the start of a word by OptionsIn.
            tagLines += " " + tag + "\n";
        }
        // Set after the tag has been handled, so the .TP line itself is not read as a tag, and
        // cleared by the line after it, so the description is not read either.
        tagNext = inOptions && line == ".TP";
    }
    std::set<std::string> described = OptionsIn(tagLines);
    described.erase("--"); // the end of the options
    // The collected lines are printed on failure, since the sets alone do not show which paragraph
    // a wrong name came from.
    EXPECT_EQ(described, TableNames()) << tagLines;
}

// The number comes from the version header, so a new version needs no change here. What the test
// fixes is the text around it: the program's name, the brackets and a single line break at the
// end.
TEST(VersionText, NamesTheProgramAndVersionAsPlkwDoes) {
    EXPECT_EQ(VersionText(), std::string("plkc (Pagelark ") + PAGELARK_VERSION_SHORT + ")\n");
}

} // namespace
