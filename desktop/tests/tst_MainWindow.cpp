// tst_MainWindow.cpp - the main window: start state, commands, preview, export, list file,
// About and the application's error report.
#include "window/MainWindow.h"

#include "JpegTestCodec.h"
#include "WindowParts.h"

#include "app/Application.h"
#include "app/PlatformError.h"
#include "app/StartUp.h"
#include "list/ImageListFile.h"
#include "window/About.h"

#include <QAccessible>
#include <QBitmap>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h gives the message codes as an enum.
#include <jerror.h>

namespace {

// A JPEG of one colour, written by Qt's encoder (3 components, or 1 for grey).
// `jpeg` with an EXIF block after its start whose Orientation (a SHORT, big-endian) is
// `orientation`, written as it is: 9 and 256 are no orientation EXIF defines.
QByteArray WithOrientation(const QByteArray& jpeg, quint16 orientation) {
    // The explicit length of 24 is needed because the literal holds NUL bytes: built from a plain
    // char pointer, the array would end at the first one, right after "Exif". The literal stops
    // just before the orientation value, which the next lines add.
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    // The high byte goes first, as the big-endian block requires: 9 becomes 00 09, and 256 becomes
    // 01 00.
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray(2, '\0'); // the value's unused half
    exif += QByteArray(4, '\0'); // no next IFD
    // A segment's length counts its own two bytes but not the marker. The block is 24 + 2 + 2 + 4
    // = 32 bytes long, so 34 is written, and the whole insertion takes 36 bytes.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    // The first two bytes of a JPEG are its start marker, and the EXIF segment has to follow it
    // directly. Everything after the marker is copied unchanged, so the picture data and its size
    // stay those of `jpeg`.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// Through stdio, so that names that are not UTF-8 keep their bytes.
void WriteFile(const QByteArray& path, const QByteArray& bytes) {
    // QVERIFY and QCOMPARE leave just this helper when they fail. The calling test is marked as
    // failed but runs on, so its later checks may fail as a consequence.
    FILE* file = std::fopen(path.constData(), "wb");
    QVERIFY(file != nullptr);
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    // The file is closed before the byte count is checked, so a short write does not leave it
    // open. Stdio may hold bytes back until the close, which is why the result of fclose is
    // checked too.
    QCOMPARE(std::fclose(file), 0);
    QCOMPARE(written, size_t(bytes.size()));
}

// A 4-component JPEG in the inverted Adobe form; `stored` are the bytes of every pixel.
void WriteCmykJpeg(const QByteArray& path, QSize size, std::array<JSAMPLE, 4> stored) {
    // The encoder fetches its input row by row through the callback. The row number is ignored, so
    // the picture is one flat colour.
    const std::vector<uint8_t> bytes =
        testcodec::Encode({.width = size.width(),
                           .height = size.height(),
                           .components = 4, // CMYK input: CMYK output with an Adobe marker
                           .quality = 75,
                           .rows = [&](int, uint8_t* row) {
                               // A row holds four samples per pixel, so 64 pixels are 256 bytes,
                               // and x % 4 repeats the four stored values across them.
                               for (size_t x = 0; x < size_t(size.width()) * 4; ++x) {
                                   row[x] = stored[x % 4];
                               }
                           }});
    WriteFile(path,
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// A small JPEG of 16 x 16 pixels whose frame header declares `declared` instead.
QByteArray JpegDeclaring(QSize declared, bool progressive, bool fullChroma = false) {
    // The compressed data covers only 16 x 16 mid-grey pixels, so the file stays tiny whatever
    // size is declared later. Tests use this to check that a picture is judged by its declared
    // size.
    const std::vector<uint8_t> encoded =
        testcodec::Encode({.width = 16,
                           .height = 16,
                           .components = 3,
                           .progressive = progressive,
                           .quality = 75,
                           .fullChroma = fullChroma,
                           .rows = [](int, uint8_t* row) { std::fill_n(row, 16 * 3, 128); }});
    QByteArray bytes(reinterpret_cast<const char*>(encoded.data()), qsizetype(encoded.size()));
    // The frame header: FFC0 or FFC2, length (2), precision (1), height (2), width (2).
    const qsizetype frame = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
    // Without a frame header there is nothing to patch. Callers see the empty result and must
    // check for it, because an empty file would lead to a different error from the one they test.
    if (frame < 0) {
        return {};
    }
    // The height starts 2 + 2 + 1 = 5 bytes after the start of the marker, and the width follows
    // at 7. Both are big-endian 16-bit numbers: 8000 is 0x1F40 and is written as 1F 40, and 65535
    // is the largest value that fits.
    bytes[frame + 5] = char(declared.height() >> 8);
    bytes[frame + 6] = char(declared.height() & 0xff);
    bytes[frame + 7] = char(declared.width() >> 8);
    bytes[frame + 8] = char(declared.width() & 0xff);
    return bytes;
}

// Reads the whole file in one go. A file that cannot be opened gives a marker text and not an
// empty array, so a comparison with an empty file's content still fails when the file does not
// exist.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// The page sizes that poppler's pdfinfo reads from a PDF, "w x h" each, in page order.
QStringList PdfPageSizes(const QString& path) {
    QProcess pdfinfo;
    // With a page range, pdfinfo prints one "Page N size:" line per page. Without it there is a
    // single "Page size:" line, which the pattern below does not match. Documents of up to 1000
    // pages are covered.
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1000"), path});
    // A tool that cannot start, hangs or reports an error gives a one-line marker. It equals no
    // expected list of sizes, so the calling test fails with a readable reason.
    if (!pdfinfo.waitForFinished() || pdfinfo.exitCode() != 0) {
        return {QStringLiteral("<pdfinfo failed>")};
    }
    QStringList sizes;
    // The multiline option lets ^ match at the start of each output line and not just at the start
    // of the text. The two captures are width and height in points, kept as printed, so a 40 x 30
    // page is compared as the text "40 x 30".
    const QRegularExpression pageSize(QStringLiteral("^Page +\\d+ size: +(\\S+) x (\\S+) pts"),
                                      QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match :
         pageSize.globalMatch(QString::fromUtf8(pdfinfo.readAllStandardOutput()))) {
        sizes.append(match.captured(1) + QStringLiteral(" x ") + match.captured(2));
    }
    return sizes;
}

} // namespace

// Qt Test runs the private slots one after another and calls a slot once per row when a slot of
// the same name with _data exists. init and cleanup surround each run, so every row starts with a
// newly opened window and no test can rely on the state another one left. Helpers belong in the
// plain private section, or they would be run as tests.
class tst_MainWindow : public QObject, private TWindowBench {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void StartState();
    void LayoutAtDefaultSizeAndResized();
    void PicturesOnEveryCommand();
    void HintsOnExactlyTheListedControls();
    void BalloonHasAPointer();
    void Commands_data();
    void Commands();
    void FileDialogSettings();
    void AddDialogRemembersFirstFile();
    void PreviewShowsSelectedPicture_data();
    void PreviewShowsSelectedPicture();
    void PreviewErrors_data();
    void PreviewErrors();
    void PreviewSaysWhyAPictureIsTooLarge_data();
    void PreviewSaysWhyAPictureIsTooLarge();
    void PreviewDecodesAtTheSizeThePanelNeeds_data();
    void PreviewDecodesAtTheSizeThePanelNeeds();
    void PreviewShowsOnlyTheLatestSelection();
    void PreviewClearedByRemoveClearAndLoad();
    void DragReordersTheImageList();
    void ErrorReportText_data();
    void ErrorReportText();
    void ErrorInsideEventIsReported();
    void ExportStatusTexts_data();
    void ExportStatusTexts();
    void Export_data();
    void Export();
    void ExportWarningsAreCountedAndListed();
    void FailedExportKeepsThePreviousDocument();
    void ExportCancelledChangesNothing();
    void ExportDialogRemembersPath();
    void LongExportKeepsTheWindowAlive();
    void CancelStopsTheExport();
    void ClosingDuringExportAsksFirst();
    void CloseQuestionAnsweredAfterTheExportEnded_data();
    void CloseQuestionAnsweredAfterTheExportEnded();
    void SaveListRefusals();
    void DroppedFilesAreInsertedWhereDropped_data();
    void DroppedFilesAreInsertedWhereDropped();
    void FileDragScrollsTheList();
    void DropsWithoutLocalFilesAreRefused();
    void StartsWithTheFilesOfTheCommandLine();
    void CommandLineOptions_data();
    void CommandLineOptions();
    void HelpAndVersionPrintAndExit();
    void ListShowsEveryEntryVisibly();
    void SaveList();
    void SaveListErrors();
    void LoadList();
    void LoadListCancelledChangesNothing();
    void LoadListErrorChangesNothing();
    void ListFileRoundTripKeepsBytes();
    void AboutShowsModalBoxAgainAndAgain();
    void ExitClosesTheWindow();
    void KeyboardEditsTheList();
    void EveryControlHasAnAccessibleName();

  private:
    // Finds a child by object name and type. A wrong name ends the whole test run through qFatal
    // with the name printed, so callers can use the result without a null check. Actions are not
    // widgets and need the type given, as in Child<QAction>("showListAction").
    template <typename T = QWidget> T* Child(const char* name) const {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }
    // Shorthand for the window's list widget. Mouse and drag events have to go to its viewport,
    // while key events go to the widget itself.
    TImageListView* List() const { return ui.imageList; }
    // The files are handed over as the answer of the file dialog, so they take the same path as a
    // user's choice. They need not exist.
    void AddThroughDialog(const QStringList& files);
    void ClickEntry(int index);         // and waits for the preview
    QString StartSlowExport(int pages); // the output path
    void DropFiles(const QList<QUrl>& urls, QPoint point, Qt::DropAction* enterAction,
                   bool* entered);
    // The list's drop mark as DropFiles saw it between the move and the drop. A row number means
    // that the drop goes before this entry, -1 that it goes below the last one, and -2 that there
    // is no mark.
    int markDuringDrag = -2;
    // Create, Clear and Save, buttons and menu items (Remove follows the selection): 1 when
    // all six are on, 0 when all are off, -1 when they disagree or an always-on command is off.

    int ListCommands() const;
};

void tst_MainWindow::init() {
    OpenWindow();
}

void tst_MainWindow::cleanup() {
    CloseWindow();
}

// The answer must be set before the click, because the dialog is run while the click is handled.
// It stays in force for later dialogs until a test replaces it.
void tst_MainWindow::AddThroughDialog(const QStringList& files) {
    form->Outside.RunFileDialog = Answer(files);
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
}

// Clicks the middle of the row and then runs the event loop until the preview has settled, because
// pictures are decoded while the window carries on. Tests that want to catch a decode under way
// click by hand and skip this wait.
void tst_MainWindow::ClickEntry(int index) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->RowRect(index).center());
    QTRY_VERIFY(!form->PreviewBusy());
}

// Folds ten states into one number, so that a test can check them with one comparison. The menu
// items are taken by position: 2, 3 and 4 are Create, Clear and Save, while 0 and 5 are Add and
// Load. Moving a menu item means changing these indices.
int tst_MainWindow::ListCommands() const {
    const QList<QAction*> items = ui.contextMenu->actions();
    const bool states[] = {ui.exportButton->isEnabled(),   ui.clearButton->isEnabled(),
                           ui.saveListButton->isEnabled(), items[2]->isEnabled(),
                           items[3]->isEnabled(),          items[4]->isEnabled()};
    const bool alwaysOn = ui.addButton->isEnabled() && ui.loadListButton->isEnabled() &&
                          ui.exitButton->isEnabled() && ui.aboutButton->isEnabled() &&
                          items[0]->isEnabled() && items[5]->isEnabled();
    // Comparing with the first state is enough to find a disagreement among the six. A button and
    // its menu item that drifted apart give -1, which no caller expects.
    for (bool state : states) {
        if (state != states[0] || !alwaysOn) {
            return -1;
        }
    }
    return states[0] ? 1 : 0;
}

// Checks the window as it opens, before any command: texts, the whole context menu, and the path
// the Tab key takes.
void tst_MainWindow::StartState() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Pagelark 1.0"));
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
    QCOMPARE(ListCommands(), 0);
    QCOMPARE(List()->Model().Count(), 0);
    QCOMPARE(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(List()->ContextMenu(), ui.contextMenu);
    QVERIFY(ui.previewImage->Picture().isNull());
    QVERIFY(!AboutBox->isVisible());

    // The context menu's items, in order, with their captions and keys; none has an
    // accelerator. Separators stand between the list's commands, the moves and the history.
    const QStringList names{"addAction",
                            "removeAction",
                            "exportAction",
                            "clearAction",
                            "saveListAction",
                            "loadListAction",
                            "exportOptionsAction",
                            "",
                            "moveUpAction",
                            "moveDownAction",
                            "moveToTopAction",
                            "moveToBottomAction",
                            "",
                            "undoAction",
                            "redoAction",
                            "",
                            "showListAction",
                            "showPagesAction"};
    // This list, the names above and the keys below run in parallel and have 18 entries each. A
    // separator holds its place in all three with an empty string, so one index serves the loop.
    const QStringList captions{"Add...",
                               "Remove",
                               "Create...",
                               "Clear",
                               "Save...",
                               "Load...",
                               "Export options...",
                               "",
                               "Move up",
                               "Move down",
                               "Move to top",
                               "Move to bottom",
                               "",
                               "Undo",
                               "Redo",
                               "",
                               "Show as list",
                               "Show as pages"};
    const QStringList keys{"Ctrl+O", "Del",    "Ctrl+Shift+E", "",         "Ctrl+S",   "Ctrl+L",
                           "Ctrl+E", "",       "Alt+Up",       "Alt+Down", "Alt+Home", "Alt+End",
                           "",       "Ctrl+Z", "Ctrl+Shift+Z", "",         "Ctrl+1",   "Ctrl+2"};
    const QList<QAction*> items = ui.contextMenu->actions();
    QCOMPARE(items.size(), names.size());
    // The order of the checks is deliberate: the separator test comes first, so a shifted menu
    // fails there and not with a confusing caption.
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(items[i]->isSeparator(), names[i].isEmpty());
        QCOMPARE(items[i]->objectName(), names[i]);
        QCOMPARE(items[i]->text(), captions[i]);
        // The portable form spells keys the same way in every language and on every platform,
        // which keeps the expected texts fixed.
        QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), keys[i]);
        QVERIFY(!items[i]->text().contains(u'&'));
    }
    // Nothing to move or undo at the start; the export options are always at hand.
    QVERIFY(items[6]->isEnabled());
    // Positions 8 to 14 are the four moves, a separator, Undo and Redo. The separator at 12 is let
    // through, since the check is about commands.
    for (int i = 8; i <= names.indexOf("redoAction"); ++i) {
        QVERIFY(items[i]->isSeparator() || !items[i]->isEnabled());
    }
    // The list is shown: the pages are one key away.
    QVERIFY(!Child<QAction>("showListAction")->isEnabled() &&
            Child<QAction>("showPagesAction")->isEnabled());
    for (QToolButton* button : ui.commandPanel->findChildren<QToolButton*>()) {
        QVERIFY2(!button->text().contains(u'&'), qPrintable(button->text()));
        // Setting a caption with an ampersand gives a Qt button a shortcut by itself, so both the
        // caption and the shortcut are checked. The keys belong to the menu items, and the same
        // key on two objects would be ambiguous.
        QVERIFY(button->shortcut().isEmpty());
    }

    // Tab follows the order on screen: the buttons left to right, then the list below them,
    // then round to the first button (the status bar's buttons show only after an export).
    SetEntries({"a", "b"});
    List()->SelectIndex(0); // Remove is on with an entry selected
    form->activateWindow();
    // Keyboard focus arrives only once the window system has activated the window, so the test
    // waits for it before it presses Tab.
    ui.addButton->setFocus();
    QTRY_VERIFY(ui.addButton->hasFocus());
    const QStringList order{"removeButton",   "exportButton",   "clearButton",
                            "saveListButton", "loadListButton", "aboutButton",
                            "exitButton",     "imageList",      "addButton"};
    // Positions are mapped to the window, because x() of a button counts from its own parent and
    // would not compare across panels.
    int left = ui.addButton->mapTo(form.get(), QPoint(0, 0)).x();
    for (const QString& name : order) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // ended. A control that wrongly takes the focus shows up under its own name in the
        // comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
        // The list and the final return to the Add button are left out of the left-to-right check:
        // the first lies below the buttons, and the second is the jump back to the start.
        if (name.endsWith("Button") && name != "addButton") {
            const int x = QApplication::focusWidget()->mapTo(form.get(), QPoint(0, 0)).x();
            QVERIFY2(x > left, qPrintable(name));
            left = x;
        }
    }
}

