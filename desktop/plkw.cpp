// plkw.cpp - program entry of the desktop window.
#include "PendingFiles.h"
#include "app/Application.h"
#include "app/StartUp.h"
#include "app/Translations.h"
#include "app/UsersBus.h"
#include "app/WindowHandOver.h"
#include "export/ExportCommand.h"
#include "export/ExportOptions.h"
#include "window/About.h"
#include "window/MainWindow.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // --help and --version print and end before any display is opened.
    const TCommandLine early = ReadCommandLine(argc, argv);
    if (early.Action == TCommandLine::TAction::Help ||
        early.Action == TCommandLine::TAction::Version) {
        // An application object without a display, for the help's translation.
        QCoreApplication textsOnly(argc, argv);
        InstallTranslations();
        const std::string text =
            early.Action == TCommandLine::TAction::Help ? HelpText() : VersionText();
        const bool printed = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return printed ? 0 : 1;
    }
    IgnoreWriteSignals();
    // However the program ends (a signal, the session ending, an exit while a job still
    // writes), an unfinished file that had to be named is removed.
    RemovePendingFilesOnSignals();
    std::atexit([] { RemovePendingFiles(); });
    TApplication application(argc, argv); // takes Qt's own options out of argv
    InstallTranslations();
    const TCommandLine line = ReadCommandLine(argc, argv);
    if (line.Action == TCommandLine::TAction::Refused) {
        std::fputs(line.Message.c_str(), stderr);
        return 2;
    }
    application.SetTitle(TApplication::tr(ApplicationTitle));
    // --export: the Save dialog and the export, never a main window and never a hand-over.
    if (line.Export) {
        return RunExportCommand(line.Names);
    }
    // A window of this user's session bus that runs already takes the entries, and is raised.
    // Grey pictures count as JPEG files the export accepts while its options take them.
    const TCommandLineEntries entries =
        CommandLineEntries(line.Names, LoadExportSettings().AcceptGrey);
    TWindowService service;
    if (line.NewWindow) {
        qCDebug(HandOverLog) << "--new-window: a window of its own";
    } else {
        switch (StartOrHandOver(service, QDBusConnection::sessionBus(), SessionBusAddress(),
                                {entries.Entries, entries.LeftOut})) {
        case TWindowStart::HandedOver:
            return 0;
        case TWindowStart::NoAnswer:
            std::fputs(NoAnswerText().constData(), stderr);
            return 1;
        case TWindowStart::OwnWindow:
        case TWindowStart::NamedWindow:
            break;
        }
    }
    TMainWindow form;
    AboutBox = new TAboutBox(&form); // hidden until the About command; freed with the window
    if (!line.Names.isEmpty()) {
        form.AddEntries(entries.Entries, -1, entries.LeftOut);
    }
    // The service serves the calls of later plkw from the event loop; a window that does not
    // own the name (no bus, --new-window) gets none.
    QObject::connect(&service, &TWindowService::HandedOver, &form,
                     [&form](const THandOver& handOver) {
                         form.AddHandedOver(handOver.Entries, handOver.LeftOut);
                         qCDebug(HandOverLog) << "took" << handOver.Entries.size()
                                              << "entries; the list holds" << form.EntryCount();
                     });
    form.show();
    return application.exec();
}
