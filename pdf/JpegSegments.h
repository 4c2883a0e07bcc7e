// JpegSegments.h - the walk over a whole JPEG file, from its start-of-image marker through
// every scan's compressed data to its end-of-image marker, that finds which byte ranges a
// copy without metadata keeps. Internal to the core.
#pragma once

#include "FileIo.h"
#include "JpegProbe.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Bytes [Offset, Offset + Length) of a file; or, made by Literal (a negative Offset holds
// the word), the two bytes of a word (most significant first) that a stripped copy writes
// where the file has others.
struct TByteRange {
    int64_t Offset = 0;
    int64_t Length = 0;

    static TByteRange Literal(uint16_t word) { return {-1 - static_cast<int64_t>(word), 2}; }
    bool IsLiteral() const { return Offset < 0; }
    uint16_t Word() const { return static_cast<uint16_t>(-1 - Offset); }
};

// What the walk found besides the ranges, for the check of the copy (TStripCheck).
struct TKeptStructure {
    // A digest of every marker the copy keeps and of each segment's length, in order.
    uint64_t Digest = 0;
    // The first frame header (any SOFn): its marker's second byte (0: none), precision,
    // size and component count.
    uint8_t FrameCode = 0;
    uint8_t Precision = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Components = 0;
};

// Reads up to out.size() bytes at `offset`: the count (less only at the end of the file), or
// -1 when the read failed.
using TReadAt = std::function<int64_t(int64_t offset, std::span<std::byte> out)>;

// Walks the JPEG whose `size` bytes `read` gives, in blocks of buffer.size() bytes, and
// appends to `kept` (adjacent ranges joined) what a copy without metadata keeps:
//   kept   SOI; APP0 "JFIF\0"; APP2 "ICC_PROFILE\0"; APP14 "Adobe"; every other segment
//          (tables, frame and scan headers, DRI, DNL, ...); each scan's compressed data
//          (stuffed FF 00 and restart markers FF D0..D7 are data); standalone markers;
//          EOI. Fill bytes (FF FF ...) go with the marker they stand before.
//   JFIF   an APP0 "JFIF\0" segment with the fields of a thumbnail (a body of 14 bytes or
//          more) is kept as 16 bytes with a thumbnail of 0 x 0: its marker, the literal
//          length 00 10, the 12 bytes from "JFIF\0" to the densities, the literal 00 00;
//          the thumbnail's pixels (and anything else after those fields) are left out. One
//          of 16 bytes whose thumbnail is 0 x 0 is kept as it is.
//   left   every other APPn segment (EXIF and XMP APP1, JFXX thumbnails, MPF and other
//   out    APP2, IPTC/Photoshop APP13, ...), comments (COM), and everything after EOI
//          (an appended video, a second picture).
// A file that ends inside a scan's data (no EOI) keeps its data to the end. False, with
// `kept` not meaningful, when a read failed or the segments cannot be followed: a byte
// other than FF where a marker must stand, a length below 2, or a segment that runs past
// the end of the file. `structure`, when given, gets what the copy is checked against.
[[nodiscard]] bool FindKeptRanges(const TReadAt& read, int64_t size, std::span<std::byte> buffer,
                                  std::vector<TByteRange>& kept,
                                  TKeptStructure* structure = nullptr);

// Checks a stripped copy as it is made, on the very bytes that are written: the kept ranges
// (and literal words) are fed in order as they are read, and a byte may be written only once
// it is seen to be what FindKeptRanges keeps:
//   SOI first; then markers, each FF (after fill FFs) and a code other than 00; segments of
//   a length of 2 or more, none of them metadata (COM, an APPn but APP0 "JFIF\0", APP2
//   "ICC_PROFILE\0" and APP14 "Adobe"), a JFIF segment only of 16 bytes and a 0 x 0
//   thumbnail; the first frame header baseline or progressive with the checked precision
//   (8), size and components; after a scan header, compressed data in which every FF is
//   stuffed (FF 00), a restart marker (FF D0..D7) or, after fill, the next marker; nothing
//   after EOI; and at the end the digest of markers and lengths that the walk found.
class TStripCheck {
  public:
    TStripCheck(uint64_t digest, int32_t width, int32_t height, uint8_t components)
        : expected(digest), width(width), height(height), components(components) {}

    // Checks the next `bytes` of the copy. False at the first byte that breaks the rules:
    // the copy is to stop, and nothing from the last settled byte on may be written.
    [[nodiscard]] bool Feed(std::span<const std::byte> bytes);
    // How many bytes of the copy, from its start, are settled: all fed but those of a marker
    // whose segment is not yet known to be kept (at most 18: FF, code, length and the 14
    // bytes of a JFIF body that decide).
    int64_t Settled() const { return pending ? headerStart : fed; }
    // At the end of the copy: true when it ended where the walk ended (after EOI, or after a
    // scan for a picture cut short) with the markers and lengths that the walk found. The
    // bytes not yet settled are then settled.
    [[nodiscard]] bool Finish() const;

  private:
    enum class TState : uint8_t {
        Start,
        Soi,
        Marker,
        Fill,
        Length,
        Head,
        Body,
        Scan,
        ScanFF,
        Done
    };

    bool Code(int code);
    bool Decide();
    void BodyDone();
    void Digest(int byte);

    uint64_t expected;
    uint64_t digest = 0xCBF29CE484222325ull;
    int32_t width;
    int32_t height;
    uint8_t components;
    TState state = TState::Start;
    bool pending = false; // a marker's bytes from headerStart on are not settled
    bool scanned = false;
    bool frameSeen = false;
    int64_t fed = 0;
    int64_t headerStart = 0;
    int code = 0;
    int64_t length = 0;
    int lengthBytes = 0;
    std::array<uint8_t, 14> head{};
    size_t headNeeded = 0;
    size_t headHave = 0;
    int64_t bodyLeft = 0;
};

// What the check pass learns of an entry besides the probe's facts, for the options that
// look beyond the frame header.
struct TEntryExtras {
    // FindKeptRanges failed, or its first frame header is not the one the probe accepted
    bool RangesUnfollowable = false;
    std::vector<TByteRange> Kept; // asked for: the ranges a stripped copy keeps
    uint64_t KeptDigest = 0;      // and their TKeptStructure::Digest
    // The first 128 bytes of the embedded ICC profile (its header), joined from its pieces in
    // order; empty when asked for and the profile is incomplete or shorter.
    std::vector<uint8_t> ProfileHeader;
};

// ProbeJpegAt (with its `error`), then on the same open file (when the probe accepted it)
// the kept ranges (`ranges`) and the profile's header (`profileHeader`, from
// facts.ProfilePieces()). `buffer` is the block buffer of the ranges' walk.
[[nodiscard]] TProbeOutcome ProbeJpegWhole(TFileLayer& files, int folder, const char* name,
                                           bool knownRegular, const TProbeWants& wants, bool ranges,
                                           bool profileHeader, std::span<std::byte> buffer,
                                           TJpegFacts& facts, TFileStatus& status, int& error,
                                           TEntryExtras& extras);
