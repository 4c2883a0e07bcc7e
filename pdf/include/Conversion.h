// Conversion.h - the one door into the core: an image list becomes one PDF, and the outcome
// says what happened, to which entry or to the output, and why.
//
// Both programs call Convert and show Describe(outcome); the older entry points of
// jpeg2pdf.h are thin wrappers that keep only outcome.Code().
#pragma once

#include "ImageList.h"
#include "PdfOptions.h"
#include "jpeg2pdf.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How a run ended.
enum class TConversionStatus : uint8_t {
    Written,       // the complete document is at its destination (code PdfWritten)
    EntryRejected, // the check pass refused an entry; nothing created (code: its index)
    OutputRefused, // the output was not opened or the document cannot be written at all;
                   // nothing created or changed (code PdfNoOutput)
    WriteFailed,   // failed after the output was opened (code PdfFailedWriting)
    Cancelled,     // the observer asked to stop (code PdfCancelled)
};

// Why. Entry reasons come with EntryRejected, or with WriteFailed when the entry being
// copied caused the failure; output reasons with OutputRefused or WriteFailed.
enum class TConversionReason : uint8_t {
    None, // Written, Cancelled

    // An entry.
    EmptyName,       // the entry is an empty string
    CannotOpen,      // open(2) failed (Error: ENOENT, EACCES, ...)
    NotRegularFile,  // a folder, FIFO, device or socket
    Locked,          // another run is writing it
    NotJpeg,         // it does not begin with FF D8
    NoFrameHeader,   // FF D9 met before any frame header
    FrameKind,       // a frame of another kind than baseline or progressive; Detail: its
                     // marker's second byte << 8 | its sample precision
    EndsEarly,       // it ends before its frame header is complete
    Unreadable,      // a read failed (Error)
    Precision,       // samples of Detail bits, not 8
    GreyNotAccepted, // one component, and TPdfOptions::AcceptGrey is off
    Components,      // Detail components, neither 3 nor 4 (nor 1 with AcceptGrey)
    ZeroSize,        // the frame header gives a width or height of 0
    Changed,         // no longer the file that was checked (another file, size or time)
    // An entry of a list that takes every picture format (TPdfOptions::AnyFormat).
    NotPicture,      // it begins with no JPEG or PNG signature (Detail: a GIF's, as
                     // TPictureFormat, which is not placed)
    BadPicture,      // a damaged PNG or GIF (Detail: what is wrong, as TPictureFault)
    PictureTooLarge, // beyond what the run takes (Detail: which limit, as TPictureFault)
    // An entry that --strip or --pdfa cannot take.
    SegmentsUnfollowable, // Strip: its segments cannot be followed to its end
    CmykWithoutProfile,   // PdfA: a CMYK picture without a usable embedded profile
    PageTooSmall,         // PdfA: a page side below 3 units
    PageTooLarge,         // PdfA: a page side above 14,400 units
    StreamTooLong,        // PdfA: a picture of 2 GiB or more

    // The output.
    NoOutputPath,     // the output path is empty
    TargetIsEntry,    // the output is one of the entries, by any name or link
    TargetIsList,     // the output is a list of names the run reads (TDestination::ReadFiles)
    TargetIsFolder,   // the output path names a folder
    TargetLocked,     // another run is writing the output
    TargetReplaced,   // another file took the target's name while it was being opened
    CannotCreate,     // the output cannot be opened or created (Error)
    DocumentTooLarge, // offsets past 9,999,999,999 bytes: known before anything is written
    // A document that --pdfa cannot write, known before anything is written.
    NoPages,        // a PDF/A document without pages
    TooManyObjects, // more than 8,388,607 objects
    TextTooLong,    // a document information text or label prefix above 32,767 bytes
    NoSpace,        // no space left or quota exceeded (Error ENOSPC or EDQUOT)
    ReaderGone,     // the reader of a pipe or FIFO went away (EPIPE)
    CannotWrite,    // a write failed for another reason (Error)
    CannotFinish,   // the sync, close or rename that completes the output failed (Error)
    TargetTaken,    // another file took the target's name while the document was written;
                    // that file is kept
    NoMemory,       // an allocation failed
};

