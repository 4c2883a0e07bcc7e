// ProgressBox.cpp - a running job's progress: what it does, a bar and a Cancel button.
#include "export/ProgressBox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>

namespace {

constexpr int StatusBarBarHeight = 13; // a list row's height
constexpr int WindowBarWidth = 300;    // the least width of the bar in a window of its own

} // namespace

// Both shapes get the same three controls, all children of the box, so Qt deletes them with it.
// Only the layout and the bar's look depend on `shape`.
TProgressBox::TProgressBox(TProgressShape shape, QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Progress"));
    progressText = new QLabel(this);
    progressText->setObjectName(QStringLiteral("progressText"));
    progressText->setAccessibleName(tr("Progress text"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(tr("Progress bar"));
    cancelJobButton = new QPushButton(tr("Cancel"), this);
    cancelJobButton->setObjectName(QStringLiteral("cancelJobButton"));
    cancelJobButton->setAccessibleName(tr("Cancel"));
    connect(cancelJobButton, &QPushButton::clicked, this, &TProgressBox::CancelClicked);

    if (shape == TProgressShape::StatusBarRow) {
        progressBar->setTextVisible(false);
        progressBar->setMaximumHeight(StatusBarBarHeight);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(progressText);
        layout->addWidget(progressBar);
        layout->addWidget(cancelJobButton);
        // A widget holds one layout; going on from here would try to give the box a second one,
        // which Qt refuses.
        return;
    }
    // The window's own layout gives the margins.
    progressBar->setMinimumWidth(WindowBarWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progressText);
    layout->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelJobButton);
    layout->addLayout(buttons);
}

void TProgressBox::ShowSteps(const QString& text, int done, int total) {
    // The range goes first, because QProgressBar ignores a value outside its current range: after
    // a job of 10 steps, 40 of 100 would be dropped if it were set before the range.
    progressBar->setRange(0, total);
    progressBar->setValue(done);
    progressText->setText(text);
}

void TProgressBox::ShowBytes(const QString& text, int64_t done, int64_t total) {
    // The added 1 keeps the range above 0 while the total is still 0; Qt shows a range of 0 to 0
    // as a busy bar. A total of 5,000 bytes gives 4 + 1 = 5 steps.
    const int kibTotal = int(std::min<int64_t>(total / 1024 + 1, INT_MAX));
    ShowSteps(text, int(std::min<int64_t>(done / 1024, kibTotal)), kibTotal);
}

void TProgressBox::EnableCancel(bool enabled) {
    cancelJobButton->setEnabled(enabled);
}

QWidget* TProgressBox::CancelButton() const {
    return cancelJobButton;
}
