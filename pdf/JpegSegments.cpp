// JpegSegments.cpp - the walk over a whole JPEG file that finds the ranges a copy without
// metadata keeps.
#include "JpegSegments.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A window of the file, moved forward (or anywhere) as the walk asks for bytes.
class TBlocks {
  public:
    TBlocks(const TReadAt& read, int64_t size, std::span<std::byte> buffer)
        : read(read), size(size), buffer(buffer) {}

    // The byte at `position`; -1 past the end of the file or when the read failed.
    int Byte(int64_t position) {
        if (position < start || position >= start + length) {
            if (!Load(position)) {
                return -1;
            }
        }
        return std::to_integer<int>(buffer[static_cast<size_t>(position - start)]);
    }

    // The position of the first FF at or after `position`; -1 when there is none before the
    // end of the file (or a read failed).
    int64_t FindFF(int64_t position) {
        for (;;) {
            if (position < start || position >= start + length) {
                if (!Load(position)) {
                    return -1;
                }
            }
            const auto* from = buffer.data() + (position - start);
            const auto* end = buffer.data() + length;
            const void* found = std::memchr(from, 0xFF, static_cast<size_t>(end - from));
            if (found != nullptr) {
                return start + (static_cast<const std::byte*>(found) - buffer.data());
            }
            position = start + length;
        }
    }

    // In a scan's compressed data from `position`: the position of the first FF that, after
    // any fill FFs, is followed by neither 00 (a stuffed FF) nor D0..D7 (a restart marker),
    // with `code` the byte after the fill; -1 when the file ends first (or a read failed).
    int64_t FindScanEnd(int64_t position, int& code) {
        for (;;) {
            const int64_t ff = FindCandidate(position);
            if (ff < 0) {
                return -1;
            }
            int64_t after = ff + 1;
            int next = Byte(after);
            while (next == 0xFF) {
                next = Byte(++after);
            }
            if (next < 0) {
                return -1;
            }
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                position = after + 1;
                continue;
            }
            code = next;
            return ff;
        }
    }

    bool Failed() const { return failed; }

  private:
    // The first FF at or after `position` that may end a scan: one whose next byte is
    // neither 00 nor D0..D7, or that is the last byte of the block. A photograph's data
    // holds an FF every hundred bytes or so, nearly all of them stuffed, so the block is
    // searched 16 bytes at a time and the stuffed ones are passed over in place.
    int64_t FindCandidate(int64_t position) {
        for (;;) {
            if (position < start || position >= start + length) {
                if (!Load(position)) {
                    return -1;
                }
            }
            const auto* data = reinterpret_cast<const uint8_t*>(buffer.data());
            const auto n = static_cast<size_t>(length);
            size_t i = static_cast<size_t>(position - start);
            const auto ends = [&](size_t at) {
                if (at + 1 >= n) {
                    return true;
                }
                const uint8_t next = data[at + 1];
                return next != 0x00 && (next < 0xD0 || next > 0xD7);
            };
#if defined(__SSE2__)
            const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
            const auto load = [&](size_t at) {
                return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)),
                                      all);
            };
            // 64 bytes at a time: a mask of their FFs, each looked at in turn.
            for (; i + 64 <= n; i += 64) {
                uint64_t mask = 0;
                for (size_t part = 0; part < 4; ++part) {
                    mask |= static_cast<uint64_t>(
                                static_cast<uint32_t>(_mm_movemask_epi8(load(i + 16 * part))))
                            << (16 * part);
                }
                while (mask != 0) {
                    const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
                    if (ends(at)) {
                        return start + static_cast<int64_t>(at);
                    }
                    mask &= mask - 1;
                }
            }
            for (; i + 16 <= n; i += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, all)));
                while (mask != 0) {
                    const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
                    if (ends(at)) {
                        return start + static_cast<int64_t>(at);
                    }
                    mask &= mask - 1;
                }
            }
