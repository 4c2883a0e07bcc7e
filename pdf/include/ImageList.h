// ImageList.h - the image list as the conversion reads it: by count, by index, and where
// each entry is opened.
//
// Public: Convert (Conversion.h) takes any TImageList. A program that holds many entries in
// a more compact form than a string each (plkc keeps one open folder and the bare names)
// hands the conversion its own list, so that no string per entry has to exist.
#pragma once

#include <cstddef>
#include <fcntl.h>
#include <string>

// Where the writer opens an entry: `Name` relative to the open folder `Folder`, as
// openat(2) resolves it, or a path when Folder is AT_FDCWD.
struct TEntryPlace {
    int Folder = AT_FDCWD;
    const char* Name = "";
    bool KnownRegular = false; // as IsKnownRegularFile
};

class TImageList {
  public:
    virtual ~TImageList() = default;
    virtual size_t Count() const = 0;
    // Entry `index` (< Count()) as a path. The reference stays valid until the next call.
    virtual const std::string& At(size_t index) const = 0;
    // True when entry `index` is known to name a regular file (plkc learns it from the
    // directory listing): the writer's validation then opens it without asking the file
    // system first. The type of the file opened is tested all the same.
    virtual bool IsKnownRegularFile([[maybe_unused]] size_t index) const { return false; }
    // Where entry `index` is opened for its check and its copy. A list that read a folder
    // keeps that folder open and names its entries in it, so that a folder renamed or
    // replaced by a link after the listing changes nothing. By default: the path At()
    // gives (valid until the next call of At).
    virtual TEntryPlace PlaceOf(size_t index) const {
        return {AT_FDCWD, At(index).c_str(), IsKnownRegularFile(index)};
    }
};
