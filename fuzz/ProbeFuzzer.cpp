// ProbeFuzzer.cpp - libFuzzer target for the frame-header probe: every input is written to
// a file and probed; the answer must equal that of the second marker walk, and the file
// must be closed again.
#include "FuzzDirectory.h"
#include "FuzzSupport.h"
#include "JpegProbe.h"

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

    // A frame of another kind is told by its marker and precision.
    TJpegFacts facts;
    TFileStatus status;
    int error = 0;
    const TProbeOutcome outcome =
        ProbeJpeg(files, path, /*knownRegular=*/false, TProbeWants{}, facts, status, error);
    Check((outcome == TProbeOutcome::FrameKind) == (expected.kind != 0),
          "probe and marker walk disagree on a frame of another kind",
          std::to_string(expected.kind));
    if (expected.kind != 0) {
        Check(facts.FrameCode == expected.kind && facts.Precision == expected.precision,
              "the probe tells another frame kind or precision",
              std::to_string(facts.FrameCode) + " vs " + std::to_string(expected.kind));
    }
    Check(calls.OpenDescriptors() == 0, "the probe left a file open");

    // The public entry point over the real layer answers the same.
    int32_t publicWidth = -1;
    int32_t publicHeight = -1;
    bool publicCmyk = false;
    Check(ReadJpegFrameInfo(path, publicWidth, publicHeight, publicCmyk) == accepted,
          "ReadJpegFrameInfo and ReadJpegFrameInfoOn disagree");
    return 0;
}
