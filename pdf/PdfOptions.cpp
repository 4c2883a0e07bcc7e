// PdfOptions.cpp - the parsers of paper sizes, lengths and dates for the page options.
#include "PdfOptions.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr double PointsPerInch = 72.0;
constexpr double PointsPerMm = 72.0 / 25.4;

struct TNamedPaper {
    std::string_view name;
    double width;  // points
    double height; // points
};

// ISO 216 sizes in millimetres, converted; US sizes in inches.
constexpr std::array<TNamedPaper, 5> NamedPapers = {{
    {"a3", 297 * PointsPerMm, 420 * PointsPerMm},
    {"a4", 210 * PointsPerMm, 297 * PointsPerMm},
    {"a5", 148 * PointsPerMm, 210 * PointsPerMm},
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

// A plain decimal number ("12", "8.5", ".5") at the start of text, consumed.
bool TakeNumber(std::string_view& text, double& value) {
    SkipSpaces(text);
    size_t end = 0;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
        ++end;
    }
    if (end == 0) {
        return false;
    }
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + end, value);
    if (error != std::errc() || ptr != text.data() + end) {
        return false;
    }
    text.remove_prefix(end);
    SkipSpaces(text);
    return true;
}

// The size of one unit in points; an empty unit only for a length of 0.
bool UnitPoints(std::string_view unit, double& points) {
    const std::string lower = Lower(unit);
    if (lower == "mm") {
        points = PointsPerMm;
    } else if (lower == "cm") {
        points = 10 * PointsPerMm;
    } else if (lower == "in") {
        points = PointsPerInch;
    } else if (lower == "pt") {
        points = 1;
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

bool ParsePaper(std::string_view text, double& width, double& height) {
    const std::string lower = Lower(text);
    for (const TNamedPaper& paper : NamedPapers) {
        if (lower == paper.name) {
            width = paper.width;
            height = paper.height;
            return true;
        }
    }
    std::string_view rest = lower;
    double w = 0;
    double h = 0;
    double unit = 0;
    if (!TakeNumber(rest, w) || rest.empty() || rest.front() != 'x') {
        return false;
    }
    rest.remove_prefix(1);
    if (!TakeNumber(rest, h) || !UnitPoints(rest, unit) || w <= 0 || h <= 0) {
        return false;
    }
    // No reader shows a page side above 200 inches.
    constexpr double MaxPaperSide = 14400;
    if (!(w * unit <= MaxPaperSide && h * unit <= MaxPaperSide)) {
        return false;
    }
    width = w * unit;
    height = h * unit;
    return true;
}

bool ParseDpi(std::string_view text, double& dpi) {
    if (text.size() >= 3) {
        std::string tail(text.substr(text.size() - 3));
        for (char& c : tail) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (tail == "dpi") {
            text.remove_suffix(3);
            while (!text.empty() && text.back() == ' ') {
                text.remove_suffix(1);
            }
        }
    }
    if (text.empty() || !(text.front() >= '0' && text.front() <= '9')) {
        return false;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < MinDpi || value > MaxDpi) {
        return false;
    }
    dpi = value;
    return true;
}

bool ParseLength(std::string_view text, double& points) {
    double value = 0;
    double unit = 0;
    if (!TakeNumber(text, value)) {
        return false;
    }
    if (text.empty() && value == 0) {
        points = 0;
        return true;
    }
    if (!UnitPoints(text, unit)) {
        return false;
    }
    points = value * unit;
    return true;
}

bool ParseDate(std::string_view text, std::string& pdfDate) {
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
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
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

const char* RefusalText(TPdfRefusal refusal) {
    switch (refusal) {
    case TPdfRefusal::SegmentsUnfollowable:
        return "its segments cannot be followed to its end, so its metadata cannot be left out";
    case TPdfRefusal::CmykWithoutProfile:
        return "a CMYK picture needs its own usable colour profile in PDF/A";
    case TPdfRefusal::PageTooSmall:
        return "a page side below 3 units is not allowed in PDF/A";
    case TPdfRefusal::PageTooLarge:
        return "a page side above 14,400 units is not allowed in PDF/A";
    case TPdfRefusal::StreamTooLong:
        return "a picture of 2 GiB or more is not allowed in PDF/A";
    case TPdfRefusal::NoPages:
        return "a PDF/A document needs at least one page";
    case TPdfRefusal::TooManyObjects:
        return "more than 8,388,607 objects are not allowed in PDF/A";
    case TPdfRefusal::TextTooLong:
        return "a document information text above 32,767 bytes is not allowed in PDF/A";
    }
    return "not allowed";
}
