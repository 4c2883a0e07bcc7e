// ValuesFuzzer.cpp - libFuzzer target for the value parsers and the page geometry: the input
// is read as a paper, a length, a resolution and a date. Properties: what a parser accepts
// lies within its limits (papers 3 points to 200 inches, resolutions 1 to 1,000,000 dpi,
// lengths finite and not negative, dates of the calendar), and a page laid out with accepted
// values has sides of at least 3 units and a drawing of finite numbers.
//
// The reason a paper or resolution parser gives (`why`) is checked against the grammar
// without limits (the lengths' parser on the same numbers and unit): an accepted value leaves
// the reason as it was, a refused one changes it only when the text was well formed, and then
// to one of CheckPdfOptions' texts, the very one it gives for the same sides or resolution
// where those lie clear of the limits; a well-formed text refused always says why; and asking
// for the reason changes neither the answer nor the value.
#include "PageGeometry.h"
#include "PdfOptions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "PROPERTY VIOLATED: %s for \"%.*s\"\n", what,
                 static_cast<int>(input.size()), input.data());
    std::abort();
}

// A little above the limit: a side converted from a long decimal may round past it.
constexpr double Slack = 1e-9;
constexpr double MaxPaperSide = 14400; // points: 200 inches

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "D:YYYYMMDDHHmmSS" of a real day and time.
bool CalendarDate(const std::string& date) {
    if (date.size() != 16 || !date.starts_with("D:")) {
        return false;
    }
    for (size_t i = 2; i < date.size(); ++i) {
        if (date[i] < '0' || date[i] > '9') {
            return false;
        }
    }
    const auto field = [&date](size_t at, size_t length) {
        return std::stoi(date.substr(at, length));
    };
    const int year = field(2, 4);
    const int month = field(6, 2);
    const int day = field(8, 2);
    const int days[] = {31, LeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1] && field(10, 2) <= 23 &&
           field(12, 2) <= 59 && field(14, 2) <= 59;
}

// What a parser's reason holds before the call: a text no parser writes.
constexpr std::string_view Untouched = "\x01untouched";

// Whether `value` lies on the same side of `limit` however its decimal was rounded.
bool ClearOf(double value, double limit) {
    return std::abs(value - limit) > limit * Slack;
}

// "W x H unit" read with the lengths' grammar, which has no limits: W with the unit written
// after H, and "H unit". False when the text is not a paper written that way.
bool PaperSides(std::string_view text, double& width, double& height) {
    const size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = text.substr(cross + 1);
    const size_t unitAt = rest.find_first_not_of("0123456789., ");
    if (unitAt == std::string_view::npos) {
        return false;
    }
    const std::string widthText =
        std::string(text.substr(0, cross)) + std::string(rest.substr(unitAt));
    return ParseLength(widthText, width) && ParseLength(rest, height);
}

// A resolution "N" or "N dpi" read with the lengths' grammar as "N pt": the number without
// limits. False when the text is not a resolution written that way.
bool DpiNumber(std::string_view text, double& dpi) {
    std::string number(text);
    while (!number.empty() && number.back() == ' ') {
        number.pop_back();
    }
    if (number.size() >= 3) {
        std::string unit = number.substr(number.size() - 3);
        for (char& c : unit) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (unit == "dpi") {
            number.resize(number.size() - 3);
        }
    }
    return ParseLength(number + "pt", dpi);
}

TPdfOptions PaperOptions(double width, double height) {
    TPdfOptions options;
    options.PageSize = TPageSize::Paper;
    options.PaperWidth = width;
    options.PaperHeight = height;
    return options;
}

// The reasons a paper or a resolution may be refused for, in CheckPdfOptions' words.
bool PaperReason(const std::string& why) {
    return why == CheckPdfOptions(PaperOptions(0, 0)) ||
           why == CheckPdfOptions(PaperOptions(2 * MaxPaperSide, 2 * MaxPaperSide));
}

std::string DpiReason(double dpi) {
    TPdfOptions options;
    options.PageSize = TPageSize::Dpi;
    options.Dpi = dpi;
    return CheckPdfOptions(options);
}

