// PageOrderTest.cpp - the two orders of a folder's files: by name, and natural (as `ls -v`),
// each a total order on a table of names written out by hand.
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

// The order of GNU `ls -v` (coreutils 9.1) for these names, all in lower case, as it listed
// them; PlkcFileFormTest compares plkc with the real `ls -v` on the same kind of table.
TEST(LessInNaturalOrder, AsLsVersionSortOrdersLowerCaseNames) {
    ExpectOrder(
        {
            "", // before everything, as the other dot names
            ".",
            "..",
            ".a1",
            ".hidden",
            "..x",
            "~x", // "~" before everything, even the end of a name
            "0",
            "00", // equal in value: the bytes decide
            "1",
            "99999999999999999999.jpg", // longer than any 64-bit number
            "100000000000000000000.jpg",
            "a~",
            "a",
            "a.jpg~",
            "a.tar",
            "a.tar.gz",
            "file1.jpg", // "file1" against "file.1": '.' is no letter, so after digits' end
            "file.1.jpg",
            "file.2.jpg",
            "file.10.jpg",
            "img_1234.jpg", // the name without its suffix first
            "img_1234-2.jpg",
            "img_1234_1.jpg",
            "page.jpg",
            "page001.jpg",
            "page01.jpg",
            "page1.jpg",
            "page2.jpg",
            "page10.jpg",
            "page10a.jpg",
            "page10b2.jpg",
            "page10b10.jpg",
            "pages.jpg", // letters before every other character
            "page 1.jpg",
            "page-1.jpg",
            "page_1.jpg",
            "photo.jpg",
            "photo (1).jpg",
            "photo (2).jpg",
            "photo (10).jpg",
            "scan1.jpg",
            "scan1.1.jpg",
            "scan1.2.jpg",
            "scan1.10.jpg",
            "v1.2.3",
            "v1.2.10",
            "v1.10.1",
            "x~",
            "z.jpg",
            "\xc3\xa9t\xc3\xa9 2.jpg", // bytes above ASCII after every ASCII character
            "\xc3\xa9t\xc3\xa9 10.jpg",
        },
        LessInNaturalOrder);
}

// Letter case counts only between names that are otherwise equal, as in the name order.
TEST(LessInNaturalOrder, LetterCaseIgnored) {
    ExpectOrder({"A1.jpg", "a1.jpg", "a01x.JPG", "Page2.jpg", "page10.jpg", "PAGE11.jpg",
                 "page11.JPG", "Photo.jpg", "PHOTO (1).jpg", "photo (2).JPG", "Scan2.jpg",
                 "scan10.jpg", "SCAN10.JPG.jpg"},
                LessInNaturalOrder);
}

TEST(LessInPageOrder, DigitsAreCharacters) {
    ExpectOrder({"Page1.jpg", "page1.jpg", "page10.jpg", "page2.jpg", "page_1.jpg", "pages.jpg",
                 "Scan10.jpg", "scan2.jpg"},
                LessInPageOrder);
}

} // namespace
