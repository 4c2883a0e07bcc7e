// Conversion.cpp - the one door into the core: the check pass, then the writing, and the one
// boundary where a failure becomes the outcome.
#include "Conversion.h"

#include "CheckPass.h"
#include "ConversionReasons.h"
#include "CoreEntryPoints.h"
#include "DocumentWriter.h"
#include "FileIo.h"
#include "PdfWriter.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

// The outcome of a run that failed after the check pass, from what the writer learnt.
void Failed(TConversionOutcome& outcome, const TPdfWriter& out, TConversionStatus status,
            const TImageList& images, int64_t entry) {
    outcome.Status = status;
    outcome.Reason = out.Failure().reason;
    outcome.Error = out.Failure().error;
    if (out.Failure().entry && entry >= 0) {
        outcome.Entry = static_cast<int32_t>(entry);
        outcome.Name = images.At(static_cast<size_t>(entry));
    }
}

// The whole run after the destination was found not empty; `created` tells a caller that
// catches an allocation failure whether the output had been created. An adopted descriptor
// is closed on every path.
void WriteList(TFileLayer& files, const TImageList& images, const TDestination& destination,
               const TPdfOptions& options, TPdfProgress* progress, bool& created,
               TConversionOutcome& outcome) {
    // Until the writer has it, the adopted descriptor is closed by this guard.
    TFile adopted(files, destination.Fd);
    TCheckedList checked;
    TPlan plan(options);
    if (!CheckList(files, images, checked, plan, progress, outcome)) {
        return;
    }
    const auto pageCount = static_cast<int64_t>(checked.Count());
    // A document whose offsets outgrow the 10-digit cross-reference field is refused before
    // the output is opened.
    if (const int64_t xref = XrefOffset(checked, plan); xref > MaxXrefOffset) {
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = TConversionReason::DocumentTooLarge;
        outcome.DocumentSize = xref;
        return;
    }
    // Everything the writing needs is allocated before the output exists.
    TPdfWriter out(files, progress);
    TImageTable imageTable;
    imageTable.Reserve(checked.Count());
    out.PageDone(0, pageCount, checked.TotalBytes());
    if (out.StopRequested()) {
        outcome.Status = TConversionStatus::Cancelled;
        return;
    }
    // An output that is one of the entries (by any name or link) would destroy it: the
    // file that the kernel opens at the output path is refused before anything is written.
    // The same for a list of names that the run reads.
    bool isEntry = false;
    bool isList = false;
    const auto refuse = [&checked, &isEntry, &isList, &destination](const TFileStatus& target) {
        isEntry = checked.Holds(target);
        isList = std::any_of(destination.ReadFiles.begin(), destination.ReadFiles.end(),
                             [&target](const TFileIdentity& file) {
                                 return file.Device == target.Device && file.Inode == target.Inode;
                             });
        return isEntry || isList;
    };
    if (destination.Fd >= 0 ? !out.Adopt(adopted.Release(), refuse)
                            : !out.Create(destination.Path, refuse)) {
        if (out.Cancelled()) { // a stop asked for while a FIFO target waited for its reader
            outcome.Status = TConversionStatus::Cancelled;
            return;
        }
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = isEntry               ? TConversionReason::TargetIsEntry
                         : isList              ? TConversionReason::TargetIsList
                         : destination.Fd >= 0 ? TConversionReason::CannotWrite
                                               : CreateReason(out.Failure().error);
        outcome.Error = isEntry || isList ? 0 : out.Failure().error;
        return;
    }
    created = true;
    int64_t failedEntry = -1;
    const int32_t result =
        WriteDocument(files, images, checked, plan, imageTable, out, failedEntry);
    if (result == PdfWritten && out.Finish()) {
        outcome.Status = TConversionStatus::Written;
        return;
    }
    if (result != PdfWritten) {
        out.Discard();
    }
    Failed(outcome, out,
           result == PdfCancelled || out.Cancelled() ? TConversionStatus::Cancelled
                                                     : TConversionStatus::WriteFailed,
           images, failedEntry);
    if (outcome.Status == TConversionStatus::Cancelled) {
        outcome.Reason = TConversionReason::None;
        outcome.Error = 0;
    }
}

} // namespace

TConversionOutcome ConvertOn(TFileLayer& files, const TImageList& images,
                             const TDestination& destination, const TPdfOptions& options,
                             TPdfProgress* observer) {
    TConversionOutcome outcome;
    outcome.Name = destination.Path;
    if (destination.Fd < 0 && destination.Path.empty()) {
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = TConversionReason::NoOutputPath;
        return outcome;
    }
    bool created = false;
    try {
        WriteList(files, images, destination, options, observer, created, outcome);
    } catch (const std::bad_alloc&) {
        // The writer discarded its output (or closed the descriptor) on the way out.
        outcome.Status =
            created ? TConversionStatus::WriteFailed : TConversionStatus::OutputRefused;
        outcome.Reason = TConversionReason::NoMemory;
        outcome.Error = ENOMEM;
        outcome.Entry = -1;
        outcome.Name = destination.Path;
    }
    return outcome;
}

TConversionOutcome Convert(const TImageList& images, const TDestination& destination,
                           const TPdfOptions& options, TPdfProgress* observer) {
    return ConvertOn(PosixFileLayer(), images, destination, options, observer);
}

TConversionOutcome Convert(std::span<const std::string> images, const TDestination& destination,
                           const TPdfOptions& options, TPdfProgress* observer) {
    return ConvertOn(PosixFileLayer(), TSpanImageList(images), destination, options, observer);
}
