// jpeg2pdf.cpp - JPEG frame-header probe and one-image-per-page PDF writer.
#include "jpeg2pdf.h"

#include "FileIo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

namespace {

// Local functions and types.
class TProbeReader;
class TPdfWriter;
int32_t WriteDocument(TFileLayer& files, std::span<const std::string> images,
                      const std::vector<TJpegFrameInfo>& frames, TPdfWriter& out);

constexpr int64_t MaxXrefOffset = 9'999'999'999; // what a 10-digit xref field can hold
constexpr size_t ProbeWindowSize = 4096;         // the headers of most JPEGs lie within it
constexpr size_t OutputBufferSize = 64 * 1024;   // object text gathered per write

// Decimal digits of a value, locale-free.
struct TDigits {
    explicit TDigits(int64_t value)
        : length(static_cast<size_t>(
              std::to_chars(text.data(), text.data() + text.size(), value).ptr - text.data())) {}
    std::string_view View() const { return {text.data(), length}; }
    std::array<char, 24> text;
    size_t length;
};

// Reads a file through a window of its bytes. A typical JPEG's markers all lie in the
// first window, so probing it costs one read; a large segment body is skipped by moving
// the window, never read. Any read that cannot deliver every byte asked for fails.
class TProbeReader {
  public:
    TProbeReader(TFileLayer& files, int fd) : files(files), fd(fd) {}

