// JpegProbe.cpp - the one walk over a JPEG file's marker segments.
#include "JpegProbe.h"

#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

constexpr double CmPerInch = 2.54;

bool Read16(TByteReader& reader, int64_t position, uint32_t& value) {
    std::array<uint8_t, 2> bytes;
    if (!reader.Read(position, bytes)) {
        return false;
    }
    value = bytes[0] * 256u + bytes[1];
    return true;
}

bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// JFIF APP0 body:
//   "JFIF\0" (5) | version (2) | units (1) | Xdensity (2) | Ydensity (2) | ...
// units 1: dots per inch, 2: dots per cm, 0: an aspect ratio only (no resolution).
void ReadJfif(std::span<const uint8_t> body, TJpegFacts& facts) {
    if (body.size() < 12 || !StartsWith(body, std::string_view("JFIF\0", 5))) {
        return;
    }
    const uint8_t units = body[7];
    const double x = body[8] * 256 + body[9];
    const double y = body[10] * 256 + body[11];
    if ((units != 1 && units != 2) || x == 0 || y == 0) {
        return;
    }
    const double perInch = units == 2 ? CmPerInch : 1;
    facts.JfifXDpi = x * perInch;
    facts.JfifYDpi = y * perInch;
}

// The TIFF structure inside an EXIF APP1 body, after "Exif\0\0":
//   "II" 42 (little-endian) or "MM" 42 (big-endian) | IFD0 offset (4)
//   IFD: count (2) | count x [tag (2) | type (2) | count (4) | value or offset (4)] | next (4)
// Every offset counts from the start of the TIFF header and is checked against its size.
class TTiffReader {
  public:
    explicit TTiffReader(std::span<const uint8_t> tiff) : tiff(tiff) {}

    bool Header(uint32_t& ifd0) {
        if (tiff.size() < 8) {
            return false;
        }
        if (tiff[0] == 'I' && tiff[1] == 'I') {
            little = true;
        } else if (tiff[0] != 'M' || tiff[1] != 'M') {
            return false;
        }
        uint32_t magic = 0;
        return U16(2, magic) && magic == 42 && U32(4, ifd0);
    }
    bool U16(size_t at, uint32_t& value) const {
        if (at + 2 > tiff.size()) {
            return false;
        }
        value = little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
        return true;
    }
    bool U32(size_t at, uint32_t& value) const {
        uint32_t high = 0;
        uint32_t low = 0;
        if (!U16(at, little ? low : high) || !U16(at + 2, little ? high : low)) {
            return false;
        }
        value = high << 16 | low;
        return true;
    }
    // Calls visit(tag, type, count, entryOffset) for each entry of the IFD at `offset`.
    template <class Visit> bool ForEachEntry(uint32_t offset, Visit visit) const {
        uint32_t count = 0;
        if (!U16(offset, count) || offset + 2 + 12 * static_cast<size_t>(count) > tiff.size()) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = offset + 2 + 12 * static_cast<size_t>(i);
            uint32_t tag = 0;
            uint32_t type = 0;
            uint32_t values = 0;
            (void)U16(entry, tag);
            (void)U16(entry + 2, type);
            (void)U32(entry + 4, values);
            visit(tag, type, values, entry);
        }
        return true;
    }
    // A RATIONAL (type 5) whose value lies at the offset in the entry; 0 when it cannot.
    double Rational(size_t entry) const {
        uint32_t at = 0;
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        if (!U32(entry + 8, at) || !U32(at, numerator) || !U32(at + 4, denominator) ||
            denominator == 0) {
            return 0;
        }
        return static_cast<double>(numerator) / denominator;
    }
    std::span<const uint8_t> Bytes() const { return tiff; }

  private:
    std::span<const uint8_t> tiff;
    bool little = false;
};

// "+HH:MM" or "-HH:MM", an offset from UTC of hours 00 to 23 and minutes 00 to 59.
bool UtcOffset(std::string_view text) {
    const auto digit = [&text](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) &&
           text[3] == ':' && digit(4) && digit(5) && (text[1] - '0') * 10 + (text[2] - '0') <= 23 &&
           text[4] <= '5';
}

