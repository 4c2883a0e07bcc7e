// ImageFiles.h - the entries that named files and folders give the image list, when they
// come from the command line or are dropped on the list from a file manager.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <string>

// Whether the last path component of `path` ends in ".jpg" or ".jpeg", case ignored.
bool HasJpegExtension(const QByteArray& path);

// Whether the last path component of `path` ends in ".jpg", ".jpeg" or ".png", case ignored.
bool HasPictureExtension(const QByteArray& path);

// The regular files (links followed) of `folder` whose names end in ".jpg", ".jpeg" or
// ".png", case ignored, as `folder` + "/" + name, in the page order plkc uses (LessInPageOrder). A
// folder that cannot be read gives none.
QList<QByteArray> ImageFilesInFolder(const QByteArray& folder);

// The entries for `paths`, in order: a folder gives ImageFilesInFolder; anything else is
// kept as it is when `jpegOnly` is off, and only when it is a regular file (links followed)
// with a JPEG or PNG extension (HasPictureExtension) when `jpegOnly` is on.
QList<QByteArray> ImageFileEntries(const QList<QByteArray>& paths, bool jpegOnly);

// The local file paths of `urls`, in order, as bytes: percent-encoded bytes of a name that
// is not UTF-8 come back unchanged. URLs that name no local file are left out.
QList<QByteArray> LocalPaths(const QList<QUrl>& urls);
