// PageList.cpp - plkc's image list: named files and the files of folders in one buffer.
#include "PageList.h"

#include "FileIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `name` ends in ".jpg", ".jpeg" or ".png", ASCII case ignored: the pictures a
// folder of the file form gives (each is then told apart by its first bytes).
bool HasPictureName(std::string_view name) {
    return MatchesMask(name, "*.jpg") || MatchesMask(name, "*.jpeg") || MatchesMask(name, "*.png");
}

bool (*Comparator(TSortOrder order))(std::string_view, std::string_view) noexcept {
    return order == TSortOrder::Natural ? LessInNaturalOrder : LessInPageOrder;
}

// Opens a folder for listing. Every folder listed stays open until the run ends, so a list
// of more folders than the soft limit of open files allows raises that limit to the hard
// one once.
int OpenFolder(TFileLayer& files, const std::string& folder) {
    const int fd = files.OpenFolder(folder);
    if (fd >= 0 || errno != EMFILE) {
        return fd;
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
        errno = EMFILE;
        return -1;
    }
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        errno = EMFILE;
        return -1;
    }
    return files.OpenFolder(folder);
}

} // namespace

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

TPageList::TPageList() : TPageList(PosixFileLayer()) {}

TPageList::TPageList(TFileLayer& files) : files(files) {}

TPageList::~TPageList() {
    for (const int folder : folders) {
        (void)files.Close(folder);
    }
}

const TPageList::TRun& TPageList::RunOf(size_t index) const {
    return *(std::upper_bound(runs.begin(), runs.end(), index,
                              [](size_t i, const TRun& r) { return i < r.First; }) -
             1);
}

TEntryPlace TPageList::PlaceOf(size_t index) const {
    const TRun& run = RunOf(index);
    const char* name = names.c_str() + starts[index] + 1;
    if (run.Prefix == NoPrefix) {
        return {AT_FDCWD, name, IsKnownRegularFile(index)};
    }
    return {folders[run.Prefix], name, IsKnownRegularFile(index)};
}

void TPageList::StartRun(uint32_t prefix) {
    if (runs.empty() || runs.back().Prefix != prefix) {
        if (!runs.empty() && runs.back().First == starts.size()) {
            runs.back().Prefix = prefix; // the last run is still empty
        } else {
            runs.push_back({starts.size(), prefix});
        }
    }
}

void TPageList::Append(std::string_view name, bool regular) {
    if (names.size() + name.size() + 2 > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("list of images too large");
    }
    starts.push_back(static_cast<uint32_t>(names.size()));
    names.push_back(regular ? 1 : 0);
    names.append(name);
    names.push_back('\0');
}

std::string_view TPageList::Name(uint32_t start) const {
    return names.c_str() + start + 1;
}

const std::string& TPageList::At(size_t index) const {
    const TRun& run = RunOf(index);
    if (run.Prefix == NoPrefix) {
        path.clear();
    } else {
        path.assign(prefixes[run.Prefix]);
    }
    path.append(Name(starts[index]));
    return path;
}

