// jpeg2pdf.cpp - JPEG frame-header probe and one-image-per-page PDF writer.
#include "jpeg2pdf.h"

#include "FileIo.h"
#include "ImageList.h"

#include <algorithm>
#include <array>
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

constexpr std::string_view Header = "%PDF-1.2\n";
constexpr int64_t MaxXrefOffset = 9'999'999'999; // what a 10-digit xref field can hold
constexpr size_t ProbeWindowSize = 4096;         // the headers of most JPEGs lie within it
constexpr size_t OutputBufferSize = 256 * 1024;  // object text (and small files) per write
constexpr size_t MaxNumberLength = 20;           // decimal digits of any int64_t, with a sign
// With an observer, a large file is copied in pieces of this size, so a request to stop
// is heard within one piece.
constexpr int64_t ObservedCopyPiece = 4 << 20;
constexpr int32_t AllPassed = std::numeric_limits<int32_t>::min(); // no entry rejected

// Reads a file through a window of its bytes. A typical JPEG's markers all lie in the
// first window, so probing it costs one read; a large segment body is skipped by moving
// the window, never read. The window never asks for bytes past the size the file had when
// it was opened. Any read that cannot deliver every byte asked for fails.
class TProbeReader {
  public:
    TProbeReader(TFileLayer& files, int fd, int64_t size) : files(files), fd(fd), size(size) {}

    bool Read(int64_t position, std::span<uint8_t> out) {
        const auto count = static_cast<int64_t>(out.size());
        if (position < windowStart || position + count > windowStart + windowLength) {
            // A window shorter than asked for ends at the end of the file.
            if (position + count > size || (shortWindow && position >= windowStart)) {
                return false;
            }
            const auto want = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(window.size()), size - position));
            int64_t got = files.ReadAt(fd, std::span(window.data(), want), position);
            if (got < 0) {
                windowLength = 0;
                return false;
            }
            windowStart = position;
            windowLength = got;
            shortWindow = got < static_cast<int64_t>(want);
            if (got < count) {
                return false;
            }
        }
        std::memcpy(out.data(), window.data() + (position - windowStart), out.size());
        return true;
    }

  private:
    TFileLayer& files;
    int fd;
    int64_t size;
    std::array<std::byte, ProbeWindowSize> window;
    int64_t windowStart = 0;
    int64_t windowLength = 0;
    bool shortWindow = false;
};

// Reads bytes already in memory (a small file read whole) as TProbeReader reads a file.
class TMemoryReader {
  public:
    explicit TMemoryReader(std::span<const std::byte> bytes) : bytes(bytes) {}

    bool Read(int64_t position, std::span<uint8_t> out) const {
        if (position < 0 ||
            position + static_cast<int64_t>(out.size()) > static_cast<int64_t>(bytes.size())) {
            return false;
        }
        std::memcpy(out.data(), bytes.data() + position, out.size());
        return true;
    }

  private:
    std::span<const std::byte> bytes;
};

template <class Reader> bool Read16(Reader& reader, int64_t position, uint32_t& value) {
    std::array<uint8_t, 2> bytes;
    if (!reader.Read(position, bytes)) {
        return false;
    }
    value = bytes[0] * 256u + bytes[1];
    return true;
}

// The marker walk of the probe over any reader. Each pass reads a marker M at `position`:
//
//   M (2) | L (2) | body (L - 2)         any marker but the ones below: skipped
//   FFC0/FFC2 (2) | Lf (2) | P (1) | Y (2) | X (2) | Nf (1)
//
// Deliberate: whatever two bytes stand at the position are the marker (no check for
// FF, no fill-byte skipping, FF FF ends the search), SOS and RSTn are skipped by a
// length like any segment, and L is used without a lower bound. The next position is
// position + 2 + L, so every pass still moves on by at least 2 bytes.
template <class Reader>
bool WalkToFrame(Reader& reader, int32_t& width, int32_t& height, bool& isCmyk) {
    uint32_t value = 0;
    if (!Read16(reader, 0, value) || value != 0xFFD8) {
        return false;
    }
    int64_t position = 2;
    for (;;) {
        uint32_t marker = 0;
        if (!Read16(reader, position, marker)) {
            return false;
        }
        if (marker == 0xFFC0 || marker == 0xFFC2) {
            std::array<uint8_t, 5> fields; // Y, X, Nf after the length and precision
            if (!reader.Read(position + 5, fields)) {
                return false;
            }
            height = fields[0] * 256 + fields[1];
            width = fields[2] * 256 + fields[3];
            if (fields[4] != 3 && fields[4] != 4) {
                return false;
            }
            isCmyk = fields[4] == 4;
            return true;
        }
        if (marker == 0xFFFF || marker == 0xFFD9) {
            return false;
        }
        uint32_t length = 0;
        if (!Read16(reader, position + 2, length)) {
            return false;
        }
        position += 2 + length;
    }
}

