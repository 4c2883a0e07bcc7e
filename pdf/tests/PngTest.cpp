// PngTest.cpp - PNG pages: real PNG files of every colour type, depth, transparency and
// interlace made here by libpng, each converted and read back (its image object's entries, its
// stream against the file's IDAT bytes, the page drawn by poppler and mupdf against libpng's
// pixels on white), and damaged or hostile files refused with their reasons.
#include "Conversion.h"
#include "PdfA.h"
#include "TestSupport.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

// ---- Files made by libpng ----

struct PngShape {
    // The expectations in EachPng rest on these default sizes: it looks for /Columns 13 and a
    // drawing of 13 x 11, so a change here must be made there too. An odd width also leaves rows
    // that do not fill their last byte at depths 1, 2 and 4: 13 pixels of 1 bit take 2 bytes with
    // 3 bits unused.
    uint32_t width = 13;
    uint32_t height = 11;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    bool transparency = false; // tRNS: a colour key, or palette alphas
    bool profile = false;      // iCCP: the sRGB profile
    bool linearGamma = false;  // gAMA 1.0, no sRGB chunk
};

// Samples per pixel. A palette picture counts as one, since its pixels hold an index and not the
// colour; plain grey shares the default branch with it.
int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Sample c of pixel (x, y): a pattern that reaches both ends of the range; alpha runs through
// 0, partial values and 255.
uint32_t Sample(const PngShape& shape, uint32_t x, uint32_t y, int c) {
    // The largest value a sample of this depth can hold: 1 for 1 bit, 255 for 8, 65535 for 16.
    const uint32_t top = (1U << shape.depth) - 1;
    // PNG puts alpha last in a pixel, so it is sample 1 of grey with alpha and sample 3 of RGB
    // with alpha.
    const bool alpha =
        c == Channels(shape.colourType) - 1 && (shape.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                                                shape.colourType == PNG_COLOR_TYPE_RGB_ALPHA);
    if (alpha) {
        // At 8 bits the five steps are 0, 255, 85, 255 and 170. Moving one pixel right advances
        // one step and one row down advances two, so neighbours differ in both directions.
        const uint32_t steps[] = {0, top, top / 3, top, 2 * top / 3};
        return steps[(x + 2 * y) % 5];
    }
    if (shape.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The limit is the same as the palette size in MakePng, 200 entries at most, so no pixel
        // holds an index that has no colour. If one limit changes, the other must follow.
        return (x * 3 + y * 5) % std::min<uint32_t>(top + 1, 200);
    }
    // Each channel is shifted by 59, so the channels of a pixel differ: at 8 bits, pixel (1, 0) of
    // an RGB picture is 37, 96, 155.
    return (x * 37 + y * 101 + static_cast<uint32_t>(c) * 59 + x * y * 13) % (top + 1);
}

// The palette's colours and alphas (index i).
png_color PaletteColour(int i) {
    // The casts let the values wrap: entry 37 has red 259, stored as 3. ExpectedPixels calls this
    // same function, so the file and the expectation wrap alike.
    return {static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
            static_cast<png_byte>(i * 3 + 20)};
}
png_byte PaletteAlpha(int i) {
    // Entries 0, 4, 8 and so on are fully transparent and 1, 5, 9 and so on opaque; the others
    // vary: entry 2 gets 80, entry 3 gets 120, entry 7 gets 280 - 256 = 24.
    return static_cast<png_byte>(i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : i * 40 % 256);
}

// The colour key of a picture with tRNS: the colour of pixel (1, 0).
std::vector<uint32_t> KeyOf(const PngShape& shape) {
    // The key is made of raw samples at the picture's own depth, one for each channel, because
    // both tRNS and the PDF's /Mask state it so. At 8 or 16 bits of RGB it is 37, 96, 155; for
    // 1-bit grey it is 37 % 2 = 1, which makes every pixel of value 1 transparent.
    std::vector<uint32_t> key;
    for (int c = 0; c < Channels(shape.colourType); ++c) {
        key.push_back(Sample(shape, 1, 0, c));
    }
    return key;
}

// libpng requires that its error handler does not return. This one leaves by an exception, so no
// setjmp is needed and libpng's message reaches the test's report.
[[noreturn]] void ThrowOnError(png_structp, png_const_charp message) {
    throw std::runtime_error(message);
}

