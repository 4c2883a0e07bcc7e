// PngImage.cpp - the PNG module: the chunk walk (ours, so the IDAT bytes can be copied) with
// its one verifying inflate, and the lossless re-encoding through libpng.
#include "PngImage.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// A chunk, as the file holds it:
//   offset 0  length (4 bytes, big-endian, at most 2^31 - 1)
//          4  type (4 ASCII letters; an upper-case first letter marks it critical)
//          8  data (length bytes)
//   8 + length  CRC-32 of type and data (4 bytes, big-endian)
constexpr int64_t ChunkOverhead = 12;
// 2^31 - 1, the PNG limit for four-byte integers; CheckPng holds the picture's width and height to
// it as well.
constexpr uint32_t MaxChunkLength = 0x7FFF'FFFF;

uint32_t BigEndian32(const uint8_t* bytes) {
    // Each byte is widened before the shift, so a first byte of 0x80 or more does not run into a
    // sign bit. 00 00 00 0D gives 13.
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

uint16_t BigEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Continues a running CRC-32: start with 0 and pass each result back in, and the pieces give the
// same value as one call over all the bytes. The count must fit zlib's uInt; the callers pass at
// most one block.
uint32_t Crc(uint32_t crc, const void* bytes, size_t count) {
    return static_cast<uint32_t>(
        crc32(crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
}

// The header chunk's fields (IHDR: width 4, height 4, depth 1, colour type 1, compression 1,
// filter 1, interlace 1).
struct THeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colourType = 0;
    bool interlaced = false;

    // Samples per pixel. Grey (0) and palette (3) pictures share the default of one; for a palette
    // picture that sample is the index.
    int channels() const {
        switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    // Bytes of a row without its filter byte, rounded up to whole bytes, as PNG packs samples
    // below 8 bits. 10 grey pixels of depth 1 give (10 + 7) / 8 = 2; 5 RGB pixels of depth 8 give
    // (120 + 7) / 8 = 15.
    int64_t rowBytes(int64_t pixels) const { return (pixels * channels() * depth + 7) / 8; }
};

// The depths PNG allows for each colour type. Later code builds on this: pictures with alpha have
// whole-byte samples, and palette indices have at most 8 bits.
bool ValidDepth(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The rows the decompressed data holds: one run per pass (a single one unless interlaced),
// each row a filter type byte and its samples.
struct TRowRun {
    int64_t rows = 0;
    int64_t stride = 0; // 1 + the row's bytes
};

std::vector<TRowRun> RowRuns(const THeader& header) {
    std::vector<TRowRun> runs;
    const auto add = [&](int64_t width, int64_t height) {
        // An interlace pass without columns or rows has no bytes in the data, not even filter
        // bytes, so it must not become a run. A picture of 1 by 1 has only the first pass.
        if (width > 0 && height > 0) {
            runs.push_back({height, 1 + header.rowBytes(width)});
        }
    };
    if (!header.interlaced) {
        add(header.width, header.height);
        return runs;
    }
    // Adam7: per pass the first column and row and the steps between them.
    constexpr std::array<int64_t, 7> X0 = {0, 4, 0, 2, 0, 1, 0};
    constexpr std::array<int64_t, 7> DX = {8, 8, 4, 4, 2, 2, 1};
    constexpr std::array<int64_t, 7> Y0 = {0, 0, 4, 0, 2, 0, 1};
    constexpr std::array<int64_t, 7> DY = {8, 8, 8, 4, 4, 2, 2};
    for (size_t p = 0; p < 7; ++p) {
        // Rounds up the columns left after the pass's first one. For 5 by 5 pixels, the third pass
        // (p = 2) has (5 - 0 + 3) / 4 = 2 columns and (5 - 4 + 7) / 8 = 1 row. The test before it
        // keeps a picture narrower than the first column at 0.
        const int64_t w = header.width > X0[p] ? (header.width - X0[p] + DX[p] - 1) / DX[p] : 0;
        const int64_t h = header.height > Y0[p] ? (header.height - Y0[p] + DY[p] - 1) / DY[p] : 0;
        add(w, h);
    }
    return runs;
}

// Inflates the joined IDAT data as it comes, through a fixed window, and checks that it is
// one zlib stream (its Adler-32 included) of exactly the rows' bytes with a filter type of 0
// to 4 at the start of each row. Nothing of the picture is kept.
class TIdatVerifier {
  public:
    // The parameter is moved from and hides the member, hence this->runs in the body. CheckPng has
    // held the sum of the rows' bytes to MaxPictureData before it makes a verifier.
    explicit TIdatVerifier(std::vector<TRowRun> runs) : runs(std::move(runs)) {
        for (const TRowRun& run : this->runs) {
            expected += run.rows * run.stride;
        }
        stream.zalloc = Z_NULL;
        stream.zfree = Z_NULL;
        stream.opaque = Z_NULL;
        // A throwing constructor runs no destructor, so inflateEnd is not called for a stream that
        // was never set up.
        if (inflateInit(&stream) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    TIdatVerifier(const TIdatVerifier&) = delete;
    TIdatVerifier& operator=(const TIdatVerifier&) = delete;
    ~TIdatVerifier() { inflateEnd(&stream); }

    // Feeds the next IDAT bytes; false once the data is found faulty (Fault() tells).
    bool Feed(std::span<const std::byte> data) {
        // The first fault stays: later data is not looked at.
        if (fault != TPictureFault::None) {
            return false;
        }
        if (data.empty()) {
            return true;
        }
        // The stream ended with an earlier piece; data left over within the same piece is caught
        // in the loop below.
        if (ended) {
            return Stop(TPictureFault::DataCorrupt); // bytes after the stream's end
        }
        // zlib's input pointer is not const in its default declaration, but inflate only reads
        // through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        // A piece can inflate to far more than the window holds, so the window is filled and
        // checked again until the input is used up.
        while (stream.avail_in > 0) {
            stream.next_out = window.data();
            stream.avail_out = static_cast<uInt>(window.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            const size_t produced = window.size() - stream.avail_out;
            // Z_BUF_ERROR only says that no progress was possible and is no fault of the data.
            // Other results, such as a wrong Adler-32 or a demand for a preset dictionary, are.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return Stop(TPictureFault::DataCorrupt);
            }
            // Checked before the end of the stream is looked at, since the last call can produce
            // bytes too.
            if (!Rows(std::span(window.data(), produced))) {
                return false;
            }
            if (result == Z_STREAM_END) {
                ended = true;
                if (stream.avail_in > 0) {
                    return Stop(TPictureFault::DataCorrupt);
                }
                break;
            }
            if (result == Z_BUF_ERROR && produced == 0) {
                break; // needs more input
            }
        }
        return true;
    }

    // The verdict once every IDAT chunk was fed.
    TPictureFault Finish() const {
        if (fault != TPictureFault::None) {
            return fault;
        }
        // The IDAT chunks were intact but the zlib stream in them never reached its end.
        if (!ended) {
            return TPictureFault::DataEnds;
        }
        // Rows has already stopped a total above the expected one, so a difference here means too
        // few bytes.
        return total == expected ? TPictureFault::None : TPictureFault::DataLength;
    }
    TPictureFault Fault() const { return fault; }

  private:
    bool Stop(TPictureFault why) {
        fault = why;
        return false;
    }

    // Follows the rows through `bytes`: a filter type at each row's start.
    bool Rows(std::span<const Bytef> bytes) {
        total += static_cast<int64_t>(bytes.size());
        // Has to come before the loop: while the total stays within the expected bytes, `pass`
        // cannot run past the last run.
        if (total > expected) {
            return Stop(TPictureFault::DataLength);
        }
        size_t i = 0;
        while (i < bytes.size()) {
            const TRowRun& run = runs[pass];
            // Only the first byte of a row is a filter type; sample bytes may have any value.
            if (inRow == 0 && bytes[i] > 4) {
                return Stop(TPictureFault::DataCorrupt);
            }
            // At most up to the end of the current row, as a window may end anywhere. With a
            // stride of 16, 10 bytes already seen and 20 new ones, 6 finish the row and the next
            // byte is a filter type again.
            const auto take = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(bytes.size() - i), run.stride - inRow));
            i += take;
            inRow += static_cast<int64_t>(take);
            if (inRow == run.stride) {
                inRow = 0;
                if (++row == run.rows) {
                    row = 0;
                    ++pass;
                }
            }
        }
        return true;
    }

    std::vector<TRowRun> runs;
    int64_t expected = 0;
    int64_t total = 0;
    // Together with `row` and `inRow` this is the place reached in the rows, kept between calls of
    // Feed; `inRow` counts the filter byte too.
    size_t pass = 0;
    int64_t row = 0;
    int64_t inRow = 0;
    bool ended = false;
    TPictureFault fault = TPictureFault::None;
    // zlib's inner state points back to this struct, so the verifier must stay where it was made.
    z_stream stream{};
    std::array<Bytef, 64 * 1024> window{};
};

// A zlib-compressed profile inflated through a small window: its first `count` bytes and its
// length. Empty when it is no complete zlib stream, shorter than `count` or longer than
// MaxProfile.
std::vector<uint8_t> InflatedHead(std::span<const std::byte> compressed, size_t count,
                                  int64_t& length) {
    // Bounds the work for a small chunk that inflates without end; the loop passes it by less than
    // one window before it stops.
    constexpr int64_t MaxProfile = 64 << 20;
    std::vector<uint8_t> head;
    std::array<Bytef, 4096> window{};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    length = 0;
    int result = Z_OK;
    while (result == Z_OK && length <= MaxProfile) {
        stream.next_out = window.data();
        stream.avail_out = static_cast<uInt>(window.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t got = window.size() - stream.avail_out;
        // Only the start is kept, the rest is counted. For a count of 128, a first window of 4096
        // bytes gives 128 to the head and 4096 to the length.
        if (head.size() < count) {
            head.insert(head.end(), window.begin(),
                        window.begin() +
                            static_cast<std::ptrdiff_t>(std::min(got, count - head.size())));
        }
        length += static_cast<int64_t>(got);
        // No input is left and nothing more comes out: the stream is cut short. Without this the
        // loop would not end.
        if (result == Z_BUF_ERROR || (result == Z_OK && got == 0 && stream.avail_in == 0)) {
            break;
        }
    }
    inflateEnd(&stream);
    // `length` keeps what was counted even when the result is empty, so a caller must go by the
    // result.
    if (result != Z_STREAM_END || head.size() < count || length > MaxProfile) {
        return {};
    }
    return head;
}

// Adds on both sides instead of subtracting, as an unsigned difference would wrap below zero. With
// target 45455 and tolerance 1000, the value 45000 is near (46000 >= 45455 and 45000 <= 46455) and
// 50000 is not.
bool Near(uint32_t value, uint32_t target, uint32_t tolerance) {
    return value + tolerance >= target && value <= target + tolerance;
}

// ---- Re-encoding through libpng ----

// Where libpng's errors go: one jump target for the reader and both writers.
struct TJump {
    std::jmp_buf target;
};

// libpng requires that its error handler does not return. The jump leads to the setjmp in Decode,
// whichever of the three png structs failed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    std::longjmp(static_cast<TJump*>(png_get_error_ptr(png))->target, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct TFileSource {
    TFileLayer* files = nullptr;
    int fd = -1;
    // Offset of the next byte libpng will ask for; ReadAt takes an explicit offset, so the source
    // keeps its own place.
    int64_t position = 0;
};

void ReadFromFile(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<TFileSource*>(png_get_io_ptr(png));
    const int64_t got = source->files->ReadAt(
        source->fd, std::span(reinterpret_cast<std::byte*>(out), count), source->position);
    // libpng asks for exactly the bytes it needs, so a short read is an error like a failed one.
    // png_error does not return, and the position moves only after a full read.
    if (got != static_cast<int64_t>(count)) {
        png_error(png, "read");
    }
    source->position += got;
}

// Collects all that libpng writes, signature and other chunks included; Idat() picks out the pixel
// data afterwards.
void AppendToString(png_structp png, png_bytep bytes, size_t count) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(bytes), count);
    } catch (const std::bad_alloc&) {
        png_error(png, "memory");
    }
}

// Given to libpng because a null flush function would select its default one, which takes the io
// pointer for a FILE.
void FlushNothing(png_structp) {}

// A PNG written in memory by libpng, one row at a time, of which only the IDAT data is kept:
// Flate data with PNG predictors, as an image stream with /DecodeParms takes it.
struct TMemoryPng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string file;

    // Call only after setjmp has armed `jump`, since a failure here leaves through it. What was
    // made by then stays in `png` and `info` for Destroy.
    void Start(TJump& jump, uint32_t width, uint32_t height, int depth, int colourType) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &jump, OnPngError, OnPngWarning);
        if (png == nullptr) {
            std::longjmp(jump.target, 1);
        }
        info = png_create_info_struct(png);
        if (info == nullptr) {
            std::longjmp(jump.target, 1);
        }
        png_set_write_fn(png, &file, AppendToString, FlushNothing);
        png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
    }
    void Row(const uint8_t* row) { png_write_row(png, row); }
    void Finish() { png_write_end(png, info); }
    void Destroy() {
        // libpng sets the pointers to null when it destroys them, so a second call does nothing,
        // nor does a call for a PNG that was never started.
        if (png != nullptr) {
            png_destroy_write_struct(&png, &info);
        }
    }
    // The joined IDAT data of the file written.
    std::string Idat() const {
        std::string data;
        // Skips the signature. With the 13 bytes of IHDR, the next chunk is then at 8 + 12 + 13 =
        // 33.
        size_t at = 8;
        while (at + ChunkOverhead <= file.size()) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(file.data() + at);
            const uint32_t length = BigEndian32(bytes);
            // libpng may split its output over several IDAT chunks; joined they are one zlib
            // stream.
            if (std::string_view(file.data() + at + 4, 4) == "IDAT") {
                data.append(file, at + 8, length);
            }
            at += ChunkOverhead + length;
        }
        return data;
    }
};

