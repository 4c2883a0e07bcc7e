// MakePngSeeds.cpp - writes the seed corpus of the PNG fuzz target: small PNG files made by
// libpng, each without its 8-byte signature (the target puts it back), one per colour type and
// depth, interlaced or not, with a colour key, palette alphas or a text chunk.
//
//   MakePngSeeds PNG_DIR
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds each PNG in memory through libpng's write callback, then saves it under the directory
// given on the command line. A fixed table in main drives the run: Make turns one entry into a
// string of bytes, which Append collects, and main writes that string from its ninth byte on. An
// empty string from Make counts as a failure just as a file error does, and either ends the run
// with status 1.
void Append(png_structp png, png_bytep bytes, size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(bytes), count);
}

// Nothing is buffered here, but a null callback would make libpng fall back on its own flush,
// which takes the io pointer for a FILE*.
void Flush(png_structp) {}

struct TSeed {
    const char* name;
    int colourType;
    int depth;
    bool interlaced;
    // Asks for a tRNS chunk, which PNG forbids for the colour types with an alpha channel, so the
    // table sets it only for grey, RGB and palette.
    bool transparency;
};

// The PNG file of `seed`, 5 x 3 pixels; empty when libpng refused it.
std::string Make(const TSeed& seed) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // below that can fail.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    constexpr png_uint_32 Width = 5;
    constexpr png_uint_32 Height = 3;
    png_set_IHDR(png, info, Width, Height, seed.depth, seed.colourType,
                 seed.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_byte alphas[4] = {0, 128, 255, 64};
    png_color_16 key{};
    // A grey picture uses only this field, an RGB one the other three. The value has to fit the
    // sample depth: at depth 2 the largest is 3.
    key.gray = 1;
    key.red = 1;
    key.green = 2;
    key.blue = 3;
    if (seed.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 4);
    }
    if (seed.transparency) {
        // With a palette the four alphas are written and the key is ignored; otherwise the count
        // of 0 leaves the alphas out and the key is written.
        png_set_tRNS(png, info, alphas, seed.colourType == PNG_COLOR_TYPE_PALETTE ? 4 : 0, &key);
    }
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("seed");
    // Set before png_write_info, so the text chunk lands ahead of the image data.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    const int channels = seed.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : seed.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : seed.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1;
    // Rounded up to whole bytes: palette2 has 5 x 1 x 2 = 10 bits a row, so 2 bytes; rgb16 has 240
    // bits, so 30 bytes.
    const size_t rowBytes = (Width * channels * seed.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(Height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (png_uint_32 y = 0; y < Height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i) {
            // Palette indices 0 to 3 only: two pixels a byte at depth 4, four at depth 2.
            const png_byte indices = seed.depth == 8 ? 3 : seed.depth == 4 ? 0x12 : 0x1B;
            // Palette bytes alternate between 0 and the index pattern like a chessboard; 0x1B
            // holds the indices 0, 1, 2, 3. Other samples wrap at 256: i = 10, y = 1 gives 471,
            // stored as 215.
            rows[y][i] = static_cast<png_byte>(seed.colourType == PNG_COLOR_TYPE_PALETTE
                                                   ? (i + y) % 2 * indices
                                                   : i * 37 + y * 101);
        }
        pointers.push_back(rows[y].data());
    }
    // Takes whole rows even for an interlaced picture, since libpng runs the Adam7 passes over
    // them itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePngSeeds PNG_DIR\n");
        return 2;
    }
    const TSeed seeds[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey2-key", PNG_COLOR_TYPE_GRAY, 2, false, true},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"rgb8-key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb16-interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette8-alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette4-alpha-interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
    };
    for (const TSeed& seed : seeds) {
        const std::string file = Make(seed);
        const std::string path = std::string(argv[1]) + "/png-" + seed.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        // The size test comes first because size() - 8 is unsigned and would wrap for a shorter
        // string. fclose is tested too, as buffered bytes may fail to reach the disk only then.
        if (file.size() <= 8 || out == nullptr ||
            std::fwrite(file.data() + 8, 1, file.size() - 8, out) != file.size() - 8 ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "MakePngSeeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
