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

// After the banner: the other form and where the options are told.
constexpr std::string_view OtherForms =
    "Or: plkc [OPTION]... -o TARGET FILE|FOLDER...   Options: plkc --help\n";

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why `path` is no directory, as the system says it: "No such file or directory", "Not a
// directory", "Permission denied".
std::string WhyNoDirectory(const std::string& path) {
    struct stat st;
    if (path.empty()) {
        return std::strerror(ENOENT);
    }
    return std::strerror(::stat(path.c_str(), &st) != 0 ? errno : ENOTDIR);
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

// 0 when the folder can be opened and its first entry read; else the errno of the failure.
int ListingError(const std::string& folder) {
    TDirectory directory = OpenDirectory(folder);
    if (!directory) {
        return errno;
    }
    bool failed = false;
    (void)NextEntry(directory.get(), failed);
    return failed ? errno : 0;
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
        // Quiet means nothing on success, and a success is all that a progress line leads to.
        if (console.ErrIsTerminal && !quiet) {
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

// The stream that takes the listing and result lines, and whether it is a terminal.
struct TReport {
    std::ostream& Stream;
    bool IsTerminal;
};

TReport ReportStream(const TConsole& console, bool toStandardError) {
    return toStandardError ? TReport{console.Err, console.ErrIsTerminal}
                           : TReport{console.Out, console.OutIsTerminal};
}

// Gathers the file form's entries: the names, then each list in turn. Prints one line on
// console.Err and returns its exit code when a folder or a list cannot be read, a list holds
// a NUL byte without --null, or nothing was found; else ExitDone.
int GatherEntries(const TCommandLine& line, const TOpenLists& lists, TPageList& images,
                  const TConsole& console) {
    TAddResult result = TAddResult::Added;
    for (size_t k = 0; k < line.Names.size() && result == TAddResult::Added; ++k) {
        result = images.AddNamed(line.Names[k], line.Sort);
    }
    std::string_view listName;
    for (const TOpenLists::TList& list : lists.Lists()) {
        if (result != TAddResult::Added) {
            break;
        }
        listName = list.Name;
        result = images.AddListed(list.Fd, line.NullSeparated, line.Sort);
    }
    switch (result) {
    case TAddResult::Added:
        break;
    case TAddResult::FolderUnreadable:
        ReportOnName(console, images.FailedName(),
                     std::string("cannot be listed: ") + std::strerror(images.FailedError()));
        return ExitBadArguments;
    case TAddResult::ListUnreadable:
        ReportOnName(console, listName, std::strerror(images.FailedError()));
        return ExitBadArguments;
    case TAddResult::ListHasNul:
        ReportOnName(console, listName,
                     "the list holds a NUL byte; give --null to read names that end with one "
                     "(find -print0)");
        return ExitBadArguments;
    }
    if (images.Count() == 0) {
        // Every name was a folder (any other name is an entry): say where we looked.
        std::string where;
        const std::vector<std::string>& folders = images.ListedFolders();
        constexpr size_t NamedFolders = 3; // more would bury the line
        for (size_t k = 0; k < folders.size() && k < NamedFolders; ++k) {
            std::string shown;
            where += (k == 0 ? " in '" : "', '");
            where += ShownName(folders[k], console.ErrIsTerminal, shown);
        }
        if (!folders.empty()) {
            where += "'";
        }
        if (const size_t more = folders.size() - std::min(folders.size(), NamedFolders); more > 0) {
            where +=
                " and " + std::to_string(more) + (more == 1 ? " more folder" : " more folders");
        }
        console.Err << "plkc: no picture file was given or found" << where
                    << " (a folder gives its .jpg, .jpeg and .png files); nothing written\n"
                    << std::flush;
        return ExitFailed;
    }
    return ExitDone;
}

// The document onto standard output: a descriptor of its own for the writer to close,
// standard output itself staying open (and its flags as they are).
// The terminal that the target path opens, if it opens one (`/dev/stdout`, `/dev/tty`, a
// `/dev/pts/N`): a character device is opened to ask, without becoming the controlling
// terminal and without waiting; nothing else is opened. -1: not a terminal; else its device
// number.
int64_t TerminalAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal ? static_cast<int64_t>(st.st_rdev) : -1;
}

// A document is never written to a terminal: as for `-o -` while standard output is one.
// False, with the line printed, when `target` opens a terminal.
bool CheckTargetNotTerminal(const std::string& target, const TConsole& console) {
    const int64_t terminal = TerminalAt(target);
    if (terminal < 0) {
        return true;
    }
    struct stat out {};
    if (console.OutIsTerminal && ::fstat(console.OutFd, &out) == 0 &&
        static_cast<int64_t>(out.st_rdev) == terminal) {
        console.Err << "plkc: standard output is a terminal; redirect it or give -o FILE\n"
                    << std::flush;
    } else {
        ReportOnName(console, target, "is a terminal; give -o FILE to write the document");
    }
    return false;
}

// The lists of names being read that are regular files (standard input too, when it is
// one): the document never goes to one of them, by any name or link.
std::vector<TFileIdentity> ListIdentities(const TOpenLists& lists) {
    std::vector<TFileIdentity> identities;
    for (const TOpenLists::TList& list : lists.Lists()) {
        struct stat st {};
        if (::fstat(list.Fd, &st) == 0 && S_ISREG(st.st_mode)) {
            identities.push_back(
                {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
        }
    }
    return identities;
}

TConversionOutcome WriteToStandardOutput(const TPdfOptions& options, const TImageList& images,
                                         const TOpenLists& lists, const TConsole& console,
                                         TPdfProgress& observer) {
    const int fd = ::fcntl(console.OutFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        TConversionOutcome outcome;
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = TConversionReason::CannotWrite;
        outcome.Error = errno;
        return outcome;
    }
    TDestination destination = TDestination::Descriptor(fd);
    destination.ReadFiles = ListIdentities(lists);
    return Convert(images, destination, options, &observer);
}

} // namespace

TOpenLists::~TOpenLists() {
    for (const TList& list : lists) {
        if (list.Fd > 0) {
            ::close(list.Fd);
        }
    }
}

bool TOpenLists::Open(const std::string& name) {
    const int fd = name == "-" ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    lists.push_back({name, fd});
    return true;
}

bool CheckArguments(std::span<const std::string> names, std::ostream& out,
                    const TConsole& console) {
    if (names.empty()) {
        out << Banner << OtherForms << std::flush;
        return false;
    }
    const char* error = nullptr;
    std::string named; // the folder or directory that the error line means
    std::string why;
    if (names.size() < 3) {
        error = "Error, Not enough parameters";
    } else if (names.size() > 3) {
        error = "Error, Too many parameters";
    } else if (!IsDirectory(names[0])) {
        error = "Error, images folder does not exists";
        named = names[0];
        why = WhyNoDirectory(names[0]);
    } else if (const int listing = ListingError(names[0]); listing != 0) {
        error = FolderUnreadable;
        named = names[0];
        why = std::strerror(listing);
    } else if (names[2].empty()) {
        // An empty target names no file in any directory: refused before the listing.
        error = "Error, Output directory does not exists";
        named = "''";
        why = "the target is an empty name";
    } else {
        // A bare file name lies in the current directory, which exists.
        const std::string directory = DirectoryPart(names[2]);
        if (!IsDirectory(directory.empty() ? "." : directory)) {
            error = "Error, Output directory does not exists";
            named = directory;
            why = WhyNoDirectory(directory);
        }
    }
    if (error != nullptr) {
        out << error << '\n' << std::flush;
        if (!why.empty()) {
            ReportOnName(console, named.empty() ? "''" : named, why);
        }
        return false;
    }
    return true;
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

int CheckFileForm(const TCommandLine& line, TOpenLists& lists, const TConsole& console,
                  std::ostream& report) {
    if (line.Names.empty() && line.FromFiles.empty()) {
        report << "Error, Not enough parameters\n" << std::flush;
        console.Err << TryHelpLine << '\n' << std::flush;
        return ExitBadArguments;
    }
    if (line.Target == "-") {
        if (console.OutIsTerminal) {
            console.Err << "plkc: standard output is a terminal; redirect it or give -o FILE\n"
                        << std::flush;
            return ExitBadArguments;
        }
    } else {
        // A bare file name lies in the current directory, which exists.
        const std::string directory = DirectoryPart(line.Target);
        if (!IsDirectory(directory.empty() ? "." : directory)) {
            report << "Error, Output directory does not exists\n" << std::flush;
            ReportOnName(console, directory, WhyNoDirectory(directory));
            return ExitBadArguments;
        }
        if (!CheckTargetNotTerminal(line.Target, console)) {
            return ExitBadArguments;
        }
    }
    for (const std::string& list : line.FromFiles) {
        if (!lists.Open(list)) {
            ReportOnName(console, list, std::strerror(errno));
            return ExitBadArguments;
        }
    }
    return ExitDone;
}

int RunConversion(const TCommandLine& line, const TOpenLists& lists, TConsole& console) {
    const bool fileForm = line.Form == TCommandForm::Files;
    const std::string& target = fileForm ? line.Target : line.Names[2];
    const bool toStandardOutput = fileForm && target == "-";
    const TReport report = ReportStream(console, toStandardOutput || line.Quiet);
    TPageList images;
    if (fileForm) {
        if (const int exitCode = GatherEntries(line, lists, images, console);
            exitCode != ExitDone) {
            return exitCode;
        }
    }
    if (!line.Quiet) {
        report.Stream << "Processing...\n" << std::flush;
    }
    if (!fileForm) {
        const std::string& folder = line.Names[0];
        const std::string& mask = line.Names[1];
        if (!images.AddMatching(folder, mask, line.Sort)) {
            // Readable when the arguments were checked, and no longer.
            report.Stream << FolderUnreadable << '\n' << std::flush;
            ReportOnName(console, folder, std::strerror(images.FailedError()));
            return ExitBadArguments;
        }
        if (images.Count() == 0 && !line.Quiet) {
            std::string shown;
            ReportOnName(console, folder,
                         "no entry matches the mask '" +
                             std::string(ShownName(mask, console.ErrIsTerminal, shown)) +
                             "'; the document has no pages");
        }
    }
    if (!line.Quiet) {
        PrintList(images, report.Stream, report.IsTerminal);
    }
    TRunObserver observer(console, images, line.Quiet);
    TDestination destination = TDestination::File(target);
    destination.ReadFiles = ListIdentities(lists);
    const TConversionOutcome outcome =
        toStandardOutput ? WriteToStandardOutput(line.Options, images, lists, console, observer)
                         : Convert(images, destination, line.Options, &observer);
    observer.Finish();
    // The document could not be written to standard output: one line, as for any other
    // failed write to standard output.
    if (toStandardOutput && outcome.Status == TConversionStatus::WriteFailed && outcome.Entry < 0 &&
        outcome.Error != 0) {
        console.Err << "plkc: write error: " << std::strerror(outcome.Error) << '\n' << std::flush;
        return ExitFailed;
    }
    if (!outcome.Written() || !line.Quiet) {
        std::string shownTarget;
        const std::string_view shown = ShownName(target, report.IsTerminal, shownTarget);
        report.Stream << ResultMessage(outcome.Status, std::string(shown)) << '\n' << std::flush;
    }
    // Then why, on standard error, naming the entry or the output that it is about; the
    // core's verdict, so nothing is opened again to explain it.
    if (!outcome.Written()) {
        const bool aboutEntry = outcome.Entry >= 0;
        std::string why = Describe(outcome);
        if (outcome.Reason == TConversionReason::GreyNotAccepted) {
            why += "; -g accepts them"; // plkc's own word for the option
        }
        ReportOnName(console,
                     aboutEntry         ? outcome.Name
                     : toStandardOutput ? std::string("standard output")
                                        : target,
                     why);
    }
    return outcome.Written() ? ExitDone : ExitFailed;
}

int RunPlkc(std::span<const std::string> arguments, TConsole& console) {
    if (arguments.empty()) {
        (void)CheckArguments(arguments, console.Out, console);
        return ExitDone;
    }
    const TCommandLine line = ParseCommandLine(arguments);
    switch (line.Form) {
    case TCommandForm::Refused: {
        std::string shown;
        console.Err << ShownName(line.Error, console.ErrIsTerminal, shown) << '\n'
                    << line.ValidValues << TryHelpLine << '\n'
                    << std::flush;
        return ExitBadArguments;
    }
    case TCommandForm::Help:
        console.Out << HelpText() << std::flush;
        return ExitDone;
    case TCommandForm::Version:
        console.Out << VersionText() << std::flush;
        return ExitDone;
    case TCommandForm::Files: {
        const TReport report = ReportStream(console, line.Quiet || line.Target == "-");
        TOpenLists lists; // closed on every way out (standard input stays open)
        const int checked = CheckFileForm(line, lists, console, report.Stream);
        return checked != ExitDone ? checked : RunConversion(line, lists, console);
    }
    case TCommandForm::Folder:
        break;
    }
    // The three-argument form; options alone are not the banner's "no arguments".
    const TReport report = ReportStream(console, line.Quiet);
    if (line.Names.empty()) {
        report.Stream << "Error, Not enough parameters\n" << std::flush;
        return ExitBadArguments;
    }
    if (!CheckArguments(line.Names, report.Stream, console) ||
        !CheckTargetNotTerminal(line.Names[2], console)) {
        return ExitBadArguments;
    }
    return RunConversion(line, TOpenLists(), console);
}
