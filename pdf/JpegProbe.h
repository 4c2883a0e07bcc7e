// JpegProbe.h - the one walk over a JPEG file's marker segments: the frame header, and what
// the page options need of the segments before it (JFIF density, EXIF orientation,
// resolution and date, ICC profile pieces, Adobe marker). Internal to the core.
#pragma once

#include "FileIo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bytes of a JPEG at given positions. Any read that cannot deliver every byte asked for
// fails.
class TByteReader {
  public:
    virtual ~TByteReader() = default;
    [[nodiscard]] virtual bool Read(int64_t position, std::span<uint8_t> out) = 0;
    // The errno of a read that failed (not one that met the end of the bytes); 0: none.
    virtual int Error() const { return 0; }
    // The first position from `position` on whose byte is not zero, or the end of the
    // bytes; `position` itself where that cannot be told (a read failed).
    [[nodiscard]] virtual int64_t ZeroRunEnd(int64_t position) { return position; }
};

// Reads a file through a window of its bytes. A typical JPEG's markers all lie in the
// first window, so probing it costs one read; a large segment body is skipped by moving
// the window, never read. A read larger than the window goes to the file directly. Never
// asks for bytes past the size the file had when it was opened.
class TProbeReader final : public TByteReader {
  public:
    static constexpr size_t WindowSize = 4096;
    TProbeReader(TFileLayer& files, int fd, int64_t size) : files(files), fd(fd), size(size) {}
    bool Read(int64_t position, std::span<uint8_t> out) override;
    int Error() const override { return error; }
    // Reads ahead in blocks of 64 KiB (a hole of a sparse file reads as zeros quickly).
    int64_t ZeroRunEnd(int64_t position) override;

  private:
    TFileLayer& files;
    int fd;
    int64_t size;
    int error = 0;
    std::vector<std::byte> block; // ZeroRunEnd's, allocated when first needed
    std::array<std::byte, WindowSize> window;
    int64_t windowStart = 0;
    int64_t windowLength = 0;
    bool shortWindow = false;
};

// Reads bytes already in memory (a small file read whole) as TProbeReader reads a file.
class TMemoryReader final : public TByteReader {
  public:
    explicit TMemoryReader(std::span<const std::byte> bytes) : bytes(bytes) {}
    bool Read(int64_t position, std::span<uint8_t> out) override;
    int64_t ZeroRunEnd(int64_t position) override;

  private:
    std::span<const std::byte> bytes;
};

// What the walk is to collect besides the frame header. All false: the walk reads only
// markers, lengths and the frame header, as the plain document needs.
struct TProbeWants {
    bool Grey = false;    // a one-component frame is accepted
    bool Exif = false;    // EXIF orientation, resolution and date
    bool Density = false; // JFIF density and EXIF resolution
    bool Profile = false; // ICC pieces
    bool Any() const { return Exif || Density || Profile; }
};

enum class TOrientationState : uint8_t { None, Valid, Invalid };

// Where one APP2 ICC_PROFILE piece's profile bytes lie in the file.
struct TIccPiece {
    int64_t Offset = 0;
    uint16_t Length = 0;
    uint8_t Sequence = 0; // 1-based
    uint8_t Count = 0;
};

struct TJpegFacts {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Precision = 0;
    uint8_t Components = 0;
    // The marker (its second byte) of the frame header the walk ended at: C0 or C2 when
    // accepted, the kind found (C1, C3, C5..C7, C9..CB, CD..CF, or DE for the hierarchical
    // process's DHP segment) when FrameKind; 0 when the walk found none.
    uint8_t FrameCode = 0;
    // EXIF: from the first EXIF block only
    bool ExifSeen = false;
    TOrientationState OrientationState = TOrientationState::None;
    uint8_t Orientation = 0;
    double ExifXDpi = 0; // 0: not given (or no absolute unit)
    double ExifYDpi = 0;
    std::string DateTimeOriginal; // as written, "YYYY:MM:DD HH:MM:SS"; empty: none
    // OffsetTimeOriginal, the offset from UTC of that date, "+HH:MM" or "-HH:MM" (HH up to
    // 23, MM up to 59); empty: none, or not of that form (blanks: unknown)
    std::string OffsetTimeOriginal;
    // JFIF
    double JfifXDpi = 0; // 0: not given, or only an aspect ratio
    double JfifYDpi = 0;
    // ICC: the pieces in file order, and what the header of the joined profile says (read
    // once the walk has found every piece).
    std::vector<TIccPiece> IccPieces;
    uint8_t IccComponents = 0; // from the profile's colour space; 0: unknown
    uint32_t IccDeclaredSize = 0;
    bool IccSignature = false; // "acsp" at offset 36: the header is a profile's
    uint8_t IccMajor = 0;      // profile version, major and minor (bytes 8 and 9)
    uint8_t IccMinor = 0;
    // Adobe APP14
    bool Adobe = false;
    uint8_t AdobeTransform = 0;

    // The resolution the page size may take: JFIF density, else EXIF resolution.
    double XDpi() const { return JfifXDpi > 0 && JfifYDpi > 0 ? JfifXDpi : ExifXDpi; }
    double YDpi() const { return JfifXDpi > 0 && JfifYDpi > 0 ? JfifYDpi : ExifYDpi; }
    // The ICC profile's pieces in sequence order, when they are complete (1..n, each once)
    // and the joined bytes are a profile that PDF can use for the picture: "acsp" at 36, the
    // declared size that of the joined pieces, a colour space of `Components` (RGB 3, CMYK
    // 4, GRAY 1) and version 2 or 4; else empty.
    [[nodiscard]] std::vector<TIccPiece> ProfilePieces() const;
    // The pieces in sequence order when they are complete, whatever they hold; else empty.
    [[nodiscard]] std::vector<TIccPiece> OrderedIccPieces() const;
};

enum class TProbeOutcome : uint8_t {
    Accepted,
    Unopened,   // ProbeJpeg: the file could not be opened (see its `error`)
    NotJpeg,    // no FF D8 at the start
    NoFrame,    // FF D9 where a marker stands, before any frame header
    FrameKind,  // a frame header of another kind than baseline or progressive (FrameCode),
                // or the hierarchical process's DHP segment; Precision is its P field
    EndsEarly,  // the file ends (or a read fails) before the frame header's fields
    Precision,  // the frame header's sample precision is not 8
    Components, // the frame header's component count is not accepted
    ZeroSize,   // the frame header's width or height is 0: no page can be drawn from it
};

// The walk: from the start of the file to the first frame header, of whatever kind; only a
// baseline or progressive one is accepted.
[[nodiscard]] TProbeOutcome WalkJpeg(TByteReader& reader, const TProbeWants& wants,
                                     TJpegFacts& facts);

// The probe by path over a file layer; `status` tells what was opened. `error` is the
// errno of the open (Unopened) or of a read that failed (EndsEarly), else 0.
[[nodiscard]] TProbeOutcome ProbeJpeg(TFileLayer& files, const std::string& path, bool knownRegular,
                                      const TProbeWants& wants, TJpegFacts& facts,
                                      TFileStatus& status, int& error);

// The same for `name` relative to the open folder `folder` (TFileLayer::OpenForReadingAt).
[[nodiscard]] TProbeOutcome ProbeJpegAt(TFileLayer& files, int folder, const char* name,
                                        bool knownRegular, const TProbeWants& wants,
                                        TJpegFacts& facts, TFileStatus& status, int& error);