// Pins the pixel layout, first at the size the window opens with and then at two widths. Buttons
// on the left keep their place, those on the right follow the edge, and the list takes the full
// width.
void tst_MainWindow::LayoutAtDefaultSizeAndResized() {
    QCOMPARE(form->size(), QSize(617, 310));
    QCOMPARE(form->minimumWidth(), 617);
    QCOMPARE(form->minimumHeight(), form->minimumSizeHint().height());
    QCOMPARE(ui.commandPanel->height(), 73);
    QCOMPARE(ui.statusBar->height(), 19);
    // QRect::bottom() is the last row inside the rectangle, so a bar that touches the lower edge
    // ends at height - 1.
    QCOMPARE(ui.statusBar->geometry().bottom(), form->height() - 1);
    QCOMPARE(ui.previewPanel->size(), QSize(82, 65));
    QCOMPARE(ui.previewImage->geometry(), QRect(1, 1, 80, 63));
    QCOMPARE(ui.previewPanel->Caption(), QStringLiteral("Image Preview"));
    QCOMPARE(List()->RowHeight(), 13);

    const char* left[] = {"addButton",   "removeButton",   "exportButton",
                          "clearButton", "saveListButton", "loadListButton"};
    for (int width : {617, 900}) {
        form->resize(width, 400);
        // The layout is redone through events after a resize, so they have to run before positions
        // are read.
        QCoreApplication::processEvents();
        QCOMPARE(form->width(), width);
        // Buttons start at 3 and repeat every 66 pixels, 60 for the button and 6 for the gap: 3,
        // 69, 135, 201, 267 and 333. After the loop x is 399, where the preview panel must begin.
        int x = 3;
        for (const char* name : left) {
            const QToolButton* button = Child<QToolButton>(name);
            QCOMPARE(button->size(), QSize(60, 65));
            QCOMPARE(button->iconSize(), QSize(32, 32));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(button->x(), x);
            x += 66;
        }
        QCOMPARE(ui.previewPanel->x(), x);
        QCOMPARE(ui.exitButton->geometry().right(), width - 4); // 3 px margin at the edge
        // right() is the last pixel inside the button. With the next button starting at x, a right
        // edge of x - 7 leaves the pixels x - 6 to x - 1 free, the same gap of 6 as on the left
        // side.
        QCOMPARE(ui.aboutButton->geometry().right(), ui.exitButton->x() - 7);
        QCOMPARE(List()->geometry().width(), width);
        QCOMPARE(ui.listPanel->geometry().bottom() + 1, ui.statusBar->y());
    }
}

// A picture that failed to load gives a null pixmap and no error, so each one is actually asked
// for at the size it is drawn.
void tst_MainWindow::PicturesOnEveryCommand() {
    for (QToolButton* button : ui.commandPanel->findChildren<QToolButton*>()) {
        QVERIFY2(!button->icon().pixmap(32, 32).isNull(), qPrintable(button->objectName()));
    }
    // The first six items are the list commands that also exist as buttons.
    for (QAction* item : ui.contextMenu->actions().first(6)) {
        QVERIFY2(!item->icon().pixmap(32, 32).isNull(), qPrintable(item->objectName()));
    }
    QCOMPARE(
        ui.contextMenu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ui.contextMenu),
        32);
}

// Works in both directions: the count finds a hint on a control that is not in the table, and the
// loop finds a listed control whose hint does not appear or has another text.
void tst_MainWindow::HintsOnExactlyTheListedControls() {
    const std::pair<const char*, const char*> hints[] = {
        {"addButton", "Add JPG images to list"},
        {"removeButton", "Remove selected image from list"},
        {"exportButton", "Export images to PDF"},
        {"clearButton", "Clear all fields"},
        {"saveListButton", "Save images list"},
        {"loadListButton", "Load images list"},
        {"aboutButton", "About Pagelark"},
        {"exitButton", "Exit Pagelark"},
        {"previewImage", "Image preview"},
        {"imageList", "Images list, drag and drop to set order"}};
    // Counts over all child widgets, not over the table, so a newly added tool tip makes the test
    // fail until it is listed here.
    int withHint = 0;
    // The status line's tool tip is its whole text, not a hint.
    ui.statusText->setToolTip({});
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        withHint += widget->toolTip().isEmpty() ? 0 : 1;
    }
    QCOMPARE(withHint, int(std::size(hints)));

    // A hint request shows the control's text in a balloon; the list answers on its surface.
    for (const auto& [name, text] : hints) {
        // A scroll area gets its mouse and help events on the viewport, so the request for the
        // list is sent there although the hint is set on the list.
        QWidget* control = Child(name);
        QWidget* target = control == List() ? List()->viewport() : control;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &help);
        QVERIFY2(ui.balloonHints->Balloon() != nullptr, name);
        QCOMPARE(ui.balloonHints->BalloonText(), QString::fromLatin1(text));
        // The balloon is taken down before the next control is asked. Otherwise the old one would
        // satisfy the check that a balloon is up.
        ui.balloonHints->HideBalloon();
        QCOMPARE(ui.balloonHints->Balloon(), nullptr);
    }
    // The status bar, the panels and the form itself show none.
    for (const char* name : {"statusBar", "commandPanel", "previewPanel"}) {
        QWidget* control = Child(name);
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), control->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(control, &help);
        QVERIFY2(ui.balloonHints->Balloon() == nullptr, name);
    }
    // Menu items carry their hints but do not show them.
    QVERIFY(!ui.contextMenu->toolTipsVisible());
    QCOMPARE(ui.saveListAction->toolTip(), QStringLiteral("Save images list to a text file"));
}

// Checks the balloon by its window mask, which is the shape that shows on screen, and so needs no
// comparison of pictures.
void tst_MainWindow::BalloonHasAPointer() {
    const QPoint target = ui.addButton->mapToGlobal(QPoint(20, 20));
    ui.balloonHints->ShowBalloon(ui.addButton, QStringLiteral("Add JPG images to list"), target);
    QWidget* balloon = ui.balloonHints->Balloon();
    QVERIFY(balloon != nullptr);
    QVERIFY(balloon->windowFlags() & Qt::ToolTip);
    const QRegion shape = balloon->mask();
    const QRect box = balloon->rect();
    QVERIFY(!shape.isEmpty());
    QVERIFY(shape.contains(box.center()));
    // Rounded: the corners are cut away. The stem's tip is the top edge's only pixel run,
    // below and near the mouse pointer.
    QVERIFY(!shape.contains(QPoint(box.right(), box.bottom())));
    QVERIFY(!shape.contains(QPoint(box.right(), 0)));
    QVERIFY(balloon->y() > target.y());
    // Counts the mask's pixels in the top row. One to three mean that the top row holds the narrow
    // tip of the stem. Zero would mean no stem, and a wide run would mean that the box itself
    // starts at the top.
    int topPixels = 0;
    for (int x = 0; x < box.width(); ++x) {
        topPixels += shape.contains(QPoint(x, 0)) ? 1 : 0;
    }
    QVERIFY(topPixels > 0 && topPixels < 4);
    QVERIFY(balloon->width() > 60);
}

