// ImageOrientation.h - how a JPEG's picture stands upright: its EXIF orientation, read by
// the same marker walk the writer uses, for a front end that shows the picture as the page
// with AutoOrient will show it.
#pragma once

#include <cstdint>
#include <string>

// The EXIF orientation of the JPEG file at `path` (1 to 8), as the writer reads it for
// TPdfOptions::AutoOrient: the first EXIF block before the frame header, IFD0's tag 0x0112.
//   1 as stored     2 mirrored left to right   3 turned 180       4 mirrored top to bottom
//   5 transposed    6 turned 90 clockwise      7 transversed      8 turned 270 clockwise
// (the turn that makes the stored picture upright). 0 when the file has no orientation, an
// invalid one (0, above 8, a broken EXIF block), is no JPEG whose frame header the walk
// accepts (one-component files included), or cannot be opened as a regular file.
// Opens the file without blocking, reads only its marker segments and closes it again;
// never throws, never writes.
[[nodiscard]] int32_t ReadJpegOrientation(const std::string& path);
