// ImageListFile.h - the image list text file: one entry per line, CR LF after every line.
//
// File layout (no byte-order mark, header, count, quoting or escaping):
//
//   | entry 1 bytes | CR LF | entry 2 bytes | CR LF | ... | entry n bytes | CR LF |
//
// Entries are 8-bit byte strings, the path bytes exactly as the file system has them,
// so names that are not valid UTF-8 are written and read back unchanged.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Writes every entry followed by CR LF; an empty list gives a file of 0 bytes. The file
// is created, or an existing one emptied, only once an exclusive lock on it is held, and
// the whole text is written as one block.
// Throws EPlatformError("Cannot create file \"<path>\". <system description>") when the
// file cannot be created, opened or locked; the disk is then unchanged.
// Throws EPlatformError("Stream write error") when writing or closing fails after the
// file was created; the file is closed and keeps whatever reached it.
void SaveImageListFile(const QList<QByteArray>& entries, const QString& path);

// Reads the whole file under a shared lock and returns its lines (SplitImageListText).
// Throws EPlatformError("Cannot open file \"<path>\". <system description>") when the
// file cannot be opened or locked, or is a directory.
// Throws EPlatformError("Stream read error") when reading fails after opening.
// The file is closed on every path.
QList<QByteArray> LoadImageListFile(const QString& path);

// Splits the text of a list file into entries:
// - the text ends at its first NUL byte; bytes after it are ignored;
// - CR LF, a lone CR and a lone LF each end one line (so LF CR and CR CR LF end two);
// - a final line without a line end is still an entry;
// - a line end at the very end adds no entry; every other line, empty or not, is one,
//   byte for byte, blanks included.
QList<QByteArray> SplitImageListText(QByteArrayView text);
