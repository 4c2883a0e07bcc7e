// jpeg2pdf.cpp - JPEG frame-header probe and one-image-per-page PDF writer.
#include "jpeg2pdf.h"

#include "Conversion.h"
#include "ConversionReasons.h"
#include "FileIo.h"
#include "ImageList.h"
#include "JpegProbe.h"
#include "JpegSegments.h"
#include "PageGeometry.h"
#include "PdfA.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int64_t MaxXrefOffset = 9'999'999'999; // what a 10-digit xref field can hold
constexpr size_t OutputBufferSize = 256 * 1024;  // object text (and small files) per write
constexpr size_t MaxNumberLength = 20;           // decimal digits of any int64_t, with a sign
// With an observer, a large file is copied in pieces of this size, so a request to stop
// is heard within one piece.
constexpr int64_t ObservedCopyPiece = 4 << 20;

// A frame as the writer places it: the size and the component count (1 grey, 3 RGB, 4 CMYK).
struct TFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Components = 3;
};

// True when the bytes the reader gives still carry the frame header the check pass saw.
bool SameFrame(TByteReader& reader, const TFrame& checked) {
    TJpegFacts now;
    return WalkJpeg(reader, TProbeWants{.Grey = true}, now) == TProbeOutcome::Accepted &&
           now.Width == checked.Width && now.Height == checked.Height &&
           now.Components == checked.Components;
}

// Why a run ended early, as the writer learnt it: the first failure counts.
struct TFailure {
    TConversionReason reason = TConversionReason::None;
    int error = 0;
    bool entry = false; // the entry being copied caused it, not the output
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

// Where the image objects start, kept as the length of each (4 bytes per image); an
// object of 4 GiB or more is noted apart. Offsets of the other objects need not be kept:
// they follow from the frame table.
class TImageTable {
  public:
    void Reserve(size_t count) { lengths.reserve(count); }
    void Append(int64_t length) {
        if (length < Large) {
            lengths.push_back(static_cast<uint32_t>(length));
        } else {
            lengths.push_back(Large);
            largeLengths.push_back(length);
        }
    }
    // Calls visit(offset) for each image in order, the first starting at `first`.
    template <class Visit> void ForEachOffset(int64_t first, Visit visit) const {
        int64_t offset = first;
        size_t large = 0;
        for (uint32_t length : lengths) {
            visit(offset);
            offset += length == Large ? largeLengths[large++] : length;
        }
    }

  private:
    static constexpr uint32_t Large = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> lengths;
    std::vector<int64_t> largeLengths;
};

// A number as PDF text: a whole number in decimal, anything else with at most four
// decimals and no trailing zeros (no exponent, no "-0"). Returns the characters written;
// `out` has room for MaxNumberLength + 6.
size_t FormatReal(double value, char* out) {
    constexpr double WholeLimit = 1e15;
    if (value == static_cast<double>(static_cast<int64_t>(value)) && value > -WholeLimit &&
        value < WholeLimit) {
        return static_cast<size_t>(
            std::to_chars(out, out + MaxNumberLength, static_cast<int64_t>(value)).ptr - out);
    }
    char* end =
        std::to_chars(out, out + MaxNumberLength + 6, value, std::chars_format::fixed, 4).ptr;
    while (end[-1] == '0') {
        --end;
    }
    if (end[-1] == '.') {
        --end;
    }
    if (end - out == 2 && out[0] == '-' && out[1] == '0') {
        out[0] = '0';
        end = out + 1;
    }
    return static_cast<size_t>(end - out);
}

// A sink that only counts the bytes that the object texts below would write, so the
// offsets of page and content objects can be computed again for the cross-reference table
// instead of being stored.
class TLengthCounter {
  public:
    void Text(std::string_view text) { length += static_cast<int64_t>(text.size()); }
    void Number(int64_t value) {
        std::array<char, MaxNumberLength> digits;
        length += std::to_chars(digits.begin(), digits.end(), value).ptr - digits.begin();
    }
    void Real(double value) {
        std::array<char, MaxNumberLength + 6> digits;
        length += static_cast<int64_t>(FormatReal(value, digits.data()));
    }
    // Counts `count` bytes copied from a file.
    void Bytes(int64_t count) { length += count; }
    int64_t Length() const { return length; }
    int64_t Position() const { return length; }

  private:
    int64_t length = 0;
};

// A sink into a small fixed buffer: a content stream is built in it, so its length is that
// of its text. Text beyond the buffer is cut (a content stream has a few hundred bytes).
class TTextBuffer {
  public:
    void Text(std::string_view text) {
        const size_t count = std::min(text.size(), bytes.size() - used);
        std::memcpy(bytes.data() + used, text.data(), count);
        used += count;
    }
    void Number(int64_t value) {
        std::array<char, MaxNumberLength> digits;
        Text({digits.data(),
              static_cast<size_t>(std::to_chars(digits.begin(), digits.end(), value).ptr -
                                  digits.begin())});
    }
    void Real(double value) {
        std::array<char, MaxNumberLength + 6> digits;
        Text({digits.data(), FormatReal(value, digits.data())});
    }
    std::string_view View() const { return {bytes.data(), used}; }

  private:
    std::array<char, 512> bytes;
    size_t used = 0;
};

// The output with its logical position. Object text, and small JPEG files where the
// file layer allows it, are gathered in a buffer and written in large pieces; other JPEG
// files go straight from file to file. The position counts buffered bytes too, so it is the
// offset at which the next byte will stand. After the first failure (or a request to stop)
// nothing more is written; Ok() tells. Everything it needs is allocated when it is made,
// before the output exists; an output that is not finished is discarded.
class TPdfWriter {
  public:
    TPdfWriter(TFileLayer& files, TPdfProgress* progress)
        : files(files), progress(progress), buffer(new char[OutputBufferSize]) {}
    TPdfWriter(const TPdfWriter&) = delete;
    TPdfWriter& operator=(const TPdfWriter&) = delete;
    ~TPdfWriter() { Discard(); }

