// PngImage.h - the PNG module of the picture seam: the chunk walk that finds the pixel data to
// copy and verifies it by inflating it once, and the lossless re-encoding (libpng) of what a
// PDF cannot take as it is. Internal to the core.
#pragma once

#include "FileIo.h"
#include "PictureSeam.h"

#include <cstddef>
#include <cstdint>
#include <span>

// What the check of a PNG is to collect besides what every page needs.
struct TPngWants {
    bool Profile = false; // the iCCP chunk's place and its profile's header
};

// Checks the PNG open as `fd` (`size` bytes) and decides how it goes in, filling `picture`.
// Walks every chunk, verifying each CRC-32, and inflates the joined IDAT data once through
// `buffer` and a fixed window (never the whole picture) to verify that it is one complete
// zlib stream of exactly the picture's rows, each with a valid filter type. What a PDF cannot
// hold as it is (an interlaced picture, an alpha channel, a palette with alpha) is decoded by
// libpng and its streams made in memory. Returns TPictureFault::None when accepted; `error`
// is the errno of a read that failed (fault EndsEarly), else 0. Nothing is written.
[[nodiscard]] TPictureFault CheckPng(TFileLayer& files, int fd, int64_t size,
                                     std::span<std::byte> buffer, const TPngWants& wants,
                                     TPicture& picture, int& error);
