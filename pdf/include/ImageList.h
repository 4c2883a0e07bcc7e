// ImageList.h - the core's internal entry points: the image list as the writer reads it
// (by count and by index), and the probe and the writer over an explicit file layer.
// Used by plkc, the tests and the fuzzers; the front ends otherwise need only jpeg2pdf.h.
//
// CreatePdfFromImages takes a span of strings. A front end that holds many entries in a
// more compact form (plkc keeps one folder and the bare names) hands the writer this view
// instead, so that no string per entry has to exist.
#pragma once

#include "jpeg2pdf.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <span>
#include <string>

class TFileLayer;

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

// A span of strings seen as an image list.
class TSpanImageList final : public TImageList {
  public:
    explicit TSpanImageList(std::span<const std::string> entries) : entries(entries) {}
    size_t Count() const override { return entries.size(); }
    const std::string& At(size_t index) const override { return entries[index]; }

  private:
    std::span<const std::string> entries;
};

// CreatePdfFromImages over any image list: the same document, result codes and disk state.
[[nodiscard]] int32_t CreatePdfFromImageList(const TImageList& images,
                                             const std::string& outputPath);

// The same with an observer, as CreatePdfFromImages with a TPdfProgress.
[[nodiscard]] int32_t CreatePdfFromImageList(const TImageList& images,
                                             const std::string& outputPath, TPdfProgress& progress);

// The writer with page options over any image list (see CreatePdfFromImages with options).
[[nodiscard]] int32_t CreatePdfFromImageList(const TImageList& images,
                                             const std::string& outputPath,
                                             const TPdfOptions& options,
                                             TPdfProgress* progress = nullptr);

// The writer over an explicit file layer: the one every other form calls.
[[nodiscard]] int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                               const std::string& outputPath,
                                               const TPdfOptions& options,
                                               TPdfProgress* progress = nullptr);

// The same with default options; `progress` may be null (no observer).
[[nodiscard]] int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                               const std::string& outputPath,
                                               TPdfProgress* progress = nullptr);

// The same over a span of strings.
[[nodiscard]] int32_t CreatePdfFromImagesOn(TFileLayer& files, std::span<const std::string> images,
                                            const std::string& outputPath,
                                            TPdfProgress* progress = nullptr);

// The writer onto a descriptor that is already open (standard output, a pipe), which the
// file layer adopts (TFileLayer::AdoptOutput): the document is written from where the
// descriptor stands, in place, with offsets counted from its own first byte, so it is
// whole after `>>` as well as in a pipe. `fd` is closed on every path. Returns:
//   PdfNoOutput (-1)      fd < 0 or not open, or the file it names is one of the entries;
//                         nothing written.
//   k >= 0                entry k was rejected; nothing written.
//   PdfWritten (-2)       the complete document was written and fd closed without error.
//   PdfFailedWriting (-3) a write or the close failed (a reader that went away: EPIPE), or
//                         an entry could not be copied; what was written stays written.
//   PdfCancelled (-4)     `progress` asked to stop.
[[nodiscard]] int32_t CreatePdfOnDescriptor(TFileLayer& files, const TImageList& images, int fd,
                                            const TPdfOptions& options,
                                            TPdfProgress* progress = nullptr);

// The probe over an explicit file layer.
[[nodiscard]] bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                                       int32_t& height, bool& isCmyk);
