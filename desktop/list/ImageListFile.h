// ImageListFile.h - the image list text file: one entry per line, CR LF after every line.
//
// File layout (no byte-order mark, header, count, quoting or escaping):
//
//   | entry 1 bytes | CR LF | entry 2 bytes | CR LF | ... | entry n bytes | CR LF |
//
// Entries are 8-bit byte strings, the path bytes exactly as the file system has them,
// so names that are not valid UTF-8 are written and read back unchanged.
#pragma once

#include "list/EntryList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// What a save or a load is told on its way, and asked whether it should go on. Both are
// called on the thread that runs the save or the load; either may be empty.
struct TListFileWatch {
    std::function<void(int64_t done, int64_t total)> Progress; // bytes of the text or file
    std::function<bool()> StopRequested; // true ends the save or load with TListFileStopped
};

// Thrown by SaveImageListFile and LoadImageListFile when their watch asked them to stop.
struct TListFileStopped {};

// Writes every entry followed by CR LF; an empty list gives a file of 0 bytes.
// Nothing is opened or written, and an error is thrown, when an entry holds CR or LF (a
// line break would split it into two entries when the file is loaded again):
// EPlatformError("The list cannot be saved: entry <k> \"<shown name>\" holds a line break"),
// k counted from 1 and the name as the list shows it (ShownText).
// Returns false, with nothing opened or written, when the target is one of the entries
// (the same file by any name, link or hard link), as the export refuses its own images.
// An existing file is replaced, never damaged: the text goes to a new file beside it
// (in the folder of the file a symbolic link points to; the link stays), which takes the
// old file's permission bits and, where allowed, its owner and group, and is renamed over
// it only once complete. An existing file is locked exclusively (another run that holds it
// stops the save) and stays locked until then. Where no file can be made beside the
// target (a folder without write access) or the target is not a regular file (a device,
// a FIFO), the file is emptied and written in place. The core's file layer does all this,
// as it does for the PDF. The text is written in pieces of 1 MiB; the watch is told after
// each and asked before each. A stop throws TListFileStopped: the new file is removed, so
// a previous file is byte for byte as it was (written in place, it keeps what reached it).
// Throws EPlatformError("Cannot create file \"<path>\". <system description>") when the
// file cannot be created, opened or locked, or the new file cannot take the old one's
// permission bits; the disk is then unchanged.
// Throws EPlatformError("Stream write error") when writing, storing or renaming fails:
// the new file is removed and the previous file, if any, is byte for byte as it was; a
// file written in place is closed and keeps whatever reached it.
bool SaveImageListFile(const TEntryList& entries, const QString& path,
                       const TListFileWatch& watch = {});
inline bool SaveImageListFile(const QList<QByteArray>& entries, const QString& path,
                              const TListFileWatch& watch = {}) {
    return SaveImageListFile(TEntryList(entries), path, watch);
}

// Reads the file under a shared lock, up to its end or its first NUL byte (where the text
// ends), and returns its lines (SplitImageListText). Only a regular file is read; the open
// never blocks.
// Throws EPlatformError("Cannot open file \"<path>\". <system description>") when the
// file cannot be opened or locked, or is not a regular file ("Is a directory" for a
// folder, "No such device or address" for a FIFO, device or socket).
// Throws EPlatformError("Stream read error") when reading fails after opening.
// The file is read in pieces of 1 MiB; the watch is told after each and asked before each
// (a stop throws TListFileStopped). The file is closed on every path. The lines are split
// inside the text read (TEntryList::FromLines), so a load takes the file's size once for
// the text and the list's buffer together, and 8 bytes for each line.
TEntryList LoadImageListFile(const QString& path, const TListFileWatch& watch = {});

// Splits the text of a list file into entries:
// - the text ends at its first NUL byte; bytes after it are ignored;
// - CR LF, a lone CR and a lone LF each end one line (so LF CR and CR CR LF end two);
// - a final line without a line end is still an entry;
// - a line end at the very end adds no entry; every other line, empty or not, is one,
//   byte for byte, blanks included.
QList<QByteArray> SplitImageListText(QByteArrayView text);