    // Creates the output (TFileLayer::CreateOutput), refusing a file that `refuse` names.
    // False: nothing was created or changed. While a write waits for a pipe's reader, the
    // observer is asked whether to stop.
    bool Create(const std::string& path, const std::function<bool(const TFileStatus&)>& refuse) {
        // Also asked while the open waits for a FIFO's reader.
        if (progress != nullptr) {
            output.StopCheck = [this] { return StopRequested(); };
        }
        if (!files.CreateOutput(path, output, refuse)) {
            failure.error = errno;
            return false;
        }
        return true;
    }

    // Takes the open descriptor `fd` as the output (TFileLayer::AdoptOutput), refusing a
    // file that `refuse` names. False: `fd` is closed and nothing was written.
    bool Adopt(int fd, const std::function<bool(const TFileStatus&)>& refuse) {
        if (!files.AdoptOutput(fd, output, refuse)) {
            failure.error = errno;
            return false;
        }
        if (progress != nullptr) {
            output.StopCheck = [this] { return StopRequested(); };
        }
        return true;
    }

    // Writes what is buffered, then closes and puts the output in place. False when any
    // of that failed; the output is discarded then.
    bool Finish() {
        if (!Flush()) {
            Discard();
            return false;
        }
        if (!files.FinishOutput(output)) {
            const int error = errno;
            Note(error == ENOSPC || error == EDQUOT ? TConversionReason::NoSpace
                                                    : TConversionReason::CannotFinish,
                 error);
            return false;
        }
        return true;
    }

    // Ends a run that did not finish. An output written in place keeps what was written
    // before a failure; a new file is removed.
    void Discard() {
        if (output.Fd < 0) {
            return;
        }
        if (!cancelled && output.Mode == TOutputMode::InPlace) {
            failed = false; // let the text before the failure reach the file
            (void)Flush();
        }
        files.DiscardOutput(output);
    }

    int64_t Position() const { return position; }
    bool Ok() const { return !failed; }
    // True when the run failed because of the entry being copied, not of the output.
    bool EntryFailed() const { return entryFailed; }
    // Why the run failed (or why the output could not be made: errno in `error`).
    const TFailure& Failure() const { return failure; }
    // Ends the run because the entry being copied cannot be copied, for `reason`.
    bool FailEntry(TConversionReason reason, int error = 0) {
        Note(reason, error, /*entry=*/true);
        failed = true;
        entryFailed = true;
        return false;
    }
    // Ends the run because an object would start past what the cross-reference field holds.
    bool FailTooLarge() {
        Note(TConversionReason::DocumentTooLarge, 0);
        failed = true;
        return false;
    }
    bool Cancelled() const { return cancelled; }

    void Text(std::string_view text) {
        if (Room(text.size())) {
            std::memcpy(buffer.get() + used, text.data(), text.size());
            Advance(text.size());
        }
    }

    void Number(int64_t value) {
        if (Room(MaxNumberLength)) {
            char* end =
                std::to_chars(buffer.get() + used, buffer.get() + used + MaxNumberLength, value)
                    .ptr;
            Advance(static_cast<size_t>(end - (buffer.get() + used)));
        }
    }

    void Real(double value) {
        if (Room(MaxNumberLength + 6)) {
            Advance(FormatReal(value, buffer.get() + used));
        }
    }

    // Exactly 10 decimal digits with leading zeros; the caller keeps value in range.
    void XrefEntry(int64_t value) {
        constexpr std::string_view Tail = " 00000 n \n";
        if (Room(10 + Tail.size())) {
            char* digits = buffer.get() + used;
            for (size_t i = 10; i-- > 0; value /= 10) {
                digits[i] = static_cast<char>('0' + value % 10);
            }
            std::memcpy(digits + 10, Tail.data(), Tail.size());
            Advance(10 + Tail.size());
        }
    }

    // Appends the `count` bytes of `in` from its start, once they are seen to begin with
    // the frame header `frame` still: read into the buffer when the layer prefers that for
    // a file this small (the header is then checked in the bytes read), else checked by a
    // read of the file's first bytes and copied from file to file.
    bool Copy(int in, int64_t count, const TFrame& frame) {
        if (failed) {
            return false;
        }
        if (count <= files.SmallCopyLimit() && static_cast<size_t>(count) <= OutputBufferSize) {
            return Gather(in, static_cast<size_t>(count), frame);
        }
        TProbeReader reader(files, in, count);
        if (!SameFrame(reader, frame)) {
            return Fail(reader.Error());
        }
        if (!Flush()) {
            return false;
        }
        const int64_t piece = progress != nullptr ? ObservedCopyPiece : count;
        for (int64_t done = 0; done < count; done += piece) {
            if (done > 0 && StopRequested()) {
                return false;
            }
            errno = 0;
            if (!files.CopyAll(in, done, std::min(piece, count - done), output)) {
                Note(WriteReason(errno), errno);
                failed = true;
                return false;
            }
        }
        position += count;
        copied += count;
        return true;
    }

