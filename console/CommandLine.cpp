// CommandLine.cpp - plkc's command line: its forms, its options and their values.
#include "CommandLine.h"

#include "PagelarkVersion.h"

#include <algorithm>
#include <cctype>
#include <getopt.h>
#include <optional>
#include <string_view>

namespace {

// Values of the options that have no short name.
enum : int {
    FromFileOption = 256,
    SortOption,
    IccOption,
    TitleOption,
    AuthorOption,
    SubjectOption,
    KeywordsOption,
    CreationDateOption,
    StripOption,
    PdfAOption,
    BookmarksOption,
    ShowBookmarksOption,
    PageLabelsOption,
    LabelPrefixOption,
    LabelStartOption,
};

using enum TOptionGroup;

constexpr TOptionSpec Options[] = {
    {"output", 'o', "TARGET", "write the PDF to TARGET; - is standard output", InputOutput,
     TValueKind::Files},
    {"from-file", FromFileOption, "LIST",
     "read more entries from LIST, one a line; - is\nstandard input; lists are read in the order "
     "given",
     InputOutput, TValueKind::Files},
    {"null", '0', "", "the names in LIST end with a NUL byte (find -print0)", InputOutput},
    {"sort", SortOption, "ORDER",
     "order of a folder's files: name (the default),\nnatural (as ls -v: page2 before page10), "
     "none\n(as listed)",
     InputOutput, TValueKind::Words, "name natural none"},
    {"quiet", 'q', "", "print nothing but failures", InputOutput},
    {"auto-orient", 'a', "", "turn each page upright by its EXIF orientation", Pages},
    {"pagesize", 'S', "PAPER",
     "A3, A4, A5, Letter, Legal, or WxH with a unit of mm,\ncm, in or pt (210x297mm); the "
     "picture is centred",
     Pages, TValueKind::Words, "A3 A4 A5 Letter Legal",
     "WxH with a unit of mm, cm, in or pt ('210x297mm')", /*WordsInAnyCase=*/true},
    {"imgsize", 's', "SIZE",
     "pixels (one pixel per point, the default),\nresolution (the JPEG's own), or Ndpi (300dpi)",
     Pages, TValueKind::Words, "pixels resolution 72dpi 150dpi 300dpi 600dpi",
     "a resolution from 1 to 1000000 dots per inch ('300dpi')"},
    {"fit", 'f', "FIT",
     "on a paper: into (whole picture, the default) or fill\n(the paper covered, the picture cut)",
     Pages, TValueKind::Words, "into fill"},
    {"border", 'b', "LENGTH", "on a paper: margin on every side (10mm, 0.5in)", Pages,
     TValueKind::Text},
    {"grey", 'g', "", "accept greyscale JPEG files", Pages},
    {"gray", 'g', "", "", Pages},
    {"icc", IccOption, "", "keep the colour profiles embedded in the JPEG files", Pages},
    {"strip", StripOption, "",
     "leave out camera data (EXIF with GPS and serial\nnumbers, XMP, IPTC, comments) and attached "
     "videos\nor pictures; the picture's own bytes stay unchanged",
     Pages},
    {"pdfa", PdfAOption, "",
     "write PDF/A-2b for archiving (JPEGs unchanged; a CMYK\nJPEG needs its own colour profile)",
     Pages},
    {"bookmarks", BookmarksOption, "KIND",
     "file: a bookmark for each file, titled by its name;\nnone (the default)", Pages,
     TValueKind::Words, "file none"},
    {"show-bookmarks", ShowBookmarksOption, "", "open the document with its bookmarks shown",
     Pages},
    {"page-labels", PageLabelsOption, "STYLE",
     "number the pages decimal (1, 2), roman (i, ii), Roman\n(I, II), letters (a, b), "
     "Letters (A, B), or file:\neach page by its file's name",
     Pages, TValueKind::Words, "decimal roman Roman letters Letters file"},
    {"label-prefix", LabelPrefixOption, "TEXT", "put TEXT before each page number", Pages,
     TValueKind::Text},
    {"label-start", LabelStartOption, "N", "number the first page N (default 1)", Pages,
     TValueKind::Text},
    {"title", TitleOption, "TEXT", "the document's title", Information, TValueKind::Text},
    {"author", AuthorOption, "TEXT", "its author", Information, TValueKind::Text},
    {"subject", SubjectOption, "TEXT", "its subject", Information, TValueKind::Text},
    {"keywords", KeywordsOption, "TEXT", "its keywords", Information, TValueKind::Text},
    {"creationdate", CreationDateOption, "DATE",
     "YYYY-MM-DD[ HH:MM[:SS]], or exif: the first\npicture's EXIF date", Information,
     TValueKind::Words, "exif", "a date YYYY-MM-DD[ HH:MM[:SS]] ('2024-05-06 07:08')"},
    {"help", 'h', "", "display this help and exit", Program},
    {"version", 'V', "", "output version information and exit", Program},
};

// The table as getopt_long wants it, ending with a zero entry.
const std::vector<option>& LongOptions() {
    static const std::vector<option> options = [] {
        std::vector<option> list;
        for (const TOptionSpec& row : Options) {
            // The names are literals, so each ends with a NUL byte.
            list.push_back({row.Name.data(), row.Argument.empty() ? no_argument : required_argument,
                            nullptr, row.Value});
        }
        list.push_back({nullptr, 0, nullptr, 0});
        return list;
    }();
    return options;
}

// The short options for getopt_long. The leading '-' makes it hand over each name in its
// turn (as option 1), so options and names mix in any order whatever POSIXLY_CORRECT says;
// the ':' makes it answer ':' for a missing value, and opterr = 0 keeps its own messages
// away: every message is plkc's own, one line.
const std::string& ShortOptions() {
    static const std::string letters = [] {
        std::string text = "-:";
        for (const TOptionSpec& row : Options) {
            if (row.Value < 256 && text.find(static_cast<char>(row.Value)) == std::string::npos) {
                text.push_back(static_cast<char>(row.Value));
                if (!row.Argument.empty()) {
                    text.push_back(':');
                }
            }
        }
        return text;
    }();
    return letters;
}

// The long name of an option value, as messages name it ("--pagesize").
std::string LongName(int value) {
    for (const option& o : LongOptions()) {
        if (o.name != nullptr && o.val == value) {
            return std::string("--") + o.name;
        }
    }
    return "--";
}

// The line that refuses an option's value, with the reason when one is known:
// "plkc: invalid argument '2x100pt' for '--pagesize': the paper's sides must be at least 3
// points".
std::string InvalidValue(std::string_view value, int option, std::string_view why = {}) {
    std::string line =
        "plkc: invalid argument '" + std::string(value) + "' for '" + LongName(option) + "'";
    if (!why.empty()) {
        line += ": ";
        line += why;
    }
    return line;
}

// The option as it was written, up to any "=": "--pag" of "--pag=A4".
std::string WrittenName(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

// The options that `argument` ("--p=x") may mean when it is the beginning of more than one,
// as getopt_long names them: the first that begins with it, then each other that is not the
// same option as that first (--grey and --gray are one), in the table's order. Empty when it
// names one option exactly, or only one.
std::vector<std::string_view> Candidates(std::string_view argument) {
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    const option* first = nullptr;
    std::vector<std::string_view> candidates;
    for (const option& o : LongOptions()) {
        if (o.name == nullptr || !std::string_view(o.name).starts_with(name)) {
            continue;
        }
        if (std::string_view(o.name) == name) {
            return {};
        }
        if (first == nullptr) {
            first = &o;
            candidates.emplace_back(o.name);
        } else if (o.val != first->val || o.has_arg != first->has_arg) {
            candidates.emplace_back(o.name);
        }
    }
    if (candidates.size() < 2) {
        candidates.clear();
    }
    return candidates;
}

bool KnownOption(int value) {
    for (const option& o : LongOptions()) {
        if (o.name != nullptr && o.val == value) {
            return true;
        }
    }
    return false;
}

// The words that an option's value may be, and the other form it takes besides them.
struct TValueWords {
    std::vector<std::string_view> Words;
    bool AnyCase = false;   // the words are read in any case (paper names)
    std::string_view Other; // the other form, as the list of valid values tells it; or none
};

// The words of an option whose value is one of them (or of another form), from the table;
// no words for the other options.
TValueWords WordsOf(int option) {
    TValueWords words;
    for (const TOptionSpec& row : Options) {
        if (row.Value != option || row.Kind != TValueKind::Words) {
            continue;
        }
        for (size_t at = 0; at < row.Words.size();) {
            const size_t end = std::min(row.Words.find(' ', at), row.Words.size());
            const std::string_view word = row.Words.substr(at, end - at);
            if (std::isalpha(static_cast<unsigned char>(word.front())) != 0) {
                words.Words.push_back(word);
            }
            at = end + 1;
        }
        words.AnyCase = row.WordsInAnyCase;
        words.Other = row.OtherForm;
    }
    return words;
}

enum class TWordMatch { One, Several, None };

// The word that `value` names, exactly or by a unique beginning, as coreutils' argmatch
// takes it: an exact word wins over the longer words it begins ("none" is not ambiguous with
// a longer "nonexistent"); an empty value is the beginning of every word.
TWordMatch MatchWord(std::string_view value, const TValueWords& words, std::string_view& word) {
    const auto fold = [&words](char c) {
        return words.AnyCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    };
    const auto begins = [&](std::string_view candidate) {
        return value.size() <= candidate.size() &&
               std::equal(value.begin(), value.end(), candidate.begin(),
                          [&](char a, char b) { return fold(a) == fold(b); });
    };
    size_t found = 0;
    for (const std::string_view candidate : words.Words) {
        if (begins(candidate)) {
            if (candidate.size() == value.size()) {
                word = candidate;
                return TWordMatch::One;
            }
            word = candidate;
            ++found;
        }
    }
    if (found == 1 && !value.empty()) {
        return TWordMatch::One;
    }
    return found > 1 ? TWordMatch::Several : TWordMatch::None;
}

// The lines that list an option's valid values, as coreutils' argmatch lists them.
std::string ValidValuesText(const TValueWords& words) {
    std::string text = "Valid arguments are:\n";
    for (const std::string_view word : words.Words) {
        text.append("  - '").append(word).append("'\n");
    }
    if (!words.Other.empty()) {
        text.append("  - ").append(words.Other).append("\n");
    }
    return text;
}

// The page options given, as written (the last of each).
struct TPageOptionsSeen {
    bool Fit = false;
    std::optional<std::string> PageSize;  // --pagesize
    std::optional<std::string> ImageSize; // --imgsize
    std::optional<std::string> Border;
    bool PageLabels = false;   // --page-labels
    bool LabelNumbers = false; // --label-prefix or --label-start
};

// A page label's first number: digits only, read by their value, from 1 to MaxLabelStart.
bool ParseLabelStart(std::string_view value, int64_t& start, std::string& why) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const size_t digits = value.find_first_not_of('0');
    const std::string_view number =
        digits == std::string_view::npos ? std::string_view("0") : value.substr(digits);
    // (Ten digits at most fit an int64_t whatever they are.)
    const int64_t read = number.size() > 10 ? 0 : std::stoll(std::string(number));
    if (read < 1 || read > MaxLabelStart) {
        why = "the first page number must be from 1 to 2147483647";
        return false;
    }
    start = read;
    return true;
}

// Takes the value of one option into `line`; false (with line.Error, and line.ValidValues
// for a value that is none of the option's) for a wrong one.
bool TakeValue(int option, std::string_view value, TCommandLine& line, TPageOptionsSeen& seen) {
    TPdfOptions& o = line.Options;
    // A value word, given whole or by a unique beginning; the other forms are read below.
    const TValueWords words = WordsOf(option);
    std::string_view word;
    const TWordMatch match = MatchWord(value, words, word);
    if (match == TWordMatch::Several) {
        line.Error =
            "plkc: ambiguous argument '" + std::string(value) + "' for '" + LongName(option) + "'";
        line.ValidValues = ValidValuesText(words);
        return false;
    }
    const bool isWord = match == TWordMatch::One;
    bool ok = true;
    std::string why; // why a well-formed value is out of range
    switch (option) {
    case 'o':
        ok = !value.empty();
        line.Target = value;
        break;
    case FromFileOption:
        ok = !value.empty();
        line.FromFiles.emplace_back(value);
        break;
    case SortOption:
        ok = isWord;
        line.Sort = word == "natural" ? TSortOrder::Natural
                    : word == "none"  ? TSortOrder::None
                                      : TSortOrder::Name;
        break;
    case 'S': {
        ok = ParsePaper(isWord ? word : value, o.PaperWidth, o.PaperHeight, &why);
        double width = 0;
        double height = 0;
        std::string unitWhy;
        // Sides written without their unit: the same text read in points would be a paper.
        if (!ok && why.empty() &&
            (ParsePaper(std::string(value) + "pt", width, height, &unitWhy) || !unitWhy.empty())) {
            why = "the paper's sides need a unit of mm, cm, in or pt, as in 8.5x11in";
        }
        o.PageSize = TPageSize::Paper;
        seen.PageSize = value;
        break;
    }
    case 's':
        seen.ImageSize = value;
        if (word == "pixels") {
            o.PageSize = TPageSize::Pixels;
        } else if (word == "resolution") {
            o.PageSize = TPageSize::Resolution;
        } else {
            ok = ParseDpi(value, o.Dpi, &why);
            o.PageSize = TPageSize::Dpi;
        }
        break;
    case 'f':
        seen.Fit = true;
        ok = isWord;
        o.Fit = word == "fill" ? TFit::Fill : TFit::Whole;
        break;
    case 'b': {
        ok = ParseLength(value, o.Margin);
        double points = 0;
        // A length written without its unit: the same text read in points would be one.
        if (!ok && ParseLength(std::string(value) + "pt", points)) {
            why = "the border needs a unit of mm, cm, in or pt, as in 10mm (only 0 goes "
                  "without)";
        }
        seen.Border = value;
        break;
    }
    case BookmarksOption:
        ok = isWord;
        o.Bookmarks = word == "file" ? TBookmarks::File : TBookmarks::None;
        break;
    case PageLabelsOption:
        ok = isWord;
        o.PageLabels = word == "roman"     ? TPageLabels::Roman
                       : word == "Roman"   ? TPageLabels::UpperRoman
                       : word == "letters" ? TPageLabels::Letters
                       : word == "Letters" ? TPageLabels::UpperLetters
                       : word == "file"    ? TPageLabels::File
                                           : TPageLabels::Decimal;
        seen.PageLabels = true;
        break;
    case LabelPrefixOption:
        o.LabelPrefix = value;
        seen.LabelNumbers = true;
        break;
    case LabelStartOption:
        ok = ParseLabelStart(value, o.LabelStart, why);
        seen.LabelNumbers = true;
        break;
    case TitleOption:
        o.Title = value;
        break;
    case AuthorOption:
        o.Author = value;
        break;
    case SubjectOption:
        o.Subject = value;
        break;
    case KeywordsOption:
        o.Keywords = value;
        break;
    case CreationDateOption: {
        std::string pdfDate;
        o.DateFromExif = isWord;
        o.CreationDate = isWord ? std::string() : std::string(value);
        ok = isWord || ParseDate(value, pdfDate, &why);
        break;
    }
    default:
        break;
    }
    if (!ok) {
        line.Error = InvalidValue(value, option, why);
        // A value that is no form of the option's at all: what it takes.
        if (why.empty() && !words.Words.empty()) {
            line.ValidValues = ValidValuesText(words);
        }
    }
    return ok;
}

// The core's rules between the page options, with the option to blame: the border when the
// options hold without it, else the page size that was given.
std::string BrokenRule(const TPdfOptions& options, const TPageOptionsSeen& seen) {
    const std::string why = CheckPdfOptions(options);
    if (why.empty()) {
        return {};
    }
    TPdfOptions withoutBorder = options;
    withoutBorder.Margin = 0;
    if (seen.Border && CheckPdfOptions(withoutBorder).empty()) {
        return InvalidValue(*seen.Border, 'b', why);
    }
    if (seen.PageSize) {
        return InvalidValue(*seen.PageSize, 'S', why);
    }
    if (seen.ImageSize) {
        return InvalidValue(*seen.ImageSize, 's', why);
    }
    return "plkc: " + why;
}

// The checks between options, once all are read.
std::string Conflict(const TCommandLine& line, const TPageOptionsSeen& seen) {
    if (seen.PageSize && seen.ImageSize) {
        return "plkc: options '--imgsize' and '--pagesize' cannot be used together";
    }
    if (seen.Fit && !seen.PageSize) {
        return "plkc: option '--fit' needs '--pagesize'";
    }
    if (seen.Border && !seen.PageSize) {
        return "plkc: option '--border' needs '--pagesize'";
    }
    if (line.Options.ShowBookmarks && line.Options.Bookmarks == TBookmarks::None) {
        return "plkc: option '--show-bookmarks' needs '--bookmarks=file'";
    }
    if (std::string rule = BrokenRule(line.Options, seen); !rule.empty()) {
        return rule;
    }
    if (!line.FromFiles.empty() && line.Target.empty()) {
        return "plkc: option '--from-file' needs '--output'";
    }
    if (line.NullSeparated && line.FromFiles.empty()) {
        return "plkc: option '--null' needs '--from-file'";
    }
    // An empty name would be listed as a blank line and then name no file.
    if (!line.Target.empty() && std::any_of(line.Names.begin(), line.Names.end(),
                                            [](const std::string& name) { return name.empty(); })) {
        return "plkc: invalid empty name '': give a FILE or FOLDER";
    }
    return {};
}

} // namespace

