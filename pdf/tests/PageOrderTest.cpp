// PageOrderTest.cpp - the two orders of a folder's files: by name, and natural (numbers by
// value), each a total order on a table of names written out by hand.
#include "PageOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks that `less` orders `names` exactly as listed: every earlier name before every
// later one, no name before itself, and a shuffled copy sorted back into this order.
template <class Less> void ExpectOrder(const std::vector<std::string>& names, Less less) {
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(less(names[i], names[i])) << names[i];
        for (size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_TRUE(less(names[i], names[j])) << names[i] << " < " << names[j];
            EXPECT_FALSE(less(names[j], names[i])) << names[j] << " !< " << names[i];
        }
    }
    std::vector<std::string> shuffled = names;
    std::mt19937 random(20);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::sort(shuffled.begin(), shuffled.end(),
                  [&less](const std::string& a, const std::string& b) { return less(a, b); });
        EXPECT_EQ(shuffled, names);
    }
}

TEST(LessInNaturalOrder, NumbersByValueThenLeadingZerosAndCase) {
    ExpectOrder(
        {
            "",
            "0",
            "00", // equal in value: the bytes decide
            "1",
            "page.jpg", // '.' stands before the digits
            "page001.jpg",
            "page01.jpg",
            "Page1.jpg", // equal but for case: "P" before "p"
            "page1.jpg",
            "page2.jpg",
            "page9.jpg",
            "page10.jpg",
            "page10a.jpg",
            "page10b2.jpg",
            "page10b10.jpg",
            "page99999999999999999999.jpg", // longer than any 64-bit number
            "page100000000000000000000.jpg",
            "page_1.jpg", // '_' stands after the digits
            "pages.jpg",
            "scan2.jpg",
            "Scan10.jpg",
            "\xc3\xa9t\xc3\xa9 2.jpg", // bytes above ASCII after every ASCII letter
            "\xc3\xa9t\xc3\xa9 10.jpg",
        },
        LessInNaturalOrder);
}

TEST(LessInPageOrder, DigitsAreCharacters) {
    ExpectOrder({"Page1.jpg", "page1.jpg", "page10.jpg", "page2.jpg", "page_1.jpg", "pages.jpg",
                 "Scan10.jpg", "scan2.jpg"},
                LessInPageOrder);
}

} // namespace