    // Appends the `ranges` of `in` (`total` bytes in all, the first range from its start), as
    // Copy does: gathered into the buffer when they are small enough (the frame header then
    // checked in the bytes gathered), else checked at the file's start and copied range by
    // range from file to file.
    bool CopyRanges(int in, std::span<const TByteRange> ranges, int64_t total,
                    const TFrame& frame) {
        if (failed) {
            return false;
        }
        if (total <= files.SmallCopyLimit() && static_cast<size_t>(total) <= OutputBufferSize) {
            if (!Room(static_cast<size_t>(total))) {
                return false;
            }
            const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used),
                                  static_cast<size_t>(total));
            size_t at = 0;
            for (const TByteRange& range : ranges) {
                const auto length = static_cast<size_t>(range.Length);
                const int64_t got = files.ReadAt(in, bytes.subspan(at, length), range.Offset);
                if (got != range.Length) {
                    return Fail(got < 0 ? errno : 0);
                }
                at += length;
            }
            TMemoryReader reader(bytes);
            if (!SameFrame(reader, frame)) {
                return Fail(0);
            }
            Advance(static_cast<size_t>(total));
            copied += total;
            return true;
        }
        TProbeReader reader(files, in, ranges.back().Offset + ranges.back().Length);
        if (!SameFrame(reader, frame)) {
            return Fail(reader.Error());
        }
        if (!Flush()) {
            return false;
        }
        for (const TByteRange& range : ranges) {
            const int64_t piece = progress != nullptr ? ObservedCopyPiece : range.Length;
            for (int64_t done = 0; done < range.Length; done += piece) {
                if (StopRequested()) {
                    return false;
                }
                errno = 0;
                if (!files.CopyAll(in, range.Offset + done, std::min(piece, range.Length - done),
                                   output)) {
                    Note(WriteReason(errno), errno);
                    failed = true;
                    return false;
                }
            }
        }
        position += total;
        copied += total;
        return true;
    }

    // Writes what the buffer holds.
    bool Flush() {
        if (failed) {
            return false;
        }
        if (used > 0) {
            iovec piece{buffer.get(), used};
            if (!files.WriteAll(output, std::span(&piece, 1))) {
                Note(WriteReason(errno), errno);
                // Part of the buffer may have reached the output: written again after the
                // failure (Discard), it would repeat that part.
                failed = true;
                used = 0;
                return false;
            }
            used = 0;
        }
        return true;
    }

    // Asks the observer, if any; true (and nothing more is written) when it wants to stop.
    bool StopRequested() {
        if (progress != nullptr && !cancelled && progress->StopRequested()) {
            cancelled = true;
            failed = true;
        }
        return cancelled;
    }

    // Tells the observer, if any, that entry k failed, when it was the entry's fault.
    void TellEntryFailed(int64_t k) const {
        if (progress != nullptr && entryFailed) {
            progress->EntryFailed(static_cast<int32_t>(k));
        }
    }

    // Tells the observer, if any, that `pagesDone` of `pageCount` pages are written.
    void PageDone(int64_t pagesDone, int64_t pageCount, int64_t bytesTotal) const {
        if (progress != nullptr) {
            progress->PageDone(static_cast<int32_t>(pagesDone), static_cast<int32_t>(pageCount),
                               copied, bytesTotal);
        }
    }

  private:
    // The small-file path of Copy.
    bool Gather(int in, size_t size, const TFrame& frame) {
        if (!Room(size)) {
            return false;
        }
        const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used), size);
        TMemoryReader reader(bytes);
        const int64_t got = files.ReadAt(in, bytes, 0);
        if (got < 0) {
            return Fail(errno);
        }
        if (got != static_cast<int64_t>(size) || !SameFrame(reader, frame)) {
            return Fail(0);
        }
        Advance(size);
        copied += static_cast<int64_t>(size);
        return true;
    }

    // Ends the run because of the entry being copied: a read that failed (`readError`), or
    // bytes that no longer carry the checked frame. The text before its bytes is written,
    // nothing after.
    bool Fail(int readError) {
        (void)Flush();
        return FailEntry(
            readError != 0 ? TConversionReason::Unreadable : TConversionReason::Changed, readError);
    }

    // Keeps the first failure's reason.
    void Note(TConversionReason reason, int error, bool entry = false) {
        if (failure.reason == TConversionReason::None) {
            failure = {reason, error, entry};
        }
    }

    // True when `size` more bytes fit into the buffer, flushing it first if needed.
    bool Room(size_t size) {
        if (failed) {
            return false;
        }
        return used + size <= OutputBufferSize || Flush();
    }

    void Advance(size_t size) {
        used += size;
        position += static_cast<int64_t>(size);
    }

    TFileLayer& files;
    TPdfProgress* progress;
    TOutput output;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    int64_t position = 0;
    int64_t copied = 0; // JPEG bytes appended so far
    bool failed = false;
    bool entryFailed = false;
    bool cancelled = false;
    TFailure failure;
};