// What the decoding makes, and of what.
struct TDecodeJob {
    THeader header;
    bool makeColour = false;           // re-encode the colour samples (grey, RGB or indices)
    std::vector<uint8_t> paletteAlpha; // make a soft mask from the indices; empty: none
    bool splitAlpha = false;           // colour type 4 or 6: colour and alpha apart
};

// Splits or maps one decoded row into the rows of the made streams.
void EmitRow(const TDecodeJob& job, const uint8_t* row, std::vector<uint8_t>& colourRow,
             std::vector<uint8_t>& alphaRow, TMemoryPng& colour, TMemoryPng& alpha) {
    // A row comes in the file's own layout, and libpng takes rows for writing in that same layout,
    // so samples are moved as bytes and 16-bit ones need no swap.
    const THeader& h = job.header;
    if (job.splitAlpha) {
        // Depth is 8 or 16 here, so samples are whole bytes. For RGB with alpha at depth 16, a
        // pixel is (3 + 1) * 2 = 8 bytes: pixel 1 takes 6 colour bytes from offset 8 and 2 alpha
        // bytes from offset 14.
        const size_t sample = h.depth / 8;
        const size_t colours = h.colourType == 6 ? 3 : 1;
        const size_t pixel = (colours + 1) * sample;
        for (size_t x = 0; x < h.width; ++x) {
            std::memcpy(colourRow.data() + x * colours * sample, row + x * pixel, colours * sample);
            std::memcpy(alphaRow.data() + x * sample, row + x * pixel + colours * sample, sample);
        }
        colour.Row(colourRow.data());
        alpha.Row(alphaRow.data());
        return;
    }
    // Not exclusive with the mask below: an interlaced palette picture with transparency needs
    // both, made from the same row.
    if (job.makeColour) {
        colour.Row(row);
    }
    if (!job.paletteAlpha.empty()) {
        // Indices packed from the high bits: depth 1, 2, 4 or 8.
        const unsigned mask = (1U << h.depth) - 1;
        for (size_t x = 0; x < h.width; ++x) {
            const size_t bit = x * h.depth;
            // At depth 2, pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, then
            // masked with 3. PNG lets tRNS list fewer entries than the palette has; the indices
            // beyond it are opaque, hence 255.
            const unsigned index = (row[bit / 8] >> (8 - h.depth - bit % 8)) & mask;
            alphaRow[x] = index < job.paletteAlpha.size() ? job.paletteAlpha[index] : 255;
        }
        alpha.Row(alphaRow.data());
    }
}