// Covers Add, Remove and Clear as a button and as a menu item, with the entries, the status and
// the command states expected afterwards. The paths do not exist, which does not matter for
// editing the list.
void tst_MainWindow::Commands_data() {
    QTest::addColumn<QByteArrayList>("before"); // entries added through Add first
    QTest::addColumn<int>("selected");          // -1: none
    QTest::addColumn<QString>("command");       // a button or a menu item
    QTest::addColumn<QStringList>("answer");    // the Add dialog's answer; empty cancels
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("enabled");

    const QByteArrayList none;
    const QByteArrayList abc{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    QTest::newRow("add one to empty")
        << none << -1 << "addButton" << QStringList{"/p/a.jpg"} << QByteArrayList{"/p/a.jpg"}
        << "1 Image is ready to export" << true;
    QTest::newRow("addAction one to empty")
        << none << -1 << "addAction" << QStringList{"/p/a.jpg"} << QByteArrayList{"/p/a.jpg"}
        << "1 Image is ready to export" << true;
    // A cancelled Add leaves the entries alone but still writes the count to the status line,
    // which is why the row expects "0 Images" and not "Ready".
    QTest::newRow("add cancelled on empty") << none << -1 << "addButton" << QStringList{} << none
                                            << "0 Images are ready to export" << false;
    QTest::newRow("add cancelled on three") << abc << 1 << "addButton" << QStringList{} << abc
                                            << "3 Images are ready to export" << true;
    // The new files go after the existing entry in the order the dialog gave them: b before a, not
    // sorted.
    QTest::newRow("add two after one")
        << QByteArrayList{"/p/z.jpg"} << -1 << "addButton" << QStringList{"/p/b.jpg", "/p/a.jpg"}
        << QByteArrayList{"/p/z.jpg", "/p/b.jpg", "/p/a.jpg"} << "3 Images are ready to export"
        << true;
    // The same file may stand in the list more than once, and a second Add does not merge the two.
    QTest::newRow("add the same file twice")
        << QByteArrayList{"/p/a.jpg"} << -1 << "addAction" << QStringList{"/p/a.jpg"}
        << QByteArrayList{"/p/a.jpg", "/p/a.jpg"} << "2 Images are ready to export" << true;
    QTest::newRow("remove selected")
        << abc << 1 << "removeButton" << QStringList{} << QByteArrayList{"/p/a.jpg", "/p/c.jpg"}
        << "Image removed from list" << true;
    QTest::newRow("removeAction selected")
        << abc << 2 << "removeAction" << QStringList{} << QByteArrayList{"/p/a.jpg", "/p/b.jpg"}
        << "Image removed from list" << true;
    QTest::newRow("remove the only entry")
        << QByteArrayList{"/p/a.jpg"} << 0 << "removeButton" << QStringList{} << none
        << "Image removed from list" << false;
    QTest::newRow("remove with nothing selected") << abc << -1 << "removeButton" << QStringList{}
                                                  << abc << "3 Images are ready to export" << true;
    QTest::newRow("removeAction with nothing selected")
        << abc << -1 << "removeAction" << QStringList{} << abc << "3 Images are ready to export"
        << true;
    QTest::newRow("clear") << abc << 1 << "clearButton" << QStringList{} << none << "Ready"
                           << false;
    QTest::newRow("clearAction") << abc << -1 << "clearAction" << QStringList{} << none << "Ready"
                                 << false;
}

// Fills the list, selects, runs one command by its object name and then compares everything the
// command could have changed.
void tst_MainWindow::Commands() {
    QFETCH(QByteArrayList, before);
    QFETCH(int, selected);
    QFETCH(QString, command);
    QFETCH(QStringList, answer);
    QFETCH(QByteArrayList, after);
    QFETCH(QString, status);
    QFETCH(bool, enabled);

    // The list is filled through Add and not directly, so the status reads "3 Images are ready to
    // export" beforehand. The rows in which Remove does nothing expect just that text to remain.
    if (!before.isEmpty()) {
        QStringList files;
        for (const QByteArray& entry : before) {
            files.append(QFile::decodeName(entry));
        }
        AddThroughDialog(files);
    }
    // An index of -1 stands for no selection.
    List()->SelectIndex(selected);
    // Set after the list is filled, because filling it uses the same hook with its own answer.
    form->Outside.RunFileDialog = Answer(answer);

    // Remove is off while nothing is selected; used anyway, it does nothing.
    const bool on = !(command.startsWith("remove") && selected < 0);
    // The name decides the route: a tool button of that name is clicked, otherwise the menu item
    // is triggered. A disabled button ignores the click and a disabled action ignores trigger(),
    // so the rows without a selection must leave the list alone.
    if (auto* button = form->findChild<QToolButton*>(command)) {
        QCOMPARE(button->isEnabled(), on);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        auto* item = form->findChild<QAction*>(command);
        QVERIFY(item != nullptr);
        QCOMPARE(item->isEnabled(), on);
        item->trigger();
    }

    QCOMPARE(Entries(), after);
    QCOMPARE(form->StatusText(), status);
    QCOMPARE(ListCommands(), enabled ? 1 : 0);
    // Add keeps the selection; after Remove the entry that took the removed one's place is
    // selected (the new last one at the end); Clear leaves none.
    const bool adds = command == "addButton" || command == "addAction";
    const bool removed = after.size() < before.size();
    // The selection stays at its index unless the list became too short. With three entries and
    // entry 2 removed, min(2, 1) gives 1, the new last one. With entry 1 removed it stays 1, now
    // the former third entry. An emptied list gives -1.
    const int next = after.isEmpty() ? -1 : std::min<int>(selected, int(after.size()) - 1);
    QCOMPARE(List()->SelectedIndex(), adds || !removed ? selected : next);
    QVERIFY(errors.isEmpty());
}

// Opens each of the four file dialogs through its button, inspects the dialog the window has
// prepared, and then cancels it.
void tst_MainWindow::FileDialogSettings() {
    // One dialog's expected settings. `confirmOverwrite` is compared just for dialogs that save,
    // and an empty `offered` means that the suggested name is not checked.
    struct TExpected {
        QToolButton* button;
        QString title;
        QString filter;
        QString suffix;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        bool confirmOverwrite;
        bool hidden;
        QString offered;
    };
    // Create and Save are off while the list is empty, so without an entry their clicks would open
    // nothing.
    SetEntries({"/p/a.jpg"});
    const TExpected expected[] = {
        {ui.addButton, "Select images", "Pictures *.jpeg, *.jpg, *.png (*.jpg *.jpeg *.png)", "jpg",
         QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, false, true, ""},
        {ui.exportButton, "Save as", "Acrobat Reader File *.pdf (*.pdf)", "pdf",
         QFileDialog::AcceptSave, QFileDialog::AnyFile, true, false, "Image.pdf"},
        {ui.saveListButton, "Save List as", "Text Files *.txt (*.txt)", "txt",
         QFileDialog::AcceptSave, QFileDialog::AnyFile, true, true, "ImagesList.txt"},
        {ui.loadListButton, "Load images list", "Text Files *.txt (*.txt)", "txt",
         QFileDialog::AcceptOpen, QFileDialog::AnyFile, false, true, ""},
    };
    for (const TExpected& want : expected) {
        bool ran = false;
        // The hook gets the finished dialog instead of the dialog being shown. It returns no
        // value, which stands for Cancel, so the list stays as it is for the next round.
        form->Outside.RunFileDialog = [&](QFileDialog& dialog) -> std::optional<QStringList> {
            ran = true;
            // QCOMPARE and QVERIFY contain a plain return, which does not compile in a lambda that
            // returns a value. The inner lambda returns nothing and so can hold them. A failure
            // leaves just the inner one.
            [&] {
                QCOMPARE(dialog.windowTitle(), want.title);
                QCOMPARE(dialog.nameFilters(), QStringList{want.filter});
                QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
                QCOMPARE(dialog.defaultSuffix(), want.suffix);
                QCOMPARE(dialog.acceptMode(), want.acceptMode);
                QCOMPARE(dialog.fileMode(), want.fileMode);
                if (want.acceptMode == QFileDialog::AcceptSave) {
                    // Qt's option is the negative one, "do not confirm", so it is turned round
                    // before the comparison.
                    QCOMPARE(!dialog.testOption(QFileDialog::DontConfirmOverwrite),
                             want.confirmOverwrite);
                }
                QCOMPARE(bool(dialog.filter() & QDir::Hidden), want.hidden);
                QCOMPARE(dialog.parentWidget(), form.get());
                if (!want.offered.isEmpty()) {
                    QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(), want.offered);
                }
            }();
            return std::nullopt;
        };
        QTest::mouseClick(want.button, Qt::LeftButton);
        // The checks stand inside the hook, so a button that opened no dialog would pass without
        // them. `ran` catches that case.
        QVERIFY2(ran, qPrintable(want.title));
    }
}

// After two files were added in one go, the next Add dialog must open in their folder with the
// first of them preselected, not the last.
void tst_MainWindow::AddDialogRemembersFirstFile() {
    const QString first = dir->filePath("first.jpg");
    WriteJpeg(first, {4, 4}, Qt::red);
    WriteJpeg(dir->filePath("second.jpg"), {4, 4}, Qt::red);
    AddThroughDialog({first, dir->filePath("second.jpg")});
    QString offeredDirectory;
    QStringList offered;
    // The hook just records what it sees. The comparisons come after the click, where a failure
    // ends the test itself.
    form->Outside.RunFileDialog = [&](QFileDialog& dialog) -> std::optional<QStringList> {
        offeredDirectory = dialog.directory().absolutePath();
        offered = dialog.selectedFiles();
        return std::nullopt;
    };
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
    QCOMPARE(offeredDirectory, QDir(dir->path()).absolutePath());
    QCOMPARE(offered, QStringList{first});
}

// One row for each kind of picture the preview has to decode, with the colour a viewer should see.
void tst_MainWindow::PreviewShowsSelectedPicture_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("colour"); // expected at the picture's centre
    QTest::newRow("RGB JPEG") << "rgb" << QColor(0, 160, 0);
    QTest::newRow("CMYK JPEG, inverted Adobe form") << "cmyk" << QColor(255, 0, 0);
    QTest::newRow("grey JPEG") << "grey" << QColor(128, 128, 128);
    QTest::newRow("PNG") << "png" << QColor(0, 0, 255);
    QTest::newRow("name that is not UTF-8") << "latin1" << QColor(0, 160, 0);
}

// Writes one picture in the requested kind, selects it and checks the colour, the placement and
// that no error was reported.
void tst_MainWindow::PreviewShowsSelectedPicture() {
    QFETCH(QString, kind);
    QFETCH(QColor, colour);

    QByteArray path;
    if (kind == "rgb") {
        // The capital extension is on purpose: the file must be recognised in spite of it.
        path = Path("green.JPG");
        WriteJpeg(QFile::decodeName(path), {300, 150}, colour);
    } else if (kind == "cmyk") {
        path = Path("red-cmyk.jpg");
        // In the inverted form 255 means no ink and 0 means full ink. Magenta and yellow together
        // give red, the expected (255, 0, 0). A reader that missed the inversion would show
        // another colour.
        WriteCmykJpeg(path, {64, 64}, {255, 0, 0, 255}); // no ink but full magenta and yellow
    } else if (kind == "grey") {
        path = Path("grey.jpeg");
        WriteJpeg(QFile::decodeName(path), {40, 80}, colour, /*grey=*/true);
    } else if (kind == "png") {
        path = Path("blue.png");
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(QFile::decodeName(path), "PNG"));
    } else {
        // The name holds the single byte FC, which is not valid UTF-8. The picture is therefore
        // encoded in memory and written under the raw bytes of the name.
        path = Path("gr\xfcn.jpg");
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        FILE* file = std::fopen(path.constData(), "wb");
        QVERIFY(file != nullptr);
        QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file),
                 size_t(bytes.size()));
        std::fclose(file);
    }
    // The entry under test is the second one, so the click has to pick the right row and cannot
    // succeed just because the first row is the default.
    SetEntries({"placeholder", path});
    ClickEntry(1);

    QVERIFY(errors.isEmpty());
    const TImage* previewImage = ui.previewImage;
    QVERIFY(!previewImage->Picture().isNull());
    const QColor shown =
        previewImage->Picture().pixelColor(previewImage->Picture().rect().center());
    QVERIFY2(qAbs(shown.red() - colour.red()) < 24 && qAbs(shown.green() - colour.green()) < 24 &&
                 qAbs(shown.blue() - colour.blue()) < 24,
             qPrintable(shown.name()));
    // Fitted into 80 x 63 at the top-left corner, keeping the aspect ratio, enlarged too.
    const QRect drawn = previewImage->PictureRect();
    QCOMPARE(drawn.topLeft(), QPoint(0, 0));
    QVERIFY(drawn.width() == 80 || drawn.height() == 63);
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
}

// One row for each way an entry can fail to give a picture. The extension is judged first: a name
// without one, or with a foreign one, is refused by its extension even when the file exists.
void tst_MainWindow::PreviewErrors_data() {
    QTest::addColumn<QByteArray>("name"); // in the temporary folder; "" is a blank entry
    QTest::addColumn<QString>("setup");   // none, text, empty, folder
    QTest::addColumn<QString>("message"); // %1 is the entry's full path

    QTest::newRow("missing file") << QByteArray("gone.jpg") << "none"
                                  << "Cannot open file \"%1\". No such file or directory.";
    QTest::newRow("blank entry") << QByteArray() << "none"
                                 << "Unknown picture file extension (.)";
    QTest::newRow("no extension") << QByteArray("photo") << "text"
                                  << "Unknown picture file extension (.)";
    // The dot belongs to the folder, so the file has no extension. Searching the whole path for
    // the last dot would wrongly give ".b/photo".
    QTest::newRow("dot in folder name only") << QByteArray("a.b/photo") << "none"
                                             << "Unknown picture file extension (.)";
    QTest::newRow("other extension") << QByteArray("notes.TXT") << "text"
                                     << "Unknown picture file extension (.TXT)";
    // The number comes from the library's own header and is not typed in, because message numbers
    // may differ between builds of the library.
    QTest::newRow("not a JPEG") << QByteArray("fake.jpg") << "text"
                                << QString("JPEG error #%1.").arg(int(JERR_NO_SOI));
    QTest::newRow("empty JPEG") << QByteArray("empty.jpeg") << "empty"
                                << QString("JPEG error #%1.").arg(int(JERR_INPUT_EMPTY));
    QTest::newRow("folder") << QByteArray("folder.jpg") << "folder"
                            << "Cannot open file \"%1\". Is a directory.";
    // PNG errors name the file, while the two JPEG rows above report just the library's message
    // number.
    QTest::newRow("not a PNG") << QByteArray("fake.png") << "text"
                               << "Picture file \"%1\" is not a valid PNG image.";
    // Never opened, so nothing blocks or reads forever.
    QTest::newRow("FIFO") << QByteArray("fifo.jpg") << "fifo"
                          << "Cannot open file \"%1\". No such device or address.";
    QTest::newRow("link to an endless device")
        << QByteArray("zero.jpg") << "zero"
        << "Cannot open file \"%1\". No such device or address.";
}

// A small file that declares a picture beyond the decoding budget: the preview area says
// so, with no error box, and the next picture shows as usual.
void tst_MainWindow::PreviewSaysWhyAPictureIsTooLarge_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("caption");
    // A progressive JPEG needs the coefficients of the whole picture in memory at once. With three
    // full components of two bytes each that is 8000 x 8000 x 3 x 2 = 384,000,000 bytes, even
    // though the panel needs a tiny picture.
    QTest::newRow("progressive 8000 x 8000, full chroma")
        << QSize(8000, 8000) << true << "too large to preview: 8000 x 8000";
    // 65500 is the largest width and height libjpeg accepts, so the header is still valid and the
    // refusal comes from the size alone.
    QTest::newRow("progressive 65500 x 65500")
        << QSize(65500, 65500) << true << "too large to preview: 65500 x 65500";
}