// What a run places beyond the plain document, decided in the check pass. A run with the
// default options keeps nothing here: a page follows from its frame alone.
class TPlan {
  public:
    explicit TPlan(const TPdfOptions& options)
        : options(options),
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
    };

    // What the probe of entry k must collect.
    TProbeWants Wants(size_t k) const {
        return {.Grey = options.AcceptGrey,
                .Exif = options.AutoOrient || (k == 0 && options.DateFromExif),
                .Density = options.PageSize == TPageSize::Resolution,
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
              TPdfProgress* progress, std::vector<TEntryWarning>& warnings, TPdfRefusal& refusal) {
        const auto warn = [&](TPdfWarning warning) {
            warnings.push_back({static_cast<int32_t>(k), warning});
            if (progress != nullptr) {
                progress->EntryWarning(static_cast<int32_t>(k), warning);
            }
        };
        if (k == 0) {
            firstDate = facts.DateTimeOriginal;
        }
        TPageFacts page{facts.Width, facts.Height, 1, 0, 0};
        if (keepsFacts) {
            TEntry entry;
            if (options.AutoOrient) {
                if (facts.OrientationState == TOrientationState::Valid) {
                    entry.orientation = facts.Orientation;
                } else {
                    warn(facts.OrientationState == TOrientationState::None
                             ? TPdfWarning::NoOrientation
                             : TPdfWarning::InvalidOrientation);
                }
            }
            entry.xDpi = static_cast<float>(facts.XDpi());
            entry.yDpi = static_cast<float>(facts.YDpi());
            if (options.PageSize == TPageSize::Resolution || options.PageSize == TPageSize::Dpi) {
                // A resolution (the picture's own or the one asked for) that makes a page side
                // too small for a reader counts as none: one pixel per unit. (A picture of
                // fewer pixels is that small as it is.)
                const TPageGeometry sized =
                    PageGeometry(options, {facts.Width, facts.Height, 1, entry.xDpi, entry.yDpi});
                if (std::min(sized.BoxWidth, sized.BoxHeight) <
                    std::min<double>(MinPageSide, std::min(facts.Width, facts.Height))) {
                    entry.keepPixels = true;
                    warn(TPdfWarning::ResolutionIgnored);
                }
            }
            // PDF/A: a CMYK picture only under its own profile (the output intent is RGB);
            // another picture's profile only when it is one that PDF/A allows.
            const bool ownProfile = options.PdfA && facts.Components == 4;
            if (ownProfile && !ArchivableProfile(facts, extras)) {
                refusal = TPdfRefusal::CmykWithoutProfile;
                return false;
            }
            if ((options.ColourProfiles || ownProfile) && !facts.IccPieces.empty()) {
                const std::vector<TIccPiece> ordered = facts.ProfilePieces();
                if (ordered.empty() || (options.PdfA && !ArchivableProfile(facts, extras))) {
                    warn(TPdfWarning::ProfileLeftOut);
                } else {
                    TProfile profile{k, pieces.size(), ordered.size(), 0, facts.Components};
                    for (const TIccPiece& piece : ordered) {
                        profile.length += piece.Length;
                        pieces.push_back(piece);
                    }
                    entry.profile = static_cast<int32_t>(profiles.size());
                    profiles.push_back(profile);
                    // An ICC-based colour space needs PDF 1.3; a version 4 profile the PDF
                    // version that names its ICC version: 4.0 1.5, 4.1 1.6, 4.2 and on 1.7.
                    const int needed = facts.IccMajor == 4 ? std::min(5 + facts.IccMinor, 7) : 3;
                    version = std::max(version, static_cast<uint8_t>(needed));
                }
            }
            entries.push_back(entry);
            page.Orientation = entry.orientation;
            page.XDpi = entry.xDpi;
            page.YDpi = entry.yDpi;
            page.KeepPixels = entry.keepPixels;
        }
        const TPageGeometry geometry = PageGeometry(options, page);
        if (geometry.UserUnit > 1) {
            version = std::max(version, static_cast<uint8_t>(6));
        }
        int64_t streamLength = size;
        if (options.Strip) {
            if (extras.RangesUnfollowable) {
                refusal = TPdfRefusal::SegmentsUnfollowable;
                return false;
            }
            streamLength = 0;
            keptFirst.push_back(static_cast<uint32_t>(kept.size()));
            for (const TByteRange& range : extras.Kept) {
                kept.push_back(range);
                streamLength += range.Length;
            }
            keptLengths.push_back(streamLength);
        }
        if (options.PdfA) {
            constexpr double MinSide = 3;
            constexpr int64_t MaxInteger = 2'147'483'647;
            if (geometry.UserUnit > 1) {
                refusal = TPdfRefusal::PageTooLarge;
                return false;
            }
            if (geometry.BoxWidth < MinSide || geometry.BoxHeight < MinSide) {
                refusal = TPdfRefusal::PageTooSmall;
                return false;
            }
            if (streamLength > MaxInteger) {
                refusal = TPdfRefusal::StreamTooLong;
                return false;
            }
            idSeed += std::to_string(streamLength) + ' ';
        }
        return true;
    }

    // Builds the information dictionary (and for PDF/A the XMP packet and the identifier)
    // once the check pass is done; an EXIF date that is no date is left out, with a warning.
    // False, with `refusal` set, when PDF/A cannot hold the document.
    bool Finish(size_t pageCount, TPdfProgress* progress, std::vector<TEntryWarning>& warnings,
                TPdfRefusal& refusal) {
        std::string date;
        if (!options.CreationDate.empty()) {
            (void)ParseDate(options.CreationDate, date);
        } else if (options.DateFromExif && !firstDate.empty() &&
                   firstDate.find_first_not_of(" :") != std::string::npos &&
                   !ParseDate(firstDate, date)) {
            // (A date of blanks is EXIF's own "unknown", no date at all.)
            warnings.push_back({0, TPdfWarning::InvalidDate});
            if (progress != nullptr) {
                progress->EntryWarning(0, TPdfWarning::InvalidDate);
            }
        }
        if (options.PdfA) {
            return FinishArchival(pageCount, date, refusal);
        }
        const std::pair<std::string_view, std::string_view> fields[] = {
            {"/Title ", options.Title},     {"/Author ", options.Author},
            {"/Subject ", options.Subject}, {"/Keywords ", options.Keywords},
            {"/CreationDate ", date},
        };
        for (const auto& [key, value] : fields) {
            if (!value.empty()) {
                info += std::string(key) + PdfString(value) + "\n";
            }
        }
        if (!info.empty()) {
            info = "<<\n" + info + ">>\nendobj\n";
        }
        return true;
    }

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
    const TPdfOptions& Options() const { return options; }
    void Reserve(size_t count) {
        if (keepsFacts) {
            entries.reserve(count);
        }
    }

  private:
    // Whether the embedded profile of a picture (complete, its header read) may stand in a
    // PDF/A document.
    static bool ArchivableProfile(const TJpegFacts& facts, const TEntryExtras& extras) {
        const std::vector<TIccPiece> ordered = facts.ProfilePieces();
        int64_t length = 0;
        for (const TIccPiece& piece : ordered) {
            length += piece.Length;
        }
        return !ordered.empty() &&
               ProfileFitsArchive(extras.ProfileHeader, facts.Components, length);
    }

    // The PDF/A information dictionary: the texts as XML can hold them too, the date with
    // the local time zone, the producer; the XMP packet that says the same; the identifier.
    bool FinishArchival(size_t pageCount, const std::string& date, TPdfRefusal& refusal) {
        constexpr int64_t MaxObject = 8'388'607;
        constexpr size_t MaxStringBytes = 32767;
        if (pageCount == 0) {
            refusal = TPdfRefusal::NoPages;
            return false;
        }
        // Objects: 3 per page, catalog, page tree, profiles, information, XMP, sRGB.
        if (3 * static_cast<int64_t>(pageCount) + 2 + static_cast<int64_t>(profiles.size()) + 3 >
            MaxObject) {
            refusal = TPdfRefusal::TooManyObjects;
            return false;
        }
        const std::string title = ArchivableText(options.Title);
        const std::string author = ArchivableText(options.Author);
        const std::string subject = ArchivableText(options.Subject);
        const std::string keywords = ArchivableText(options.Keywords);
        std::string pdfDate;
        std::string xmpDate;
        if (!date.empty()) {
            (void)ZonedDates(date, pdfDate, xmpDate);
        }
        constexpr std::string_view Producer = "Pagelark";
        const std::pair<std::string_view, std::string_view> fields[] = {
            {"/Title ", title},       {"/Author ", author},        {"/Subject ", subject},
            {"/Keywords ", keywords}, {"/CreationDate ", pdfDate}, {"/Producer ", Producer},
        };
        for (const auto& [key, value] : fields) {
            if (value.empty()) {
                continue;
            }
            const std::string text = PdfString(value);
            // A literal string holds its characters; a hexadecimal one two digits a byte.
            const size_t bytes = text.front() == '(' ? value.size() : (text.size() - 2) / 2;
            if (bytes > MaxStringBytes) {
                refusal = TPdfRefusal::TextTooLong;
                return false;
            }
            info += std::string(key) + text + "\n";
        }
        info = "<<\n" + info + ">>\nendobj\n";
        xmp = XmpPacket({.Title = title,
                         .Author = author,
                         .Subject = subject,
                         .Keywords = keywords,
                         .Producer = Producer,
                         .Created = xmpDate});
        id = DocumentId(xmp + idSeed);
        return true;
    }

    // A PDF text string: printable ASCII as a literal string, anything else as UTF-16BE
    // with its byte order mark, in hexadecimal (bytes that are no UTF-8 become U+FFFD).
    static std::string PdfString(std::string_view text) {
        const bool plain =
            std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
        if (plain) {
            std::string literal = "(";
            for (char c : text) {
                if (c == '(' || c == ')' || c == '\\') {
                    literal += '\\';
                }
                literal += c;
            }
            return literal + ")";
        }
        std::string hex = "<FEFF";
        const auto unit = [&hex](uint32_t value) {
            constexpr std::string_view Digits = "0123456789ABCDEF";
            for (int shift = 12; shift >= 0; shift -= 4) {
                hex += Digits[(value >> shift) & 0xF];
            }
        };
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<uint8_t>(text[i]);
            const size_t length = lead < 0x80       ? 1
                                  : lead >> 5 == 6  ? 2
                                  : lead >> 4 == 14 ? 3
                                  : lead >> 3 == 30 ? 4
                                                    : 0;
            uint32_t code = length == 1 ? lead : length == 0 ? 0 : lead & (0x7F >> length);
            bool valid = length != 0 && i + length <= text.size();
            for (size_t j = 1; valid && j < length; ++j) {
                const auto next = static_cast<uint8_t>(text[i + j]);
                valid = next >> 6 == 2;
                code = code << 6 | (next & 0x3F);
            }
            if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                code = 0xFFFD;
            }
            i += valid ? length : 1;
            if (code >= 0x10000) {
                unit(0xD800 + ((code - 0x10000) >> 10));
                unit(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                unit(code);
            }
        }
        return hex + ">";
    }

    // What a page needs beyond its frame (ten bytes and a profile index).
    struct TEntry {
        float xDpi = 0;
        float yDpi = 0;
        int32_t profile = -1;
        uint8_t orientation = 1;
        bool keepPixels = false;
    };

    const TPdfOptions& options;
    const bool keepsFacts;
    std::vector<TEntry> entries; // empty unless keepsFacts
    std::vector<TProfile> profiles;
    std::vector<TIccPiece> pieces;
    std::string firstDate;
    std::string info;    // the information dictionary after its "obj" line; empty: none
    uint8_t version = 2; // the header's minor version, 2 to 7
    std::string xmp;
    std::string id;
    std::string idSeed; // PDF/A: the stream lengths, for the identifier
    std::vector<std::byte> walkBuffer;
    std::vector<TByteRange> kept;     // Strip: every entry's ranges, in order
    std::vector<uint32_t> keptFirst;  // Strip: per entry, its first range in `kept`
    std::vector<int64_t> keptLengths; // Strip: per entry, the length of its ranges
};

