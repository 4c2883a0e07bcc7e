// FileDialogs.cpp - open and save dialogs that keep their settings and last file name.
#include "window/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "JPEG Files *.jpeg, *.jpg|*.jpg;*.jpeg" becomes "JPEG Files *.jpeg, *.jpg (*.jpg *.jpeg)":
//
//   | display text | "|" | patterns, ";"-separated | "|" | display text | ...
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        result.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}

} // namespace

std::optional<QStringList> RunFileDialogModal(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

void TFileDialog::Configure(QFileDialog& dialog) const {
    // Qt's own dialog, so that every setting below is honoured on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(Title);
    dialog.setNameFilters(NameFilters(Filter));
    dialog.setDefaultSuffix(DefaultExt);
    if (kind == TKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (AllowMultiSelect) {
            dialog.setFileMode(QFileDialog::ExistingFiles);
        } else {
            dialog.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
    }
    if (ForceShowHidden) {
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    }
    if (!FileName.isEmpty()) {
        const QFileInfo offered(FileName);
        if (offered.isAbsolute()) {
            dialog.setDirectory(offered.absolutePath());
        }
        dialog.selectFile(offered.fileName());
    }
}

bool TFileDialog::Execute() {
    QFileDialog dialog(owner);
    Configure(dialog);
    const std::optional<QStringList> chosen = runFileDialog(dialog);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    Files = *chosen;
    FileName = Files.first();
    return true;
}
