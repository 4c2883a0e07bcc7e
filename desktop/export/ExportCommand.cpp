// ExportCommand.cpp - plkw --export: the Save dialog, the export with its progress window,
// the exit status.
#include "export/ExportCommand.h"

#include "app/Application.h"
#include "app/StartUp.h"
#include "export/ExportOptions.h"
#include "list/ImageFiles.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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

TExportCommand::TExportCommand(QList<QByteArray> entries, TExportSettings settings, QObject* parent)
    : QObject(parent), exportDialog(nullptr, TFileDialog::TKind::Save), entries(std::move(entries)),
      settings(std::move(settings)) {
    // The window's Save dialog, proposing the PDF beside the first picture.
    ConfigurePdfSaveDialog(exportDialog);
    if (!this->entries.isEmpty()) {
        const QFileInfo first(QFile::decodeName(this->entries.first()));
        exportDialog.FileName = first.absolutePath() + u'/' + exportDialog.FileName;
    }

    // The progress: a small window of its own, shown only for a long export.
    progressBox = std::make_unique<QDialog>();
    QDialog* box = progressBox.get();
    box->setObjectName(QStringLiteral("progressBox"));
    box->setWindowTitle(tr("Exporting to PDF"));
    box->setAccessibleName(tr("Export progress"));
    progress = new TProgressBox(TProgressShape::WindowColumn, box);
    progress->setObjectName(QStringLiteral("jobProgress"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(progress);
    connect(progress, &TProgressBox::CancelClicked, box, &QDialog::reject);
    // Cancel, Escape and the window's close button all stop the export.
    connect(box, &QDialog::rejected, this, [this] {
        if (run.Running()) {
            run.Stop();
            progress->EnableCancel(false);
        }
    });

    tick.setInterval(TickMilliseconds);
    connect(&tick, &QTimer::timeout, this, &TExportCommand::Tick);
    connect(&run, &TExportRun::Finished, this, &TExportCommand::JobFinished);
}

// The run, a member declared after the progress window, stops and ends before it goes.
TExportCommand::~TExportCommand() {
    run.Stop();
}

void TExportCommand::Start() {
    if (!exportDialog.Execute()) {
        statusText.clear();
        End(ExitFailed);
        return;
    }
    if (!run.Start(TEntryList(entries), exportDialog.FileName, settings)) {
        End(ExitFailed);
        return;
    }
    elapsed = 0;
    tick.start();
}

void TExportCommand::Tick() {
    elapsed += TickMilliseconds;
    if (elapsed < JobProgressDelay || !run.Running()) {
        return;
    }
    progress->ShowSteps(run.ProgressText(), run.PagesDone(), run.PageCount());
    if (!progressBox->isVisible()) {
        progressBox->show();
    }
}

void TExportCommand::JobFinished() {
    tick.stop();
    progressBox->hide();
    if (run.Error() != nullptr) {
        statusText = TExportRun::tr("Unexpected error !");
        try {
            std::rethrow_exception(run.Error());
        } catch (const std::exception& error) {
            statusText = QString::fromUtf8(error.what());
        } catch (...) {
        }
        ReportFailure(statusText);
        End(ExitFailed);
        return;
    }
    const TConversionStatus status = run.Outcome().Status;
    statusText = run.OutcomeText();
    // The writer's warnings, one "plkw: NAME: WARNING" line each, whatever the end.
    for (const QString& warning : run.Warnings()) {
        PrintLine(stderr, QStringLiteral("plkw: ") + warning);
    }
    if (status == TConversionStatus::Written) {
        PrintLine(stdout, run.StatusLine());
        End(ExitDone);
    } else if (status == TConversionStatus::Cancelled) {
        PrintLine(stderr, QStringLiteral("plkw: ") + run.StatusLine());
        End(ExitFailed);
    } else {
        // The result's line, then why, naming the entry or the output it is about.
        const QString cause = run.Cause();
        PrintLine(stderr, QStringLiteral("plkw: ") + run.StatusLine());
        if (!cause.isEmpty()) {
            PrintLine(stderr, QStringLiteral("plkw: ") + cause);
        }
        if (TApplication* application = TApplication::Instance()) {
            application->ShowErrorBox(application->Title(), cause.isEmpty()
                                                                ? run.StatusLine()
                                                                : run.StatusLine() + '\n' + cause);
        }
        End(ExitFailed);
    }
}

void TExportCommand::End(int exitStatus) {
    emit Finished(exitStatus);
}

int RunExportCommand(const QList<QByteArray>& names,
                     const std::function<void(TExportCommand&)>& prepare) {
    QStringList settingsProblems;
    const TExportSettings settings = LoadExportSettings(&settingsProblems);
    // A kept value that cannot be used is left out alone; say which and why.
    for (const QString& problem : settingsProblems) {
        PrintLine(stderr,
                  QStringLiteral("plkw: ") +
                      TExportCommand::tr("ignored in the kept export options: %1").arg(problem));
    }
    const TCommandLineEntries entries = CommandLineEntries(names, settings.AcceptGrey);
    const QString leftOut = entries.LeftOut == 1
                                ? TExportCommand::tr("1 name left out")
                                : TExportCommand::tr("%n names left out", nullptr, entries.LeftOut);
    if (entries.Entries.isEmpty()) {
        ReportFailure(TExportCommand::tr("No JPEG file to export") +
                      (entries.LeftOut > 0 ? QStringLiteral("; ") + leftOut : QString()));
        return ExitBadArguments;
    }
    if (entries.LeftOut > 0) {
        PrintLine(stderr, QStringLiteral("plkw: ") + leftOut);
    }
    TExportCommand command(entries.Entries, settings);
    if (prepare) {
        prepare(command);
    }
    QEventLoop loop;
    int status = ExitFailed;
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
            status = ExitFailed;
            loop.quit();
        }
    });
    loop.exec();
    return status;
}