// A page placed all the same, but not quite as the options asked.
struct TEntryWarning {
    int32_t Entry = 0;
    TPdfWarning Warning = TPdfWarning::NoOrientation;
};

struct TConversionOutcome {
    TConversionStatus Status = TConversionStatus::Written;
    TConversionReason Reason = TConversionReason::None;
    int32_t Entry = -1;       // the entry the reason is about; -1: the output (or none)
    std::string Name;         // that entry's path, or the output path ("" for a descriptor)
    int Error = 0;            // errno of the call that failed; 0: none or not a call's
    int32_t Detail = 0;       // Precision: the sample bits; Components: the count; FrameKind
                              // the marker and the sample bits
    int64_t DocumentSize = 0; // DocumentTooLarge: where the cross-reference table would stand
    std::vector<TEntryWarning> Warnings; // as found; also told to the observer

    // The result code of CreatePdfFromImages for this outcome: PdfWritten, the rejected
    // entry's index, PdfNoOutput, PdfFailedWriting or PdfCancelled.
    [[nodiscard]] int32_t Code() const;
    [[nodiscard]] bool Written() const { return Status == TConversionStatus::Written; }
};

// Where the document goes: a path (opened and replaced as CreatePdfFromImages says), or an
// open descriptor (standard output, a pipe) that the run adopts: the document is written from
// where the descriptor stands, in place, with offsets counted from its own first byte (whole
// after `>>` as well as in a pipe); the descriptor is never truncated, renamed or removed,
// what was written stays written when a write fails, and it is closed on every path.
// Files the run reads besides its entries (the lists of names a front end reads them from),
// by device and inode: the output is never one of them, by any name or link (OutputRefused,
// TargetIsList, before anything is written).
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

struct TDestination {
    std::string Path;
    int Fd = -1;
    std::vector<TFileIdentity> ReadFiles;
    static TDestination File(std::string path) {
        TDestination destination;
        destination.Path = std::move(path);
        return destination;
    }
    static TDestination Descriptor(int fd) {
        TDestination destination;
        destination.Fd = fd;
        return destination;
    }
};

// Converts `images` into one PDF at `destination` with `options`, telling `observer` (may
// be null) the progress, warnings and an entry's failure as TPdfProgress says. The document,
// the disk state and outcome.Code() are exactly those of CreatePdfFromImages (for a
// descriptor, as TDestination says), except that a document whose offsets would pass
// 9,999,999,999 bytes is refused before the output is opened (OutputRefused,
// DocumentTooLarge). Each entry is opened once in the check pass; its verdict is the
// outcome's reason. Never throws.
[[nodiscard]] TConversionOutcome Convert(const TImageList& images, const TDestination& destination,
                                         const TPdfOptions& options,
                                         TPdfProgress* observer = nullptr);
[[nodiscard]] TConversionOutcome Convert(std::span<const std::string> images,
                                         const TDestination& destination,
                                         const TPdfOptions& options,
                                         TPdfProgress* observer = nullptr);

// What the outcome says, in English, as one line without a line end and without the name
// (a front end puts outcome.Name, or its own word for it, in front): "written", "cancelled",
// or the reason, e.g. "cannot be opened: No such file or directory", "locked by another
// run", "12-bit samples; only 8-bit JPEGs can be placed", "a folder", "no space left on the
// device". The texts are listed in Conversion.cpp.
[[nodiscard]] std::string Describe(const TConversionOutcome& outcome);

// What a warning says of its entry, as one line: "no EXIF orientation; placed as stored",
// "invalid EXIF orientation; placed as stored", "embedded colour profile does not fit the
// picture; left out".
[[nodiscard]] std::string Describe(TPdfWarning warning);
