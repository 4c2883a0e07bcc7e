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

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of `name` without its suffix: the longest run at its end of ".x..." parts, each a
// dot, an ASCII letter or "~", then letters, digits and "~" (".tar.gz", ".jpg"; not ".1").
// The first character never belongs to the suffix.
size_t PrefixLength(std::string_view name) {
    for (size_t i = 0;; ++i) {
        const size_t prefix = i;
        while (i + 1 < name.size() && name[i] == '.' &&
               (IsLetter(name[i + 1]) || name[i + 1] == '~')) {
            for (i += 2;
                 i < name.size() && (IsLetter(name[i]) || IsDigit(name[i]) || name[i] == '~');
                 ++i) {
            }
        }
        if (i >= name.size()) {
            return prefix;
        }
    }
}

// Weight of the character at `at` among the characters that are no digits: the end of the
// name (or of the run before a digit) before everything but "~", letters by their lower
// case, then every other byte.
int Weight(std::string_view s, size_t at) {
    if (at == s.size()) {
        return -1;
    }
    const char c = s[at];
    if (IsDigit(c)) {
        return 0;
    }
    if (IsLetter(c)) {
        return FoldCase(c);
    }
    if (c == '~') {
        return -2;
    }
    return static_cast<unsigned char>(c) + 256;
}

// Compares two names as versions: runs of other characters by Weight, runs of digits by
// their value (leading zeros not counted), in turn.
int CompareVersions(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        while ((i < a.size() && !IsDigit(a[i])) || (j < b.size() && !IsDigit(b[j]))) {
            const int x = Weight(a, i);
            const int y = Weight(b, j);
            if (x != y) {
                return x - y;
            }
            ++i;
            ++j;
        }
        while (i < a.size() && a[i] == '0') {
            ++i;
        }
        while (j < b.size() && b[j] == '0') {
            ++j;
        }
        int firstDifference = 0;
        while (i < a.size() && j < b.size() && IsDigit(a[i]) && IsDigit(b[j])) {
            if (firstDifference == 0) {
                firstDifference = a[i] - b[j];
            }
            ++i;
            ++j;
        }
        if (i < a.size() && IsDigit(a[i])) {
            return 1;
        }
        if (j < b.size() && IsDigit(b[j])) {
            return -1;
        }
        if (firstDifference != 0) {
            return firstDifference;
        }
    }
    return 0;
}

// The natural comparison alone, as GNU `ls -v` compares names (coreutils' filevercmp), but
// with ASCII letters in lower case: the empty name first, then ".", "..", the other names
// that begin with a dot, and the rest; names compared without their suffixes first
// ("photo.jpg" before "photo (1).jpg", "scan1.jpg" before "scan1.1.jpg"), and whole only
// when that finds no difference. Zero for names that differ only in case or leading zeros.
int CompareNatural(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
    }
    if (a[0] == '.' || b[0] == '.') {
        if (a[0] != b[0]) {
            return a[0] == '.' ? -1 : 1;
        }
        for (const std::string_view dots : {std::string_view("."), std::string_view("..")}) {
            if (a == dots || b == dots) {
                return a == b ? 0 : a == dots ? -1 : 1;
            }
        }
    }
    const size_t aPrefix = PrefixLength(a);
    const size_t bPrefix = PrefixLength(b);
    const int prefixes = CompareVersions(a.substr(0, aPrefix), b.substr(0, bPrefix));
    if (prefixes != 0 || (aPrefix == a.size() && bPrefix == b.size())) {
        return prefixes;
    }
    return CompareVersions(a, b);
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
    const int natural = CompareNatural(a, b);
    if (natural != 0) {
        return natural < 0;
    }
    return LessInPageOrder(a, b);
}
