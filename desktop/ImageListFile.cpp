// ImageListFile.cpp - saving and loading the image list text file through the core's file
// layer, which also writes the PDF: the same locks, the same way of replacing a file.
#include "ImageListFile.h"

#include "FileIo.h"
#include "PlatformError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr char LineEnd[] = "\r\n";
constexpr qsizetype ReadChunk = 65536;
constexpr int64_t MaxReserve = int64_t(64) << 20; // what the size alone may make us allocate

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

// Why the file layer refused `name`, given errno as it left it (cleared before the call).
// A failing system call leaves its error number; where none failed, the layer refused what
// it found there (a folder, a FIFO, a device or a socket, or a loop of links), and the
// name's own status tells which.
int RefusalReason(const QByteArray& name, int error) {
    if (error != 0) {
        return error;
    }
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        return errno;
    }
    return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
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

    // Nothing is created or changed when the target cannot be opened, created or locked.
    TFileLayer& files = PosixFileLayer();
    const QByteArray name = QFile::encodeName(path);
    TOutput output;
    errno = 0;
    if (!files.CreateOutput(name.toStdString(), output)) {
        ThrowFileError("Cannot create file", path, RefusalReason(name, errno));
    }
    const iovec piece{text.data(), static_cast<size_t>(text.size())};
    const std::span<const iovec> pieces(&piece, text.isEmpty() ? 0 : 1);
    // The layer stores a new file on disk before it takes the old one's place, so a crash
    // right after the save leaves the new list or the old one, never an empty file.
    if (!files.WriteAll(output, pieces)) {
        files.DiscardOutput(output);
        throw EPlatformError("Stream write error");
    }
    if (!files.FinishOutput(output)) {
        throw EPlatformError("Stream write error");
    }
}

QList<QByteArray> LoadImageListFile(const QString& path) {
    TFileLayer& files = PosixFileLayer();
    const QByteArray name = QFile::encodeName(path);
    TFileStatus status;
    errno = 0;
    const TFile file(files, files.OpenForReading(name.toStdString(), status));
    if (!file) {
        ThrowFileError("Cannot open file", path, RefusalReason(name, errno));
    }

    // From the start to the end in one piece, or to the first NUL byte, where the text ends.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(std::min(status.Size, MaxReserve)) + ReadChunk);
    for (;;) {
        const qsizetype used = text.size();
        text.resize(used + ReadChunk);
        const std::span chunk(text.data() + used, ReadChunk);
        const int64_t n = files.ReadAt(file.Fd(), std::as_writable_bytes(chunk), used);
        if (n < 0) {
            throw EPlatformError("Stream read error");
        }
        text.resize(used + static_cast<qsizetype>(n));
        if (n < ReadChunk || std::memchr(chunk.data(), 0, chunk.size()) != nullptr) {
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
