// MainWindow.h - the main window of plkw: the image list, its commands and the preview.
#pragma once

#include "export/ExportOptions.h"
#include "export/ExportRun.h"
#include "export/Jobs.h"
#include "export/ProgressBox.h"
#include "list/ImageListView.h"
#include "window/Controls.h"
#include "window/FileDialogs.h"
#include "window/PreviewLoader.h"

class TPageView;

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "ui_MainWindow.h"

class QLabel;
class QMenu;
class QPushButton;

// The status text after Add: the entry count, then " Image is ready to export" for exactly
// one entry and " Images are ready to export" for any other count.
QString ImageCountText(int count);
// "; 1 Image added" / "; N Images added" and "; 1 name left out" / "; N names left out", in
// the same way.
QString AddedText(int added);
QString LeftOutText(int leftOut);

// Asks the desktop's file manager to show `path` selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus). False when no file manager
// answers within a few seconds, or there is no session bus.
bool ShowInFileManager(const QString& path);

// The main window. The image list is the list view's entries, in page order; every command
// works on that one list. Outcomes go to one line of status text (StatusText), which screen
// readers are told of; errors that a handler meets end it and go to the application's error
// report. Its widgets carry object names for what they are ("addButton", "imageList",
// "statusText", ...); tests find them by those names.
class TMainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override; // a job still running is stopped and waited for

    // What the window asks of the world beyond its own widgets. Each answers as the desktop
    // would; tests put answers and recorders in place, so nothing ever blocks.
    struct TOutside {
        // Runs a file dialog of the window (Add, Create, Save list, Load list; its title
        // says which): the chosen files, or nothing for a cancel.
        std::function<std::optional<QStringList>(QFileDialog&)> RunFileDialog = RunFileDialogModal;
        // Opens a file or a folder with the desktop's default application, without waiting.
        std::function<void(const QUrl&)> OpenUrl = [](const QUrl& url) {
            QDesktopServices::openUrl(url);
        };
        // Shows a file selected in the file manager; false when none answered.
        std::function<bool(const QString& path)> ShowItem = ShowInFileManager;
        // Runs the export options dialog modally; true when the user confirmed.
        std::function<bool(TExportOptionsBox& box)> RunOptionsBox = [](TExportOptionsBox& box) {
            return box.exec() == QDialog::Accepted;
        };
        // Asks a yes-or-no question (No is the default answer); true for Yes.
        std::function<bool(QWidget* window, const QString& question)> Ask;
        // The export's writer: empty for Convert; tests put a slowed or failing one here.
        TExportJob::TWriter ExportWriter;
    };
    TOutside Outside;

    // Adds `paths` as Add adds the files of its dialog: inserted before entry `index` (-1 or
    // the entry count appends), then the count text; with `leftOut` names that gave no
    // entry, the count text is followed by "; 1 name left out" or "; <n> names left out".
    void AddEntries(const QList<QByteArray>& paths, int index = -1, int leftOut = 0);

    // Files handed over by another plkw started in the same session: appended, the window
    // raised, and the status text says how many were added (and left out). While a job
    // runs they wait for its end; the job's outcome then stays in the status text, followed
    // by "; <n> Images added".
    void AddHandedOver(const QList<QByteArray>& paths, int leftOut);

    // The list as pages: the same entries and selection in a grid of pages ("pageView"),
    // shown instead of the list. Ctrl+1 "Show as list" and Ctrl+2 "Show as pages", at the
    // context menu's end; the choice is kept with the export options.
    void ShowPages(bool pages);
    bool PagesShown() const;

    // How many entries the image list holds.
    int EntryCount() const { return ui.imageList->Model().Count(); }

    // The whole status text (the status bar may show it shortened).
    QString StatusText() const { return statusText; }

    // The export's page options: loaded from the kept settings when the window is created,
    // used by every export, named in the status bar (PageOptionsSummary) while they differ
    // from the defaults; with Upright the previews show pictures as they will stand on the
    // page. Setting them keeps them (SaveExportSettings).
    const TExportSettings& ExportSettings() const { return exportSettings; }
    void SetExportSettings(const TExportSettings& settings);

    // The export, the list save and the list load run as jobs beside the window (Jobs.h).
    // While one runs, the status text says what it does, and the list and its commands are
    // off; after JobProgressDelay (Jobs.h) the status bar shows its progress and a Cancel
    // button.
    bool Busy() const { return exportRun.Running() || saveJob.Running() || loadJob.Running(); }
    // The preview decodes on a worker: true from a selection until its picture (or error)
    // has arrived.
    bool PreviewBusy() const { return preview.Busy(); }
    // The resting pointer's picture, at up to HoverPictureSize pixels.
    static constexpr int HoverPictureSize = 256;
    bool HoverBusy() const { return hoverLoader.Busy(); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The commands, one handler for a button and its menu twin.
    void AddImages();
    void RemoveSelected();
    void StartExport();
    void ClearList();
    void SaveList();
    void LoadList();
    void ShowAbout();
    void EditExportOptions();
    void MoveSelectedEntries(TImageListView::TMove move);
    void UndoChange();
    void RedoChange();
    void OpenEntry(int index);    // the entry in the desktop's default viewer
    void OpenExportedPdf();       // the PDF just exported, in the default viewer
    void ShowExportedPdfFolder(); // its folder, with the PDF selected where possible
    void ShowExportWarnings();    // the last export's warnings, "NAME: warning" each
    void PreviewSelected();       // the selected entry's picture in the preview
    void FilesDropped(const QList<QUrl>& urls, int index);

    // Enables each command by name from the window's state: a job running, the entry count,
    // the selection and the list's history.
    void UpdateCommands();

    void CreatePageView();
    void SetCommandPictures();
    void FitButtonsToCaptions();
    void CreateCommands();
    void ConnectHandlers();
    void SetUpDialogs();
    void CreateProgressBox();
    void SetAccessibleNames();
    void SetStatusText(const QString& text);
    void ShowPreview(const QImage& picture);
    void ShowPreviewFailure(std::exception_ptr error);
    void ClearPreview(); // empties the preview once the selection it showed is gone
    void StartJob(bool started, const QString& doing);
    void JobTick();
    void JobEnded();
    void ExportFinished();
    void SaveFinished();
    void LoadFinished();
    void CancelJob();
    void SelectEntry(int index);
    void ShowHoverPicture(const QImage& picture);
    void HideHoverPicture();

    Ui::TMainWindow ui;
    QMenu* contextMenu; // the list's commands, then the moves, then Undo and Redo
    QAction* moveUpAction;
    QAction* moveDownAction;
    QAction* moveToTopAction;
    QAction* moveToBottomAction;
    QAction* undoAction;
    QAction* redoAction;
    QAction* exportOptionsAction;
    QAction* aboutAction; // F1
    QAction* quitAction;  // Ctrl+Q
    TPageView* pageView = nullptr;
    QAction* showListAction = nullptr;
    QAction* showPagesAction = nullptr;
    TBalloonHint* balloonHints;
    TStatusText* statusLine;  // the status text, shortened to fit
    QLabel* pageOptionsLabel; // PageOptionsSummary, at the status bar's right end
    // A job's progress: shown late, and only while a job runs.
    TProgressBox* progressBox;
    QPushButton* openPdfButton;    // shown after an export has written its PDF
    QPushButton* showFolderButton; // "Show folder"
    QPushButton* warningsButton;   // "Warnings": shown after an export that warned
    QStringList exportWarnings;    // that export's warnings, as the list shows them
    QLabel* hoverPicture;
    TFileDialog addDialog;
    TFileDialog exportDialog;
    TFileDialog saveListDialog;
    TFileDialog loadListDialog;

    QString statusText;
    QString statusBeforeJob;
    TExportSettings exportSettings;
    TPreviewLoader preview;
    TPreviewLoader hoverLoader;   // the resting pointer's picture; the latest request wins
    QPoint hoverPoint;            // where the pointer rests, global
    QString exportedPath;         // the PDF that Open and Show folder act on
    QList<QByteArray> handedOver; // waiting for the running job's end
    int handedOverLeftOut = 0;
    TExportRun exportRun;
    TListSaveJob saveJob;
    TListLoadJob loadJob;
    QString savePath; // the list save's target, as the dialog gave it
    QTimer jobTimer;
    QElapsedTimer jobClock;
    QPointer<QWidget> focusBeforeJob; // the control that started the job gets the focus back
    bool closeAfterJob = false; // the user asked to close; the window closes when the job ends
};