// One page as its three objects write it.
struct TPageSetup {
    TFrame frame;
    TPageGeometry geometry;
    int64_t profileObject = 0; // object number of its ICC profile; 0: none
    // Strip: the ranges of the file its image keeps (none: the whole file), their length.
    std::span<const TByteRange> kept;
    int64_t keptLength = 0;
    bool streamEol = false; // PdfA: a line feed between each stream's data and "endstream"
};

// The objects after the content streams: the profiles, then the information dictionary.
int64_t FirstExtraObject(int64_t pageCount) {
    return 3 * pageCount + 3;
}

TPageSetup Setup(const TCheckedList& checked, const TPlan& plan, int64_t k) {
    const auto index = static_cast<size_t>(k);
    TPageSetup setup;
    setup.frame = checked[index];
    setup.geometry = PageGeometry(plan.Options(), plan.Facts(index, setup.frame));
    const int32_t profile = plan.ProfileOf(index);
    if (profile >= 0) {
        setup.profileObject = FirstExtraObject(static_cast<int64_t>(checked.Count())) + profile;
    }
    if (plan.Options().Strip) {
        setup.kept = plan.KeptOf(index);
        setup.keptLength = plan.KeptLength(index);
    }
    setup.streamEol = plan.Options().PdfA;
    return setup;
}