// Decodes the PNG open as `fd` with libpng and makes the streams `job` asks for. False when
// libpng refuses it or memory runs out.
bool Decode(TFileLayer& files, int fd, const TDecodeJob& job, std::string& colourData,
            std::string& alphaData) {
    const THeader& h = job.header;
    TJump jump;
    TFileSource source{&files, fd, 0};
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The writers and buffers are declared before setjmp, so that a jump back to it passes over no
    // destructor.
    TMemoryPng colour;
    TMemoryPng alpha;
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> colourRow;
    std::vector<uint8_t> alphaRow;
    const auto cleanUp = [&] {
        colour.Destroy();
        alpha.Destroy();
        if (png != nullptr) {
            png_destroy_read_struct(&png, &info, nullptr);
        }
    };
    const int64_t rowBytes = h.rowBytes(h.width);
    try {
        // An interlaced picture needs all its rows at once, because each pass fills in pixels all
        // over it; otherwise one row is used again and again. CheckPng has bounded the interlaced
        // size by MaxDecodedPicture.
        image.resize(static_cast<size_t>(h.interlaced ? rowBytes * h.height : rowBytes));
        const size_t sample = std::max<size_t>(1, h.depth / 8);
        colourRow.resize(job.splitAlpha ? h.width * sample * (h.colourType == 6 ? 3 : 1) : 0);
        // A mask made from palette indices has one byte per pixel, whatever the depth of the
        // indices.
        alphaRow.resize(job.splitAlpha ? h.width * sample : h.width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Returns 0 when first passed. An error in the reader or in either writer comes back here with
    // 1, and the structs are then freed in one place.
    if (setjmp(jump.target) != 0) {
        cleanUp();
        return false;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &jump, OnPngError, OnPngWarning);
    if (png == nullptr) {
        // Nothing has been made yet, so there is nothing to clean up.
        return false;
    }
    info = png_create_info_struct(png);
    if (info == nullptr) {
        std::longjmp(jump.target, 1);
    }
    png_set_read_fn(png, &source, ReadFromFile);
    // The header is read from the file again here, so libpng is held to the same sides as the
    // check.
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_read_info(png, info);
    // Has to be asked for before png_read_update_info. libpng then places each pass's pixels in
    // full-size rows and tells how many passes to read.
    const int passes = h.interlaced ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    // The buffers were sized from the header checked earlier. A row of another length would be
    // written past their end or read wrongly.
    if (static_cast<int64_t>(png_get_rowbytes(png, info)) != rowBytes) {
        std::longjmp(jump.target, 1);
    }
    // Palette indices are written as grey samples of the same depth. Only the IDAT data is kept,
    // so the type in the header is lost and the page reads the values as indices again.
    if (job.makeColour || job.splitAlpha) {
        const int colourType =
            h.colourType == 2 || h.colourType == 6 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
        colour.Start(jump, h.width, h.height, h.depth, colourType);
    }
    if (job.splitAlpha || !job.paletteAlpha.empty()) {
        // Alpha from the file keeps its depth; alpha looked up by index has 8 bits, as the entries
        // of tRNS do.
        alpha.Start(jump, h.width, h.height, job.splitAlpha ? h.depth : 8, PNG_COLOR_TYPE_GRAY);
    }
    if (h.interlaced) {
        rows.resize(h.height);
        for (size_t y = 0; y < h.height; ++y) {
            rows[y] = image.data() + y * static_cast<size_t>(rowBytes);
        }
        // Each call reads one pass into the same rows, which are complete only after the last
        // pass; so they are emitted in a loop of their own.
        for (int p = 0; p < passes; ++p) {
            png_read_rows(png, rows.data(), nullptr, h.height);
        }
        for (size_t y = 0; y < h.height; ++y) {
            EmitRow(job, rows[y], colourRow, alphaRow, colour, alpha);
        }
    } else {
        for (size_t y = 0; y < h.height; ++y) {
            png_read_row(png, image.data(), nullptr);
            EmitRow(job, image.data(), colourRow, alphaRow, colour, alpha);
        }
    }
    png_read_end(png, nullptr);
    // Finishing writes out what the compressor still holds, so it must come before Idat() reads
    // the file. A writer that was not started has a null `png` and gives an empty string.
    if (colour.png != nullptr) {
        colour.Finish();
    }
    if (alpha.png != nullptr) {
        alpha.Finish();
    }
    try {
        colourData = colour.png != nullptr ? colour.Idat() : std::string();
        alphaData = alpha.png != nullptr ? alpha.Idat() : std::string();
    } catch (const std::bad_alloc&) {
        cleanUp();
        return false;
    }
    cleanUp();
    return true;
}

} // namespace

// Walks the chunks once through `buffer`, checking CRCs, order and pixel data and noting the facts
// for the page, then decides whether the IDAT bytes can be copied or Decode must make new streams.
// The fields of IHDR and PLTE are read from the buffer's start, so it must hold at least a full
// palette, 768 bytes. When a fault is returned, `picture` may be partly filled.
TPictureFault CheckPng(TFileLayer& files, int fd, int64_t size, std::span<std::byte> buffer,
                       const TPngWants& wants, TPicture& picture, int& error) {
    error = 0;
    const auto* block = reinterpret_cast<const uint8_t*>(buffer.data());
    std::array<uint8_t, 8> head{};
    const auto read = [&](std::span<uint8_t> out, int64_t at) {
        const int64_t got =
            files.ReadAt(fd, std::span(reinterpret_cast<std::byte*>(out.data()), out.size()), at);
        // A read that fails leaves errno in `error`, while a file that is merely short leaves 0.
        // Both end as EndsEarly, so `error` tells them apart.
        if (got < 0) {
            error = errno;
        }
        return got == static_cast<int64_t>(out.size());
    };
    // Shows that the signature's eight bytes can be read; their values are not compared here.
    if (!read(head, 0)) {
        return TPictureFault::EndsEarly;
    }
    THeader header;
    bool seenHeader = false;
    bool seenPalette = false;
    bool idatStarted = false;
    bool idatEnded = false;
    bool srgb = false;
    bool profile = false;
    bool otherGamma = false;
    std::vector<uint8_t> transparency;
    bool seenTransparency = false;
    // Empty until IHDR has told which rows to expect.
    std::optional<TIdatVerifier> verifier;
    uint32_t idatCrc = crc32(0, Z_NULL, 0);

    // The chunk walk: every chunk's CRC verified, up to IEND.
    int64_t at = 8;
    for (;;) {
        if (!read(head, at)) {
            return TPictureFault::EndsEarly;
        }
        const uint32_t length = BigEndian32(head.data());
        const std::string_view type(reinterpret_cast<const char*>(head.data() + 4), 4);
        // Such bytes are no chunk header. Before IHDR the file counts as having a bad header,
        // later as damaged.
        if (length > MaxChunkLength || !std::all_of(type.begin(), type.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            })) {
            return seenHeader ? TPictureFault::ChunkChecksum : TPictureFault::BadHeader;
        }
        // Summed in 64 bits, so a length near 2^31 cannot wrap. It stops a chunk that claims more
        // than the file has before its data is read.
        if (at + ChunkOverhead + length > size) {
            return TPictureFault::EndsEarly;
        }
        if (!seenHeader && type != "IHDR") {
            return TPictureFault::ChunkOrder;
        }
        const bool idat = type == "IDAT";
        if (idat && idatEnded) {
            return TPictureFault::ChunkOrder;
        }
        // IDAT chunks have to follow one another: any other chunk after the first one closes the
        // run, and a later IDAT is out of order.
        if (!idat && idatStarted) {
            idatEnded = true;
        }
        // The data in blocks: the CRC over all of it, IDAT fed to the verifier. A chunk that
        // fits the block stays in it for reading its fields.
        // (A fault in the IDAT data counts only once the chunk's CRC matched: a damaged chunk
        // is told as such.)
        uint32_t crc = Crc(0, head.data() + 4, 4);
        TPictureFault dataFault = TPictureFault::None;
        for (int64_t done = 0; done < length || (done == 0 && length == 0);) {
            // An empty chunk leaves the block with an earlier chunk's bytes, so the branches below
            // look at the length before they use any.
            if (length == 0) {
                break;
            }
            // With a block of 65,536 bytes, a chunk of 150,000 comes in pieces of 65,536, 65,536
            // and 18,928.
            const auto count = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(buffer.size()), length - done));
            if (!read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), count), at + 8 + done)) {
                return TPictureFault::EndsEarly;
            }
            crc = Crc(crc, buffer.data(), count);
            if (idat) {
                if (!verifier) {
                    return TPictureFault::ChunkOrder;
                }
                // Runs on over all IDAT chunks and takes in their data only, which makes it the
                // CRC of the joined ranges, the value that goes into CopiedCrc.
                idatCrc = Crc(idatCrc, buffer.data(), count);
                // After a fault the data is no longer inflated but still read to the chunk's end,
                // as its CRC decides which fault is told.
                if (dataFault == TPictureFault::None && !verifier->Feed(buffer.first(count))) {
                    dataFault = verifier->Fault();
                }
            }
            done += static_cast<int64_t>(count);
        }
        // An array of its own, because `type` is a view into `head` and is still needed below.
        std::array<uint8_t, 4> stored{};
        if (!read(stored, at + 8 + length)) {
            return TPictureFault::EndsEarly;
        }
        if (BigEndian32(stored.data()) != crc) {
            return TPictureFault::ChunkChecksum;
        }
        if (dataFault != TPictureFault::None) {
            return dataFault;
        }
        // Of a longer chunk, the block holds only the last piece.
        const bool whole = length <= buffer.size(); // its data is in the block
        // Kept because `at` moves on to the next chunk before the branches, which need the offset
        // of this one's data.
        const int64_t dataAt = at + 8;
        at += ChunkOverhead + length;

        if (type == "IHDR") {
            if (seenHeader || length != 13) {
                return TPictureFault::BadHeader;
            }
            seenHeader = true;
            header.width = BigEndian32(block);
            header.height = BigEndian32(block + 4);
            header.depth = block[8];
            header.colourType = block[9];
            header.interlaced = block[12] == 1;
            if (header.width == 0 || header.height == 0 || header.width > MaxChunkLength ||
                header.height > MaxChunkLength || !ValidDepth(header.colourType, header.depth) ||
                block[10] != 0 || block[11] != 0 || block[12] > 1) {
                return TPictureFault::BadHeader;
            }
            // Tested after the header's validity, so that a correct but very large picture is
            // refused with its own reason.
            if (header.width > MaxPictureSide || header.height > MaxPictureSide) {
                return TPictureFault::SideTooLarge;
            }
            // Worked out from the header alone, before anything is inflated. An RGB picture of
            // depth 8 with both sides 65,535 would need 196,606 bytes a row, about 12.9 billion in
            // all, and is refused.
            int64_t data = 0;
            for (const TRowRun& run : RowRuns(header)) {
                data += run.rows * run.stride;
            }
            if (data > MaxPictureData) {
                return TPictureFault::DataTooLarge;
            }
            verifier.emplace(RowRuns(header));
        } else if (idat) {
            idatStarted = true;
            // An empty IDAT is allowed and counts as a start, but adds no range.
            if (length > 0) {
                picture.Copied.push_back({dataAt, length});
                picture.CopiedLength += length;
            }
        } else if (type == "IEND") {
            // The walk ends here, with the CRC of IEND already matched; bytes after it are not
            // looked at.
            break;
        } else if (type == "PLTE") {
            if (seenPalette || idatStarted) {
                return TPictureFault::ChunkOrder;
            }
            seenPalette = true;
            // For other colour types a palette is only a suggestion for display: its place is
            // checked, its content ignored.
            if (header.colourType == 3) {
                // Whole entries of three bytes, and no more than the depth can index: at depth 2,
                // 12 bytes (4 entries) pass and 15 (5 entries) do not.
                if (length == 0 || length % 3 != 0 || length > 3 * 256 ||
                    length / 3 > (1U << header.depth)) {
                    return TPictureFault::BadPalette;
                }
                picture.Palette.assign(reinterpret_cast<const char*>(block), length);
            }
        } else if (type == "tRNS") {
            if (idatStarted || seenTransparency) {
                return TPictureFault::ChunkOrder;
            }
            seenTransparency = true;
            if (whole) {
                // Kept as raw bytes until the walk is over; their meaning depends on the colour
                // type.
                transparency.assign(block, block + length);
            }
        } else if (type == "iCCP") {
            // Set even when the profile is not wanted or cannot be read: the file then still does
            // not count as NotSrgb.
            profile = true;
            // name (1 to 79 bytes) 0, compression method 0, the zlib-compressed profile
            if (wants.Profile && whole) {
                // Looks at 80 bytes at most, the longest name and its zero.
                const auto* end = static_cast<const uint8_t*>(
                    std::memchr(block, 0, std::min<size_t>(length, 80)));
                const int64_t name = end != nullptr ? end - block : 0;
                // For the name "sRGB" the zero is at 4, the method at 5 and the compressed data
                // starts at 6. The second test makes sure that at least one compressed byte
                // follows, and comes before the method byte is read.
                if (name > 0 && name + 2 < length && block[name + 1] == 0) {
                    const auto compressed =
                        buffer.subspan(static_cast<size_t>(name + 2), length - name - 2);
                    picture.ProfileHeader = InflatedHead(compressed, 128, picture.ProfileLength);
                    if (!picture.ProfileHeader.empty()) {
                        // An ICC header names its colour space at offset 16 in four characters,
                        // padded with spaces. A space not listed gives 0 components.
                        const std::string_view space(
                            reinterpret_cast<const char*>(picture.ProfileHeader.data() + 16), 4);
                        picture.ProfileComponents = space == "GRAY"   ? 1
                                                    : space == "RGB " ? 3
                                                    : space == "CMYK" ? 4
                                                                      : 0;
                        // The version in the ICC header: bytes 04 30 give major 4 and minor 3.
                        picture.ProfileMajor = picture.ProfileHeader[8];
                        picture.ProfileMinor = picture.ProfileHeader[9] >> 4;
                        // The range covers the compressed bytes alone, without name and method, so
                        // it can be copied as Flate data.
                        picture.Profile = {dataAt + name + 2, length - name - 2};
                    }
                }
            }
        } else if (type == "sRGB") {
            srgb = true;
        } else if (type == "gAMA" && length == 4) {
            // PNG stores gamma times 100,000, so 45455 is 1/2.2. One value out of tolerance is
            // enough and is not taken back by a later chunk.
            otherGamma = otherGamma || !Near(BigEndian32(block), 45455, 1000);
        } else if (type == "cHRM" && length == 32) {
            // White point, red, green and blue as x and y, times 100,000; the tolerance below is
            // 0.01.
            constexpr std::array<uint32_t, 8> Srgb = {31270, 32900, 64000, 33000,
                                                      30000, 60000, 15000, 6000};
            for (size_t i = 0; i < Srgb.size(); ++i) {
                otherGamma = otherGamma || !Near(BigEndian32(block + 4 * i), Srgb[i], 1000);
            }
        } else if (type == "pHYs" && length == 9 && block[8] == 1) {
            // pixels per metre
            picture.XDpi = BigEndian32(block) * 0.0254;
            // An inch is 0.0254 metres: 3780 pixels per metre give about 96 dpi. With another unit
            // byte the chunk only gives a ratio, and the branch is not taken.
            picture.YDpi = BigEndian32(block + 4) * 0.0254;
        } else if ((type[0] & 0x20) == 0) {
            return TPictureFault::UnknownCritical;
        }
    }
    if (!idatStarted) {
        return TPictureFault::DataEnds;
    }
    if (header.colourType == 3 && picture.Palette.empty()) {
        return TPictureFault::BadPalette;
    }
    // Only now is it known that no IDAT follows, so a stream that has not ended is cut short. IHDR
    // had to come first, so the verifier exists.
    if (const TPictureFault verdict = verifier->Finish(); verdict != TPictureFault::None) {
        return verdict;
    }

    // How it goes in.
    picture.Width = static_cast<int32_t>(header.width);
    picture.Height = static_cast<int32_t>(header.height);
    picture.Bits = header.depth;
    picture.Colours = header.colourType == 2 || header.colourType == 6 ? 3 : 1;
    picture.Indexed = header.colourType == 3;
    if (picture.Indexed) {
        // The colours are those of the palette, which is RGB; Bits stays the depth of the indices.
        picture.Colours = 3;
    }
    picture.CopiedCrc = idatCrc;
    // An sRGB chunk or a profile takes precedence over gamma and primaries, wherever in the file
    // it stood.
    picture.NotSrgb = otherGamma && !srgb && !profile;
    TDecodeJob job;
    job.header = header;
    // The largest value a sample can have, 255 at depth 8. A key above it could match no pixel and
    // is dropped.
    const uint32_t maxSample = (1U << header.depth) - 1;
    if (header.colourType == 0 && transparency.size() == 2) {
        const uint16_t key = BigEndian16(transparency.data());
        if (key <= maxSample) {
            // Minimum and maximum are the same, so exactly one grey value becomes transparent.
            picture.ColourKey = {key, key};
        }
    } else if (header.colourType == 2 && transparency.size() == 6) {
        // One pair for each of red, green and blue. If one of the three is out of range, the whole
        // key is dropped, as a partial one would have the wrong number of entries.
        for (size_t i = 0; i < 3; ++i) {
            const uint16_t key = BigEndian16(transparency.data() + 2 * i);
            picture.ColourKey.push_back(key);
            picture.ColourKey.push_back(key);
        }
        if (std::any_of(picture.ColourKey.begin(), picture.ColourKey.end(),
                        [&](uint16_t key) { return key > maxSample; })) {
            picture.ColourKey.clear();
        }
    } else if (header.colourType == 3 && !transparency.empty() &&
               transparency.size() <= picture.Palette.size() / 3 &&
               std::any_of(transparency.begin(), transparency.end(),
                           [](uint8_t a) { return a != 255; })) {
        // A list that is all 255 hides nothing, and one longer than the palette does not fit it;
        // neither makes a mask, and the indices can be copied alone.
        job.paletteAlpha = transparency;
    }
    job.splitAlpha = header.colourType == 4 || header.colourType == 6;
    // Interlaced rows cannot be copied, as the image object needs them in order. With alpha the
    // split already makes the colour stream, so makeColour is left off.
    job.makeColour = header.interlaced && !job.splitAlpha;
    if (header.interlaced) {
        picture.Rewrite = TRewrite::Interlaced;
        // Applies to interlaced pictures only, since others are decoded a row at a time. 10,000 by
        // 10,000 RGB pixels of depth 8 need 300,000,000 bytes, more than the 268,435,456 allowed.
        if (header.rowBytes(header.width) * header.height > MaxDecodedPicture) {
            return TPictureFault::DecodeTooLarge;
        }
    } else if (job.splitAlpha) {
        picture.Rewrite = TRewrite::Alpha;
    }
    picture.SoftMaskBits = job.splitAlpha ? header.depth : 8;
    // A plain picture skips this and keeps its IDAT ranges. Decode reads the file a second time,
    // from its start.
    if (job.makeColour || job.splitAlpha || !job.paletteAlpha.empty()) {
        std::string colourData;
        if (!Decode(files, fd, job, colourData, picture.SoftMask)) {
            return TPictureFault::DecodeFailed;
        }
        // When only a mask was made from a palette, the indices are still copied from the file.
        // Otherwise the ranges are cleared, because StreamLength() takes Made only when Copied is
        // empty.
        if (job.makeColour || job.splitAlpha) {
            picture.Copied.clear();
            picture.CopiedLength = 0;
            picture.Made = std::move(colourData);
        }
    }
    return TPictureFault::None;
}
