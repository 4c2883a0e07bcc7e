// frmMain.h - the main window of plkw: the image list, its commands and the preview.
#pragma once

#include "Controls.h"
#include "FileDialogs.h"
#include "ListBoxOnChangeU.h"

#include "PreviewLoader.h"
#include "jpeg2pdf.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "ui_frmMain.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// The status text for a result code of CreatePdfFromImages: ResultMessage's line.
QString ExportStatusText(int32_t result, const QString& outputPath);

// The status text after Add: the entry count, then " Image is ready to export" for exactly
// one entry and " Images are ready to export" for any other count.
QString ImageCountText(int count);

// The main window. The image list is lst1's entries, in page order; every command works on
// that one list. Outcomes go to one line of status text; errors that a handler meets end
// it and go to the application's error report.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override; // an export still running is stopped and waited for

    Ui::TForm1 ui; // pnl1, btn1..btn8, Panel1, img1, pnl2, lst1, stat1, Add1..Load1
    QMenu* pm1;    // the list's context menu: Add1, Remove1, Create1, Clear1, Save1, Load1
    TBalloonHint* jvblnhnt1;
    TFileDialog dlgOpen1; // Add
    TFileDialog dlgSave1; // Create (export)
    TFileDialog dlgSave2; // Save list
    TFileDialog dlgOpen2; // Load list

    QString StatusText() const; // stat1's simple text

    // Handlers; each button and its context-menu twin run the same one.
    void btn1Click();    // Add
    void btn2Click();    // Remove
    void btn3Click();    // Create (export to PDF)
    void FormCreate();   // runs once, at the end of construction
    void lst1Click();    // preview of the entry the user selected
    void btn4Click();    // Exit
    void btn6Click();    // Clear
    void btn5Click();    // About
    void Remove1Click(); // Remove, when an entry is selected
    void btn7Click();    // Save list
    void btn8Click();    // Load list
    void lst1Change(TListBox* sender);

    // Enables Remove, Create, Clear and Save (buttons and menu items) exactly while the list
    // holds an entry.
    void UpdateCommands();

    // Adds `paths` as Add adds the files of its dialog: inserted before entry `index` (-1 or
    // the entry count appends), then the command refresh and the count text.
    void AddEntries(const QList<QByteArray>& paths, int index = -1);

    // The preview decodes on a worker: true from a selection until its picture (or error)
    // has arrived.
    bool PreviewBusy() const { return preview.Busy(); }

    // The export runs on a worker thread over a copy of the list, with this writer (tests
    // put a slowed one in its place). While it runs, the list and its commands are off;
    // after ExportProgressDelay the status bar shows the progress and a Cancel button.
    using TExportFunction =
        std::function<int32_t(std::span<const std::string> images, const std::string& outputPath,
                              TPdfProgress& progress)>;
    TExportFunction ExportFunction;
    static constexpr int ExportProgressDelay = 500; // milliseconds
    bool Exporting() const { return exportThread.joinable(); }
    // Asked when the window is closed during an export: true cancels the export, and the
    // window closes once it has stopped. Tests put their answer in its place.
    std::function<bool()> ConfirmCancelExport;
    QWidget* ExportBox;      // the progress in the status bar: shown late, and only while exporting
    QProgressBar* ExportBar; // pages written of all pages
    QLabel* ExportPage;      // "Page k of N"
    QPushButton* ExportCancel; // "Cancel"

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the export's worker tells the window, read on the window's thread.
    class TExportProgress final : public TPdfProgress {
      public:
        void PageDone(int32_t done, int32_t count, int64_t, int64_t) override {
            pagesDone = done;
            pageCount = count;
        }
        bool StopRequested() override { return stop; }
        std::atomic<int32_t> pagesDone{0};
        std::atomic<int32_t> pageCount{0};
        std::atomic<bool> stop{false};
    };

    void SetCommandPictures();
    void ConnectHandlers();
    void SetUpDialogs();
    void CreateExportBox();
    void SetStatusText(const QString& text);
    void ShowPreview(const QImage& picture);
    void ClearPreview(); // empties img1 once the selection it showed is gone
    void SetExporting(bool exporting);
    void ExportTick();
    void ExportFinished(int32_t result);
    void CancelExport();
    void FilesDropped(const QList<QUrl>& urls, int index);

    TPreviewLoader preview;
    std::unique_ptr<TExportProgress> exportProgress;
    std::thread exportThread;
    QTimer exportTimer;
    QElapsedTimer exportClock;
    int exportPages = 0;
    bool closeAfterExport = false;
};

// The main window, once created.
extern TForm1* Form1;
