// OptionsFuzzer.cpp - libFuzzer target for the conversion with page options: the input's
// first 8 bytes choose the options, the rest is a JPEG file, converted through Convert with
// every fact of the marker walk asked for. Properties: the run either writes the document or
// rejects the entry (the marker walk decides which, for pictures of 3 or 4 components);
// every page side is at least 3 units; the cross-reference table points at every object;
// the texts of the outcome and its warnings are single lines.
//
//   flags (1) | dpi (2) | paper width (2) | paper height (2) | margin (1) | JPEG ...
//   flags: 1 AutoOrient, 2 AcceptGrey, 4 ColourProfiles, 8 DateFromExif,
//          16 x (0 pixels, 1 resolution, 2 dpi, 3 paper), 64 fill, 128 title and date
#include "Conversion.h"
#include "FuzzDirectory.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>

using namespace fuzzsupport;

namespace {

TScratchDirectory& Scratch() {
    static TScratchDirectory scratch;
    return scratch;
}

constexpr size_t OptionBytes = 8;

TPdfOptions OptionsFrom(const uint8_t* data) {
    TPdfOptions options;
    const uint8_t flags = data[0];
    options.AutoOrient = (flags & 1) != 0;
    options.AcceptGrey = (flags & 2) != 0;
    options.ColourProfiles = (flags & 4) != 0;
    options.DateFromExif = (flags & 8) != 0;
    options.PageSize = static_cast<TPageSize>((flags >> 4) & 3);
    options.Fit = (flags & 64) != 0 ? TFit::Fill : TFit::Whole;
    if ((flags & 128) != 0) {
        options.Title = "T(\xC3\xA9)";
        options.CreationDate = "2024-02-29";
    }
    options.Dpi = 1 + (data[1] << 8 | data[2]) * 15.0;
    options.PaperWidth = (data[3] << 8 | data[4]) / 4.0;
    options.PaperHeight = (data[5] << 8 | data[6]) / 4.0;
    options.Margin = data[7] / 2.0;
    return options;
}

bool SingleLine(const std::string& text) {
    return !text.empty() && text.find('\n') == std::string::npos;
}

// Every /MediaBox of the document, times its page's /UserUnit, must be at least 3 units, or
// as large as the picture at one pixel per unit (a picture of fewer pixels is that small).
void CheckPageSides(const std::string& doc, const TModelFrame& frame) {
    const double smallest =
        std::min<double>(MinPageSide, std::min(frame.width, frame.height)) - 1e-9;
    size_t at = 0;
    while ((at = doc.find("/MediaBox [ 0 0 ", at)) != std::string::npos) {
        at += 16;
        char* end = nullptr;
        const double width = std::strtod(doc.c_str() + at, &end);
        const double height = std::strtod(end, nullptr);
        double unit = 1;
        const size_t endOfPage = doc.find("endobj", at);
        const size_t userUnit = doc.find("/UserUnit ", at);
        if (userUnit != std::string::npos && userUnit < endOfPage) {
            unit = std::strtod(doc.c_str() + userUnit + 10, nullptr);
        }
        Check(std::isfinite(width) && std::isfinite(height), "a page side is not a number");
        Check(width * unit >= smallest && height * unit >= smallest, "a page side below 3 units",
              std::to_string(width) + " x " + std::to_string(height));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < OptionBytes) {
        return 0;
    }
    const TPdfOptions options = OptionsFrom(data);
    if (!CheckPdfOptions(options).empty()) {
        return 0; // both programs refuse these options before a run
    }
    static const std::string picture = Scratch().Path("picture.jpg");
    static const std::string output = Scratch().Path("out.pdf");
    const std::span<const uint8_t> bytes(data + OptionBytes, size - OptionBytes);
    PutFile(picture, bytes);

    TFaultySystem calls;
    TFileLayer files(calls);
    const std::vector<std::string> images = {picture};
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(images), TDestination::File(output), options);
    Check(calls.OpenDescriptors() == 0, "the conversion left a file open");
    Check(outcome.Status == TConversionStatus::Written ||
              outcome.Status == TConversionStatus::EntryRejected,
          "a conversion into a scratch file neither wrote nor rejected", Describe(outcome));
    Check(SingleLine(Describe(outcome)), "the outcome's text is not one line");
    for (const TEntryWarning& warning : outcome.Warnings) {
        Check(warning.Entry == 0, "a warning names an entry that is not there");
        Check(SingleLine(Describe(warning.Warning)), "a warning's text is not one line");
    }
    const TModelFrame expected = WalkMarkers(bytes);
    if (!options.AcceptGrey) {
        Check(outcome.Written() == expected.accepted, "the conversion and the marker walk disagree",
              Describe(outcome));
    } else if (expected.accepted) {
        Check(outcome.Written(), "a picture the marker walk accepts was rejected",
              Describe(outcome));
    }
    if (outcome.Written()) {
        const std::string doc = GetFile(output);
        const std::string problem = CheckCrossReferences(doc);
        Check(problem.empty(), "the cross-reference table is wrong", problem);
        CheckPageSides(doc, expected);
    }
    return 0;
}