#endif
            for (; i < n; ++i) {
                if (data[i] == 0xFF && ends(i)) {
                    return start + static_cast<int64_t>(i);
                }
            }
            position = start + length;
        }
    }

    bool Load(int64_t position) {
        if (position < 0 || position >= size) {
            return false;
        }
        const auto want = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(buffer.size()), size - position));
        const int64_t got = read(position, buffer.first(want));
        if (got <= 0) {
            failed = got < 0 || position < size; // a file shorter than it was
            length = 0;
            return false;
        }
        start = position;
        length = got;
        return true;
    }

    const TReadAt& read;
    int64_t size;
    std::span<std::byte> buffer;
    int64_t start = 0;
    int64_t length = 0;
    bool failed = false;
};

void Keep(std::vector<TByteRange>& kept, int64_t offset, int64_t length) {
    if (length <= 0) {
        return;
    }
    if (!kept.empty() && !kept.back().IsLiteral() &&
        kept.back().Offset + kept.back().Length == offset) {
        kept.back().Length += length;
    } else {
        kept.push_back({offset, length});
    }
}

void KeepWord(std::vector<TByteRange>& kept, uint16_t word) {
    kept.push_back(TByteRange::Literal(word));
}

// One byte into a digest (FNV-1a, 64 bits).
void Mix(uint64_t& digest, int byte) {
    digest ^= static_cast<uint8_t>(byte);
    digest *= 0x100000001B3ull;
}

constexpr uint64_t DigestBasis = 0xCBF29CE484222325ull;

// A segment's marker and length into a digest.
void MixSegment(uint64_t& digest, int code, int64_t length) {
    Mix(digest, code);
    Mix(digest, static_cast<int>(length >> 8));
    Mix(digest, static_cast<int>(length & 0xFF));
}

// Frame headers (SOF0..SOF15): C0..CF but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrame(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The JFIF APP0 body's fields, after "JFIF\0":
//   version (2) | units (1) | Xdensity (2) | Ydensity (2) | Xthumbnail (1) | Ythumbnail (1) |
//   thumbnail (3 x Xthumbnail x Ythumbnail)
constexpr int64_t JfifFields = 14; // the body up to the thumbnail's pixels
constexpr int64_t JfifKept = 12;   // the body up to the thumbnail's size

// True when the body at `body` (length bytes) begins with `tag`.
bool BodyStartsWith(TBlocks& blocks, int64_t body, int64_t length, std::string_view tag) {
    if (length < static_cast<int64_t>(tag.size())) {
        return false;
    }
    for (size_t i = 0; i < tag.size(); ++i) {
        if (blocks.Byte(body + static_cast<int64_t>(i)) != static_cast<unsigned char>(tag[i])) {
            return false;
        }
    }
    return true;
}

// Whether the segment with marker FF `code` and a body of `length` bytes at `body` is
// metadata that a stripped copy leaves out. The segments that decide how the picture looks
// stay: JFIF (its colour transform and density), the ICC profile, the Adobe marker (its
// colour transform).
bool IsMetadata(TBlocks& blocks, int code, int64_t body, int64_t length) {
    if (code == 0xFE) {
        return true; // COM
    }
    if (code < 0xE0 || code > 0xEF) {
        return false;
    }
    switch (code) {
    case 0xE0:
        return !BodyStartsWith(blocks, body, length, std::string_view("JFIF\0", 5));
    case 0xE2:
        return !BodyStartsWith(blocks, body, length, std::string_view("ICC_PROFILE\0", 12));
    case 0xEE:
        return !BodyStartsWith(blocks, body, length, "Adobe");
    default:
        return true;
    }
}

} // namespace

