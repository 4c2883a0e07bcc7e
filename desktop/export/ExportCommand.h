// ExportCommand.h - plkw --export: the Save dialog, then the export with a small progress
// window, and the exit status, with no main window.
#pragma once

#include "PdfOptions.h"
#include "export/Jobs.h"
#include "window/FileDialogs.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The entry a finished export names (the rejected one, or the one whose copy failed), or -1.
inline int32_t ExportNamedEntry(int32_t result, int32_t failedEntry) {
    return result >= 0 ? result : failedEntry;
}

// The status text of a finished export, as the window's status bar shows it: the result's
// line (ExportStatusText), and when entry `named` (ExportNamedEntry, 0-based; -1 for none)
// is to blame, " Entry <named + 1>: <reason>" for its path `namedEntry`
// (EntryRejectionReason, looked at now).
QString ExportOutcomeText(int32_t result, int32_t named, const QByteArray& namedEntry,
                          const QString& outputPath, bool acceptGrey);

// Sets up the export's Save dialog as both the window and plkw --export show it: "Save as",
// PDF files, proposing Image.pdf, asking before a file is overwritten.
void ConfigurePdfSaveDialog(TFileDialog& dialog);

// Exit statuses of plkw --export, as plkc's.
constexpr int ExportExitWritten = 0; // the PDF is written
constexpr int ExportExitFailed = 1;  // the export failed or was cancelled, or the Save
                                     // dialog was cancelled
constexpr int ExportExitUsage = 2;   // a bad command line, or no JPEG file to export

// One run of plkw --export over `entries` (full paths, pages in order) with `options`.
// Start shows the Save dialog (exportDialog, "Save as", proposing Image.pdf in the first
// entry's folder); a cancel ends the run at once with ExportExitFailed. Otherwise the
// export runs as a job; after JobProgressDelay a small window (ProgressBox) shows
// "Page k of N", a bar and Cancel, which stops it (closing the window or Escape does the
// same). Finished tells the exit status. A written PDF prints its status text on standard
// output; a failure prints "plkw: " and the status text on standard error and, unless the
// user cancelled it, shows it in the application's error box (TApplication::ShowErrorBox,
// captioned with the application title), so that it is seen without a terminal.
class TExportCommand : public QObject {
    Q_OBJECT
  public:
    TExportCommand(QList<QByteArray> entries, TPdfOptions options, QObject* parent = nullptr);
    ~TExportCommand() override;

    void Start();
    QString StatusText() const { return statusText; } // after Finished

    static constexpr int JobProgressDelay = 500; // milliseconds
    TFileDialog exportDialog;
    TExportJob& ExportJob() { return exportJob; }
    QDialog* ProgressBox; // a top-level window of its own, owned by the run
    QLabel* progressText; // "Page k of N"
    QProgressBar* progressBar;
    QPushButton* cancelJobButton;

  signals:
    void Finished(int exitStatus);

  private:
    void Tick();
    void JobFinished();
    void End(int exitStatus);

    std::unique_ptr<QDialog> progressBox; // destroyed after the job (declared before it)
    QList<QByteArray> entries;
    TPdfOptions options;
    TExportJob exportJob;
    QTimer tick;
    int elapsed = 0;
    QString statusText;
};

// What plkw --export does after its command line: the entries of `names`, then the run,
// in an event loop of its own; returns the exit status. With no entry at all it reports
// "No JPEG file to export" (and how many names were left out) as a failure is reported and
// returns ExportExitUsage. `prepare`, when given, is called with the run before it starts
// (tests answer its Save dialog there).
int RunExportCommand(const QList<QByteArray>& names,
                     const std::function<void(TExportCommand&)>& prepare = {});
