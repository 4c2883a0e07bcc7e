// JpegSegments.h - the walk over a whole JPEG file, from its start-of-image marker through
// every scan's compressed data to its end-of-image marker, that finds which byte ranges a
// copy without metadata keeps. Internal to the core.
#pragma once

#include "FileIo.h"
#include "JpegProbe.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Bytes [Offset, Offset + Length) of a file.
struct TByteRange {
    int64_t Offset = 0;
    int64_t Length = 0;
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
//   left   every other APPn segment (EXIF and XMP APP1, JFXX thumbnails, MPF and other
//   out    APP2, IPTC/Photoshop APP13, ...), comments (COM), and everything after EOI
//          (an appended video, a second picture).
// A file that ends inside a scan's data (no EOI) keeps its data to the end. False, with
// `kept` not meaningful, when a read failed or the segments cannot be followed: a byte
// other than FF where a marker must stand, a length below 2, or a segment that runs past
// the end of the file.
[[nodiscard]] bool FindKeptRanges(const TReadAt& read, int64_t size, std::span<std::byte> buffer,
                                  std::vector<TByteRange>& kept);

// What the check pass learns of an entry besides the probe's facts, for the options that
// look beyond the frame header.
struct TEntryExtras {
    bool RangesUnfollowable = false; // FindKeptRanges failed
    std::vector<TByteRange> Kept;    // asked for: the ranges a stripped copy keeps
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
