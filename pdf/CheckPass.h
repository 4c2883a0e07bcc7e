// CheckPass.h - the check pass: every entry probed once, in order, and what the run keeps of
// each (its frame, the identity of its file, what its page needs) until the writing.
#pragma once

#include "Conversion.h"
#include "FileIo.h"
#include "ImageList.h"
#include "JpegProbe.h"
#include "JpegSegments.h"
#include "Outline.h"
#include "PageGeometry.h"
#include "PictureSeam.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A frame as the writer places it: the size and the component count (1 grey, 3 RGB, 4 CMYK).
struct TFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Components = 3;
};

// What the check pass learnt of the list: per entry the frame (five bytes: the width and
// height are 16-bit fields of the frame header, and the component count) and the identity of the
// file that was probed (its inode, size and status change time; devices are kept once per run of
// entries on one device), and the size of all files together.
class TCheckedList {
  public:
    void Reserve(size_t count) {
        sizes.reserve(count);
        components.reserve(count);
        inodes.reserve(count);
        fileSizes.reserve(count);
        changeTimes.reserve(count);
    }
    void Append(const TFrame& frame, const TFileStatus& status) {
        sizes.push_back(static_cast<uint32_t>(frame.Width) << 16 |
                        static_cast<uint32_t>(frame.Height));
        components.push_back(frame.Components);
        if (devices.empty() || devices.back().second != status.Device) {
            devices.emplace_back(inodes.size(), status.Device);
        }
        inodes.push_back(status.Inode);
        fileSizes.push_back(status.Size);
        changeTimes.push_back(status.ChangeTime);
        totalBytes += status.Size;
    }
    size_t Count() const { return sizes.size(); }
    int64_t TotalBytes() const { return totalBytes; }
    int64_t FileSize(size_t k) const { return fileSizes[k]; }
    TFrame operator[](size_t k) const {
        return {static_cast<int32_t>(sizes[k] >> 16), static_cast<int32_t>(sizes[k] & 0xFFFF),
                components[k]};
    }
    // True when `status` names the file that was probed for entry k, unchanged since: an
    // inode number alone could be a new file's, as a freed number is given out again.
    bool SameUnchanged(size_t k, const TFileStatus& status) const {
        if (inodes[k] != status.Inode || fileSizes[k] != status.Size ||
            changeTimes[k] != status.ChangeTime) {
            return false;
        }
        const auto run = std::upper_bound(
            devices.begin(), devices.end(), k,
            [](size_t index, const std::pair<size_t, uint64_t>& d) { return index < d.first; });
        return std::prev(run)->second == status.Device;
    }
    // True when `status` names the file of any entry.
    bool Holds(const TFileStatus& status) const {
        for (size_t r = 0; r < devices.size(); ++r) {
            const size_t end = r + 1 < devices.size() ? devices[r + 1].first : inodes.size();
            if (devices[r].second == status.Device &&
                std::find(inodes.begin() + static_cast<std::ptrdiff_t>(devices[r].first),
                          inodes.begin() + static_cast<std::ptrdiff_t>(end),
                          status.Inode) != inodes.begin() + static_cast<std::ptrdiff_t>(end)) {
                return true;
            }
        }
        return false;
    }

  private:
    std::vector<uint32_t> sizes; // Width << 16 | Height
    std::vector<uint8_t> components;
    std::vector<uint64_t> inodes;
    std::vector<int64_t> fileSizes;
    std::vector<int64_t> changeTimes;
    std::vector<std::pair<size_t, uint64_t>> devices; // first entry on it, device
    int64_t totalBytes = 0;
};

// What a run places beyond the plain document, decided in the check pass. A run with the
// default options keeps nothing here: a page follows from its frame alone.
class TPlan {
  public:
    // `everyFact`: the probe collects every fact a page may need (EXIF, resolution), whatever
    // the options ask; what the plan decides still follows the options alone.
    explicit TPlan(const TPdfOptions& options, bool everyFact = false)
        : options(options), everyFact(everyFact),
          keepsFacts(options.AutoOrient || options.PageSize == TPageSize::Resolution ||
                     options.PageSize == TPageSize::Dpi || options.ColourProfiles || options.PdfA) {
    }

    // An embedded profile that becomes an object of its own.
    struct TProfile {
        size_t entry = 0;
        size_t firstPiece = 0; // in pieces
        size_t pieceCount = 0;
        int64_t length = 0;
        uint8_t components = 0;
        bool flate = false; // a PNG's: one compressed range of its file, under /FlateDecode
    };

