// OptionsFuzzer.cpp - libFuzzer target for the conversion with page options: the input's
// first 8 bytes choose the options, the rest is a JPEG file, converted through Convert with
// every fact of the marker walk asked for. Properties: the run either writes the document or
// rejects the entry (the marker walk decides which, for pictures of 3 or 4 components);
// every page side is at least 3 units; the cross-reference table points at every object;
// the texts of the outcome and its warnings are single lines.
//
// With Strip, the image stream keeps the picture's frame header and no metadata segment
// before it.
//
//   flags (1) | dpi (2) | paper width (2) | paper height (2) | margin (1) | JPEG ...
//   flags: 1 AutoOrient, 2 AcceptGrey, 4 ColourProfiles, 8 DateFromExif,
//          16 x (0 pixels, 1 resolution, 2 dpi, 3 paper), 64 fill, 128 title and date
//   margin: 128 Strip, and the half points of the margin below it
#include "Conversion.h"
#include "FuzzDirectory.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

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
    options.Margin = (data[7] & 0x7F) / 2.0;
    options.Strip = (data[7] & 0x80) != 0;
    return options;
}

bool SingleLine(const std::string& text) {
    return !text.empty() && text.find('\n') == std::string::npos;
}

// Where object `number` starts, found through the cross-reference table (the picture's own
// bytes may hold any text).
size_t ObjectOffset(const std::string& doc, size_t number) {
    const size_t startxref = doc.rfind("startxref\n");
    Check(startxref != std::string::npos, "no startxref");
    const auto xref = static_cast<size_t>(std::strtoull(doc.c_str() + startxref + 10, nullptr, 10));
    // "xref\n0 N\n", then an entry of 20 bytes for each object from 0.
    const size_t entries = doc.find('\n', xref + 5) + 1;
    Check(entries + (number + 1) * 20 <= doc.size(), "a cross-reference table too short");
    return static_cast<size_t>(std::strtoull(doc.c_str() + entries + number * 20, nullptr, 10));
}

// The page object's /MediaBox, times its /UserUnit, must be at least 3 units on each side,
// or as large as the picture at one pixel per unit (a picture of fewer pixels is that small).
// The page is object 3.
void CheckPageSides(const std::string& doc, const TModelFrame& frame) {
    const size_t page = ObjectOffset(doc, 3);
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

// Strip: the image (object 4) still carries the frame header that the marker walk finds in
// the picture, is no longer than the picture, and keeps no metadata segment before that
// header: an APPn or COM segment there is APP0 "JFIF" (16 bytes long or less, with no
// thumbnail), APP2 "ICC_PROFILE" or APP14 "Adobe".
void CheckStripped(const std::string& doc, std::span<const uint8_t> picture,
                   const TModelFrame& frame) {
    const size_t image = ObjectOffset(doc, 4);
    const size_t length = doc.find("/Length ", image);
    Check(length != std::string::npos, "no /Length in the image object");
    const auto count = static_cast<size_t>(std::strtoull(doc.c_str() + length + 8, nullptr, 10));
    const size_t start = doc.find(">>\nstream\n", length);
    Check(start != std::string::npos && start + 10 + count <= doc.size(),
          "the image stream runs past the document");
    Check(count <= picture.size(), "a stripped picture is longer than its file");
    const std::span stream(reinterpret_cast<const uint8_t*>(doc.data()) + start + 10, count);
    const TModelFrame stripped = WalkMarkers(stream);
    Check(stripped.accepted == frame.accepted && stripped.width == frame.width &&
              stripped.height == frame.height && stripped.cmyk == frame.cmyk,
          "the stripped picture lost its frame header");
    for (size_t at = 2; at + 4 <= stream.size();) {
        const int marker = stream[at] << 8 | stream[at + 1];
        if (marker == 0xFFFF) {
            ++at; // fill
            continue;
        }
        if (marker == 0xFFC0 || marker == 0xFFC2 || marker == 0xFFD9) {
            break;
        }
        const size_t segment = static_cast<size_t>(stream[at + 2] << 8 | stream[at + 3]);
        const std::string_view body(
            reinterpret_cast<const char*>(stream.data()) + at + 4,
            std::min(segment < 2 ? 0 : segment - 2, stream.size() - at - 4));
        if (marker == 0xFFFE || (marker >= 0xFFE0 && marker <= 0xFFEF)) {
            using namespace std::string_view_literals;
            const bool kept = (marker == 0xFFE0 && body.starts_with("JFIF\0"sv)) ||
                              (marker == 0xFFE2 && body.starts_with("ICC_PROFILE\0"sv)) ||
                              (marker == 0xFFEE && body.starts_with("Adobe"sv));
            Check(kept, "a stripped picture keeps a metadata segment",
                  "marker " + std::to_string(marker) + " at " + std::to_string(at));
            // JFIF's fields without a thumbnail: 16 bytes, thumbnail 0 x 0.
            Check(marker != 0xFFE0 || segment < 16 ||
                      (segment == 16 && body.size() == 14 && body[12] == 0 && body[13] == 0),
                  "a stripped picture keeps a JFIF thumbnail", std::to_string(at));
        }
        at += 2 + segment;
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
    // Only a stripped copy follows the segments past the frame header, and refuses a picture
    // whose segments it cannot follow.
    const bool unfollowable = options.Strip && outcome.Status == TConversionStatus::EntryRejected &&
                              outcome.Reason == TConversionReason::SegmentsUnfollowable;
    if (!options.AcceptGrey) {
        Check(outcome.Written() == (expected.accepted && !unfollowable),
              "the conversion and the marker walk disagree", Describe(outcome));
    } else if (expected.accepted) {
        Check(outcome.Written() || unfollowable, "a picture the marker walk accepts was rejected",
              Describe(outcome));
    }
    if (outcome.Written()) {
        const std::string doc = GetFile(output);
        const std::string problem = CheckCrossReferences(doc);
        Check(problem.empty(), "the cross-reference table is wrong", problem);
        CheckPageSides(doc, expected);
        if (options.Strip) {
            CheckStripped(doc, bytes, expected);
        }
    }
    return 0;
}
