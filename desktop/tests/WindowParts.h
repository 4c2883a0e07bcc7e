// WindowParts.h - the main window's widgets and commands as tests reach them: by their
// object names, the way a user or a screen reader finds them, not through the window's
// members; and the bench every window test starts from.
#pragma once

#include "app/Application.h"
#include "list/ImageListView.h"
#include "window/About.h"
#include "window/Controls.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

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

// Answers a file dialog with `files`, or cancels it when empty; remembers its title in
// `title` when given.
inline std::function<std::optional<QStringList>(QFileDialog&)> Answer(const QStringList& files,
                                                                      QString* title = nullptr) {
    return [files, title](QFileDialog& dialog) -> std::optional<QStringList> {
        if (title != nullptr) {
            *title = dialog.windowTitle();
        }
        if (files.isEmpty()) {
            return std::nullopt;
        }
        return files;
    };
}

// A JPEG of one colour, written by Qt's encoder (3 components, or 1 for grey).
inline void WriteJpeg(const QString& path, QSize size = {8, 8}, QColor colour = Qt::darkCyan,
                      bool grey = false) {
    QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

// What the application's error box was asked to show.
struct TErrorBoxText {
    QString caption;
    QString text;
};

// Where a window test starts: a temporary folder that also holds the kept settings (so every
// window starts with the defaults), the error box's texts recorded instead of shown, and a
// main window as plkw shows it, with its About box, exposed, its parts found. A test class
// derives from it, calls OpenWindow from init() and CloseWindow from cleanup().
class TWindowBench {
  protected:
    void OpenWindow() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->filePath("config"));
        errors.clear();
        TApplication::Instance()->ShowErrorBox = [this](const QString& caption,
                                                        const QString& text) {
            errors.append({caption, text});
        };
        form = std::make_unique<TMainWindow>();
        ui = FindParts(form.get());
        AboutBox = new TAboutBox(form.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Closes the window and removes the folder; no window may be left.
    void CloseWindow() {
        form.reset();
        AboutBox = nullptr;
        dir.reset();
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    QByteArray Path(const char* name) const { return QFile::encodeName(dir->filePath(name)); }
    void SetEntries(const QByteArrayList& entries) { ui.imageList->Model().SetStrings(entries); }
    QByteArrayList Entries() const { return ui.imageList->Model().StringList(); }
    // Until the running job (export, list save or load) has ended.
    void WaitForJob() { QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainWindow> form;
    TWindowParts ui;
    QList<TErrorBoxText> errors;
};