    bool Read(int64_t position, std::span<uint8_t> out) {
        const auto count = static_cast<int64_t>(out.size());
        if (position < windowStart || position + count > windowStart + windowLength) {
            // A window shorter than its size ends at the end of the file.
            const bool atEnd = loaded && windowLength < static_cast<int64_t>(window.size());
            if (atEnd && position >= windowStart) {
                return false;
            }
            int64_t got = files.ReadAt(fd, window, position);
            if (got < 0) {
                windowLength = 0;
                return false;
            }
            loaded = true;
            windowStart = position;
            windowLength = got;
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
    std::array<std::byte, ProbeWindowSize> window;
    int64_t windowStart = 0;
    int64_t windowLength = 0;
    bool loaded = false;
};

// The output file with its logical position: object text is gathered in a buffer and
// written in large pieces; JPEG bytes go straight from file to file. The position counts
// buffered bytes too, so it is the offset at which the next byte will stand.
class TPdfWriter {
  public:
    TPdfWriter(TFileLayer& files, int fd) : files(files), file(files, fd) {
        pending.reserve(OutputBufferSize + 256);
    }

    int64_t Position() const { return position; }

    // Text goes to the buffer; a full buffer is written out.
    bool Put(std::string_view text) {
        pending.append(text);
        position += static_cast<int64_t>(text.size());
        return pending.size() < OutputBufferSize || Flush();
    }

    bool PutNumber(int64_t value);

    // Exactly 10 decimal digits with leading zeros; the caller keeps value in range.
    bool PutXrefOffset(int64_t value) {
        std::array<char, 10> digits;
        for (size_t i = digits.size(); i-- > 0; value /= 10) {
            digits[i] = static_cast<char>('0' + value % 10);
        }
        return Put(std::string_view(digits.data(), digits.size()));
    }

    // Appends `count` bytes from the start of `in`.
    bool Copy(int in, int64_t count) {
        if (!Flush() || !files.CopyAll(in, file.Fd(), count)) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }

    // Writes what the buffer holds. After one failure nothing more is written, so the
    // file keeps exactly what reached it before.
    bool Flush() {
        if (failed) {
            return false;
        }
        if (!pending.empty()) {
            iovec piece{pending.data(), pending.size()};
            if (!files.WriteAll(file.Fd(), std::span(&piece, 1))) {
                failed = true;
                return false;
            }
            pending.clear();
        }
        return true;
    }

  private:
    TFileLayer& files;
    TFile file;
    std::string pending;
    int64_t position = 0;
    bool failed = false;
};

bool TPdfWriter::PutNumber(int64_t value) {
    return Put(TDigits(value).View());
}

bool PutObjectStart(TPdfWriter& out, int64_t objectNumber) {
    return out.PutNumber(objectNumber) && out.Put(" 0 obj\n");
}

// Catalog and page tree root, objects 1 and 2.
bool PutCatalogAndPageTree(TPdfWriter& out, std::vector<int64_t>& offsets, int64_t pageCount) {
    offsets.push_back(out.Position());
    if (!PutObjectStart(out, 1) ||
        !out.Put("<<\n/Type /Catalog\n/Pages 2 0 R\n"
                 "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n>>\nendobj\n")) {
        return false;
    }
    offsets.push_back(out.Position());
    if (!PutObjectStart(out, 2) || !out.Put("<<\n/Type /Pages\n/Kids [ ")) {
        return false;
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!out.PutNumber(3 + k) || !out.Put(" 0 R ")) {
            return false;
        }
    }
    return out.Put("]\n/Count ") && out.PutNumber(pageCount) && out.Put("\n>>\nendobj\n");
}

bool PutPage(TPdfWriter& out, int64_t pageCount, int64_t k, const TJpegFrameInfo& frame) {
    return PutObjectStart(out, 3 + k) &&
           out.Put("<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 ") &&
           out.PutNumber(pageCount + 3 + k) &&
           out.Put(" 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 ") &&
           out.PutNumber(frame.Width) && out.Put(" ") && out.PutNumber(frame.Height) &&
           out.Put(" ]\n/Contents ") && out.PutNumber(2 * pageCount + 3 + k) &&
           out.Put(" 0 R\n>>\nendobj\n");
}

// Image object lines up to and including the colour space (and decode array).
bool PutImageHead(TPdfWriter& out, int64_t pageCount, int64_t k, const TJpegFrameInfo& frame) {
    return PutObjectStart(out, pageCount + 3 + k) &&
           out.Put("<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ") &&
           out.PutNumber(frame.Width) && out.Put("\n/Height ") && out.PutNumber(frame.Height) &&
           out.Put("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n") &&
           out.Put(frame.IsCmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                                : "/ColorSpace /DeviceRGB\n");
}

// Image object: its head, then the JPEG file's bytes as they are now. The file was
// probed earlier and is not probed again.
bool PutImage(TFileLayer& files, TPdfWriter& out, const std::string& path, int64_t pageCount,
              int64_t k, const TJpegFrameInfo& frame) {
    if (!PutImageHead(out, pageCount, k, frame)) {
        return false;
    }
    TFile jpeg(files, files.OpenForReading(path));
    if (!jpeg) {
        return false;
    }
    const int64_t size = files.Size(jpeg.Fd());
    return size >= 0 && out.Put("/Length ") && out.PutNumber(size) && out.Put(" >>\nstream\n") &&
           out.Copy(jpeg.Fd(), size) && out.Put("endstream\nendobj\n");
}

// Content stream: scales the unit square to the page and paints the image on it.
//   "q\n" W " 0 0 " H " 0 0 cm\n/Im0 Do\nQ\n"   (25 bytes plus the digits of W and H)
bool PutContents(TPdfWriter& out, int64_t pageCount, int64_t k, const TJpegFrameInfo& frame) {
    const TDigits width(frame.Width);
    const TDigits height(frame.Height);
    const auto length = static_cast<int64_t>(25 + width.length + height.length);
    return PutObjectStart(out, 2 * pageCount + 3 + k) && out.Put("<< /Length ") &&
           out.PutNumber(length) && out.Put(" >>\nstream\nq\n") && out.Put(width.View()) &&
           out.Put(" 0 0 ") && out.Put(height.View()) &&
           out.Put(" 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n");
}

bool PutXrefAndTrailer(TPdfWriter& out, const std::vector<int64_t>& offsets, int64_t xref) {
    const auto size = static_cast<int64_t>(offsets.size()) + 1;
    if (!out.Put("xref\n0 ") || !out.PutNumber(size) || !out.Put("\n0000000000 65535 f \n")) {
        return false;
    }
    for (int64_t offset : offsets) {
        if (!out.PutXrefOffset(offset) || !out.Put(" 00000 n \n")) {
            return false;
        }
    }
    return out.Put("trailer\n<<\n/Size ") && out.PutNumber(size) &&
           out.Put("\n/Root 1 0 R\n>>\nstartxref\n") && out.PutNumber(xref) && out.Put("\n%%EOF") &&
           out.Flush();
}

// Records where the next object starts; false once the offset no longer fits the
// cross-reference field, which ends the run like a failed write.
bool MarkObject(const TPdfWriter& out, std::vector<int64_t>& offsets) {
    if (out.Position() > MaxXrefOffset) {
        return false;
    }
    offsets.push_back(out.Position());
    return true;
}

// Writing phase: the output exists. Returns PdfWritten or PdfFailedWriting.
int32_t WriteDocument(TFileLayer& files, std::span<const std::string> images,
                      const std::vector<TJpegFrameInfo>& frames, TPdfWriter& out) {
    const auto pageCount = static_cast<int64_t>(frames.size());
    std::vector<int64_t> offsets;
    offsets.reserve(static_cast<size_t>(3 * pageCount + 2));

    if (!out.Put("%PDF-1.2\n") || !PutCatalogAndPageTree(out, offsets, pageCount)) {
        return PdfFailedWriting;
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!MarkObject(out, offsets) || !PutPage(out, pageCount, k, frames[k])) {
            return PdfFailedWriting;
        }
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!MarkObject(out, offsets) ||
            !PutImage(files, out, images[k], pageCount, k, frames[k])) {
            return PdfFailedWriting;
        }
    }
    for (int64_t k = 0; k < pageCount; ++k) {
        if (!MarkObject(out, offsets) || !PutContents(out, pageCount, k, frames[k])) {
            return PdfFailedWriting;
        }
    }
    const int64_t xref = out.Position();
    if (xref > MaxXrefOffset || !PutXrefAndTrailer(out, offsets, xref)) {
        return PdfFailedWriting;
    }
    return PdfWritten;
}

} // namespace

