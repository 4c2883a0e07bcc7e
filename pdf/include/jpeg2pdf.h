// jpeg2pdf.h - JPEG frame-header probe and one-image-per-page PDF writer.
//
// The original public functions, kept for their callers as thin forms of the core's one door,
// Convert (Conversion.h), which both front ends (plkc and plkw) call; and the observer that a
// run tells its progress. Nothing here shows, logs or throws anything. Paths are byte strings
// exactly as the file system has them.
#pragma once

#include "PdfOptions.h"

#include <cstdint>
#include <span>
#include <string>

struct TJpegFrameInfo {
    bool IsCmyk = false; // 4 components (CMYK), else 3 (RGB)
    int32_t Width = 0;   // X field of the frame header, 0..65535
    int32_t Height = 0;  // Y field of the frame header, 0..65535
};

constexpr int32_t PdfNoOutput = -1;      // empty output path or not creatable; disk unchanged
constexpr int32_t PdfWritten = -2;       // complete document written, file closed
constexpr int32_t PdfFailedWriting = -3; // failed after the output was created; see below
constexpr int32_t PdfCancelled = -4;     // stopped at the observer's request (see TPdfProgress)
// Any value >= 0: index of the first rejected entry; nothing created or changed.

// Walks the marker segments of the JPEG file at `path` up to its first frame header,
// passing over fill bytes (FF FF ...) before a marker. Answers true when that header is a
// baseline (FFC0) or progressive (FFC2) one with a sample precision of 8 and 3 components
// (isCmyk false) or 4 (isCmyk true), with width and height taken from it unchanged.
// Answers false for anything else: missing file, not a regular file, locked for
// writing by another Pagelark run, no FFD8 at the start, FFD9 met where a marker stands,
// a frame of another kind (extended sequential, lossless, hierarchical, arithmetic-coded),
// another precision (12-bit samples) or component count, or a file that ends too early.
// Reads a few bytes per segment and skips bodies by position. Never throws; the file
// is closed again before it returns.
[[nodiscard]] bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height,
                                     bool& isCmyk);

// Writes `images` (entry k becomes page k + 1) as one PDF 1.2 document at `outputPath`, one
// pixel per unit; a page with a side above 14,400 pixels is written in user units of n
// points (/UserUnit n, the smallest whole n that brings both sides within 14,400), and its
// document says PDF 1.6.
// The kernel opens the output path first, as for any writer (O_CREAT, its link, FIFO and
// regular-file protections and permissions decide). A regular file with one link, whose
// owner, group, mode and attributes the new file can take, is then replaced: the document
// is written to a new unnamed file in the same folder, synced and renamed over it once
// complete (a link stays a link). Anything else (a FIFO, a device, a file with other hard
// links, a bind mount, another user's file) is written in place, decided before anything
// is written. A target that did not exist is removed again when the run fails.
// Returns:
//   PdfNoOutput (-1)      empty output path (the list is not looked at), the output is
//                         one of the entries (same file by any name, link or hard link),
//                         or it cannot be created, is locked by another run, or no new
//                         file can be made beside it (no space or no free inode); disk
//                         unchanged.
//   k >= 0                entry k is empty, no existing regular file, or not accepted by
//                         ReadJpegFrameInfo; nothing created, an existing output untouched.
//   PdfWritten (-2)       the complete document is at the output path, closed.
//   PdfFailedWriting (-3) after the check pass: a JPEG could not be opened or read for
//                         copying, or is no longer the regular file that was checked
//                         (another file at its path) or no longer begins with the frame
//                         header that was checked; a write, the close or the rename
//                         failed; or an offset outgrew the 10-digit cross-reference field.
//                         The new file is removed: a previous file at the output path is
//                         byte for byte as it was, and no file is left where there was
//                         none. Written in place, the target keeps what reached it.
// A file is checked and copied only while it is the same file: device, inode, size and
// status change time as the check pass saw them; an entry is opened without blocking, and
// only a regular file is ever read.
// A file being written is held with an exclusive lock (the previous file too), so another
// run neither writes it nor reads it as an entry meanwhile. Only regular files are ever
// read. Never throws; every file it opened is closed before it returns.
[[nodiscard]] int32_t CreatePdfFromImages(std::span<const std::string> images,
                                          const std::string& outputPath);

