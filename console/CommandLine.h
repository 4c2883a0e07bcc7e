// CommandLine.h - plkc's command line: its forms, its options and their values.
#pragma once

#include "PageOrder.h"
#include "PdfOptions.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a command line asks plkc to do.
enum class TCommandForm {
    Folder,  // FOLDER MASK TARGET: the three-argument form (also with options)
    Files,   // -o TARGET [FILE|FOLDER]... [--from-file=LIST]...: the entries in the order given
    Help,    // -h, --help: the usage text
    Version, // --version
    Refused, // a wrong option or value: Error says which
};

// The one record of a command line, which the whole run reads.
struct TCommandLine {
    TCommandForm Form = TCommandForm::Folder;
    TPdfOptions Options;
    TSortOrder Sort = TSortOrder::Name;
    bool Quiet = false; // nothing on standard output; failures on standard error
    // The arguments that are no options: FOLDER MASK TARGET (any count; the three-argument
    // form's own checks judge it), or the entries of the file form.
    std::vector<std::string> Names;
    std::string Target;                 // -o TARGET; "-" is standard output
    std::vector<std::string> FromFiles; // each --from-file=LIST in the order given; "-" is stdin
    bool NullSeparated = false;         // --null: the names of a LIST end with a NUL byte
    std::string Error;                  // Refused: the one line that names what is wrong
    // Refused for a value that is none of those an option takes, or the beginning of more
    // than one: the lines that list them after Error, as coreutils lists them
    // ("Valid arguments are:", then "  - 'name'" a line), each ending with "\n".
    std::string ValidValues;
};

// Where an option's values come from, for the completion.
enum class TValueKind {
    None,  // no value
    Text,  // free text: nothing is offered
    Files, // a file name
    Words, // one of TOptionSpec::Words (or any other value the parser takes)
};

// The part of --help an option is listed in.
enum class TOptionGroup {
    InputOutput,
    Pages,
    Information,
    Program,
};

// One option of plkc. The parser, --help, the bash completion and plkc(1) all follow the
// table of these; a test compares the last two with it.
struct TOptionSpec {
    std::string_view Name;     // the long name, without "--"
    int Value;                 // the short name when below 256, else a number of its own
    std::string_view Argument; // the value's name in --help ("TARGET"); empty for none
    // Its text in --help; "\n" begins a further line. Empty for a second name of the option
    // before (--gray), which --help lists beside the first.
    std::string_view Help;
    TOptionGroup Group;
    TValueKind Kind = TValueKind::None;
    std::string_view Words = {}; // TValueKind::Words: what the completion offers, blank-separated
    // TValueKind::Words: the value's words are those of Words that begin with a letter (the
    // others are examples of OtherForm), each taken whole or by any unique beginning, in any
    // case when WordsInAnyCase. OtherForm is what else the value may be, as a refused value's
    // list of valid ones tells it ("WxH with a unit of ..."); empty when the words are all.
    std::string_view OtherForm = {};
    bool WordsInAnyCase = false;
};

// plkc's options, in the order of --help.
std::span<const TOptionSpec> PlkcOptions();

// Parses the arguments (without the program's name) with getopt_long, options and names in
// any order, "--" ending the options. Without -o the names are the three-argument form's
// (with no argument at all too: the banner); with -o they are entries. Never prints.
// A value word (--sort's name, natural, none; --fit's into, fill; --imgsize's pixels,
// resolution; --pagesize's paper names, in any case; --creationdate's exif) may be shortened
// to any unique beginning, as coreutils takes them: --sort=nat is natural.
// Errors, each refusing the whole line: an unknown option, an ambiguous one (naming the
// options it may be: "plkc: option '--p' is ambiguous; possibilities: '--pagesize'
// '--pdfa'"), a missing or unexpected value, a value that is none of those the option takes
// or the beginning of several ("plkc: invalid argument 'date' for '--sort'", "plkc: ambiguous
// argument 'n' for '--sort'", with ValidValues listing them), a value out of range with the
// reason the parser gives (a paper side or a resolution beyond its limits: "...for
// '--pagesize': the paper's sides must be at least 3 points"; a paper or border without its
// unit; a date that the calendar does not have: "...: there is no 29 February in 2023"),
// --imgsize with --pagesize, --fit or --border without --pagesize, page options that break a
// rule of CheckPdfOptions (named by the option to blame and the rule's reason: a border
// leaving less than 1 point for the picture), --from-file without -o, --null without
// --from-file, an empty name in the file form.
[[nodiscard]] TCommandLine ParseCommandLine(std::span<const std::string> arguments);

// The text of --help, made from PlkcOptions(): at most 80 columns a line.
std::string HelpText();

// The line of --version: "plkc (Pagelark 1.0)", as plkw names itself.
std::string VersionText();

// The line after every refused command line: "Try 'plkc --help'."
constexpr char TryHelpLine[] = "Try 'plkc --help'.";
