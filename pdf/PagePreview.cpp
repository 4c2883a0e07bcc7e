// PagePreview.cpp - one picture as the export would place it: the check pass over a list of
// that one entry.
#include "PagePreview.h"

#include "CheckPass.h"
#include "CoreEntryPoints.h"
#include "FileIo.h"

#include <cerrno>
#include <new>
#include <span>

// Runs the check pass on a list of one picture and works out the page from what the check recorded
// in `checked` and `plan`. A refused picture returns early, with no facts or page set.
TPagePreview PreviewPage(const std::string& path, const TPdfOptions& options) {
    TPagePreview preview;
    try {
        const TSpanImageList list(std::span<const std::string>(&path, 1));
        TCheckedList checked;
        TPlan plan(options, /*everyFact=*/true);
        TJpegFacts facts;
        if (!CheckEntry(PosixFileLayer(), list, 0, checked, plan, nullptr, facts,
                        preview.Verdict)) {
            return preview;
        }
        preview.Accepted = true;
        // An orientation that is missing or invalid is shown as 1, upright.
        preview.Facts = {facts.Width, facts.Height,
                         facts.OrientationState == TOrientationState::Valid ? facts.Orientation
                                                                            : uint8_t{1},
                         facts.XDpi(), facts.YDpi()};
        // The geometry reads `checked[0]`, so it has to wait until CheckEntry has accepted the
        // entry.
        preview.Page = PageGeometry(options, plan.Facts(0, checked[0]));
    } catch (const std::bad_alloc&) {
        // Starts afresh, since memory may run out after `Accepted` was already set.
        preview = TPagePreview{};
        preview.Verdict.Status = TConversionStatus::EntryRejected;
        preview.Verdict.Reason = TConversionReason::NoMemory;
        preview.Verdict.Entry = 0;
        preview.Verdict.Error = ENOMEM;
    }
    return preview;
}
