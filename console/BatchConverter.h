// BatchConverter.h - the steps of plkc: argument check, folder scan, conversion.
#pragma once

#include "CommandLine.h"
#include "PageOrder.h"
#include "PdfOptions.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Exit codes of plkc.
constexpr int ExitDone = 0;         // PDF written, or the usage banner shown
constexpr int ExitFailed = 1;       // the writer failed or rejected an entry; unhandled error
constexpr int ExitBadArguments = 2; // an argument error line was printed

struct TRunState {
    bool ArgumentsValid = false;
    std::string FolderPath; // argument 1, stored only when every check passed
    std::string Mask;       // argument 2
    std::string TargetPdf;  // argument 3, or the file form's -o TARGET ("-": standard output)
    // The options, for both forms.
    TPdfOptions Options;
    TSortOrder Sort = TSortOrder::Name;
    bool Quiet = false; // nothing on standard output; failures on standard error
    // The file form: the named files and folders, then the names that List gives.
    bool FileForm = false;
    std::vector<std::string> Entries;
    int ListFd = -1;      // --from-file, open for reading (standard input: 0); -1: none
    std::string ListName; // as given ("-" for standard input)
    bool NullSeparated = false;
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

// Checks the arguments (without the program's name). Prints the banner or at most one
// error line to `out`; on success stores the three arguments in `state`. The checks, in
// order: the argument count, the folder exists ("Error, images folder does not exists"),
// the folder can be listed ("Error, images folder can not be read"), the target's
// directory exists ("Error, Output directory does not exists").
void CheckArguments(std::span<const std::string> arguments, TRunState& state, std::ostream& out);

// Checks the file form (-o TARGET [FILE|FOLDER]... [--from-file=LIST]) and fills `state`
// (opening LIST). Prints at most one line, exit code ExitBadArguments then: on `report`, no
// entry and no list ("Error, Not enough parameters"), TARGET "-" while standard output is a
// terminal ("plkc: standard output is a terminal; ..."), the target's directory missing
// ("Error, Output directory does not exists"); on console.Err, LIST cannot be opened
// ("plkc: LIST: why").
// Returns ExitDone when the run may go on.
int CheckFileForm(const TCommandLine& line, TRunState& state, const TConsole& console,
                  std::ostream& report);

// Directory part of a path: everything before its last "/", keeping a lone leading "/"
// ("/a.pdf" gives "/", "a/b.pdf" gives "a", "a.pdf" gives "").
std::string DirectoryPart(const std::string& path);

// True when `name` matches `mask` ("*" any run, "?" one character), ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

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

// Why the writer rejected the entry at `path`, looked at again after the writer returned,
// from what the file layer's open for reading answers: "cannot be opened", "not a regular
// file", "locked by another run", "not a baseline or progressive JPEG with 3 or 4
// components", or "changed while plkc was running" when it now passes (or, with
// `knownRegular`, a link now stands where the listing saw a regular file). Opens nothing
// but a regular file, and never blocks.
std::string RejectionReason(const std::string& path, bool knownRegular = false,
                            bool acceptGrey = false);

// When state.ArgumentsValid: prints "Processing...", gathers the entries (the folder's
// matching ones, or the file form's named files, folders and list), prints the list and an
// empty line, writes the PDF (showing progress when console.ErrIsTerminal) and prints the
// result line (its target through ShownOnTerminal when the stream is a terminal). These
// lines go to console.Out, or to console.Err when the document goes to standard output
// (target "-"); with state.Quiet only a failure's result line is printed, on console.Err.
// After a failure's result line, console.Err says why as "plkc: NAME: TEXT" (Describe of
// the core's outcome), NAME being the entry that was rejected or whose copy failed, else
// the target ("standard output" for "-"); unless state.Quiet, an entry that the writer
// placed not quite as the options asked is named there too ("plkc: NAME: invalid EXIF
// orientation; ...").
// Returns the exit code: ExitDone for a written PDF, ExitFailed for any other result, and
// ExitBadArguments, after "Error, images folder can not be read" (and the folder's name on
// console.Err in the file form), when a folder could not be listed, or after "plkc: LIST:
// why" when the list could not be read; then nothing is written.
int RunConversion(const TRunState& state, TConsole& console);

// The whole program: the command line (ParseCommandLine), the steps above and the exit
// code. Without arguments: the banner. A refused command line: its line and "Try 'plkc
// --help'." on console.Err, ExitBadArguments. --help and --version print to console.Out.
// Output errors escape as exceptions (the streams' exception masks decide).
int RunPlkc(std::span<const std::string> arguments, TConsole& console);
