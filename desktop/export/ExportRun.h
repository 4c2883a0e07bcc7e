// ExportRun.h - one export of the image list to a PDF, as the window and plkw --export both
// run it: the list copied, the options read, the pages counted, the outcome worded.
#pragma once

#include "Conversion.h"
#include "PdfOptions.h"
#include "export/ExportOptions.h"
#include "export/Jobs.h"
#include "list/EntryList.h"
#include "window/FileDialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// The status text for a run's outcome: ResultMessage's line for its status.
QString ExportStatusText(TConversionStatus status, const QString& outputPath);

// Sets up the export's Save dialog as both the window and plkw --export show it: "Save as",
// PDF files, proposing Image.pdf, asking before a file is overwritten.
void ConfigurePdfSaveDialog(TFileDialog& dialog);

// One export on a worker (TExportJob). Start copies the entries, so the list may change
// while the run goes on; Finished comes on the owner's thread once the writer has returned.
class TExportRun : public QObject {
    Q_OBJECT
  public:
    explicit TExportRun(QObject* parent = nullptr);

    // The writer every run uses; tests put a slowed or failing one in its place.
    TExportJob::TWriter Writer;

    // Writes `entries`, pages in order, to `outputPath` with the page options of `settings`
    // (kept settings that no longer check out give the plain document). False, with nothing
    // started, while a run is going.
    bool Start(const TEntryList& entries, const QString& outputPath,
               const TExportSettings& settings);
    // Asks the run to end; it finishes cancelled, with the disk as it was.
    void Stop() { job.Stop(); }
    bool Running() const { return job.Running(); }

    // While running: pages written and the page count (the entry count until the writer has
    // checked every entry), and "Page k of N" for the page being written.
    int PagesDone() const;
    int PageCount() const;
    QString ProgressText() const;

    // After Finished. Error: what the writer threw (the rest then means nothing). Outcome:
    // the writer's. NamedEntry: the entry to blame (the rejected one, or the one whose
    // copy failed the run), 0-based, or -1. StatusLine: the result's line
    // (ExportStatusText). Cause: why a run that wrote nothing failed, as "NAME: why" with
    // the entry's or the output's name, or "" (written, cancelled, or not known).
    // OutcomeText: the status text: StatusLine, then " " and the cause when there is one,
    // then " (N warnings)" when the run warned. Warnings: "NAME: warning" for each.
    std::exception_ptr Error() const { return job.Error(); }
    const TConversionOutcome& Outcome() const { return job.Outcome(); }
    int32_t NamedEntry() const;
    QString StatusLine() const { return ExportStatusText(job.Outcome().Status, outputPath); }
    QString Cause() const;
    QString OutcomeText() const;
    QStringList Warnings() const;
    QString OutputPath() const { return outputPath; }

  signals:
    void Finished();

  private:
    TExportJob job;
    std::vector<std::string> images; // the run's copy of the list
    QString outputPath;
};