// The text of each object, written to a sink: TPdfWriter writes it, TLengthCounter
// measures it. Object numbers, N pages, page index k and P profiles:
//   1 catalog | 2 page tree | 3 + k page | N + 3 + k image | 2N + 3 + k content stream |
//   3N + 3 + j profile j | 3N + 3 + P information dictionary (when there is one)

template <class Sink>
void PutPage(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    out.Number(3 + k);
    out.Text(" 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 ");
    out.Number(pageCount + 3 + k);
    out.Text(page.frame.Components == 1
                 ? " 0 R >>\n/ProcSet [ /PDF /ImageB ]\n>>\n/MediaBox [ 0 0 "
                 : " 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 ");
    out.Real(page.geometry.BoxWidth);
    out.Text(" ");
    out.Real(page.geometry.BoxHeight);
    out.Text(" ]\n");
    if (page.geometry.Rotate != 0) {
        out.Text("/Rotate ");
        out.Number(page.geometry.Rotate);
        out.Text("\n");
    }
    if (page.geometry.UserUnit > 1) {
        out.Text("/UserUnit ");
        out.Number(page.geometry.UserUnit);
        out.Text("\n");
    }
    out.Text("/Contents ");
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 R\n>>\nendobj\n");
}

// Content stream: maps the unit square onto the picture's place and paints the image;
// on a filled paper, cut to the area inside the margin first.
//   "q\n" [x y w h " re W n\n"] a b c d e f " cm\n/Im0 Do\nQ\n"
template <class Sink> void PutContentText(Sink& out, const TPageGeometry& geometry) {
    out.Text("q\n");
    if (geometry.Clip) {
        for (double value : geometry.ClipBox) {
            out.Real(value);
            out.Text(" ");
        }
        out.Text("re W n\n");
    }
    for (double value : geometry.Matrix) {
        out.Real(value);
        out.Text(" ");
    }
    out.Text("cm\n/Im0 Do\nQ\n");
}

template <class Sink>
void PutContents(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    TTextBuffer content;
    PutContentText(content, page.geometry);
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 obj\n<< /Length ");
    out.Number(static_cast<int64_t>(content.View().size()));
    out.Text(" >>\nstream\n");
    out.Text(content.View());
    out.Text(page.streamEol ? "\nendstream\nendobj\n" : "endstream\nendobj\n");
}

template <class Put>
int64_t ObjectLength(Put put, int64_t pageCount, int64_t k, const TPageSetup& page) {
    TLengthCounter counter;
    put(counter, pageCount, k, page);
    return counter.Length();
}

// The object number of the XMP metadata stream of a PDF/A document (the sRGB profile
// follows it): after the profiles and the information dictionary.
int64_t MetadataObject(int64_t pageCount, const TPlan& plan) {
    return FirstExtraObject(pageCount) + static_cast<int64_t>(plan.Profiles().size()) + 1;
}

// Catalog and page tree root, objects 1 and 2; returns the page tree's offset. A PDF/A
// catalog names its metadata and its output intent too.
template <class Sink>
int64_t PutCatalogAndPageTree(Sink& out, int64_t pageCount, const TPlan& plan) {
    out.Text("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n"
             "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n");
    if (plan.Options().PdfA) {
        const int64_t metadata = MetadataObject(pageCount, plan);
        out.Text("/Metadata ");
        out.Number(metadata);
        out.Text(" 0 R\n/OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1 "
                 "/OutputConditionIdentifier (");
        out.Text(SrgbName);
        out.Text(") /Info (");
        out.Text(SrgbName);
        out.Text(") /RegistryName (http://www.color.org) /DestOutputProfile ");
        out.Number(metadata + 1);
        out.Text(" 0 R >> ]\n");
    }
    out.Text(">>\nendobj\n");
    const int64_t pageTree = out.Position();
    out.Text("2 0 obj\n<<\n/Type /Pages\n/Kids [ ");
    for (int64_t k = 0; k < pageCount; ++k) {
        out.Number(3 + k);
        out.Text(" 0 R ");
    }
    out.Text("]\n/Count ");
    out.Number(pageCount);
    out.Text("\n>>\nendobj\n");
    return pageTree;
}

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
template <class Sink>
void PutImageHead(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    const TFrame& frame = page.frame;
    out.Number(pageCount + 3 + k);
    out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
    out.Number(frame.Width);
    out.Text("\n/Height ");
    out.Number(frame.Height);
    out.Text("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n");
    if (page.profileObject != 0) {
        out.Text("/ColorSpace [/ICCBased ");
        out.Number(page.profileObject);
        out.Text(" 0 R]\n");
    } else {
        out.Text(frame.Components == 1   ? "/ColorSpace /DeviceGray\n"
                 : frame.Components == 4 ? "/ColorSpace /DeviceCMYK\n"
                                         : "/ColorSpace /DeviceRGB\n");
    }
    if (frame.Components == 4) {
        out.Text("/Decode[1 0 1 0 1 0 1 0]\n");
    }
}

// The image object's length line and the start of its stream, for `size` bytes.
template <class Sink> void PutStreamStart(Sink& out, int64_t size) {
    out.Text("/Length ");
    out.Number(size);
    out.Text(" >>\nstream\n");
}