// EXIF APP1 body: "Exif\0\0" then a TIFF structure. IFD0 carries Orientation (0x0112,
// SHORT), XResolution (0x011A) and YResolution (0x011B, RATIONAL), ResolutionUnit (0x0128,
// SHORT: 2 inch (the default), 3 cm) and the Exif IFD's offset (0x8769, LONG), which
// carries DateTimeOriginal (0x9003, ASCII "YYYY:MM:DD HH:MM:SS\0") and its offset from UTC,
// OffsetTimeOriginal (0x9011, ASCII "+HH:MM\0").
void ReadExif(std::span<const uint8_t> body, TJpegFacts& facts) {
    if (!StartsWith(body, std::string_view("Exif\0\0", 6))) {
        return;
    }
    if (facts.ExifSeen) {
        return; // the first EXIF block counts, for every fact
    }
    facts.ExifSeen = true;
    TTiffReader tiff(body.subspan(6));
    uint32_t ifd0 = 0;
    uint32_t exifIfd = 0;
    double xResolution = 0;
    double yResolution = 0;
    uint32_t unit = 2;
    bool orientationSeen = false;
    const bool readable =
        tiff.Header(ifd0) &&
        tiff.ForEachEntry(ifd0, [&](uint32_t tag, uint32_t type, uint32_t count, size_t entry) {
            uint32_t value = 0;
            if (tag == 0x0112) {
                // Orientation is a SHORT; some writers store it as a LONG.
                orientationSeen = true;
                if (count == 1 &&
                    ((type == 3 && tiff.U16(entry + 8, value)) ||
                     (type == 4 && tiff.U32(entry + 8, value))) &&
                    value >= 1 && value <= 8) {
                    facts.Orientation = static_cast<uint8_t>(value);
                }
            } else if (tag == 0x011A && type == 5 && count == 1) {
                xResolution = tiff.Rational(entry);
            } else if (tag == 0x011B && type == 5 && count == 1) {
                yResolution = tiff.Rational(entry);
            } else if (tag == 0x0128 && type == 3 && count == 1 && tiff.U16(entry + 8, value)) {
                unit = value;
            } else if (tag == 0x8769 && type == 4 && count == 1 && tiff.U32(entry + 8, value)) {
                exifIfd = value;
            }
        });
    if (!readable) {
        facts.OrientationState = TOrientationState::Invalid;
        return;
    }
    if (orientationSeen) {
        facts.OrientationState =
            facts.Orientation != 0 ? TOrientationState::Valid : TOrientationState::Invalid;
    }
    if ((unit == 2 || unit == 3) && xResolution > 0 && yResolution > 0) {
        const double perInch = unit == 3 ? CmPerInch : 1;
        facts.ExifXDpi = xResolution * perInch;
        facts.ExifYDpi = yResolution * perInch;
    }
    if (exifIfd != 0) {
        (void)tiff.ForEachEntry(
            exifIfd, [&](uint32_t tag, uint32_t type, uint32_t count, size_t entry) {
                uint32_t at = 0;
                constexpr size_t DateLength = 19;
                if (tag == 0x9003 && type == 2 && count >= DateLength && tiff.U32(entry + 8, at) &&
                    at + DateLength <= tiff.Bytes().size()) {
                    facts.DateTimeOriginal.assign(
                        reinterpret_cast<const char*>(tiff.Bytes().data()) + at, DateLength);
                }
                constexpr size_t OffsetLength = 6;
                if (tag == 0x9011 && type == 2 && count >= OffsetLength + 1 &&
                    tiff.U32(entry + 8, at) && at + OffsetLength <= tiff.Bytes().size()) {
                    const std::string_view offset(
                        reinterpret_cast<const char*>(tiff.Bytes().data()) + at, OffsetLength);
                    if (UtcOffset(offset)) {
                        facts.OffsetTimeOriginal = offset;
                    }
                }
            });
    }
}

// ICC APP2 body:
//   "ICC_PROFILE\0" (12) | sequence number, from 1 (1) | number of pieces (1) | profile bytes
constexpr std::string_view IccTag{"ICC_PROFILE\0", 12};
constexpr size_t IccHead = IccTag.size() + 2;

void ReadIccPiece(std::span<const uint8_t> head, int64_t bodyStart, size_t bodyLength,
                  TJpegFacts& facts) {
    if (head.size() < IccHead || !StartsWith(head, IccTag)) {
        return;
    }
    TIccPiece piece;
    piece.Offset = bodyStart + static_cast<int64_t>(IccHead);
    piece.Length = static_cast<uint16_t>(bodyLength - IccHead);
    piece.Sequence = head[12];
    piece.Count = head[13];
    facts.IccPieces.push_back(piece);
}

