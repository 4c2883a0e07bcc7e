// StartUp.cpp - what plkw sets up before its window shows.
#include "StartUp.h"

#include "ImageFiles.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

// Prepares the process before a window exists: a write that would raise SIGPIPE or SIGXFSZ then
// fails with EPIPE or EFBIG, and arguments become absolute byte paths that ImageFileEntries turns
// into list entries.
void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

QList<QByteArray> CommandLineEntries(int argc, const char* const* argv) {
    QByteArray folder;
    QList<QByteArray> paths;
    for (int i = 1; i < argc; ++i) {
        QByteArray path(argv[i]);
        if (path.isEmpty()) {
            continue;
        }
        if (!path.startsWith('/')) {
            if (folder.isEmpty()) {
                char* current = getcwd(nullptr, 0);
                folder = current != nullptr ? QByteArray(current) : QByteArray(".");
                free(current);
                if (!folder.endsWith('/')) {
                    folder += '/';
                }
            }
            while (path.startsWith("./")) {
                path.remove(0, 2);
            }
            // With current folder /home/u, "./a.jpg" gives "/home/u/a.jpg", while ".", "./" and
            // "././" give "/home/u/".
            path = path == "." || path.isEmpty() ? folder : folder + path;
        }
        paths.append(path);
    }
    return ImageFileEntries(paths, /*jpegOnly=*/false);
}
