// PagePreview.h - one picture as the export would place it, for a program that shows the
// pages before they are written: the check pass's verdict on its file, and its page.
#pragma once

#include "Conversion.h"
#include "PageGeometry.h"
#include "PdfOptions.h"

#include <string>

struct TPagePreview {
    // True when the check pass accepts the file under the options.
    bool Accepted = false;
    // Refused: the outcome Convert gives for a list of this one entry (EntryRejected, entry
    // 0, Name the path, the reason), so Describe(Verdict) is the export's own text. Accepted:
    // Written, with the warnings the export would give of its page.
    TConversionOutcome Verdict;
    // Accepted: what the page depends on whatever the options ask (size as stored, a valid
    // EXIF orientation else 1, the picture's own resolution, 0 when it has none).
    TPageFacts Facts;
    // Accepted: the page the export makes of it under the options (box, rotation, user unit,
    // drawing matrix, clip).
    TPageGeometry Page;
};

// Checks the file at `path` exactly as Convert's check pass checks an entry under
// `options` (the same walk, once, over one open), and places its page with PageGeometry.
// Opens only a regular file, without blocking; reads only what the check pass reads; writes
// nothing; never throws (a failed allocation refuses the entry, reason NoMemory).
[[nodiscard]] TPagePreview PreviewPage(const std::string& path, const TPdfOptions& options);