// The header of the profile that the pieces make once joined (a first piece may hold less
// than the header):
//   size (4, big-endian) at 0 | major version (1) at 8 | minor.bugfix (1) at 9 |
//   colour space (4) at 16 | "acsp" (4) at 36
void JudgeProfile(TByteReader& reader, TJpegFacts& facts) {
    constexpr size_t HeaderBytes = 40;
    std::array<uint8_t, HeaderBytes> header{};
    size_t have = 0;
    for (const TIccPiece& piece : facts.OrderedIccPieces()) {
        const size_t take = std::min<size_t>(piece.Length, HeaderBytes - have);
        if (!reader.Read(piece.Offset, std::span(header.data() + have, take))) {
            return;
        }
        have += take;
        if (have == HeaderBytes) {
            break;
        }
    }
    if (have < HeaderBytes) {
        return;
    }
    facts.IccDeclaredSize =
        static_cast<uint32_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
    facts.IccMajor = header[8];
    facts.IccMinor = static_cast<uint8_t>(header[9] >> 4);
    const std::string_view space(reinterpret_cast<const char*>(header.data() + 16), 4);
    if (space == "RGB ") {
        facts.IccComponents = 3;
    } else if (space == "CMYK") {
        facts.IccComponents = 4;
    } else if (space == "GRAY") {
        facts.IccComponents = 1;
    }
    facts.IccSignature =
        std::string_view(reinterpret_cast<const char*>(header.data() + 36), 4) == "acsp";
}

// Adobe APP14 body: "Adobe" (5) | version (2) | flags0 (2) | flags1 (2) | transform (1).
void ReadAdobe(std::span<const uint8_t> body, TJpegFacts& facts) {
    if (body.size() >= 12 && StartsWith(body, "Adobe")) {
        facts.Adobe = true;
        facts.AdobeTransform = body[11];
    }
}

// Reads what the wanted facts need of an APPn segment whose body (length bytes) starts at
// bodyStart. A body that cannot be read is passed over: the frame header decides.
void CollectSegment(TByteReader& reader, uint32_t marker, int64_t bodyStart, size_t length,
                    const TProbeWants& wants, TJpegFacts& facts) {
    std::vector<uint8_t> body;
    const auto read = [&](size_t count) {
        body.resize(std::min(count, length));
        return reader.Read(bodyStart, body);
    };
    if (marker == 0xFFE0 && wants.Density) {
        if (read(16)) {
            ReadJfif(body, facts);
        }
    } else if (marker == 0xFFE1 && (wants.Exif || wants.Density)) {
        if (read(6) && StartsWith(body, std::string_view("Exif\0\0", 6)) && read(length)) {
            ReadExif(body, facts);
        }
    } else if (marker == 0xFFE2 && wants.Profile) {
        if (read(IccHead)) {
            ReadIccPiece(body, bodyStart, length, facts);
        }
    } else if (marker == 0xFFEE) {
        if (read(12)) {
            ReadAdobe(body, facts);
        }
    }
}

} // namespace

