// ImageListFile.cpp - saving and loading the image list text file through the core's file
// layer, which also writes the PDF: the same locks, the same way of replacing a file.
#include "list/ImageListFile.h"

#include "FileIo.h"
#include "app/PlatformError.h"

#include <QCoreApplication>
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
#include <utility>
#include <vector>

namespace {

constexpr char LineEnd[] = "\r\n";
constexpr qsizetype ReadChunk = qsizetype(1) << 20;
constexpr qsizetype WriteChunk = qsizetype(1) << 20;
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

// `what` is a message of the TImageListFile context with the path as %1 and the system's
// reason as %2.
[[noreturn]] void ThrowFileError(const char* what, const QString& path, int error) {
    throw EPlatformError(QCoreApplication::translate("TImageListFile", what)
                             .arg(path, QString::fromStdString(SystemDescription(error)))
                             .toStdString());
}

bool Stopping(const TListFileWatch& watch) {
    return watch.StopRequested && watch.StopRequested();
}

// The identities (device and inode) of the files that the entries name, by any name,
// link or hard link; an entry that names nothing has none. Asks the watch between entries.
std::vector<std::pair<dev_t, ino_t>> EntryFiles(const TEntryList& entries,
                                                const TListFileWatch& watch) {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (qsizetype k = 0; k < entries.Count(); ++k) {
        if ((k & 0xfff) == 0 && Stopping(watch)) {
            throw TListFileStopped();
        }
        // The buffer holds a NUL after every entry: the view is a C string.
        struct stat st {};
        const QByteArrayView entry = entries.At(k);
        if (!entry.isEmpty() && ::stat(entry.data(), &st) == 0) {
            files.emplace_back(st.st_dev, st.st_ino);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

bool SaveImageListFile(const TEntryList& entries, const QString& path,
                       const TListFileWatch& watch) {
    // Check pass: an entry that a list file cannot hold, or a target that is one of the
    // entries, stops the save before anything is opened.
    qsizetype size = 0;
    for (qsizetype k = 0; k < entries.Count(); ++k) {
        const QByteArrayView entry = entries.At(k);
        if (entry.contains('\r') || entry.contains('\n')) {
            throw EPlatformError(QCoreApplication::translate("TImageListFile",
                                                             "The list cannot be saved: entry "
                                                             "%1 \"%2\" holds a line break")
                                     .arg(k + 1)
                                     .arg(ShownText(entry.toByteArray()))
                                     .toStdString());
        }
        size += entry.size() + 2;
    }
    TFileLayer& files = PosixFileLayer();
    const QByteArray name = QFile::encodeName(path);
    const std::vector<std::pair<dev_t, ino_t>> entryFiles = EntryFiles(entries, watch);

    // The whole text, so that it is written in a few large pieces.
    QByteArray text;
    text.reserve(size);
    for (qsizetype k = 0; k < entries.Count(); ++k) {
        text.append(entries.At(k)).append(LineEnd);
    }

    // Nothing is created or changed when the target cannot be opened, created or locked, or
    // when the file that the kernel opens there is one of the entries.
    TOutput output;
    bool isEntry = false;
    const auto refuse = [&](const TFileStatus& target) {
        isEntry = std::binary_search(entryFiles.begin(), entryFiles.end(),
                                     std::pair<dev_t, ino_t>(static_cast<dev_t>(target.Device),
                                                             static_cast<ino_t>(target.Inode)));
        return isEntry;
    };
    // An open or a write that waits for a reader (a FIFO) asks the watch whether to go on.
    output.StopCheck = [&watch] { return Stopping(watch); };
    if (!files.CreateOutput(name.toStdString(), output, refuse)) {
        if (isEntry) {
            return false;
        }
        const int error = errno;
        if (error == ECANCELED && Stopping(watch)) {
            throw TListFileStopped();
        }
        ThrowFileError(QT_TRANSLATE_NOOP("TImageListFile", "Cannot create file \"%1\". %2"), path,
                       error);
    }
    // The layer stores a new file on disk before it takes the old one's place, so a crash
    // right after the save leaves the new list or the old one, never an empty file.
    bool written = true;
    bool stopped = false;
    for (qsizetype at = 0; at < text.size() && written; at += WriteChunk) {
        if (Stopping(watch)) {
            stopped = true;
            break;
        }
        const iovec piece{text.data() + at,
                          static_cast<size_t>(std::min(WriteChunk, text.size() - at))};
        written = files.WriteAll(output, std::span<const iovec>(&piece, 1));
        stopped = !written && errno == ECANCELED;
        if (written && watch.Progress) {
            watch.Progress(at + qsizetype(piece.iov_len), text.size());
        }
    }
    stopped = stopped || Stopping(watch);
    written = written && !stopped;
    if (!written) {
        files.DiscardOutput(output);
        if (stopped) {
            throw TListFileStopped();
        }
        throw EPlatformError(
            QCoreApplication::translate("TImageListFile", "Stream write error").toStdString());
    }
    if (!files.FinishOutput(output)) {
        throw EPlatformError(
            QCoreApplication::translate("TImageListFile", "Stream write error").toStdString());
    }
    return true;
}

TEntryList LoadImageListFile(const QString& path, const TListFileWatch& watch) {
    TFileLayer& files = PosixFileLayer();
    const QByteArray name = QFile::encodeName(path);
    TFileStatus status;
    errno = 0;
    const TFile file(files, files.OpenForReading(name.toStdString(), status));
    if (!file) {
        ThrowFileError(QT_TRANSLATE_NOOP("TImageListFile", "Cannot open file \"%1\". %2"), path,
                       errno);
    }

    // From the start to the end, or to the first NUL byte, where the text ends.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(std::min(status.Size, MaxReserve)) + ReadChunk);
    for (;;) {
        if (Stopping(watch)) {
            throw TListFileStopped();
        }
        const qsizetype used = text.size();
        text.resize(used + ReadChunk);
        const std::span chunk(text.data() + used, ReadChunk);
        const int64_t n = files.ReadAt(file.Fd(), std::as_writable_bytes(chunk), used);
        if (n < 0) {
            throw EPlatformError(
                QCoreApplication::translate("TImageListFile", "Stream read error").toStdString());
        }
        text.resize(used + static_cast<qsizetype>(n));
        if (watch.Progress) {
            watch.Progress(text.size(), std::max<int64_t>(status.Size, text.size()));
        }
        if (n < ReadChunk || std::memchr(chunk.data(), 0, size_t(n)) != nullptr) {
            break;
        }
    }
    if (Stopping(watch)) {
        throw TListFileStopped();
    }
    return TEntryList::FromLines(std::move(text));
}

QList<QByteArray> SplitImageListText(QByteArrayView text) {
    return TEntryList::FromLines(text.toByteArray()).ToList();
}
