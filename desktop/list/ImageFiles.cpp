// ImageFiles.cpp - the entries that named files and folders give the image list.
#include "list/ImageFiles.h"

#include "PageOrder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

// Deleter for the folder handle: unique_ptr calls it on every return path, but not for the null
// that a failed opendir leaves.
struct TDirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// The view borrows the array's bytes, so it holds only while that array lives unchanged.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// stat follows links, so a link to a folder counts as one; a path that stat fails on is neither
// folder nor regular file.
bool IsFolder(const QByteArray& path) {
    struct stat status {};
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(const QByteArray& path) {
    struct stat status {};
    return stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool HasJpegExtension(const QByteArray& path) {
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path.
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toLower();
    return name.endsWith(".jpg") || name.endsWith(".jpeg");
}

bool HasPictureExtension(const QByteArray& path) {
    return HasJpegExtension(path) || path.mid(path.lastIndexOf('/') + 1).toLower().endsWith(".png");
}

QList<QByteArray> ImageFilesInFolder(const QByteArray& folder) {
    const std::unique_ptr<DIR, TDirectoryCloser> directory(opendir(folder.constData()));
    if (!directory) {
        return {};
    }
    // A folder given as "/" must yield "/a.jpg", not "//a.jpg".
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QList<QByteArray> names;
    for (const dirent* entry; (entry = readdir(directory.get())) != nullptr;) {
        // Copied, because a later readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        // The name is tested first, which spares a stat for other files.
        if (HasPictureExtension(name) && IsRegularFile(prefix + name)) {
            names.append(name);
        }
    }
    // Bare names are sorted; the prefix goes on afterwards, so it takes no part in the comparison.
    std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
        return LessInPageOrder(View(a), View(b));
    });
    for (QByteArray& name : names) {
        name.prepend(prefix);
    }
    return names;
}

QList<QByteArray> ImageFileEntries(const QList<QByteArray>& paths, bool jpegOnly) {
    QList<QByteArray> entries;
    for (const QByteArray& path : paths) {
        if (IsFolder(path)) {
            // Folder contents are filtered by extension even when jpegOnly is off, and subfolders
            // are not entered.
            entries.append(ImageFilesInFolder(path));
        } else if (!jpegOnly || (HasPictureExtension(path) && IsRegularFile(path))) {
            entries.append(path);
        }
    }
    return entries;
}

QList<QByteArray> LocalPaths(const QList<QUrl>& urls) {
    QList<QByteArray> paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        // Fully encoded, the path is plain ASCII, so toLatin1 loses nothing: "%FF" becomes the
        // single byte 0xFF without passing through UTF-8 decoding.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}