bool TProbeReader::Read(int64_t position, std::span<uint8_t> out) {
    const auto count = static_cast<int64_t>(out.size());
    if (out.size() > window.size()) {
        if (position < 0 || position + count > size) {
            return false;
        }
        const int64_t got = files.ReadAt(fd, std::as_writable_bytes(out), position);
        if (got < 0) {
            error = errno;
        }
        return got == count;
    }
    if (position < windowStart || position + count > windowStart + windowLength) {
        // A window shorter than asked for ends at the end of the file.
        if (position + count > size || (shortWindow && position >= windowStart)) {
            return false;
        }
        const auto want = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(window.size()), size - position));
        int64_t got = files.ReadAt(fd, std::span(window.data(), want), position);
        if (got < 0) {
            error = errno;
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

namespace {

constexpr size_t ZeroScanBlock = 64 * 1024;

// The index of the first byte of `bytes` that is not zero, or bytes.size().
size_t FirstNonZero(std::span<const std::byte> bytes) {
    static const std::array<std::byte, 4096> Zeros{};
    size_t at = 0;
    while (at + Zeros.size() <= bytes.size() &&
           std::memcmp(bytes.data() + at, Zeros.data(), Zeros.size()) == 0) {
        at += Zeros.size();
    }
    while (at < bytes.size() && bytes[at] == std::byte{0}) {
        ++at;
    }
    return at;
}

} // namespace

int64_t TProbeReader::ZeroRunEnd(int64_t position) {
    if (block.empty()) {
        block.resize(ZeroScanBlock);
    }
    int64_t at = position;
    while (at < size) {
        // A hole reads as zeros: skipped without reading where the file system tells.
        const off_t data = files.Calls().Seek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            return size; // a hole up to the end
        }
        if (data > at) {
            at = std::min<int64_t>(data, size);
            continue;
        }
        const auto want =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
        const int64_t got = files.ReadAt(fd, std::span(block.data(), want), at);
        if (got <= 0) {
            return got < 0 ? position : at; // a file cut short ends the run where it ends
        }
        const size_t zeros = FirstNonZero(std::span(block.data(), static_cast<size_t>(got)));
        at += static_cast<int64_t>(zeros);
        if (zeros < static_cast<size_t>(got)) {
            return at;
        }
    }
    return size;
}

int64_t TMemoryReader::ZeroRunEnd(int64_t position) {
    if (position < 0 || position >= static_cast<int64_t>(bytes.size())) {
        return position;
    }
    return position +
           static_cast<int64_t>(FirstNonZero(bytes.subspan(static_cast<size_t>(position))));
}

bool TMemoryReader::Read(int64_t position, std::span<uint8_t> out) {
    if (position < 0 ||
        position + static_cast<int64_t>(out.size()) > static_cast<int64_t>(bytes.size())) {
        return false;
    }
    std::memcpy(out.data(), bytes.data() + position, out.size());
    return true;
}

std::vector<TIccPiece> TJpegFacts::OrderedIccPieces() const {
    if (IccPieces.empty()) {
        return {};
    }
    const size_t count = IccPieces.front().Count;
    std::vector<TIccPiece> ordered(count);
    std::vector<bool> seen(count);
    for (const TIccPiece& piece : IccPieces) {
        if (piece.Count != count || piece.Sequence < 1 || piece.Sequence > count ||
            seen[piece.Sequence - 1u]) {
            return {};
        }
        seen[piece.Sequence - 1u] = true;
        ordered[piece.Sequence - 1u] = piece;
    }
    if (IccPieces.size() != count) {
        return {};
    }
    return ordered;
}

std::vector<TIccPiece> TJpegFacts::ProfilePieces() const {
    std::vector<TIccPiece> ordered = OrderedIccPieces();
    uint64_t total = 0;
    for (const TIccPiece& piece : ordered) {
        total += piece.Length;
    }
    // Versions 2 and 4 are the ones PDF names (ICC.1:1998-09 to ICC.1:2010).
    if (ordered.empty() || !IccSignature || IccComponents != Components ||
        total != IccDeclaredSize || (IccMajor != 2 && IccMajor != 4)) {
        return {};
    }
    return ordered;
}

namespace {

// True for the markers of frame headers that are neither baseline (C0) nor progressive (C2):
// extended sequential C1, lossless C3, the hierarchical process's differential frames C5..C7,
// the arithmetic-coded C9..CB and CD..CF (C4 DHT, C8 JPG and CC DAC are no frames), and DHP
// (DE), which stands before the frames of a hierarchical picture.
bool OtherFrame(uint32_t marker) {
    if (marker == 0xFFDE) {
        return true;
    }
    return marker >= 0xFFC1 && marker <= 0xFFCF && marker != 0xFFC2 && marker != 0xFFC4 &&
           marker != 0xFFC8 && marker != 0xFFCC;
}

} // namespace

