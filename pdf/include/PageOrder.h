// PageOrder.h - the order in which a folder's files become pages.
//
// Both programs order the files they take from a folder by this one rule: names compared
// byte by byte with ASCII letters folded to lower case, and names equal but for case
// ordered by their bytes, so the order is total and the same on every run. The natural
// order is the second rule a user may choose instead.
#pragma once

#include <string_view>

// True when the file named `a` comes before the file named `b`.
[[nodiscard]] bool LessInPageOrder(std::string_view a, std::string_view b) noexcept;

// The natural order, as GNU `ls -v` and `sort -V` order names, ASCII letters compared in
// lower case: a run of ASCII digits counts as one number compared by its value, so "page2"
// comes before "page10"; a name's suffix (".jpg", ".tar.gz": dot-parts that begin with a
// letter) counts only between names equal without it, so "photo.jpg" comes before
// "photo (1).jpg" and "scan1.jpg" before "scan1.1.jpg"; "~" comes before everything, even
// the end of a name; ".", ".." and other names beginning with a dot come first. Names equal
// in that light ("p01" and "p1", "A1" and "a1") are ordered by LessInPageOrder, so this order
// too is total and the same on every run.
[[nodiscard]] bool LessInNaturalOrder(std::string_view a, std::string_view b) noexcept;

// How the files that a folder gives are ordered (files named one by one keep their order).
enum class TSortOrder {
    Name,    // LessInPageOrder, the default
    Natural, // LessInNaturalOrder: page2 before page10
    None,    // as the file system lists the folder
};
