// Outline.h - the document's outline (one item per entry) and its page labels: the text of
// the outline's objects and of the entries they add to the catalog.
#pragma once

#include "ImageList.h"
#include "PdfOptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the options add to the plain document; empty for the default options.
struct TOutline {
    // The catalog's added entries, each on a line of its own: /Outlines, /PageMode,
    // /PageLabels.
    std::string Catalog;
    // Whole objects ("N 0 obj\n...endobj\n") numbered on from the outline's root: the root,
    // then one item per page in page order.
    std::vector<std::string> Objects;
};

// The number of the outline's first object: after the content streams, the profiles and soft
// masks (`profileCount` counts both), the information dictionary and the archival objects.
[[nodiscard]] int64_t FirstOutlineObject(int64_t pageCount, int64_t profileCount, bool hasInfo,
                                         bool pdfA);

// How many objects the outline of `pageCount` pages takes: its root and an item per page,
// or none.
[[nodiscard]] int64_t OutlineObjectCount(const TPdfOptions& options, int64_t pageCount);

// An entry's title: its file name without the folders and without the last extension
// ("scans/receipt-03.jpg" is "receipt-03"; a name that is only an extension, ".jpg", stays
// whole).
[[nodiscard]] std::string_view OutlineTitle(std::string_view path);

// The outline and labels that `options` ask for, page k showing entry k of `images` (object
// 3 + k), the outline's objects numbered from `first`.
[[nodiscard]] TOutline BuildOutline(const TImageList& images, const TPdfOptions& options,
                                    int64_t pageCount, int64_t first);
