// MainWindow.h - the main window of plkw: the image list, its commands and the preview.
#pragma once

#include "export/ExportOptions.h"
#include "export/Jobs.h"
#include "list/ImageListView.h"
#include "window/Controls.h"
#include "window/FileDialogs.h"

#include "jpeg2pdf.h"
#include "window/PreviewLoader.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "ui_MainWindow.h"

class TPageView;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// The status text for a result code of CreatePdfFromImages: ResultMessage's line.
QString ExportStatusText(int32_t result, const QString& outputPath);

// The status text after Add: the entry count, then " Image is ready to export" for exactly
// one entry and " Images are ready to export" for any other count.
QString ImageCountText(int count);

// The main window. The image list is imageList's entries, in page order; every command works on
// that one list. Outcomes go to one line of status text; errors that a handler meets end
// it and go to the application's error report.
class TMainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override; // a job still running is stopped and waited for

    Ui::TMainWindow ui; // commandPanel, addButton..loadListButton, previewPanel, previewImage,
                        // listPanel, imageList, statusBar, addAction..loadListAction
    // The list's context menu: addAction, removeAction, exportAction, clearAction, saveListAction,
    // loadListAction, then the moves moveUpAction, moveDownAction, moveToTopAction,
    // moveToBottomAction and undoAction, redoAction (with separators between the groups).
    QMenu* contextMenu;
    QAction* moveUpAction;        // Alt+Up: the selected entries one place up
    QAction* moveDownAction;      // Alt+Down
    QAction* moveToTopAction;     // Alt+Home: to the top, as one block
    QAction* moveToBottomAction;  // Alt+End
    QAction* undoAction;          // Ctrl+Z
    QAction* redoAction;          // Ctrl+Shift+Z
    QAction* exportOptionsAction; // Ctrl+E: "Export options...", after loadListAction
    // The list as pages: the same entries and selection in a grid of pages, shown instead of
    // imageList. Ctrl+1 "Show as list" and Ctrl+2 "Show as pages", at the context menu's end;
    // the choice is kept with the export options.
    TPageView* pageView = nullptr;
    QAction* showListAction = nullptr;
    QAction* showPagesAction = nullptr;
    void ShowPages(bool pages);
    bool PagesShown() const;
    TBalloonHint* balloonHints;
    TFileDialog addDialog;      // Add
    TFileDialog exportDialog;   // Create (export)
    TFileDialog saveListDialog; // Save list
    TFileDialog loadListDialog; // Load list

    QString StatusText() const; // statusBar's simple text

    // Handlers; each button and its context-menu twin run the same one.
    void AddImages();                                     // Add
    void RemoveSelected();                                // Remove
    void StartExport();                                   // Create (export to PDF)
    void PreviewSelected();                               // preview of the entry the user selected
    void CloseWindow();                                   // Exit
    void ClearList();                                     // Clear
    void ShowAbout();                                     // About
    void RemoveFromMenu();                                // Remove, when an entry is selected
    void SaveList();                                      // Save list
    void LoadList();                                      // Load list
    void MoveSelectedEntries(TImageListView::TMove move); // moveUpAction, moveDownAction,
                                                          // moveToTopAction, moveToBottomAction
    void UndoChange();
    void RedoChange();
    // Opens entry `index` in the desktop's default viewer (double-click, Enter).
    void OpenEntry(int index);
    void EditExportOptions();  // the export options dialog; OK keeps the choices
    void OpenExportedPdf();    // the PDF just exported, in the default viewer
    void ShowExportedFolder(); // its folder, in the file manager

    // Opens a file or a folder with the desktop's default application without waiting for
    // it; a failure is ignored. Tests put a recorder in its place.
    std::function<void(const QUrl&)> OpenUrl = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };

    // The export's page options: loaded from the kept settings when the window is created,
    // used by every export, named in the status bar (pageOptionsLabel) while they differ from the
    // defaults; with Upright the previews show pictures as they will stand on the page.
    // Setting them keeps them (SaveExportSettings).
    const TExportSettings& ExportSettings() const { return exportSettings; }
    void SetExportSettings(const TExportSettings& settings);
    QLabel* pageOptionsLabel; // PageOptionsSummary, at the status bar's right end
    // Runs the options dialog modally; true when the user confirmed. Tests answer it.
    std::function<bool(TExportOptionsBox& box)> RunOptionsBox = [](TExportOptionsBox& box) {
        return box.exec() == QDialog::Accepted;
    };

    // Files handed over by another plkw started in the same session: appended, the window
    // raised, and the status text says how many were added (and left out). While a job
    // runs they wait for its end.
    void AddHandedOver(const QList<QByteArray>& paths, int leftOut);

    // Enables the moves while an entry is selected and Undo and Redo while the list's
    // history has a step for them.
    void UpdateEditCommands();

    // Enables Remove, Create, Clear and Save (buttons and menu items) exactly while the list
    // holds an entry.
    void UpdateCommands();

    // Adds `paths` as Add adds the files of its dialog: inserted before entry `index` (-1 or
    // the entry count appends), then the command refresh and the count text; with `leftOut`
    // names that gave no entry, the count text is followed by "; 1 name left out" or
    // "; <n> names left out".
    void AddEntries(const QList<QByteArray>& paths, int index = -1, int leftOut = 0);

    // The preview decodes on a worker: true from a selection until its picture (or error)
    // has arrived.
    bool PreviewBusy() const { return preview.Busy(); }

    // The export, the list save and the list load run as jobs beside the window (Jobs.h).
    // While one runs, the list and its commands are off; after JobProgressDelay the status
    // bar shows its progress and a Cancel button that stops it.
    // The export's writer; tests put a slowed one in its place.
    using TExportFunction = TExportJob::TWriter;
    TExportFunction ExportFunction;
    static constexpr int JobProgressDelay = 500; // milliseconds
    static constexpr int ExportProgressDelay = JobProgressDelay;
    bool Exporting() const { return exportJob.Running(); }
    bool Busy() const { return exportJob.Running() || saveJob.Running() || loadJob.Running(); }
    TExportJob& ExportJob() { return exportJob; }
    TListSaveJob& SaveJob() { return saveJob; }
    TListLoadJob& LoadJob() { return loadJob; }
    // Asked when the window is closed during an export or a list save: true stops it, and
    // the window closes once it has stopped, or at once when it ended while the question
    // was open. A list load is stopped without asking. Tests put their answers in place.
    std::function<bool()> ConfirmCancelExport;
    std::function<bool()> ConfirmCancelSave;
    QWidget* progressBox; // the progress in the status bar: shown late, and only while a job runs
    QProgressBar* progressBar;     // pages written of all pages, or bytes of the list
    QLabel* progressText;          // "Page k of N", "Saving the list", "Loading the list"
    QPushButton* cancelJobButton;  // "Cancel"
    QPushButton* openPdfButton;    // "Open": shown after an export has written its PDF
    QPushButton* showFolderButton; // "Show folder"
    // The picture of the entry under the resting pointer, at up to HoverPictureSize pixels.
    QLabel* hoverPicture;
    static constexpr int HoverPictureSize = 256;
    bool HoverBusy() const { return hoverLoader.Busy(); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetCommandPictures();
    void ConnectHandlers();
    void SetUpDialogs();
    void CreateExportBox();
    void SetStatusText(const QString& text);
    void ShowPreview(const QImage& picture);
    void ClearPreview(); // empties previewImage once the selection it showed is gone
    void SetBusy(bool busy);
    void StartJob(bool started);
    void JobTick();
    void JobEnded();
    void ExportFinished();
    void SaveFinished();
    void LoadFinished();
    void CancelJob();
    void SelectEntry(int index);
    void FilesDropped(const QList<QUrl>& urls, int index);
    void CreateEditCommands();
    void CreatePageView();
    void SetAccessibleNames();
    void ShowHoverPicture(const QImage& picture);
    void HideHoverPicture();

    TExportSettings exportSettings;
    TPreviewLoader preview;
    TPreviewLoader hoverLoader;   // the resting pointer's picture; the latest request wins
    QPoint hoverPoint;            // where the pointer rests, global
    QString exportedPath;         // the PDF that Open and Show folder act on
    QList<QByteArray> handedOver; // waiting for the running job's end
    int handedOverLeftOut = 0;
    TExportJob exportJob;
    TListSaveJob saveJob;
    TListLoadJob loadJob;
    QString savePath; // the list save's target, as the dialog gave it
    QTimer jobTimer;
    QElapsedTimer jobClock;
    QList<bool> enabledBeforeJob; // the list and its commands, while a job runs
    bool closeAfterJob = false;   // the user asked to close; the window closes when the job ends
};
