// PictureSeam.cpp - which format a file is, from its first bytes.
#include "PictureSeam.h"

#include <algorithm>
#include <array>

// Tells a picture's format by comparing the file's first bytes with each known signature in turn.
// The length is tested before the bytes, so a short or empty head matches nothing longer than
// itself: a lone FF gives Unknown, while FF D8 is already enough for Jpeg.
TPictureFormat FormatOf(std::span<const uint8_t> head) {
    const auto startsWith = [head](std::span<const uint8_t> signature) {
        return head.size() >= signature.size() &&
               std::equal(signature.begin(), signature.end(), head.begin());
    };
    constexpr std::array<uint8_t, 2> Jpeg = {0xFF, 0xD8};
    constexpr std::array<uint8_t, 8> Png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    constexpr std::array<uint8_t, 6> Gif87 = {'G', 'I', 'F', '8', '7', 'a'};
    constexpr std::array<uint8_t, 6> Gif89 = {'G', 'I', 'F', '8', '9', 'a'};
    if (startsWith(Jpeg)) {
        return TPictureFormat::Jpeg;
    }
    if (startsWith(Png)) {
        return TPictureFormat::Png;
    }
    if (startsWith(Gif87) || startsWith(Gif89)) {
        return TPictureFormat::Gif;
    }
    return TPictureFormat::Unknown;
}