// The walk, from the byte after SOI:
//
//   [FF...] FF c                     c = D9 (EOI): kept, the walk ends; c = 01 (TEM),
//                                    D0..D7 (RSTn), D8 (SOI): a marker without length
//   [FF...] FF c | L (2) | body (L - 2)   any other marker: a segment, kept or left out
//   after SOS's segment: compressed data up to the first FF that is not followed (after
//   fill FFs) by 00 or D0..D7; the marker there goes on with the walk.
bool FindKeptRanges(const TReadAt& read, int64_t size, std::span<std::byte> buffer,
                    std::vector<TByteRange>& kept, TKeptStructure* structure) {
    TBlocks blocks(read, size, buffer);
    if (blocks.Byte(0) != 0xFF || blocks.Byte(1) != 0xD8) {
        return false;
    }
    TKeptStructure found;
    found.Digest = DigestBasis;
    const auto done = [&](bool followed) {
        if (followed && structure != nullptr) {
            *structure = found;
        }
        return followed;
    };
    Keep(kept, 0, 2);
    Mix(found.Digest, 0xD8);
    bool scanned = false; // a file that ends after its first scan is only cut short
    int64_t position = 2;
    for (;;) {
        const int64_t markerAt = position;
        int first = blocks.Byte(position);
        if (first < 0) {
            return done(scanned && !blocks.Failed());
        }
        if (first != 0xFF) {
            return false;
        }
        int code = 0xFF;
        int64_t at = position;
        while (code == 0xFF) {
            code = blocks.Byte(++at);
        }
        if (code < 0) {
            return done(scanned && !blocks.Failed());
        }
        if (code == 0x00) {
            return false;
        }
        const int64_t markerEnd = at + 1;
        if (code == 0xD9) {
            Keep(kept, markerAt, markerEnd - markerAt);
            Mix(found.Digest, code);
            return done(true);
        }
        if (code >= 0xD0 && code <= 0xD7) {
            // A restart marker belongs inside a scan's data: met between segments, it would
            // join the scan before it once a segment between them is left out.
            return false;
        }
        if (code == 0x01 || code == 0xD8) {
            Keep(kept, markerAt, markerEnd - markerAt);
            Mix(found.Digest, code);
            position = markerEnd;
            continue;
        }
        const int high = blocks.Byte(markerEnd);
        const int low = blocks.Byte(markerEnd + 1);
        if (high < 0 || low < 0) {
            return false;
        }
        const int64_t length = high * 256 + low;
        const int64_t segmentEnd = markerEnd + length;
        if (length < 2 || segmentEnd > size) {
            return false;
        }
        const int64_t body = markerEnd + 2;
        if (IsFrame(code) && found.FrameCode == 0) {
            found.FrameCode = static_cast<uint8_t>(code);
            if (length - 2 >= 6) {
                found.Precision = static_cast<uint8_t>(blocks.Byte(body));
                found.Height = blocks.Byte(body + 1) * 256 + blocks.Byte(body + 2);
                found.Width = blocks.Byte(body + 3) * 256 + blocks.Byte(body + 4);
                found.Components = static_cast<uint8_t>(blocks.Byte(body + 5));
            }
        }
        const bool thumbnail = code == 0xE0 && length - 2 >= JfifFields &&
                               (length - 2 != JfifFields || blocks.Byte(body + JfifKept) != 0 ||
                                blocks.Byte(body + JfifKept + 1) != 0);
        if (IsMetadata(blocks, code, body, length - 2)) {
            // Left out: neither its bytes nor its marker go into the copy.
        } else if (thumbnail) {
            // JFIF with a thumbnail (or more than its fields): the fields without it.
            Keep(kept, markerAt, markerEnd - markerAt);
            KeepWord(kept, static_cast<uint16_t>(2 + JfifFields));
            Keep(kept, body, JfifKept);
            KeepWord(kept, 0);
            MixSegment(found.Digest, code, 2 + JfifFields);
        } else {
            Keep(kept, markerAt, segmentEnd - markerAt);
            MixSegment(found.Digest, code, length);
        }
        if (blocks.Failed()) {
            return false;
        }
        position = segmentEnd;
        if (code != 0xDA) {
            continue;
        }
        // Compressed data of the scan.
        scanned = true;
        int next = 0;
        const int64_t end = blocks.FindScanEnd(position, next);
        if (end < 0) {
            if (blocks.Failed()) {
                return false;
            }
            Keep(kept, position, size - position); // cut short: no EOI
            return done(true);
        }
        Keep(kept, position, end - position);
        position = end;
    }
}

