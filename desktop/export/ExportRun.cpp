// ExportRun.cpp - one export of the image list to a PDF, for the window and plkw --export.
#include "export/ExportRun.h"

#include "Conversion.h"
#include "ResultMessage.h"
#include "export/ReasonTexts.h"

#include <QFile>
#include <algorithm>
#include <utility>

// The window's words for the result (plkc prints ResultMessage's, which scripts read): the
// same texts in English, each its own message for the translations.
QString ExportStatusText(TConversionStatus status, const QString& outputPath) {
    switch (status) {
    case TConversionStatus::Written:
        return TExportRun::tr("Done, PDF saved as: %1").arg(outputPath);
    case TConversionStatus::OutputRefused:
        return TExportRun::tr("Can not write to output file !");
    case TConversionStatus::WriteFailed:
        return TExportRun::tr("Unexpected error !");
    case TConversionStatus::Cancelled:
        return TExportRun::tr("Export cancelled");
    case TConversionStatus::EntryRejected:
        break;
    }
    return TExportRun::tr("Problem inserting the image !");
}

void ConfigurePdfSaveDialog(TFileDialog& dialog) {
    dialog.Title = TExportRun::tr("Save as");
    dialog.Filter = TExportRun::tr("Acrobat Reader File *.pdf|*.pdf");
    dialog.DefaultExt = QStringLiteral("pdf");
    //: The file name the Save dialog proposes for the PDF.
    dialog.FileName = TExportRun::tr("Image.pdf");
    dialog.OverwritePrompt = true;
}

TExportRun::TExportRun(QObject* parent) : QObject(parent) {
    Writer = job.Writer;
    connect(&job, &TJob::Finished, this, &TExportRun::Finished);
}

bool TExportRun::Start(const TEntryList& entries, const QString& path,
                       const TExportSettings& settings) {
    if (job.Running()) {
        return false;
    }
    // The run's own copy of the list's bytes, in page order.
    std::vector<std::string> copy;
    copy.reserve(size_t(entries.Count()));
    for (qsizetype k = 0; k < entries.Count(); ++k) {
        const QByteArrayView entry = entries.At(k);
        copy.emplace_back(entry.data(), size_t(entry.size()));
    }
    // Kept settings were checked when they were set or loaded; any that no longer check out
    // give the plain document.
    TPdfOptions options;
    QString problem;
    if (!ExportPdfOptions(settings, options, problem)) {
        options = {};
        options.AnyFormat = true;
    }
    job.Writer = Writer;
    if (!job.Start(copy, QFile::encodeName(path).toStdString(), options)) {
        return false;
    }
    images = std::move(copy);
    outputPath = path;
    return true;
}

int TExportRun::PageCount() const {
    return std::max(int(job.Total()), int(images.size()));
}

int TExportRun::PagesDone() const {
    return std::min(int(job.Done()), PageCount());
}

QString TExportRun::ProgressText() const {
    const int count = PageCount();
    return tr("Page %1 of %2").arg(std::min(PagesDone() + 1, count)).arg(count);
}

int32_t TExportRun::NamedEntry() const {
    const TConversionOutcome& outcome = job.Outcome();
    const int32_t named =
        outcome.Status == TConversionStatus::EntryRejected ? outcome.Entry : job.FailedEntry();
    return named < int32_t(images.size()) ? named : -1;
}

namespace {

// A name from the list or the command line, as the user typed it.
QString ShownName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

QString TExportRun::Cause() const {
    const TConversionOutcome& outcome = job.Outcome();
    if (outcome.Written() || outcome.Status == TConversionStatus::Cancelled ||
        outcome.Reason == TConversionReason::None) {
        return {};
    }
    const QString why = ReasonText(outcome);
    // An entry without a name is called by its place in the list, counted from 1.
    const QString name = outcome.Entry < 0      ? outputPath
                         : outcome.Name.empty() ? tr("Entry %1").arg(outcome.Entry + 1)
                                                : ShownName(outcome.Name);
    return name + QStringLiteral(": ") + why;
}

QString TExportRun::OutcomeText() const {
    QString text = StatusLine();
    const QString cause = Cause();
    if (!cause.isEmpty()) {
        text += QLatin1Char(' ') + cause;
    }
    const qsizetype warnings = Warnings().size();
    if (warnings == 1) {
        text += tr(" (1 warning)");
    } else if (warnings > 1) {
        text += tr(" (%n warnings)", nullptr, int(warnings));
    }
    return text;
}

QStringList TExportRun::Warnings() const {
    QStringList lines;
    for (const TEntryWarning& warning : job.Outcome().Warnings) {
        // A picture without an orientation stands as stored by EXIF's own rule: most
        // scanners write none, and a line for each of their pages would bury what matters.
        if (warning.Warning == TPdfWarning::NoOrientation) {
            continue;
        }
        const QString name = warning.Entry >= 0 && size_t(warning.Entry) < images.size()
                                 ? ShownName(images[size_t(warning.Entry)])
                                 : outputPath;
        lines.append(name + QStringLiteral(": ") + WarningText(warning.Warning));
    }
    return lines;
}
