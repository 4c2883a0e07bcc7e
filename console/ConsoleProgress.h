// ConsoleProgress.h - plkc's progress line on a terminal while the writer runs.
#pragma once

#include "jpeg2pdf.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// The progress line for a state of the run, at most `columns` - 1 characters wide (80
// when `columns` is 0 or less), so that it never wraps:
//   "Page 120 of 400, 3.1 MB of 10.4 MB [########                    ]  30%"
// The bar and the percentage follow the bytes (the pages when no byte is to be copied).
std::string ProgressLine(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                         int64_t bytesTotal, int columns);

// True while a TConsoleProgress line stands on the terminal, not yet erased. Async-signal-
// safe, for a handler that must erase the line before the process ends.
bool ProgressLineShown() noexcept;

// Shows the writer's progress as one line on a terminal: nothing during the run's first
// second, then the line, redrawn in place ("\r", the line, "\x1b[K") at most ten times a
// second. Finish erases it ("\r\x1b[K") when one was shown. Never asks the writer to stop.
class TConsoleProgress final : public TPdfProgress {
  public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // The run started at now(); `columns` gives the terminal's width before each line.
    TConsoleProgress(std::ostream& terminal, std::function<int()> columns,
                     TClock now = std::chrono::steady_clock::now);

    void PageDone(int32_t pagesDone, int32_t pageCount, int64_t bytesCopied,
                  int64_t bytesTotal) override;
    bool StopRequested() override { return false; }

    // Erases the line if one is shown; nothing is drawn after it.
    void Finish();

  private:
    std::ostream& terminal;
    std::function<int()> columns;
    TClock now;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool shown = false;
    bool finished = false;
};
