// BatchConverter.h - the steps of plkc: argument check, folder scan, conversion.
#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "PageOrder.h"
#include "PdfOptions.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lists of --from-file, open for reading in the order given. Each list plkc opened is
// closed when this ends; standard input stays open.
class TOpenLists {
  public:
    struct TList {
        std::string Name; // as given ("-" for standard input)
        int Fd = -1;
    };
    TOpenLists() = default;
    TOpenLists(const TOpenLists&) = delete;
    TOpenLists& operator=(const TOpenLists&) = delete;
    ~TOpenLists();
    // Opens LIST ("-": standard input); false, with errno, when it cannot be opened.
    [[nodiscard]] bool Open(const std::string& name);
    std::span<const TList> Lists() const { return lists; }

  private:
    std::vector<TList> lists;
};

// Where plkc writes, and what it knows of the two streams.
struct TConsole {
    std::ostream& Out;          // standard output: the banner, the list and every result line
    std::ostream& Err;          // standard error: why an entry was rejected, the progress line
    bool OutIsTerminal = false; // listed names go to Out through ShownOnTerminal
    bool ErrIsTerminal = false; // names go to Err through ShownOnTerminal; progress is shown
    // Width of the terminal on Err in columns, asked before each progress line; 0 if unknown.
    std::function<int()> ErrColumns = [] { return 0; };
    // The descriptor behind Out, for the document when the target is "-".
    int OutFd = 1;
};

// Checks the three-argument form's names (FOLDER MASK TARGET). Without names: prints the
// banner and a line on the other forms, and answers false. Else prints at most one error
// line to `out` and answers false then; the checks, in order: the argument count, the
// folder exists ("Error, images folder does not exists"), the folder can be listed ("Error,
// images folder can not be read"), the target's directory exists ("Error, Output directory
// does not exists"). After a folder or directory line, console.Err gets "plkc: NAME: why".
[[nodiscard]] bool CheckArguments(std::span<const std::string> names, std::ostream& out,
                                  const TConsole& console);

// Checks the file form (-o TARGET [FILE|FOLDER]... [--from-file=LIST]...) and opens its lists
// into `lists`. Prints at most one line, exit code ExitBadArguments then: on `report`, no
// entry and no list ("Error, Not enough parameters", and "Try 'plkc --help'." on
// console.Err), the target's directory missing ("Error, Output directory does not exists",
// and "plkc: DIRECTORY: why" on console.Err); on console.Err, TARGET "-" while standard
// output is a terminal ("plkc: standard output is a terminal; ..."), and the same for a
// TARGET path that opens that terminal (`/dev/stdout`; another terminal: "plkc: TARGET: is
// a terminal; ..."), a LIST that cannot be opened ("plkc: LIST: why"). Returns ExitDone when
// the run may go on.
int CheckFileForm(const TCommandLine& line, TOpenLists& lists, const TConsole& console,
                  std::ostream& report);

// Directory part of a path: everything before its last "/", keeping a lone leading "/"
// ("/a.pdf" gives "/", "a/b.pdf" gives "a", "a.pdf" gives "").
std::string DirectoryPart(const std::string& path);

// Fills `list` with folder + "/" + name for every entry of `folder` whose name matches
// `mask`, "." and ".." and sub-directories included, in page order (LessInPageOrder).
// False, with the list empty, when the folder cannot be opened or read to its end.
[[nodiscard]] bool CollectMatchingFiles(const std::string& folder, const std::string& mask,
                                        std::vector<std::string>& list);

// `text` as plkc shows it on a terminal, so that a file name cannot drive the terminal,
// in the manner of `ls -b`: a backslash becomes "\\", and each byte of a control character
// becomes a backslash and three octal digits ("\012" for a line break). Control characters
// are the bytes 0x00 to 0x1F and 0x7F, the C1 controls U+0080 to U+009F written in UTF-8
// (C2 80 to C2 9F), and the bytes 0x80 to 0x9F that are not part of a UTF-8 sequence (C1
// controls of an 8-bit terminal). Every other byte, UTF-8 text included, is kept.
std::string ShownOnTerminal(std::string_view text);

// Runs a checked command line (CheckArguments or CheckFileForm passed) to its end.
// The three-argument form prints "Processing...", lists the folder's matching entries, prints
// the list and an empty line, writes the PDF and prints the result line; a mask that matches
// nothing still writes a document without pages, and (unless quiet) console.Err says
// "plkc: FOLDER: no entry matches the mask 'MASK'; the document has no pages". A folder
// that can no longer be listed gives "Error, images folder can not be read" and "plkc:
// FOLDER: why", ExitBadArguments.
// The file form first gathers its entries: the named files and folders, then the names of
// each list in turn. Nothing is printed or written, and console.Err gets one line, when a
// folder cannot be listed ("plkc: FOLDER: cannot be listed: why"), a list cannot be read
// ("plkc: LIST: why") or holds a NUL byte without `--null` (naming --null): ExitBadArguments;
// or when no entry is found ("plkc: no picture file was given or found ..."): ExitFailed. Then
// the lines of the three-argument form follow.
// The lines go to console.Out, or to console.Err when the document goes to standard output
// (target "-") or with line.Quiet, which prints only a failure's result line; the progress
// line shows when console.ErrIsTerminal and not quiet; names through ShownOnTerminal when
// the stream is a terminal. After a failure's result line, console.Err says why as "plkc:
// NAME: TEXT" (Describe of the core's outcome; for a greyscale JPEG also that -g accepts
// it), NAME being the entry that was rejected or whose copy failed, else the target
// ("standard output" for "-"); unless quiet, an entry that the writer placed not quite as
// the options asked is named there too ("plkc: NAME: invalid EXIF orientation; ...").
// Returns ExitDone for a written PDF, else ExitFailed (or ExitBadArguments, above).
int RunConversion(const TCommandLine& line, const TOpenLists& lists, TConsole& console);

// The whole program: the command line (ParseCommandLine), the steps above and the exit
// code. Without arguments: the banner. A refused command line: its line and TryHelpLine on
// console.Err, ExitBadArguments. --help and --version print to console.Out.
// Output errors escape as exceptions (the streams' exception masks decide).
int RunPlkc(std::span<const std::string> arguments, TConsole& console);
