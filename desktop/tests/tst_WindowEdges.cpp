// tst_WindowEdges.cpp - the main window as keyboard, pointer and screen-reader users meet it:
// right-click, keys, accessible names and roles, the status text's announcements, the
// status texts of each job, focus after a job, Show folder, shortened names.
#include "window/MainWindow.h"

#include "WindowParts.h"
#include "app/Application.h"
#include "list/ImageListFile.h"
#include "window/About.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

// What screen readers were told, in order: the event and the object it was about.
QList<std::pair<QAccessible::Event, QObject*>> announced;

void RecordAnnouncement(QAccessibleEvent* event) {
    announced.append({event->type(), event->object()});
}

// A writer that waits, pages unwritten, until the test opens the gate or the job is stopped:
// the moment "the job runs" lasts exactly as long as the test needs it.
struct TGate {
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
};
TExportJob::TWriter GatedWriter(TGate& gate) {
    return [&gate](std::span<const std::string> images, const std::string& output,
                   const TPdfOptions& options, TPdfProgress& progress) {
        gate.entered = true;
        while (!gate.open && !progress.StopRequested()) {
            QThread::msleep(2);
        }
        return Convert(images, TDestination::File(output), options, &progress);
    };
}

} // namespace

class tst_WindowEdges : public QObject, private TWindowBench {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void RightClick_data();
    void RightClick();
    void Keys_data();
    void Keys();
    void FirstDownSelectsTheFirstEntry();
    void AccessibleNamesAndRoles();
    void MainWindowIsAWindowForScreenReaders();
    void StatusTextIsAnnounced();
    void StatusTextShowsWholeOnDemand_data();
    void StatusTextShowsWholeOnDemand();
    void JobStatusTexts_data();
    void JobStatusTexts();
    void HandOverDuringAnExportKeepsItsOutcome();
    void FocusReturnsToTheCommandAfterAJob_data();
    void FocusReturnsToTheCommandAfterAJob();
    void ShowFolderAsksTheFileManagerFirst_data();
    void ShowFolderAsksTheFileManagerFirst();
    void CloseQuestionDefaultsToNo();
    void NamesKeepTheirFileName_data();
    void NamesKeepTheirFileName();

  private:
    void RightClickRow(int row);
    QString AddOnePicture();
    void StartGatedExport(TGate& gate);
    void CancelOnceProgressShows();
};

void tst_WindowEdges::initTestCase() {
    QAccessible::installUpdateHandler(RecordAnnouncement);
    QAccessible::setActive(true);
}

void tst_WindowEdges::init() {
    OpenWindow();
    announced.clear();
}

void tst_WindowEdges::cleanup() {
    CloseWindow();
}

// One picture in the list, "one.jpg" in the test's folder; its path.
QString tst_WindowEdges::AddOnePicture() {
    const QString picture = dir->filePath("one.jpg");
    WriteJpeg(picture);
    form->AddEntries({QFile::encodeName(picture)});
    return picture;
}

// An export to "out.pdf" that has started and waits at `gate`.
void tst_WindowEdges::StartGatedExport(TGate& gate) {
    form->Outside.ExportWriter = GatedWriter(gate);
    form->Outside.RunFileDialog = Answer({dir->filePath("out.pdf")});
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    QTRY_VERIFY(gate.entered);
}

// Cancel in the status bar, as soon as the running job's progress shows.
void tst_WindowEdges::CancelOnceProgressShows() {
    QTRY_VERIFY(ui.progressBox->isVisible());
    QTest::mouseClick(ui.cancelJobButton, Qt::LeftButton);
}

// The press, release and context-menu event a right-click gives; the menu it opens is
// closed again at once.
void tst_WindowEdges::RightClickRow(int row) {
    QWidget* viewport = ui.imageList->viewport();
    const QPoint point =
        row >= 0 ? ui.imageList->RowRect(row).center() : QPoint(5, viewport->height() - 3);
    QTest::mousePress(viewport, Qt::RightButton, {}, point);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &menu);
    QTRY_VERIFY(ui.contextMenu->isVisible());
    ui.contextMenu->close();
}