    // What the probe of entry k must collect.
    TProbeWants Wants(size_t k) const {
        return {.Grey = options.AcceptGrey,
                .Exif = everyFact || options.AutoOrient || (k == 0 && options.DateFromExif),
                .Density = everyFact || options.PageSize == TPageSize::Resolution,
                .Profile = options.ColourProfiles || options.PdfA};
    }

    // Whether the check pass walks each entry whole for the ranges a stripped copy keeps, and
    // reads its profile's header for the archival checks.
    bool WantsRanges() const { return options.Strip; }
    bool WantsProfileHeader() const { return options.PdfA; }
    // The block buffer of that walk, made once for the run.
    std::span<std::byte> WalkBuffer() {
        constexpr size_t WalkBlock = 256 * 1024;
        if (walkBuffer.empty()) {
            walkBuffer.resize(WalkBlock);
        }
        return walkBuffer;
    }

    // Notes what the page of entry k (just accepted; `size` bytes, `extras` as asked for)
    // needs; warns of what it leaves out, in `warnings` and to the observer. False, with
    // `refusal` set, when Strip or PdfA cannot take the entry.
    bool Note(size_t k, const TJpegFacts& facts, int64_t size, const TEntryExtras& extras,
              TPdfProgress* progress, std::vector<TEntryWarning>& warnings,
              TConversionReason& refusal);

    // Notes entry k, a picture other than a JPEG that its module accepted, as Note does (its
    // page, the options' refusals), and keeps how it goes in: its profile, soft mask and made
    // streams, and the version its bits need (16 bits: PDF 1.5). Warns of a re-encoding and of
    // colours declared other than sRGB without a profile. False with `refusal` set as Note
    // does, or with `fault` set when the run's made streams would pass MaxHeldBytes.
    bool NotePicture(size_t k, TPicture&& picture, TPdfProgress* progress,
                     std::vector<TEntryWarning>& warnings, TConversionReason& refusal,
                     TPictureFault& fault);

    // The picture of entry k when it is no JPEG; null for a JPEG.
    const TPicture* PictureOf(size_t k) const {
        return k < pictureOf.size() && pictureOf[k] >= 0
                   ? &pictures[static_cast<size_t>(pictureOf[k])]
                   : nullptr;
    }
    // The pictures with a soft mask, in order (their masks are objects after the profiles).
    const std::vector<size_t>& SoftMaskEntries() const { return softMaskEntries; }
    // Index of entry k's soft mask in SoftMaskEntries(), or -1.
    int32_t SoftMaskOf(size_t k) const {
        const auto found = std::lower_bound(softMaskEntries.begin(), softMaskEntries.end(), k);
        return found != softMaskEntries.end() && *found == k
                   ? static_cast<int32_t>(found - softMaskEntries.begin())
                   : -1;
    }
    // Bytes of the pictures' streams and masks beyond their files' sizes, at most.
    int64_t HeldBytes() const { return heldBytes; }

    // Builds the information dictionary (and for PDF/A the XMP packet and the identifier)
    // once the check pass is done; an EXIF date that is no date is left out, with a warning.
    // False, with `refusal` set, when PDF/A cannot hold the document.
    bool Finish(size_t pageCount, TPdfProgress* progress, std::vector<TEntryWarning>& warnings,
                TConversionReason& refusal);

