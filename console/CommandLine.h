// CommandLine.h - plkc's command line: its forms, its options and their values.
#pragma once

#include "PageOrder.h"
#include "PdfOptions.h"

#include <span>
#include <string>
#include <vector>

// What a command line asks plkc to do.
enum class TCommandForm {
    Folder,  // FOLDER MASK TARGET: the three-argument form (also with options)
    Files,   // -o TARGET [FILE|FOLDER]... [--from-file=LIST]: the entries in the order given
    Help,    // -h, --help: the usage text
    Version, // --version
    Refused, // a wrong option or value: Error says which
};

struct TCommandLine {
    TCommandForm Form = TCommandForm::Folder;
    TPdfOptions Options;
    TSortOrder Sort = TSortOrder::Name;
    bool Quiet = false;
    // The arguments that are no options: FOLDER MASK TARGET (any count; the three-argument
    // form's own checks judge it), or the entries of the file form.
    std::vector<std::string> Names;
    std::string Target; // -o TARGET; "-" is standard output
    bool HasFromFile = false;
    std::string FromFile;       // --from-file=LIST; "-" is standard input
    bool NullSeparated = false; // --null: LIST's names end with a NUL byte, not a line break
    std::string Error;          // Refused: the one line that names what is wrong, without "\n"
};

// Parses the arguments (without the program's name) with getopt_long, options and names in
// any order, "--" ending the options. Without -o the names are the three-argument form's
// (with no argument at all too: the banner); with -o they are entries. Never prints.
// Errors, each refusing the whole line: an unknown or ambiguous option, a missing or
// unexpected value, a value out of range, --imgsize with --pagesize, --fit or --border
// without --pagesize, a border that leaves no room on the paper, --from-file without -o,
// --null without --from-file.
[[nodiscard]] TCommandLine ParseCommandLine(std::span<const std::string> arguments);

// The text of --help: at most 80 columns a line.
std::string HelpText();

// The line of --version: "plkc (Pagelark 1.0)", as plkw names itself.
std::string VersionText();
