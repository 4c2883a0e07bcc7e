// PageOrder.h - the order in which a folder's files become pages.
//
// Both programs order the files they take from a folder by this one rule: names compared
// byte by byte with ASCII letters folded to lower case, and names equal but for case
// ordered by their bytes, so the order is total and the same on every run.
#pragma once

#include <string_view>

// True when the file named `a` comes before the file named `b`.
[[nodiscard]] bool LessInPageOrder(std::string_view a, std::string_view b) noexcept;