    // The header: PDF 1.2, or the version that the document's features need (user units
    // 1.6, an ICC-based colour space 1.3 or more, see Note). For PDF/A, PDF 1.7 (ISO
    // 32000-1, on which PDF/A-2 rests) and a comment of bytes above 127 that marks the file
    // as binary.
    std::string_view Header() const {
        if (options.PdfA) {
            return "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        }
        constexpr std::array<std::string_view, 6> Headers = {
            "%PDF-1.2\n", "%PDF-1.3\n", "%PDF-1.4\n", "%PDF-1.5\n", "%PDF-1.6\n", "%PDF-1.7\n"};
        return Headers[static_cast<size_t>(version - 2)];
    }

    TPageFacts Facts(size_t k, const TFrame& frame) const {
        TPageFacts page{frame.Width, frame.Height, 1, 0, 0};
        if (keepsFacts) {
            page.Orientation = entries[k].orientation;
            page.XDpi = entries[k].xDpi;
            page.YDpi = entries[k].yDpi;
            page.KeepPixels = entries[k].keepPixels;
        }
        return page;
    }
    // Index of entry k's profile in Profiles(), or -1.
    int32_t ProfileOf(size_t k) const { return keepsFacts ? entries[k].profile : -1; }
    const std::vector<TProfile>& Profiles() const { return profiles; }
    std::span<const TIccPiece> PiecesOf(const TProfile& profile) const {
        return std::span(pieces).subspan(profile.firstPiece, profile.pieceCount);
    }
    const std::string& Info() const { return info; }
    // PDF/A: the XMP packet and the trailer's identifier; empty otherwise.
    const std::string& Xmp() const { return xmp; }
    const std::string& Id() const { return id; }
    // Strip: the ranges of entry k's file that its image keeps, and their length.
    std::span<const TByteRange> KeptOf(size_t k) const {
        const size_t end = k + 1 < keptFirst.size() ? keptFirst[k + 1] : kept.size();
        return std::span(kept).subspan(keptFirst[k], end - keptFirst[k]);
    }
    int64_t KeptLength(size_t k) const { return keptLengths[k]; }
    // Strip: the digest of entry k's kept markers and lengths (TKeptStructure::Digest).
    uint64_t KeptDigest(size_t k) const { return keptDigests[k]; }
    const TPdfOptions& Options() const { return options; }
    void Reserve(size_t count) {
        if (keepsFacts) {
            entries.reserve(count);
        }
    }

    // A PDF text string: printable ASCII as a literal string, anything else as UTF-16BE
    // with its byte order mark, in hexadecimal (bytes that are no UTF-8 become U+FFFD).
    static std::string PdfString(std::string_view text);

    // The outline and page labels (Outline.h), once the check pass is done.
    void SetOutline(TOutline made) { outline = std::move(made); }
    const TOutline& Outline() const { return outline; }

  private:
    // Whether the embedded profile of a picture (complete, its header read) may stand in a
    // PDF/A document.
    static bool ArchivableProfile(const TJpegFacts& facts, const TEntryExtras& extras);

    // The PDF/A information dictionary: the texts as XML can hold them too, the date with
    // `offset` ("+02:00") or else the local time zone, the producer; the XMP packet that
    // says the same; the identifier.
    bool FinishArchival(size_t pageCount, const std::string& date, std::string_view offset,
                        TConversionReason& refusal);

    // What a page needs beyond its frame (ten bytes and a profile index).
    struct TEntry {
        float xDpi = 0;
        float yDpi = 0;
        int32_t profile = -1;
        uint8_t orientation = 1;
        bool keepPixels = false;
    };

    const TPdfOptions& options;
    const bool everyFact;
    const bool keepsFacts;
    std::vector<TEntry> entries; // empty unless keepsFacts
    std::vector<TProfile> profiles;
    std::vector<TIccPiece> pieces;
    std::string firstDate;
    std::string firstOffset; // the first picture's OffsetTimeOriginal
    std::string info;        // the information dictionary after its "obj" line; empty: none
    uint8_t version = 2;     // the header's minor version, 2 to 7
    std::string xmp;
    std::string id;
    std::string idSeed; // PDF/A: the stream lengths, for the identifier
    std::vector<std::byte> walkBuffer;
    std::vector<TByteRange> kept;        // Strip: every entry's ranges, in order
    std::vector<uint32_t> keptFirst;     // Strip: per entry, its first range in `kept`
    std::vector<int64_t> keptLengths;    // Strip: per entry, the length of its ranges
    std::vector<uint64_t> keptDigests;   // Strip: per entry, the digest of its structure
    std::vector<TPicture> pictures;      // pictures other than JPEG, in entry order
    std::vector<int32_t> pictureOf;      // per entry up to the last such picture; -1: a JPEG
    std::vector<size_t> softMaskEntries; // entries whose picture has a soft mask
    int64_t heldBytes = 0;
    TOutline outline;
};

// Checks entry k of `images` as the check pass does (below): probed once, its page noted in
// `plan`, appended to `checked`. False when it is rejected, with the reason in `outcome`;
// `facts` holds what the probe learnt either way.
bool CheckEntry(TFileLayer& files, const TImageList& images, size_t k, TCheckedList& checked,
                TPlan& plan, TPdfProgress* progress, TJpegFacts& facts,
                TConversionOutcome& outcome);

// Check pass: probes every entry in order, opening each once. Returns false at the first
// entry rejected, with its index and the probe's verdict in `outcome`. Nothing on disk is
// touched.
bool CheckList(TFileLayer& files, const TImageList& images, TCheckedList& checked, TPlan& plan,
               TPdfProgress* progress, TConversionOutcome& outcome);
