// FileDialogs.h - open and save dialogs that keep their settings and last file name.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Runs `dialog` modally; the chosen files as full paths, or nothing when cancelled.
std::optional<QStringList> RunFileDialogModal(QFileDialog& dialog);

// One file dialog of a window. It lives as long as the window, so FileName carries over
// from one use to the next: a confirmed Execute stores the first chosen path there, and
// the next showing offers it again.
class TFileDialog {
  public:
    enum class TKind { Open, Save };

    TFileDialog(QWidget* owner, TKind kind) : owner(owner), kind(kind) {}

    QString Title;
    QString Filter;     // "display text|patterns" pairs, e.g. "Text Files *.txt|*.txt"
    QString DefaultExt; // appended by the dialog to a name typed without extension
    QString FileName;   // offered when the dialog opens; the first chosen file afterwards
    bool AllowMultiSelect = false;
    bool FileMustExist = false;   // open only: every chosen file must exist
    bool OverwritePrompt = false; // save only: ask before replacing a file
    bool ForceShowHidden = false; // list hidden files too
    QStringList Files;            // after a confirmed Execute: every chosen file

    // Shows the dialog modally. True when the user confirmed; FileName and Files then hold
    // the answer. False when the user cancelled or the dialog failed; nothing changes.
    bool Execute();

    // Applies the settings above to a Qt file dialog (Execute does this before showing it).
    void Configure(QFileDialog& dialog) const;

    // Runs the configured dialog; tests substitute an answer so that nothing blocks.
    std::function<std::optional<QStringList>(QFileDialog&)> runFileDialog = RunFileDialogModal;

  private:
    QWidget* owner;
    TKind kind;
};
