// jpeg2pdf.cpp - JPEG frame-header probe and one-image-per-page PDF writer.
#include "jpeg2pdf.h"

#include "FileIo.h"
#include "ImageList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

// Local functions and types.
class TProbeReader;
class TPdfWriter;
class TFrameTable;
int32_t WriteDocument(TFileLayer& files, const TImageList& images, const TFrameTable& frames,
                      TPdfWriter& out);
bool ProbeFile(TFileLayer& files, const std::string& path, bool knownRegular, int32_t& width,
               int32_t& height, bool& isCmyk);

constexpr std::string_view Header = "%PDF-1.2\n";
constexpr int64_t MaxXrefOffset = 9'999'999'999; // what a 10-digit xref field can hold
constexpr size_t ProbeWindowSize = 4096;         // the headers of most JPEGs lie within it
constexpr size_t OutputBufferSize = 256 * 1024;  // object text (and small files) per write
constexpr size_t MaxNumberLength = 20;           // decimal digits of any int64_t, with a sign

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

    bool Read16(int64_t position, uint32_t& value) {
        std::array<uint8_t, 2> bytes;
        if (!Read(position, bytes)) {
            return false;
        }
        value = bytes[0] * 256u + bytes[1];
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

// The frame table, four bytes and a bit per image: the probe's width and height are 16-bit
// fields of the frame header.
class TFrameTable {
  public:
    void Reserve(size_t count) {
        sizes.reserve(count);
        cmyk.reserve(count);
    }
    void Append(const TJpegFrameInfo& frame) {
        sizes.push_back(static_cast<uint32_t>(frame.Width) << 16 |
                        static_cast<uint32_t>(frame.Height));
        cmyk.push_back(frame.IsCmyk);
    }
    size_t Count() const { return sizes.size(); }
    TJpegFrameInfo operator[](size_t k) const {
        return {cmyk[k], static_cast<int32_t>(sizes[k] >> 16),
                static_cast<int32_t>(sizes[k] & 0xFFFF)};
    }

  private:
    std::vector<uint32_t> sizes; // Width << 16 | Height
    std::vector<bool> cmyk;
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

// The output file with its logical position. Object text, and small JPEG files where the
// file layer allows it, are gathered in a buffer and written in large pieces; other JPEG
// files go straight from file to file. The position counts buffered bytes too, so it is the
// offset at which the next byte will stand. After the first failure nothing more is
// written, so the file keeps exactly what reached it before; Ok() tells.
class TPdfWriter {
  public:
    TPdfWriter(TFileLayer& files, int fd)
        : files(files), file(files, fd), buffer(new char[OutputBufferSize]) {}

    int64_t Position() const { return position; }
    bool Ok() const { return !failed; }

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

    // Appends the `count` bytes of `in` from its start: read into the buffer when the
    // layer prefers that for a file this small, else copied from file to file.
    bool Copy(int in, int64_t count) {
        if (failed) {
            return false;
        }
        if (count <= files.SmallCopyLimit() && static_cast<size_t>(count) <= OutputBufferSize) {
            const auto size = static_cast<size_t>(count);
            if (!Room(size)) {
                return false;
            }
            if (files.ReadAt(in, std::span(reinterpret_cast<std::byte*>(buffer.get() + used), size),
                             0) != count) {
                // As on the copying path, the text before the image's bytes is written.
                (void)Flush();
                failed = true;
                return false;
            }
            Advance(size);
            return true;
        }
        if (!Flush() || !files.CopyAll(in, file.Fd(), count)) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }

    // Writes what the buffer holds.
    bool Flush() {
        if (failed) {
            return false;
        }
        if (used > 0) {
            iovec piece{buffer.get(), used};
            if (!files.WriteAll(file.Fd(), std::span(&piece, 1))) {
                failed = true;
                return false;
            }
            used = 0;
        }
        return true;
    }

  private:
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
    TFile file;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    int64_t position = 0;
    bool failed = false;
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

// Image object: its head, then the JPEG file's bytes as they are now. The file was
// probed earlier and is not probed again. False when it cannot be opened or copied, or a
// write failed; the head up to the colour space has been written by then.
bool PutImage(TFileLayer& files, TPdfWriter& out, const std::string& path, int64_t pageCount,
              int64_t k, const TJpegFrameInfo& frame) {
    out.Number(pageCount + 3 + k);
    out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
    out.Number(frame.Width);
    out.Text("\n/Height ");
    out.Number(frame.Height);
    out.Text("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n");
    out.Text(frame.IsCmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                          : "/ColorSpace /DeviceRGB\n");
    int64_t size = 0;
    TFile jpeg(files, files.OpenForReadingSized(path, size, /*knownRegular=*/false));
    if (!jpeg || !out.Ok()) {
        return false;
    }
    out.Text("/Length ");
    out.Number(size);
    out.Text(" >>\nstream\n");
    if (!out.Copy(jpeg.Fd(), size)) {
        return false;
    }
    jpeg.Close();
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
void PutXrefAndTrailer(TPdfWriter& out, const TFrameTable& frames, int64_t pageTree,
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

// Writing phase: the output exists. Returns PdfWritten or PdfFailedWriting.
int32_t WriteDocument(TFileLayer& files, const TImageList& images, const TFrameTable& frames,
                      TPdfWriter& out) {
    const auto pageCount = static_cast<int64_t>(frames.Count());
    TImageTable imageTable;
    imageTable.Reserve(frames.Count());

    out.Text(Header);
    const int64_t pageTree = PutCatalogAndPageTree(out, pageCount);
    const int64_t firstPage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutPage(out, pageCount, k, frames[k]);
    }
    const int64_t firstImage = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        const int64_t start = out.Position();
        if (!PutImage(files, out, images.At(static_cast<size_t>(k)), pageCount, k, frames[k])) {
            return PdfFailedWriting;
        }
        imageTable.Append(out.Position() - start);
    }
    const int64_t firstContents = out.Position();
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!ObjectStartFits(out)) {
            return PdfFailedWriting;
        }
        PutContents(out, pageCount, k, frames[k]);
    }
    const int64_t xref = out.Position();
    if (xref > MaxXrefOffset) {
        return PdfFailedWriting;
    }
    PutXrefAndTrailer(out, frames, pageTree, firstPage, imageTable, firstImage, firstContents,
                      xref);
    return out.Flush() ? PdfWritten : PdfFailedWriting;
}

// The probe; `knownRegular` as for TFileLayer::OpenForReadingSized.
bool ProbeFile(TFileLayer& files, const std::string& path, bool knownRegular, int32_t& width,
               int32_t& height, bool& isCmyk) {
    int64_t size = 0;
    TFile file(files, files.OpenForReadingSized(path, size, knownRegular));
    if (!file) {
        return false;
    }
    TProbeReader reader(files, file.Fd(), size);
    uint32_t value = 0;
    if (!reader.Read16(0, value) || value != 0xFFD8) {
        return false;
    }
    // Search loop. Each pass reads a marker M at `position`:
    //
    //   M (2) | L (2) | body (L - 2)         any marker but the ones below: skipped
    //   FFC0/FFC2 (2) | Lf (2) | P (1) | Y (2) | X (2) | Nf (1)
    //
    // Deliberate: whatever two bytes stand at the position are the marker (no check for
    // FF, no fill-byte skipping, FF FF ends the search), SOS and RSTn are skipped by a
    // length like any segment, and L is used without a lower bound. The next position is
    // position + 2 + L, so every pass still moves on by at least 2 bytes.
    int64_t position = 2;
    for (;;) {
        uint32_t marker = 0;
        if (!reader.Read16(position, marker)) {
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
        if (!reader.Read16(position + 2, length)) {
            return false;
        }
        position += 2 + length;
    }
}

} // namespace

bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk) {
    return ProbeFile(files, path, /*knownRegular=*/false, width, height, isCmyk);
}

bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height, bool& isCmyk) {
    return ReadJpegFrameInfoOn(PosixFileLayer(), path, width, height, isCmyk);
}

int32_t CreatePdfFromImageListOn(TFileLayer& files, const TImageList& images,
                                 const std::string& outputPath) {
    if (outputPath.empty()) {
        return PdfNoOutput;
    }
    bool created = false;
    try {
        // Validation pass: nothing on disk has been touched yet. The probe accepts only
        // regular files, so it is also the existence test.
        TFrameTable frames;
        const size_t count = images.Count();
        frames.Reserve(count);
        const size_t checkable = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
        for (size_t k = 0; k < checkable; ++k) {
            TJpegFrameInfo frame;
            const std::string& path = images.At(k);
            if (path.empty() || !ProbeFile(files, path, images.IsKnownRegularFile(k), frame.Width,
                                           frame.Height, frame.IsCmyk)) {
                return static_cast<int32_t>(k);
            }
            frames.Append(frame);
        }
        if (checkable < count) {
            return static_cast<int32_t>(checkable); // no result code can name a later entry
        }

        // Writing phase: from here on a failure leaves the partial file.
        const int fd = files.CreateOutput(outputPath);
        if (fd < 0) {
            return PdfNoOutput;
        }
        created = true;
        TPdfWriter out(files, fd);
        const int32_t result = WriteDocument(files, images, frames, out);
        if (result != PdfWritten) {
            (void)out.Flush(); // keep what was written before the failure
        }
        return result;
    } catch (const std::bad_alloc&) {
        return created ? PdfFailedWriting : PdfNoOutput;
    }
}

int32_t CreatePdfFromImageList(const TImageList& images, const std::string& outputPath) {
    return CreatePdfFromImageListOn(PosixFileLayer(), images, outputPath);
}

int32_t CreatePdfFromImagesOn(TFileLayer& files, std::span<const std::string> images,
                              const std::string& outputPath) {
    return CreatePdfFromImageListOn(files, TSpanImageList(images), outputPath);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath) {
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath);
}

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath,
                            [[maybe_unused]] TPdfProgress& progress) {
    // Not yet reported: the writer runs to its end.
    return CreatePdfFromImages(images, outputPath);
}

int32_t CreatePdfFromImageList(const TImageList& images, const std::string& outputPath,
                               [[maybe_unused]] TPdfProgress& progress) {
    // Not yet reported: the writer runs to its end.
    return CreatePdfFromImageList(images, outputPath);
}