// True when the bytes the reader gives still carry the frame header the check pass saw.
template <class Reader> bool SameFrame(Reader& reader, const TJpegFrameInfo& checked) {
    TJpegFrameInfo now;
    return WalkToFrame(reader, now.Width, now.Height, now.IsCmyk) && now.Width == checked.Width &&
           now.Height == checked.Height && now.IsCmyk == checked.IsCmyk;
}

// The probe: opens `path` (see TFileLayer::OpenForReading) and walks its markers.
// `status` tells what was opened.
bool ProbeFile(TFileLayer& files, const std::string& path, bool knownRegular, int32_t& width,
               int32_t& height, bool& isCmyk, TFileStatus& status) {
    TFile file(files, files.OpenForReading(path, status, knownRegular));
    if (!file) {
        return false;
    }
    TProbeReader reader(files, file.Fd(), status.Size);
    return WalkToFrame(reader, width, height, isCmyk);
}

// What the check pass learnt of the list: per entry the frame (four bytes and a bit: the
// width and height are 16-bit fields of the frame header) and the identity of the file
// that was probed (its inode, size and status change time; devices are kept once per run
// of entries on one device), and the size of all files together.
class TCheckedList {
  public:
    void Reserve(size_t count) {
        sizes.reserve(count);
        cmyk.reserve(count);
        inodes.reserve(count);
        fileSizes.reserve(count);
        changeTimes.reserve(count);
    }
    void Append(const TJpegFrameInfo& frame, const TFileStatus& status) {
        sizes.push_back(static_cast<uint32_t>(frame.Width) << 16 |
                        static_cast<uint32_t>(frame.Height));
        cmyk.push_back(frame.IsCmyk);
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
    TJpegFrameInfo operator[](size_t k) const {
        return {cmyk[k], static_cast<int32_t>(sizes[k] >> 16),
                static_cast<int32_t>(sizes[k] & 0xFFFF)};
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
    std::vector<bool> cmyk;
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

int DigitCount(int64_t value) {
    int count = 1;
    for (; value >= 10; value /= 10) {
        ++count;
    }
    return count;
}

// Counts the bytes that the object texts below would write, without writing them, so the
// offsets of page and content objects can be computed again for the cross-reference table
// instead of being stored.
class TLengthCounter {
  public:
    void Text(std::string_view text) { length += static_cast<int64_t>(text.size()); }
    void Number(int64_t value) { length += DigitCount(value); }
    int64_t Length() const { return length; }

  private:
    int64_t length = 0;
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
        if (!files.CreateOutput(path, output, refuse)) {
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
        return files.FinishOutput(output);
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
    // Ends the run because the entry being copied cannot be copied.
    bool FailEntry() {
        failed = true;
        entryFailed = true;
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
    bool Copy(int in, int64_t count, const TJpegFrameInfo& frame) {
        if (failed) {
            return false;
        }
        if (count <= files.SmallCopyLimit() && static_cast<size_t>(count) <= OutputBufferSize) {
            return Gather(in, static_cast<size_t>(count), frame);
        }
        TProbeReader reader(files, in, count);
        if (!SameFrame(reader, frame)) {
            return Fail();
        }
        if (!Flush()) {
            return false;
        }
        const int64_t piece = progress != nullptr ? ObservedCopyPiece : count;
        for (int64_t done = 0; done < count; done += piece) {
            if (done > 0 && StopRequested()) {
                return false;
            }
            if (!files.CopyAll(in, done, std::min(piece, count - done), output)) {
                failed = true;
                return false;
            }
        }
        position += count;
        copied += count;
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
    bool Gather(int in, size_t size, const TJpegFrameInfo& frame) {
        if (!Room(size)) {
            return false;
        }
        const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used), size);
        TMemoryReader reader(bytes);
        if (files.ReadAt(in, bytes, 0) != static_cast<int64_t>(size) || !SameFrame(reader, frame)) {
            return Fail();
        }
        Advance(size);
        copied += static_cast<int64_t>(size);
        return true;
    }

    // Ends the run as when the file could not be read: the text before its bytes is
    // written, nothing after.
    bool Fail() {
        (void)Flush();
        failed = true;
        entryFailed = true;
        return false;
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
};

// The text of each object, written to a sink: TPdfWriter writes it, TLengthCounter
// measures it. Object numbers, N pages and page index k:
//   1 catalog | 2 page tree | 3 + k page | N + 3 + k image | 2N + 3 + k content stream

template <class Sink>
void PutPage(Sink& out, int64_t pageCount, int64_t k, const TJpegFrameInfo& frame) {
    out.Number(3 + k);
    out.Text(" 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 ");
    out.Number(pageCount + 3 + k);
    out.Text(" 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 ");
    out.Number(frame.Width);
    out.Text(" ");
    out.Number(frame.Height);
    out.Text(" ]\n/Contents ");
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 R\n>>\nendobj\n");
}

// Content stream: scales the unit square to the page and paints the image on it.
//   "q\n" W " 0 0 " H " 0 0 cm\n/Im0 Do\nQ\n"   (25 bytes plus the digits of W and H)
template <class Sink>
void PutContents(Sink& out, int64_t pageCount, int64_t k, const TJpegFrameInfo& frame) {
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 obj\n<< /Length ");
    out.Number(25 + DigitCount(frame.Width) + DigitCount(frame.Height));
    out.Text(" >>\nstream\nq\n");
    out.Number(frame.Width);
    out.Text(" 0 0 ");
    out.Number(frame.Height);
    out.Text(" 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n");
}

template <class Sink>
int64_t ObjectLength(void (*put)(Sink&, int64_t, int64_t, const TJpegFrameInfo&), int64_t pageCount,
                     int64_t k, const TJpegFrameInfo& frame) {
    Sink counter;
    put(counter, pageCount, k, frame);
    return counter.Length();
}

// Catalog and page tree root, objects 1 and 2; returns the page tree's offset.
int64_t PutCatalogAndPageTree(TPdfWriter& out, int64_t pageCount) {
    out.Text("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n"
             "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n>>\nendobj\n");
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

// Image object: its head, then the bytes of the file that the check pass probed for
// entry k. False when that file cannot be opened, is no longer the file that was probed
// (another file, or no regular file, at the path now) or no longer begins with the same
// frame header, when a read or write failed, or when the observer asked to stop; the head
// up to the colour space has been written by then.
bool PutImage(TFileLayer& files, TPdfWriter& out, const std::string& path, bool knownRegular,
              const TCheckedList& checked, int64_t k) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    const TJpegFrameInfo frame = checked[static_cast<size_t>(k)];
    out.Number(pageCount + 3 + k);
    out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
    out.Number(frame.Width);
    out.Text("\n/Height ");
    out.Number(frame.Height);
    out.Text("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n");
    out.Text(frame.IsCmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                          : "/ColorSpace /DeviceRGB\n");
    TFileStatus status;
    TFile jpeg(files, files.OpenForReading(path, status, knownRegular));
    if (!out.Ok()) {
        return false;
    }
    if (!jpeg || !checked.SameUnchanged(static_cast<size_t>(k), status)) {
        return out.FailEntry();
    }
    out.Text("/Length ");
    out.Number(status.Size);
    out.Text(" >>\nstream\n");
    if (!out.Copy(jpeg.Fd(), status.Size, frame)) {
        return false;
    }
    (void)jpeg.Close(); // only read: its close loses nothing
    out.Text("endstream\nendobj\n");
    return out.Ok();
}

// Where the next object starts; false once that offset no longer fits the cross-reference
// field, which ends the run like a failed write.
bool ObjectStartFits(const TPdfWriter& out) {
    return out.Position() <= MaxXrefOffset;
}

// Cross-reference table and trailer. Offsets of page and content objects are computed
// from their lengths; only the image objects' offsets, which depend on the file sizes,
// were kept.
void PutXrefAndTrailer(TPdfWriter& out, const TCheckedList& frames, int64_t pageTree,
                       int64_t firstPage, const TImageTable& images, int64_t firstImage,
                       int64_t firstContents, int64_t xref) {
    const auto pageCount = static_cast<int64_t>(frames.Count());
    const int64_t size = 3 * pageCount + 3;
    out.Text("xref\n0 ");
    out.Number(size);
    out.Text("\n0000000000 65535 f \n");
    out.XrefEntry(static_cast<int64_t>(Header.size())); // the catalog follows the header
    out.XrefEntry(pageTree);
    int64_t offset = firstPage;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength<TLengthCounter>(PutPage, pageCount, k, frames[k]);
    }
    images.ForEachOffset(firstImage, [&out](int64_t offset) { out.XrefEntry(offset); });
    offset = firstContents;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength<TLengthCounter>(PutContents, pageCount, k, frames[k]);
    }
    out.Text("trailer\n<<\n/Size ");
    out.Number(size);
    out.Text("\n/Root 1 0 R\n>>\nstartxref\n");
    out.Number(xref);
    out.Text("\n%%EOF");
}

// Writing phase: the output exists. Returns PdfWritten (the document complete in the
// buffer or the file, not yet finished), PdfFailedWriting or PdfCancelled.
int32_t WriteDocument(TFileLayer& files, const TImageList& images, const TCheckedList& checked,
                      TImageTable& imageTable, TPdfWriter& out) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    out.Text(Header);
    const int64_t pageTree = PutCatalogAndPageTree(out, pageCount);
    const int64_t firstPage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutPage(out, pageCount, k, checked[static_cast<size_t>(k)]);
    }
    const int64_t firstImage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (out.StopRequested()) {
            return PdfCancelled;
        }
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        const int64_t start = out.Position();
        if (!PutImage(files, out, images.At(static_cast<size_t>(k)),
                      images.IsKnownRegularFile(static_cast<size_t>(k)), checked, k)) {
            if (out.Cancelled()) {
                return PdfCancelled;
            }
            out.TellEntryFailed(k);
            return PdfFailedWriting;
        }
        imageTable.Append(out.Position() - start);
        out.PageDone(k + 1, pageCount, checked.TotalBytes());
    }
    const int64_t firstContents = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutContents(out, pageCount, k, checked[static_cast<size_t>(k)]);
    }
    const int64_t xref = out.Position();
    if (xref > MaxXrefOffset) {
        return PdfFailedWriting;
    }
    PutXrefAndTrailer(out, checked, pageTree, firstPage, imageTable, firstImage, firstContents,
                      xref);
    if (out.Cancelled()) {
        return PdfCancelled;
    }
    return out.Ok() ? PdfWritten : PdfFailedWriting;
}

