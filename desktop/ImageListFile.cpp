// ImageListFile.cpp - saving and loading the image list text file with POSIX calls.
#include "ImageListFile.h"

#include "PlatformError.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr char LineEnd[] = "\r\n";
constexpr qsizetype ReadChunk = 65536;
constexpr off_t MaxReserve = off_t(64) << 20; // what the size alone may make us allocate
constexpr int MaxLinkHops = 40;               // as the system's own limit (ELOOP)
constexpr int MaxNameAttempts = 100;

// The system's description of an error number, without trailing full stops and blanks
// (the error box adds the sentence's own full stop).
std::string SystemDescription(int error) {
    std::string text = std::generic_category().message(error);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

[[noreturn]] void ThrowFileError(const char* what, const QString& path, int error) {
    throw EPlatformError(std::string(what) + " \"" + path.toStdString() + "\". " +
                         SystemDescription(error));
}

// Owns one descriptor and closes it when it goes out of scope.
class TDescriptor {
  public:
    explicit TDescriptor(int fileDescriptor) : fd(fileDescriptor) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int Fd() const { return fd; }
    void Reset(int fileDescriptor) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = fileDescriptor;
    }
    // Closes now; false when the close reported an error (data not stored).
    bool Close() { return ::close(std::exchange(fd, -1)) == 0; }

  private:
    int fd;
};

int OpenRetrying(const QByteArray& name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockRetrying(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool WriteAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}

// The error a file that is not a regular one is reported with: a folder is a folder, any
// other kind (FIFO, device, socket) is not a file that can be read or replaced here.
int NotRegularError(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

// Follows symbolic links from `path` to the name that is not a link (which need not exist
// yet). A relative link target counts from the link's own folder. A loop is left to the
// open that follows, which reports it.
QByteArray ResolveLinks(const QByteArray& path) {
    QByteArray name = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return name;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size()) {
            return path;
        }
        link.truncate(n);
        if (link.startsWith('/')) {
            name = link;
        } else {
            name = name.left(name.lastIndexOf('/') + 1) + link;
        }
    }
    return path;
}

// Writes `text` to a new file beside `target` and renames it over `target` once it is
// complete and stored. The new file takes the permission bits of `old` (the file being
// replaced, if any) and, where the system allows, its owner and group; without `old` it
// gets the usual 0666 less the umask. Answers false, with nothing created, when no file can
// be made beside the target (a folder without write access, a read-only file system, a
// name too long for a suffix). Throws EPlatformError("Stream write error") when writing,
// storing or renaming fails; the new file is removed and the target is as it was.
bool ReplaceFile(const QByteArray& target, QByteArrayView text, const struct stat* old) {
    QByteArray name;
    int fd = -1;
    for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
        name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = OpenRetrying(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    TDescriptor file(fd);
    if (old != nullptr) {
        // The owner first: changing it may clear the set-user-ID and set-group-ID bits.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), old->st_gid);
        }
    }
    const bool written = (old == nullptr || ::fchmod(fd, old->st_mode & 07777) == 0) &&
                         WriteAll(fd, text) && ::fsync(fd) == 0 && file.Close() &&
                         ::rename(name.constData(), target.constData()) == 0;
    if (!written) {
        ::unlink(name.constData());
        throw EPlatformError("Stream write error");
    }
    return true;
}

} // namespace

void SaveImageListFile(const QList<QByteArray>& entries, const QString& path) {
    // The whole text first, so it goes to the file as one block.
    qsizetype size = 0;
    for (const QByteArray& entry : entries) {
        size += entry.size() + 2;
    }
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& entry : entries) {
        text.append(entry).append(LineEnd);
    }

    // The file a link points to is the one replaced; the link stays.
    const QByteArray target = ResolveLinks(QFile::encodeName(path));

    // An existing file is opened for writing and locked first, without truncating: a file
    // that cannot be written or that another run holds stops the save with the disk
    // unchanged. O_NONBLOCK: a FIFO without a reader must not hang the window.
    TDescriptor file(OpenRetrying(target, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const bool exists = file.Fd() >= 0;
    if (!exists && errno != ENOENT) {
        ThrowFileError("Cannot create file", path, errno);
    }
    struct stat old {};
    if (exists && (!LockRetrying(file.Fd(), LOCK_EX) || ::fstat(file.Fd(), &old) != 0)) {
        ThrowFileError("Cannot create file", path, errno);
    }

    // A regular file, or none yet, is replaced by a complete new one written beside it.
    if ((!exists || S_ISREG(old.st_mode)) && ReplaceFile(target, text, exists ? &old : nullptr)) {
        return;
    }

    // No file can be made beside the target, or the target is no regular file (a device, a
    // FIFO): written in place.
    if (!exists) {
        file.Reset(
            OpenRetrying(target, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
        if (file.Fd() < 0 || !LockRetrying(file.Fd(), LOCK_EX) || ::fstat(file.Fd(), &old) != 0) {
            ThrowFileError("Cannot create file", path, errno);
        }
    }
    if ((S_ISREG(old.st_mode) && ::ftruncate(file.Fd(), 0) != 0) || !ClearNonBlocking(file.Fd())) {
        ThrowFileError("Cannot create file", path, errno);
    }
    // A failed write or close leaves whatever reached the file; the descriptor is closed
    // on the way out either way.
    if (!WriteAll(file.Fd(), text) || !file.Close()) {
        throw EPlatformError("Stream write error");
    }
}

QList<QByteArray> LoadImageListFile(const QString& path) {
    // Only a regular file is read: a folder, FIFO, device or socket is refused before it is
    // opened, and again after, should one have been swapped in meanwhile.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ThrowFileError("Cannot open file", path, NotRegularError(st));
    }
    // Others may read the file while it is open here, but not write it (shared lock).
    TDescriptor file(OpenRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Fd() < 0 || ::fstat(file.Fd(), &st) != 0) {
        ThrowFileError("Cannot open file", path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        ThrowFileError("Cannot open file", path, NotRegularError(st));
    }
    if (!LockRetrying(file.Fd(), LOCK_SH) || !ClearNonBlocking(file.Fd())) {
        ThrowFileError("Cannot open file", path, errno);
    }

    // From the start to the end in one piece, or to the first NUL byte, where the text ends.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(std::min<off_t>(st.st_size, MaxReserve)) + ReadChunk);
    for (;;) {
        const qsizetype used = text.size();
        text.resize(used + ReadChunk);
        const ssize_t n = ::read(file.Fd(), text.data() + used, ReadChunk);
        if (n < 0 && errno == EINTR) {
            text.resize(used);
            continue;
        }
        if (n < 0) {
            throw EPlatformError("Stream read error");
        }
        text.resize(used + n);
        if (n == 0 || std::memchr(text.constData() + used, 0, size_t(n)) != nullptr) {
            break;
        }
    }
    return SplitImageListText(text);
}

QList<QByteArray> SplitImageListText(QByteArrayView text) {
    // The text ends at its first NUL byte.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) {
        text = text.first(nul);
    }

    // One line per pass: the bytes up to CR or LF, then one CR and one LF if present.
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
            ++pos;
        }
        lines.append(text.sliced(start, pos - start).toByteArray());
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}
