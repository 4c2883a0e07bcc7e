// BatchConverter.cpp - the steps of plkc: argument check, folder scan, conversion.
#include "BatchConverter.h"

#include "ConsoleProgress.h"
#include "Conversion.h"
#include "FileIo.h"
#include "ImageList.h"
#include "PageList.h"
#include "PageOrder.h"
#include "ResultMessage.h"
#include "jpeg2pdf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char FolderUnreadable[] = "Error, images folder can not be read";

constexpr std::string_view Banner = "#########################################################\n"
                                    "#                                                       #\n"
                                    "# Generate a single PDF file from multiple JPG images   #\n"
                                    "# Usage: plkc [Folder_path] [Mask] [Target_PDF]         #\n"
                                    "# Example: plkc c:\\images *.jpg c:\\images\\filesinfo.pdf #\n"
                                    "# Mask extension must be jpg or jpeg !                  #\n"
                                    "#########################################################\n";

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the character starting name[i]: a whole UTF-8 sequence where one stands
// there, else a single byte.
size_t CharacterLength(std::string_view name, size_t i) {
    const auto lead = static_cast<unsigned char>(name[i]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > name.size()) {
        return 1;
    }
    for (size_t j = 1; j < length; ++j) {
        if ((static_cast<unsigned char>(name[i + j]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using TDirectory = std::unique_ptr<DIR, int (*)(DIR*)>;

TDirectory OpenDirectory(const std::string& path) {
    return {::opendir(path.c_str()), ::closedir};
}

// The next entry of `directory`; nullptr at the end and on a failure, which `failed` tells.
const dirent* NextEntry(DIR* directory, bool& failed) {
    errno = 0;
    const dirent* entry = ::readdir(directory);
    failed = entry == nullptr && errno != 0;
    return entry;
}

// True when the folder can be opened and its first entry read.
bool CanList(const std::string& folder) {
    TDirectory directory = OpenDirectory(folder);
    if (!directory) {
        return false;
    }
    bool failed = false;
    (void)NextEntry(directory.get(), failed);
    return !failed;
}

// `name` as it goes to a stream: through ShownOnTerminal when the stream is a terminal,
// the shown form then held in `shown`; else unchanged.
std::string_view ShownName(std::string_view name, bool onTerminal, std::string& shown) {
    if (!onTerminal) {
        return name;
    }
    shown = ShownOnTerminal(name);
    return shown;
}

// "plkc: NAME: TEXT" on standard error, the name shown as that stream needs it.
void ReportOnName(const TConsole& console, std::string_view name, std::string_view text) {
    std::string shown;
    console.Err << "plkc: " << ShownName(name, console.ErrIsTerminal, shown) << ": " << text << '\n'
                << std::flush;
}

// The list as plkc prints it: every entry on its own line, then one empty line. Written
// in pieces of a fixed size, however long the list.
void PrintList(const TImageList& images, std::ostream& out, bool onTerminal) {
    constexpr size_t PieceSize = 64 * 1024;
    std::string piece;
    piece.reserve(PieceSize + 1);
    for (size_t k = 0; k < images.Count(); ++k) {
        std::string shown;
        const std::string_view line = ShownName(images.At(k), onTerminal, shown);
        if (piece.size() + line.size() + 1 > PieceSize) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
        piece.append(line).push_back('\n');
    }
    piece.push_back('\n');
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.flush();
}

// The writer's observer in plkc: the progress line when standard error is a terminal, and
// the writer's warnings (unless quiet).
class TRunObserver final : public TPdfProgress {
  public:
    TRunObserver(TConsole& console, const TImageList& images, bool quiet)
        : console(console), images(images), quiet(quiet) {
        if (console.ErrIsTerminal) {
            line.emplace(console.Err, console.ErrColumns);
        }
    }
    void EntryWarning(int32_t index, TPdfWarning warning) override {
        // A picture without an orientation stands as stored by EXIF's own rule: most
        // scanners write none, and a line for each of their pages would bury what matters.
        if (quiet || warning == TPdfWarning::NoOrientation || index < 0 ||
            static_cast<size_t>(index) >= images.Count()) {
            return;
        }
        ReportOnName(console, images.At(static_cast<size_t>(index)), Describe(warning));
    }
    void PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                  int64_t bytesTotal) override {
        if (line) {
            line->PageDone(pagesDone, pageCount, bytesCopied, bytesTotal);
        }
    }
    bool StopRequested() override { return false; }
    void Finish() {
        if (line) {
            line->Finish();
        }
    }

  private:
    TConsole& console;
    const TImageList& images;
    bool quiet;
    std::optional<TConsoleProgress> line;
};

// Closes a list that plkc opened; standard input stays open.
struct TListCloser {
    explicit TListCloser(const int& fd) : Fd(fd) {}
    const int& Fd;
    TListCloser(const TListCloser&) = delete;
    TListCloser& operator=(const TListCloser&) = delete;
    ~TListCloser() {
        if (Fd > 0) {
            ::close(Fd);
        }
    }
};

// The stream that takes the listing and result lines, and whether it is a terminal.
struct TReport {
    std::ostream& Stream;
    bool IsTerminal;
};

TReport ReportStream(const TConsole& console, bool toStandardError) {
    return toStandardError ? TReport{console.Err, console.ErrIsTerminal}
                           : TReport{console.Out, console.OutIsTerminal};
}

// Gathers the run's entries. Prints the error line and returns ExitBadArguments when a
// folder or the list cannot be read; else ExitDone.
int GatherEntries(const TRunState& state, TPageList& images, const TConsole& console,
                  const TReport& report) {
    if (!state.FileForm) {
        if (!images.AddMatching(state.FolderPath, state.Mask, state.Sort)) {
            // Readable when the arguments were checked, and no longer.
            report.Stream << FolderUnreadable << '\n' << std::flush;
            return ExitBadArguments;
        }
        return ExitDone;
    }
    TAddResult result = TAddResult::Added;
    for (size_t k = 0; k < state.Entries.size() && result == TAddResult::Added; ++k) {
        result = images.AddNamed(state.Entries[k], state.Sort);
    }
    if (result == TAddResult::Added && state.ListFd >= 0) {
        result = images.AddListed(state.ListFd, state.NullSeparated, state.Sort);
    }
    if (result == TAddResult::FolderUnreadable) {
        ReportOnName(console, images.FailedName(), std::strerror(images.FailedError()));
        report.Stream << FolderUnreadable << '\n' << std::flush;
        return ExitBadArguments;
    }
    if (result == TAddResult::ListUnreadable) {
        ReportOnName(console, state.ListName, std::strerror(images.FailedError()));
        return ExitBadArguments;
    }
    return ExitDone;
}

// The document onto standard output: a descriptor of its own for the writer to close,
// standard output itself staying open (and its flags as they are).
TConversionOutcome WriteToStandardOutput(const TRunState& state, const TImageList& images,
                                         const TConsole& console, TPdfProgress& observer) {
    const int fd = ::fcntl(console.OutFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        TConversionOutcome outcome;
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = TConversionReason::CannotWrite;
        outcome.Error = errno;
        return outcome;
    }
    return Convert(images, TDestination::Descriptor(fd), state.Options, &observer);
}

} // namespace

void CheckArguments(std::span<const std::string> arguments, TRunState& state, std::ostream& out) {
    state.ArgumentsValid = true;
    if (arguments.empty()) {
        out << Banner << std::flush;
        state.ArgumentsValid = false;
        return;
    }
    const char* error = nullptr;
    if (arguments.size() < 3) {
        error = "Error, Not enough parameters";
    } else if (arguments.size() > 3) {
        error = "Error, Too many parameters";
    } else if (!IsDirectory(arguments[0])) {
        error = "Error, images folder does not exists";
    } else if (!CanList(arguments[0])) {
        error = FolderUnreadable;
    } else {
        // A bare file name lies in the current directory, which exists.
        std::string directory = DirectoryPart(arguments[2]);
        if (!IsDirectory(directory.empty() ? "." : directory)) {
            error = "Error, Output directory does not exists";
        }
    }
    if (error != nullptr) {
        out << error << '\n' << std::flush;
        state.ArgumentsValid = false;
        return;
    }
    state.FolderPath = arguments[0];
    state.Mask = arguments[1];
    state.TargetPdf = arguments[2];
}

std::string DirectoryPart(const std::string& path) {
    size_t i = path.rfind('/');
    if (i == std::string::npos) {
        return {};
    }
    // i is 0-based here: keep the delimiter of a root ("/a.pdf" gives "/") and of a
    // doubled delimiter; drop any other trailing one.
    size_t length = i + 1;
    if (length > 1 && path[i - 1] != '/') {
        --length;
    }
    return path.substr(0, length);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Greedy matching with one backtrack point, the last "*" seen.
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n += CharacterLength(name, n);
        } else if (m < mask.size() && FoldCase(mask[m]) == FoldCase(name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

bool CollectMatchingFiles(const std::string& folder, const std::string& mask,
                          std::vector<std::string>& list) {
    list.clear();
    TPageList listing;
    if (!listing.AddMatching(folder, mask, TSortOrder::Name)) {
        return false;
    }
    list.reserve(listing.Count());
    for (size_t k = 0; k < listing.Count(); ++k) {
        list.push_back(listing.At(k));
    }
    return true;
}

std::string ShownOnTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&shown](unsigned char byte) {
        const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                              static_cast<char>('0' + ((byte >> 3) & 7)),
                              static_cast<char>('0' + (byte & 7))};
        shown.append(octal, sizeof octal);
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = CharacterLength(text, i);
        if (byte == '\\') {
            shown.append("\\\\");
        } else if (byte < 0x20 || byte == 0x7F || (length == 1 && byte >= 0x80 && byte <= 0x9F)) {
            escape(byte);
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            escape(byte);
            escape(static_cast<unsigned char>(text[i + 1]));
        } else {
            shown.append(text.substr(i, length));
        }
        i += length;
    }
    return shown;
}

std::string RejectionReason(const std::string& path, bool knownRegular, bool acceptGrey) {
    return ::RejectionReason(path, knownRegular, "changed while plkc was running", acceptGrey);
}

int CheckFileForm(const TCommandLine& line, TRunState& state, const TConsole& console,
                  std::ostream& report) {
    state.ArgumentsValid = false;
    const char* error = nullptr;
    if (line.Names.empty() && !line.HasFromFile) {
        error = "Error, Not enough parameters";
    } else if (line.Target == "-") {
        if (console.OutIsTerminal) {
            error = "plkc: standard output is a terminal; redirect it or give -o FILE";
        }
    } else {
        // A bare file name lies in the current directory, which exists.
        const std::string directory = DirectoryPart(line.Target);
        if (!IsDirectory(directory.empty() ? "." : directory)) {
            error = "Error, Output directory does not exists";
        }
    }
    if (error != nullptr) {
        report << error << '\n' << std::flush;
        return ExitBadArguments;
    }
    if (line.HasFromFile) {
        state.ListName = line.FromFile;
        state.ListFd =
            line.FromFile == "-" ? 0 : ::open(line.FromFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (state.ListFd < 0) {
            ReportOnName(console, line.FromFile, std::strerror(errno));
            return ExitBadArguments;
        }
    }
    state.FileForm = true;
    state.TargetPdf = line.Target;
    state.Entries = line.Names;
    state.NullSeparated = line.NullSeparated;
    state.ArgumentsValid = true;
    return ExitDone;
}

int RunConversion(const TRunState& state, TConsole& console) {
    if (!state.ArgumentsValid) {
        return ExitDone;
    }
    const bool toStandardOutput = state.FileForm && state.TargetPdf == "-";
    const TReport report = ReportStream(console, toStandardOutput || state.Quiet);
    if (!state.Quiet) {
        report.Stream << "Processing...\n" << std::flush;
    }
    TPageList images;
    if (const int exitCode = GatherEntries(state, images, console, report); exitCode != ExitDone) {
        return exitCode;
    }
    if (!state.Quiet) {
        PrintList(images, report.Stream, report.IsTerminal);
    }
    TRunObserver observer(console, images, state.Quiet);
    const TConversionOutcome outcome =
        toStandardOutput
            ? WriteToStandardOutput(state, images, console, observer)
            : Convert(images, TDestination::File(state.TargetPdf), state.Options, &observer);
    observer.Finish();
    const int32_t result = outcome.Code();
    if (result != PdfWritten || !state.Quiet) {
        std::string shownTarget;
        report.Stream << ResultMessage(result,
                                       std::string(ShownName(state.TargetPdf, report.IsTerminal,
                                                             shownTarget)))
                      << '\n'
                      << std::flush;
    }
    // Then why, on standard error, naming the entry or the output that it is about; the
    // core's verdict, so nothing is opened again to explain it.
    if (!outcome.Written()) {
        const bool aboutEntry = outcome.Entry >= 0;
        ReportOnName(console,
                     aboutEntry         ? outcome.Name
                     : toStandardOutput ? std::string("standard output")
                                        : state.TargetPdf,
                     Describe(outcome));
    }
    return result == PdfWritten ? ExitDone : ExitFailed;
}

int RunPlkc(std::span<const std::string> arguments, TConsole& console) {
    TRunState state;
    if (arguments.empty()) {
        CheckArguments(arguments, state, console.Out);
        return ExitDone;
    }
    const TCommandLine line = ParseCommandLine(arguments);
    switch (line.Form) {
    case TCommandForm::Refused: {
        std::string shown;
        console.Err << ShownName(line.Error, console.ErrIsTerminal, shown)
                    << "\nTry 'plkc --help'.\n"
                    << std::flush;
        return ExitBadArguments;
    }
    case TCommandForm::Help:
        console.Out << HelpText() << std::flush;
        return ExitDone;
    case TCommandForm::Version:
        console.Out << VersionText() << std::flush;
        return ExitDone;
    case TCommandForm::Folder:
    case TCommandForm::Files:
        break;
    }
    state.Options = line.Options;
    state.Sort = line.Sort;
    state.Quiet = line.Quiet;
    if (line.Form == TCommandForm::Files) {
        const TReport report = ReportStream(console, line.Quiet || line.Target == "-");
        const int checked = CheckFileForm(line, state, console, report.Stream);
        // The list is closed on every way out (standard input stays open).
        const TListCloser listCloser(state.ListFd);
        return checked != ExitDone ? checked : RunConversion(state, console);
    }
    // The three-argument form; options alone are not the banner's "no arguments".
    const TReport report = ReportStream(console, line.Quiet);
    if (line.Names.empty()) {
        report.Stream << "Error, Not enough parameters\n" << std::flush;
        return ExitBadArguments;
    }
    CheckArguments(line.Names, state, report.Stream);
    if (!state.ArgumentsValid) {
        return ExitBadArguments;
    }
    return RunConversion(state, console);
}
