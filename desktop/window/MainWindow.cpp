// MainWindow.cpp - the main window of plkw: the image list, its commands and the preview.
#include "window/MainWindow.h"

#include "app/Application.h"
#include "list/ImageFiles.h"
#include "list/ImageListFile.h"
#include "pages/PageView.h"
#include "window/About.h"
#include "window/CommandPictures.h"
#include "window/PictureLoader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

namespace {

void ShowPageOptions(TPageView& pages, const TExportSettings& settings);

constexpr int FontPixels = 11; // Tahoma 8 pt at 96 dpi
constexpr int ListRowHeight = 13;
constexpr int JobTickMilliseconds = 100;
constexpr int FileManagerTimeout = 3000; // milliseconds
constexpr int CaptionPadding = 4;        // pixels between a button's caption and each side

// No is the default answer: Enter does not stop a job.
bool AskModal(QWidget* window, const QString& question) {
    return QMessageBox::question(
               window, QCoreApplication::translate("TApplication", ApplicationTitle), question,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Screen readers see the main window as a window (a frame), not as a filler inside one.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TMainWindow") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

void EnableAll(std::initializer_list<QObject*> commands, bool enabled) {
    for (QObject* command : commands) {
        if (auto* widget = qobject_cast<QWidget*>(command)) {
            widget->setEnabled(enabled);
        } else if (auto* action = qobject_cast<QAction*>(command)) {
            action->setEnabled(enabled);
        }
    }
}

} // namespace

// A count's text: the text for exactly one is its own message, so that the English texts
// stay as they are without an English translation ("1 Image is ready to export", "0 Images
// are ready to export"); every other count takes the plural message's form for it.
QString ImageCountText(int count) {
    return count == 1 ? QCoreApplication::translate("TMainWindow", "1 Image is ready to export")
                      : QCoreApplication::translate("TMainWindow", "%n Images are ready to export",
                                                    nullptr, count);
}

QString AddedText(int added) {
    //: Appended to the status text when another plkw hands files over.
    return added == 1
               ? QCoreApplication::translate("TMainWindow", "; 1 Image added")
               : QCoreApplication::translate("TMainWindow", "; %n Images added", nullptr, added);
}

QString LeftOutText(int leftOut) {
    //: Names given (command line, drop) that are not JPEG files the export accepts.
    return leftOut == 1 ? QCoreApplication::translate("TMainWindow", "; 1 name left out")
                        : QCoreApplication::translate("TMainWindow", "; %n names left out", nullptr,
                                                      leftOut);
}

bool ShowInFileManager(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, FileManagerTimeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent), addDialog(this, TFileDialog::TKind::Open),
      exportDialog(this, TFileDialog::TKind::Save), saveListDialog(this, TFileDialog::TKind::Save),
      loadListDialog(this, TFileDialog::TKind::Open) {
    static const bool roleInstalled = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    (void)roleInstalled;
    ui.setupUi(this);
    // The title carries the build's version; the form's own is a placeholder.
    setWindowTitle(QString::fromUtf8(ProductTitle));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(FontPixels);
    setFont(font);
    FitButtonsToCaptions();

    // The preview panel shows its caption wherever no picture covers it.
    ui.previewPanel->SetCaption(tr("Image Preview"));
    ui.previewPanel->SetCaptionColour(palette().color(QPalette::Mid));
    ui.imageList->SetRowHeight(ListRowHeight);
    ui.statusBar->setSizeGripEnabled(true);

    // The status text: one line at the status bar's left, shortened to fit, whole in its
    // tool tip and for screen readers.
    statusLine = new TStatusText(ui.statusBar);
    statusLine->setObjectName(QStringLiteral("statusText"));
    ui.statusBar->addWidget(statusLine, 1);

    CreateProgressBox();

    // Previews arrive from the loader's worker; an error goes to the error report, except a
    // picture too large to decode, which the preview itself names.
    preview.OnLoaded = [this](const QImage& picture) { ShowPreview(picture); };
    preview.OnFailed = [this](std::exception_ptr error) { ShowPreviewFailure(error); };

    // The resting pointer's picture: a tool tip of its own. A picture that cannot be
    // loaded shows nothing; the preview reports such errors when the entry is selected.
    hoverPicture = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    hoverPicture->setObjectName(QStringLiteral("hoverPicture"));
    hoverPicture->setAccessibleName(tr("Picture of the entry under the pointer"));
    hoverPicture->setAttribute(Qt::WA_ShowWithoutActivating);
    hoverPicture->setFrameShape(QFrame::Box);
    hoverPicture->hide();
    hoverLoader.OnLoaded = [this](const QImage& picture) { ShowHoverPicture(picture); };
    hoverLoader.OnFailed = [this](std::exception_ptr) { HideHoverPicture(); };

    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    auto* menuStyle = new TMenuPictureStyle();
    menuStyle->setParent(contextMenu);
    contextMenu->setStyle(menuStyle);
    CreateCommands();
    ui.imageList->SetContextMenu(contextMenu);

    // The page options kept from the last run, named at the status bar's right end.
    pageOptionsLabel = new QLabel(ui.statusBar);
    pageOptionsLabel->setObjectName(QStringLiteral("pageOptionsLabel"));
    pageOptionsLabel->setAccessibleName(tr("Page options"));
    ui.statusBar->addPermanentWidget(pageOptionsLabel);
    QStringList settingsProblems;
    exportSettings = LoadExportSettings(&settingsProblems);
    pageOptionsLabel->setText(PageOptionsSummary(exportSettings));
    pageOptionsLabel->setVisible(!pageOptionsLabel->text().isEmpty());

    SetCommandPictures();

    // Hints as balloons, on the eight buttons, the preview and the list (the controls with
    // a tool tip).
    balloonHints = new TBalloonHint(this);

    SetUpDialogs();
    Outside.Ask = AskModal;
    Outside.ExportWriter = exportRun.Writer;

    ConnectHandlers();
    SetAccessibleNames();
    CreatePageView();

    // First shown centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }

    // Kept options that were not valid (left at their defaults) are named once, at start.
    SetStatusText(settingsProblems.isEmpty() ? tr("Ready")
                                             : tr("Ignored in the kept export options: ") +
                                                   settingsProblems.join(QStringLiteral("; ")));
    UpdateCommands();
}

// The jobs, members, stop and end before the window's widgets go.
TMainWindow::~TMainWindow() = default;

// The command buttons keep their width unless a caption needs more (a longer word in
// another language): then the button widens to its caption, and the row with it.
void TMainWindow::FitButtonsToCaptions() {
    for (QToolButton* button :
         {ui.addButton, ui.removeButton, ui.exportButton, ui.clearButton, ui.saveListButton,
          ui.loadListButton, ui.aboutButton, ui.exitButton}) {
        const int needed =
            button->fontMetrics().horizontalAdvance(button->text()) + 2 * CaptionPadding;
        if (needed > button->minimumWidth()) {
            button->setFixedWidth(needed);
        }
    }
}

// Pictures: a button and its menu twin show the same one.
void TMainWindow::SetCommandPictures() {
    const std::pair<QToolButton*, TCommand> buttons[] = {
        {ui.addButton, TCommand::Add},       {ui.removeButton, TCommand::Remove},
        {ui.exportButton, TCommand::Create}, {ui.clearButton, TCommand::Clear},
        {ui.saveListButton, TCommand::Save}, {ui.loadListButton, TCommand::Load},
        {ui.aboutButton, TCommand::About},   {ui.exitButton, TCommand::Exit}};
    for (const auto& [button, command] : buttons) {
        button->setIcon(CommandPicture(command));
    }
    const std::pair<QAction*, TCommand> items[] = {
        {ui.addAction, TCommand::Add},       {ui.removeAction, TCommand::Remove},
        {ui.exportAction, TCommand::Create}, {ui.clearAction, TCommand::Clear},
        {ui.saveListAction, TCommand::Save}, {ui.loadListAction, TCommand::Load}};
    for (const auto& [item, command] : items) {
        item->setIcon(CommandPicture(command));
    }
}

// The context menu: the list's commands, Export options, then the moves and the history.
// The commands' keys act anywhere in the window; the moves' and Delete (Remove) while the
// list has the focus.
void TMainWindow::CreateCommands() {
    const auto command = [this](const char* name, const char* text, const QKeySequence& key,
                                QWidget* scope) {
        auto* item = new QAction(tr(text), this);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(scope == ui.imageList ? Qt::WidgetWithChildrenShortcut
                                                       : Qt::WindowShortcut);
        scope->addAction(item);
        return item;
    };
    moveUpAction = command("moveUpAction", QT_TR_NOOP("Move up"),
                           QKeySequence(Qt::ALT | Qt::Key_Up), ui.imageList);
    moveDownAction = command("moveDownAction", QT_TR_NOOP("Move down"),
                             QKeySequence(Qt::ALT | Qt::Key_Down), ui.imageList);
    moveToTopAction = command("moveToTopAction", QT_TR_NOOP("Move to top"),
                              QKeySequence(Qt::ALT | Qt::Key_Home), ui.imageList);
    moveToBottomAction = command("moveToBottomAction", QT_TR_NOOP("Move to bottom"),
                                 QKeySequence(Qt::ALT | Qt::Key_End), ui.imageList);
    undoAction =
        command("undoAction", QT_TR_NOOP("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    redoAction = command("redoAction", QT_TR_NOOP("Redo"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    exportOptionsAction = command("exportOptionsAction", QT_TR_NOOP("Export options..."),
                                  QKeySequence(Qt::CTRL | Qt::Key_E), this);
    exportOptionsAction->setIcon(CommandPicture(TCommand::Create));
    aboutAction = command("aboutAction", QT_TR_NOOP("About..."), QKeySequence(Qt::Key_F1), this);
    quitAction =
        command("quitAction", QT_TR_NOOP("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this);

    // The standard keys of the list's commands.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {ui.addAction, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ui.exportAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {ui.saveListAction, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui.loadListAction, QKeySequence(Qt::CTRL | Qt::Key_L)}};
    for (const auto& [item, key] : keys) {
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    ui.removeAction->setShortcut(QKeySequence(Qt::Key_Delete));
    ui.removeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui.imageList->addAction(ui.removeAction);

    contextMenu->addActions({ui.addAction, ui.removeAction, ui.exportAction, ui.clearAction,
                             ui.saveListAction, ui.loadListAction, exportOptionsAction});
    contextMenu->addSeparator();
    contextMenu->addActions({moveUpAction, moveDownAction, moveToTopAction, moveToBottomAction});
    contextMenu->addSeparator();
    contextMenu->addActions({undoAction, redoAction});

    // After an export: the PDF and its folder, at the status bar's right end.
    //: Opens the PDF just exported in the desktop's viewer.
    openPdfButton = new QPushButton(tr("Open"), ui.statusBar);
    openPdfButton->setObjectName(QStringLiteral("openPdfButton"));
    openPdfButton->setAccessibleName(tr("Open the PDF"));
    showFolderButton = new QPushButton(tr("Show folder"), ui.statusBar);
    showFolderButton->setObjectName(QStringLiteral("showFolderButton"));
    showFolderButton->setAccessibleName(tr("Show the PDF's folder"));
    warningsButton = new QPushButton(tr("Warnings"), ui.statusBar);
    warningsButton->setObjectName(QStringLiteral("warningsButton"));
    warningsButton->setAccessibleName(tr("Show the export's warnings"));
    for (QPushButton* button : {warningsButton, openPdfButton, showFolderButton}) {
        button->setFocusPolicy(Qt::StrongFocus);
        ui.statusBar->addPermanentWidget(button);
        button->hide();
    }
}

// Every handler runs under the application's error report.
void TMainWindow::ConnectHandlers() {
    const std::pair<QToolButton*, void (TMainWindow::*)()> buttons[] = {
        {ui.addButton, &TMainWindow::AddImages},
        {ui.removeButton, &TMainWindow::RemoveSelected},
        {ui.exportButton, &TMainWindow::StartExport},
        {ui.clearButton, &TMainWindow::ClearList},
        {ui.saveListButton, &TMainWindow::SaveList},
        {ui.loadListButton, &TMainWindow::LoadList},
        {ui.aboutButton, &TMainWindow::ShowAbout}};
    for (const auto& [button, handler] : buttons) {
        connect(button, &QToolButton::clicked, this, Handler(this, handler));
    }
    const std::pair<QAction*, void (TMainWindow::*)()> items[] = {
        {ui.addAction, &TMainWindow::AddImages},
        {ui.removeAction, &TMainWindow::RemoveSelected},
        {ui.exportAction, &TMainWindow::StartExport},
        {ui.clearAction, &TMainWindow::ClearList},
        {ui.saveListAction, &TMainWindow::SaveList},
        {ui.loadListAction, &TMainWindow::LoadList},
        {aboutAction, &TMainWindow::ShowAbout},
        {undoAction, &TMainWindow::UndoChange},
        {redoAction, &TMainWindow::RedoChange},
        {exportOptionsAction, &TMainWindow::EditExportOptions},
    };
    for (const auto& [item, handler] : items) {
        connect(item, &QAction::triggered, this, Handler(this, handler));
    }
    connect(ui.exitButton, &QToolButton::clicked, this, &QWidget::close);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    connect(ui.imageList, &TImageListView::Click, this,
            Handler(this, &TMainWindow::PreviewSelected));
    connect(ui.imageList, &TImageListView::EntryOpened, this,
            [this](int index) { RunHandler([&] { OpenEntry(index); }); });
    connect(ui.imageList, &TImageListView::EntryHovered, this, [this](int index, QPoint point) {
        hoverPoint = point;
        hoverLoader.Request(ui.imageList->Model().Entry(index),
                            QSize(HoverPictureSize, HoverPictureSize), exportSettings.Upright);
    });
    connect(ui.imageList, &TImageListView::HoverEnded, this, &TMainWindow::HideHoverPicture);
    // The commands follow the list, its selection and its history, whatever changed them.
    TImageListModel& model = ui.imageList->Model();
    connect(&model, &TImageListModel::HistoryChanged, this, &TMainWindow::UpdateCommands);
    connect(&model, &QAbstractItemModel::modelReset, this, &TMainWindow::UpdateCommands);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &TMainWindow::UpdateCommands);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &TMainWindow::UpdateCommands);
    connect(ui.imageList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainWindow::UpdateCommands);
    const std::pair<QAction*, TImageListView::TMove> moves[] = {
        {moveUpAction, TImageListView::TMove::Up},
        {moveDownAction, TImageListView::TMove::Down},
        {moveToTopAction, TImageListView::TMove::Top},
        {moveToBottomAction, TImageListView::TMove::Bottom}};
    for (const auto& [item, move] : moves) {
        connect(item, &QAction::triggered, this,
                [this, move = move] { MoveSelectedEntries(move); });
    }
    connect(openPdfButton, &QPushButton::clicked, this,
            Handler(this, &TMainWindow::OpenExportedPdf));
    connect(showFolderButton, &QPushButton::clicked, this,
            Handler(this, &TMainWindow::ShowExportedPdfFolder));
    connect(warningsButton, &QPushButton::clicked, this,
            Handler(this, &TMainWindow::ShowExportWarnings));
    ui.imageList->SetAcceptFileDrops(true);
    connect(ui.imageList, &TImageListView::FilesDropped, this,
            [this](const QList<QUrl>& urls, int index) {
                RunHandler([&] { FilesDropped(urls, index); });
            });
}

// Names for assistive technology: every control says what it is, the buttons by their
// captions and their hints.
void TMainWindow::SetAccessibleNames() {
    setAccessibleName(windowTitle());
    for (QToolButton* button :
         {ui.addButton, ui.removeButton, ui.exportButton, ui.clearButton, ui.saveListButton,
          ui.loadListButton, ui.aboutButton, ui.exitButton}) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    ui.commandPanel->setAccessibleName(tr("Commands"));
    ui.listPanel->setAccessibleName(tr("Images"));
    ui.imageList->setAccessibleName(tr("Images list"));
    ui.imageList->setAccessibleDescription(ui.imageList->toolTip());
    ui.previewPanel->setAccessibleName(tr("Image Preview"));
    ui.previewImage->setAccessibleName(tr("Image preview"));
    ui.previewImage->setAccessibleDescription(tr("The selected image"));
    ui.statusBar->setAccessibleName(tr("Status"));
    // Tab follows the order on screen: the button row left to right, the list, then the
    // status bar's buttons.
    QWidget* cancelJobButton = progressBox->CancelButton();
    const QList<QWidget*> order{
        ui.addButton,      ui.removeButton, ui.exportButton, ui.clearButton, ui.saveListButton,
        ui.loadListButton, ui.aboutButton,  ui.exitButton,   ui.imageList,   cancelJobButton,
        warningsButton,    openPdfButton,   showFolderButton};
    for (qsizetype k = 0; k + 1 < order.size(); ++k) {
        setTabOrder(order[k], order[k + 1]);
    }
}

// The dialogs keep these settings for the window's whole life; each runs through Outside.
void TMainWindow::SetUpDialogs() {
    addDialog.Title = tr("Select images");
    //: The Add dialog's file type: the name shown, "|", then the patterns, split by ";".
    addDialog.Filter = tr("Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png");
    addDialog.DefaultExt = QStringLiteral("jpg");
    addDialog.AllowMultiSelect = true;
    addDialog.FileMustExist = true;
    addDialog.ForceShowHidden = true;

    ConfigurePdfSaveDialog(exportDialog);

    saveListDialog.Title = tr("Save List as");
    saveListDialog.Filter = tr("Text Files *.txt|*.txt");
    saveListDialog.DefaultExt = QStringLiteral("txt");
    saveListDialog.FileName = QStringLiteral("ImagesList.txt");
    saveListDialog.OverwritePrompt = true;
    saveListDialog.ForceShowHidden = true;

    loadListDialog.Title = tr("Load images list");
    loadListDialog.Filter = tr("Text Files *.txt|*.txt");
    loadListDialog.DefaultExt = QStringLiteral("txt");
    loadListDialog.ForceShowHidden = true;

    for (TFileDialog* dialog : {&addDialog, &exportDialog, &saveListDialog, &loadListDialog}) {
        dialog->runFileDialog = [this](QFileDialog& shown) { return Outside.RunFileDialog(shown); };
    }
}

// A job's progress, at the status bar's right end; shown only during a long job.
void TMainWindow::CreateProgressBox() {
    progressBox = new TProgressBox(TProgressShape::StatusBarRow, ui.statusBar);
    progressBox->setObjectName(QStringLiteral("progressBox"));
    ui.statusBar->addPermanentWidget(progressBox);
    progressBox->hide();
    jobTimer.setInterval(JobTickMilliseconds);
    connect(&jobTimer, &QTimer::timeout, this, &TMainWindow::JobTick);
    connect(progressBox, &TProgressBox::CancelClicked, this, &TMainWindow::CancelJob);
    connect(&exportRun, &TExportRun::Finished, this, Handler(this, &TMainWindow::ExportFinished));
    connect(&saveJob, &TJob::Finished, this, Handler(this, &TMainWindow::SaveFinished));
    connect(&loadJob, &TJob::Finished, this, Handler(this, &TMainWindow::LoadFinished));
}

// Open and Show folder belong to the export's text: any other text takes them away.
void TMainWindow::SetStatusText(const QString& text) {
    statusText = text;
    statusLine->SetText(text);
    ui.statusBar->setAccessibleDescription(text);
    QAccessibleEvent changed(ui.statusBar, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    openPdfButton->hide();
    showFolderButton->hide();
    warningsButton->hide();
}

void TMainWindow::UpdateCommands() {
    // While a job runs the list and every command that reads or changes it wait for its end.
    const bool idle = !Busy();
    const TImageListModel& model = ui.imageList->Model();
    const bool hasEntries = model.Count() > 0;
    const bool hasSelection = !ui.imageList->SelectedRows().isEmpty();
    ui.imageList->setEnabled(idle);
    if (pageView != nullptr) {
        pageView->setEnabled(idle);
    }
    EnableAll({ui.addButton, ui.addAction, ui.loadListButton, ui.loadListAction}, idle);
    EnableAll({ui.removeButton, ui.removeAction}, idle && hasSelection);
    EnableAll({ui.exportButton, ui.exportAction, ui.clearButton, ui.clearAction, ui.saveListButton,
               ui.saveListAction},
              idle && hasEntries);
    EnableAll({moveUpAction, moveDownAction, moveToTopAction, moveToBottomAction},
              idle && hasSelection);
    undoAction->setEnabled(idle && model.CanUndo());
    redoAction->setEnabled(idle && model.CanRedo());
}

void TMainWindow::MoveSelectedEntries(TImageListView::TMove move) {
    ui.imageList->MoveSelected(move);
}

// Undo and Redo: the list as it was, the commands and the preview following it.
void TMainWindow::UndoChange() {
    if (ui.imageList->Undo()) {
        ClearPreview();
        SetStatusText(tr("Undone: ") + ImageCountText(ui.imageList->Model().Count()));
        PreviewSelected();
    }
}

void TMainWindow::RedoChange() {
    if (ui.imageList->Redo()) {
        ClearPreview();
        SetStatusText(tr("Redone: ") + ImageCountText(ui.imageList->Model().Count()));
        PreviewSelected();
    }
}

void TMainWindow::OpenEntry(int index) {
    const QString path = QFile::decodeName(ui.imageList->Model().Entry(index));
    if (!path.isEmpty()) {
        Outside.OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
}

void TMainWindow::EditExportOptions() {
    TExportOptionsBox box(this);
    box.SetSettings(exportSettings);
    if (Outside.RunOptionsBox(box) && box.Valid()) {
        SetExportSettings(box.Settings());
    }
}

void TMainWindow::SetExportSettings(const TExportSettings& settings) {
    const bool uprightChanged = settings.Upright != exportSettings.Upright;
    exportSettings = settings;
    SaveExportSettings(settings);
    ShowPageOptions(*pageView, settings);
    pageOptionsLabel->setText(PageOptionsSummary(settings));
    pageOptionsLabel->setVisible(!pageOptionsLabel->text().isEmpty());
    // The preview shows the selected picture as the new options place it.
    if (uprightChanged && !ui.previewImage->Picture().isNull()) {
        PreviewSelected();
    }
}

void TMainWindow::OpenExportedPdf() {
    Outside.OpenUrl(QUrl::fromLocalFile(exportedPath));
}

// The file manager shows the PDF selected in its folder; where none answers, the folder
// opens in the desktop's default application.
void TMainWindow::ShowExportedPdfFolder() {
    if (!Outside.ShowItem(exportedPath)) {
        Outside.OpenUrl(QUrl::fromLocalFile(QFileInfo(exportedPath).absolutePath()));
    }
}

void TMainWindow::ShowHoverPicture(const QImage& picture) {
    // At up to HoverPictureSize pixels: smaller pictures keep their size.
    QImage shown = picture;
    if (shown.width() > HoverPictureSize || shown.height() > HoverPictureSize) {
        shown = shown.scaled(HoverPictureSize, HoverPictureSize, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    hoverPicture->setPixmap(QPixmap::fromImage(shown));
    hoverPicture->adjustSize();
    hoverPicture->move(hoverPoint + QPoint(16, 16));
    hoverPicture->show();
}

void TMainWindow::HideHoverPicture() {
    hoverLoader.Drop();
    hoverPicture->hide();
}

void TMainWindow::AddHandedOver(const QList<QByteArray>& paths, int leftOut) {
    // The window comes to the front whatever it holds.
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    if (Busy()) {
        handedOver.append(paths);
        handedOverLeftOut += leftOut;
        return;
    }
    if (paths.isEmpty() && leftOut == 0) {
        return;
    }
    AddEntries(paths, -1, leftOut);
    const qsizetype added = paths.size();
    SetStatusText(StatusText() + AddedText(int(added)));
}

void TMainWindow::AddEntries(const QList<QByteArray>& paths, int index, int leftOut) {
    // One step of the list's history, however many entries.
    TImageListModel& model = ui.imageList->Model();
    model.InsertEntries(index < 0 || index > model.Count() ? model.Count() : index,
                        TEntryList(paths));
    QString text = ImageCountText(model.Count());
    if (leftOut > 0) {
        text += LeftOutText(leftOut);
    }
    SetStatusText(text);
}

void TMainWindow::AddImages() {
    QList<QByteArray> paths;
    if (addDialog.Execute()) {
        paths.reserve(addDialog.Files.size());
        for (const QString& file : addDialog.Files) {
            paths.append(QFile::encodeName(file));
        }
    }
    AddEntries(paths);
}

// Local JPEG files and the JPEG files of folders, before the entry under the drop point.
// The count text says how many dropped names gave nothing: files that are not JPEG files
// and names that are not local files; a folder gives its JPEG files and is never left out.
void TMainWindow::FilesDropped(const QList<QUrl>& urls, int index) {
    const QList<QByteArray> paths = LocalPaths(urls);
    int leftOut = int(urls.size() - paths.size());
    QList<QByteArray> entries;
    for (const QByteArray& path : paths) {
        const QList<QByteArray> taken = ImageFileEntries({path}, /*jpegOnly=*/true);
        if (taken.isEmpty() && !QFileInfo(QFile::decodeName(path)).isDir()) {
            ++leftOut;
        }
        entries.append(taken);
    }
    AddEntries(entries, index, leftOut);
}

// Remove, from the button, the menu or the Delete key: the selected entries go. With
// nothing selected nothing happens (the command is off then).
void TMainWindow::RemoveSelected() {
    if (ui.imageList->SelectedIndex() < 0) {
        return;
    }
    const qsizetype removed = ui.imageList->SelectedRows().size();
    const int first = ui.imageList->DeleteSelected();
    ClearPreview();
    SetStatusText(removed == 1 ? tr("Image removed from list")
                               : tr("%n Images removed from list", nullptr, int(removed)));
    // The entry that took the first removed one's place is selected, or the new last one
    // when the removed entries ended the list.
    const int count = ui.imageList->Model().Count();
    if (count > 0) {
        ui.imageList->SelectRows({std::min(first, count - 1)});
        PreviewSelected();
    }
}

void TMainWindow::ClearList() {
    ui.imageList->Model().Clear();
    ClearPreview();
    SetStatusText(tr("Ready"));
}

void TMainWindow::PreviewSelected() {
    const int index = ui.imageList->SelectedIndex();
    if (index < 0) {
        return;
    }
    // Decoded on the loader's worker; the picture is replaced only when loading succeeds,
    // and only the latest selection's picture is shown.
    preview.Request(ui.imageList->Model().Entry(index), ui.previewImage->size(),
                    exportSettings.Upright);
}

void TMainWindow::ShowPreview(const QImage& picture) {
    ui.previewImage->SetPicture(picture);
    ui.previewPanel->SetCaption(tr("Image Preview"));
    ui.previewPanel->setAccessibleDescription({});
}

// A picture too large to decode shows why in the preview area, in place of a picture;
// any other failure goes to the error report, the previous picture kept.
void TMainWindow::ShowPreviewFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EPictureTooLarge& tooLarge) {
        const QString reason = QString::fromUtf8(tooLarge.what());
        ui.previewImage->SetPicture({});
        ui.previewPanel->SetCaption(reason);
        ui.previewPanel->setAccessibleDescription(reason);
    } catch (...) {
        RunHandler([error] { std::rethrow_exception(error); });
    }
}

// A picture still being decoded for the old selection is not shown either.
void TMainWindow::ClearPreview() {
    preview.Drop();
    ui.previewImage->SetPicture({});
    ui.previewPanel->SetCaption(tr("Image Preview"));
    ui.previewPanel->setAccessibleDescription({});
}

void TMainWindow::StartExport() {
    if (Busy() || !exportDialog.Execute()) {
        return;
    }
    exportRun.Writer = Outside.ExportWriter;
    StartJob(
        exportRun.Start(ui.imageList->Model().Entries(), exportDialog.FileName, exportSettings),
        tr("Exporting to PDF: ") + exportDialog.FileName);
}

void TMainWindow::SaveList() {
    if (Busy() || !saveListDialog.Execute()) {
        return;
    }
    savePath = saveListDialog.FileName;
    StartJob(saveJob.Start(ui.imageList->Model().Entries(), savePath),
             tr("Saving the list: ") + savePath);
}

void TMainWindow::LoadList() {
    if (Busy() || !loadListDialog.Execute()) {
        return;
    }
    StartJob(loadJob.Start(loadListDialog.FileName),
             tr("Loading the list: ") + loadListDialog.FileName);
}

// A job has started: the status text says what it does, the list and the commands wait
// for its end, and its progress shows once it has taken JobProgressDelay. The control that
// started it gets the focus back at the end.
void TMainWindow::StartJob(bool started, const QString& doing) {
    if (!started) {
        return;
    }
    // The window's own focus, which it keeps while its file dialog, or another program, is
    // active: a window manager activates the window again only some time after the dialog
    // has gone.
    focusBeforeJob = focusWidget();
    closeAfterJob = false;
    statusBeforeJob = statusText;
    SetStatusText(doing);
    UpdateCommands();
    jobClock.start();
    jobTimer.start();
}

void TMainWindow::JobTick() {
    if (jobClock.elapsed() < JobProgressDelay || !Busy()) {
        return;
    }
    if (exportRun.Running()) {
        progressBox->ShowSteps(exportRun.ProgressText(), exportRun.PagesDone(),
                               exportRun.PageCount());
    } else {
        const TJob& job = saveJob.Running() ? static_cast<const TJob&>(saveJob) : loadJob;
        progressBox->ShowBytes(saveJob.Running() ? tr("Saving the list") : tr("Loading the list"),
                               job.Done(), job.Total());
    }
    progressBox->show();
}

void TMainWindow::CancelJob() {
    if (exportRun.Running()) {
        exportRun.Stop();
    }
    for (TJob* job : std::initializer_list<TJob*>{&saveJob, &loadJob}) {
        if (job->Running()) {
            job->Stop();
        }
    }
    progressBox->EnableCancel(false);
}

// Whatever a job's outcome, the window is usable again, the focus back where the job was
// started; files handed over meanwhile are added, and a close asked for meanwhile happens.
void TMainWindow::JobEnded() {
    // The job's outcome replaces what it was doing; a job that failed with an error (which
    // the error report shows) leaves the text as it was before it.
    SetStatusText(statusBeforeJob);
    jobTimer.stop();
    progressBox->hide();
    progressBox->EnableCancel(true);
    UpdateCommands();
    // Also while the window is not active: it gets that focus when it is activated again.
    if (focusBeforeJob != nullptr && focusBeforeJob->isEnabled()) {
        focusBeforeJob->setFocus(Qt::OtherFocusReason);
    }
    if (!handedOver.isEmpty() || handedOverLeftOut > 0) {
        const QList<QByteArray> paths = std::exchange(handedOver, {});
        const int leftOut = std::exchange(handedOverLeftOut, 0);
        // After the job's outcome has been set: it stays, and the count follows it.
        QMetaObject::invokeMethod(
            this,
            [this, paths, leftOut] {
                const QString outcome = StatusText();
                TImageListModel& model = ui.imageList->Model();
                model.InsertEntries(model.Count(), TEntryList(paths));
                QString text = outcome + AddedText(int(paths.size()));
                if (leftOut > 0) {
                    text += LeftOutText(leftOut);
                }
                SetStatusText(text);
            },
            Qt::QueuedConnection);
    }
    if (closeAfterJob) {
        closeAfterJob = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// A rejected entry, or one whose copy failed the run, is selected and shown, and the status
// text says why.
void TMainWindow::ExportFinished() {
    JobEnded();
    if (exportRun.Error() != nullptr) {
        std::rethrow_exception(exportRun.Error());
    }
    const int32_t named = exportRun.NamedEntry();
    if (named >= 0 && named < ui.imageList->Model().Count()) {
        SelectEntry(named);
    }
    SetStatusText(exportRun.OutcomeText());
    exportWarnings = exportRun.Warnings();
    if (!exportWarnings.isEmpty()) {
        warningsButton->show();
    }
    if (exportRun.Outcome().Written()) {
        exportedPath = exportRun.OutputPath();
        openPdfButton->show();
        showFolderButton->show();
    }
}

// A small window of its own beside the main one, so that the list stays at hand.
void TMainWindow::ShowExportWarnings() {
    auto* box = findChild<QDialog*>(QStringLiteral("warningsBox"), Qt::FindDirectChildrenOnly);
    if (box == nullptr) {
        box = new QDialog(this);
        box->setObjectName(QStringLiteral("warningsBox"));
        box->setWindowTitle(tr("Export warnings"));
        box->setAccessibleName(tr("Export warnings"));
        auto* list = new QListWidget(box);
        list->setObjectName(QStringLiteral("warningsList"));
        list->setAccessibleName(tr("Warnings"));
        auto* close = new QPushButton(tr("Close"), box);
        connect(close, &QPushButton::clicked, box, &QDialog::close);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(list);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        layout->addLayout(buttons);
        box->resize(560, 240);
    }
    auto* list = box->findChild<QListWidget*>(QStringLiteral("warningsList"));
    list->clear();
    list->addItems(exportWarnings);
    box->show();
    box->raise();
    box->activateWindow();
}

void TMainWindow::SelectEntry(int index) {
    ui.imageList->SelectIndex(index);
    ui.imageList->scrollTo(ui.imageList->model()->index(index, 0));
}

void TMainWindow::SaveFinished() {
    JobEnded();
    if (saveJob.Error() != nullptr) {
        std::rethrow_exception(saveJob.Error());
    }
    switch (saveJob.Result()) {
    case TListSaveJob::TResult::Saved:
        SetStatusText(tr("Images list saved as: ") + savePath);
        break;
    case TListSaveJob::TResult::TargetIsEntry:
        // The export's own answer to a target that is one of its images.
        SetStatusText(ExportStatusText(TConversionStatus::OutputRefused, savePath));
        break;
    case TListSaveJob::TResult::Stopped:
        SetStatusText(tr("Save cancelled"));
        break;
    }
}

// The loaded list replaces the old one, and the preview no longer shows a picture of it.
void TMainWindow::LoadFinished() {
    JobEnded();
    if (loadJob.Error() != nullptr) {
        std::rethrow_exception(loadJob.Error());
    }
    if (!loadJob.Loaded()) {
        SetStatusText(tr("Load cancelled"));
        return;
    }
    ui.imageList->Model().SetEntries(loadJob.TakeEntries());
    ClearPreview();
    SetStatusText(tr("Images list loaded"));
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (!Busy()) {
        event->accept();
        return;
    }
    event->ignore();
    if (closeAfterJob) {
        return; // asked already; the window closes when the job has stopped
    }
    // A load is stopped without asking: the list in the window is the one it would replace.
    if (loadJob.Running()) {
        closeAfterJob = true;
        loadJob.Stop();
        return;
    }
    const bool stop = Outside.Ask(
        this, exportRun.Running() ? tr("An export is running. Cancel it and close the window?")
                                  : tr("The list is being saved. Cancel it and close the window?"));
    // The answer counts for the state at the moment it is given: a job that ended while the
    // question was open leaves nothing to stop, and the window closes at once.
    if (!stop) {
        return;
    }
    if (!Busy()) {
        event->accept();
        return;
    }
    closeAfterJob = true;
    CancelJob();
}

void TMainWindow::ShowAbout() {
    if (AboutBox != nullptr) {
        AboutBox->exec();
    }
}

// ---- The page view -----------------------------------------------------------------------

namespace {

// Where the choice of view and the pages' size are kept: beside the export options.
constexpr const char* PagesShownKey = "Window/ShowPages";
constexpr const char* ThumbnailSizeKey = "Window/ThumbnailSize";

QSettings KeptWindowSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pagelark"),
                     QStringLiteral("plkw"));
}

// The pages follow the export's options; options that are not valid leave them as they were.
void ShowPageOptions(TPageView& pages, const TExportSettings& settings) {
    TPdfOptions options;
    QString problem;
    if (ExportPdfOptions(settings, options, problem)) {
        pages.SetOptions(options);
    }
}

// The kept size of the pages; the default for none, a value that is not a whole number, or
// one outside the sizes the page view offers.
int KeptThumbnailSize(const QSettings& kept) {
    bool number = false;
    const int size = kept.value(QString::fromLatin1(ThumbnailSizeKey)).toString().toInt(&number);
    if (!number || size < TPageView::MinThumbnailSize || size > TPageView::MaxThumbnailSize) {
        return TPageView::DefaultThumbnailSize;
    }
    return size;
}

} // namespace

// A second view of the list's entries and selection: everything it does, it does through
// the list's own signals, so every handler of the list serves it too, and the list's keys
// act in it as well (Alt+Left and Alt+Right move entries as Alt+Up and Alt+Down do).
void TMainWindow::CreatePageView() {
    pageView = new TPageView(*ui.imageList, ui.listPanel);
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setAccessibleDescription(tr("Images as pages, drag and drop to set order"));
    ui.listPanelLayout->addWidget(pageView);
    pageView->hide();
    pageView->SetContextMenu(contextMenu);
    pageView->SetAcceptFileDrops(true);
    ShowPageOptions(*pageView, exportSettings);
    pageView->SetThumbnailSize(KeptThumbnailSize(KeptWindowSettings()));
    connect(pageView, &TPageView::ThumbnailSizeChanged, this, [](int size) {
        KeptWindowSettings().setValue(QString::fromLatin1(ThumbnailSizeKey), size);
    });
    moveUpAction->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Left)});
    moveDownAction->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Right)});
    pageView->addActions(ui.imageList->actions());
    connect(pageView, &TImageListView::Click, ui.imageList, &TImageListView::Click);
    connect(pageView, &TImageListView::EntryOpened, ui.imageList, &TImageListView::EntryOpened);
    connect(pageView, &TImageListView::EntryHovered, ui.imageList, &TImageListView::EntryHovered);
    connect(pageView, &TImageListView::HoverEnded, ui.imageList, &TImageListView::HoverEnded);
    connect(pageView, &TImageListView::FilesDropped, ui.imageList, &TImageListView::FilesDropped);
    setTabOrder(ui.imageList, pageView);

