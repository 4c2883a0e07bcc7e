// ConversionReasons.cpp - what a conversion's outcome means: its result code and its text, and
// how the failing call's errno becomes a reason.
#include "Conversion.h"

#include "ConversionReasons.h"
#include "FileIo.h"
#include "PictureSeam.h"

#include <cerrno>
#include <cstring>
#include <string_view>

// The switch collapses an outcome to one number. Only a rejected entry gives its own index, so
// rejecting entry 4 returns 4; the other statuses return fixed Pdf constants. Reason, Error and
// Detail are lost here, and a caller that wants the cause passes the whole outcome to Describe.
int32_t TConversionOutcome::Code() const {
    switch (Status) {
    case TConversionStatus::Written:
        return PdfWritten;
    case TConversionStatus::EntryRejected:
        return Entry;
    case TConversionStatus::OutputRefused:
        return PdfNoOutput;
    case TConversionStatus::WriteFailed:
        return PdfFailedWriting;
    case TConversionStatus::Cancelled:
        return PdfCancelled;
    }
    // Reached only when Status holds a value outside the enumerators above; it counts as a failed
    // write rather than as success.
    return PdfFailedWriting;
}

// Maps the error of a failed open, either an errno or one of the file layer's own codes. The
// labels share one switch, so those codes must differ from the errno values beside them or this
// does not compile. `knownRegular` matters for ELOOP alone.
TConversionReason OpenReason(int error, bool knownRegular) {
    switch (error) {
    case NotRegularFileError:
    case DirectoryError:
        return TConversionReason::NotRegularFile;
    // Where EWOULDBLOCK and EAGAIN are the same number, as on Linux, a separate EAGAIN label would
    // be a duplicate case.
    case EWOULDBLOCK:
        return TConversionReason::Locked;
    case ELOOP:
        // Opened without following links because a listing saw a regular file there.
        return knownRegular ? TConversionReason::Changed : TConversionReason::CannotOpen;
    default:
        return TConversionReason::CannotOpen;
    }
}

// Turns the probe's verdict into a reason. `error` is consulted for two verdicts only, Unopened
// and EndsEarly, and `facts` only for Components, so a stale value in either does no harm
// elsewhere.
TConversionReason ProbeReason(TProbeOutcome outcome, int error, bool knownRegular,
                              const TJpegFacts& facts) {
    switch (outcome) {
    case TProbeOutcome::Accepted:
        return TConversionReason::None;
    case TProbeOutcome::Unopened:
        return OpenReason(error, knownRegular);
    case TProbeOutcome::NotJpeg:
        return TConversionReason::NotJpeg;
    case TProbeOutcome::NoFrame:
        return TConversionReason::NoFrameHeader;
    case TProbeOutcome::FrameKind:
        return TConversionReason::FrameKind;
    // One verdict covers two causes: a nonzero error means that a read failed, zero that the file
    // really stopped before its frame header.
    case TProbeOutcome::EndsEarly:
        return error != 0 ? TConversionReason::Unreadable : TConversionReason::EndsEarly;
    case TProbeOutcome::Precision:
        return TConversionReason::Precision;
    // A count of 1 gets its own reason because an option (AcceptGrey) can lift that refusal; any
    // other count that arrives here is reported as a number.
    case TProbeOutcome::Components:
        return facts.Components == 1 ? TConversionReason::GreyNotAccepted
                                     : TConversionReason::Components;
    case TProbeOutcome::ZeroSize:
        return TConversionReason::ZeroSize;
    }
    return TConversionReason::NotJpeg;
}

// WriteList asks this only when it opened the path itself and the target was neither an entry nor
// a list being read; an adopted descriptor that fails gives CannotWrite instead.
TConversionReason CreateReason(int error) {
    switch (error) {
    case TargetReplacedError:
        return TConversionReason::TargetReplaced;
    case EISDIR:
        return TConversionReason::TargetIsFolder;
    case EWOULDBLOCK:
        return TConversionReason::TargetLocked;
    case ENOSPC:
    // Quota and full disk become one reason here. Describe tells them apart again by
    // outcome.Error, so the errno has to be kept beside the reason.
    case EDQUOT:
        return TConversionReason::NoSpace;
    default:
        return TConversionReason::CannotCreate;
    }
}

TConversionReason WriteReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return TConversionReason::NoSpace;
    // EPIPE is seen only while SIGPIPE is ignored, blocked or handled; by default the signal ends
    // the process before write can return.
    case EPIPE:
        return TConversionReason::ReaderGone;
    default:
        return TConversionReason::CannotWrite;
    }
}