TCommandLine ParseCommandLine(std::span<const std::string> arguments) {
    TCommandLine line;
    // getopt_long wants writable C strings; argv[0] is the program's name.
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.emplace_back("plkc");
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& copy : copies) {
        argv.push_back(copy.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    TPageOptionsSeen seen;
    opterr = 0;
    optind = 0; // glibc: start afresh, also after an earlier parse
    for (;;) {
        const int c =
            getopt_long(argc, argv.data(), ShortOptions().c_str(), LongOptions().data(), nullptr);
        if (c == -1) {
            break;
        }
        const std::string_view written = argv[optind - 1];
        const bool isLong = written.starts_with("--");
        switch (c) {
        case '?':
            line.Form = TCommandForm::Refused;
            if (optopt != 0 && KnownOption(optopt)) {
                line.Error =
                    "plkc: option '" + WrittenName(written) + "' doesn't allow an argument";
            } else if (optopt != 0) {
                line.Error =
                    std::string("plkc: invalid option -- '") + static_cast<char>(optopt) + "'";
            } else if (const auto candidates = Candidates(written); !candidates.empty()) {
                line.Error =
                    "plkc: option '" + WrittenName(written) + "' is ambiguous; possibilities:";
                for (const std::string_view candidate : candidates) {
                    line.Error.append(" '--").append(candidate).append("'");
                }
            } else {
                line.Error = "plkc: unrecognized option '" + std::string(written) + "'";
            }
            return line;
        case ':':
            line.Form = TCommandForm::Refused;
            line.Error = isLong ? "plkc: option '" + WrittenName(written) + "' requires an argument"
                                : std::string("plkc: option requires an argument -- '") +
                                      static_cast<char>(optopt) + "'";
            return line;
        case 'h':
            line.Form = TCommandForm::Help;
            return line;
        case 'V':
            line.Form = TCommandForm::Version;
            return line;
        case 1:
            line.Names.emplace_back(optarg);
            break;
        case '0':
            line.NullSeparated = true;
            break;
        case 'a':
            line.Options.AutoOrient = true;
            break;
        case 'g':
            line.Options.AcceptGrey = true;
            break;
        case IccOption:
            line.Options.ColourProfiles = true;
            break;
        case StripOption:
            line.Options.Strip = true;
            break;
        case PdfAOption:
            line.Options.PdfA = true;
            break;
        case ShowBookmarksOption:
            line.Options.ShowBookmarks = true;
            break;
        case 'q':
            line.Quiet = true;
            break;
        default:
            if (!TakeValue(c, optarg, line, seen)) {
                line.Form = TCommandForm::Refused;
                return line;
            }
            break;
        }
    }
    // The names after "--".
    for (int i = optind; i < argc; ++i) {
        line.Names.emplace_back(argv[static_cast<size_t>(i)]);
    }
    // A prefix or a first number alone numbers the pages in decimal.
    if (seen.LabelNumbers && !seen.PageLabels) {
        line.Options.PageLabels = TPageLabels::Decimal;
    }
    line.Error = Conflict(line, seen);
    if (!line.Error.empty()) {
        line.Form = TCommandForm::Refused;
    } else {
        line.Form = line.Target.empty() ? TCommandForm::Folder : TCommandForm::Files;
        // The file form takes PNG and GIF pictures too; the three-argument form JPEGs only.
        line.Options.AnyFormat = line.Form == TCommandForm::Files;
    }
    return line;
}

std::span<const TOptionSpec> PlkcOptions() {
    return Options;
}

std::string HelpText() {
    constexpr size_t TextColumn = 25; // where the text of an option begins
    constexpr std::string_view Headings[] = {
        "Input and output:", "Pages:", "Document information:", ""};
    std::string text =
        "Usage: plkc [OPTION]... -o TARGET FILE|FOLDER...\n"
        "  or:  plkc [OPTION]... -o TARGET --from-file=LIST\n"
        "  or:  plkc [OPTION]... FOLDER MASK TARGET\n"
        "Put JPEG files into one PDF document, one image per page, each file's bytes\n"
        "copied unchanged.\n"
        "\n"
        "With -o, the FILEs (JPEG or PNG) become pages in the order given; a FOLDER gives\n"
        "its .jpg, .jpeg and .png files, sorted. A PNG's pixel data is copied\n"
        "where PDF can hold it, else compressed again without loss, and said so.\n"
        "Without -o, the entries of FOLDER whose names match MASK (* and ?, case\n"
        "ignored) become the pages, sorted; they must be JPEG files.\n";
    const std::span<const TOptionSpec> options = PlkcOptions();
    for (size_t k = 0; k < options.size(); ++k) {
        const TOptionSpec& row = options[k];
        if (row.Help.empty()) {
            continue; // listed beside the option before
        }
        if (k == 0 || options[k - 1].Group != row.Group) {
            text += "\n";
            if (!Headings[static_cast<size_t>(row.Group)].empty()) {
                text.append(Headings[static_cast<size_t>(row.Group)]).push_back('\n');
            }
        }
        std::string names = row.Value < 256
                                ? std::string("  -") + static_cast<char>(row.Value) + ", "
                                : std::string("      ");
        names.append("--").append(row.Name);
        if (!row.Argument.empty()) {
            names.append("=").append(row.Argument);
        }
        for (size_t alias = k + 1; alias < options.size() && options[alias].Help.empty(); ++alias) {
            names.append(", --").append(options[alias].Name);
        }
        text += names;
        text.append(names.size() + 2 > TextColumn ? 2 : TextColumn - names.size(), ' ');
        // Further lines of the text stand two columns further in.
        for (size_t at = 0;;) {
            const size_t end = row.Help.find('\n', at);
            text.append(row.Help.substr(at, end - at)).push_back('\n');
            if (end == std::string_view::npos) {
                break;
            }
            text.append(TextColumn + 2, ' ');
            at = end + 1;
        }
    }
    text += "\n"
            "Numbers: . or , as decimal mark (8,5x11in), no exponents; A4, mm, dpi: any case\n"
            "Exit status: 0 written, 1 not written, 2 wrong arguments.\n"
            "See plkc(1) for the messages, the order of pages and examples.\n";
    return text;
}

std::string VersionText() {
    return "plkc (Pagelark " PAGELARK_VERSION_SHORT ")\n";
}
