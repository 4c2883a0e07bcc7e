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

// The page object's /MediaBox, times its /UserUnit, must be at least 3 units on each side,
// or as large as the picture at one pixel per unit (a picture of fewer pixels is that small).
// The page is object 3, found through the cross-reference table (the picture's own bytes
// may hold any text).
void CheckPageSides(const std::string& doc, const TModelFrame& frame) {
    const size_t startxref = doc.rfind("startxref\n");
    Check(startxref != std::string::npos, "no startxref");
    const auto xref = static_cast<size_t>(std::strtoull(doc.c_str() + startxref + 10, nullptr, 10));
    // "xref\n0 N\n" and the free entry, then entry 1, 2, 3 of 20 bytes each.
    const size_t entries = doc.find('\n', xref + 5) + 1 + 20;
    Check(entries + 3 * 20 <= doc.size(), "a cross-reference table too short");
    const auto page =
        static_cast<size_t>(std::strtoull(doc.c_str() + entries + 2 * 20, nullptr, 10));
    const size_t end = doc.find("endobj", page);
    const size_t box = doc.find("/MediaBox [ 0 0 ", page);
    Check(box != std::string::npos && box < end, "no /MediaBox in the page object");
    char* after = nullptr;
    const double width = std::strtod(doc.c_str() + box + 16, &after);
    const double height = std::strtod(after, nullptr);
    double unit = 1;
    const size_t userUnit = doc.find("/UserUnit ", page);
    if (userUnit != std::string::npos && userUnit < end) {
        unit = std::strtod(doc.c_str() + userUnit + 10, nullptr);
    }
    const double smallest =
        std::min<double>(MinPageSide, std::min(frame.width, frame.height)) - 1e-9;
    Check(std::isfinite(width) && std::isfinite(height), "a page side is not a number");
    Check(width * unit >= smallest && height * unit >= smallest, "a page side below 3 units",
          std::to_string(width) + " x " + std::to_string(height));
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
