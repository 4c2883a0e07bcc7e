// StartUp.cpp - what plkw sets up before its window shows.
#include "app/StartUp.h"

#include "PagePreview.h"
#include "list/ImageFiles.h"
#include "window/About.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The current folder with a "/" at its end, "./" when it cannot be told.
QByteArray CurrentFolder() {
    // With a null buffer getcwd allocates the result with malloc, hence the free below, which also
    // accepts the null of a failed call.
    char* current = getcwd(nullptr, 0);
    QByteArray folder = current != nullptr ? QByteArray(current) : QByteArray(".");
    free(current);
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    return folder;
}

std::string TryHelpLine() {
    return QCoreApplication::translate("plkw", "Try 'plkw --help'.").toStdString() + '\n';
}

// The verdict is PreviewPage's Accepted flag, so no format rule lives here; options not set below
// keep the defaults of TPdfOptions.
bool IsExportableJpeg(const QByteArray& path, bool acceptGrey) {
    TPdfOptions options;
    options.AnyFormat = true; // a PNG file is exported too
    options.AcceptGrey = acceptGrey;
    return PreviewPage(path.toStdString(), options).Accepted;
}

} // namespace

// With the signals ignored, write returns an error, EPIPE or EFBIG, that the caller can report.
// Programs started from this process by exec inherit the ignored state.
void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Sorts the arguments in one pass and reports the outcome in Action. Names is filled only for Run
// and Message only for Refused, so a caller looks at Action first.
TCommandLine ReadCommandLine(int argc, const char* const* argv) {
    TCommandLine line;
    // Turns false at the first "--"; after that "--help" or even a second "--" is taken as a name.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "--version")) {
            line.Action =
                argument == "--help" ? TCommandLine::TAction::Help : TCommandLine::TAction::Version;
            // Drops what came before: "a.jpg --bogus --help" ends as Help with no names and no
            // refusal, while "-- --help" does not get here.
            line.Names.clear();
            line.Message.clear();
            return line;
        } else if (options && argument == "--new-window") {
            line.NewWindow = true;
        } else if (options && argument == "--export") {
            line.Export = true;
        } else if (options && argument.startsWith('-') && argument != "-") {
            // The first unknown option is named; a later --help or --version still wins.
            if (line.Action == TCommandLine::TAction::Run) {
                line.Action = TCommandLine::TAction::Refused;
                // The whole argument is quoted, so "-xy" reads "invalid option '-xy'";
                // "--export=1" lands here too, because options match exactly.
                const QString option = QString::fromLocal8Bit(argument);
                line.Message =
                    "plkw: " +
                    (argument.startsWith("--")
                         ? QCoreApplication::translate("plkw", "unrecognized option '%1'")
                         : QCoreApplication::translate("plkw", "invalid option '%1'"))
                        .arg(option)
                        .toStdString() +
                    '\n' + TryHelpLine();
            }
        } else {
            // A lone "-" and an empty argument also arrive here; CommandLineEntries counts the
            // empty one as left out.
            line.Names.append(argument);
        }
    }
    // Checked after the loop because names may follow --export. An earlier refusal keeps its own
    // message, and an empty argument counts as a name here.
    if (line.Action == TCommandLine::TAction::Run && line.Export && line.Names.isEmpty()) {
        line.Action = TCommandLine::TAction::Refused;
        line.Message =
            "plkw: " +
            QCoreApplication::translate("plkw", "--export needs at least one FILE or FOLDER")
                .toStdString() +
            '\n' + TryHelpLine();
    }
    if (line.Action == TCommandLine::TAction::Refused) {
        line.Names.clear();
    }
    return line;
}

// The option list is kept by hand: an option added to ReadCommandLine has to be added here as
// well.
std::string HelpText() {
    //: plkw --help. The options' names, FILE and FOLDER stay as they are, and no line is
    //: longer than 80 characters.
    return QCoreApplication::translate(
               "plkw",
               "Usage: plkw [OPTION]... [FILE|FOLDER]...\n"
               "  or:  plkw --export FILE|FOLDER...\n"
               "Open the Pagelark window, which gathers JPEG images into a list and exports it\n"
               "as one PDF document, one image per page.\n"
               "\n"
               "Each FILE that is a JPEG file the export accepts becomes an entry of the list, in\n"
               "the order given; each FOLDER adds its .jpg and .jpeg files in page order. Other\n"
               "names are left out, and the status bar says how many. When a Pagelark window\n"
               "already runs for this user (on the session bus), the entries are added at the\n"
               "end of its list and plkw ends; when that window does not answer within 5\n"
               "seconds, plkw says so and ends with status 1.\n"
               "\n"
               "With --export, no window opens: a Save dialog asks for the target PDF, the names\n"
               "are exported with the kept export options while a small window shows the\n"
               "progress, and plkw ends. Exit status: 0 written; 1 the export failed or was\n"
               "cancelled, or the Save dialog was cancelled; 2 a bad command line or no JPEG\n"
               "file to export.\n"
               "\n"
               "      --export      export the names to one PDF without opening the window\n"
               "      --new-window  open a window of its own\n"
               "      --help        display this help and exit\n"
               "      --version     output version information and exit\n"
               "      --            end of options: every later argument is a name\n"
               "\n"
               "See plkw(1) for the commands, the export options, the list file and the\n"
               "settings kept.\n")
        .toStdString();
}

std::string VersionText() {
    return std::string("plkw (") + ProductTitle + ")\n";
}

// Order and repeats are kept. In /home/u, with b.jpg accepted and no file x.jpg, the names
// "b.jpg", "" and "x.jpg" give the entry "/home/u/b.jpg" and LeftOut 2.
TCommandLineEntries CommandLineEntries(const QList<QByteArray>& names, bool acceptGrey) {
    QByteArray folder;
    TCommandLineEntries result;
    for (QByteArray path : names) {
        if (path.isEmpty()) {
            ++result.LeftOut;
            continue;
        }
        // Relative names are made full paths from the current folder.
        if (!path.startsWith('/')) {
            // CurrentFolder never returns an empty text, so empty means not asked yet; the folder
            // is looked up once, at the first relative name.
            if (folder.isEmpty()) {
                folder = CurrentFolder();
            }
            while (path.startsWith("./")) {
                path.remove(0, 2);
            }
            path = path == "." || path.isEmpty() ? folder : folder + path;
        }
        // A folder gives its JPEG and PNG files; any other name must be an exportable picture.
        struct stat status {};
        // stat follows symbolic links, so a link counts as its target. Testing S_ISREG before the
        // preview keeps pipes and devices from reaching it, where a read could block.
        if (stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            // A folder that yields no entries does not raise LeftOut.
            result.Entries.append(ImageFilesInFolder(path));
        } else if (stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
                   IsExportableJpeg(path, acceptGrey)) {
            result.Entries.append(path);
        } else {
            ++result.LeftOut;
        }
    }
    return result;
}