TProbeOutcome ProbeJpegWhole(TFileLayer& files, int folder, const char* name, bool knownRegular,
                             const TProbeWants& wants, bool ranges, bool profileHeader,
                             std::span<std::byte> buffer, TJpegFacts& facts, TFileStatus& status,
                             int& error, TEntryExtras& extras) {
    error = 0;
    TFile file(files, files.OpenForReadingAt(folder, name, status, knownRegular));
    if (!file) {
        error = errno;
        return TProbeOutcome::Unopened;
    }
    TProbeReader reader(files, file.Fd(), status.Size);
    const TProbeOutcome outcome = WalkJpeg(reader, wants, facts);
    if (outcome != TProbeOutcome::Accepted) {
        error = outcome == TProbeOutcome::EndsEarly ? reader.Error() : 0;
        return outcome;
    }
    const TReadAt read = [&files, &file](int64_t offset, std::span<std::byte> out) {
        return files.ReadAt(file.Fd(), out, offset);
    };
    if (ranges) {
        // The copy checks its first frame header against the probe's: a file whose
        // segments lead elsewhere than the probe's walk (a stray marker without a length
        // before the frame) cannot be followed.
        TKeptStructure structure;
        extras.RangesUnfollowable =
            !FindKeptRanges(read, status.Size, buffer, extras.Kept, &structure) ||
            structure.FrameCode != facts.FrameCode || structure.Precision != facts.Precision ||
            structure.Width != facts.Width || structure.Height != facts.Height ||
            structure.Components != facts.Components;
        extras.KeptDigest = structure.Digest;
    }
    if (profileHeader) {
        constexpr size_t HeaderSize = 128;
        std::vector<std::byte> header;
        for (const TIccPiece& piece : facts.ProfilePieces()) {
            if (header.size() >= HeaderSize) {
                break;
            }
            const size_t take = std::min<size_t>(piece.Length, HeaderSize - header.size());
            const size_t at = header.size();
            header.resize(at + take);
            if (read(piece.Offset, std::span(header).subspan(at)) != static_cast<int64_t>(take)) {
                header.clear();
                break;
            }
        }
        if (header.size() == HeaderSize) {
            for (std::byte b : header) {
                extras.ProfileHeader.push_back(std::to_integer<uint8_t>(b));
            }
        }
    }
    return outcome;
}

void TStripCheck::Digest(int byte) {
    Mix(digest, byte);
}

// The code after a marker's FF (and fill): as FindKeptRanges reads it.
bool TStripCheck::Code(int value) {
    code = value;
    if (code == 0x00) {
        return false;
    }
    if (code == 0xD9) {
        Digest(code);
        state = TState::Done;
        pending = false;
        return true;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
        Digest(code);
        state = TState::Marker;
        pending = false;
        return true;
    }
    state = TState::Length;
    length = 0;
    lengthBytes = 0;
    return true;
}

// Whether the segment whose marker, length and first bytes are known is one the copy keeps;
// from here on its bytes are settled.
bool TStripCheck::Decide() {
    const auto starts = [this](std::string_view tag) {
        return headHave >= tag.size() && std::memcmp(head.data(), tag.data(), tag.size()) == 0;
    };
    if (code == 0xFE) {
        return false;
    }
    if (code >= 0xE0 && code <= 0xEF) {
        if (code == 0xE0) {
            if (!starts(std::string_view("JFIF\0", 5))) {
                return false;
            }
            if (length - 2 >= JfifFields &&
                (length - 2 != JfifFields || head[JfifKept] != 0 || head[JfifKept + 1] != 0)) {
                return false; // a thumbnail
            }
        } else if (code == 0xE2) {
            if (!starts(std::string_view("ICC_PROFILE\0", 12))) {
                return false;
            }
        } else if (code != 0xEE || !starts("Adobe")) {
            return false;
        }
    }
    if (IsFrame(code) && !frameSeen) {
        frameSeen = true;
        if ((code != 0xC0 && code != 0xC2) || headHave < 6 || head[0] != 8 ||
            head[1] * 256 + head[2] != height || head[3] * 256 + head[4] != width ||
            head[5] != components) {
            return false;
        }
    }
    MixSegment(digest, code, length);
    pending = false;
    bodyLeft = length - 2 - static_cast<int64_t>(headHave);
    state = TState::Body;
    if (bodyLeft == 0) {
        BodyDone();
    }
    return true;
}