void tst_MainWindow::PreviewSaysWhyAPictureIsTooLarge() {
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    QFETCH(QString, caption);
    const QByteArray good = Path("good.jpg");
    WriteJpeg(QFile::decodeName(good), {30, 20}, Qt::darkGreen);
    const QByteArray huge = Path("huge.jpg");
    const QByteArray bytes = JpegDeclaring(size, progressive, /*fullChroma=*/true);
    // Empty bytes would mean that no frame header was found and patched. The upper bound shows
    // that the refusal cannot come from the size of the file on disk.
    QVERIFY(!bytes.isEmpty() && bytes.size() < 2048);
    WriteFile(huge, bytes);
    SetEntries({good, huge});
    // A good picture is shown first, so that the checks below can tell a cleared preview from one
    // that never held anything.
    ClickEntry(0);
    QVERIFY(!ui.previewImage->Picture().isNull());

    ClickEntry(1);
    QVERIFY(errors.isEmpty());
    // Unlike a file that cannot be read, which leaves the previous picture in place, a picture
    // that is too large clears the area, and the caption explains why.
    QVERIFY(ui.previewImage->Picture().isNull());
    QCOMPARE(ui.previewPanel->Caption(), caption);
    QCOMPARE(ui.previewPanel->accessibleDescription(), caption);
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));

    // Going back to the good picture must bring back the usual caption too, or the explanation
    // would stand beside the wrong picture.
    ClickEntry(0);
    QVERIFY(!ui.previewImage->Picture().isNull());
    QCOMPARE(ui.previewPanel->Caption(), QStringLiteral("Image Preview"));
    QVERIFY(errors.isEmpty());
}

// Selects a good picture and then a bad entry. The error must appear once, and the earlier
// picture, the selection and the status must be as expected afterwards.
void tst_MainWindow::PreviewErrors() {
    QFETCH(QByteArray, name);
    QFETCH(QString, setup);
    QFETCH(QString, message);

    const QByteArray good = Path("good.jpg");
    WriteJpeg(QFile::decodeName(good), {30, 20}, Qt::darkGreen);
    // A blank entry has to stay truly empty. Passing "" to Path would give the temporary folder
    // and test something else.
    const QByteArray entry = name.isEmpty() ? QByteArray() : Path(name.constData());
    if (setup == "text") {
        WriteFile(entry, "just some text\n");
    } else if (setup == "empty") {
        WriteFile(entry, "");
    } else if (setup == "folder") {
        QVERIFY(QDir().mkdir(QFile::decodeName(entry)));
    } else if (setup == "fifo") {
        QCOMPARE(::mkfifo(entry.constData(), 0600), 0);
    } else if (setup == "zero") {
        QVERIFY(QFile::link("/dev/zero", QFile::decodeName(entry)));
    } else if (setup.startsWith("huge")) {
        const QByteArray bytes = JpegDeclaring({65500, 65500}, setup == "huge");
        QVERIFY(bytes.size() < 2048);
        WriteFile(entry, bytes);
    }
    SetEntries({good, entry});
    ClickEntry(0);
    QVERIFY(errors.isEmpty());
    // The cache key identifies an image's content without comparing pixels. If it is unchanged
    // after the failure, the good picture is still the one on show.
    const qint64 shown = ui.previewImage->Picture().cacheKey();

    ClickEntry(1);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].caption, QStringLiteral("Export JPG images to PDF file"));
    // The argument is filled in only where the text has a place for it, because QString::arg
    // prints a warning when it finds no %1.
    QCOMPARE(errors[0].text,
             message.contains("%1") ? message.arg(QFile::decodeName(entry)) : message);
    QCOMPARE(List()->SelectedIndex(), 1);
    QCOMPARE(ui.previewImage->Picture().cacheKey(), shown);
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));

    // The window carries on: the keyboard brings the good entry back.
    List()->setFocus();
    // The count of errors stays at one: moving to the good entry reports nothing, and the bad one
    // is not tried again.
    QTest::keyClick(List(), Qt::Key_Up);
    QCOMPARE(List()->SelectedIndex(), 0);
    QTRY_VERIFY(!form->PreviewBusy());
    QCOMPARE(errors.size(), 1);
}

// The panel is 80 x 63, so twice its size is 160 x 126. 800 x 600 is limited by its width and
// becomes 160 x 120. 600 x 800 is limited by its height: 126 x 600 / 800 = 94.5, cut to 94.
void tst_MainWindow::PreviewDecodesAtTheSizeThePanelNeeds_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("decoded"); // twice the 80 x 63 panel's need, at most
    QTest::newRow("800 x 600: decoded at 2/8, reduced") << QSize(800, 600) << QSize(160, 120);
    // 1/8 of 4000 x 3000 is 500 x 375, still more than needed, so the decoded picture is reduced
    // once more to 160 x 120.
    QTest::newRow("4000 x 3000: decoded at 1/8, reduced") << QSize(4000, 3000) << QSize(160, 120);
    QTest::newRow("600 x 800: height bound") << QSize(600, 800) << QSize(94, 126);
    // A picture below the limit keeps its own size. Enlarging it is left to drawing, so no memory
    // goes into blown-up pixels.
    QTest::newRow("small picture: kept, drawn enlarged") << QSize(40, 30) << QSize(40, 30);
}

// Looks at the size of the stored picture, not of the drawn one, since the aim is to limit what a
// large photo costs.
void tst_MainWindow::PreviewDecodesAtTheSizeThePanelNeeds() {
    QFETCH(QSize, size);
    QFETCH(QSize, decoded);
    const QByteArray path = Path("photo.jpg");
    WriteJpeg(QFile::decodeName(path), size, Qt::darkCyan);
    SetEntries({"placeholder", path});
    ClickEntry(1);
    QVERIFY(errors.isEmpty());
    QCOMPARE(ui.previewImage->Picture().size(), decoded);
}

// Only the latest selection's picture is shown: a slow decode that a newer selection
// overtakes is dropped, however late it ends.
void tst_MainWindow::PreviewShowsOnlyTheLatestSelection() {
    // Twelve large pictures, big enough that decoding takes longer than a key press. Eleven are
    // red and the last one is blue, so one pixel tells whether the right picture came through.
    QByteArrayList entries;
    for (int i = 0; i < 12; ++i) {
        entries.append(Path(QByteArray::number(i).append(".jpg").constData()));
        WriteJpeg(QFile::decodeName(entries.last()), {3000, 2000}, i == 11 ? Qt::blue : Qt::red);
    }
    SetEntries(entries);
    ClickEntry(0);
    // Remembers the first picture, to show below that the key presses did not replace it before
    // the last decode ended.
    const qint64 first = ui.previewImage->Picture().cacheKey();
    // Holding Down: every press selects the next entry long before its picture is decoded;
    // no press waits for a decode.
    List()->setFocus();
    for (int i = 1; i < entries.size(); ++i) {
        QTest::keyClick(List(), Qt::Key_Down);
    }
    QCOMPARE(List()->SelectedIndex(), 11);
    // Right after the eleven presses the preview must still be busy and must still show the first
    // picture. If a press waited for its decode, both checks would fail.
    QVERIFY(form->PreviewBusy());
    QCOMPARE(ui.previewImage->Picture().cacheKey(), first);
    QTRY_VERIFY(!form->PreviewBusy());
    const QColor shown = ui.previewImage->Picture().pixelColor(0, 0);
    QVERIFY2(shown.blue() > 200 && shown.red() < 60, qPrintable(shown.name()));

    // A selection removed while its picture is on the way never shows: the entry that took
    // its place is selected and its picture is the one shown.
    SetEntries({entries[0], entries[11]});
    // A direct click and not ClickEntry, because that helper waits for the picture, and here
    // Remove has to strike while the red one is still being decoded.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->RowRect(0).center());
    ui.removeAction->trigger();
    QCOMPARE(List()->SelectedIndex(), 0);
    // The area is cleared at once, so the removed entry's picture is not left standing while the
    // next one loads.
    QVERIFY(ui.previewImage->Picture().isNull());
    QTRY_VERIFY(!form->PreviewBusy());
    const QColor next = ui.previewImage->Picture().pixelColor(0, 0);
    QVERIFY2(next.blue() > 200 && next.red() < 60, qPrintable(next.name()));
    QVERIFY(errors.isEmpty());
}

// Runs four commands from the same starting point and checks whether the shown picture goes. It
// stays after Add, which keeps the selection, and goes after Load, Remove and Clear.
void tst_MainWindow::PreviewClearedByRemoveClearAndLoad() {
    const QByteArray good = Path("good.jpg");
    WriteJpeg(QFile::decodeName(good), {30, 20}, Qt::darkGreen);
    const QByteArray list = Path("list.txt");
    // Both lines name the same good picture, so a cleared preview after Load cannot be explained
    // by a file that would not open.
    WriteFile(list, good + "\r\n" + good + "\r\n");

    for (const char* command : {"addButton", "loadListButton", "removeButton", "clearButton"}) {
        // Rebuilt in each round, because the previous command has changed the list and possibly
        // cleared the picture.
        SetEntries({good, good});
        ClickEntry(1);
        QVERIFY(!ui.previewImage->Picture().isNull());
        const bool loads = QByteArray(command) == "loadListButton";
        // Load is answered with the list file and Add with a picture, as the dialog of each would
        // return.
        form->Outside.RunFileDialog = Answer({QFile::decodeName(loads ? list : good)});
        QTest::mouseClick(Child<QToolButton>(command), Qt::LeftButton);
        WaitForJob();
        // A loaded list is a new list: the picture of the old one goes.
        const bool cleared = QByteArray(command) != "addButton";
        QCOMPARE(ui.previewImage->Picture().isNull(), cleared);
    }
    QVERIFY(errors.isEmpty());
}

// Drags the entry at row 0 onto row 2 with plain mouse events. A, B, C, D becomes B, C, A, D: the
// entry ends at the index it was dropped on, and those between move up by one.
void tst_MainWindow::DragReordersTheImageList() {
    QByteArrayList paths;
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg"}) {
        paths.append(Path(name));
        WriteJpeg(QFile::decodeName(paths.last()), {8, 8}, Qt::gray);
    }
    AddThroughDialog({QFile::decodeName(paths[0]), QFile::decodeName(paths[1]),
                      QFile::decodeName(paths[2]), QFile::decodeName(paths[3])});
    const QString status = form->StatusText();

    QWidget* viewport = List()->viewport();
    const QPoint from = List()->RowRect(0).center();
    const QPoint to = List()->RowRect(2).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The button is held through a short move and a long one, as in a real drag, and is released
    // at the target. The release does the reordering, so the last position counts.
    QTest::mouseMove(viewport, from + QPoint(0, 5));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    QCOMPARE(Entries(), (QByteArrayList{paths[1], paths[2], paths[0], paths[3]}));
    // The drag leaves nothing selected, although it began with a press on an entry, and it does
    // not touch the status line.
    QCOMPARE(List()->SelectedIndex(), -1);
    QCOMPARE(form->StatusText(), status);
    QCOMPARE(ListCommands(), 1);
    QVERIFY(errors.isEmpty());
}

// The rows lie on both sides of the full stop, character code 0x2E. The parenthesis 0x29, the
// exclamation mark 0x21 and the hyphen 0x2D keep the text as it is. The slash 0x2F, digits,
// letters and non-ASCII letters get a full stop added. An empty message stays empty.
void tst_MainWindow::ErrorReportText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("closing parenthesis") << "extension (.)"
                                         << "extension (.)";
    QTest::newRow("exclamation mark") << "Unexpected error !"
                                      << "Unexpected error !";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("hyphen, below the full stop") << "a-"
                                                 << "a-";
    QTest::newRow("slash, just above it") << "a/"
                                          << "a/.";
    QTest::newRow("digit") << "JPEG error #53"
                           << "JPEG error #53.";
    QTest::newRow("non-ASCII letter")
        << QString::fromUtf8("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9.");
    QTest::newRow("empty") << ""
                           << "";
}

void tst_MainWindow::ErrorReportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The leading :: picks the application's function. Without it the name would mean this test
    // method, which hides it.
    QCOMPARE(::ErrorReportText(message), shown);
}

void tst_MainWindow::ErrorInsideEventIsReported() {
    // An error raised inside event delivery ends there and reaches the error report.
    class TThrowing : public QObject {
      public:
        bool event(QEvent* event) override {
            if (event->type() == QEvent::User) {
                throw EPlatformError("Cannot create file \"x\". Permission denied");
            }
            return QObject::event(event);
        }
    };
    // The receiver throws while Qt delivers the event to it. That sendEvent returns false, and
    // that this test goes on, shows that the exception was caught on the way.
    TThrowing receiver;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].caption, QStringLiteral("Export JPG images to PDF file"));
    QCOMPARE(errors[0].text, QStringLiteral("Cannot create file \"x\". Permission denied."));

    // A handler's error ends the handler only; the window stays usable.
    RunHandler([] { throw std::runtime_error("from a handler"); });
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[1].text, QStringLiteral("from a handler."));
    // A normal command afterwards shows that neither error left the window in a broken state.
    AddThroughDialog({"/p/a.jpg"});
    QCOMPARE(form->StatusText(), QStringLiteral("1 Image is ready to export"));
}

// The status travels as an int, because a test column needs a type that Qt's meta-type system
// knows.
void tst_MainWindow::ExportStatusTexts_data() {
    using S = TConversionStatus;
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("write failed") << int(S::WriteFailed) << "Unexpected error !";
    QTest::newRow("written") << int(S::Written) << "Done, PDF saved as: /out/x.pdf";
    QTest::newRow("output refused") << int(S::OutputRefused) << "Can not write to output file !";
    QTest::newRow("entry rejected") << int(S::EntryRejected) << "Problem inserting the image !";
    QTest::newRow("cancelled") << int(S::Cancelled) << "Export cancelled";
    // 200 names no status and gets the same text as a rejected entry, so an unexpected value still
    // tells the user something.
    QTest::newRow("no such status") << 200 << "Problem inserting the image !";
}

void tst_MainWindow::ExportStatusTexts() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(ExportStatusText(TConversionStatus(status), QStringLiteral("/out/x.pdf")), text);
}

