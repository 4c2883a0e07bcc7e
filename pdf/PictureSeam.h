// PictureSeam.h - the one interface a picture format implements: chosen by the file's first
// bytes (never its name), it checks the file, gives the facts a page needs and says how the
// pixel data goes into the image object. Internal to the core.
//
// JPEG is the first format and keeps its own probe (JpegProbe.h) and copy; every other format
// fills a TPicture in the check pass, and the writer places whatever the TPicture says.
#pragma once

#include "JpegSegments.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TPictureFormat : uint8_t { Jpeg, Png, Gif, Unknown };

// Bytes that tell the formats apart.
constexpr size_t SignatureLength = 8;

// The format whose signature `head` (the file's first bytes, fewer when it is shorter) begins
// with:
//   JPEG FF D8 | PNG 89 50 4E 47 0D 0A 1A 0A | GIF "GIF87a" or "GIF89a"
[[nodiscard]] TPictureFormat FormatOf(std::span<const uint8_t> head);

// Why a picture is not copied as its file holds it; told to the user as a warning.
enum class TRewrite : uint8_t {
    None,       // its pixel data is copied
    Interlaced, // an interlaced PNG: de-interlaced and compressed again without loss
    Alpha,      // a PNG with an alpha channel: colour and alpha compressed apart, no loss
    Decoded,    // a GIF: its LZW data decoded and compressed again without loss
};

// How a picture other than a JPEG goes into its image object, as its module decided in the
// check pass. The stream is either byte ranges of the file (`Copied`, checked again by their
// CRC-32 while they are copied) or bytes made in the check pass (`Made`); either is Flate data,
// with PNG predictors when `Predictor` is set.
struct TPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Bits = 8;    // BitsPerComponent: 1, 2, 4, 8 or 16
    uint8_t Colours = 3; // 1 grey, 3 RGB; for an indexed picture, its palette's
    bool Indexed = false;
    std::string Palette;             // Indexed: the lookup table, three bytes an entry
    std::vector<uint16_t> ColourKey; // /Mask: a min and max per component; empty: none
    std::vector<TByteRange> Copied;  // the ranges joined; empty: Made holds the stream
    uint32_t CopiedCrc = 0;          // CRC-32 of the joined ranges
    int64_t CopiedLength = 0;
    std::string Made;
    bool Predictor = true;
    // The soft mask (/SMask): alpha samples of SoftMaskBits, Flate with PNG predictors;
    // empty: none.
    std::string SoftMask;
    uint8_t SoftMaskBits = 8;
    // An embedded profile: its compressed bytes in the file (zlib, so copied under
    // /FlateDecode) and the components its header declares; Length 0: none.
    TByteRange Profile;
    uint8_t ProfileComponents = 0;
    uint8_t ProfileMajor = 0;
    uint8_t ProfileMinor = 0;
    std::vector<uint8_t> ProfileHeader; // the first 128 bytes of the profile, inflated
    int64_t ProfileLength = 0;          // the profile's length, inflated
    double XDpi = 0;                    // 0: not given
    double YDpi = 0;
    bool NotSrgb = false; // declares a gamma or primaries other than sRGB, and no profile
    TRewrite Rewrite = TRewrite::None;

    int64_t StreamLength() const {
        return Copied.empty() ? static_cast<int64_t>(Made.size()) : CopiedLength;
    }
    // Bytes this picture holds in memory until the writing.
    int64_t HeldBytes() const {
        return static_cast<int64_t>(Made.size() + SoftMask.size() + Palette.size());
    }
};

// Why a format module refused a file; the reason's Detail.
enum class TPictureFault : uint8_t {
    None,
    BadHeader,       // the header is not one of a picture this format allows
    ChunkChecksum,   // a chunk's CRC-32 is not that of its bytes
    EndsEarly,       // the file ends before its end marker
    BadPalette,      // a palette picture without a valid palette
    ChunkOrder,      // chunks out of order (IHDR not first, IDAT split, PLTE after IDAT)
    UnknownCritical, // a critical chunk this program does not know
    DataCorrupt,     // the compressed pixel data is no valid zlib stream, or bad row filters
    DataEnds,        // the compressed pixel data ends before its stream does
    DataLength,      // it decompresses to more or fewer bytes than the picture's rows
    DecodeFailed,    // the library could not decode what the check accepted
    SideTooLarge,    // a side above 65,535 pixels
    DataTooLarge,    // more than MaxPictureData bytes of pixel data
    DecodeTooLarge,  // re-encoding needs more than MaxDecodedPicture bytes at once
    HeldTooLarge,    // the run's made streams would pass MaxHeldBytes
};

// The largest side a page's frame records.
constexpr int64_t MaxPictureSide = 65535;
// The most decompressed pixel data (rows with their filter bytes) the check pass inflates to
// verify one picture: a small file that would inflate to gigabytes is refused unread.
constexpr int64_t MaxPictureData = int64_t{1} << 30;
// The most pixel data held at once to re-encode an interlaced picture.
constexpr int64_t MaxDecodedPicture = int64_t{256} << 20;
// The most bytes made in memory for a whole run (re-encoded pictures and soft masks).
constexpr int64_t MaxHeldBytes = int64_t{1} << 31;
