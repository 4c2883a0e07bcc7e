// ProbeFuzzer.cpp - libFuzzer target for the frame-header probe: every input is written to
// a file and probed; the answer must equal that of the second marker walk, and the file
// must be closed again.
#include "FuzzDirectory.h"
#include "FuzzSupport.h"

using namespace fuzzsupport;

namespace {

TScratchDirectory& Scratch() {
    static TScratchDirectory scratch;
    return scratch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = Scratch().Path("probe.jpg");
    const std::span<const uint8_t> bytes(data, size);
    PutFile(path, bytes);

    const TModelFrame expected = WalkMarkers(bytes);
    TFaultySystem calls;
    TFileLayer files(calls);
    int32_t width = -1;
    int32_t height = -1;
    bool cmyk = !expected.cmyk;
    const bool accepted = ReadJpegFrameInfoOn(files, path, width, height, cmyk);

    Check(calls.OpenDescriptors() == 0, "the probe left a file open");
    Check(accepted == expected.accepted, "probe and marker walk disagree",
          accepted ? "(probe accepted)" : "(probe rejected)");
    if (accepted) {
        Check(width == expected.width && height == expected.height && cmyk == expected.cmyk,
              "probe and marker walk read different frame fields",
              std::to_string(width) + "x" + std::to_string(height) + " vs " +
                  std::to_string(expected.width) + "x" + std::to_string(expected.height));
    }

    // The public entry point over the real layer answers the same.
    int32_t publicWidth = -1;
    int32_t publicHeight = -1;
    bool publicCmyk = false;
    Check(ReadJpegFrameInfo(path, publicWidth, publicHeight, publicCmyk) == accepted,
          "ReadJpegFrameInfo and ReadJpegFrameInfoOn disagree");
    return 0;
}
