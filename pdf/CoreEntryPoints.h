// CoreEntryPoints.h - the core's entry points that no program calls: the conversion, the
// writer and the probe over any image list, an open descriptor or an explicit file layer, for
// the core's own wrappers, the tests and the fuzzers (which put faults below the layer).
#pragma once

#include "Conversion.h"
#include "ImageList.h"
#include "PdfOptions.h"
#include "jpeg2pdf.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TFileLayer;

// Convert over an explicit file layer (tests and fuzzers put faults below it).
[[nodiscard]] TConversionOutcome ConvertOn(TFileLayer& files, const TImageList& images,
                                           const TDestination& destination,
                                           const TPdfOptions& options,
                                           TPdfProgress* observer = nullptr);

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
