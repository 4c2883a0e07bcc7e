// ProgressBox.h - a running job's progress: what it does, a bar and a Cancel button.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// What a job's progress looks like where it is shown.
enum class TProgressShape {
    // In a status bar: the text, a bar without its percentage as high as a list row, and
    // Cancel, side by side with no margins.
    StatusBarRow,
    // In a window of its own: the text, a bar at least 300 pixels wide with its percentage,
    // and Cancel at the right, one above the other.
    WindowColumn,
};

// The progress of one job at a time: "progressText" (what the job does, "Page k of N"),
// "progressBar" and "cancelJobButton" ("Cancel"), each with its accessible name. The box
// only shows; the caller decides when it is visible and what Cancel does.
class TProgressBox : public QWidget {
    Q_OBJECT
  public:
    TProgressBox(TProgressShape shape, QWidget* parent);

    // `text`, and `done` of `total` steps on the bar.
    void ShowSteps(const QString& text, int done, int total);
    // `text`, and `done` of `total` bytes on the bar, counted in KiB so that any size fits
    // the bar's range.
    void ShowBytes(const QString& text, int64_t done, int64_t total);
    // Cancel is turned off once it has been used, until the next job.
    void EnableCancel(bool enabled);
    // The one control that takes the focus, for the tab order of the window around it.
    QWidget* CancelButton() const;

  signals:
    void CancelClicked();

  private:
    QLabel* progressText;
    QProgressBar* progressBar;
    QPushButton* cancelJobButton;
};