// Writes the picture that `shape` describes, with the pixels of Sample, so that ExpectedPixels can
// work out the page without decoding the file. It returns void because ASSERT_NE can only be used
// in such a function; a failure there ends this helper and not the test that called it.
void MakePng(const PngShape& shape, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowOnError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // IHDR has to be set before the optional chunks and the rows: libpng checks those against the
    // depth and colour type given here.
    png_set_IHDR(png, info, shape.width, shape.height, shape.depth, shape.colourType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (shape.colourType == PNG_COLOR_TYPE_PALETTE) {
        // This gives 2, 4, 16 or 200 entries for depths 1, 2, 4 and 8. The PDF names the highest
        // index, hence the 1, 3, 15 and 199 after /Indexed in PageRows. Stopping at 200 shows that
        // the number comes from PLTE and not from the depth.
        const int count = std::min(1 << shape.depth, 200);
        for (int i = 0; i < count; ++i) {
            palette.push_back(PaletteColour(i));
            alphas.push_back(PaletteAlpha(i));
        }
        png_set_PLTE(png, info, palette.data(), count);
    }
    if (shape.transparency) {
        // tRNS has two forms: one alpha for each palette entry, or a single colour that is
        // transparent wherever it occurs. The arguments of the form not in use are passed as null
        // and 0.
        if (shape.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        } else {
            // Set `transparency` only for grey, RGB and palette pictures: PNG does not allow tRNS
            // beside an alpha channel, and for grey with alpha the key has two values while the
            // RGB branch below reads three.
            const std::vector<uint32_t> key = KeyOf(shape);
            png_color_16 colour{};
            if (shape.colourType == PNG_COLOR_TYPE_GRAY) {
                colour.gray = static_cast<png_uint_16>(key[0]);
            } else {
                colour.red = static_cast<png_uint_16>(key[0]);
                colour.green = static_cast<png_uint_16>(key[1]);
                colour.blue = static_cast<png_uint_16>(key[2]);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    if (shape.profile) {
        const std::string& profile = SrgbProfile();
        png_set_iCCP(png, info, "sRGB", 0, reinterpret_cast<png_const_bytep>(profile.data()),
                     static_cast<png_uint_32>(profile.size()));
    }
    if (shape.linearGamma) {
        // libpng's fixed-point gamma counts in units of 1/100000, and PNG_FP_1 stands for 1.0. It
        // makes the file declare colours other than sRGB, which is what the "linear gamma" row
        // expects to be warned about.
        png_set_gAMA_fixed(png, info, PNG_FP_1);
    }
    png_text text{};
    // The text stays uncompressed so that a copied chunk would show up in the PDF as plain bytes;
    // EachPng searches the document for these very words. The casts are needed because png_text
    // holds pointers to non-const characters.
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("never copied");
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    const int channels = Channels(shape.colourType);
    // Bits rounded up to whole bytes, as PNG packs rows: 13 pixels of 2 bits are 26 bits and take
    // 4 bytes; 13 RGB pixels of 16 bits take 78.
    const size_t rowBytes = (static_cast<size_t>(shape.width) * channels * shape.depth + 7) / 8;
    // The rows must start as zeros: samples below 8 bits are ORed into their bytes, and the unused
    // bits at the end of a row are never written.
    std::vector<std::vector<png_byte>> rows(shape.height, std::vector<png_byte>(rowBytes));
    for (uint32_t y = 0; y < shape.height; ++y) {
        for (uint32_t x = 0; x < shape.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const uint32_t value = Sample(shape, x, y, c);
                // Counts samples and not pixels from the start of the row: green of pixel 2 in an
                // RGB picture is 2 * 3 + 1 = 7.
                const size_t index = static_cast<size_t>(x) * channels + c;
                if (shape.depth == 16) {
                    // PNG stores 16-bit samples with the high byte first, whatever the machine's
                    // own byte order.
                    rows[y][2 * index] = static_cast<png_byte>(value >> 8);
                    rows[y][2 * index + 1] = static_cast<png_byte>(value & 0xFF);
                } else if (shape.depth == 8) {
                    rows[y][index] = static_cast<png_byte>(value);
                } else {
                    const size_t bit = index * shape.depth;
                    // Small samples fill a byte from its high bits down. At depth 2, sample 5
                    // starts at bit 10, which is bit 2 of byte 1, so its value is shifted left by
                    // 8 - 2 - 2 = 4.
                    rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - shape.depth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    // Takes all rows at once, in normal order; for an Adam7 picture libpng itself goes through the
    // passes and picks the pixels of each.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The page the picture should give, 8 bits per sample, RGB: its pixels over white.
std::vector<uint8_t> ExpectedPixels(const PngShape& shape) {
    // The expectation is computed from the same formulas that filled the file, never from a
    // decoder, so an error shared by libpng and a reader could not hide. The order is that of a
    // PPM: rows from the top, three samples a pixel, with grey repeated three times.
    std::vector<uint8_t> out;
    const uint32_t top = (1U << shape.depth) - 1;
    // Scales a sample to 0..255: at depth 2 the value 1 becomes 85, at depth 4 it becomes 17. The
    // result stays a double so that rounding happens once, after blending with white.
    const auto eight = [&](uint32_t value) {
        return static_cast<double>(value) * 255.0 / static_cast<double>(top);
    };
    const bool keyed = shape.transparency && (shape.colourType == PNG_COLOR_TYPE_GRAY ||
                                              shape.colourType == PNG_COLOR_TYPE_RGB);
    const std::vector<uint32_t> key = keyed ? KeyOf(shape) : std::vector<uint32_t>{};
    for (uint32_t y = 0; y < shape.height; ++y) {
        for (uint32_t x = 0; x < shape.width; ++x) {
            double rgb[3];
            double alpha = 1;
            switch (shape.colourType) {
            case PNG_COLOR_TYPE_PALETTE: {
                // The sample is an index and must not be scaled; the palette's colours have 8 bits
                // at every depth.
                const auto i = static_cast<int>(Sample(shape, x, y, 0));
                const png_color colour = PaletteColour(i);
                rgb[0] = colour.red;
                rgb[1] = colour.green;
                rgb[2] = colour.blue;
                alpha = shape.transparency ? PaletteAlpha(i) / 255.0 : 1;
                break;
            }
            case PNG_COLOR_TYPE_GRAY:
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                rgb[0] = rgb[1] = rgb[2] = eight(Sample(shape, x, y, 0));
                break;
            default:
                for (int c = 0; c < 3; ++c) {
                    rgb[c] = eight(Sample(shape, x, y, c));
                }
            }
            if (shape.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                shape.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
                alpha =
                    Sample(shape, x, y, Channels(shape.colourType) - 1) / static_cast<double>(top);
            }
            // A pixel is transparent only when all its channels equal the key. The raw samples are
            // compared, because two different 16-bit values can be the same once they are reduced
            // to 8 bits.
            if (!key.empty()) {
                bool same = true;
                for (size_t c = 0; c < key.size(); ++c) {
                    same = same && Sample(shape, x, y, static_cast<int>(c)) == key[c];
                }
                alpha = same ? 0 : 1;
            }
            for (double value : rgb) {
                // Blends with white. In the 8-bit RGB picture with alpha, pixel (2, 0) has red 74
                // and alpha 85, a third: 74 / 3 + 255 * 2 / 3 = 194.67, which rounds to 195.
                out.push_back(static_cast<uint8_t>(std::lround(value * alpha + 255 * (1 - alpha))));
            }
        }
    }
    return out;
}

// ---- Reading what was written ----

// The joined data of a PNG's IDAT chunks.
std::string JoinedIdat(const std::string& file) {
    std::string data;
    // Skips the 8-byte signature. From there each chunk is 4 bytes of length, 4 of type, the data
    // and 4 of CRC, so 12 bytes is the smallest chunk and a shorter rest ends the loop.
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data() + at);
        // Lengths are big-endian. The first byte is widened to unsigned before the shift, since a
        // shift by 24 could otherwise reach the sign bit of an int.
        const uint32_t length =
            static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
        if (file.compare(at + 4, 4, "IDAT") == 0) {
            data.append(file, at + 8, length);
        }
        // The length counts the data alone, so the 12 bytes around it are added to reach the next
        // chunk.
        at += 12 + length;
    }
    return data;
}

// The first image object of a document: its dictionary and its stream.
struct ImageObject {
    std::string dictionary;
    std::string stream;
};

std::optional<ImageObject> FirstImage(const std::string& pdf) {
    // Searches for the two entries exactly as the PDF writer lays them out, line break included; a
    // change of that layout makes this return nothing, and the callers' ASSERT_TRUE then fails.
    // The dictionary kept starts here, so entries written before /Subtype are not part of it.
    const size_t start = pdf.find("/Subtype /Image\n/Name /Im0");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    // The whole terminator is searched for, since /DecodeParms is a dictionary too and has a ">>"
    // of its own.
    const size_t end = pdf.find(">>\nstream\n", start);
    ImageObject image;
    image.dictionary = pdf.substr(start, end - start);
    const size_t length = image.dictionary.rfind("/Length ");
    const auto bytes = std::stoll(image.dictionary.substr(length + 8));
    // The 10 skipped bytes are the terminator itself: ">>", a line break, "stream" and another
    // line break. The stream is cut by its /Length and not by a search for its end, because
    // compressed data may contain any bytes.
    image.stream = pdf.substr(end + 10, static_cast<size_t>(bytes));
    return image;
}

// A PPM (P6, 8 bits) as its samples.
std::vector<uint8_t> PpmSamples(const std::string& ppm, int& width, int& height) {
    std::istringstream in(ppm);
    std::string magic;
    int top = 0;
    in >> magic >> width >> height >> top;
    // Exactly one white-space byte separates the header from the samples. Skipping white space in
    // general would also eat first samples whose value happens to be that of a space or line
    // break.
    in.get();
    // When the text is empty or ends within the header, reading has failed and tellg gives -1; as
    // a size_t that is larger than any text, so the check below returns no samples.
    const auto at = static_cast<size_t>(in.tellg());
    if (magic != "P6" || top != 255 || at > ppm.size()) {
        return {};
    }
    return {ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end()};
}

// The largest difference between two renderings' samples; -1 when their sizes differ.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Two empty renderings count as a failure too; without this, two readers that both drew
    // nothing would agree perfectly. Callers must therefore check that the result is at least 0 as
    // well as at most their tolerance.
    if (a.size() != b.size() || a.empty()) {
        return -1;
    }
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

// What the PNG tests share: each conversion goes to the same out.pdf in the test's folder, and
// Render draws whatever is there. A test that needs an earlier document must read it before it
// converts again.
class PngPages : public TempDirTest {
  protected:
    TConversionOutcome ConvertOne(const std::string& picture, TPdfOptions options = {}) {
        // `options` is a copy, so the caller's own stays as it was. AnyFormat is what makes a PNG
        // acceptable at all; the test that wants it refused calls Convert directly.
        options.AnyFormat = true;
        const std::vector<std::string> list{picture};
        return Convert(list, TDestination::File(Path("out.pdf")), options);
    }
    // The first page drawn by `reader` at one pixel a point. Poppler smooths a picture drawn
    // at less than four times its size, so it draws at four times and every fourth pixel is
    // taken.
    std::vector<uint8_t> Render(const std::string& reader, int& width, int& height) {
        // Both readers end up writing this one file: pdftoppm is given the name without its ending
        // and adds ".ppm" itself.
        const std::string ppm = Path("page.ppm");
        const std::string command =
            reader == "poppler"
                ? "pdftoppm -r 288 -f 1 -l 1 -singlefile " + Path("out.pdf") + " " + Path("page") +
                      " 2>/dev/null"
                : "mutool draw -q -r 72 -o " + ppm + " " + Path("out.pdf") + " 1 2>/dev/null";
        (void)RunCommand(command);
        std::vector<uint8_t> samples = PpmSamples(ReadText(ppm), width, height);
        // Removed at once, so that a reader that fails on the next call cannot be credited with
        // this drawing.
        fs::remove(ppm);
        if (reader == "poppler" && !samples.empty()) {
            std::vector<uint8_t> taken;
            // Takes one pixel near the middle of each 4 x 4 block, away from the edges where
            // smoothing mixes neighbours. A page 13 points wide is drawn 52 pixels wide, and
            // columns 2, 6, ... 50 give 13 again.
            for (int y = 2; y < height; y += 4) {
                for (int x = 2; x < width; x += 4) {
                    const auto at = static_cast<size_t>(y * width + x) * 3;
                    taken.insert(taken.end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                                 samples.begin() + static_cast<std::ptrdiff_t>(at + 3));
                }
            }
            width /= 4;
            height /= 4;
            samples = std::move(taken);
        }
        return samples;
    }
};

// ---- What each kind of PNG becomes ----

struct PageRow {
    const char* name;
    PngShape shape;
    bool copied;             // the stream is the file's IDAT data
    const char* colourSpace; // how /ColorSpace begins
    const char* mask;        // "/Mask [", "/SMask " or "" (none)
    // The first 8 bytes of the document. The version follows what the picture needs: 1.2 for plain
    // Flate data, 1.3 for a colour key, 1.4 for a soft mask and 1.5 for 16-bit samples; with
    // several needs the highest counts, as for "rgba 16".
    const char* header;
    const char* warning; // told of the entry; "" none
    int tolerance;       // the largest difference a reader's drawing may show; -1: not drawn
};

// Colour types are given as PNG's numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with
// alpha. The data is copied unless the picture is interlaced or has an alpha channel, and for a
// picture that is both, the interlace is what the warning tells. The tolerance allows one level
// for reducing 16-bit samples and one for blending partial alpha, so "rgba 16" has 2; exact cases
// have 0.
const PageRow PageRows[] = {
    {"grey1", {.colourType = 0, .depth = 1}, true, "/DeviceGray", "", "%PDF-1.2", "", 0},
    {"grey2", {.colourType = 0, .depth = 2}, true, "/DeviceGray", "", "%PDF-1.2", "", 0},
    {"grey4", {.colourType = 0, .depth = 4}, true, "/DeviceGray", "", "%PDF-1.2", "", 0},
    {"grey8", {.colourType = 0, .depth = 8}, true, "/DeviceGray", "", "%PDF-1.2", "", 0},
    {"grey16", {.colourType = 0, .depth = 16}, true, "/DeviceGray", "", "%PDF-1.5", "", 1},
    {"rgb8", {.colourType = 2, .depth = 8}, true, "/DeviceRGB", "", "%PDF-1.2", "", 0},
    {"rgb16", {.colourType = 2, .depth = 16}, true, "/DeviceRGB", "", "%PDF-1.5", "", 1},
    {"palette1",
     {.colourType = 3, .depth = 1},
     true,
     "[/Indexed /DeviceRGB 1 <",
     "",
     "%PDF-1.2",
     "",
     0},
    {"palette2",
     {.colourType = 3, .depth = 2},
     true,
     "[/Indexed /DeviceRGB 3 <",
     "",
     "%PDF-1.2",
     "",
     0},
    {"palette4",
     {.colourType = 3, .depth = 4},
     true,
     "[/Indexed /DeviceRGB 15 <",
     "",
     "%PDF-1.2",
     "",
     0},
    {"palette8",
     {.colourType = 3, .depth = 8},
     true,
     "[/Indexed /DeviceRGB 199 <",
     "",
     "%PDF-1.2",
     "",
     0},
    // Transparency by a colour key: the grey 1-bit case is one that is easily lost.
    {"grey1 key",
     {.colourType = 0, .depth = 1, .transparency = true},
     true,
     "/DeviceGray",
     "/Mask [",
     "%PDF-1.3",
     "",
     0},
    {"grey8 key",
     {.colourType = 0, .depth = 8, .transparency = true},
     true,
     "/DeviceGray",
     "/Mask [",
     "%PDF-1.3",
     "",
     0},
    // (Poppler and MuPDF both reduce 16-bit samples to 8 bits before they compare them with a
    // colour key, so neither draws this one as written: its key is checked as text.)
    {"rgb16 key",
     {.colourType = 2, .depth = 16, .transparency = true},
     true,
     "/DeviceRGB",
     "/Mask [",
     "%PDF-1.5",
     "",
     -1},
    // Alphas: a palette's as a soft mask beside the copied indices; an alpha channel split.
    {"palette alpha",
     {.colourType = 3, .depth = 8, .transparency = true},
     true,
     "[/Indexed /DeviceRGB 199 <",
     "/SMask ",
     "%PDF-1.4",
     "",
     1},
    {"grey alpha 8",
     {.colourType = 4, .depth = 8},
     false,
     "/DeviceGray",
     "/SMask ",
     "%PDF-1.4",
     "PNG with an alpha channel; colour and transparency compressed again apart without loss",
     1},
    {"rgba 8",
     {.colourType = 6, .depth = 8},
     false,
     "/DeviceRGB",
     "/SMask ",
     "%PDF-1.4",
     "PNG with an alpha channel; colour and transparency compressed again apart without loss",
     1},
    {"rgba 16",
     {.colourType = 6, .depth = 16},
     false,
     "/DeviceRGB",
     "/SMask ",
     "%PDF-1.5",
     "PNG with an alpha channel; colour and transparency compressed again apart without loss",
     2},
    // Interlaced: decoded and compressed again.
    {"interlaced rgb8",
     {.colourType = 2, .depth = 8, .interlaced = true},
     false,
     "/DeviceRGB",
     "",
     "%PDF-1.2",
     "interlaced PNG; de-interlaced and compressed again without loss",
     0},
    {"interlaced palette2 alpha",
     {.colourType = 3, .depth = 2, .interlaced = true, .transparency = true},
     false,
     "[/Indexed /DeviceRGB 3 <",
     "/SMask ",
     "%PDF-1.4",
     "interlaced PNG; de-interlaced and compressed again without loss",
     1},
    {"interlaced rgba16",
     {.colourType = 6, .depth = 16, .interlaced = true},
     false,
     "/DeviceRGB",
     "/SMask ",
     "%PDF-1.5",
     "interlaced PNG; de-interlaced and compressed again without loss",
     2},
    {"linear gamma",
     {.colourType = 2, .depth = 8, .linearGamma = true},
     true,
     "/DeviceRGB",
     "",
     "%PDF-1.2",
     "declares colours other than sRGB and has no colour profile; placed as stored",
     0},
};

class EachPng : public PngPages, public testing::WithParamInterface<PageRow> {};

// Checks each picture twice over: first the image object as text, against the entries its kind
// calls for, then the page as two independent readers draw it, against ExpectedPixels. The text
// shows how the picture was placed, the drawing that this placement means the right colours.
TEST_P(EachPng, IsPlacedAsItsKindNeedsAndDrawnAsLibpngDecodesIt) {
    const PageRow& row = GetParam();
    const std::string picture = Path("picture.png");
    MakePng(row.shape, picture);
    const TConversionOutcome outcome = ConvertOne(picture);
    ASSERT_EQ(Describe(outcome), "written");
    std::vector<std::string> warnings;
    for (const TEntryWarning& warning : outcome.Warnings) {
        warnings.push_back(Describe(warning.Warning));
    }
    // Whole lists are compared, so a second warning, or one on a row that names none, fails the
    // test.
    EXPECT_EQ(warnings, std::string(row.warning).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{row.warning});
    const std::string pdf = ReadText(Path("out.pdf"));
    EXPECT_EQ(pdf.substr(0, 8), row.header);
    const std::optional<ImageObject> image = FirstImage(pdf);
    ASSERT_TRUE(image);
    const std::string& d = image->dictionary;
    EXPECT_NE(d.find("/Filter /FlateDecode\n"), std::string::npos) << d;
    // The line break in the search matters: it keeps 1 from matching 16, and it passes over the
    // /BitsPerComponent inside /DecodeParms, which is followed by a space.
    EXPECT_NE(d.find("/BitsPerComponent " + std::to_string(row.shape.depth) + "\n"),
              std::string::npos)
        << d;
    // Colours as the image's stream holds them: an alpha channel is not counted, because it goes
    // to the soft mask, and a palette's index counts as one.
    const int colours = row.shape.colourType == 2 || row.shape.colourType == 6 ? 3 : 1;
    // Predictor 15 tells the reader that each row begins with a PNG filter byte. That is what
    // allows IDAT data to be used as a PDF stream unchanged.
    EXPECT_NE(d.find("/DecodeParms << /Predictor 15 /Colors " + std::to_string(colours) +
                     " /BitsPerComponent " + std::to_string(row.shape.depth) + " /Columns 13 >>"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("/ColorSpace " + std::string(row.colourSpace)), std::string::npos) << d;
    // Comparing the two truths tests both ways: the entry is there when the row names it and
    // absent when it does not. The /SMask check below works alike.
    EXPECT_EQ(d.find("/Mask [") != std::string::npos, std::string(row.mask) == "/Mask [") << d;
    if (std::string(row.mask) == "/Mask [") {
        std::string key = "/Mask [";
        // /Mask takes a lowest and a highest value for each component. A single colour is both, so
        // the RGB key 37, 96, 155 is written as "37 37 96 96 155 155".
        for (const uint32_t value : KeyOf(row.shape)) {
            key += " " + std::to_string(value) + " " + std::to_string(value);
        }
        EXPECT_NE(d.find(key + " ]\n"), std::string::npos) << d;
    }
    EXPECT_EQ(d.find("/SMask ") != std::string::npos, std::string(row.mask) == "/SMask ") << d;
    // For a row that is not copied this also demands that the stream differs from the file's data,
    // so a picture wrongly passed through is noticed.
    EXPECT_EQ(image->stream == JoinedIdat(ReadText(picture)), row.copied);
    EXPECT_EQ(pdf.find("never copied"), std::string::npos);
    // The exit status is printed by the shell and compared as text. qpdf ends with a status other
    // than 0 for mere warnings too, so these fail the test as well.
    EXPECT_EQ(RunCommand("qpdf --check " + Path("out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");

    const std::vector<uint8_t> expected = ExpectedPixels(row.shape);
    for (const std::string reader : {"poppler", "mupdf"}) {
        if (row.tolerance < 0) {
            break;
        }
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> drawn = Render(reader, width, height);
        ASSERT_EQ(width, 13) << reader;
        ASSERT_EQ(height, 11) << reader;
        const int difference = LargestDifference(drawn, expected);
        // Needed beside the upper limit: -1, for sizes that differ or a drawing that is missing,
        // would pass as being within the tolerance.
        EXPECT_GE(difference, 0) << reader;
        // Serves only the failure message: the position of the first sample out of tolerance.
        // Divided by 3 it gives the pixel, counted along the rows: sample 40 is the green of pixel
        // 13, the first of the second row.
        const auto first =
            std::mismatch(drawn.begin(), drawn.end(), expected.begin(), expected.end(),
                          [&](uint8_t a, uint8_t b) { return std::abs(a - b) <= row.tolerance; });
        EXPECT_LE(difference, row.tolerance)
            << reader << ": first at sample " << (first.first - drawn.begin());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachPng, testing::ValuesIn(PageRows),
                         [](const testing::TestParamInfo<PageRow>& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in the names
                             // of parameterised tests.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(PngPages, TheFileFormsOwnOptionIsNeededAPngIsNoJpegOtherwise) {
    MakePng({}, Path("a.png"));
    const std::vector<std::string> list{Path("a.png")};
    // Calls Convert with default options, since ConvertOne would turn AnyFormat on.
    const TConversionOutcome outcome = Convert(list, TDestination::File(Path("out.pdf")), {});
    EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(Describe(outcome), "not a JPEG file (it does not begin with FF D8)");
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

TEST_F(PngPages, PngsAndJpegsMixInOneDocument) {
    // One picture of each kind: the first, with 16 bits and alpha, raises the whole document to
    // PDF 1.5; the JPEG has no soft mask; the third gets its mask from the palette's alphas.
    MakePng({.colourType = 6, .depth = 16}, Path("a.png"));
    ASSERT_TRUE(MakeRealJpeg(RealJpegs()[0], Path("b.jpg")));
    MakePng({.colourType = 3, .depth = 4, .transparency = true}, Path("c.png"));
    TPdfOptions options;
    options.AnyFormat = true;
    options.Title = "Mixed";
    const std::vector<std::string> list{Path("a.png"), Path("b.jpg"), Path("c.png")};
    const TConversionOutcome outcome = Convert(list, TDestination::File(Path("out.pdf")), options);
    ASSERT_EQ(Describe(outcome), "written");
    const std::string json = RunCommand("qpdf --json " + Path("out.pdf") + " 2>&1");
    EXPECT_EQ(RunCommand("qpdf --check " + Path("out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
    EXPECT_EQ(RunCommand("pdfinfo " + Path("out.pdf") + " | grep -E '^(Pages|Title|PDF version)'"),
              "Title:           Mixed\nPages:           3\nPDF version:     1.5\n");
    // Two soft masks after the pages' objects, the information dictionary after them.
    const std::string pdf = ReadText(Path("out.pdf"));
    // The numbers follow from the order of the objects. Here three pages leave 12 as the first
    // free number, while the one-page tests below find 6, so a page takes three objects. An object
    // added to each page would shift all of these.
    EXPECT_NE(pdf.find("/SMask 12 0 R"), std::string::npos);
    EXPECT_NE(pdf.find("/SMask 13 0 R"), std::string::npos);
    EXPECT_NE(pdf.find("/Info 14 0 R"), std::string::npos);
}

TEST_F(PngPages, APaletteUnderItsProfileStaysIndexed) {
    MakePng({.colourType = 3, .depth = 8, .profile = true}, Path("a.png"));
    TPdfOptions options;
    options.ColourProfiles = true;
    ASSERT_EQ(Describe(ConvertOne(Path("a.png"), options)), "written");
    const std::string pdf = ReadText(Path("out.pdf"));
    const std::optional<ImageObject> image = FirstImage(pdf);
    ASSERT_TRUE(image);
    // The profile takes the place of /DeviceRGB as the base of the indexed space, and the pixels
    // remain indices. Its /N is 3, checked below, because it describes the palette's colours and
    // not the single index.
    EXPECT_NE(image->dictionary.find("/ColorSpace [/Indexed [/ICCBased 6 0 R] 199 <"),
              std::string::npos)
        << image->dictionary;
    EXPECT_NE(pdf.find("6 0 obj\n<< /N 3 /Filter /FlateDecode /Length "), std::string::npos);
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.3");
    EXPECT_EQ(RunCommand("qpdf --check " + Path("out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
    // The profile inflates to the very profile embedded.
    EXPECT_EQ(RunCommand("qpdf --show-object=6 --filtered-stream-data " + Path("out.pdf")),
              SrgbProfile());
}

TEST_F(PngPages, TheResolutionOfItsPhysChunkSizesThePage) {
    PngShape shape;
    const std::string picture = Path("a.png");
    MakePng(shape, picture);
    // pHYs: 5906 pixels per metre (150 dpi) both ways, unit 1 (metre), put before IDAT.
    std::string file = ReadText(picture);
    // The lengths are given because the values contain zero bytes, at which a plain literal would
    // end. 0x1712 is 5906.
    const std::string body = std::string("pHYs") + std::string("\x00\x00\x17\x12", 4) +
                             std::string("\x00\x00\x17\x12", 4) + std::string("\x01", 1);
    // A chunk's CRC covers its type and data but not its length, which is why the length is put in
    // front only afterwards.
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    std::string chunk = std::string("\x00\x00\x00\x09", 4) + body;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((crc >> shift) & 0xFF);
    }
    // 33 is the 8-byte signature plus the IHDR chunk, 25 bytes long: 13 of data and 12 around
    // them.
    file.insert(33, chunk); // after the signature and IHDR
    WriteText(picture, file);
    TPdfOptions options;
    options.PageSize = TPageSize::Resolution;
    ASSERT_EQ(Describe(ConvertOne(picture, options)), "written");
    // 13 x 11 pixels at 150.0114 dpi: 6.2395 x 5.2796 points.
    EXPECT_NE(ReadText(Path("out.pdf")).find("/MediaBox [ 0 0 6.2395 5.2796 ]"), std::string::npos);
}

// --strip leaves nothing more out: only pixel data is ever copied. --pdfa keeps the soft mask
// (PDF/A-2 allows it) and writes no LZW.
TEST_F(PngPages, StripChangesNothingAndArchivalDocumentsKeepTheSoftMask) {
    MakePng({.colourType = 6, .depth = 8}, Path("a.png"));
    ASSERT_EQ(Describe(ConvertOne(Path("a.png"))), "written");
    const std::string plain = ReadText(Path("out.pdf"));
    TPdfOptions strip;
    strip.Strip = true;
    ASSERT_EQ(Describe(ConvertOne(Path("a.png"), strip)), "written");
    // Compares whole documents byte for byte, so it also relies on two conversions of the same
    // picture giving identical output, with nothing in it that depends on the time.
    EXPECT_EQ(ReadText(Path("out.pdf")), plain);
    TPdfOptions archival;
    archival.PdfA = true;
    ASSERT_EQ(Describe(ConvertOne(Path("a.png"), archival)), "written");
    const std::string pdf = ReadText(Path("out.pdf"));
    // The soft mask alone would need only 1.4, as the table above shows; an archival document
    // states 1.7 regardless.
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.7\n");
    EXPECT_NE(pdf.find("/SMask 6 0 R"), std::string::npos);
    EXPECT_EQ(pdf.find("LZW"), std::string::npos);
    EXPECT_EQ(RunCommand("qpdf --check " + Path("out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
}

// ---- Damaged and hostile files ----

// A chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
    // Computes a correct length and CRC for whatever it is given, so a chunk with bad contents
    // passes the checksum test and is refused for its contents. Rows that need a wrong checksum
    // damage the finished file instead.
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((data.size() >> shift) & 0xFF);
    }
    const std::string body = type + data;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((crc >> shift) & 0xFF);
    }
    return chunk;
}

// Performs no checks, so that rows can state a depth, size or colour type that PNG does not allow.
std::string Header(uint32_t width, uint32_t height, int depth, int colourType) {
    std::string data;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    data += static_cast<char>(depth);
    data += static_cast<char>(colourType);
    // Compression method, filter method and interlace method: 0 for each, the last meaning not
    // interlaced. With them IHDR has its 13 bytes.
    data += std::string(3, '\0');
    return Chunk("IHDR", data);
}

std::string Compressed(const std::string& raw) {
    // compressBound gives room for the worst case; compress2 then changes `size` to the length
    // really used, and the string is cut to it. Without the cut, zeros after the stream would
    // become part of IDAT.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

const std::string Signature("\x89PNG\r\n\x1a\n", 8);

// A grey 8-bit PNG of `width` x `height` whose IDAT holds `raw` compressed.
std::string GreyPng(uint32_t width, uint32_t height, const std::string& raw) {
    // `raw` must hold the filter byte of each row as well as its samples. Its length is not
    // checked against the size, which lets rows pass too much or too little on purpose.
    return Signature + Header(width, height, 8, 0) + Chunk("IDAT", Compressed(raw)) +
           Chunk("IEND", "");
}

struct DamageRow {
    const char* name;
    std::string file;
    const char* reason;
};

std::vector<DamageRow> DamageRows() {
    const std::string rows4x3(3 * 5, '\0'); // three rows of filter 0 and 4 samples
    std::string good = GreyPng(4, 3, rows4x3);
    std::string badCrc = good;
    // The file ends with IEND (12 bytes) and IDAT's CRC (4), so 20 from the end is the first of
    // the last four data bytes. IDAT is still well formed and only its checksum tells of the
    // change.
    badCrc[good.size() - 20] ^= 1; // inside IDAT's data: its CRC no longer matches
    std::string badFilter = rows4x3;
    // Each row takes 5 bytes, so byte 5 is the filter type of the second row; PNG defines types 0
    // to 4 only.
    badFilter[5] = 5;
    const std::string stream = Compressed(rows4x3);
    const std::string bomb = Compressed(std::string(64 << 20, '\0'));
    // Each row has one fault and is otherwise well formed, so the reason names the check that
    // found it. "stream cut" loses only zlib's 4-byte checksum: all pixels come out, yet the
    // stream ends early; "a row short" is a complete stream that yields 14 bytes instead of 15.
    // The size limit is met exactly by 32,768 rows of 32,768 bytes, which is 2^30: that file
    // passes the limit and is refused later for its 5 bytes of pixels, while one row more is
    // refused for the size itself.
    return {
        {"a text file", "hello, world\n", "not a JPEG or PNG file"},
        {"empty", "", "not a JPEG or PNG file"},
        {"a GIF", "GIF89a\x01\x00\x01\x00", "a GIF file; only JPEG and PNG files can be placed"},
        {"signature only", Signature, "a damaged PNG file: it ends before its end chunk"},
        {"a chunk's CRC", badCrc, "a damaged PNG file: a chunk's checksum is wrong"},
        {"cut in IDAT", good.substr(0, good.size() - 20),
         "a damaged PNG file: it ends before its end chunk"},
        {"no IEND", good.substr(0, good.size() - 12),
         "a damaged PNG file: it ends before its end chunk"},
        {"not zlib",
         Signature + Header(4, 3, 8, 0) + Chunk("IDAT", std::string(20, 'x')) + Chunk("IEND", ""),
         "a damaged PNG file: its compressed pixel data is corrupt"},
        {"stream cut",
         Signature + Header(4, 3, 8, 0) + Chunk("IDAT", stream.substr(0, stream.size() - 4)) +
             Chunk("IEND", ""),
         "a damaged PNG file: its compressed pixel data ends early"},
        {"a row short", GreyPng(4, 3, rows4x3.substr(0, 14)),
         "a damaged PNG file: its pixel data decompresses to the wrong length"},
        {"a row more", GreyPng(4, 3, rows4x3 + std::string(5, '\0')),
         "a damaged PNG file: its pixel data decompresses to the wrong length"},
        {"filter type 5", GreyPng(4, 3, badFilter),
         "a damaged PNG file: its compressed pixel data is corrupt"},
        {"no IHDR first", Signature + Chunk("IDAT", stream) + Chunk("IEND", ""),
         "a damaged PNG file: its chunks are out of order"},
        {"bad depth", Signature + Header(4, 3, 3, 0) + Chunk("IDAT", stream) + Chunk("IEND", ""),
         "a damaged PNG file: its header is invalid"},
        {"zero width", Signature + Header(0, 3, 8, 0) + Chunk("IDAT", stream) + Chunk("IEND", ""),
         "a damaged PNG file: its header is invalid"},
        {"palette without PLTE",
         Signature + Header(4, 3, 8, 3) + Chunk("IDAT", stream) + Chunk("IEND", ""),
         "a damaged PNG file: its palette is missing or invalid"},
        {"unknown critical chunk",
         Signature + Header(4, 3, 8, 0) + Chunk("ABCD", "") + Chunk("IDAT", stream) +
             Chunk("IEND", ""),
         "a PNG file with a critical chunk that this program does not know"},
        {"IDAT split by another chunk",
         Signature + Header(4, 3, 8, 0) + Chunk("IDAT", stream.substr(0, 5)) +
             Chunk("tEXt", "a\0b") + Chunk("IDAT", stream.substr(5)) + Chunk("IEND", ""),
         "a damaged PNG file: its chunks are out of order"},
        // A small file that inflates to 64 MiB: stopped after the 1,025 bytes the rows take.
        {"decompression bomb",
         GreyPng(32, 32, std::string()).substr(0, 33) + Chunk("IDAT", bomb) + Chunk("IEND", ""),
         "a damaged PNG file: its pixel data decompresses to the wrong length"},
        // The limits: 65,535 pixels a side; 1 GiB of rows (32,767 + 1 bytes a row).
        {"65536 wide", GreyPng(65536, 1, std::string(65537, '\0')),
         "more than 65,535 pixels wide or high"},
        {"1 GiB and a row", GreyPng(32767, 32769, std::string()),
         "its pixel data would take more than 1 GiB"},
        {"just 1 GiB", GreyPng(32767, 32768, std::string(5, '\0')),
         "a damaged PNG file: its pixel data decompresses to the wrong length"},
    };
}

class DamagedPng : public PngPages, public testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedPng, IsRefusedWithItsReasonBeforeAnythingIsWritten) {
    const DamageRow& row = GetParam();
    WriteText(Path("bad.png"), row.file);
    const TConversionOutcome outcome = ConvertOne(Path("bad.png"));
    EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected);
    EXPECT_EQ(outcome.Entry, 0);
    EXPECT_EQ(Describe(outcome), row.reason);
    // The refusal must come before the output is created, or at least leave none behind.
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPng, testing::ValuesIn(DamageRows()),
                         [](const testing::TestParamInfo<DamageRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // Row names contain apostrophes and spaces, so everything but
                                 // letters and digits is replaced; names must still differ
                                 // afterwards. The cast is needed because isalnum is undefined for
                                 // negative values of char.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(PngPages, TheWidestSideIsTaken) {
    // 65,535 pixels, one row: the side at the limit is placed.
    WriteText(Path("wide.png"), GreyPng(65535, 1, std::string(65536, '\0')));
    // The row takes 65,536 bytes, its filter byte and 65,535 samples. One pixel more is the "65536
    // wide" row above, which is refused.
    EXPECT_EQ(Describe(ConvertOne(Path("wide.png"))), "written");
}

// ---- The PNG test suite packaged in Debian (golang-1.19-src) ----

const std::string SuiteFolder = "/usr/share/go-1.19/src/image/png/testdata/pngsuite/";

// The same expectations as in PageRow, without warning and tolerance: these files were not made by
// MakePng, so there is no formula for their pixels. The last test of the file compares two
// readers' drawings of them instead.
struct SuiteRow {
    const char* file;
    bool copied;
    const char* colourSpace;
    const char* mask;
    const char* header;
};

// Among them the cases that are easily got wrong: 16-bit pictures need PDF 1.5, a 1-bit grey
// picture keeps its transparent colour, 16-bit pictures keep their alpha.
const SuiteRow SuiteRows[] = {
    {"basn0g01.png", true, "/DeviceGray", "", "%PDF-1.2"},
    {"basn0g16.png", true, "/DeviceGray", "", "%PDF-1.5"},
    {"basn2c16.png", true, "/DeviceRGB", "", "%PDF-1.5"},
    {"basn3p08.png", true, "[/Indexed /DeviceRGB 255 <", "", "%PDF-1.2"},
    {"basn3p08-trns.png", true, "[/Indexed /DeviceRGB", "/SMask ", "%PDF-1.4"},
    {"basn4a16.png", false, "/DeviceGray", "/SMask ", "%PDF-1.5"},
    {"basn6a16.png", false, "/DeviceRGB", "/SMask ", "%PDF-1.5"},
    {"ftbbn0g01.png", true, "/DeviceGray", "/Mask [", "%PDF-1.3"},
    {"ftbbn2c16.png", true, "/DeviceRGB", "/Mask [", "%PDF-1.5"},
    {"ftbbn3p08.png", true, "[/Indexed /DeviceRGB", "/SMask ", "%PDF-1.4"},
};

class SuitePng : public PngPages, public testing::WithParamInterface<SuiteRow> {};

TEST_P(SuitePng, IsPlacedAsItsKindNeeds) {
    const SuiteRow& row = GetParam();
    const std::string picture = SuiteFolder + row.file;
    ASSERT_TRUE(fs::exists(picture)) << "scripts/setup.sh --tests installs golang-1.19-src";
    ASSERT_EQ(Describe(ConvertOne(picture)), "written");
    const std::string pdf = ReadText(Path("out.pdf"));
    EXPECT_EQ(pdf.substr(0, 8), row.header);
    const std::optional<ImageObject> image = FirstImage(pdf);
    ASSERT_TRUE(image);
    const std::string& d = image->dictionary;
    EXPECT_NE(d.find("/ColorSpace " + std::string(row.colourSpace)), std::string::npos) << d;
    EXPECT_EQ(d.find("/Mask [") != std::string::npos, std::string(row.mask) == "/Mask [") << d;
    EXPECT_EQ(d.find("/SMask ") != std::string::npos, std::string(row.mask) == "/SMask ") << d;
    EXPECT_EQ(image->stream == JoinedIdat(ReadText(picture)), row.copied);
    EXPECT_EQ(RunCommand("qpdf --check " + Path("out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(PngSuite, SuitePng, testing::ValuesIn(SuiteRows),
                         [](const testing::TestParamInfo<SuiteRow>& info) {
                             std::string name = info.param.file;
                             // Cuts the ending off and replaces the hyphen, so "basn3p08-trns.png"
                             // becomes basn3p08_trns.
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every file of the suite becomes one page that both readers draw alike (to one level: they
// reduce 16-bit samples differently).
TEST_F(PngPages, EveryFileOfTheSuiteIsWrittenAndBothReadersDrawItAlike) {
    ASSERT_TRUE(fs::exists(SuiteFolder)) << "scripts/setup.sh --tests installs golang-1.19-src";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(SuiteFolder)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // A failure here ends the test at that file, and the trace set above tells which one it
        // was.
        ASSERT_EQ(Describe(ConvertOne(entry.path().string())), "written");
        int width[2] = {0, 0};
        int height[2] = {0, 0};
        const std::vector<uint8_t> poppler = Render("poppler", width[0], height[0]);
        const std::vector<uint8_t> mupdf = Render("mupdf", width[1], height[1]);
        // The width of its header (IHDR's first field, at offset 16).
        const std::string file = ReadText(entry.path().string());
        const auto* ihdr = reinterpret_cast<const uint8_t*>(file.data() + 16);
        // Read straight from the file, so the readers' widths are compared with a value that
        // neither of them supplied. The heights are only compared with each other.
        const int own = ihdr[0] << 24 | ihdr[1] << 16 | ihdr[2] << 8 | ihdr[3];
        EXPECT_EQ(width[0], own);
        EXPECT_EQ(width[1], own);
        EXPECT_EQ(height[0], height[1]);
        const int difference = LargestDifference(poppler, mupdf);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 1);
    }
    // Without this count, a folder that exists but holds no PNG would let the test pass without
    // converting anything.
    EXPECT_GT(files, 0);
}
} // namespace