// Entries and targets are given as short keywords that Export turns into paths. Rows that fail
// expect no pages, and for target "file" this also means that no output file may exist.
void tst_MainWindow::Export_data() {
    QTest::addColumn<QStringList>("entries"); // rgb, cmyk, small, missing, blank, folder, latin1,
                                              // text (a text file named .jpg), png (an RGB
                                              // PNG), cut (a PNG cut short)
    QTest::addColumn<QString>("target");      // file, blocked (parent is a file), full (/dev/full),
                                              // entry (rgb.jpg itself)
    QTest::addColumn<QString>("status");      // %1 is the target path, %D the test's folder
    QTest::addColumn<QStringList>("pages");   // page sizes poppler reads; empty: no file
    QTest::addColumn<int>("selected");        // the entry selected afterwards

    // The page sizes are the pixel sizes of the pictures: with the default settings one pixel
    // becomes one point, so 40 x 30 pixels give a 40 x 30 page.
    QTest::newRow("RGB and CMYK") << QStringList{"rgb", "cmyk", "small"} << "file"
                                  << "Done, PDF saved as: %1"
                                  << QStringList{"40 x 30", "16 x 24", "8 x 8"} << 0;
    QTest::newRow("name that is not UTF-8")
        << QStringList{"latin1", "rgb"} << "file"
        << "Done, PDF saved as: %1" << QStringList{"12 x 10", "40 x 30"} << 0;
    // A rejected entry is selected, and the status names it and says why.
    QTest::newRow("missing entry last")
        << QStringList{"rgb", "missing"} << "file"
        << "Problem inserting the image ! %D/missing.jpg: cannot be opened: No such file or "
           "directory"
        << QStringList{} << 1;
    // A blank entry has no name to show, so the message counts it instead, starting at 1.
    QTest::newRow("blank entry first")
        << QStringList{"blank", "rgb"} << "file"
        << "Problem inserting the image ! Entry 1: an empty name" << QStringList{} << 0;
    // Two good pictures surround the folder, so the selection has to land on index 1, the entry
    // that failed, and not on the first or the last.
    QTest::newRow("folder entry") << QStringList{"rgb", "folder", "cmyk"} << "file"
                                  << "Problem inserting the image ! %D/folder: not a regular file"
                                  << QStringList{} << 1;
    QTest::newRow("not a picture")
        << QStringList{"rgb", "cmyk", "text"} << "file"
        << "Problem inserting the image ! %D/text.jpg: not a JPEG or PNG file" << QStringList{}
        << 2;
    QTest::newRow("PNG beside JPEG")
        << QStringList{"rgb", "png", "small"} << "file"
        << "Done, PDF saved as: %1" << QStringList{"40 x 30", "20 x 14", "8 x 8"} << 0;
    QTest::newRow("PNG cut short")
        << QStringList{"png", "cut"} << "file"
        << "Problem inserting the image ! %D/cut.png: a damaged PNG file: it ends before its end "
           "chunk"
        << QStringList{} << 1;
    QTest::newRow("entry locked by another run")
        << QStringList{"rgb", "locked"} << "file"
        << "Problem inserting the image ! %D/locked.jpg: locked by another run" << QStringList{}
        << 1;
    QTest::newRow("target cannot be created")
        << QStringList{"rgb"} << "blocked"
        << "Can not write to output file ! %1: cannot be written: Not a directory" << QStringList{}
        << 0;
    QTest::newRow("target is a folder")
        << QStringList{"rgb"} << "folder"
        << "Can not write to output file ! %1: is a folder" << QStringList{} << 0;
    QTest::newRow("target locked by another run")
        << QStringList{"rgb"} << "locked"
        << "Can not write to output file ! %1: locked by another run" << QStringList{} << 0;
    // With both sides bad, the entry is the one reported. The order in which problems are found is
    // part of what users see, so this row fixes it.
    QTest::newRow("bad entry and bad target")
        << QStringList{"missing"} << "blocked"
        << "Problem inserting the image ! %D/missing.jpg: cannot be opened: No such file or "
           "directory"
        << QStringList{} << 0;
    // /dev/full opens normally and fails at the first write with "no space left", which tests the
    // failure during writing without filling a disk.
    QTest::newRow("writing fails")
        << QStringList{"rgb"} << "full"
        << "Unexpected error ! %1: no space left on the device" << QStringList{} << 0;
    // An easy slip: the target is one of the pictures. Refused, the picture untouched.
    QTest::newRow("target is an entry")
        << QStringList{"small", "rgb"} << "entry"
        << "Can not write to output file ! %1: is one of the pictures" << QStringList{} << 0;
}

// Creates the same set of files for every row, picks the entries and the target by keyword,
// exports through the button and compares the outcome with the row.
void tst_MainWindow::Export() {
    QFETCH(QStringList, entries);
    QFETCH(QString, target);
    QFETCH(QString, status);
    QFETCH(QStringList, pages);
    QFETCH(int, selected);

    WriteJpeg(dir->filePath("rgb.jpg"), {40, 30}, Qt::blue);
    WriteFile(Path("text.jpg"), "plain text");
    WriteCmykJpeg(Path("cmyk.jpg"), {16, 24}, {0, 255, 255, 255});
    WriteJpeg(dir->filePath("small.jpg"), {8, 8}, Qt::yellow);
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    // A plain file used as if it were a folder: creating "blocker/out.pdf" fails with "Not a
    // directory" whatever rights the user has.
    WriteFile(Path("blocker"), "a file, not a folder");
    const QByteArray latin1 = Path("caf\xe9.jpg");
    {
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        WriteFile(latin1, bytes);
    }
    {
        QImage image(20, 14, QImage::Format_RGB888);
        image.fill(Qt::green);
        QVERIFY(image.save(dir->filePath("png.png"), "PNG"));
        const QByteArray png = ReadFile(dir->filePath("png.png"));
        // The closing IEND chunk carries no data and takes 12 bytes: 4 for the length, 4 for the
        // type and 4 for the checksum. Cutting them off leaves complete picture data without its
        // end mark.
        WriteFile(Path("cut.png"), png.left(png.size() - 12)); // no IEND chunk
    }
    QByteArrayList list;
    for (const QString& entry : entries) {
        // Keywords without a rule of their own become NAME.jpg. That includes "missing", for which
        // no file is created, and "locked", whose file is written further down before the export
        // starts.
        list.append(entry == "blank"    ? QByteArray()
                    : entry == "png"    ? Path("png.png")
                    : entry == "cut"    ? Path("cut.png")
                    : entry == "latin1" ? latin1
                    : entry == "folder" ? Path("folder")
                                        : Path((entry + ".jpg").toLatin1().constData()));
    }
    SetEntries(list);
    // Entry 0 is selected before the export. Rows that do not reject an entry therefore expect 0
    // afterwards, the unchanged selection.
    List()->SelectIndex(0);
    // Kept to prove that no row changes the picture, above all the one in which rgb.jpg is itself
    // the target.
    const QByteArray rgbBytes = ReadFile(dir->filePath("rgb.jpg"));
    const QString output = target == "file"      ? dir->filePath("out.pdf")
                           : target == "blocked" ? dir->filePath("blocker/out.pdf")
                           : target == "entry"   ? dir->filePath("rgb.jpg")
                           : target == "folder"  ? dir->filePath("folder")
                           : target == "locked"  ? dir->filePath("held.pdf")
                                                 : QStringLiteral("/dev/full");
    // Another run holds its lock on a picture and on a document it writes (an open file
    // of its own: the lock belongs to that open, not to the process).
    WriteJpeg(dir->filePath("locked.jpg"), {8, 8}, Qt::red);
    // The content is compared after the export, so a writer that emptied the file before it found
    // the lock would be caught.
    WriteFile(Path("held.pdf"), "another run's document");
    std::vector<int> holders;
    // A failed check returns at once, and the guard still closes the files then. Closing also
    // gives the locks up, so later rows are not affected.
    const auto release = qScopeGuard([&holders] {
        for (const int fd : holders) {
            ::close(fd);
        }
    });
    for (const char* held : {"locked.jpg", "held.pdf"}) {
        const int fd = ::open(Path(held).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // Stored before the lock is tried, so the guard closes the file even if locking it fails.
        holders.push_back(fd);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
    }
    form->Outside.RunFileDialog = Answer({output});
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    WaitForJob();

    // Plain replacement is used because %D is not a place holder that QString::arg knows.
    QCOMPARE(form->StatusText(), QString(status).replace("%1", output).replace("%D", dir->path()));
    if (target == "locked") {
        QCOMPARE(ReadFile(dir->filePath("held.pdf")), QByteArray("another run's document"));
    }
    QVERIFY(!ui.progressBox->isVisible());
    if (target == "file") {
        // A successful row must leave a file and a failed one must leave none, not even a partial
        // document.
        QCOMPARE(QFile::exists(output), !pages.isEmpty());
        if (!pages.isEmpty()) {
            QCOMPARE(PdfPageSizes(output), pages);
        }
    }
    QCOMPARE(ReadFile(dir->filePath("rgb.jpg")), rgbBytes);
    // Nothing else changes.
    QCOMPARE(Entries(), list);
    // After a rejected entry this is that entry's index, so the user lands on the picture that has
    // to be dealt with.
    QCOMPARE(List()->SelectedIndex(), selected);
    QCOMPARE(ListCommands(), 1);
    QVERIFY(errors.isEmpty());
}

// After an export that warned, the status says how many warnings, and the Warnings button
// opens a list of them, each as "NAME: warning"; a picture without an orientation warns of
// nothing. The next status takes the button away.
void tst_MainWindow::ExportWarningsAreCountedAndListed() {
    // Turns on upright placing for this test, since the warnings here are about orientation values
    // that cannot be applied. The last export runs with it too and warns of nothing.
    TExportSettings settings;
    settings.Upright = true;
    form->SetExportSettings(settings);
    WriteJpeg(dir->filePath("plain.jpg"), {40, 30}, Qt::blue);
    const QByteArray plain = ReadFile(dir->filePath("plain.jpg"));
    // The two values fail in different ways. 9 is just past the range 1 to 8. 256 is stored as 01
    // 00, so a reader that took a single byte would see 1 or 0 and might miss the problem.
    WriteFile(Path("nine.jpg"), WithOrientation(plain, 9));
    WriteFile(Path("wide.jpg"), WithOrientation(plain, 256));
    SetEntries({Path("nine.jpg"), Path("plain.jpg"), Path("wide.jpg")});
    const QString output = dir->filePath("out.pdf");
    form->Outside.RunFileDialog = Answer({output});
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    WaitForJob();

    QCOMPARE(form->StatusText(), "Done, PDF saved as: " + output + " (2 warnings)");
    // The warned pictures are still exported, and with the same page size as the plain one: they
    // are placed as stored and not dropped.
    QCOMPARE(PdfPageSizes(output), QStringList({"40 x 30", "40 x 30", "40 x 30"}));
    auto* warnings = form->findChild<QPushButton*>(QStringLiteral("warningsButton"));
    QVERIFY(warnings != nullptr);
    QVERIFY(warnings->isVisible());
    QTest::mouseClick(warnings, Qt::LeftButton);
    auto* list = form->findChild<QListWidget*>(QStringLiteral("warningsList"));
    QVERIFY(list != nullptr);
    QTRY_VERIFY(list->isVisible());
    QStringList lines;
    // The list must hold two lines in the order of the entries. The picture between them gave no
    // warning and must not appear.
    for (int k = 0; k < list->count(); ++k) {
        lines.append(list->item(k)->text());
    }
    const QString invalid = QStringLiteral(": invalid EXIF orientation; placed as stored");
    QCOMPARE(lines, QStringList({dir->filePath("nine.jpg") + invalid,
                                 dir->filePath("wide.jpg") + invalid}));

    // An export without warnings: no count, no button.
    SetEntries({Path("plain.jpg")});
    // The dialog answer from the first export still applies, so this run writes over the same
    // document.
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    WaitForJob();
    QCOMPARE(form->StatusText(), "Done, PDF saved as: " + output);
    QVERIFY(!warnings->isVisible());
    QVERIFY(errors.isEmpty());
}

// A write that fails (here at a file-size limit, with SIGXFSZ ignored as plkw does) leaves
// the previous document byte for byte.
void tst_MainWindow::FailedExportKeepsThePreviousDocument() {
    // The picture is listed twice, so that the document is larger than the 2048 bytes allowed
    // below and the write really fails.
    WriteJpeg(dir->filePath("rgb.jpg"), {400, 300}, Qt::blue);
    SetEntries({Path("rgb.jpg"), Path("rgb.jpg")});
    const QString output = dir->filePath("out.pdf");
    WriteFile(QFile::encodeName(output), "%PDF-1.2 the previous document\n");
    form->Outside.RunFileDialog = Answer({output});

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise it again afterwards.
    limited.rlim_cur = 2048;
    // By default SIGXFSZ ends the process. Once it is ignored, the write returns an error instead,
    // "File too large", and that can be reported.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    // The limit applies to the whole process and has to stay until the export is over, so the wait
    // comes before it is restored.
    WaitForJob();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal are restored before the first comparison. A failed comparison returns at
    // once and would leave the limit on the tests that follow.
    std::signal(SIGXFSZ, oldSignal);

    QCOMPARE(form->StatusText(),
             "Unexpected error ! " + output + ": a write failed: File too large");
    QCOMPARE(ReadFile(output), QByteArray("%PDF-1.2 the previous document\n"));
    // Hidden files are listed too, so a temporary file left behind by the failed export would show
    // up here.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"out.pdf", "rgb.jpg"}));
    QVERIFY(errors.isEmpty());
}

// An empty answer cancels the dialog. The entry names a file that does not exist, and no complaint
// may come, because nothing is to be opened before a target is chosen.
void tst_MainWindow::ExportCancelledChangesNothing() {
    SetEntries({Path("a.jpg")});
    form->Outside.RunFileDialog = Answer({});
    ui.exportAction->trigger();
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{});
}

