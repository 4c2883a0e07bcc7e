// MakeSeeds.cpp - writes the seed corpus of both fuzz targets.
//
//   MakeSeeds PROBE_DIR WRITER_DIR OPTIONS_DIR VALUES_DIR [JPEG_FILE...]
//
// The probe seeds are hand-made marker sequences covering each rule of the walk, plus the
// JPEG files named on the command line (made by real encoders). The writer seeds put
// those files into one- and two-entry inputs with every kind of fault. The options seeds
// put pictures with EXIF (both byte orders), ICC profiles in pieces, JFIF densities and
// Adobe markers behind option bytes; the values seeds are papers, lengths, resolutions and
// dates as a user writes them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;

class TMarkers {
  public:
    TMarkers& Raw(std::initializer_list<uint8_t> more) {
        bytes.insert(bytes.end(), more);
        return *this;
    }
    TMarkers& Word(unsigned value) {
        return Raw({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
    TMarkers& Soi() { return Word(0xFFD8); }
    TMarkers& Eoi() { return Word(0xFFD9); }
    TMarkers& Segment(unsigned marker, unsigned length) {
        Word(marker).Word(length);
        for (unsigned i = 2; i < length; ++i) {
            bytes.push_back(static_cast<uint8_t>(i * 7));
        }
        return *this;
    }
    TMarkers& Frame(unsigned code, unsigned height, unsigned width, unsigned components) {
        Word(0xFF00 | code).Word(8 + 3 * components).Raw({8}).Word(height).Word(width);
        bytes.push_back(static_cast<uint8_t>(components));
        for (unsigned c = 0; c < components; ++c) {
            Raw({static_cast<uint8_t>(c + 1), 0x11, 0});
        }
        return *this;
    }
    TMarkers& Body(unsigned marker, const TBytes& body) {
        Word(marker).Word(static_cast<unsigned>(body.size() + 2));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    TBytes bytes;
};

// An EXIF APP1 body: IFD0 with Orientation (a SHORT, or a LONG), X and Y resolution (300/1)
// and the unit (inch), and an Exif IFD with DateTimeOriginal.
TBytes ExifBody(bool little, unsigned orientation, bool orientationLong, const char* date) {
    TBytes tiff(8 + 2 + 5 * 12 + 4 + 16 + 2 + 12 + 4 + 20, 0);
    const auto u16 = [&](size_t at, unsigned v) {
        tiff[at + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
        tiff[at + (little ? 0 : 1)] = static_cast<uint8_t>(v);
    };
    const auto u32 = [&](size_t at, unsigned v) {
        u16(at + (little ? 2 : 0), v >> 16);
        u16(at + (little ? 0 : 2), v & 0xFFFF);
    };
    tiff[0] = tiff[1] = little ? 'I' : 'M';
    u16(2, 42);
    u32(4, 8);
    u16(8, 5);
    const size_t rationals = 8 + 2 + 5 * 12 + 4;
    const size_t exifIfd = rationals + 16;
    const size_t dateAt = exifIfd + 2 + 12 + 4;
    const auto entry = [&](size_t i, unsigned tag, unsigned type, unsigned value) {
        const size_t at = 10 + 12 * i;
        u16(at, tag);
        u16(at + 2, type);
        u32(at + 4, 1);
        if (type == 3) {
            u16(at + 8, value);
        } else {
            u32(at + 8, value);
        }
    };
    entry(0, 0x0112, orientationLong ? 4 : 3, orientation);
    entry(1, 0x011A, 5, static_cast<unsigned>(rationals));
    entry(2, 0x011B, 5, static_cast<unsigned>(rationals + 8));
    entry(3, 0x0128, 3, 2);
    entry(4, 0x8769, 4, static_cast<unsigned>(exifIfd));
    for (size_t r : {rationals, rationals + 8}) {
        u32(r, 300);
        u32(r + 4, 1);
    }
    u16(exifIfd, 1);
    u16(exifIfd + 2, 0x9003);
    u16(exifIfd + 4, 2);
    u32(exifIfd + 6, 20);
    u32(exifIfd + 10, static_cast<unsigned>(dateAt));
    for (size_t i = 0; i < 19; ++i) {
        tiff[dateAt + i] = static_cast<uint8_t>(date[i]);
    }
    TBytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    return body;
}

// An ICC profile of `size` bytes: its header (size, version, colour space, "acsp").
TBytes Profile(unsigned size, const char* space, uint8_t major) {
    TBytes profile(size);
    for (unsigned i = 0; i < size; ++i) {
        profile[i] = static_cast<uint8_t>(i * 13);
    }
    profile[0] = 0;
    profile[1] = 0;
    profile[2] = static_cast<uint8_t>(size >> 8);
    profile[3] = static_cast<uint8_t>(size);
    profile[8] = major;
    profile[9] = 0x20;
    for (size_t i = 0; i < 4; ++i) {
        profile[16 + i] = static_cast<uint8_t>(space[i]);
        profile[36 + i] = static_cast<uint8_t>("acsp"[i]);
    }
    return profile;
}

// An APP2 ICC_PROFILE body with piece `sequence` of `count`.
TBytes IccPiece(uint8_t sequence, uint8_t count, const TBytes& profile, size_t from,
                size_t length) {
    TBytes body = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, sequence, count};
    body.insert(body.end(), profile.begin() + static_cast<std::ptrdiff_t>(from),
                profile.begin() + static_cast<std::ptrdiff_t>(from + length));
    return body;
}

// Pictures that reach every fact the walk can give.
std::vector<TBytes> FactSeeds() {
    std::vector<TBytes> seeds;
    const TBytes rgb = Profile(120, "RGB ", 2);
    const TBytes cmyk = Profile(100, "CMYK", 4);
    const TBytes jfif300 = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 1, 44, 1, 44, 0, 0};
    const TBytes jfifCm = {'J', 'F', 'I', 'F', 0, 1, 2, 2, 0, 118, 0, 59, 0, 0};
    const TBytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2};
    seeds.push_back(TMarkers()
                        .Soi()
                        .Body(0xFFE1, ExifBody(false, 6, false, "2023:07:14 09:30:00"))
                        .Frame(0xC0, 40, 60, 3)
                        .Eoi()
                        .bytes);
    seeds.push_back(TMarkers()
                        .Soi()
                        .Body(0xFFE1, ExifBody(true, 5, true, "2024:02:29 23:59:59"))
                        .Frame(0xC2, 30, 20, 3)
                        .Eoi()
                        .bytes);
    seeds.push_back(TMarkers()
                        .Soi()
                        .Body(0xFFE1, ExifBody(true, 3, false, "2023:02:31 10:00:00"))
                        .Frame(0xC0, 8, 8, 1)
                        .Eoi()
                        .bytes);
    seeds.push_back(TMarkers()
                        .Soi()
                        .Body(0xFFE0, jfif300)
                        .Body(0xFFE2, IccPiece(2, 3, rgb, 10, 50))
                        .Body(0xFFE2, IccPiece(1, 3, rgb, 0, 10))
                        .Body(0xFFE2, IccPiece(3, 3, rgb, 60, 60))
                        .Frame(0xC0, 50, 70, 3)
                        .Eoi()
                        .bytes);
    seeds.push_back(TMarkers()
                        .Soi()
                        .Body(0xFFE0, jfifCm)
                        .Body(0xFFEE, adobe)
                        .Body(0xFFE2, IccPiece(1, 1, cmyk, 0, 100))
                        .Frame(0xC2, 16, 16, 4)
                        .Eoi()
                        .bytes);
    return seeds;
}

// Pictures with segments for a stripped copy to leave out (EXIF and XMP APP1, a JFXX
// thumbnail, IPTC APP13, comments, bytes after the end of the image) beside those it keeps
// (JFIF, ICC pieces, Adobe, tables, a scan with stuffed bytes and restart markers), and
// one whose segments cannot be followed past its frame header.
std::vector<TBytes> StripSeeds() {
    std::vector<TBytes> seeds;
    const TBytes rgb = Profile(120, "RGB ", 2);
    const TBytes jfif = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 72, 0, 0};
    const TBytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
    const std::string_view xmpId = "http://ns.adobe.com/xap/1.0/";
    TBytes xmp(xmpId.begin(), xmpId.end());
    xmp.push_back(0);
    const std::string_view packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    xmp.insert(xmp.end(), packet.begin(), packet.end());
    const TBytes jfxx = {'J', 'F', 'X', 'X', 0, 0x13, 1, 1, 0xFF, 0, 0};
    const TBytes iptc = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
    const TBytes comment = {'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 'h', 'a', 'n', 'd'};
    // A scan header for `components`, then compressed data with a stuffed FF 00 and a
    // restart marker inside.
    const auto scan = [](TMarkers& m, unsigned components) -> TMarkers& {
        m.Word(0xFFDA).Word(6 + 2 * components).Raw({static_cast<uint8_t>(components)});
        for (unsigned c = 0; c < components; ++c) {
            m.Raw({static_cast<uint8_t>(c + 1), 0x00});
        }
        return m.Raw({0, 63, 0, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0x78});
    };
    TMarkers everything = TMarkers()
                              .Soi()
                              .Body(0xFFE0, jfif)
                              .Body(0xFFE1, ExifBody(false, 6, false, "2023:07:14 09:30:00"));
    everything.Body(0xFFE1, xmp)
        .Body(0xFFE2, IccPiece(1, 1, rgb, 0, 120))
        .Body(0xFFFE, comment)
        .Body(0xFFED, iptc)
        .Body(0xFFEE, adobe)
        .Segment(0xFFDB, 67)
        .Frame(0xC0, 24, 32, 3)
        .Segment(0xFFC4, 31)
        .Body(0xFFFE, comment);
    scan(everything, 3).Eoi().Raw({'t', 'r', 'a', 'i', 'l', 'e', 'r'});
    seeds.push_back(everything.bytes);
    TMarkers progressive = TMarkers()
                               .Soi()
                               .Body(0xFFE0, jfxx)
                               .Body(0xFFE1, ExifBody(true, 8, true, "2024:02:29 23:59:59"));
    progressive.Body(0xFFFE, comment).Frame(0xC2, 16, 48, 4);
    scan(progressive, 4).Body(0xFFE1, xmp);
    scan(progressive, 4).Eoi();
    seeds.push_back(progressive.bytes);
    // No end-of-image marker: the data of the last scan run to the end of the file.
    TMarkers open = TMarkers().Soi().Body(0xFFFE, comment).Frame(0xC0, 8, 8, 3);
    seeds.push_back(scan(open, 3).bytes);
    // A byte that is no marker after the frame header.
    seeds.push_back(
        TMarkers().Soi().Body(0xFFE1, xmp).Frame(0xC0, 8, 8, 3).Raw({0x12, 0x34, 0x56}).bytes);
    // JFIF with an 8 x 8 thumbnail (192 bytes), and with bytes after its fields but no
    // thumbnail: both kept as 16 bytes with a thumbnail of 0 x 0.
    TBytes thumbnail = jfif;
    thumbnail[12] = 8;
    thumbnail[13] = 8;
    thumbnail.resize(thumbnail.size() + 192, 0x7E);
    TMarkers withThumbnail =
        TMarkers().Soi().Body(0xFFE0, thumbnail).Segment(0xFFDB, 67).Frame(0xC0, 8, 8, 3);
    seeds.push_back(scan(withThumbnail, 3).Eoi().bytes);
    TBytes padded = jfif;
    padded.insert(padded.end(), {'j', 'u', 'n', 'k'});
    TMarkers withPadding = TMarkers().Soi().Body(0xFFE0, padded).Frame(0xC2, 8, 8, 3);
    seeds.push_back(scan(withPadding, 3).Eoi().bytes);
    // Fill bytes before markers, and restart markers RST0..RST7 after fill in the scan data.
    TMarkers filled = TMarkers().Soi().Raw({0xFF, 0xFF}).Body(0xFFE0, jfif).Raw({0xFF});
    filled.Frame(0xC0, 8, 8, 3);
    scan(filled, 3);
    for (uint8_t n = 0; n < 8; ++n) {
        filled.Raw({0x11, 0xFF, 0xFF, static_cast<uint8_t>(0xD0 + n)});
    }
    seeds.push_back(filled.Raw({0xFF, 0xFF, 0xFF}).Eoi().bytes);
    return seeds;
}

std::vector<TBytes> MarkerSeeds() {
    std::vector<TBytes> seeds;
    auto add = [&](const TMarkers& m) { seeds.push_back(m.bytes); };
    add(TMarkers().Soi().Segment(0xFFE0, 16).Frame(0xC0, 480, 640, 3).Segment(0xFFDA, 12).Eoi());
    add(TMarkers().Soi().Frame(0xC2, 50, 100, 4).Eoi());
    add(TMarkers().Soi().Frame(0xC0, 8, 8, 1).Eoi());
    add(TMarkers().Soi().Frame(0xC1, 1, 2, 3).Frame(0xC0, 20, 30, 3));
    add(TMarkers().Soi().Frame(0xC3, 20, 30, 3).Eoi());
    add(TMarkers().Soi().Segment(0xFFDA, 12).Frame(0xC2, 7, 9, 3));
    add(TMarkers().Soi().Segment(0xFFD0, 4).Segment(0xFF01, 2).Frame(0xC2, 1, 1, 4));
    add(TMarkers().Soi().Raw({0xFF}).Frame(0xC0, 8, 8, 3));
    add(TMarkers().Soi().Word(0xFFE0).Word(0).Raw({0, 2}).Frame(0xC0, 5, 6, 3));
    add(TMarkers().Soi().Raw({0xFF, 0xE0, 0x00, 0x01, 0xC0, 0x00, 0x11}));
    add(TMarkers().Soi().Segment(0x1234, 6).Frame(0xC0, 3, 4, 3));
    add(TMarkers().Soi().Segment(0xFFE1, 5000).Frame(0xC0, 33, 44, 3));
    add(TMarkers().Soi().Segment(0xFFE1, 4090).Frame(0xC0, 33, 44, 4));
    add(TMarkers().Soi().Segment(0xFFE1, 65535).Frame(0xC2, 0xFFFF, 0xFFFF, 3));
    add(TMarkers().Soi().Raw({0xFF, 0xC0, 0, 17, 8, 1, 0, 2}));
    add(TMarkers().Soi().Segment(0xFFE1, 2).Word(0xFFE2).Word(0xFFFF));
    add(TMarkers().Raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // Blocks of zeros, which the writer's fuzzer turns into holes: in a segment before
    // the frame header, and after the end of the image.
    TMarkers zeros = TMarkers().Soi().Word(0xFFE1).Word(12290);
    zeros.bytes.resize(zeros.bytes.size() + 12288, 0);
    add(zeros.Frame(0xC0, 12, 16, 3).Eoi());
    TMarkers padded = TMarkers().Soi().Frame(0xC2, 7, 5, 4).Eoi();
    padded.bytes.resize(14000, 0);
    add(padded);
    // Long runs of zeros where a marker stands, which the walk crosses in one step: a frame
    // header after them at an even and at an odd distance, and zeros to the end.
    for (const size_t run : {70000, 70001, 70003}) {
        TMarkers hole = TMarkers().Soi();
        hole.bytes.resize(hole.bytes.size() + run, 0);
        add(hole.Frame(0xC0, 9, 11, 3).Eoi());
    }
    TMarkers empty = TMarkers().Soi();
    empty.bytes.resize(200000, 0);
    add(empty);
    // Frames of the kinds that are told by name, each before a baseline frame that is not
    // looked for; DHP before the frames of a hierarchical picture.
    for (const unsigned code :
         {0xC1, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF, 0xDE}) {
        add(TMarkers().Soi().Segment(0xFFDB, 67).Frame(code, 20, 30, 3).Frame(0xC0, 20, 30, 3));
    }
    // Tables that share the frames' range: DHT (C4), JPG (C8), DAC (CC).
    add(TMarkers()
            .Soi()
            .Segment(0xFFC4, 20)
            .Segment(0xFFC8, 4)
            .Segment(0xFFCC, 6)
            .Frame(0xC2, 9, 9, 3));
    // Fill bytes: before the frame, before every marker, before EOI, to the end.
    add(TMarkers().Soi().Raw({0xFF, 0xFF, 0xFF}).Frame(0xC0, 8, 8, 3));
    add(TMarkers()
            .Soi()
            .Raw({0xFF})
            .Segment(0xFFE0, 16)
            .Raw({0xFF, 0xFF})
            .Segment(0xFFDB, 67)
            .Raw({0xFF})
            .Frame(0xC2, 5, 7, 4));
    add(TMarkers().Soi().Segment(0xFFE0, 16).Raw({0xFF, 0xFF}).Eoi());
    add(TMarkers().Soi().Segment(0xFFE0, 16).Raw({0xFF, 0xFF, 0xFF}));
    return seeds;
}

void Save(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "MakeSeeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

TBytes Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A writer input: flags, n, two lengths, then the files (see WriterFuzzer.cpp).
TBytes WriterInput(uint8_t flags, uint8_t n, const TBytes& first, const TBytes& second,
                   const TBytes& replacement) {
    // Reserved at once: g++ 12 at -O3 takes the inserts into a six-byte vector for
    // copies past its end (-Warray-bounds).
    TBytes input;
    input.reserve(6 + first.size() + second.size() + replacement.size());
    input.assign({flags, n, static_cast<uint8_t>(first.size() >> 8),
                  static_cast<uint8_t>(first.size()), static_cast<uint8_t>(second.size() >> 8),
                  static_cast<uint8_t>(second.size())});
    input.insert(input.end(), first.begin(), first.end());
    input.insert(input.end(), second.begin(), second.end());
    input.insert(input.end(), replacement.begin(), replacement.end());
    return input;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(
            stderr,
            "usage: MakeSeeds PROBE_DIR WRITER_DIR OPTIONS_DIR VALUES_DIR [JPEG_FILE...]\n");
        return 2;
    }
    const std::string probeDir = argv[1];
    const std::string writerDir = argv[2];
    const std::string optionsDir = argv[3];
    const std::string valuesDir = argv[4];
    std::vector<TBytes> seeds = MarkerSeeds();
    std::vector<TBytes> small; // small enough for the writer's 16-bit length fields
    for (int i = 5; i < argc; ++i) {
        seeds.push_back(Load(argv[i]));
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        Save(probeDir + "/marker-" + std::to_string(i), seeds[i]);
        if (seeds[i].size() < 20000) {
            small.push_back(seeds[i]);
        }
    }

    // Every fault kind on a pair of accepted files, then each file alone and in pairs.
    constexpr int FaultKinds = 11;
    const TBytes& rgb = small[0];
    const TBytes& cmyk = small[1];
    int written = 0;
    for (int fault = 0; fault <= FaultKinds; ++fault) {
        for (uint8_t n : {1, 2, 3}) {
            const auto flags =
                static_cast<uint8_t>(fault << 4 | (n == 3 ? 8 : 0) | 1 | (n == 2 ? 4 : 0));
            Save(writerDir + "/fault-" + std::to_string(written++),
                 WriterInput(flags, n, rgb, cmyk, small[2 + n]));
        }
    }
    for (size_t i = 0; i < small.size(); ++i) {
        const TBytes& next = small[(i + 1) % small.size()];
        Save(writerDir + "/one-" + std::to_string(i), WriterInput(0, 0, small[i], {}, {}));
        Save(writerDir + "/two-" + std::to_string(i), WriterInput(1, 0, small[i], next, {}));
        Save(writerDir + "/same-" + std::to_string(i), WriterInput(3, 0, small[i], {}, {}));
    }

    // Options: flags | dpi (2) | paper width, height (2 each, quarter points) | margin (half
    // points), then a picture (see OptionsFuzzer.cpp).
    const std::vector<TBytes> pictures = FactSeeds();
    const std::vector<TBytes> optionBytes = {
        {0x00, 0, 0, 0, 0, 0, 0, 0},              // plain
        {0x0F, 0, 0, 0, 0, 0, 0, 0},              // every fact, pixels
        {0x1D, 0, 0, 0, 0, 0, 0, 0},              // resolution
        {0x27, 0x01, 0x2C, 0, 0, 0, 0, 0},        // 4501 dpi
        {0x27, 0xFF, 0xFF, 0, 0, 0, 0, 0},        // the largest dpi
        {0x3F, 0, 0, 0x09, 0x50, 0x0D, 0x28, 40}, // A4-ish, margin 20 pt
        {0x7F, 0, 0, 0x00, 0x0C, 0x00, 0x0C, 0},  // 3 x 3 points, fill
        {0xBF, 0, 0, 0xE1, 0x00, 0x00, 0x64, 8},  // 14400 x 25 points
    };
    int option = 0;
    for (const TBytes& head : optionBytes) {
        for (const TBytes& picture : pictures) {
            TBytes input = head;
            input.insert(input.end(), picture.begin(), picture.end());
            Save(optionsDir + "/options-" + std::to_string(option++), input);
        }
    }
    // Strip (128 in the margin byte) over pictures with segments to leave out, and over the
    // pictures with facts.
    const std::vector<TBytes> stripBytes = {
        {0x00, 0, 0, 0, 0, 0, 0, 0x80},             // plain, stripped
        {0x0F, 0, 0, 0, 0, 0, 0, 0x80},             // every fact, profiles kept
        {0x3F, 0, 0, 0x09, 0x50, 0x0D, 0x28, 0xA8}, // A4-ish, margin 20 pt
    };
    std::vector<TBytes> stripped = StripSeeds();
    stripped.insert(stripped.end(), pictures.begin(), pictures.end());
    int strip = 0;
    for (const TBytes& head : stripBytes) {
        for (const TBytes& picture : stripped) {
            TBytes input = head;
            input.insert(input.end(), picture.begin(), picture.end());
            Save(optionsDir + "/strip-" + std::to_string(strip++), input);
        }
    }

    // Values as a user writes them, good and bad.
    const char* const values[] = {"A4",
                                  " letter ",
                                  "8,5x11in",
                                  "8.5 x 11 IN",
                                  "5080x5080mm",
                                  "508x508cm",
                                  "200x200in",
                                  "200x200.01in",
                                  "3x3pt",
                                  "2.99x10pt",
                                  "0.00001x0.00001pt",
                                  "5e2x5e2pt",
                                  "2x100pt",
                                  "0x10mm",
                                  "5080,01x10mm",
                                  " 2 X 20000 PT ",
                                  "0x10",
                                  "3x3ptx3pt",
                                  "10mm",
                                  "0",
                                  "0,5 in",
                                  "-1mm",
                                  "300",
                                  "300dpi",
                                  "72,5 DPI",
                                  "1000000",
                                  "1000001",
                                  "0.5dpi",
                                  "0dpi",
                                  "1,5 dpi",
                                  "1000000,0000000001 DPI",
                                  "300pt",
                                  "2024-02-29",
                                  "2023-02-29",
                                  "2024-02-30",
                                  "2024:02:29 13:05:09",
                                  "2024-02-29T13:05",
                                  "1900-02-29",
                                  "2000-02-29 23:59:59",
                                  "9999-12-31 23:59:59"};
    int value = 0;
    for (const char* text : values) {
        const std::string_view view(text);
        Save(valuesDir + "/value-" + std::to_string(value++), TBytes(view.begin(), view.end()));
    }
    return 0;
}