// Check pass: probes every entry in order. Returns the index of the first one rejected,
// or AllPassed. Nothing on disk is touched.
int32_t CheckList(TFileLayer& files, const TImageList& images, TCheckedList& checked) {
    const size_t count = images.Count();
    checked.Reserve(count);
    const size_t checkable = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
    for (size_t k = 0; k < checkable; ++k) {
        TJpegFrameInfo frame;
        TFileStatus status;
        const std::string& path = images.At(k);
        // The probe opens only regular files, so it is also the existence test.
        if (path.empty() || !ProbeFile(files, path, images.IsKnownRegularFile(k), frame.Width,
                                       frame.Height, frame.IsCmyk, status)) {
            return static_cast<int32_t>(k);
        }
        checked.Append(frame, status);
    }
    // No result code can name an entry beyond the last int32_t.
    return checkable < count ? static_cast<int32_t>(checkable) : AllPassed;
}

// The whole run after the output path was found not empty; `created` tells a caller that
// catches an allocation failure whether the output had been created.
int32_t WriteList(TFileLayer& files, const TImageList& images, const std::string& outputPath,
                  TPdfProgress* progress, bool& created) {
    TCheckedList checked;
    const int32_t rejected = CheckList(files, images, checked);
    if (rejected != AllPassed) {
        return rejected;
    }
    const auto pageCount = static_cast<int64_t>(checked.Count());
    // Everything the writing needs is allocated before the output exists.
    TPdfWriter out(files, progress);
    TImageTable imageTable;
    imageTable.Reserve(checked.Count());
    out.PageDone(0, pageCount, checked.TotalBytes());
    if (out.StopRequested()) {
        return PdfCancelled;
    }
    // An output that is one of the entries (by any name or link) would destroy it: the
    // file that the kernel opens at the output path is refused before anything is written.
    if (!out.Create(outputPath,
                    [&checked](const TFileStatus& target) { return checked.Holds(target); })) {
        return PdfNoOutput;
    }
    created = true;
    const int32_t result = WriteDocument(files, images, checked, imageTable, out);
    if (result != PdfWritten) {
        out.Discard();
        return result;
    }
    if (out.Finish()) {
        return PdfWritten;
    }
    return out.Cancelled() ? PdfCancelled : PdfFailedWriting;
}

} // namespace

bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk) {
    TFileStatus status;
    return ProbeFile(files, path, /*knownRegular=*/false, width, height, isCmyk, status);
}

bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height, bool& isCmyk) {
    return ReadJpegFrameInfoOn(PosixFileLayer(), path, width, height, isCmyk);
}

int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                 const std::string& outputPath, TPdfProgress* progress) {
    if (outputPath.empty()) {
        return PdfNoOutput;
    }
    bool created = false;
    try {
        return WriteList(files, images, outputPath, progress, created);
    } catch (const std::bad_alloc&) {
        // The writer discarded its output on the way out.
        return created ? PdfFailedWriting : PdfNoOutput;
    }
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

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath) {
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath,
                            TPdfProgress& progress) {
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath, &progress);
}
