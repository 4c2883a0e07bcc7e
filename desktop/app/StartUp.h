// StartUp.h - what plkw sets up before its window shows: the signals it ignores, its
// options and the files named on its command line.
#pragma once

#include <QByteArray>
#include <QList>
#include <string>

// Ignores SIGPIPE and SIGXFSZ for the whole process, so that a reader that goes away or a
// file-size limit makes a write fail with its usual message instead of ending the program.
void IgnoreWriteSignals();

// What the command line asks for, read as GNU programs read theirs: "--help" and
// "--version" are options wherever they stand before "--"; "--" ends the options, and every
// argument after it is a name, also one that begins with "-"; any other argument that begins
// with "-" (but "-" alone) before "--" is an unknown option, which refuses the command
// line unless a --help or --version follows it.
struct TCommandLine {
    enum class TAction {
        Run,     // open the window with Names
        Help,    // print HelpText on standard output, exit 0
        Version, // print VersionText on standard output, exit 0
        Refused  // print Message on standard error, exit 2
    };
    TAction Action = TAction::Run;
    QList<QByteArray> Names; // the names, in order, as the system passed their bytes
    std::string Message;     // for Refused: the option and the hint to --help, each a line
    bool NewWindow = false;  // --new-window: a window of its own, not the running one's
    // --export: no window; the Save dialog, then the export of Names (see ExportCommand.h).
    // Without a name the command line is refused.
    bool Export = false;
};
TCommandLine ReadCommandLine(int argc, const char* const* argv);

// The texts of --help and --version, each ending with a line break.
std::string HelpText();
std::string VersionText();

// The entries that the names of a command line give: a folder gives its JPEG files (see
// ImageFilesInFolder); a name is kept when it is a regular file (links followed) that
// ReadJpegFrameInfo accepts, and left out otherwise (missing, not a regular file, not a
// JPEG that can be exported; an empty name). Relative names are taken from the current folder and
// given as full paths, as the Add dialog gives them.
struct TCommandLineEntries {
    QList<QByteArray> Entries;
    int LeftOut = 0; // names left out
};
// With `acceptGrey` (the export's AcceptGrey option), one-component JPEG files are kept too.
TCommandLineEntries CommandLineEntries(const QList<QByteArray>& names, bool acceptGrey = false);

// The status text for the start: ImageCountText of the list, and when names were left
