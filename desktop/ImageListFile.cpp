// ImageListFile.cpp - saving and loading the image list text file with POSIX calls.
#include "ImageListFile.h"

#include "PlatformError.h"

#include <QFile>
#include <cerrno>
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
    // Closes now; false when the close reported an error (data not stored).
    bool Close() { return ::close(std::exchange(fd, -1)) == 0; }

  private:
    int fd;
};

int OpenRetrying(const QString& path, int flags, mode_t mode = 0) {
    const QByteArray name = QFile::encodeName(path);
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

    // Create or open without truncating: an existing file is emptied only once the
    // exclusive lock is ours, so a file that another run holds stays as it was.
    // O_NONBLOCK: a FIFO without a reader must not hang the window.
    TDescriptor file(
        OpenRetrying(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (file.Fd() < 0 || !LockRetrying(file.Fd(), LOCK_EX)) {
        ThrowFileError("Cannot create file", path, errno);
    }
    struct stat st;
    if (::fstat(file.Fd(), &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(file.Fd(), 0) != 0) ||
        !ClearNonBlocking(file.Fd())) {
        ThrowFileError("Cannot create file", path, errno);
    }

    // A failed write or close leaves whatever reached the file; the descriptor is
    // closed on the way out either way.
    if (!WriteAll(file.Fd(), text) || !file.Close()) {
        throw EPlatformError("Stream write error");
    }
}

QList<QByteArray> LoadImageListFile(const QString& path) {
    // Others may read the file while it is open here, but not write it (shared lock).
    TDescriptor file(OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Fd() < 0 || !LockRetrying(file.Fd(), LOCK_SH) || !ClearNonBlocking(file.Fd())) {
        ThrowFileError("Cannot open file", path, errno);
    }
    struct stat st;
    if (::fstat(file.Fd(), &st) != 0) {
        ThrowFileError("Cannot open file", path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        ThrowFileError("Cannot open file", path, EISDIR);
    }

    // From the start to the end in one piece.
    QByteArray text;
    if (S_ISREG(st.st_mode)) {
        text.reserve(static_cast<qsizetype>(st.st_size) + ReadChunk);
    }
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
        if (n == 0) {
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
