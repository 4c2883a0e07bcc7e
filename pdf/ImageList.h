// ImageList.h - the image list as the writer reads it: by count and by index (internal).
//
// CreatePdfFromImages takes a span of strings. A front end that holds many entries in a
// more compact form (plkc keeps one folder and the bare names) hands the writer this view
// instead, so that no string per entry has to exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TFileLayer;
class TPdfProgress;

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
                                             const std::string& outputPath,
                                             TPdfProgress& progress);

// The same over an explicit file layer.
int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                 const std::string& outputPath);