namespace {

// `text`, then ": " and the errno's own text when there is one.
std::string WithError(std::string text, int error) {
    // Zero means that no system call failed, and the text then stands alone. With ENOENT, "cannot
    // be opened" becomes "cannot be opened: No such file or directory". The string is copied at
    // once, as a later strerror call may overwrite its buffer.
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

// What is wrong with a damaged picture, or which limit it passes.
std::string PictureFaultText(TPictureFault fault) {
    // There is no default label, so compilers can warn when a new fault has no text. None, and a
    // number cast from Detail that matches no fault, end at the general text below the switch.
    switch (fault) {
    case TPictureFault::None:
        break;
    case TPictureFault::BadHeader:
        return "a damaged PNG file: its header is invalid";
    case TPictureFault::ChunkChecksum:
        return "a damaged PNG file: a chunk's checksum is wrong";
    case TPictureFault::EndsEarly:
        return "a damaged PNG file: it ends before its end chunk";
    case TPictureFault::BadPalette:
        return "a damaged PNG file: its palette is missing or invalid";
    case TPictureFault::ChunkOrder:
        return "a damaged PNG file: its chunks are out of order";
    case TPictureFault::UnknownCritical:
        return "a PNG file with a critical chunk that this program does not know";
    case TPictureFault::DataCorrupt:
        return "a damaged PNG file: its compressed pixel data is corrupt";
    case TPictureFault::DataEnds:
        return "a damaged PNG file: its compressed pixel data ends early";
    case TPictureFault::DataLength:
        return "a damaged PNG file: its pixel data decompresses to the wrong length";
    case TPictureFault::DecodeFailed:
        return "a damaged PNG file: it cannot be decoded";
    // TCheckedList packs width and height into 16 bits each, so 65,535 is the largest side it can
    // hold: a width of 65,536 shifted left by 16 would come back as 0.
    case TPictureFault::SideTooLarge:
        return "more than 65,535 pixels wide or high";
    case TPictureFault::DataTooLarge:
        return "its pixel data would take more than 1 GiB";
    case TPictureFault::DecodeTooLarge:
        return "an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded";
    // This limit counts the whole run, so the entry named is the one that would pass it and may
    // itself be small.
    case TPictureFault::HeldTooLarge:
        return "the re-encoded pictures would take more than 2 GiB of memory";
    }
    return "a damaged picture";
}

// What a frame header of marker FF `code` is, for the frames that cannot be placed.
std::string_view FrameKindName(int code) {
    // `code` is the marker's second byte alone. C4, C8 and CC lie in the same range but are no
    // frame headers, so they have no case.
    switch (code) {
    case 0xC1:
        return "extended sequential frame";
    case 0xC3:
        return "lossless frame";
    case 0xC5:
        return "hierarchical frame (differential sequential)";
    case 0xC6:
        return "hierarchical frame (differential progressive)";
    case 0xC7:
        return "hierarchical frame (differential lossless)";
    case 0xC9:
        return "arithmetic-coded extended sequential frame";
    case 0xCA:
        return "arithmetic-coded progressive frame";
    case 0xCB:
        return "arithmetic-coded lossless frame";
    case 0xCD:
        return "arithmetic-coded hierarchical frame (differential sequential)";
    case 0xCE:
        return "arithmetic-coded hierarchical frame (differential progressive)";
    case 0xCF:
        return "arithmetic-coded hierarchical frame (differential lossless)";
    case 0xDE:
        return "hierarchical frames";
    default:
        return "frame of an unknown kind";
    }
}

} // namespace

// Every text, by reason. An entry's texts read after its name ("plkc: a.jpg: locked by
// another run"), the output's after the output's name.
std::string Describe(const TConversionOutcome& outcome) {
    using R = TConversionReason;
    // The meaning of Detail depends on Reason: packed marker and sample bits, a bit depth, a
    // component count, a TPictureFormat or a TPictureFault. Code that sets one of these reasons
    // must set the matching Detail with it.
    switch (outcome.Reason) {
    case R::None:
        // A cancelled run carries no reason, so Status decides here; with any other status, None
        // reads as success.
        return outcome.Status == TConversionStatus::Cancelled ? "cancelled" : "written";
    case R::EmptyName:
        return "an empty name";
    case R::CannotOpen:
        return WithError("cannot be opened", outcome.Error);
    case R::NotRegularFile:
        return "not a regular file";
    case R::Locked:
    case R::TargetLocked:
        return "locked by another run";
    case R::NotJpeg:
        return "not a JPEG file (it does not begin with FF D8)";
    case R::NoFrameHeader:
        return "no baseline or progressive frame header";
    // Detail holds the marker byte above the low 8 bits and the sample precision in them. 0xC30C
    // splits into 0xC3 and 12 and reads "lossless frame, 12-bit samples".
    case R::FrameKind:
        return std::string(FrameKindName(outcome.Detail >> 8)) + ", " +
               std::to_string(outcome.Detail & 0xFF) +
               "-bit samples; only baseline and progressive JPEGs can be placed";
    case R::EndsEarly:
        return "ends before its frame header";
    case R::Unreadable:
        return WithError("cannot be read", outcome.Error);
    case R::Precision:
        return std::to_string(outcome.Detail) + "-bit samples; only 8-bit JPEGs can be placed";
    case R::GreyNotAccepted:
        return "greyscale (1 component); placed only when greyscale JPEGs are accepted";
    case R::Components:
        return std::to_string(outcome.Detail) +
               " colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed";
    case R::ZeroSize:
        return "its frame header gives a width or height of 0";
    case R::Changed:
        return "changed since it was checked";
    case R::NotPicture:
        return outcome.Detail == static_cast<int32_t>(TPictureFormat::Gif)
                   ? "a GIF file; only JPEG and PNG files can be placed"
                   : "not a JPEG or PNG file";
    case R::BadPicture:
    case R::PictureTooLarge:
        return PictureFaultText(static_cast<TPictureFault>(outcome.Detail));
    case R::NoOutputPath:
        return "no output file given";
    case R::TargetIsEntry:
        return "is one of the pictures";
    case R::TargetIsList:
        return "is a list of names being read";
    case R::TargetIsFolder:
        return "is a folder";
    case R::TargetReplaced:
        return "was replaced by another file while it was being opened";
    case R::CannotCreate:
        return WithError("cannot be written", outcome.Error);
    // A cross-reference offset has ten digits, hence the limit. WriteList finds this out before it
    // opens the output, so a file already there is not touched.
    case R::DocumentTooLarge:
        return "the document would pass 9,999,999,999 bytes, more than a PDF's "
               "cross-reference table can address";
    case R::NoSpace:
        return outcome.Error == EDQUOT ? "disk quota exceeded" : "no space left on the device";
    case R::ReaderGone:
        return "the reader went away";
    case R::CannotWrite:
        return WithError("a write failed", outcome.Error);
    case R::CannotFinish:
        return WithError("could not be completed", outcome.Error);
    case R::TargetTaken:
        return "was moved or replaced by another file while the document was written; what "
               "is at its name now was left as it is";
    case R::NoMemory:
        return "not enough memory";
    case R::SegmentsUnfollowable:
        return "its segments cannot be followed to its end, so its metadata cannot be left out";
    case R::CmykWithoutProfile:
        return "a CMYK picture needs its own usable colour profile in PDF/A";
    case R::PageTooSmall:
        return "a page side below 3 units is not allowed in PDF/A";
    case R::PageTooLarge:
        return "a page side above 14,400 units is not allowed in PDF/A";
    // 2 GiB is 2,147,483,648 bytes, one more than a signed 32-bit integer can hold.
    case R::StreamTooLong:
        return "a picture of 2 GiB or more is not allowed in PDF/A";
    case R::NoPages:
        return "a PDF/A document needs at least one page";
    case R::TooManyObjects:
        return "more than 8,388,607 objects are not allowed in PDF/A";
    case R::TextTooLong:
        return "a document information text or page label prefix above 32,767 bytes is not "
               "allowed in PDF/A";
    }
    // Reached only by a Reason that matches no enumerator above.
    return "failed";
}

// Unlike a reason, a warning does not stop the run: each text says what was found and how the
// picture was placed or what was left out.
std::string Describe(TPdfWarning warning) {
    switch (warning) {
    case TPdfWarning::NoOrientation:
        return "no EXIF orientation; placed as stored";
    case TPdfWarning::InvalidOrientation:
        return "invalid EXIF orientation; placed as stored";
    case TPdfWarning::ProfileLeftOut:
        return "embedded colour profile does not fit the picture; left out";
    // A point is 1/72 inch, so 100 pixels at 3,000 dpi would give 100 / 3,000 * 72 = 2.4 points;
    // at one pixel per point the side is 100 points.
    case TPdfWarning::ResolutionIgnored:
        return "its resolution would make the page smaller than 3 points; one pixel per point";
    case TPdfWarning::InvalidDate:
        return "invalid EXIF date; no creation date written";
    case TPdfWarning::Interlaced:
        return "interlaced PNG; de-interlaced and compressed again without loss";
    case TPdfWarning::AlphaSplit:
        return "PNG with an alpha channel; colour and transparency compressed again apart "
               "without loss";
    case TPdfWarning::NotSrgb:
        return "declares colours other than sRGB and has no colour profile; placed as stored";
    }
    return "placed as stored";
}