constexpr std::string_view ObjectEnd = "endstream\nendobj\n";
// PDF/A: a line feed between a stream's data and "endstream" (not counted in its /Length).
constexpr std::string_view ArchivalObjectEnd = "\nendstream\nendobj\n";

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
    PutStreamStart(out, page.kept.empty() ? status.Size : page.keptLength);
    if (page.kept.empty() ? !out.Copy(jpeg.Fd(), status.Size, frame)
                          : !out.CopyRanges(jpeg.Fd(), page.kept, page.keptLength, frame)) {
        return false;
    }
    (void)jpeg.Close(); // only read: its close loses nothing
    out.Text(page.streamEol ? ArchivalObjectEnd : ObjectEnd);
    return out.Ok();
}

template <class Sink>
void PutProfileHead(Sink& out, const TPlan::TProfile& profile, int64_t number) {
    out.Number(number);
    out.Text(" 0 obj\n<< /N ");
    out.Number(profile.components);
    out.Text(" /Length ");
    out.Number(profile.length);
    out.Text(" >>\nstream\n");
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

// PDF/A: the XMP metadata stream and the sRGB profile of the output intent, objects
// `number` and `number` + 1; `offsets` (when given) takes where each starts.
template <class Sink>
void PutArchivalObjects(Sink& out, const TPlan& plan, int64_t number,
                        std::vector<int64_t>* offsets) {
    if (offsets != nullptr) {
        offsets->push_back(out.Position());
    }
    out.Number(number);
    out.Text(" 0 obj\n<< /Type /Metadata /Subtype /XML /Length ");
    out.Number(static_cast<int64_t>(plan.Xmp().size()));
    out.Text(" >>\nstream\n");
    out.Text(plan.Xmp());
    out.Text(ArchivalObjectEnd);
    if (offsets != nullptr) {
        offsets->push_back(out.Position());
    }
    out.Number(number + 1);
    out.Text(" 0 obj\n<< /N 3 /Length ");
    out.Number(static_cast<int64_t>(SrgbProfile().size()));
    out.Text(" >>\nstream\n");
    out.Text(SrgbProfile());
    out.Text(ArchivalObjectEnd);
}

// Where the next object starts; false once that offset no longer fits the cross-reference
// field, which ends the run like a failed write. (The check pass refuses such a document
// before the output is opened; this holds should a file outgrow what was checked.)
bool ObjectStartFits(TPdfWriter& out) {
    return out.Position() <= MaxXrefOffset || out.FailTooLarge();
}

// Where the objects stand: the image objects' offsets depend on the file sizes and are kept
// as lengths; page and content objects are measured again from their text.
struct TOffsets {
    int64_t pageTree = 0;
    int64_t firstPage = 0;
    int64_t firstImage = 0;
    int64_t firstContents = 0;
    std::vector<int64_t> extras; // profiles, then the information dictionary
    int64_t xref = 0;
};

// Cross-reference table and trailer.
void PutXrefAndTrailer(TPdfWriter& out, const TCheckedList& checked, const TPlan& plan,
                       const TImageTable& images, const TOffsets& offsets) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    const int64_t size = FirstExtraObject(pageCount) + static_cast<int64_t>(offsets.extras.size());
    out.Text("xref\n0 ");
    out.Number(size);
    out.Text("\n0000000000 65535 f \n");
    out.XrefEntry(static_cast<int64_t>(plan.Header().size())); // the catalog follows it
    out.XrefEntry(offsets.pageTree);
    int64_t offset = offsets.firstPage;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength([](auto& sink, int64_t n, int64_t i,
                                  const TPageSetup& page) { PutPage(sink, n, i, page); },
                               pageCount, k, Setup(checked, plan, k));
    }
    images.ForEachOffset(offsets.firstImage, [&out](int64_t offset) { out.XrefEntry(offset); });
    offset = offsets.firstContents;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength([](auto& sink, int64_t n, int64_t i,
                                  const TPageSetup& page) { PutContents(sink, n, i, page); },
                               pageCount, k, Setup(checked, plan, k));
    }
    for (int64_t extra : offsets.extras) {
        out.XrefEntry(extra);
    }
    out.Text("trailer\n<<\n/Size ");
    out.Number(size);
    out.Text("\n/Root 1 0 R\n");
    if (!plan.Info().empty()) {
        out.Text("/Info ");
        out.Number(FirstExtraObject(pageCount) + static_cast<int64_t>(plan.Profiles().size()));
        out.Text(" 0 R\n");
    }
    if (!plan.Id().empty()) {
        out.Text("/ID [");
        out.Text(plan.Id());
        out.Text(plan.Id());
        out.Text("]\n");
    }
    out.Text(">>\nstartxref\n");
    out.Number(offsets.xref);
    out.Text("\n%%EOF");
}

