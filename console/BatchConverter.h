// BatchConverter.h - the steps of plkc: argument check, folder scan, conversion.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// Exit codes of plkc.
constexpr int ExitDone = 0;         // PDF written, or the usage banner shown
constexpr int ExitFailed = 1;       // the writer failed or rejected an entry; unhandled error
constexpr int ExitBadArguments = 2; // an argument error line was printed

struct TRunState {
    bool ArgumentsValid = false;
    std::string FolderPath; // argument 1, stored only when every check passed
    std::string Mask;       // argument 2
    std::string TargetPdf;  // argument 3
};

// Checks the arguments (without the program's name). Prints the banner or at most one
// error line to `out`; on success stores the three arguments in `state`.
void CheckArguments(std::span<const std::string> arguments, TRunState& state, std::ostream& out);

// Directory part of a path: everything before its last "/", keeping a lone leading "/"
// ("/a.pdf" gives "/", "a/b.pdf" gives "a", "a.pdf" gives "").
std::string DirectoryPart(const std::string& path);

// True when `name` matches `mask` ("*" any run, "?" one character), ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Fills `list` with folder + "/" + name for every entry of `folder` whose name matches
// `mask`, "." and ".." and sub-directories included, ordered by name compared without
// regard to case (ties by bytes). An unreadable folder leaves the list empty.
void CollectMatchingFiles(const std::string& folder, const std::string& mask,
                          std::vector<std::string>& list);

// When state.ArgumentsValid: scans, prints "Processing...", the list and an empty line,
// writes the PDF and prints the result line. Returns the writer's result code, or
// PdfWritten when there was nothing to do.
int32_t RunConversion(const TRunState& state, std::ostream& out);

// The whole program: the steps above and the exit code. Output errors escape as
// exceptions (out's exception mask decides).
int RunPlkc(std::span<const std::string> arguments, std::ostream& out);