bool ReadJpegFrameInfoOn(TFileLayer& files, const std::string& path, int32_t& width,
                         int32_t& height, bool& isCmyk) {
    TFile file(files, files.OpenForReading(path));
    if (!file) {
        return false;
    }
    TProbeReader reader(files, file.Fd());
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

bool ReadJpegFrameInfo(const std::string& path, int32_t& width, int32_t& height, bool& isCmyk) {
    return ReadJpegFrameInfoOn(PosixFileLayer(), path, width, height, isCmyk);
}

int32_t CreatePdfFromImagesOn(TFileLayer& files, std::span<const std::string> images,
                              const std::string& outputPath) {
    if (outputPath.empty()) {
        return PdfNoOutput;
    }
    bool created = false;
    try {
        // Validation pass: nothing on disk has been touched yet.
        std::vector<TJpegFrameInfo> frames;
        frames.reserve(images.size());
        const size_t checkable =
            std::min<size_t>(images.size(), std::numeric_limits<int32_t>::max());
        for (size_t k = 0; k < checkable; ++k) {
            TJpegFrameInfo frame;
            const std::string& path = images[k];
            if (path.empty() || !files.IsRegularFile(path) ||
                !ReadJpegFrameInfoOn(files, path, frame.Width, frame.Height, frame.IsCmyk)) {
                return static_cast<int32_t>(k);
            }
            frames.push_back(frame);
        }
        if (checkable < images.size()) {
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

int32_t CreatePdfFromImages(std::span<const std::string> images, const std::string& outputPath) {
    return CreatePdfFromImagesOn(PosixFileLayer(), images, outputPath);
}
