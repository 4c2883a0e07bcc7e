// PdfOptions.cpp - the parsers of paper sizes, lengths and dates for the page options.
#include "PdfOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr double PointsPerInch = 72.0;
constexpr uint64_t MaxPaperSide = 14400; // points: 200 inches

struct TNamedPaper {
    std::string_view name;
    double width;  // points
    double height; // points
};

// ISO 216 sizes in millimetres, converted as a length in mm is (x 720 / 254), so that a
// margin of half a side in mm is exactly half of it; US sizes in inches.
constexpr double Mm(double millimetres) {
    return millimetres * 720 / 254;
}
constexpr std::array<TNamedPaper, 5> NamedPapers = {{
    {"a3", Mm(297), Mm(420)},
    {"a4", Mm(210), Mm(297)},
    {"a5", Mm(148), Mm(210)},
    {"letter", 8.5 * PointsPerInch, 11 * PointsPerInch},
    {"legal", 8.5 * PointsPerInch, 14 * PointsPerInch},
}};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

void SkipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

__extension__ typedef unsigned __int128 TWide;

// A number as written: Digits / 10^Scale, exactly, however many digits it was written with.
// Digits holds the significant digits only: no leading zeros (none at all for zero) and no
// zeros after the last digit of a fraction, so "0010.50" is "105" with Scale 1.
struct TDecimal {
    std::string Digits;
    uint32_t Scale = 0;

    bool IsZero() const { return Digits.empty(); }
    // Digits * numerator compared with limit * denominator * 10^Scale, in whole numbers.
    bool AtMost(uint64_t limit, uint64_t numerator = 1, uint64_t denominator = 1) const {
        return Compare(numerator, limit * denominator) <= 0;
    }
    bool AtLeast(uint64_t limit, uint64_t numerator = 1, uint64_t denominator = 1) const {
        return Compare(numerator, limit * denominator) >= 0;
    }
    // Digits * numerator / 10^Scale as the nearest double (the largest finite one for a
    // number beyond it).
    double Times(uint64_t numerator, uint64_t denominator) const {
        if (IsZero()) {
            return 0;
        }
        double value = 0;
        if (Digits.size() <= 18 && Scale <= 18) {
            // Few digits: one rounding of an exact product, as the limits were chosen for.
            value = static_cast<double>(TWide{Small()} * numerator) /
                    (static_cast<double>(denominator) * Power(Scale));
        } else {
            const std::string text = Digits + "e-" + std::to_string(Scale);
            double read = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
            if (error == std::errc::result_out_of_range) {
                read = Digits.size() > Scale ? std::numeric_limits<double>::max() : 0;
            }
            value = read * static_cast<double>(numerator) / static_cast<double>(denominator);
        }
        return std::isfinite(value) ? value : std::numeric_limits<double>::max();
    }
    double Value() const { return Times(1, 1); }

