// ExportCommand.cpp - plkw --export: the Save dialog, the export with its progress window,
// the exit status.
#include "export/ExportCommand.h"

#include "StartUp.h"
#include "app/Application.h"
#include "export/ExportOptions.h"
#include "list/ImageFiles.h"
#include "window/MainWindow.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int TickMilliseconds = 100;

void PrintLine(FILE* stream, const QString& text) {
    std::fputs((QFile::encodeName(text) + '\n').constData(), stream);
    std::fflush(stream);
}

// A failure the user did not ask for: on standard error, and in the error box.
void ReportFailure(const QString& text) {
    PrintLine(stderr, QStringLiteral("plkw: ") + text);
    if (TApplication* application = TApplication::Instance()) {
        application->ShowErrorBox(application->Title(), text);
    }
}

} // namespace

QString ExportOutcomeText(int32_t result, int32_t named, const QByteArray& namedEntry,
                          const QString& outputPath, bool acceptGrey) {
    QString text = ExportStatusText(result, outputPath);
    if (named >= 0) {
        text += QStringLiteral(" Entry %1: %2")
                    .arg(named + 1)
                    .arg(QString::fromStdString(EntryRejectionReason(namedEntry, acceptGrey)));
    }
    return text;
}

void ConfigurePdfSaveDialog(TFileDialog& dialog) {
    dialog.Title = QStringLiteral("Save as");
    dialog.Filter = QStringLiteral("Acrobat Reader File *.pdf|*.pdf");
    dialog.DefaultExt = QStringLiteral("pdf");
    dialog.FileName = QStringLiteral("Image.pdf");
    dialog.OverwritePrompt = true;
}

TExportCommand::TExportCommand(QList<QByteArray> entries, TPdfOptions options, QObject* parent)
    : QObject(parent), exportDialog(nullptr, TFileDialog::TKind::Save), entries(std::move(entries)),
      options(std::move(options)) {
    // The window's Save dialog, proposing the PDF beside the first picture.
    ConfigurePdfSaveDialog(exportDialog);
    if (!this->entries.isEmpty()) {
        const QFileInfo first(QFile::decodeName(this->entries.first()));
        exportDialog.FileName = first.absolutePath() + QStringLiteral("/Image.pdf");
    }

    // The progress: a small window of its own, shown only for a long export.
    progressBox = std::make_unique<QDialog>();
    ProgressBox = progressBox.get();
    ProgressBox->setObjectName(QStringLiteral("ProgressBox"));
    ProgressBox->setWindowTitle(QStringLiteral("Exporting to PDF"));
    ProgressBox->setAccessibleName(QStringLiteral("Export progress"));
    progressText = new QLabel(ProgressBox);
    progressText->setObjectName(QStringLiteral("progressText"));
    progressText->setAccessibleName(QStringLiteral("Progress text"));
    progressBar = new QProgressBar(ProgressBox);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(QStringLiteral("Progress bar"));
    progressBar->setMinimumWidth(300);
    cancelJobButton = new QPushButton(QStringLiteral("Cancel"), ProgressBox);
    cancelJobButton->setObjectName(QStringLiteral("cancelJobButton"));
    cancelJobButton->setAccessibleName(QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(ProgressBox);
    layout->addWidget(progressText);
    layout->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelJobButton);
    layout->addLayout(buttons);
    connect(cancelJobButton, &QPushButton::clicked, ProgressBox, &QDialog::reject);
    // Cancel, Escape and the window's close button all stop the export.
    connect(ProgressBox, &QDialog::rejected, this, [this] {
        if (exportJob.Running()) {
            exportJob.Stop();
            cancelJobButton->setEnabled(false);
        }
    });

    tick.setInterval(TickMilliseconds);
    connect(&tick, &QTimer::timeout, this, &TExportCommand::Tick);
    connect(&exportJob, &TJob::Finished, this, &TExportCommand::JobFinished);
}

// The job, a member declared after the progress window, stops and ends before it goes.
TExportCommand::~TExportCommand() {
    exportJob.Stop();
}

