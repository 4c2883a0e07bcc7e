// jpeg2pdf.cpp - JPEG frame-header probe and one-image-per-page PDF writer: the two public
// functions and their thin forms over an image list, an open descriptor or a file layer.
#include "jpeg2pdf.h"

#include "Conversion.h"
#include "CoreEntryPoints.h"
#include "FileIo.h"
#include "ImageList.h"
#include "JpegProbe.h"

// Every function here is a thin form that ends in one of two core calls, ProbeJpeg or ConvertOn,
// and reduces the answer to the plain value its caller expects. The writer's forms fill in what a
// caller left out: PosixFileLayer() for the file layer, a default TPdfOptions for the options, a
// TSpanImageList around a span. Of the outcome just Code() survives, so a caller that needs the
// reason or the warnings has to use Convert itself.
bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk) {
    TJpegFacts facts;
    TFileStatus status;
    int error = 0;
    const TProbeOutcome outcome =
        ProbeJpeg(files, path, /*knownRegular=*/false, TProbeWants{}, facts, status, error);
    // The last three outcomes refuse the file, yet its size is still handed out. A false answer
    // can therefore change width, height and isCmyk; with an outcome not named here they keep the
    // caller's values.
    if (outcome == TProbeOutcome::Accepted || outcome == TProbeOutcome::Precision ||
        outcome == TProbeOutcome::Components || outcome == TProbeOutcome::ZeroSize) {
        width = facts.Width;
        height = facts.Height;
        // Any count but 4 gives false, so after a refusal for its components false does not mean
        // three of them.
        isCmyk = facts.Components == 4;
    }
    return outcome == TProbeOutcome::Accepted;
}

bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height, bool& isCmyk) {
    return ReadJpegFrameInfoOn(PosixFileLayer(), path, width, height, isCmyk);
}

int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                 const std::string& outputPath, const TPdfOptions& options,
                                 TPdfProgress* progress) {
    return ConvertOn(files, images, TDestination::File(outputPath), options, progress).Code();
}

int32_t CreatePdfOnDescriptor(TFileLayer& files, const TImageList& images, int fd,
                              const TPdfOptions& options, TPdfProgress* progress) {
    return ConvertOn(files, images, TDestination::Descriptor(fd), options, progress).Code();
}

int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                 const std::string& outputPath, TPdfProgress* progress) {
    return CreatePdfFromImageListOn(files, images, outputPath, TPdfOptions{}, progress);
}

int32_t CreatePdfFromImageList(const TImageList& images, const std::string& outputPath,
                               const TPdfOptions& options, TPdfProgress* progress) {
    return CreatePdfFromImageListOn(PosixFileLayer(), images, outputPath, options, progress);
}

int32_t CreatePdfFromImageList(const TImageList& images, const std::string& outputPath) {
    return CreatePdfFromImageListOn(PosixFileLayer(), images, outputPath);
}

int32_t CreatePdfFromImageList(const TImageList& images, const std::string& outputPath,
                               TPdfProgress& progress) {
    return CreatePdfFromImageListOn(PosixFileLayer(), images, outputPath, &progress);
}

int32_t CreatePdfFromImagesOn(TFileLayer& files, std::span<const std::string> images,
                              const std::string& outputPath, TPdfProgress* progress) {
    // The temporary list lives until the whole call has returned, so the writer can use it
    // throughout the run.
    return CreatePdfFromImageListOn(files, TSpanImageList(images), outputPath, progress);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath,
                            const TPdfOptions& options, TPdfProgress* progress) {
    return CreatePdfFromImageListOn(PosixFileLayer(), TSpanImageList(images), outputPath, options,
                                    progress);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath) {
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath,
                            TPdfProgress& progress) {
    // The reference becomes a pointer because the shared form takes null for no observer.
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath, &progress);
}
