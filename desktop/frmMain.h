// frmMain.h - the main window of plkw: the image list, its commands and the preview.
#pragma once

#include "Controls.h"
#include "FileDialogs.h"
#include "ListBoxOnChangeU.h"

#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui_frmMain.h"

class QMenu;

// The status text for a result code of CreatePdfFromImages, tested -3, -2, -1, then the rest:
//   -3 "Unexpected error !"   -2 "Done, PDF saved as: " + outputPath
//   -1 "Can not write to output file !"   any other "Problem inserting the image !"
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

  private:
    void SetStatusText(const QString& text);
};

// The main window, once created.
extern TForm1* Form1;
