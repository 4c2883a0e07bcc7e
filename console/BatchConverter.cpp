// BatchConverter.cpp - the steps of plkc: argument check, folder scan, conversion.
#include "BatchConverter.h"

#include "ImageList.h"
#include "ResultMessage.h"
#include "jpeg2pdf.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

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

// Lengths of the longest start and the longest end that two names share.
size_t SharedStart(std::string_view a, std::string_view b) {
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                               a.begin());
}

size_t SharedEnd(std::string_view a, std::string_view b) {
    return static_cast<size_t>(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first -
                               a.rbegin());
}

// A name as the listing keeps it: the part shared by every name at its start (`head`),
// the entry's own middle, and the part shared by every name at its end (`tail`).
struct TSplitName {
    std::string_view head;
    std::string_view middle;
    std::string_view tail;

    size_t size() const { return head.size() + middle.size() + tail.size(); }
    char operator[](size_t i) const {
        if (i < head.size()) {
            return head[i];
        }
        i -= head.size();
        return i < middle.size() ? middle[i] : tail[i - middle.size()];
    }
};

// Page order: by name compared without regard to ASCII case, shorter first when one is
// the start of the other, ties by bytes. All names share their head and their tail, so
// the middles decide unless one middle is the start of the other.
bool LessIgnoringCase(const TSplitName& a, const TSplitName& b) {
    const size_t middles = std::min(a.middle.size(), b.middle.size());
    for (size_t i = 0; i < middles; ++i) {
        const auto x = static_cast<unsigned char>(FoldCase(a.middle[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b.middle[i]));
        if (x != y) {
            return x < y;
        }
    }
    if (a.middle.size() == b.middle.size()) {
        return a.middle < b.middle; // equal but for case: by bytes
    }
    // One middle is the start of the other: go on through the tail.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = a.head.size() + middles; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    for (size_t i = a.head.size(); i < common; ++i) {
        if (a[i] != b[i]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
    }
    return false;
}

// plkc's image list, kept small for 100,000 entries and more: the folder once, the start
// and the end that all matching names share once (say "IMG_" and ".JPG"), and of each
// name only its middle, in the order the directory lists them; an index gives the page
// order. A path exists only while the writer or the printer asks for it.
//   names: per entry, the middle's length, a byte that is 1 when the listing showed a
//          regular file (not a link, directory, FIFO...), and the middle's bytes
//   starts: where each entry begins in `names`, in page order
class TFolderListing final : public TImageList {
  public:
    // Lists the folder's entries that match `mask`, in page order. An unreadable folder
    // gives an empty list. The folder is read twice: first for the shared start and end
    // and the sizes, then to keep the names. Should it change in between, it is read a
    // third time and every name kept whole.
    void Collect(const std::string& folderPath, const std::string& mask) {
        folder = folderPath;
        head.clear();
        tail.clear();
        names.clear();
        starts.clear();
        std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
        if (!directory) {
            path.assign(folder).push_back('/');
            return;
        }
        size_t count = 0;
        size_t bytes = 0;
        size_t shortest = 0;
        for (const dirent* entry; (entry = ::readdir(directory.get())) != nullptr;) {
            const std::string_view name = entry->d_name;
            if (!MatchesMask(name, mask)) {
                continue;
            }
            if (count++ == 0) {
                head = name;
                tail = name;
                shortest = name.size();
            }
            bytes += name.size();
            shortest = std::min(shortest, name.size());
            head.resize(SharedStart(head, name));
            tail.erase(0, tail.size() - SharedEnd(tail, name));
        }
        if (tail.size() > shortest - head.size()) {
            tail.erase(0, tail.size() - (shortest - head.size())); // head and tail never overlap
        }
        if (!KeepNames(directory.get(), mask, count, bytes)) {
            head.clear(); // the folder changed: keep every name whole
            tail.clear();
            (void)KeepNames(directory.get(), mask, count, bytes);
        }
        // The page order must not depend on the file system's hash order.
        std::sort(starts.begin(), starts.end(), [this](uint32_t a, uint32_t b) {
            return LessIgnoringCase(NameAt(a), NameAt(b));
        });
        path.reserve(folder.size() + 1 + head.size() + tail.size() +
                     std::numeric_limits<uint8_t>::max());
        path.assign(folder).push_back('/');
        path.append(head);
    }

    size_t Count() const override { return starts.size(); }

    // folder + "/" + name; valid until the next call. The folder and the shared start
    // stay in place.
    const std::string& At(size_t index) const override {
        if (index + 8 < starts.size()) {
            __builtin_prefetch(names.data() + starts[index + 8]); // the page order jumps
        }
        const TSplitName name = NameAt(starts[index]);
        path.resize(folder.size() + 1 + head.size());
        path.append(name.middle).append(name.tail);
        return path;
    }

    bool IsKnownRegularFile(size_t index) const override { return names[starts[index] + 1] != 0; }

  private:
    // Second reading: keeps every matching name's middle. False when a name lacks the
    // shared start or end (the folder changed since the first reading).
    bool KeepNames(DIR* directory, const std::string& mask, size_t count, size_t bytes) {
        ::rewinddir(directory);
        names.clear();
        starts.clear();
        names.reserve(bytes + 2 * count - std::min(bytes, count * (head.size() + tail.size())));
        starts.reserve(count);
        for (const dirent* entry; (entry = ::readdir(directory)) != nullptr;) {
            const std::string_view name = entry->d_name;
            if (!MatchesMask(name, mask)) {
                continue;
            }
            if (name.size() < head.size() + tail.size() || !name.starts_with(head) ||
                !name.ends_with(tail)) {
                return false;
            }
            const std::string_view middle =
                name.substr(head.size(), name.size() - head.size() - tail.size());
            if (middle.size() > std::numeric_limits<uint8_t>::max() ||
                names.size() + 2 + middle.size() > std::numeric_limits<uint32_t>::max()) {
                throw std::length_error("directory listing too large");
            }
            starts.push_back(static_cast<uint32_t>(names.size()));
            names.push_back(static_cast<char>(middle.size()));
            names.push_back(entry->d_type == DT_REG ? 1 : 0);
            names.append(middle);
        }
        return true;
    }

    TSplitName NameAt(uint32_t start) const {
        return {head, {names.data() + start + 2, static_cast<unsigned char>(names[start])}, tail};
    }

    std::string folder;
    std::string head; // the start that every name shares
    std::string tail; // the end that every name shares
    std::string names;
    std::vector<uint32_t> starts;
    mutable std::string path;
};

// The list as plkc prints it: every entry on its own line, then one empty line. Written
// in pieces of a fixed size, however long the list.
void PrintList(const TImageList& images, std::ostream& out) {
    constexpr size_t PieceSize = 64 * 1024;
    std::string piece;
    piece.reserve(PieceSize + 1);
    for (size_t k = 0; k < images.Count(); ++k) {
        const std::string& path = images.At(k);
        if (piece.size() + path.size() + 1 > PieceSize) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
        piece.append(path).push_back('\n');
    }
    piece.push_back('\n');
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.flush();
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

void CollectMatchingFiles(const std::string& folder, const std::string& mask,
                          std::vector<std::string>& list) {
    list.clear();
    TFolderListing listing;
    listing.Collect(folder, mask);
    list.reserve(listing.Count());
    for (size_t k = 0; k < listing.Count(); ++k) {
        list.push_back(listing.At(k));
    }
}

int32_t RunConversion(const TRunState& state, std::ostream& out) {
    if (!state.ArgumentsValid) {
        return PdfWritten;
    }
    out << "Processing...\n" << std::flush;
    TFolderListing images;
    images.Collect(state.FolderPath, state.Mask);
    PrintList(images, out);
    const int32_t result = CreatePdfFromImageList(images, state.TargetPdf);
    out << ResultMessage(result, state.TargetPdf) << '\n' << std::flush;
    return result;
}

int RunPlkc(std::span<const std::string> arguments, std::ostream& out) {
    TRunState state;
    CheckArguments(arguments, state, out);
    if (!state.ArgumentsValid) {
        return arguments.empty() ? ExitDone : ExitBadArguments;
    }
    return RunConversion(state, out) == PdfWritten ? ExitDone : ExitFailed;
}