// After an export the next dialog must offer the whole path used before, folder and name, and not
// the default name.
void tst_MainWindow::ExportDialogRemembersPath() {
    WriteJpeg(dir->filePath("rgb.jpg"), {10, 10}, Qt::blue);
    SetEntries({Path("rgb.jpg")});
    const QString output = dir->filePath("first.pdf");
    form->Outside.RunFileDialog = Answer({output});
    ui.exportAction->trigger();
    WaitForJob();
    QCOMPARE(form->StatusText(), "Done, PDF saved as: " + output);
    QStringList offered;
    form->Outside.RunFileDialog = [&](QFileDialog& dialog) -> std::optional<QStringList> {
        offered = dialog.selectedFiles();
        return std::nullopt;
    };
    ui.exportAction->trigger();
    QCOMPARE(offered, QStringList{output});
}

// Slows the writer down: every page takes `pause` longer, told to the window as usual.
class TSlowProgress final : public TPdfProgress {
  public:
    // Both objects are only borrowed or copied in: the window's progress object is held by
    // reference and has to outlive this wrapper.
    TSlowProgress(TPdfProgress& window, std::chrono::milliseconds pause)
        : window(window), pause(pause) {}
    // The window hears of the page first and the delay follows, so what it shows is up to date
    // during the pause. The sleep blocks the thread that runs the writer, which therefore must not
    // be the window's thread.
    void PageDone(int32_t done, int32_t count, int64_t copied, int64_t total) override {
        window.PageDone(done, count, copied, total);
        std::this_thread::sleep_for(pause);
    }
    // Passed on without a delay, so a cancel is seen the next time the writer asks.
    bool StopRequested() override { return window.StopRequested(); }

  private:
    TPdfProgress& window;
    std::chrono::milliseconds pause;
};

// Starts an export of `pages` small pictures and returns while it is still running. At 150 ms a
// page, 8 pages take about 1.2 s and 20 pages about 3 s, which gives the caller time to act on it.
QString tst_MainWindow::StartSlowExport(int pages) {
    QByteArrayList entries;
    for (int i = 0; i < pages; ++i) {
        entries.append(Path(QByteArray::number(i).append(".jpg").constData()));
        // Each picture is one pixel wider than the one before, so the pages of the document can be
        // told apart.
        WriteJpeg(QFile::decodeName(entries.last()), {16 + i, 8}, Qt::darkBlue);
    }
    SetEntries(entries);
    // The writer runs on after this function has returned, so the lambda captures nothing and
    // works from its arguments alone. The slow wrapper lives on its stack for as long as Convert
    // runs.
    form->Outside.ExportWriter = [](std::span<const std::string> images, const std::string& output,
                                    const TPdfOptions& options, TPdfProgress& progress) {
        TSlowProgress slow(progress, std::chrono::milliseconds(150));
        return Convert(images, TDestination::File(output), options, &slow);
    };
    const QString output = dir->filePath("slow.pdf");
    form->Outside.RunFileDialog = Answer({output});
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    return output;
}

// The window keeps running while a long export writes: timers tick, the progress shows
// after a moment and advances, and the list and its commands wait for the end.
void tst_MainWindow::LongExportKeepsTheWindowAlive() {
    // Ticks are counted only while the export runs, so time spent before or after it cannot make a
    // blocked window look alive.
    int ticks = 0; // while the export runs
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ticks += form->Busy() ? 1 : 0; });
    ticker.start(20);
    const QString output = StartSlowExport(8);
    // These checks come right after the click, without running the event loop in between: the
    // export must already count as running and the list must already be locked.
    QVERIFY(form->Busy());
    QVERIFY(!ui.progressBox->isVisible()); // not at once: a quick export looks as before
    QVERIFY(!List()->isEnabled());
    for (QToolButton* command : {ui.addButton, ui.removeButton, ui.exportButton, ui.clearButton,
                                 ui.saveListButton, ui.loadListButton}) {
        QVERIFY(!command->isEnabled());
    }
    // Exit stays on during an export, because closing the window is the user's way out and is
    // settled by a question.
    QVERIFY(ui.exitButton->isEnabled());
    // What the job does shows at once, and stays until its outcome replaces it.
    QCOMPARE(form->StatusText(), "Exporting to PDF: " + output);

    QTRY_VERIFY(ui.progressBox->isVisible());
    QSet<int> values;
    QStringList pageTexts;
    // Samples the bar and its text about every 20 ms. qWait runs the event loop, without which
    // neither the progress nor the end of the export would reach the window.
    while (form->Busy()) {
        values.insert(ui.progressBar->value());
        if (!pageTexts.contains(ui.progressText->text())) {
            pageTexts.append(ui.progressText->text());
        }
        QTest::qWait(20);
    }
    // Two different values are enough to show movement without depending on how many of the eight
    // steps the sampling happens to see.
    QVERIFY2(values.size() >= 2, "the bar never moved");
    QCOMPARE(ui.progressBar->maximum(), 8);
    for (const QString& text : pageTexts) {
        // The text counts from 1, so neither "Page 0 of 8" nor "Page 9 of 8" may show up, not even
        // for a moment at the start or at the end.
        QVERIFY2(QRegularExpression(QStringLiteral("^Page [1-8] of 8$")).match(text).hasMatch(),
                 qPrintable(text));
    }
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks))); // some 60 in 1.2 s, unless blocked

    QCOMPARE(form->StatusText(), "Done, PDF saved as: " + output);
    QCOMPARE(PdfPageSizes(output).size(), 8);
    QVERIFY(!ui.progressBox->isVisible());
    QVERIFY(List()->isEnabled());
    QCOMPARE(ListCommands(), 1);
    QVERIFY(errors.isEmpty());
}

// Cancels through the button in the status bar and checks that no file is left and that the
// commands come back.
void tst_MainWindow::CancelStopsTheExport() {
    const QString output = StartSlowExport(20);
    // The button shows up only after a moment, with the rest of the progress display. With 20 slow
    // pages the export is still far from done by then.
    QTRY_VERIFY(ui.cancelJobButton->isVisible());
    QTest::mouseClick(ui.cancelJobButton, Qt::LeftButton);
    WaitForJob();
    QCOMPARE(form->StatusText(), QStringLiteral("Export cancelled"));
    QVERIFY(!QFile::exists(output));
    QCOMPARE(ListCommands(), 1);
    QVERIFY(List()->isEnabled());
    QVERIFY(errors.isEmpty());
}

void tst_MainWindow::ClosingDuringExportAsksFirst() {
    int asked = 0;
    bool answer = false;
    // The hook takes `answer` by reference, so the test changes the reply later without setting a
    // new hook. The counter shows whether a question came at all.
    form->Outside.Ask = [&](QWidget*, const QString&) {
        ++asked;
        return answer;
    };
    const QString output = StartSlowExport(20);
    // A refused close leaves the window visible and the job running. The export must not be
    // stopped merely because the question was asked.
    form->close(); // "no": the export goes on
    QCOMPARE(asked, 1);
    QVERIFY(form->isVisible());
    QVERIFY(form->Busy());

    answer = true;
    QTest::mouseClick(ui.exitButton, Qt::LeftButton); // Exit asks the same
    QCOMPARE(asked, 2);
    // After Yes the window does not have to vanish at once: the export first has to notice the
    // request and stop. Hence the wait, with 20 seconds as an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 20000);
    QVERIFY(!form->Busy());
    // Closing cancels the export, so like Cancel it leaves no document behind.
    QVERIFY(!QFile::exists(output));

    // Without an export nothing is asked.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The earlier Yes must not linger: this close goes through without raising the count of
    // questions.
    form->close();
    QCOMPARE(asked, 2);
    QVERIFY(!form->isVisible());
}

// The answer counts for the moment it is given: Yes after the export ended closes the
// window at once, No leaves it open; either way a later export does not close it.
void tst_MainWindow::CloseQuestionAnsweredAfterTheExportEnded_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Keeps the question open until the export has finished by itself, then answers it and looks at
// what the window does.
void tst_MainWindow::CloseQuestionAnsweredAfterTheExportEnded() {
    QFETCH(bool, answer);
    bool endedWhileAsked = false;
    form->Outside.Ask = [&](QWidget*, const QString&) {
        // The question stays open until the export is over.
        QElapsedTimer waited;
        waited.start();
        // The nested wait runs the event loop, so the export can finish while the click that asked
        // the question is still being handled. The time limit ends the loop if it never does.
        while (form->Busy() && waited.elapsed() < 20000) {
            QTest::qWait(20);
        }
        // Recorded inside the hook, because just here is it certain that the export ended before
        // the answer was given.
        endedWhileAsked = !form->Busy() && form->StatusText().startsWith("Done");
        return answer;
    };
    const QString output = StartSlowExport(4);
    QTest::mouseClick(ui.exitButton, Qt::LeftButton);
    QVERIFY(endedWhileAsked);
    // The click returns after the question is answered, so the window's state can be read straight
    // away, without a wait.
    QCOMPARE(form->isVisible(), !answer);
    // The document is complete for both answers: a Yes that comes after the end has nothing left
    // to cancel.
    QCOMPARE(PdfPageSizes(output).size(), 4);

    // A later export leaves the window as the user left it.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->Outside.Ask = [](QWidget*, const QString&) { return false; };
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    WaitForJob();
    // Gives a close that was held over from the first export time to arrive, since it would come
    // through the event loop after the job had ended.
    QTest::qWait(100);
    QVERIFY(form->isVisible());
    QCOMPARE(form->StatusText(), "Done, PDF saved as: " + output);
}

// Save refuses entries with line breaks (error box naming the first) and a target that is
// one of the entries (the export's message); nothing is written and the list stays.
void tst_MainWindow::SaveListRefusals() {
    const QString list = dir->filePath("list.txt");
    WriteFile(QFile::encodeName(list), "previous\r\n");
    // Entries 2 and 3 are both broken, one by a line feed and one by a carriage return. The
    // message names the first, counted from 1, with the line feed drawn as a visible symbol so
    // that the message stays on one line.
    const QByteArrayList broken{Path("a.jpg"), Path("b\nc.jpg"), Path("d\re.jpg")};
    SetEntries(broken);
    form->Outside.RunFileDialog = Answer({list});
    ui.saveListAction->trigger();
    WaitForJob();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].text, "The list cannot be saved: entry 2 \"" +
                                 dir->filePath("b\u240ac.jpg") + "\" holds a line break.");
    // The earlier file is intact, so the entries must be checked before the target is touched.
    QCOMPARE(ReadFile(list), QByteArray("previous\r\n"));
    QCOMPARE(Entries(), broken);
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));

    const QByteArray picture = Path("picture.jpg");
    WriteJpeg(QFile::decodeName(picture), {8, 8}, Qt::red);
    const QByteArray pictureBytes = ReadFile(QFile::decodeName(picture));
    SetEntries({Path("a.jpg"), picture});
    // The chosen target is the second entry itself. Saving the list there would destroy the
    // picture.
    form->Outside.RunFileDialog = Answer({QFile::decodeName(picture)});
    ui.saveListButton->click();
    WaitForJob();
    QCOMPARE(form->StatusText(), QStringLiteral("Can not write to output file !"));
    QCOMPARE(ReadFile(QFile::decodeName(picture)), pictureBytes);
    QCOMPARE(Entries(), (QByteArrayList{Path("a.jpg"), picture}));
    // Still the one error from the first half: this refusal raised no box.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(ListCommands(), 1);
}

// Files from a file manager (text/uri-list) dropped on the list.
void tst_MainWindow::DropFiles(const QList<QUrl>& urls, QPoint point, Qt::DropAction* enterAction,
                               bool* entered) {
    // Plays the events of a drag from another program in their real order: enter, move, then drop
    // or leave. The results go out through pointers, so that the calling test can compare them
    // itself.
    QMimeData data;
    data.setUrls(urls);
    QWidget* viewport = List()->viewport();
    // The source offers copy, move and link together. Which one the list picks is its own
    // decision, and callers check that it is copy.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    *entered = enter.isAccepted();
    *enterAction = enter.dropAction();
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // Read between the move and the drop, because the mark is gone once the drag has ended.
    markDuringDrag = List()->DropMark();
    // A refused move is followed by a leave and not by a drop, as a drag source would do. The list
    // must clean up in this case as well.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        return;
    }
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

// The dropped names are a.jpg, notes.txt, a web address, a folder and B.JPEG. They keep that
// order, and the folder is replaced in its place by its pictures in name order. They go in before
// the entry dropped on.
void tst_MainWindow::DroppedFilesAreInsertedWhereDropped_data() {
    QTest::addColumn<int>("target");            // entry dropped on; -1 below the last
    QTest::addColumn<QByteArrayList>("result"); // names; x and y are the entries before
    QTest::newRow("on the second entry")
        << 1 << QByteArrayList{"x", "a.jpg", "folder/1.jpeg", "folder/2.JPG", "B.JPEG", "y"};
    QTest::newRow("on the first entry")
        << 0 << QByteArrayList{"a.jpg", "folder/1.jpeg", "folder/2.JPG", "B.JPEG", "x", "y"};
    QTest::newRow("below the last entry")
        << -1 << QByteArrayList{"x", "y", "a.jpg", "folder/1.jpeg", "folder/2.JPG", "B.JPEG"};
}