// Writing phase: the output exists. Returns PdfWritten (the document complete in the
// buffer or the file, not yet finished), PdfFailedWriting or PdfCancelled; `failedEntry`
// names the entry whose copy failed, if one did.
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
        PutPage(out, pageCount, k, Setup(checked, plan, k));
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
        if (!PutImage(files, out, images.PlaceOf(index), checked, Setup(checked, plan, k), k)) {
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
        PutContents(out, pageCount, k, Setup(checked, plan, k));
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

// Check pass: probes every entry in order, opening each once. Returns false at the first
// entry rejected, with its index and the probe's verdict in `outcome`. Nothing on disk is
// touched.
bool CheckList(TFileLayer& files, const TImageList& images, TCheckedList& checked, TPlan& plan,
               TPdfProgress* progress, TConversionOutcome& outcome) {
    const size_t count = images.Count();
    checked.Reserve(count);
    plan.Reserve(count);
    const size_t checkable = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
    const auto reject = [&](size_t k, TConversionReason reason, int error, int32_t detail) {
        outcome.Status = TConversionStatus::EntryRejected;
        outcome.Reason = reason;
        outcome.Entry = static_cast<int32_t>(k);
        outcome.Name = images.At(k);
        outcome.Error = error;
        outcome.Detail = detail;
        return false;
    };
    for (size_t k = 0; k < checkable; ++k) {
        const std::string& path = images.At(k);
        if (path.empty()) {
            return reject(k, TConversionReason::EmptyName, 0, 0);
        }
        // The probe opens only regular files, so it is also the existence test.
        TJpegFacts facts;
        TFileStatus status;
        TEntryExtras extras;
        int error = 0;
        const TEntryPlace entry = images.PlaceOf(k);
        const TProbeOutcome probed =
            plan.WantsRanges() || plan.WantsProfileHeader()
                ? ProbeJpegWhole(files, entry.Folder, entry.Name, entry.KnownRegular, plan.Wants(k),
                                 plan.WantsRanges(), plan.WantsProfileHeader(), plan.WalkBuffer(),
                                 facts, status, error, extras)
                : ProbeJpegAt(files, entry.Folder, entry.Name, entry.KnownRegular, plan.Wants(k),
                              facts, status, error);
        if (probed != TProbeOutcome::Accepted) {
            return reject(k, ProbeReason(probed, error, entry.KnownRegular, facts), error,
                          probed == TProbeOutcome::Precision ? facts.Precision : facts.Components);
        }
        checked.Append({facts.Width, facts.Height, facts.Components}, status);
        TPdfRefusal refusal{};
        if (!plan.Note(k, facts, status.Size, extras, progress, outcome.Warnings, refusal)) {
            if (progress != nullptr) {
                progress->Refused(static_cast<int32_t>(k), refusal);
            }
            return reject(k, RefusalReason(refusal), 0, 0);
        }
    }
    TPdfRefusal refusal{};
    if (!plan.Finish(checkable, progress, outcome.Warnings, refusal)) {
        // The whole document: refused before the output is opened.
        if (progress != nullptr) {
            progress->Refused(-1, refusal);
        }
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = RefusalReason(refusal);
        return false;
    }
    // No result code can name an entry beyond the last int32_t.
    if (checkable < count) {
        return reject(checkable, TConversionReason::CannotOpen, EOVERFLOW, 0);
    }
    return true;
}

// Where the cross-reference table of the document would stand: every size is known after
// the check pass. Measured object by object only when a quick upper bound could pass
// MaxXrefOffset, so a list of small files costs nothing more.
int64_t XrefOffset(const TCheckedList& checked, const TPlan& plan) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    // Page, image head and content stream texts each stay far below 1 KiB (a content
    // stream is cut at 512 bytes).
    constexpr int64_t PageTextBound = 3 * 1024;
    // (Stripped pictures are shorter than their files; PDF/A adds its catalog entries, a line
    // feed per stream, the XMP packet and the sRGB profile.)
    int64_t bound = 1024 + 16 * pageCount + PageTextBound * pageCount + checked.TotalBytes() +
                    static_cast<int64_t>(plan.Info().size());
    if (plan.Options().PdfA) {
        bound += 1024 + static_cast<int64_t>(plan.Xmp().size() + SrgbProfile().size());
    }
    for (const TPlan::TProfile& profile : plan.Profiles()) {
        bound += 128 + profile.length;
    }
    if (bound <= MaxXrefOffset) {
        return bound;
    }
    TLengthCounter out;
    out.Text(plan.Header());
    (void)PutCatalogAndPageTree(out, pageCount, plan);
    for (int64_t k = 0; k < pageCount; ++k) {
        PutPage(out, pageCount, k, Setup(checked, plan, k));
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        const TPageSetup page = Setup(checked, plan, k);
        PutImageHead(out, pageCount, k, page);
        const int64_t size =
            page.kept.empty() ? checked.FileSize(static_cast<size_t>(k)) : page.keptLength;
        PutStreamStart(out, size);
        out.Bytes(size);
        out.Text(page.streamEol ? ArchivalObjectEnd : ObjectEnd);
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        PutContents(out, pageCount, k, Setup(checked, plan, k));
    }
    int64_t number = FirstExtraObject(pageCount);
    for (const TPlan::TProfile& profile : plan.Profiles()) {
        PutProfileHead(out, profile, number++);
        out.Bytes(profile.length);
        out.Text(plan.Options().PdfA ? ArchivalObjectEnd : ObjectEnd);
    }
    if (!plan.Info().empty()) {
        out.Number(number++);
        out.Text(" 0 obj\n");
        out.Text(plan.Info());
    }
    if (plan.Options().PdfA) {
        PutArchivalObjects(out, plan, number, nullptr);
    }
    return out.Length();
}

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
    bool isEntry = false;
    const auto refuse = [&checked, &isEntry](const TFileStatus& target) {
        isEntry = checked.Holds(target);
        return isEntry;
    };
    if (destination.Fd >= 0 ? !out.Adopt(adopted.Release(), refuse)
                            : !out.Create(destination.Path, refuse)) {
        if (out.Cancelled()) { // a stop asked for while a FIFO target waited for its reader
            outcome.Status = TConversionStatus::Cancelled;
            return;
        }
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = isEntry               ? TConversionReason::TargetIsEntry
                         : destination.Fd >= 0 ? TConversionReason::CannotWrite
                                               : CreateReason(out.Failure().error);
        outcome.Error = isEntry ? 0 : out.Failure().error;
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

bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk) {
    TJpegFacts facts;
    TFileStatus status;
    int error = 0;
    const TProbeOutcome outcome =
        ProbeJpeg(files, path, /*knownRegular=*/false, TProbeWants{}, facts, status, error);
    if (outcome == TProbeOutcome::Accepted || outcome == TProbeOutcome::Precision ||
        outcome == TProbeOutcome::Components || outcome == TProbeOutcome::ZeroSize) {
        width = facts.Width;
        height = facts.Height;
        isCmyk = facts.Components == 4;
    }
    return outcome == TProbeOutcome::Accepted;
}

bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height, bool& isCmyk) {
    return ReadJpegFrameInfoOn(PosixFileLayer(), path, width, height, isCmyk);
}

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
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath, &progress);
}