    const auto command = [this](const char* name, const char* text, const QKeySequence& key) {
        auto* item = new QAction(tr(text), this);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
        return item;
    };
    showListAction =
        command("showListAction", QT_TR_NOOP("Show as list"), QKeySequence(Qt::CTRL | Qt::Key_1));
    showPagesAction =
        command("showPagesAction", QT_TR_NOOP("Show as pages"), QKeySequence(Qt::CTRL | Qt::Key_2));
    contextMenu->addSeparator();
    contextMenu->addActions({showListAction, showPagesAction});
    connect(showListAction, &QAction::triggered, this, [this] { ShowPages(false); });
    connect(showPagesAction, &QAction::triggered, this, [this] { ShowPages(true); });
    ShowPages(KeptWindowSettings().value(QString::fromLatin1(PagesShownKey), false).toBool());
}

bool TMainWindow::PagesShown() const {
    return !pageView->isHidden();
}

// Shows the pages or the list; the one shown takes the focus if the other had it, with the
// current entry in view. The choice is kept for the next run.
void TMainWindow::ShowPages(bool pages) {
    TImageListView* shown = pages ? pageView : ui.imageList;
    TImageListView* hidden = pages ? ui.imageList : pageView;
    const bool hadFocus = hidden->hasFocus();
    hidden->hide();
    shown->show();
    if (hadFocus) {
        shown->setFocus(Qt::OtherFocusReason);
    }
    if (shown->currentIndex().isValid()) {
        shown->scrollTo(shown->currentIndex());
    }
    showListAction->setEnabled(pages);
    showPagesAction->setEnabled(!pages);
    QSettings kept = KeptWindowSettings();
    if (kept.value(QString::fromLatin1(PagesShownKey), false).toBool() != pages) {
        kept.setValue(QString::fromLatin1(PagesShownKey), pages);
    }
}