void tst_MainWindow::DroppedFilesAreInsertedWhereDropped() {
    QFETCH(int, target);
    QFETCH(QByteArrayList, result);
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    for (const char* name :
         {"a.jpg", "B.JPEG", "notes.txt", "folder/2.JPG", "folder/1.jpeg", "folder/readme.txt"}) {
        // The files hold a single letter and are still taken: a drop is judged by the extension.
        // readme.txt inside the folder is skipped without being counted among the names left out.
        WriteFile(Path(name), "x");
    }
    SetEntries({Path("x"), Path("y")});
    // A selection is set so that the drop happens on a list in use, with the entry that may have
    // to move marked.
    List()->SelectIndex(1);
    const QList<QUrl> urls{QUrl::fromLocalFile(dir->filePath("a.jpg")),
                           QUrl::fromLocalFile(dir->filePath("notes.txt")),
                           QUrl(QStringLiteral("https://example.org/c.jpg")),
                           QUrl::fromLocalFile(dir->filePath("folder")),
                           QUrl::fromLocalFile(dir->filePath("B.JPEG"))};
    // The rows are 13 pixels high, so 20 pixels under the bottom of the last one is surely past it
    // and means "at the end".
    const QPoint point = target >= 0 ? List()->RowRect(target).center()
                                     : List()->RowRect(1).bottomLeft() + QPoint(5, 20);
    Qt::DropAction action = Qt::IgnoreAction;
    bool entered = false;
    DropFiles(urls, point, &action, &entered);

    QVERIFY(List()->viewport()->acceptDrops()); // where the window system delivers drops
    QVERIFY(entered);
    QCOMPARE(action, Qt::CopyAction);
    QCOMPARE(markDuringDrag, target); // the same mark as a dragged entry gets
    // The mark must be gone after the drop, or the line would stay painted in the list.
    QCOMPARE(List()->DropMark(), -2);
    QByteArrayList expected;
    for (const QByteArray& name : result) {
        expected.append(Path(name.constData()));
    }
    QCOMPARE(Entries(), expected);
    // notes.txt and the web address gave nothing.
    QCOMPARE(form->StatusText(), QStringLiteral("6 Images are ready to export; 2 names left out"));
    QCOMPARE(ListCommands(), 1);
    QVERIFY(errors.isEmpty());
}

// Held near the bottom edge, files dragged from a file manager scroll the list.
void tst_MainWindow::FileDragScrollsTheList() {
    // 100 entries at 13 pixels each are 1300 pixels, far more than the window shows, so there is
    // something to scroll.
    SetEntries(QByteArrayList(100, "/p/a.jpg"));
    WriteFile(Path("a.jpg"), "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir->filePath("a.jpg"))});
    QWidget* viewport = List()->viewport();
    // Three pixels above the lower edge, inside the zone where a held drag starts to scroll.
    const QPoint point(10, viewport->height() - 3);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    // No further move event is sent, so the list has to keep scrolling by itself while the pointer
    // rests.
    QTRY_VERIFY(List()->verticalScrollBar()->value() > 0);
    QCOMPARE(List()->DropMark(), List()->RowAt(point)); // the mark follows the entries
    // Leaving ends the drag without a drop: the mark goes and the number of entries stays.
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    QCOMPARE(List()->DropMark(), -2);
    QCOMPARE(Entries().size(), 100);
}

void tst_MainWindow::DropsWithoutLocalFilesAreRefused() {
    SetEntries({});
    // Starts as true, so that the false below must have come from the event and cannot be left
    // over from here.
    bool entered = true;
    Qt::DropAction action = Qt::IgnoreAction;
    DropFiles({QUrl(QStringLiteral("https://example.org/c.jpg"))}, {10, 10}, &action, &entered);
    QVERIFY(!entered);
    QCOMPARE(markDuringDrag, -2);
    QCOMPARE(Entries(), QByteArrayList{});
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));

    // Only files that are no JPEG: refused the same way, no copy feedback.
    WriteFile(Path("notes.txt"), "x");
    // Two useless names together are refused like one. If at least one name could be used, the
    // others would just be counted as left out.
    DropFiles({QUrl::fromLocalFile(dir->filePath("notes.txt")),
               QUrl(QStringLiteral("https://example.org/c.jpg"))},
              {10, 10}, &action, &entered);
    QVERIFY(!entered);
    QCOMPARE(Entries(), QByteArrayList{});
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));

    // A folder is taken even when it holds no JPEG file; the other name is left out.
    QVERIFY(QDir(dir->path()).mkdir("empty"));
    // The folder is accepted on entering, before anyone has looked inside it. The drop then adds
    // nothing, and the status reports zero images and the one other name.
    DropFiles({QUrl::fromLocalFile(dir->filePath("empty")),
               QUrl::fromLocalFile(dir->filePath("notes.txt"))},
              {10, 10}, &action, &entered);
    QVERIFY(entered);
    QCOMPARE(action, Qt::CopyAction);
    QCOMPARE(Entries(), QByteArrayList{});
    QCOMPARE(form->StatusText(), QStringLiteral("0 Images are ready to export; 1 name left out"));
    QCOMPARE(ListCommands(), 0);
}

// plkw FILE... starts as if the files had been chosen with Add.
void tst_MainWindow::StartsWithTheFilesOfTheCommandLine() {
    // Covers the kinds of name a shell can pass: a name that is not UTF-8, a folder, a path that
    // does not exist, a file with the wrong content, a device, an empty name and names that start
    // with a dash.
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    WriteJpeg(dir->filePath("folder/b.jpg"), {8, 8}, Qt::red);
    WriteJpeg(dir->filePath("folder/A.jpg"), {8, 8}, Qt::red);
    const QByteArray latin1 = Path("caf\xe9.jpg");
    WriteJpeg(QFile::decodeName(latin1), {8, 8}, Qt::red);
    // Left out because of its content although its extension is right. The command line looks into
    // the files, while a drop goes by the name.
    WriteFile(Path("notes.jpg"), "not a JPEG");
    WriteJpeg(dir->filePath("-dash.jpg"), {8, 8}, Qt::red);
    // The relative names below are looked up in the current folder. The entries they give are full
    // paths, so the list stays valid when the current folder changes.
    QVERIFY(QDir::setCurrent(dir->path()));
    const QByteArray folder = Path("folder");
    const char* argv[] = {"plkw",
                          latin1.constData(),
                          folder.constData(),
                          "/p/z.jpg",
                          "notes.jpg",
                          "/dev/null",
                          "",
                          "--",
                          "-dash.jpg",
                          "--help"};
    // The count must match the array: the program's name and nine arguments. The "--" among them
    // is no name itself, it makes the two after it names.
    const TCommandLine line = ReadCommandLine(10, argv);
    QCOMPARE(line.Action, TCommandLine::TAction::Run);
    const TCommandLineEntries entries = CommandLineEntries(line.Names);
    QCOMPARE(entries.LeftOut, 5); // missing, not a JPEG, a device, empty, "--help" (missing)
    // The position -1 puts the entries at the end, which in the empty list is also the start. The
    // number of names left out is passed along for the status line.
    form->AddEntries(entries.Entries, -1, entries.LeftOut);
    QCOMPARE(Entries(), (QByteArrayList{latin1, Path("folder/A.jpg"), Path("folder/b.jpg"),
                                        Path("-dash.jpg")}));
    QCOMPARE(form->StatusText(), QStringLiteral("4 Images are ready to export; 5 names left out"));
    QCOMPARE(ListCommands(), 1);
    // The current folder belongs to the whole process, so it is set back before it can affect
    // other tests.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));

    // Saved byte for byte, in that order.
    const QString list = dir->filePath("list.txt");
    form->Outside.RunFileDialog = Answer({list});
    ui.saveListAction->trigger();
    WaitForJob();
    QCOMPARE(ReadFile(list), latin1 + "\r\n" + Path("folder/A.jpg") + "\r\n" +
                                 Path("folder/b.jpg") + "\r\n" + Path("-dash.jpg") + "\r\n");
}

// Options as GNU programs read them: --help and --version print, "--" ends the options.
void tst_MainWindow::CommandLineOptions_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("message");
    using A = TCommandLine::TAction;
    // Help and version win over file names wherever they stand, and the names are dropped.
    QTest::newRow("help") << QByteArrayList{"a.jpg", "--help"} << int(A::Help) << QByteArrayList{}
                          << QByteArray();
    QTest::newRow("version") << QByteArrayList{"--version", "a.jpg"} << int(A::Version)
                             << QByteArrayList{} << QByteArray();
    // After "--" even "--help" is an ordinary file name, and "--" itself is not passed on.
    QTest::newRow("after --") << QByteArrayList{"--", "--help", "-x"} << int(A::Run)
                              << QByteArrayList{"--help", "-x"} << QByteArray();
    // A dash alone is a name and not an option.
    QTest::newRow("dash alone") << QByteArrayList{"-"} << int(A::Run) << QByteArrayList{"-"}
                                << QByteArray();
    QTest::newRow("unknown long") << QByteArrayList{"a.jpg", "--frobnicate"} << int(A::Refused)
                                  << QByteArrayList{}
                                  << QByteArray("plkw: unrecognized option '--frobnicate'\n"
                                                "Try 'plkw --help'.\n");
    QTest::newRow("unknown short") << QByteArrayList{"-q"} << int(A::Refused) << QByteArrayList{}
                                   << QByteArray("plkw: invalid option '-q'\nTry 'plkw --help'.\n");
    // A request for help wins even after an unknown option, so a user who mistyped still gets the
    // help and no refusal.
    QTest::newRow("unknown, then help")
        << QByteArrayList{"-q", "--help"} << int(A::Help) << QByteArrayList{} << QByteArray();
}

void tst_MainWindow::CommandLineOptions() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, action);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, message);
    // The first element is the program's name, as in a real argv. The others point into
    // `arguments`, which stays alive and unchanged through the call.
    std::vector<const char*> argv{"plkw"};
    for (const QByteArray& argument : arguments) {
        argv.push_back(argument.constData());
    }
    const TCommandLine line = ReadCommandLine(int(argv.size()), argv.data());
    QCOMPARE(int(line.Action), action);
    QCOMPARE(line.Names, names);
    QCOMPARE(QByteArray::fromStdString(line.Message), message);
}

// The real program prints and ends without opening a window, even with no display.
void tst_MainWindow::HelpAndVersionPrintAndExit() {
    for (const auto& [option, text] :
         {std::pair{"--help", HelpText()}, std::pair{"--version", VersionText()}}) {
        // A separate process is needed, since what is tested is the program's own start: its
        // output, its exit code and that it ends by itself.
        QProcess plkw;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the xcb platform forced and no display set, a program that began to open its window
        // would fail. A normal exit shows that the text is printed before that.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        plkw.setProcessEnvironment(environment);
        plkw.start(QStringLiteral(PLKW_PATH), {QString::fromLatin1(option)});
        QVERIFY(plkw.waitForFinished(10000));
        QCOMPARE(plkw.exitStatus(), QProcess::NormalExit);
        QCOMPARE(plkw.exitCode(), 0);
        QCOMPARE(plkw.readAllStandardOutput(), QByteArray::fromStdString(text));
        // An empty error stream also rules out warnings from the platform plug-in.
        QCOMPARE(plkw.readAllStandardError(), QByteArray());
    }
    // These fix the texts themselves, because the loop compares the program just with the same
    // functions and would accept any wording.
    QVERIFY(HelpText().starts_with("Usage: plkw [OPTION]..."));
    QCOMPARE(VersionText(), std::string("plkw (Pagelark 1.0)\n"));
}

// A hostile name shows what it is; its bytes are what is saved and exported.
void tst_MainWindow::ListShowsEveryEntryVisibly() {
    // The literal is split because a hex escape takes in as many hex digits as follow: joined,
    // "\xae" would swallow the f and d of "fdp". The three bytes are U+202E, which turns the
    // reading direction, so the name would look as if it ended in ".pdf".
    const QByteArray spoof = Path("invoice\xe2\x80\xae"
                                  "fdp.jpg");
    const QByteArray controls = Path("bell\a\x1b[31m.jpg");
    QByteArray longName = Path("");
    // 4 << 20 is 4,194,304 bytes, a name far too long to lay out in full. The ending is different,
    // to show that the end of the name survives the shortening.
    longName.append(QByteArray(4 << 20, 'n')).append("-end.jpg");
    WriteJpeg(QFile::decodeName(spoof), {10, 10}, Qt::red);
    SetEntries({spoof, controls, longName});

    const QAbstractItemModel* model = List()->model();
    const QString shown = model->index(0, 0).data().toString();
    QVERIFY2(shown.endsWith(QStringLiteral("invoice<U+202E>fdp.jpg")), qPrintable(shown));
    QVERIFY(!shown.contains(QChar(0x202E)));
    QVERIFY(
        model->index(1, 0).data().toString().endsWith(QStringLiteral("bell\u2407\u241b[31m.jpg")));
    const QString longShown = model->index(2, 0).data().toString();
    // At most ShownEndBytes characters from either end and one ellipsis between them, however long
    // the name is.
    QVERIFY2(longShown.size() <= 2 * ShownEndBytes + 1,
             qPrintable(QString::number(longShown.size())));
    QVERIFY(longShown.endsWith(QStringLiteral("-end.jpg")));
    QVERIFY(longShown.contains(QChar(0x2026)));
    QVERIFY(!List()->grab().isNull()); // paints

    // Only the display is changed. The entries still hold the exact bytes, and so does the saved
    // list below.
    QCOMPARE(Entries(), (QByteArrayList{spoof, controls, longName}));
    ClickEntry(0);
    QVERIFY(errors.isEmpty());
    QVERIFY(!ui.previewImage->Picture().isNull());
    const QString list = dir->filePath("list.txt");
    form->Outside.RunFileDialog = Answer({list});
    ui.saveListAction->trigger();
    WaitForJob();
    QCOMPARE(ReadFile(list), spoof + "\r\n" + controls + "\r\n" + longName + "\r\n");
}