void TStripCheck::BodyDone() {
    if (code == 0xDA) {
        scanned = true;
        state = TState::Scan;
    } else {
        state = TState::Marker;
    }
}

bool TStripCheck::Feed(std::span<const std::byte> bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const int64_t at = fed + static_cast<int64_t>(i);
        switch (state) {
        case TState::Start:
            if (data[i++] != 0xFF) {
                return false;
            }
            state = TState::Soi;
            break;
        case TState::Soi:
            if (data[i++] != 0xD8) {
                return false;
            }
            Digest(0xD8);
            state = TState::Marker;
            break;
        case TState::Marker:
            if (data[i++] != 0xFF) {
                return false; // no marker where one must stand
            }
            state = TState::Fill;
            pending = true;
            headerStart = at;
            break;
        case TState::Fill:
            if (data[i] == 0xFF) {
                headerStart = at; // the FFs before are fill, settled
                ++i;
                break;
            }
            if (!Code(data[i++])) {
                return false;
            }
            break;
        case TState::Length:
            length = length * 256 + data[i++];
            if (++lengthBytes == 2) {
                if (length < 2) {
                    return false;
                }
                // The bytes that decide whether the segment is kept, and its frame fields.
                const int64_t body = length - 2;
                int64_t need = 0;
                if (code == 0xE0) {
                    need = JfifFields;
                } else if (code == 0xE2) {
                    need = 12;
                } else if (code == 0xEE) {
                    need = 5;
                } else if (IsFrame(code) && !frameSeen) {
                    need = 6;
                }
                headNeeded = static_cast<size_t>(std::min(need, body));
                headHave = 0;
                state = TState::Head;
                if (headNeeded == 0 && !Decide()) {
                    return false;
                }
            }
            break;
        case TState::Head:
            head[headHave++] = data[i++];
            if (headHave == headNeeded && !Decide()) {
                return false;
            }
            break;
        case TState::Body: {
            const auto skip = static_cast<size_t>(std::min<int64_t>(bodyLeft, n - i));
            i += skip;
            bodyLeft -= static_cast<int64_t>(skip);
            if (bodyLeft == 0) {
                BodyDone();
            }
            break;
        }
        case TState::Scan: {
            const void* ff = std::memchr(data + i, 0xFF, n - i);
            if (ff == nullptr) {
                i = n;
                break;
            }
            i = static_cast<size_t>(static_cast<const uint8_t*>(ff) - data);
            state = TState::ScanFF;
            pending = true;
            headerStart = fed + static_cast<int64_t>(i);
            ++i;
            break;
        }
        case TState::ScanFF: {
            const uint8_t next = data[i];
            if (next == 0xFF) {
                headerStart = at; // fill
                ++i;
                break;
            }
            ++i;
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                state = TState::Scan; // stuffed, or a restart marker: data
                pending = false;
                break;
            }
            if (!Code(next)) {
                return false;
            }
            break;
        }
        case TState::Done:
            return false; // nothing after EOI
        }
    }
    fed += static_cast<int64_t>(n);
    return true;
}

bool TStripCheck::Finish() const {
    const bool ended =
        state == TState::Done ||
        (scanned && (state == TState::Marker || state == TState::Scan || state == TState::ScanFF));
    return ended && digest == expected;
}