// Right-click acts on what is under the pointer: an entry outside the selection becomes the
// selection, one inside it keeps the selection, below the entries nothing stays selected
// and Remove is off.
void tst_WindowEdges::RightClick_data() {
    QTest::addColumn<QList<int>>("selectedBefore");
    QTest::addColumn<int>("clicked"); // -1 below the last entry
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArrayList>("left");

    QTest::newRow("unselected entry, nothing selected")
        << QList<int>{} << 2 << "removeAction" << QByteArrayList{"a", "b", "d"};
    QTest::newRow("unselected entry, another selected")
        << QList<int>{0} << 3 << "removeAction" << QByteArrayList{"a", "b", "c"};
    QTest::newRow("one of several selected")
        << QList<int>{1, 2} << 2 << "removeAction" << QByteArrayList{"a", "d"};
    QTest::newRow("below the entries, one selected")
        << QList<int>{1} << -1 << "removeAction" << QByteArrayList{"a", "b", "c", "d"};
    QTest::newRow("unselected entry, moved up")
        << QList<int>{0} << 2 << "moveUpAction" << QByteArrayList{"a", "c", "b", "d"};
}

void tst_WindowEdges::RightClick() {
    QFETCH(QList<int>, selectedBefore);
    QFETCH(int, clicked);
    QFETCH(QString, command);
    QFETCH(QByteArrayList, left);
    SetEntries({"a", "b", "c", "d"});
    ui.imageList->SelectRows(selectedBefore);

    RightClickRow(clicked);
    auto* item = form->findChild<QAction*>(command);
    QVERIFY(item != nullptr);
    QCOMPARE(item->isEnabled(), clicked >= 0);
    QCOMPARE(ui.removeButton->isEnabled(), clicked >= 0);
    item->trigger();
    QCOMPARE(Entries(), left);
    QVERIFY(errors.isEmpty());
}

// The keys of the commands, anywhere in the window: each runs its command (the file
// dialogs by their titles).
void tst_WindowEdges::Keys_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("dialog"); // the title of the dialog it opens, if any
    QTest::newRow("Ctrl+O Add") << QKeySequence(Qt::CTRL | Qt::Key_O) << "Select images";
    QTest::newRow("Ctrl+S Save list") << QKeySequence(Qt::CTRL | Qt::Key_S) << "Save List as";
    QTest::newRow("Ctrl+L Load list") << QKeySequence(Qt::CTRL | Qt::Key_L) << "Load images list";
    QTest::newRow("Ctrl+Shift+E Create")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E) << "Save as";
    QTest::newRow("F1 About") << QKeySequence(Qt::Key_F1) << "";
    QTest::newRow("Ctrl+Q Quit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "";
    QTest::newRow("Delete Remove") << QKeySequence(Qt::Key_Delete) << "";
}

void tst_WindowEdges::Keys() {
    QFETCH(QKeySequence, key);
    QFETCH(QString, dialog);
    SetEntries({"a", "b"});
    ui.imageList->SelectRows({0});
    form->activateWindow();
    ui.imageList->setFocus();
    QTRY_VERIFY(ui.imageList->hasFocus());
    QString title;
    form->Outside.RunFileDialog = Answer({}, &title);
    bool aboutShown = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            aboutShown = modal == AboutBox;
            modal->close();
        }
    });
    closer.start(20);
    QTest::keySequence(form.get(), key);
    closer.stop();

    QCOMPARE(title, dialog);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QCOMPARE(aboutShown, name.startsWith("F1"));
    QCOMPARE(form->isVisible(), !name.startsWith("Ctrl+Q"));
    const QByteArrayList left =
        name.startsWith("Delete") ? QByteArrayList{"b"} : QByteArrayList{"a", "b"};
    QCOMPARE(Entries(), left);
}

// Qt makes the first entry current when the list gets the focus; the first Down selects it
// rather than the second.
void tst_WindowEdges::FirstDownSelectsTheFirstEntry() {
    SetEntries({"a", "b", "c"});
    form->activateWindow();
    ui.imageList->setFocus();
    QTRY_VERIFY(ui.imageList->hasFocus());
    QTest::keyClick(ui.imageList, Qt::Key_Down);
    QCOMPARE(ui.imageList->SelectedRows(), QList<int>{0});
    QTest::keyClick(ui.imageList, Qt::Key_Down);
    QCOMPARE(ui.imageList->SelectedRows(), QList<int>{1});
    QVERIFY(ui.removeButton->isEnabled());
}