void tst_MainWindow::SaveList() {
    // Chosen to tempt a writer into tidying up: blanks at both ends, an entry with no name and a
    // byte that is not UTF-8. All have to arrive unchanged.
    const QByteArrayList entries{"/p/a.jpg", " with blanks ", "", "/p/caf\xe9.jpg"};
    SetEntries(entries);
    List()->SelectIndex(1);
    const QString path = dir->filePath("ImagesList.txt");
    form->Outside.RunFileDialog = Answer({path});
    QTest::mouseClick(ui.saveListButton, Qt::LeftButton);
    WaitForJob();

    // Each entry ends with CR LF, the last one too, and the entry with no name becomes an empty
    // line.
    QCOMPARE(ReadFile(path), QByteArray("/p/a.jpg\r\n with blanks \r\n\r\n/p/caf\xe9.jpg\r\n"));
    QCOMPARE(form->StatusText(), "Images list saved as: " + path);
    QCOMPARE(Entries(), entries);
    QCOMPARE(List()->SelectedIndex(), 1);
    QVERIFY(errors.isEmpty());

    // Cancelled: no file, no status change.
    const QString other = dir->filePath("other.txt");
    form->Outside.RunFileDialog = Answer({});
    ui.saveListAction->trigger();
    WaitForJob();
    QVERIFY(!QFile::exists(other));
    // The status still shows the earlier save, so a cancelled dialog leaves no trace there either.
    QCOMPARE(form->StatusText(), "Images list saved as: " + path);

    // An empty list gives an empty file.
    QVERIFY(SaveImageListFile(TEntryList{}, other));
    // This file came from a direct call of the writing function, because the Save command is off
    // while the list is empty.
    QCOMPARE(ReadFile(other), QByteArray());
}

// The target's parent is a plain file, so creating the list must fail. The reason goes to an error
// box, and the list and the status stay as they were.
void tst_MainWindow::SaveListErrors() {
    SetEntries({"/p/a.jpg"});
    WriteFile(Path("blocker"), "a file, not a folder");
    const QString path = dir->filePath("blocker/list.txt");
    form->Outside.RunFileDialog = Answer({path});
    ui.saveListAction->trigger();
    WaitForJob();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].caption, QStringLiteral("Export JPG images to PDF file"));
    QCOMPARE(errors[0].text, "Cannot create file \"" + path + "\". Not a directory.");
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
    QCOMPARE(Entries(), QByteArrayList{"/p/a.jpg"});
}

void tst_MainWindow::LoadList() {
    const QByteArray good = Path("good.jpg");
    WriteJpeg(QFile::decodeName(good), {30, 20}, Qt::darkGreen);
    const QString path = dir->filePath("mixed.txt");
    // The length of 30 is given because the text holds a NUL. It mixes the three line ends: CR LF,
    // LF and CR each end a line, the doubled CR gives an empty entry, and what follows the NUL is
    // not read.
    WriteFile(QFile::encodeName(path), QByteArray("one\r\ntwo\nthree\r\rfive\0after NUL", 30));

    SetEntries({good, "b", "c", "d", "e"});
    ClickEntry(0);
    const qint64 shown = ui.previewImage->Picture().cacheKey();
    form->Outside.RunFileDialog = Answer({path});
    QTest::mouseClick(ui.loadListButton, Qt::LeftButton);
    WaitForJob();

    QCOMPARE(Entries(), (QByteArrayList{"one", "two", "three", "", "five"}));
    QCOMPARE(form->StatusText(), QStringLiteral("Images list loaded"));
    // The new list starts without a selection, even though entry 0 was selected in the old one.
    QCOMPARE(List()->SelectedIndex(), -1);
    // The key of a null image is 0, so this shows that a picture really was on show before the
    // load and that its absence below means something.
    QVERIFY(shown != 0);
    QVERIFY(ui.previewImage->Picture().isNull()); // the picture was of the old list
    QCOMPARE(ListCommands(), 1);

    // An empty file empties the list and turns the list commands off.
    const QString empty = dir->filePath("empty.txt");
    WriteFile(QFile::encodeName(empty), "");
    form->Outside.RunFileDialog = Answer({empty});
    ui.loadListAction->trigger();
    WaitForJob();
    // An empty file is a valid list of no entries and not an error, and it replaces the old
    // entries like any other.
    QCOMPARE(Entries(), QByteArrayList{});
    QCOMPARE(form->StatusText(), QStringLiteral("Images list loaded"));
    QCOMPARE(ListCommands(), 0);
    QVERIFY(errors.isEmpty());
}

void tst_MainWindow::LoadListCancelledChangesNothing() {
    // The commands follow the list, however its entries came.
    List()->Model().AddStrings({"a", "b"});
    // The entries went straight into the model, past the window's own commands, and the commands
    // came on all the same. They follow the model and not the button handlers.
    QCOMPARE(ListCommands(), 1);
    form->Outside.RunFileDialog = Answer({});
    QTest::mouseClick(ui.loadListButton, Qt::LeftButton);
    WaitForJob();
    QCOMPARE(ListCommands(), 1);
    QCOMPARE(Entries(), (QByteArrayList{"a", "b"}));
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
}

// A list file that does not exist must not cost the user the present list: the error is reported
// and the entries, status and commands stay.
void tst_MainWindow::LoadListErrorChangesNothing() {
    List()->Model().AddStrings({"a", "b"});
    const QString path = dir->filePath("missing.txt");
    form->Outside.RunFileDialog = Answer({path});
    QTest::mouseClick(ui.loadListButton, Qt::LeftButton);
    WaitForJob();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].text, "Cannot open file \"" + path + "\". No such file or directory.");
    QCOMPARE(Entries(), (QByteArrayList{"a", "b"}));
    QCOMPARE(form->StatusText(), QStringLiteral("Ready")); // as before the load
    QCOMPARE(ListCommands(), 1);
}

void tst_MainWindow::ListFileRoundTripKeepsBytes() {
    // Bytes that UTF-8 never contains, a single Latin-1 byte, proper UTF-8 and the same path
    // twice. Converting through text, or dropping doubles, would change at least one of them.
    const QByteArrayList entries{"/p/\xff\xfe.jpg", "/p/caf\xe9.jpg", "/p/\xc3\xa9t\xc3\xa9.jpg",
                                 "/p/a.jpg", "/p/a.jpg"};
    SetEntries(entries);
    const QString path = dir->filePath("round.txt");
    form->Outside.RunFileDialog = Answer({path});
    ui.saveListAction->trigger();
    WaitForJob();
    // The list is emptied in between, so the entries compared at the end can only have come from
    // the file. The same dialog answer serves both the save and the load.
    ui.clearAction->trigger();
    QCOMPARE(Entries(), QByteArrayList{});
    ui.loadListAction->trigger();
    WaitForJob();
    QCOMPARE(Entries(), entries);
    QVERIFY(errors.isEmpty());
}

// Opens the box twice, since it is one object that is used again: the first closing must leave it
// ready for the second.
void tst_MainWindow::AboutShowsModalBoxAgainAndAgain() {
    for (int showing = 0; showing < 2; ++showing) {
        QWidget* seen = nullptr;
        QTimer closer;
        // The click does not return while the modal box is open, so the box has to be closed from
        // a timer that runs inside its event loop. The timer repeats until a modal window is
        // there.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        closer.start(20);
        QTest::mouseClick(ui.aboutButton, Qt::LeftButton);
        // Compared after the box has closed. A null pointer here would mean that no modal window
        // was seen at all.
        QCOMPARE(seen, AboutBox);
        QVERIFY(!AboutBox->isVisible());
    }
    QCOMPARE(form->StatusText(), QStringLiteral("Ready"));
    QVERIFY(form->isVisible());
}

// With entries in the list but no export running, Exit closes at once and without an error.
void tst_MainWindow::ExitClosesTheWindow() {
    SetEntries({"/p/a.jpg"});
    QTest::mouseClick(ui.exitButton, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(errors.isEmpty());
}

// Keys alone, with the list focused: select a block, move it, remove it, undo, open.
void tst_MainWindow::KeyboardEditsTheList() {
    SetEntries({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg"});
    QList<QUrl> opened;
    // Catches the requests to open a file, so the test records them and no outside viewer is
    // started.
    form->Outside.OpenUrl = [&](const QUrl& url) { opened.append(url); };
    form->activateWindow();
    List()->setFocus();
    QTRY_VERIFY(List()->hasFocus());
    QTest::keyClick(List(), Qt::Key_Home);
    QCOMPARE(List()->SelectedRows(), QList<int>{0});
    QTest::keyClick(List(), Qt::Key_Down);
    // Shift extends the selection from row 1 to row 2. The following moves act on this block of b
    // and c.
    QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(List()->SelectedRows(), (QList<int>{1, 2}));
    QVERIFY(ui.moveDownAction->isEnabled());

    // The block moves as one: a, b, c, d, e becomes a, d, b, c, e, and the selection travels with
    // it to rows 2 and 3.
    QTest::keyClick(List(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Entries(),
             (QByteArrayList{"/p/a.jpg", "/p/d.jpg", "/p/b.jpg", "/p/c.jpg", "/p/e.jpg"}));
    QCOMPARE(List()->SelectedRows(), (QList<int>{2, 3}));
    // The block keeps its inner order at the top: b and then c, followed by the others in the
    // order they had.
    QTest::keyClick(List(), Qt::Key_Home, Qt::AltModifier);
    QCOMPARE(Entries(),
             (QByteArrayList{"/p/b.jpg", "/p/c.jpg", "/p/a.jpg", "/p/d.jpg", "/p/e.jpg"}));

    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(Entries(), (QByteArrayList{"/p/a.jpg", "/p/d.jpg", "/p/e.jpg"}));
    QCOMPARE(form->StatusText(), QStringLiteral("2 Images removed from list"));
    QCOMPARE(List()->SelectedRows(), QList<int>{0}); // took the removed ones' place

    // Undo brings back the removed entries and also the selection they had, so the same keys could
    // be used on them again.
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Entries(),
             (QByteArrayList{"/p/b.jpg", "/p/c.jpg", "/p/a.jpg", "/p/d.jpg", "/p/e.jpg"}));
    QCOMPARE(List()->SelectedRows(), (QList<int>{0, 1}));
    QCOMPARE(form->StatusText(), QStringLiteral("Undone: 5 Images are ready to export"));
    // Two more steps take back the move to the top and the move down, so each command counts as
    // one step of the history.
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Entries(),
             (QByteArrayList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg"}));
    // One redo repeats the oldest undone step, the move down, and not the whole history.
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Entries(),
             (QByteArrayList{"/p/a.jpg", "/p/d.jpg", "/p/b.jpg", "/p/c.jpg", "/p/e.jpg"}));

    // Return opens the selected entry, and a double click opens the one under the pointer. Both
    // hand over a file URL made from the entry's path.
    List()->SelectRows({4});
    QTest::keyClick(List(), Qt::Key_Return);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile("/p/e.jpg")});
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, List()->RowRect(0).center());
    QCOMPARE(opened.last(), QUrl::fromLocalFile("/p/a.jpg"));
    errors.clear(); // the pictures do not exist: the preview reported it
}

// What a screen reader lists: a name and the expected role on every control.
void tst_MainWindow::EveryControlHasAnAccessibleName() {
    // Holds controls that are hidden at the start as well, such as the progress bar and the Cancel
    // button: they need their names before they first appear.
    const std::pair<const char*, QAccessible::Role> controls[] = {
        {"addButton", QAccessible::Button},        {"removeButton", QAccessible::Button},
        {"exportButton", QAccessible::Button},     {"clearButton", QAccessible::Button},
        {"saveListButton", QAccessible::Button},   {"loadListButton", QAccessible::Button},
        {"aboutButton", QAccessible::Button},      {"exitButton", QAccessible::Button},
        {"imageList", QAccessible::List},          {"progressBar", QAccessible::ProgressBar},
        {"cancelJobButton", QAccessible::Button},  {"openPdfButton", QAccessible::Button},
        {"showFolderButton", QAccessible::Button}, {"pageOptionsLabel", QAccessible::StaticText}};
    for (const auto& [name, role] : controls) {
        // Looks the control up directly and not through Child, so an unknown name fails this test
        // and does not end the whole run.
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(widget != nullptr, name);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(control != nullptr, name);
        QCOMPARE(control->role(), role);
        QVERIFY2(!control->text(QAccessible::Name).isEmpty(), name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.previewImage)->text(QAccessible::Name),
             QStringLiteral("Image preview"));
    QCOMPARE(QAccessible::queryAccessibleInterface(List())->text(QAccessible::Name),
             QStringLiteral("Images list"));
}

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget. As it is declared first, it is also
    // destroyed last, after the test object. The project's own application class is used, because
    // its error report is part of what is tested.
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_MainWindow test;
    // Runs the tests with the usual Qt Test arguments, such as the name of a single test. The
    // result is 0 when nothing failed, which makes it the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindow.moc"