// Told how a run of the writer goes, and asked whether it should go on. Called on the
// writer's own thread, from inside CreatePdfFromImages.
class TPdfProgress {
  public:
    virtual ~TPdfProgress() = default;
    // Once after the check pass (pagesDone 0), then after each page's image is copied.
    // bytesTotal is the size of all JPEG files of the list, known after the check pass.
    virtual void PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                          int64_t bytesTotal) = 0;
    // Asked after the check pass, before each page and between the pieces (4 MiB) of a
    // large copy; true ends the run with PdfCancelled. The new file is removed then, so
    // the disk is as it was before the run (written in place, the target keeps what
    // reached it).
    virtual bool StopRequested() = 0;
    // Called once, before the run ends with PdfFailedWriting, when the cause was entry
    // `index` itself: it could not be opened or read again, or was no longer the file that
    // was checked. Not called for a failure of the output.
    virtual void EntryFailed([[maybe_unused]] int32_t index) {}
    // Called during the check pass for an entry that is placed all the same, but not quite
    // as the options asked (see TPdfWarning). Not called with default options.
    virtual void EntryWarning([[maybe_unused]] int32_t index,
                              [[maybe_unused]] TPdfWarning warning) {}
};

// CreatePdfFromImages with an observer: the same document, result codes and disk state,
// plus PdfCancelled when `progress` asked to stop.
[[nodiscard]] int32_t CreatePdfFromImages(std::span<const std::string> images,
                                          const std::string& outputPath, TPdfProgress& progress);

// The writer: CreatePdfFromImages with page options and an optional observer (null: none).
// The same result codes and disk states. With default options the document is the plain
// one above; an option changes only what it names:
//   AutoOrient     /Rotate 90, 180 or 270 for orientations 6, 3 and 8; a mirroring matrix
//                  in the content stream (its box turned for 5 and 7) for 2, 4, 5 and 7.
//   PageSize       the /MediaBox and the drawing (see PageGeometry.h).
//   AcceptGrey     one-component JPEGs pass the check as DeviceGray (ProcSet /ImageB).
//   ColourProfiles an entry's profile becomes the object /N n /Length L after the content
//                  streams, and the image's /ColorSpace [/ICCBased m 0 R]; header %PDF-1.3.
//   Title .. CreationDate  an information dictionary as the last object, /Info in the
//                  trailer. Without them the document has no date: the same input gives the
//                  same bytes.
//   Strip          each image stream holds only the ranges of its file that a copy without
//                  metadata keeps (see TPdfOptions::Strip), /Length their sum; the check
//                  pass reads every file whole to find them. An entry whose segments cannot
//                  be followed is rejected (its index; Convert's outcome says why).
//   PdfA           header %PDF-1.7 and a binary comment line; the catalog's /Metadata (an
//                  XMP stream) and /OutputIntents (GTS_PDFA1, an sRGB profile); an
//                  information dictionary with /Producer (Pagelark) always; a line feed
//                  before every "endstream" (not counted in /Length); the XMP stream and the
//                  sRGB profile as the last two objects; /ID in the trailer. A CMYK picture
//                  takes its embedded profile as with ColourProfiles. What PDF/A-2b does not
//                  allow is refused before anything is created: an entry by its index, the
//                  whole document (no pages, too many objects, too long a text) with
//                  PdfNoOutput; either way Convert's outcome says why.
// Any document with a page side above 14,400 units (also with default options) has that
// page in user units (/UserUnit n) and says %PDF-1.6.
[[nodiscard]] int32_t CreatePdfFromImages(std::span<const std::string> images,
                                          const std::string& outputPath, const TPdfOptions& options,
                                          TPdfProgress* progress = nullptr);