  private:
    uint64_t Small() const {
        uint64_t value = 0;
        for (const char c : Digits) {
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        return value;
    }
    static double Power(uint32_t n) {
        double p = 1;
        while (n-- > 0) {
            p *= 10;
        }
        return p;
    }
    // Digits * numerator against right * 10^Scale: below 0, 0 or above 0. Both sides are
    // written out as decimal digits, so any length compares exactly.
    int Compare(uint64_t numerator, uint64_t right) const {
        std::string left = Digits;
        uint64_t carry = 0;
        for (auto c = left.rbegin(); c != left.rend(); ++c) {
            const TWide product = TWide{static_cast<uint64_t>(*c - '0')} * numerator + carry;
            *c = static_cast<char>('0' + static_cast<int>(product % 10));
            carry = static_cast<uint64_t>(product / 10);
        }
        if (carry != 0) {
            left.insert(0, std::to_string(carry));
        }
        left.erase(0, std::min(left.find_first_not_of('0'), left.size()));
        std::string rightDigits = right == 0 ? std::string() : std::to_string(right);
        if (!rightDigits.empty()) {
            rightDigits.append(Scale, '0');
        }
        if (left.size() != rightDigits.size()) {
            return left.size() < rightDigits.size() ? -1 : 1;
        }
        return left.compare(rightDigits);
    }
};

// A number at the start of `text`, consumed with the spaces around it: digits with one "."
// or "," as the decimal mark ("12", "8.5", "8,5", ".5"); no sign, no exponent. Any count of
// digits is read by its value: leading zeros and zeros that end a fraction count for nothing.
bool TakeNumber(std::string_view& text, TDecimal& number) {
    SkipSpaces(text);
    TDecimal value;
    size_t digits = 0;
    size_t at = 0;
    size_t fractionZeros = 0; // zeros of the fraction not yet followed by another digit
    bool mark = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (mark && c == '0') {
                ++fractionZeros;
                continue;
            }
            if (mark) {
                value.Scale += static_cast<uint32_t>(fractionZeros) + 1;
                if (value.Scale > UINT32_MAX / 2) {
                    return false; // no command line holds that many digits
                }
            }
            if (!value.Digits.empty()) {
                value.Digits.append(fractionZeros, '0');
            }
            if (!value.Digits.empty() || c != '0') {
                value.Digits.push_back(c);
            }
            fractionZeros = 0;
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    text.remove_prefix(at);
    SkipSpaces(text);
    number = std::move(value);
    return true;
}

// One unit in points, as the fraction numerator / denominator.
struct TUnit {
    uint64_t Numerator = 1;
    uint64_t Denominator = 1;
    double Points(const TDecimal& number) const { return number.Times(Numerator, Denominator); }
};

// The rest of the text without the spaces that end it, in lower case.
std::string Tail(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return Lower(text);
}

// mm, cm, in or pt, in any case, with spaces after it.
bool TakeUnit(std::string_view text, TUnit& unit) {
    const std::string lower = Tail(text);
    if (lower == "mm") {
        unit = {720, 254}; // 72 / 25.4
    } else if (lower == "cm") {
        unit = {7200, 254};
    } else if (lower == "in") {
        unit = {72, 1};
    } else if (lower == "pt") {
        unit = {1, 1};
    } else {
        return false;
    }
    return true;
}

// Exactly `count` digits at text[at], as a number.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

bool ParsePaper(std::string_view text, double& width, double& height, std::string* why) {
    std::string_view trimmed = text;
    SkipSpaces(trimmed);
    while (!trimmed.empty() && trimmed.back() == ' ') {
        trimmed.remove_suffix(1);
    }
    const std::string lower = Lower(trimmed);
    for (const TNamedPaper& paper : NamedPapers) {
        if (lower == paper.name) {
            width = paper.width;
            height = paper.height;
            return true;
        }
    }
    std::string_view rest = lower;
    TDecimal w;
    TDecimal h;
    TUnit unit;
    if (!TakeNumber(rest, w) || rest.empty() || rest.front() != 'x') {
        return false;
    }
    rest.remove_prefix(1);
    if (!TakeNumber(rest, h) || !TakeUnit(rest, unit)) {
        return false;
    }
    // A paper as written whose side is out of range is told why in the words of the rules
    // between the options, checked in their order: the smaller limit first.
    TPdfOptions refused;
    refused.PageSize = TPageSize::Paper;
    // No side below 3 points, the smallest page a reader accepts, compared exactly.
    const auto belowMinimum = [&unit](const TDecimal& side) {
        return !side.AtLeast(static_cast<uint64_t>(MinPageSide), unit.Numerator, unit.Denominator);
    };
    if (belowMinimum(w) || belowMinimum(h)) {
        refused.PaperWidth = 0;
        refused.PaperHeight = 0;
    } else if (!w.AtMost(MaxPaperSide, unit.Numerator, unit.Denominator) ||
               !h.AtMost(MaxPaperSide, unit.Numerator, unit.Denominator)) {
        // No reader shows a page side above 200 inches (14,400 points), compared exactly:
        // 5080 mm is 200 inches.
        refused.PaperWidth = 2.0 * MaxPaperSide;
        refused.PaperHeight = 2.0 * MaxPaperSide;
    } else {
        // A long decimal may round past a limit that it lies within.
        width = std::clamp(unit.Points(w), MinPageSide, static_cast<double>(MaxPaperSide));
        height = std::clamp(unit.Points(h), MinPageSide, static_cast<double>(MaxPaperSide));
        return true;
    }
    if (why != nullptr) {
        *why = CheckPdfOptions(refused);
    }
    return false;
}

bool ParseDpi(std::string_view text, double& dpi, std::string* why) {
    TDecimal value;
    if (!TakeNumber(text, value)) {
        return false;
    }
    if (!text.empty() && Tail(text) != "dpi") {
        return false;
    }
    if (!value.AtLeast(static_cast<uint64_t>(MinDpi)) ||
        !value.AtMost(static_cast<uint64_t>(MaxDpi))) {
        // Told in the words of the rules between the options.
        if (why != nullptr) {
            TPdfOptions refused;
            refused.PageSize = TPageSize::Dpi;
            refused.Dpi = 0;
            *why = CheckPdfOptions(refused);
        }
        return false;
    }
    dpi = std::clamp(value.Value(), MinDpi, MaxDpi);
    return true;
}

bool ParseLength(std::string_view text, double& points) {
    TDecimal value;
    TUnit unit;
    if (!TakeNumber(text, value)) {
        return false;
    }
    if (text.empty() && value.IsZero()) {
        points = 0;
        return true;
    }
    if (!TakeUnit(text, unit)) {
        return false;
    }
    points = unit.Points(value);
    return true;
}

bool ParseDate(std::string_view text, std::string& pdfDate, std::string* why) {
    // Positions:  0123456789012345678
    //             YYYY-MM-DD HH:MM:SS   (or YYYY:MM:DD, or T for the space)
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) {
        return false;
    }
    const char dateSeparator = text.size() > 4 ? text[4] : '\0';
    if ((dateSeparator != '-' && dateSeparator != ':') || text[7] != dateSeparator ||
        !Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day)) {
        return false;
    }
    if (text.size() > 10) {
        if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' || !Digits(text, 11, 2, hour) ||
            !Digits(text, 14, 2, minute)) {
            return false;
        }
        if (text.size() == 19 && (text[16] != ':' || !Digits(text, 17, 2, second))) {
            return false;
        }
    }
    // A day that the month has (29 February only in a leap year of the Gregorian calendar),
    // and a time of the day; the first field out of range is told.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr std::array<int, 12> MonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr std::array<const char*, 12> MonthNames = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    std::string wrong;
    if (month < 1 || month > 12) {
        wrong = "there is no month " + std::to_string(month);
    } else if (day < 1) {
        wrong = "there is no day 0";
    } else if (day > MonthDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0)) {
        wrong =
            "there is no " + std::to_string(day) + " " + MonthNames[static_cast<size_t>(month - 1)];
        if (month == 2 && day == 29) {
            wrong += " in " + std::to_string(year) + ", which is no leap year";
        }
    } else if (hour > 23) {
        wrong = "there is no hour " + std::to_string(hour) + " (00 to 23)";
    } else if (minute > 59) {
        wrong = "there is no minute " + std::to_string(minute) + " (00 to 59)";
    } else if (second > 59) {
        wrong = "there is no second " + std::to_string(second) + " (00 to 59)";
    }
    if (!wrong.empty()) {
        if (why != nullptr) {
            *why = std::move(wrong);
        }
        return false;
    }
    char digits[15];
    const int values[] = {year / 100, year % 100, month, day, hour, minute, second};
    for (size_t i = 0; i < 7; ++i) {
        digits[2 * i] = static_cast<char>('0' + values[i] / 10);
        digits[2 * i + 1] = static_cast<char>('0' + values[i] % 10);
    }
    pdfDate = "D:" + std::string(digits, 14);
    return true;
}

std::string CheckPdfOptions(const TPdfOptions& options) {
    if (options.PageSize == TPageSize::Paper) {
        const double shortSide = std::min(options.PaperWidth, options.PaperHeight);
        if (!(shortSide >= MinPageSide)) {
            return "the paper's sides must be at least 3 points";
        }
        if (!(std::max(options.PaperWidth, options.PaperHeight) <= MaxPaperSide)) {
            return "the paper's sides must be at most 200 inches";
        }
        if (!(options.Margin >= 0 && shortSide - 2 * options.Margin >= MinPictureSide)) {
            return "the margin leaves less than 1 point for the picture";
        }
    }
    if (options.PageSize == TPageSize::Dpi && !(options.Dpi >= MinDpi && options.Dpi <= MaxDpi)) {
        return "the resolution must be from 1 to 1000000 dots per inch";
    }
    return {};
}
