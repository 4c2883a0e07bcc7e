// DocumentWriter.cpp - the writing phase: the objects of a checked list in order, each
// picture copied from the file that was checked.
#include "DocumentWriter.h"

#include "ConversionReasons.h"
#include "PdfA.h"

#include <cerrno>
#include <vector>

namespace {

// Whether entry k, opened again for reading its bytes, can be read: false (the run failed
// because of the entry) when it could not be opened or is no longer the file that was
// probed.
bool OpenedAsChecked(TPdfWriter& out, const TCheckedList& checked, int64_t k, const TFile& jpeg,
                     const TFileStatus& status, int openError, bool knownRegular) {
    if (!out.Ok()) {
        return false;
    }
    if (!jpeg) {
        return out.FailEntry(OpenReason(openError, knownRegular), openError);
    }
    if (!checked.SameUnchanged(static_cast<size_t>(k), status)) {
        return out.FailEntry(TConversionReason::Changed);
    }
    return true;
}

// Image object: its head, then the bytes of the file that the check pass probed for
// entry k. False when that file cannot be opened, is no longer the file that was probed
// (another file, or no regular file, at the path now) or no longer begins with the same
// frame header, when a read or write failed, or when the observer asked to stop; the head
// up to the colour space has been written by then.
bool PutImage(TFileLayer& files, TPdfWriter& out, const TEntryPlace& entry,
              const TCheckedList& checked, const TPageSetup& page, int64_t k) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    PutImageHead(out, pageCount, k, page);
    const TFrame& frame = page.frame;
    TFileStatus status;
    TFile jpeg(files, files.OpenForReadingAt(entry.Folder, entry.Name, status, entry.KnownRegular));
    const int openError = jpeg ? 0 : errno;
    if (!OpenedAsChecked(out, checked, k, jpeg, status, openError, entry.KnownRegular)) {
        return false;
    }
    if (const TPicture* picture = page.picture; picture != nullptr) {
        // A picture other than a JPEG: its pixel data copied (the very bytes that the check
        // pass verified, by their CRC-32) or made in the check pass.
        PutStreamStart(out, picture->StreamLength());
        if (picture->Copied.empty()) {
            out.Data(picture->Made);
        } else if (!out.CopyVerified(jpeg.Fd(), picture->Copied, picture->CopiedLength,
                                     picture->CopiedCrc)) {
            return false;
        }
    } else {
        PutStreamStart(out, page.kept.empty() ? status.Size : page.keptLength);
        if (page.kept.empty()
                ? !out.Copy(jpeg.Fd(), status.Size, frame)
                : !out.CopyRanges(jpeg.Fd(), page.kept, page.keptLength, frame, page.keptDigest)) {
            return false;
        }
    }
    (void)jpeg.Close(); // only read: its close loses nothing
    out.Text(page.streamEol ? ArchivalObjectEnd : ObjectEnd);
    return out.Ok();
}

// An ICC profile object: its pieces read again from entry k's file, joined in order.
bool PutProfile(TFileLayer& files, TPdfWriter& out, const TEntryPlace& entry,
                const TCheckedList& checked, const TPlan& plan, const TPlan::TProfile& profile,
                int64_t number) {
    const auto k = static_cast<int64_t>(profile.entry);
    PutProfileHead(out, profile, number);
    TFileStatus status;
    TFile jpeg(files, files.OpenForReadingAt(entry.Folder, entry.Name, status, entry.KnownRegular));
    const int openError = jpeg ? 0 : errno;
    if (!OpenedAsChecked(out, checked, k, jpeg, status, openError, entry.KnownRegular)) {
        return false;
    }
    std::vector<std::byte> bytes;
    if (profile.flate) {
        // A PNG's profile: the compressed bytes of its iCCP chunk, as the check pass found them.
        const TPicture* picture = plan.PictureOf(profile.entry);
        bytes.resize(static_cast<size_t>(profile.length));
        const int64_t got = files.ReadAt(jpeg.Fd(), bytes, picture->Profile.Offset);
        if (got != profile.length) {
            return out.FailEntry(got < 0 ? TConversionReason::Unreadable
                                         : TConversionReason::Changed,
                                 got < 0 ? errno : 0);
        }
        out.Data({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    for (const TIccPiece& piece : plan.PiecesOf(profile)) {
        bytes.resize(piece.Length);
        const int64_t got = files.ReadAt(jpeg.Fd(), bytes, piece.Offset);
        if (got != piece.Length) {
            return out.FailEntry(got < 0 ? TConversionReason::Unreadable
                                         : TConversionReason::Changed,
                                 got < 0 ? errno : 0);
        }
        out.Text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    (void)jpeg.Close(); // only read: its close loses nothing
    out.Text(plan.Options().PdfA ? ArchivalObjectEnd : ObjectEnd);
    return out.Ok();
}

// Where the next object starts; false once that offset no longer fits the cross-reference
// field, which ends the run like a failed write. (The check pass refuses such a document
// before the output is opened; this holds should a file outgrow what was checked.)
bool ObjectStartFits(TPdfWriter& out) {
    return out.Position() <= MaxXrefOffset || out.FailTooLarge();
}

} // namespace

int32_t WriteDocument(TFileLayer& files, const TImageList& images, const TCheckedList& checked,
                      const TPlan& plan, TImageTable& imageTable, TPdfWriter& out,
                      int64_t& failedEntry) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    TOffsets offsets;
    out.Text(plan.Header());
    offsets.pageTree = PutCatalogAndPageTree(out, pageCount, plan);
    offsets.firstPage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutPage(out, pageCount, k, PageSetup(checked, plan, k));
    }
    offsets.firstImage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (out.StopRequested()) {
            return PdfCancelled;
        }
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        const int64_t start = out.Position();
        const auto index = static_cast<size_t>(k);
        if (!PutImage(files, out, images.PlaceOf(index), checked, PageSetup(checked, plan, k), k)) {
            if (out.Cancelled()) {
                return PdfCancelled;
            }
            out.TellEntryFailed(k);
            failedEntry = k;
            return PdfFailedWriting;
        }
        imageTable.Append(out.Position() - start);
        out.PageDone(k + 1, pageCount, checked.TotalBytes());
    }
    offsets.firstContents = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutContents(out, pageCount, k, PageSetup(checked, plan, k));
    }
    int64_t number = FirstExtraObject(pageCount);
    for (const TPlan::TProfile& profile : plan.Profiles()) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        offsets.extras.push_back(out.Position());
        if (!PutProfile(files, out, images.PlaceOf(profile.entry), checked, plan, profile,
                        number++)) {
            out.TellEntryFailed(static_cast<int64_t>(profile.entry));
            failedEntry = static_cast<int64_t>(profile.entry);
            return PdfFailedWriting;
        }
    }
    for (const size_t entry : plan.SoftMaskEntries()) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        offsets.extras.push_back(out.Position());
        PutSoftMask(out, *plan.PictureOf(entry), number++, plan.Options().PdfA);
    }
    if (!plan.Info().empty()) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        offsets.extras.push_back(out.Position());
        out.Number(number);
        out.Text(" 0 obj\n");
        out.Text(plan.Info());
    }
    if (plan.Options().PdfA) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutArchivalObjects(out, plan, MetadataObject(pageCount, plan), &offsets.extras);
    }
    for (const std::string& object : plan.Outline().Objects) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        offsets.extras.push_back(out.Position());
        out.Text(object);
    }
    offsets.xref = out.Position();
    if (!ObjectStartFits(out)) {
        return PdfFailedWriting;
    }
    PutXrefAndTrailer(out, checked, plan, imageTable, offsets);
    if (out.Cancelled()) {
        return PdfCancelled;
    }
    return out.Ok() ? PdfWritten : PdfFailedWriting;
}