void CheckPaperReason(std::string_view input, bool paper, double width, double height) {
    std::string why(Untouched);
    double withWhyWidth = -1;
    double withWhyHeight = -1;
    const bool accepted = ParsePaper(input, withWhyWidth, withWhyHeight, &why);
    if (accepted != paper || (paper && (withWhyWidth != width || withWhyHeight != height))) {
        Fail("a paper read otherwise when asked why", input);
    }
    if (accepted) {
        if (why != Untouched) {
            Fail("an accepted paper that changed its reason", input);
        }
        return;
    }
    double sideWidth = 0;
    double sideHeight = 0;
    const bool wellFormed = PaperSides(input, sideWidth, sideHeight);
    if (why == Untouched) {
        if (wellFormed) {
            Fail("a paper written as sides refused without a reason", input);
        }
        return;
    }
    if (!wellFormed) {
        Fail("a reason for a text that is no paper", input);
    }
    if (!PaperReason(why)) {
        Fail("a paper's reason that CheckPdfOptions does not give", input);
    }
    const bool clear = ClearOf(sideWidth, MinPageSide) && ClearOf(sideHeight, MinPageSide) &&
                       ClearOf(sideWidth, MaxPaperSide) && ClearOf(sideHeight, MaxPaperSide);
    if (clear && why != CheckPdfOptions(PaperOptions(sideWidth, sideHeight))) {
        Fail("a paper's reason other than CheckPdfOptions' for its sides", input);
    }
}

void CheckDpiReason(std::string_view input, bool resolution, double dpi) {
    std::string why(Untouched);
    double withWhy = -1;
    const bool accepted = ParseDpi(input, withWhy, &why);
    if (accepted != resolution || (resolution && withWhy != dpi)) {
        Fail("a resolution read otherwise when asked why", input);
    }
    if (accepted) {
        if (why != Untouched) {
            Fail("an accepted resolution that changed its reason", input);
        }
        return;
    }
    double number = 0;
    const bool wellFormed = DpiNumber(input, number);
    if (why == Untouched) {
        if (wellFormed) {
            Fail("a resolution written as a number refused without a reason", input);
        }
        return;
    }
    if (!wellFormed) {
        Fail("a reason for a text that is no resolution", input);
    }
    if (why != DpiReason(0)) {
        Fail("a resolution's reason that CheckPdfOptions does not give", input);
    }
    if (ClearOf(number, MinDpi) && ClearOf(number, MaxDpi) && why != DpiReason(number)) {
        Fail("a resolution's reason other than CheckPdfOptions' for its number", input);
    }
}

void CheckPage(const TPdfOptions& options, const TPageFacts& facts, std::string_view input) {
    const TPageGeometry page = PageGeometry(options, facts);
    const double unit = page.UserUnit;
    if (!(page.BoxWidth * unit >= MinPageSide - Slack &&
          page.BoxHeight * unit >= MinPageSide - Slack)) {
        Fail("a page side below 3 units", input);
    }
    for (double value : page.Matrix) {
        if (!std::isfinite(value)) {
            Fail("a drawing that is not finite", input);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TPdfOptions options;
    double width = 0;
    double height = 0;
    const bool paper = ParsePaper(input, width, height);
    if (paper && !(width >= MinPageSide && height >= MinPageSide &&
                   width <= MaxPaperSide * (1 + Slack) && height <= MaxPaperSide * (1 + Slack))) {
        Fail("a paper outside 3 points to 200 inches", input);
    }
    CheckPaperReason(input, paper, width, height);
    double length = -1;
    if (ParseLength(input, length) && !(std::isfinite(length) && length >= 0)) {
        Fail("a length that is negative or not finite", input);
    }
    double dpi = 0;
    const bool resolution = ParseDpi(input, dpi);
    if (resolution && !(dpi >= MinDpi && dpi <= MaxDpi * (1 + Slack))) {
        Fail("a resolution outside 1 to 1,000,000", input);
    }
    CheckDpiReason(input, resolution, dpi);
    std::string date;
    if (ParseDate(input, date) && !CalendarDate(date)) {
        Fail("a date that the calendar does not have", input);
    }

    // Pages from the accepted values: the picture's size from the input's length.
    const auto side = static_cast<int32_t>(1 + size % 65535);
    const TPageFacts facts{side, static_cast<int32_t>(1 + (size * 7919) % 65535), 1, 0, 0};
    if (paper) {
        options.PageSize = TPageSize::Paper;
        options.PaperWidth = width;
        options.PaperHeight = height;
        options.Margin = length > 0 ? length : 0;
        for (TFit fit : {TFit::Whole, TFit::Fill}) {
            options.Fit = fit;
            if (CheckPdfOptions(options).empty()) {
                CheckPage(options, facts, input);
            }
        }
    }
    if (resolution) {
        options = TPdfOptions{};
        options.PageSize = TPageSize::Resolution;
        TPageFacts withDpi = facts;
        withDpi.XDpi = dpi;
        withDpi.YDpi = dpi;
        const TPageGeometry page = PageGeometry(options, withDpi);
        for (double value : page.Matrix) {
            if (!std::isfinite(value)) {
                Fail("a drawing that is not finite", input);
            }
        }
    }
    return 0;
}
