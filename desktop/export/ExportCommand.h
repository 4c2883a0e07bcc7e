// ExportCommand.h - plkw --export: the Save dialog, then the export with a small progress
// window, and the exit status, with no main window.
#pragma once

#include "ExitStatus.h"
#include "export/ExportOptions.h"
#include "export/ExportRun.h"
#include "export/ProgressBox.h"
#include "window/FileDialogs.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

// One run of plkw --export over `entries` (full paths, pages in order) with `options`.
// Start shows the Save dialog (exportDialog, "Save as", proposing Image.pdf in the first
// entry's folder); a cancel ends the run at once with ExitFailed. Otherwise the
// export runs as a job; after JobProgressDelay a small window (ProgressBox) shows
// "Page k of N", a bar and Cancel, which stops it (closing the window or Escape does the
// same). Finished tells the exit status. A written PDF prints its status text on standard
// output; a failure prints "plkw: " and the status text on standard error and, unless the
// user cancelled it, shows it in the application's error box (TApplication::ShowErrorBox,
// captioned with the application title), so that it is seen without a terminal.
class TExportCommand : public QObject {
    Q_OBJECT
  public:
    TExportCommand(QList<QByteArray> entries, TExportSettings settings, QObject* parent = nullptr);
    ~TExportCommand() override;

    void Start();
    QString StatusText() const { return statusText; } // after Finished

    TFileDialog exportDialog;
    TExportRun& Run() { return run; }
    // The progress window (object name "progressBox"): a top-level window of its own,
    // owned by the command, around a TProgressBox with "progressText", "progressBar" and
    // "cancelJobButton".
    QDialog* ProgressBox() const { return progressBox.get(); }

  signals:
    void Finished(int exitStatus);

  private:
    void Tick();
    void JobFinished();
    void End(int exitStatus);

    std::unique_ptr<QDialog> progressBox; // destroyed after the run (declared before it)
    TProgressBox* progress;               // inside it: "Page k of N", the bar and Cancel
    QList<QByteArray> entries;
    TExportSettings settings;
    TExportRun run;
    QTimer tick;
    int elapsed = 0;
    QString statusText;
};

// What plkw --export does after its command line: the entries of `names`, then the run,
// in an event loop of its own; returns the exit status. With no entry at all it reports
// "No JPEG file to export" (and how many names were left out) as a failure is reported and
// returns ExitBadArguments. `prepare`, when given, is called with the run before it starts
// (tests answer its Save dialog there).
int RunExportCommand(const QList<QByteArray>& names,
                     const std::function<void(TExportCommand&)>& prepare = {});
