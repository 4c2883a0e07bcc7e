// ValuesFuzzer.cpp - libFuzzer target for the value parsers and the page geometry: the input
// is read as a paper, a length, a resolution and a date. Properties: what a parser accepts
// lies within its limits (papers 3 points to 200 inches, resolutions 1 to 1,000,000 dpi,
// lengths finite and not negative, dates of the calendar), and a page laid out with accepted
// values has sides of at least 3 units and a drawing of finite numbers.
#include "PageGeometry.h"
#include "PdfOptions.h"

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
    if (paper && !(width >= MinPageSide && height >= MinPageSide && width <= 14400 * (1 + Slack) &&
                   height <= 14400 * (1 + Slack))) {
        Fail("a paper outside 3 points to 200 inches", input);
    }
    double length = -1;
    if (ParseLength(input, length) && !(std::isfinite(length) && length >= 0)) {
        Fail("a length that is negative or not finite", input);
    }
    double dpi = 0;
    const bool resolution = ParseDpi(input, dpi);
    if (resolution && !(dpi >= MinDpi && dpi <= MaxDpi * (1 + Slack))) {
        Fail("a resolution outside 1 to 1,000,000", input);
    }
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
