// plkc.cpp - console batch converter: a folder's matching JPEG files into one PDF.
#include "BatchConverter.h"
#include "ConsoleProgress.h"
#include "DescriptorBuffer.h"
#include "PendingFiles.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// Ctrl-C, SIGTERM and SIGHUP (the terminal closed): no unfinished file may stay, nor the
// progress line on the terminal. Ctrl-C ends with status 130, as shells report it; the
// other two end the process by their own signal.
void OnStopSignal(int signal) {
    RemovePendingFiles();
    if (ProgressLineShown()) {
        constexpr char Erase[] = "\r\x1b[K";
        (void)!::write(STDERR_FILENO, Erase, sizeof Erase - 1);
    }
    if (signal == SIGINT) {
        ::_exit(130);
    }
    RaiseAsUncaught(signal);
}

// Width of the terminal on standard error, or 0.
int ErrorTerminalColumns() {
    winsize size{};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The program, with what escapes it reported on standard error: a failed write to standard
// output as coreutils tells it ("plkc: write error: No space left on device"), anything else
// by its text. Returns the exit code.
int Run(int argc, char** argv, const TDescriptorBuffer& outBuffer) {
    try {
        // A line that cannot be written ends the run as an error, like any other.
        std::cout.exceptions(std::ios::badbit | std::ios::failbit);
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        TConsole console{std::cout, std::cerr, ::isatty(STDOUT_FILENO) != 0,
                         ::isatty(STDERR_FILENO) != 0, ErrorTerminalColumns};
        const int exitCode = RunPlkc(arguments, console);
        std::cout.flush();
        return exitCode;
    } catch (const std::ios_base::failure&) {
        std::cerr << "plkc: write error";
        if (outBuffer.Error() != 0) {
            std::cerr << ": " << std::strerror(outBuffer.Error());
        }
        std::cerr << '\n';
    } catch (const std::exception& error) {
        std::cerr << "plkc: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "plkc: unexpected error\n";
    }
    return ExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) fails the write that passes it, which the writer
    // reports, instead of ending the process without a result line.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that goes away (a pipe on standard output, a FIFO as the target) fails the
    // write, which is reported, instead of ending the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &stop, nullptr);
    }
    std::ios::sync_with_stdio(false);
    std::cerr.tie(nullptr); // the report must not wait on a standard output that fails
    // Standard output through a buffer of ours, which keeps the reason of a failed write.
    TDescriptorBuffer outBuffer(STDOUT_FILENO);
    std::streambuf* const standardBuffer = std::cout.rdbuf(&outBuffer);
    const int exitCode = Run(argc, argv, outBuffer);
    // Nothing more is written, and the flush at exit must not throw, nor use our buffer.
    std::cout.exceptions(std::ios::goodbit);
    std::cout.rdbuf(standardBuffer);
    return exitCode;
}