// Every control a user can reach with Tab, as a screen reader sees it: role and name.
void tst_WindowEdges::AccessibleNamesAndRoles() {
    const struct {
        const char* name;
        QAccessible::Role role;
        const char* accessibleName;
    } controls[] = {
        {"addButton", QAccessible::Button, "Add..."},
        {"removeButton", QAccessible::Button, "Remove"},
        {"exportButton", QAccessible::Button, "Create..."},
        {"clearButton", QAccessible::Button, "Clear"},
        {"saveListButton", QAccessible::Button, "Save..."},
        {"loadListButton", QAccessible::Button, "Load..."},
        {"aboutButton", QAccessible::Button, "About..."},
        {"exitButton", QAccessible::Button, "Exit"},
        {"imageList", QAccessible::List, "Images list"},
        {"cancelJobButton", QAccessible::Button, "Cancel"},
        {"openPdfButton", QAccessible::Button, "Open the PDF"},
        {"showFolderButton", QAccessible::Button, "Show the PDF's folder"},
        {"statusBar", QAccessible::StatusBar, "Status"},
        {"statusText", QAccessible::StaticText, "Ready"},
    };
    for (const auto& control : controls) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget != nullptr, control.name);
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(seen != nullptr, control.name);
        QCOMPARE(seen->role(), control.role);
        QCOMPARE(seen->text(QAccessible::Name), QString::fromLatin1(control.accessibleName));
    }
    // Every widget that takes the focus is in the table.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(form.get())) {
            bool listed = false;
            for (const auto& control : controls) {
                listed |= widget->objectName() == QLatin1String(control.name);
            }
            listed |= widget->parentWidget() == ui.imageList; // its own scroll bars
            QVERIFY2(listed, qPrintable(widget->objectName()));
        }
    }
}

void tst_WindowEdges::MainWindowIsAWindowForScreenReaders() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), form->windowTitle());
}

// Each new status text is told to screen readers: the status line's name changes (and the
// status bar's description), whatever set it.
void tst_WindowEdges::StatusTextIsAnnounced() {
    const QString picture = dir->filePath("one.jpg");
    WriteJpeg(picture);
    form->Outside.RunFileDialog = Answer({picture});
    announced.clear();
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
    QCOMPARE(form->StatusText(), QStringLiteral("1 Image is ready to export"));
    // The announcement reaches the handler where a platform bridge listens (AT-SPI on a
    // desktop); the offscreen platform has none, and Qt drops the event before it.
    if (QAccessible::isActive()) {
        int names = 0;
        for (const auto& [event, object] : announced) {
            names += event == QAccessible::NameChanged && object == ui.statusText ? 1 : 0;
        }
        QCOMPARE(names, 1);
    }
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(ui.statusText);
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("1 Image is ready to export"));
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.statusBar)->text(QAccessible::Description),
             QStringLiteral("1 Image is ready to export"));
}

// The whole text is the tool tip; too narrow a line loses the start of the path (the file
// name stays), or the end of a text without a path.
void tst_WindowEdges::StatusTextShowsWholeOnDemand_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("head"); // what the shortened line starts with
    QTest::addColumn<QString>("tail"); // what it ends with
    const QString deep = QStringLiteral("/home/someone/Pictures/2026/holidays/by the sea/"
                                        "day three/evening/all of them together.pdf");
    QTest::newRow("path") << "Done, PDF saved as: " + deep << "Done, PDF saved as: …"
                          << "all of them together.pdf";
    QTest::newRow("no path") << QStringLiteral("Problem inserting the image ! Entry 12: the "
                                               "file is not a JPEG file that can be exported, "
                                               "whatever its name says, and it is far too long "
                                               "a reason to fit the narrowest window whole")
                             << "Problem inserting"
                             << "…";
}

void tst_WindowEdges::StatusTextShowsWholeOnDemand() {
    QFETCH(QString, text);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    const QFontMetrics metrics(ui.statusText->font());
    const int width = metrics.horizontalAdvance(text) / 2;
    const QString shown = FittedStatusText(text, metrics, width);
    QVERIFY2(shown.startsWith(head), qPrintable(shown));
    QVERIFY2(shown.endsWith(tail), qPrintable(shown));
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    QCOMPARE(FittedStatusText(text, metrics, metrics.horizontalAdvance(text)), text);

    // In the window: the line shows what fits, the tool tip and the name the whole.
    ui.statusText->SetText(text);
    form->resize(form->minimumWidth(), form->height());
    QTRY_VERIFY(ui.statusText->text() != text);
    QCOMPARE(ui.statusText->toolTip(), text);
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.statusText)->text(QAccessible::Name), text);
}

