// PageOrder.cpp - the order in which a folder's files become pages.
#include "PageOrder.h"

#include <algorithm>
#include <compare>

namespace {

unsigned char FoldCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares the digit runs that start at a[i] and b[j] by value, and moves both past them.
// Leading zeros do not count; a longer run without them is the larger number.
std::strong_ordering CompareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j) {
    const auto run = [](std::string_view s, size_t& at) {
        while (at < s.size() && s[at] == '0') {
            ++at;
        }
        const size_t start = at;
        while (at < s.size() && IsDigit(s[at])) {
            ++at;
        }
        return s.substr(start, at - start);
    };
    const std::string_view x = run(a, i);
    const std::string_view y = run(b, j);
    if (x.size() != y.size()) {
        return x.size() <=> y.size();
    }
    return x.compare(y) <=> 0;
}

// The natural comparison alone: equal for names that differ only in case or leading zeros.
// A digit run against any other character compares as its first digit: no other character
// lies between '0' and '9', so every run stands on the same side of that character.
std::strong_ordering CompareNatural(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::strong_ordering numbers = CompareNumbers(a, i, b, j);
            if (numbers != 0) {
                return numbers;
            }
            continue;
        }
        const std::strong_ordering characters = FoldCase(a[i]) <=> FoldCase(b[j]);
        if (characters != 0) {
            return characters;
        }
        ++i;
        ++j;
    }
    return (a.size() - i == 0) == (b.size() - j == 0) ? std::strong_ordering::equal
           : i == a.size()                            ? std::strong_ordering::less
                                                      : std::strong_ordering::greater;
}

} // namespace

bool LessInPageOrder(std::string_view a, std::string_view b) noexcept {
    const auto folded = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return FoldCase(x) <=> FoldCase(y); });
    if (folded != 0) {
        return folded < 0;
    }
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

bool LessInNaturalOrder(std::string_view a, std::string_view b) noexcept {
    const std::strong_ordering natural = CompareNatural(a, b);
    if (natural != 0) {
        return natural < 0;
    }
    return LessInPageOrder(a, b);
}