int64_t XrefOffset(const TCheckedList& checked, const TPlan& plan) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    // Page, image head and content stream texts each stay far below 1 KiB (a content
    // stream is cut at 512 bytes).
    constexpr int64_t PageTextBound = 3 * 1024;
    // (Stripped pictures are shorter than their files; PDF/A adds its catalog entries, a line
    // feed per stream, the XMP packet and the sRGB profile.)
    // (Pictures other than JPEG: their streams, masks and palettes are held in memory, or
    // copied from their files; their heads each stay below 2 KiB beside the lookup table.)
    int64_t bound = 1024 + 16 * pageCount + PageTextBound * pageCount + checked.TotalBytes() +
                    static_cast<int64_t>(plan.Info().size()) + 3 * plan.HeldBytes() +
                    4096 * static_cast<int64_t>(plan.SoftMaskEntries().size());
    if (plan.Options().PdfA) {
        bound += 1024 + static_cast<int64_t>(plan.Xmp().size() + SrgbProfile().size());
    }
    for (const TPlan::TProfile& profile : plan.Profiles()) {
        bound += 128 + profile.length;
    }
    bound += static_cast<int64_t>(plan.Outline().Catalog.size());
    for (const std::string& object : plan.Outline().Objects) {
        bound += static_cast<int64_t>(object.size());
    }
    if (bound <= MaxXrefOffset) {
        return bound;
    }
    TLengthCounter out;
    out.Text(plan.Header());
    (void)PutCatalogAndPageTree(out, pageCount, plan);
    for (int64_t k = 0; k < pageCount; ++k) {
        PutPage(out, pageCount, k, PageSetup(checked, plan, k));
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        const TPageSetup page = PageSetup(checked, plan, k);
        PutImageHead(out, pageCount, k, page);
        const int64_t size = page.picture != nullptr ? page.picture->StreamLength()
                             : page.kept.empty()     ? checked.FileSize(static_cast<size_t>(k))
                                                     : page.keptLength;
        PutStreamStart(out, size);
        out.Bytes(size);
        out.Text(page.streamEol ? ArchivalObjectEnd : ObjectEnd);
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        PutContents(out, pageCount, k, PageSetup(checked, plan, k));
    }
    int64_t number = FirstExtraObject(pageCount);
    for (const TPlan::TProfile& profile : plan.Profiles()) {
        PutProfileHead(out, profile, number++);
        out.Bytes(profile.length);
        out.Text(plan.Options().PdfA ? ArchivalObjectEnd : ObjectEnd);
    }
    for (const size_t entry : plan.SoftMaskEntries()) {
        PutSoftMask(out, *plan.PictureOf(entry), number++, plan.Options().PdfA);
    }
    if (!plan.Info().empty()) {
        out.Number(number++);
        out.Text(" 0 obj\n");
        out.Text(plan.Info());
    }
    if (plan.Options().PdfA) {
        PutArchivalObjects(out, plan, number, nullptr);
    }
    for (const std::string& object : plan.Outline().Objects) {
        out.Text(object);
    }
    return out.Length();
}
