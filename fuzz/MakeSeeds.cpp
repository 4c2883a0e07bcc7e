// MakeSeeds.cpp - writes the seed corpus of both fuzz targets.
//
//   MakeSeeds PROBE_DIR WRITER_DIR [JPEG_FILE...]
//
// The probe seeds are hand-made marker sequences covering each rule of the walk, plus the
// JPEG files named on the command line (made by real encoders). The writer seeds put
// those files into one- and two-entry inputs with every kind of fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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
    TBytes bytes;
};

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
    if (argc < 3) {
        std::fprintf(stderr, "usage: MakeSeeds PROBE_DIR WRITER_DIR [JPEG_FILE...]\n");
        return 2;
    }
    const std::string probeDir = argv[1];
    const std::string writerDir = argv[2];
    std::vector<TBytes> seeds = MarkerSeeds();
    std::vector<TBytes> small; // small enough for the writer's 16-bit length fields
    for (int i = 3; i < argc; ++i) {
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
    return 0;
}
