// BatchConverter.cpp - the steps of plkc: argument check, folder scan, conversion.
#include "BatchConverter.h"

#include "ConsoleProgress.h"
#include "FileIo.h"
#include "ImageList.h"
#include "PageOrder.h"
#include "ResultMessage.h"
#include "jpeg2pdf.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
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

// plkc's image list: the folder once, then every matching name whole in one buffer, read
// in one pass over the folder and put in page order through 4-byte offsets.
//   names:  per entry, the name's length (a name has at most 255 bytes), a byte that is 1
//           when the listing showed a regular file (not a link, directory, FIFO...), and
//           the name's bytes
//   starts: where each entry begins in `names`, in page order
class TFolderListing final : public TImageList {
  public:
    // Keeps the names of the folder's entries that match `mask`, in page order. False,
    // with the list empty, when the folder cannot be opened or read to its end.
    bool Collect(const std::string& folderPath, const std::string& mask) {
        names.clear();
        starts.clear();
        path.assign(folderPath).push_back('/');
        folderLength = path.size();
        TDirectory directory = OpenDirectory(folderPath);
        if (!directory) {
            return false;
        }
        // Room for every name at once: on ext4 and btrfs (not on tmpfs) a folder's size is
        // at least the bytes of its names, and room reserved but never written costs no
        // memory. Growing by doubling instead held two copies of the names for a moment:
        // about 1 MB more at 100,000 entries.
        struct stat st;
        if (::fstat(::dirfd(directory.get()), &st) == 0) {
            names.reserve(static_cast<size_t>(std::min<off_t>(st.st_size, 64 << 20)));
        }
        bool failed = false;
        for (const dirent* entry; (entry = NextEntry(directory.get(), failed)) != nullptr;) {
            const std::string_view name = entry->d_name;
            if (MatchesMask(name, mask)) {
                Keep(name, entry->d_type == DT_REG);
            }
        }
        if (failed) {
            names.clear();
            starts.clear();
            return false;
        }
        // The page order must not depend on the file system's order.
        std::sort(starts.begin(), starts.end(),
                  [this](uint32_t a, uint32_t b) { return LessInPageOrder(Name(a), Name(b)); });
        return true;
    }

    size_t Count() const override { return starts.size(); }

    // folder + "/" + name, valid until the next call.
    const std::string& At(size_t index) const override {
        path.resize(folderLength);
        path.append(Name(starts[index]));
        return path;
    }

    bool IsKnownRegularFile(size_t index) const override { return names[starts[index] + 1] != 0; }

  private:
    void Keep(std::string_view name, bool regular) {
        static_assert(sizeof(dirent::d_name) <= 256, "a name's length must fit one byte");
        if (names.size() + 2 + name.size() > std::numeric_limits<uint32_t>::max()) {
            throw std::length_error("directory listing too large");
        }
        starts.push_back(static_cast<uint32_t>(names.size()));
        names.push_back(static_cast<char>(name.size()));
        names.push_back(regular ? 1 : 0);
        names.append(name);
    }

    std::string_view Name(uint32_t start) const {
        return {names.data() + start + 2, static_cast<unsigned char>(names[start])};
    }

    std::string names;
    std::vector<uint32_t> starts;
    size_t folderLength = 0;  // of the folder and its "/" at the start of `path`
    mutable std::string path; // the folder, its "/", and the name At() gave last
};

// `name` as it goes to a stream: through ShownOnTerminal when the stream is a terminal,
// the shown form then held in `shown`; else unchanged.
std::string_view ShownName(std::string_view name, bool onTerminal, std::string& shown) {
    if (!onTerminal) {
        return name;
    }
    shown = ShownOnTerminal(name);
    return shown;
}

// The list as plkc prints it: every entry on its own line, then one empty line. Written
// in pieces of a fixed size, however long the list.
void PrintList(const TImageList& images, const TConsole& console) {
    constexpr size_t PieceSize = 64 * 1024;
    std::string piece;
    piece.reserve(PieceSize + 1);
    for (size_t k = 0; k < images.Count(); ++k) {
        std::string shown;
        const std::string_view line = ShownName(images.At(k), console.OutIsTerminal, shown);
        if (piece.size() + line.size() + 1 > PieceSize) {
            console.Out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
        piece.append(line).push_back('\n');
    }
    piece.push_back('\n');
    console.Out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    console.Out.flush();
}

// The writer's observer in plkc: the progress line when standard error is a terminal, and
// the entry whose copy failed, if the run failed because of one.
class TRunObserver final : public TPdfProgress {
  public:
    explicit TRunObserver(TConsole& console) {
        if (console.ErrIsTerminal) {
            line.emplace(console.Err, console.ErrColumns);
        }
    }
    void PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                  int64_t bytesTotal) override {
        if (line) {
            line->PageDone(pagesDone, pageCount, bytesCopied, bytesTotal);
        }
    }
    bool StopRequested() override { return false; }
    void EntryFailed(int32_t index) override { failedEntry = index; }
    void Finish() {
        if (line) {
            line->Finish();
        }
    }
    int32_t FailedEntry() const { return failedEntry; }

  private:
    std::optional<TConsoleProgress> line;
    int32_t failedEntry = -1;
};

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
    TFolderListing listing;
    if (!listing.Collect(folder, mask)) {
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

std::string RejectionReason(const std::string& path, bool knownRegular) {
    return ::RejectionReason(path, knownRegular, "changed while plkc was running");
}

int RunConversion(const TRunState& state, TConsole& console) {
    if (!state.ArgumentsValid) {
        return ExitDone;
    }
    console.Out << "Processing...\n" << std::flush;
    TFolderListing images;
    if (!images.Collect(state.FolderPath, state.Mask)) {
        // Readable when the arguments were checked, and no longer.
        console.Out << FolderUnreadable << '\n' << std::flush;
        return ExitBadArguments;
    }
    PrintList(images, console);
    TRunObserver observer(console);
    const int32_t result = CreatePdfFromImageList(images, state.TargetPdf, observer);
    observer.Finish();
    // The entry that was rejected, or whose copy failed, is named on standard error.
    const int32_t named = result >= 0 ? result : observer.FailedEntry();
    if (named >= 0 && static_cast<size_t>(named) < images.Count()) {
        const std::string& entry = images.At(static_cast<size_t>(named));
        const std::string reason =
            RejectionReason(entry, images.IsKnownRegularFile(static_cast<size_t>(named)));
        std::string shown;
        console.Err << "plkc: " << ShownName(entry, console.ErrIsTerminal, shown) << ": " << reason
                    << '\n'
                    << std::flush;
    }
    std::string shownTarget;
    console.Out << ResultMessage(result, std::string(ShownName(state.TargetPdf,
                                                               console.OutIsTerminal, shownTarget)))
                << '\n'
                << std::flush;
    return result == PdfWritten ? ExitDone : ExitFailed;
}

int RunPlkc(std::span<const std::string> arguments, TConsole& console) {
    TRunState state;
    CheckArguments(arguments, state, console.Out);
    if (!state.ArgumentsValid) {
        return arguments.empty() ? ExitDone : ExitBadArguments;
    }
    return RunConversion(state, console);
}
