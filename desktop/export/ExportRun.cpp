// ExportRun.cpp - one export of the image list to a PDF, for the window and plkw --export.
#include "export/ExportRun.h"

#include "ResultMessage.h"
#include "list/ImageFiles.h"

#include <QFile>
#include <algorithm>
#include <utility>

QString ExportStatusText(int32_t result, const QString& outputPath) {
    return QFile::decodeName(QByteArray::fromStdString(
        ResultMessage(result, QFile::encodeName(outputPath).toStdString())));
}

void ConfigurePdfSaveDialog(TFileDialog& dialog) {
    dialog.Title = QStringLiteral("Save as");
    dialog.Filter = QStringLiteral("Acrobat Reader File *.pdf|*.pdf");
    dialog.DefaultExt = QStringLiteral("pdf");
    dialog.FileName = QStringLiteral("Image.pdf");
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
    }
    job.Writer = Writer;
    if (!job.Start(copy, QFile::encodeName(path).toStdString(), options)) {
        return false;
    }
    images = std::move(copy);
    outputPath = path;
    acceptGrey = options.AcceptGrey;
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
    return QStringLiteral("Page %1 of %2").arg(std::min(PagesDone() + 1, count)).arg(count);
}

int32_t TExportRun::NamedEntry() const {
    const int32_t named = job.Result() >= 0 ? job.Result() : job.FailedEntry();
    return named < int32_t(images.size()) ? named : -1;
}

QString TExportRun::OutcomeText() const {
    QString text = ExportStatusText(job.Result(), outputPath);
    const int32_t named = NamedEntry();
    if (named >= 0) {
        const QByteArray entry = QByteArray::fromStdString(images[size_t(named)]);
        text += QStringLiteral(" Entry %1: %2")
                    .arg(named + 1)
                    .arg(QString::fromStdString(EntryRejectionReason(entry, acceptGrey)));
    }
    return text;
}