// Before, while and after each job: what it does shows while it runs, its outcome stays
// afterwards (until the next command).
void tst_WindowEdges::JobStatusTexts_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("during"); // followed by the target's full path
    QTest::addColumn<QString>("after");  // the same
    QTest::addColumn<bool>("stop");
    QTest::newRow("export") << "exportButton"
                            << "out.pdf"
                            << "Exporting to PDF: "
                            << "Done, PDF saved as: " << false;
    QTest::newRow("export stopped") << "exportButton"
                                    << "out.pdf"
                                    << "Exporting to PDF: "
                                    << "Export cancelled" << true;
    QTest::newRow("save list") << "saveListButton"
                               << "list.txt"
                               << "Saving the list: "
                               << "Images list saved as: " << false;
    QTest::newRow("load list") << "loadListButton"
                               << "list.txt"
                               << "Loading the list: "
                               << "Images list loaded" << false;
}

void tst_WindowEdges::JobStatusTexts() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, during);
    QFETCH(QString, after);
    QFETCH(bool, stop);
    const QString picture = AddOnePicture();
    const QString path = dir->filePath(target);
    QVERIFY(SaveImageListFile(QList<QByteArray>{QFile::encodeName(picture)}, path));
    const QString before = form->StatusText();
    QCOMPARE(before, QStringLiteral("1 Image is ready to export"));
    TGate gate;
    form->Outside.ExportWriter = GatedWriter(gate);
    form->Outside.RunFileDialog = Answer({path});

    QTest::mouseClick(form->findChild<QToolButton*>(command), Qt::LeftButton);
    if (command == "exportButton") {
        QVERIFY(form->Busy());
        QTRY_VERIFY(gate.entered);
        QCOMPARE(form->StatusText(), during + path);
        if (stop) {
            CancelOnceProgressShows();
        } else {
            gate.open = true;
        }
    } else if (form->Busy()) {
        QCOMPARE(form->StatusText(), during + path);
    }
    WaitForJob();
    QCOMPARE(form->StatusText(), after.endsWith(": ") ? after + path : after);
    // The outcome stays while nothing else happens: the preview, the pointer and the
    // resting pointer's picture leave it.
    ui.imageList->SelectIndex(0);
    emit ui.imageList->Click();
    QTRY_VERIFY(!form->PreviewBusy());
    QCOMPARE(form->StatusText(), after.endsWith(": ") ? after + path : after);
    QVERIFY(errors.isEmpty());
}

// A hand-over that arrives while an export runs waits for its end; the export's outcome
// stays, and the count of added images follows it.
void tst_WindowEdges::HandOverDuringAnExportKeepsItsOutcome() {
    const QString picture = AddOnePicture();
    TGate gate;
    StartGatedExport(gate);
    form->AddHandedOver({QFile::encodeName(picture), QFile::encodeName(picture)}, 0);
    QCOMPARE(Entries().size(), 1); // waits
    CancelOnceProgressShows();
    WaitForJob();
    QTRY_COMPARE(Entries().size(), 3);
    QCOMPARE(form->StatusText(), QStringLiteral("Export cancelled; 2 Images added"));
}

// The control that started a job has the focus again once it is over, though the job
// turned it off meanwhile: also where the window is not active while the job starts and
// ends, as under a real window manager, which activates the window again only some time
// after its file dialog has gone, when a quick job may be over.
void tst_WindowEdges::FocusReturnsToTheCommandAfterAJob_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("target"); // what the file dialog answers
    QTest::addColumn<bool>("activatedLate");
    for (const bool late : {false, true}) {
        const char* when = late ? ", window activated after the job" : "";
        QTest::addRow("Save button, Space%s", when)
            << "saveListButton" << QKeySequence(Qt::Key_Space) << "saved.txt" << late;
        QTest::addRow("Load button, Space%s", when)
            << "loadListButton" << QKeySequence(Qt::Key_Space) << "list.txt" << late;
        QTest::addRow("list, Ctrl+Shift+E%s", when)
            << "imageList" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E) << "out.pdf" << late;
        QTest::addRow("list, Ctrl+S%s", when)
            << "imageList" << QKeySequence(Qt::CTRL | Qt::Key_S) << "saved.txt" << late;
    }
}