// Each pass reads a marker M at `position`:
//
//   FF FF ...                            fill: each FF before the marker is passed over
//   M (2) | L (2) | body (L - 2)         any marker but the ones below: skipped (an APPn
//                                        body is read when a wanted fact may be in it)
//   FFC0/FFC2 (2) | Lf (2) | P (1) | Y (2) | X (2) | Nf (1)
//   FFC1, FFC3, FFC5..7, FFC9..B, FFCD..F, FFDE (2) | Lf (2) | P (1): a frame of another
//                                        kind, told by its marker and precision
//
// Deliberate: whatever two bytes stand at the position are the marker (no check for FF),
// SOS and RSTn are skipped by a length like any segment, and L is used without a lower
// bound. The next position is position + 2 + L, so every pass still moves on by at least
// 2 bytes (1 for a fill byte).
TProbeOutcome WalkJpeg(TByteReader& reader, const TProbeWants& wants, TJpegFacts& facts) {
    uint32_t value = 0;
    if (!Read16(reader, 0, value)) {
        return TProbeOutcome::EndsEarly;
    }
    if (value != 0xFFD8) {
        return TProbeOutcome::NotJpeg;
    }
    int64_t position = 2;
    for (;;) {
        uint32_t marker = 0;
        if (!Read16(reader, position, marker)) {
            return TProbeOutcome::EndsEarly;
        }
        if (marker == 0xFFC0 || marker == 0xFFC2) {
            std::array<uint8_t, 6> fields; // P, Y, X, Nf after the length
            if (!reader.Read(position + 4, fields)) {
                return TProbeOutcome::EndsEarly;
            }
            facts.FrameCode = static_cast<uint8_t>(marker & 0xFF);
            facts.Precision = fields[0];
            facts.Height = fields[1] * 256 + fields[2];
            facts.Width = fields[3] * 256 + fields[4];
            facts.Components = fields[5];
            if (facts.Precision != 8) {
                return TProbeOutcome::Precision;
            }
            if (facts.Components != 3 && facts.Components != 4 &&
                !(wants.Grey && facts.Components == 1)) {
                return TProbeOutcome::Components;
            }
            // A frame of no width or height (its lines given later by a DNL segment, or
            // none) would be a page of size 0, which no reader can draw.
            if (facts.Width == 0 || facts.Height == 0) {
                return TProbeOutcome::ZeroSize;
            }
            if (wants.Profile && !facts.IccPieces.empty()) {
                JudgeProfile(reader, facts);
            }
            return TProbeOutcome::Accepted;
        }
        if (OtherFrame(marker)) {
            std::array<uint8_t, 1> precision; // P after the length
            if (!reader.Read(position + 4, precision)) {
                return TProbeOutcome::EndsEarly;
            }
            facts.FrameCode = static_cast<uint8_t>(marker & 0xFF);
            facts.Precision = precision[0];
            return TProbeOutcome::FrameKind;
        }
        if (marker == 0xFFFF) {
            ++position; // a fill byte
            continue;
        }
        if (marker == 0xFFD9) {
            return TProbeOutcome::NoFrame;
        }
        uint32_t length = 0;
        if (!Read16(reader, position + 2, length)) {
            return TProbeOutcome::EndsEarly;
        }
        if (wants.Any() && marker >= 0xFFE0 && marker <= 0xFFEF && length > 2) {
            CollectSegment(reader, marker, position + 4, length - 2, wants, facts);
        }
        if (marker == 0 && length == 0) {
            // Four zero bytes: each pass moves on by 2 for as long as the four bytes at the
            // position are zero, so the run of zeros (a sparse file's hole) is crossed in
            // one step, landing where the pass by pass walk would.
            const int64_t end = reader.ZeroRunEnd(position);
            if (end >= position + 4) {
                position += 2 * ((end - 4 - position) / 2 + 1);
                continue;
            }
        }
        position += 2 + length;
    }
}

TProbeOutcome ProbeJpeg(TFileLayer& files, const std::string& path, bool knownRegular,
                        const TProbeWants& wants, TJpegFacts& facts, TFileStatus& status,
                        int& error) {
    return ProbeJpegAt(files, AT_FDCWD, path.c_str(), knownRegular, wants, facts, status, error);
}

TProbeOutcome ProbeJpegAt(TFileLayer& files, int folder, const char* name, bool knownRegular,
                          const TProbeWants& wants, TJpegFacts& facts, TFileStatus& status,
                          int& error) {
    error = 0;
    TFile file(files, files.OpenForReadingAt(folder, name, status, knownRegular));
    if (!file) {
        error = errno;
        return TProbeOutcome::Unopened;
    }
    TProbeReader reader(files, file.Fd(), status.Size);
    const TProbeOutcome outcome = WalkJpeg(reader, wants, facts);
    error = outcome == TProbeOutcome::EndsEarly ? reader.Error() : 0;
    return outcome;
}
