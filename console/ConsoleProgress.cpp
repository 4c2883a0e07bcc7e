// ConsoleProgress.cpp - plkc's progress line on a terminal while the writer runs.
#include "ConsoleProgress.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr auto QuietStart = std::chrono::seconds(1);            // a shorter run shows nothing
constexpr auto RedrawInterval = std::chrono::milliseconds(100); // at most ten lines a second
constexpr int DefaultColumns = 80;
constexpr size_t MinBarWidth = 10;
constexpr size_t MaxBarWidth = 40;

std::atomic<bool> lineShown = false; // see ProgressLineShown

// "3.1 MB": bytes in decimal megabytes with one decimal.
std::string Megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

} // namespace

std::string ProgressLine(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                         int64_t bytesTotal, int columns) {
    const auto width = static_cast<size_t>(columns > 0 ? columns : DefaultColumns) - 1;
    const double done = bytesTotal > 0
                            ? static_cast<double>(bytesCopied) / static_cast<double>(bytesTotal)
                        : pageCount > 0 ? static_cast<double>(pagesDone) / pageCount
                                        : 1.0;
    const double fraction = std::clamp(done, 0.0, 1.0);
    const auto counts = [pageCount, bytesTotal](int32_t pages, int64_t bytes) {
        std::string text = "Page ";
        text.append(std::to_string(pages)).append(" of ").append(std::to_string(pageCount));
        text.append(", ").append(Megabytes(bytes)).append(" of ").append(Megabytes(bytesTotal));
        return text;
    };
    const std::string now = counts(pagesDone, bytesCopied);
    char percent[8];
    std::snprintf(percent, sizeof percent, " %3d%%", static_cast<int>(fraction * 100));

    // The bar takes what room the counts leave at their widest (at the end of the run),
    // within bounds, so it keeps its width while they grow; without room for the smallest
    // bar the counts alone are shown, cut to the width.
    const size_t fixed =
        counts(pageCount, bytesTotal).size() + 3 + std::char_traits<char>::length(percent);
    if (fixed + MinBarWidth > width) {
        return now.substr(0, width);
    }
    const size_t barWidth = std::min(MaxBarWidth, width - fixed);
    const auto filled = static_cast<size_t>(fraction * static_cast<double>(barWidth));
    std::string line = now;
    line.append(" [").append(filled, '#').append(barWidth - filled, ' ').append("]");
    return line.append(percent);
}

TConsoleProgress::TConsoleProgress(std::ostream& terminal, std::function<int()> columns, TClock now)
    : terminal(terminal), columns(std::move(columns)), now(std::move(now)), start(this->now()) {}

void TConsoleProgress::PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                                int64_t bytesTotal) {
    if (finished) {
        return;
    }
    const auto time = now();
    if (time - start < QuietStart || (shown && time - lastDrawn < RedrawInterval)) {
        return;
    }
    // Noted before it is drawn: a signal that comes while it is written erases it then.
    lineShown = true;
    terminal << '\r' << ProgressLine(pagesDone, pageCount, bytesCopied, bytesTotal, columns())
             << "\x1b[K" << std::flush;
    shown = true;
    lastDrawn = time;
}

void TConsoleProgress::Finish() {
    if (shown && !finished) {
        terminal << "\r\x1b[K" << std::flush;
        lineShown = false;
    }
    finished = true;
}

bool ProgressLineShown() noexcept {
    return lineShown.load();
}