void TExportCommand::Start() {
    if (!exportDialog.Execute()) {
        statusText.clear();
        End(ExportExitFailed);
        return;
    }
    std::vector<std::string> images;
    images.reserve(size_t(entries.size()));
    for (const QByteArray& entry : entries) {
        images.push_back(entry.toStdString());
    }
    if (!exportJob.Start(std::move(images), QFile::encodeName(exportDialog.FileName).toStdString(),
                         options)) {
        End(ExportExitFailed);
        return;
    }
    elapsed = 0;
    tick.start();
}

void TExportCommand::Tick() {
    elapsed += TickMilliseconds;
    if (elapsed < JobProgressDelay || !exportJob.Running()) {
        return;
    }
    const int count = std::max(int(exportJob.Total()), int(entries.size()));
    const int done = std::min(int(exportJob.Done()), count);
    progressBar->setRange(0, count);
    progressBar->setValue(done);
    progressText->setText(
        QStringLiteral("Page %1 of %2").arg(std::min(done + 1, count)).arg(count));
    if (!ProgressBox->isVisible()) {
        ProgressBox->show();
    }
}

void TExportCommand::JobFinished() {
    tick.stop();
    ProgressBox->hide();
    if (exportJob.Error() != nullptr) {
        statusText = QStringLiteral("Unexpected error !");
        try {
            std::rethrow_exception(exportJob.Error());
        } catch (const std::exception& error) {
            statusText = QString::fromUtf8(error.what());
        } catch (...) {
        }
        ReportFailure(statusText);
        End(ExportExitFailed);
        return;
    }
    const int32_t result = exportJob.Result();
    int32_t named = ExportNamedEntry(result, exportJob.FailedEntry());
    if (named >= entries.size()) {
        named = -1;
    }
    statusText = ExportOutcomeText(result, named, named >= 0 ? entries[named] : QByteArray(),
                                   exportDialog.FileName, options.AcceptGrey);
    if (result == PdfWritten) {
        PrintLine(stdout, statusText);
        End(ExportExitWritten);
    } else if (result == PdfCancelled) {
        PrintLine(stderr, QStringLiteral("plkw: ") + statusText);
        End(ExportExitFailed);
    } else {
        ReportFailure(statusText);
        End(ExportExitFailed);
    }
}

void TExportCommand::End(int exitStatus) {
    emit Finished(exitStatus);
}

int RunExportCommand(const QList<QByteArray>& names,
                     const std::function<void(TExportCommand&)>& prepare) {
    TPdfOptions options;
    QString problem;
    if (!ExportPdfOptions(LoadExportSettings(), options, problem)) {
        options = {};
    }
    const TCommandLineEntries entries = CommandLineEntries(names, options.AcceptGrey);
    const QString leftOut = entries.LeftOut == 1
                                ? QStringLiteral("1 name left out")
                                : QStringLiteral("%1 names left out").arg(entries.LeftOut);
    if (entries.Entries.isEmpty()) {
        ReportFailure(QStringLiteral("No JPEG file to export") +
                      (entries.LeftOut > 0 ? QStringLiteral("; ") + leftOut : QString()));
        return ExportExitUsage;
    }
    if (entries.LeftOut > 0) {
        PrintLine(stderr, QStringLiteral("plkw: ") + leftOut);
    }
    TExportCommand command(entries.Entries, options);
    if (prepare) {
        prepare(command);
    }
    QEventLoop loop;
    int status = ExportExitFailed;
    QObject::connect(&command, &TExportCommand::Finished, &loop, [&loop, &status](int exitStatus) {
        status = exitStatus;
        loop.quit();
    });
    // Started from inside the loop, so that a run that ends at once is seen by it.
    // An error raised there goes to the error report and ends the run.
    QTimer::singleShot(0, &command, [&command, &loop, &status] {
        try {
            command.Start();
        } catch (...) {
            if (TApplication* application = TApplication::Instance()) {
                application->HandleException(std::current_exception());
            }
            status = ExportExitFailed;
            loop.quit();
        }
    });
    loop.exec();
    return status;
}