void tst_WindowEdges::FocusReturnsToTheCommandAfterAJob() {
    QFETCH(QString, control);
    QFETCH(QKeySequence, key);
    QFETCH(QString, target);
    QFETCH(bool, activatedLate);
    const QString picture = AddOnePicture();
    QVERIFY(SaveImageListFile(QList<QByteArray>{QFile::encodeName(picture)},
                              dir->filePath("list.txt")));
    auto* start = form->findChild<QWidget*>(control);
    QVERIFY(start != nullptr);
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    // Another window takes the activation while the dialog is answered, and keeps it.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    bool activeElsewhere = false;
    form->Outside.RunFileDialog = [&](QFileDialog&) -> std::optional<QStringList> {
        if (activatedLate) {
            elsewhere.show();
            elsewhere.activateWindow();
            activeElsewhere = QTest::qWaitFor([&] { return elsewhere.isActiveWindow(); });
        }
        return QStringList{dir->filePath(target)};
    };
    QTest::keySequence(start, key);
    WaitForJob();
    QCOMPARE(activeElsewhere, activatedLate);
    QCOMPARE(form->isActiveWindow(), !activatedLate);
    if (activatedLate) {
        elsewhere.hide();
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
    }
    QTRY_VERIFY2(start->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QVERIFY(QFile::exists(dir->filePath(target)));
    QVERIFY(errors.isEmpty());
}

// Show folder asks the file manager to point at the PDF; where none answers, the folder
// opens.
void tst_WindowEdges::ShowFolderAsksTheFileManagerFirst_data() {
    QTest::addColumn<bool>("fileManagerAnswers");
    QTest::newRow("a file manager answers") << true;
    QTest::newRow("no file manager") << false;
}

void tst_WindowEdges::ShowFolderAsksTheFileManagerFirst() {
    QFETCH(bool, fileManagerAnswers);
    AddOnePicture();
    const QString output = dir->filePath("out.pdf");
    form->Outside.RunFileDialog = Answer({output});
    QStringList shown;
    QList<QUrl> opened;
    form->Outside.ShowItem = [&](const QString& path) {
        shown.append(path);
        return fileManagerAnswers;
    };
    form->Outside.OpenUrl = [&](const QUrl& url) { opened.append(url); };
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    WaitForJob();
    QVERIFY(ui.showFolderButton->isVisible());
    QTest::mouseClick(ui.showFolderButton, Qt::LeftButton);
    QCOMPARE(shown, QStringList{output});
    QCOMPARE(opened,
             fileManagerAnswers ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(dir->path())});
}

// Enter on the close question keeps the export running.
void tst_WindowEdges::CloseQuestionDefaultsToNo() {
    AddOnePicture();
    TGate gate;
    StartGatedExport(gate);
    QTimer answer;
    QString defaultButton;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : "";
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(20);
    form->close();
    answer.stop();
    QCOMPARE(defaultButton, QStringLiteral("&No"));
    QVERIFY(form->isVisible());
    QVERIFY(form->Busy());
    gate.open = true;
    WaitForJob();
}

// A long entry loses the middle of its folder part; the file name always shows whole.
void tst_WindowEdges::NamesKeepTheirFileName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("deep folders") << "/home/someone/Pictures/2026/holidays/by the sea/day "
                                     "three/evening/IMG_0001.jpg"
                                  << "IMG_0001.jpg";
    QTest::newRow("another in the same folders")
        << "/home/someone/Pictures/2026/holidays/by the sea/day three/evening/IMG_0002.jpg"
        << "IMG_0002.jpg";
}

void tst_WindowEdges::NamesKeepTheirFileName() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    const QFontMetrics metrics(ui.imageList->font());
    const int width = metrics.horizontalAdvance(text) / 2;
    const QString shown = FittedText(text, metrics, width);
    QVERIFY2(shown.endsWith(QStringLiteral("/") + name), qPrintable(shown));
    QVERIFY2(shown.startsWith(QStringLiteral("/home")), qPrintable(shown));
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    QCOMPARE(FittedText(text, metrics, metrics.horizontalAdvance(text)), text);
    // A name wider than the space alone is itself shortened in the middle.
    const QString narrow = FittedText(text, metrics, metrics.horizontalAdvance(name) / 2);
    QVERIFY(!narrow.contains(QLatin1Char('/')));
    QVERIFY2(narrow.startsWith(QLatin1Char('I')) && narrow.contains(QChar(0x2026)),
             qPrintable(narrow));
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_WindowEdges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowEdges.moc"