// Reads the folder once, keeps the names that `keep(folder, name, type, regular)` accepts
// (answering whether each is known to be a regular file), and puts them in `order`. The
// folder stays open: its entries are opened in it.
template <class Keep>
bool TPageList::AddFolder(const std::string& folder, std::string prefix, TSortOrder order,
                          Keep keep) {
    const int fd = OpenFolder(files, folder);
    if (fd < 0) {
        failedError = errno;
        return false;
    }
    const size_t firstEntry = starts.size();
    const size_t namesBefore = names.size();
    // Room for every name at once: on ext4 and btrfs (not on tmpfs) a folder's size is at
    // least the bytes of its names, and room reserved but never written costs no memory.
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        names.reserve(names.size() + static_cast<size_t>(std::min<off_t>(st.st_size, 64 << 20)));
    }
    if (prefixes.size() >= NoPrefix) {
        (void)files.Close(fd);
        throw std::length_error("too many folders");
    }
    prefixes.push_back(std::move(prefix));
    folders.push_back(fd);
    StartRun(static_cast<uint32_t>(prefixes.size() - 1));
    const bool listed = files.ListFolder(fd, [&](const char* name, unsigned char type) {
        bool regular = false;
        if (keep(fd, name, type, regular)) {
            Append(name, regular);
        }
    });
    if (!listed) {
        failedError = errno;
        // Nothing of this folder stays.
        starts.resize(firstEntry);
        names.resize(namesBefore);
        prefixes.pop_back();
        folders.pop_back();
        (void)files.Close(fd);
        if (!runs.empty() && runs.back().First == firstEntry) {
            runs.pop_back();
        }
        return false;
    }
    // The page order must not depend on the file system's order, unless asked.
    if (order != TSortOrder::None) {
        const auto less = Comparator(order);
        std::sort(starts.begin() + static_cast<ptrdiff_t>(firstEntry), starts.end(),
                  [this, less](uint32_t a, uint32_t b) { return less(Name(a), Name(b)); });
    }
    return true;
}

bool TPageList::AddMatching(const std::string& folder, const std::string& mask, TSortOrder order) {
    return AddFolder(folder, folder + "/", order,
                     [&mask](int, const char* name, unsigned char type, bool& regular) {
                         regular = type == DT_REG;
                         return MatchesMask(name, mask);
                     });
}

bool TPageList::AddJpegFiles(const std::string& folder, TSortOrder order) {
    std::string prefix = folder;
    if (!prefix.ends_with('/')) {
        prefix.push_back('/');
    }
    return AddFolder(folder, std::move(prefix), order,
                     [](int directory, const char* name, unsigned char type, bool& regular) {
                         if (!HasPictureName(name)) {
                             return false;
                         }
                         regular = type == DT_REG;
                         if (regular) {
                             return true;
                         }
                         if (type != DT_LNK && type != DT_UNKNOWN) {
                             return false;
                         }
                         // A link, or a file system that does not tell: what it names. One
                         // that names nothing that can be looked at (a dangling link, a loop)
                         // stays an entry, for the writer to name with its reason.
                         struct stat st {};
                         return ::fstatat(directory, name, &st, 0) != 0 || S_ISREG(st.st_mode);
                     });
}

TAddResult TPageList::AddNamed(const std::string& name, TSortOrder order) {
    struct stat st {};
    bool folder = false;
    bool regular = false;
    if (::lstat(name.c_str(), &st) == 0) {
        regular = S_ISREG(st.st_mode);
        folder = S_ISDIR(st.st_mode) ||
                 (S_ISLNK(st.st_mode) && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    if (folder) {
        if (!AddJpegFiles(name, order)) {
            failedName = name;
            return TAddResult::FolderUnreadable;
        }
        listedFolders.push_back(name);
        return TAddResult::Added;
    }
    StartRun(NoPrefix);
    Append(name, regular);
    return TAddResult::Added;
}

TAddResult TPageList::AddListed(int fd, bool nullSeparated, TSortOrder order) {
    const char end = nullSeparated ? '\0' : '\n';
    std::array<char, 65536> chunk;
    std::string name; // the name being read, across chunks
    const auto take = [&]() {
        if (!nullSeparated && name.ends_with('\r')) {
            name.pop_back();
        }
        TAddResult result = TAddResult::Added;
        if (!name.empty()) {
            result = AddNamed(name, order);
        }
        name.clear();
        return result;
    };
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failedError = errno;
            return TAddResult::ListUnreadable;
        }
        if (n == 0) {
            break;
        }
        if (!nullSeparated && std::memchr(chunk.data(), '\0', static_cast<size_t>(n)) != nullptr) {
            return TAddResult::ListHasNul;
        }
        for (std::string_view rest(chunk.data(), static_cast<size_t>(n)); !rest.empty();) {
            const size_t at = rest.find(end);
            name.append(rest.substr(0, at));
            if (at == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(at + 1);
            if (const TAddResult result = take(); result != TAddResult::Added) {
                return result;
            }
        }
    }
    return take();
}
