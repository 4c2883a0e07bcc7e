// WindowParts.h - the main window's widgets and commands as tests reach them: by their
// object names, the way a user or a screen reader finds them, not through the window's
// members.
#pragma once

#include "list/ImageListView.h"
#include "window/Controls.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

struct TWindowParts {
    QFrame* commandPanel = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* removeButton = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* clearButton = nullptr;
    QToolButton* saveListButton = nullptr;
    QToolButton* loadListButton = nullptr;
    QToolButton* aboutButton = nullptr;
    QToolButton* exitButton = nullptr;
    TPanel* previewPanel = nullptr;
    TImage* previewImage = nullptr;
    QFrame* listPanel = nullptr;
    TImageListView* imageList = nullptr;
    QStatusBar* statusBar = nullptr;
    TStatusText* statusText = nullptr;
    QAction* addAction = nullptr;
    QAction* removeAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* clearAction = nullptr;
    QAction* saveListAction = nullptr;
    QAction* loadListAction = nullptr;
    QAction* exportOptionsAction = nullptr;
    QAction* moveUpAction = nullptr;
    QAction* moveDownAction = nullptr;
    QAction* moveToTopAction = nullptr;
    QAction* moveToBottomAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* quitAction = nullptr;
    QMenu* contextMenu = nullptr;
    TBalloonHint* balloonHints = nullptr;
    QWidget* progressBox = nullptr;
    QLabel* progressText = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* cancelJobButton = nullptr;
    QPushButton* openPdfButton = nullptr;
    QPushButton* showFolderButton = nullptr;
    QLabel* pageOptionsLabel = nullptr;
    QLabel* hoverPicture = nullptr;
};

// Finds every part of `window`; a part that is missing fails the calling test.
inline TWindowParts FindParts(QWidget* window) {
    TWindowParts parts;
    bool complete = true;
    const auto find = [&](auto*& part, const char* name) {
        using TPart = std::remove_pointer_t<std::remove_reference_t<decltype(part)>>;
        part = window->findChild<TPart*>(QString::fromLatin1(name));
        if (part == nullptr) {
            qWarning("The main window has no part named %s", name);
            complete = false;
        }
    };
#define PAGELARK_FIND(part) find(parts.part, #part)
    PAGELARK_FIND(commandPanel);
    PAGELARK_FIND(addButton);
    PAGELARK_FIND(removeButton);
    PAGELARK_FIND(exportButton);
    PAGELARK_FIND(clearButton);
    PAGELARK_FIND(saveListButton);
    PAGELARK_FIND(loadListButton);
    PAGELARK_FIND(aboutButton);
    PAGELARK_FIND(exitButton);
    PAGELARK_FIND(previewPanel);
    PAGELARK_FIND(previewImage);
    PAGELARK_FIND(listPanel);
    PAGELARK_FIND(imageList);
    PAGELARK_FIND(statusBar);
    PAGELARK_FIND(statusText);
    PAGELARK_FIND(addAction);
    PAGELARK_FIND(removeAction);
    PAGELARK_FIND(exportAction);
    PAGELARK_FIND(clearAction);
    PAGELARK_FIND(saveListAction);
    PAGELARK_FIND(loadListAction);
    PAGELARK_FIND(exportOptionsAction);
    PAGELARK_FIND(moveUpAction);
    PAGELARK_FIND(moveDownAction);
    PAGELARK_FIND(moveToTopAction);
    PAGELARK_FIND(moveToBottomAction);
    PAGELARK_FIND(undoAction);
    PAGELARK_FIND(redoAction);
    PAGELARK_FIND(aboutAction);
    PAGELARK_FIND(quitAction);
    PAGELARK_FIND(contextMenu);
    PAGELARK_FIND(balloonHints);
    PAGELARK_FIND(progressBox);
    PAGELARK_FIND(progressText);
    PAGELARK_FIND(progressBar);
    PAGELARK_FIND(cancelJobButton);
    PAGELARK_FIND(openPdfButton);
    PAGELARK_FIND(showFolderButton);
    PAGELARK_FIND(pageOptionsLabel);
    PAGELARK_FIND(hoverPicture);
#undef PAGELARK_FIND
    if (!complete) {
        qFatal("The main window's parts are incomplete");
    }
    return parts;
}
