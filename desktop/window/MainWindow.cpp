// MainWindow.cpp - the main window of plkw: the image list, its commands and the preview.
#include "window/MainWindow.h"

#include "ResultMessage.h"
#include "app/Application.h"
#include "export/ExportCommand.h"
#include "list/ImageFiles.h"
#include "list/ImageListFile.h"
#include "pages/PageView.h"
#include "window/About.h"
#include "window/CommandPictures.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

void ShowPageOptions(TPageView& pages, const TExportSettings& settings);

constexpr int FontPixels = 11; // Tahoma 8 pt at 96 dpi
constexpr int ListRowHeight = 13;

constexpr int JobTickMilliseconds = 100;

bool Ask(QWidget* window, const QString& question) {
    return QMessageBox::question(window, QString::fromLatin1(ApplicationTitle), question) ==
           QMessageBox::Yes;
}

} // namespace

QString ExportStatusText(int32_t result, const QString& outputPath) {
    return QFile::decodeName(QByteArray::fromStdString(
        ResultMessage(result, QFile::encodeName(outputPath).toStdString())));
}

QString ImageCountText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" Image is ready to export")
                                                : QStringLiteral(" Images are ready to export"));
}

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent), addDialog(this, TFileDialog::TKind::Open),
      exportDialog(this, TFileDialog::TKind::Save), saveListDialog(this, TFileDialog::TKind::Save),
      loadListDialog(this, TFileDialog::TKind::Open) {
    ui.setupUi(this);
    // The title carries the build's version; the form's own is a placeholder.
    setWindowTitle(QString::fromUtf8(ProductTitle));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(FontPixels);
    setFont(font);

    // The preview panel shows its caption wherever no picture covers it.
    ui.previewPanel->SetCaption(QStringLiteral("Image Preview"));
    ui.previewPanel->SetCaptionColour(palette().color(QPalette::Mid));
    ui.imageList->SetRowHeight(ListRowHeight);
    ui.statusBar->setSizeGripEnabled(true);

    CreateExportBox();

    // Previews arrive from the loader's worker; an error goes to the error report.
    preview.OnLoaded = [this](const QImage& picture) { ShowPreview(picture); };
    preview.OnFailed = [](std::exception_ptr error) {
        RunHandler([error] { std::rethrow_exception(error); });
    };

    // The resting pointer's picture: a tool tip of its own. A picture that cannot be
    // loaded shows nothing; the preview reports such errors when the entry is selected.
    hoverPicture = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    hoverPicture->setObjectName(QStringLiteral("hoverPicture"));
    hoverPicture->setAccessibleName(QStringLiteral("Picture of the entry under the pointer"));
    hoverPicture->setAttribute(Qt::WA_ShowWithoutActivating);
    hoverPicture->setFrameShape(QFrame::Box);
    hoverPicture->hide();
    hoverLoader.OnLoaded = [this](const QImage& picture) { ShowHoverPicture(picture); };
    hoverLoader.OnFailed = [this](std::exception_ptr) { HideHoverPicture(); };

    // The context menu, its items in this order (the refresh uses indexes 1 to 4).
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    auto* menuStyle = new TMenuPictureStyle();
    menuStyle->setParent(contextMenu);
    contextMenu->setStyle(menuStyle);
    contextMenu->addActions({ui.addAction, ui.removeAction, ui.exportAction, ui.clearAction,
                             ui.saveListAction, ui.loadListAction});
    CreateEditCommands();
    ui.imageList->SetContextMenu(contextMenu);

    // The page options kept from the last run, named at the status bar's right end.
    pageOptionsLabel = new QLabel(ui.statusBar);
    pageOptionsLabel->setObjectName(QStringLiteral("pageOptionsLabel"));
    pageOptionsLabel->setAccessibleName(QStringLiteral("Page options"));
    ui.statusBar->addPermanentWidget(pageOptionsLabel);
    exportSettings = LoadExportSettings();
    pageOptionsLabel->setText(PageOptionsSummary(exportSettings));
    pageOptionsLabel->setVisible(!pageOptionsLabel->text().isEmpty());

    SetCommandPictures();

    // Hints as balloons, on the eight buttons, previewImage and imageList (the controls with a tool
    // tip).
    balloonHints = new TBalloonHint(this);

    SetUpDialogs();

    ConnectHandlers();
    SetAccessibleNames();
    CreatePageView();

    // First shown centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }

    // The list is its own drag partner, so entries are dragged within it.
    ui.imageList->SetDragDropListBox(ui.imageList);
    SetStatusText(QStringLiteral("Ready"));
}

// The jobs, members, stop and end before the window's widgets go.
TMainWindow::~TMainWindow() = default;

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

// Every handler runs under the application's error report.
void TMainWindow::ConnectHandlers() {
    connect(ui.addButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::AddImages));
    connect(ui.addAction, &QAction::triggered, this, Handler(this, &TMainWindow::AddImages));
    connect(ui.removeButton, &QToolButton::clicked, this,
            Handler(this, &TMainWindow::RemoveSelected));
    connect(ui.removeAction, &QAction::triggered, this,
            Handler(this, &TMainWindow::RemoveFromMenu));
    connect(ui.exportButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::StartExport));
    connect(ui.exportAction, &QAction::triggered, this, Handler(this, &TMainWindow::StartExport));
    connect(ui.clearButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::ClearList));
    connect(ui.clearAction, &QAction::triggered, this, Handler(this, &TMainWindow::ClearList));
    connect(ui.saveListButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::SaveList));
    connect(ui.saveListAction, &QAction::triggered, this, Handler(this, &TMainWindow::SaveList));
    connect(ui.loadListButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::LoadList));
    connect(ui.loadListAction, &QAction::triggered, this, Handler(this, &TMainWindow::LoadList));
    connect(ui.aboutButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::ShowAbout));
    connect(ui.exitButton, &QToolButton::clicked, this, Handler(this, &TMainWindow::CloseWindow));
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
    connect(&ui.imageList->Model(), &TImageListModel::HistoryChanged, this,
            &TMainWindow::UpdateEditCommands);
    connect(ui.imageList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainWindow::UpdateEditCommands);
    connect(&ui.imageList->Model(), &QAbstractItemModel::modelReset, this,
            &TMainWindow::UpdateEditCommands);
    connect(moveUpAction, &QAction::triggered, this,
            [this] { MoveSelectedEntries(TImageListView::TMove::Up); });
    connect(moveDownAction, &QAction::triggered, this,
            [this] { MoveSelectedEntries(TImageListView::TMove::Down); });
    connect(moveToTopAction, &QAction::triggered, this,
            [this] { MoveSelectedEntries(TImageListView::TMove::Top); });
    connect(moveToBottomAction, &QAction::triggered, this,
            [this] { MoveSelectedEntries(TImageListView::TMove::Bottom); });
    connect(undoAction, &QAction::triggered, this, Handler(this, &TMainWindow::UndoChange));
    connect(redoAction, &QAction::triggered, this, Handler(this, &TMainWindow::RedoChange));
    connect(exportOptionsAction, &QAction::triggered, this,
            Handler(this, &TMainWindow::EditExportOptions));
    connect(openPdfButton, &QPushButton::clicked, this,
            Handler(this, &TMainWindow::OpenExportedPdf));
    connect(showFolderButton, &QPushButton::clicked, this,
            Handler(this, &TMainWindow::ShowExportedFolder));
    ui.imageList->SetAcceptFileDrops(true);
    connect(ui.imageList, &TImageListView::FilesDropped, this,
            [this](const QList<QUrl>& urls, int index) {
                RunHandler([&] { FilesDropped(urls, index); });
            });
}

// The moves and the history, in the context menu after the list's commands (whose indexes
// the command refresh relies on). Their keys act while the list has the focus; Undo and
// Redo anywhere in the window. Remove takes the Delete key the same way.
void TMainWindow::CreateEditCommands() {
    const auto command = [this](const char* name, const char* text, const QKeySequence& key,
                                QWidget* scope) {
        auto* item = new QAction(QString::fromLatin1(text), this);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(scope == ui.imageList ? Qt::WidgetWithChildrenShortcut
                                                       : Qt::WindowShortcut);
        item->setEnabled(false);
        scope->addAction(item);
        return item;
    };
    moveUpAction =
        command("moveUpAction", "Move up", QKeySequence(Qt::ALT | Qt::Key_Up), ui.imageList);
    moveDownAction =
        command("moveDownAction", "Move down", QKeySequence(Qt::ALT | Qt::Key_Down), ui.imageList);
    moveToTopAction = command("moveToTopAction", "Move to top",
                              QKeySequence(Qt::ALT | Qt::Key_Home), ui.imageList);
    moveToBottomAction = command("moveToBottomAction", "Move to bottom",
                                 QKeySequence(Qt::ALT | Qt::Key_End), ui.imageList);
    undoAction = command("undoAction", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    redoAction =
        command("redoAction", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    exportOptionsAction = command("exportOptionsAction", "Export options...",
                                  QKeySequence(Qt::CTRL | Qt::Key_E), this);
    exportOptionsAction->setEnabled(true);
    exportOptionsAction->setIcon(CommandPicture(TCommand::Create));
    contextMenu->addAction(exportOptionsAction);
    ui.removeAction->setShortcut(QKeySequence(Qt::Key_Delete));
    ui.removeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui.imageList->addAction(ui.removeAction);
    contextMenu->addSeparator();
    contextMenu->addActions({moveUpAction, moveDownAction, moveToTopAction, moveToBottomAction});
    contextMenu->addSeparator();
    contextMenu->addActions({undoAction, redoAction});

    // After an export: the PDF and its folder, at the status bar's right end.
    openPdfButton = new QPushButton(QStringLiteral("Open"), ui.statusBar);
    openPdfButton->setObjectName(QStringLiteral("openPdfButton"));
    openPdfButton->setAccessibleName(QStringLiteral("Open the PDF"));
    showFolderButton = new QPushButton(QStringLiteral("Show folder"), ui.statusBar);
    showFolderButton->setObjectName(QStringLiteral("showFolderButton"));
    showFolderButton->setAccessibleName(QStringLiteral("Show the PDF's folder"));
    for (QPushButton* button : {openPdfButton, showFolderButton}) {
        button->setFocusPolicy(Qt::StrongFocus);
        ui.statusBar->addPermanentWidget(button);
        button->hide();
    }
}

// Names for assistive technology: every control says what it is, the buttons by their
// captions and their hints.
void TMainWindow::SetAccessibleNames() {
    for (QToolButton* button :
         {ui.addButton, ui.removeButton, ui.exportButton, ui.clearButton, ui.saveListButton,
          ui.loadListButton, ui.aboutButton, ui.exitButton}) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    ui.commandPanel->setAccessibleName(QStringLiteral("Commands"));
    ui.listPanel->setAccessibleName(QStringLiteral("Images"));
    ui.imageList->setAccessibleName(QStringLiteral("Images list"));
    ui.imageList->setAccessibleDescription(ui.imageList->toolTip());
    ui.previewPanel->setAccessibleName(QStringLiteral("Image Preview"));
    ui.previewImage->setAccessibleName(QStringLiteral("Image preview"));
    ui.previewImage->setAccessibleDescription(QStringLiteral("The selected image"));
    ui.statusBar->setAccessibleName(QStringLiteral("Status"));
    progressBox->setAccessibleName(QStringLiteral("Progress"));
    progressText->setAccessibleName(QStringLiteral("Progress text"));
    progressBar->setAccessibleName(QStringLiteral("Progress bar"));
    cancelJobButton->setAccessibleName(QStringLiteral("Cancel"));
    // Tab follows the order on screen: the button row left to right, the list, then the
    // status bar's buttons.
    const QList<QWidget*> order{ui.addButton,    ui.removeButton,   ui.exportButton,
                                ui.clearButton,  ui.saveListButton, ui.loadListButton,
                                ui.aboutButton,  ui.exitButton,     ui.imageList,
                                cancelJobButton, openPdfButton,     showFolderButton};
    for (qsizetype k = 0; k + 1 < order.size(); ++k) {
        setTabOrder(order[k], order[k + 1]);
    }
}

// The dialogs keep these settings for the window's whole life.
void TMainWindow::SetUpDialogs() {
    addDialog.Title = QStringLiteral("Select images");
    addDialog.Filter = QStringLiteral("JPEG Files *.jpeg, *.jpg|*.jpg;*.jpeg");
    addDialog.DefaultExt = QStringLiteral("jpg");
    addDialog.AllowMultiSelect = true;
    addDialog.FileMustExist = true;
    addDialog.ForceShowHidden = true;

    ConfigurePdfSaveDialog(exportDialog);

    saveListDialog.Title = QStringLiteral("Save List as");
    saveListDialog.Filter = QStringLiteral("Text Files *.txt|*.txt");
    saveListDialog.DefaultExt = QStringLiteral("txt");
    saveListDialog.FileName = QStringLiteral("ImagesList.txt");
    saveListDialog.OverwritePrompt = true;
    saveListDialog.ForceShowHidden = true;

    loadListDialog.Title = QStringLiteral("Load images list");
    loadListDialog.Filter = QStringLiteral("Text Files *.txt|*.txt");
    loadListDialog.DefaultExt = QStringLiteral("txt");
    loadListDialog.ForceShowHidden = true;
}

// The export's progress, at the status bar's right end; shown only during a long export.
void TMainWindow::CreateExportBox() {
    progressBox = new QWidget(ui.statusBar);
    progressBox->setObjectName(QStringLiteral("progressBox"));
    auto* exportLayout = new QHBoxLayout(progressBox);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    progressText = new QLabel(progressBox);
    progressText->setObjectName(QStringLiteral("progressText"));
    progressBar = new QProgressBar(progressBox);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setMaximumHeight(ListRowHeight);
    cancelJobButton = new QPushButton(QStringLiteral("Cancel"), progressBox);
    cancelJobButton->setObjectName(QStringLiteral("cancelJobButton"));
    exportLayout->addWidget(progressText);
    exportLayout->addWidget(progressBar);
    exportLayout->addWidget(cancelJobButton);
    ui.statusBar->addPermanentWidget(progressBox);
    progressBox->hide();
    ExportFunction = exportJob.Writer;
    ConfirmCancelExport = [this] {
        return Ask(this, QStringLiteral("An export is running. Cancel it and close the window?"));
    };
    ConfirmCancelSave = [this] {
        return Ask(this,
                   QStringLiteral("The list is being saved. Cancel it and close the window?"));
    };
    jobTimer.setInterval(JobTickMilliseconds);
    connect(&jobTimer, &QTimer::timeout, this, &TMainWindow::JobTick);
    connect(cancelJobButton, &QPushButton::clicked, this, &TMainWindow::CancelJob);
    connect(&exportJob, &TJob::Finished, this, Handler(this, &TMainWindow::ExportFinished));
    connect(&saveJob, &TJob::Finished, this, Handler(this, &TMainWindow::SaveFinished));
    connect(&loadJob, &TJob::Finished, this, Handler(this, &TMainWindow::LoadFinished));
}

QString TMainWindow::StatusText() const {
    return ui.statusBar->currentMessage();
}

// Open and Show folder belong to the export's text: any other text takes them away.
void TMainWindow::SetStatusText(const QString& text) {
    ui.statusBar->showMessage(text);
    openPdfButton->hide();
    showFolderButton->hide();
}

void TMainWindow::UpdateCommands() {
    const bool hasEntries = ui.imageList->Model().Count() > 0;
    for (QToolButton* button :
         {ui.removeButton, ui.exportButton, ui.clearButton, ui.saveListButton}) {
        button->setEnabled(hasEntries);
    }
    const QList<QAction*> items = contextMenu->actions();
    for (int index = 1; index <= 4; ++index) {
        items[index]->setEnabled(hasEntries);
    }
    UpdateEditCommands();
}

void TMainWindow::UpdateEditCommands() {
    // While a job runs the list and every command wait for its end (SetBusy).
    if (Busy()) {
        return;
    }
    const bool selected = ui.imageList->SelectedIndex() >= 0;
    for (QAction* item : {moveUpAction, moveDownAction, moveToTopAction, moveToBottomAction}) {
        item->setEnabled(selected);
    }
    undoAction->setEnabled(ui.imageList->Model().CanUndo());
    redoAction->setEnabled(ui.imageList->Model().CanRedo());
}

void TMainWindow::MoveSelectedEntries(TImageListView::TMove move) {
    ui.imageList->MoveSelected(move);
}

// Undo and Redo: the list as it was, the commands and the preview following it.
void TMainWindow::UndoChange() {
    if (ui.imageList->Undo()) {
        ClearPreview();
        UpdateCommands();
        SetStatusText(QStringLiteral("Undone: ") + ImageCountText(ui.imageList->Model().Count()));
        PreviewSelected();
    }
}

void TMainWindow::RedoChange() {
    if (ui.imageList->Redo()) {
        ClearPreview();
        UpdateCommands();
        SetStatusText(QStringLiteral("Redone: ") + ImageCountText(ui.imageList->Model().Count()));
        PreviewSelected();
    }
}

void TMainWindow::OpenEntry(int index) {
    const QString path = QFile::decodeName(ui.imageList->Model().Entry(index));
    if (!path.isEmpty()) {
        OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
}

void TMainWindow::EditExportOptions() {
    TExportOptionsBox box(this);
    box.SetSettings(exportSettings);
    if (RunOptionsBox(box) && box.Valid()) {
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
    OpenUrl(QUrl::fromLocalFile(exportedPath));
}

void TMainWindow::ShowExportedFolder() {
    OpenUrl(QUrl::fromLocalFile(QFileInfo(exportedPath).absolutePath()));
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
    SetStatusText(StatusText() + (added == 1 ? QStringLiteral("; 1 Image added")
                                             : QStringLiteral("; %1 Images added").arg(added)));
}

void TMainWindow::AddEntries(const QList<QByteArray>& paths, int index, int leftOut) {
    // One step of the list's history, however many entries.
    TImageListModel& items = ui.imageList->Model();
    items.InsertEntries(index < 0 || index > items.Count() ? items.Count() : index,
                        TEntryList(paths));
    UpdateCommands();
    QString text = ImageCountText(items.Count());
    if (leftOut > 0) {
        text += leftOut == 1 ? QStringLiteral("; 1 name left out")
                             : QStringLiteral("; %1 names left out").arg(leftOut);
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

void TMainWindow::RemoveSelected() {
    if (ui.imageList->SelectedIndex() < 0) {
        return;
    }
    const qsizetype removed = ui.imageList->SelectedRows().size();
    const int first = ui.imageList->DeleteSelected();
    ClearPreview();
    SetStatusText(removed == 1 ? QStringLiteral("Image removed from list")
                               : QStringLiteral("%1 Images removed from list").arg(removed));
    UpdateCommands();
    // The entry that took the first removed one's place is selected, or the new last one
    // when the removed entries ended the list.
    const int count = ui.imageList->Model().Count();
    if (count > 0) {
        ui.imageList->SelectRows({std::min(first, count - 1)});
        PreviewSelected();
    }
}

void TMainWindow::RemoveFromMenu() {
    if (ui.imageList->SelectedIndex() >= 0) {
        RemoveSelected();
    }
}

void TMainWindow::ClearList() {
    ui.imageList->Model().Clear();
    ClearPreview();
    SetStatusText(QStringLiteral("Ready"));
    UpdateCommands();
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
}

// A picture still being decoded for the old selection is not shown either.
void TMainWindow::ClearPreview() {
    preview.Drop();
    ui.previewImage->SetPicture({});
}

void TMainWindow::CloseWindow() {
    close();
}

void TMainWindow::StartExport() {
    if (Busy() || !exportDialog.Execute()) {
        return;
    }
    // A copy of the list's own bytes, in display order, are the pages.
    const TEntryList& entries = ui.imageList->Model().Entries();
    std::vector<std::string> images;
    images.reserve(size_t(entries.Count()));
    for (qsizetype k = 0; k < entries.Count(); ++k) {
        const QByteArrayView entry = entries.At(k);
        images.emplace_back(entry.data(), size_t(entry.size()));
    }
    // The kept options were checked when they were set or loaded.
    TPdfOptions options;
    QString problem;
    if (!ExportPdfOptions(exportSettings, options, problem)) {
        options = {};
    }
    exportJob.Writer = ExportFunction;
    StartJob(exportJob.Start(std::move(images),
                             QFile::encodeName(exportDialog.FileName).toStdString(),
                             std::move(options)));
}

void TMainWindow::SaveList() {
    if (Busy() || !saveListDialog.Execute()) {
        return;
    }
    savePath = saveListDialog.FileName;
    StartJob(saveJob.Start(ui.imageList->Model().Entries(), savePath));
}

void TMainWindow::LoadList() {
    if (Busy()) {
        return;
    }
    if (!loadListDialog.Execute()) {
        UpdateCommands();
        return;
    }
    StartJob(loadJob.Start(loadListDialog.FileName));
}

// A job has started: the list and the commands wait for its end, and its progress shows
// once it has taken JobProgressDelay.
void TMainWindow::StartJob(bool started) {
    if (!started) {
        return;
    }
    closeAfterJob = false;
    SetBusy(true);
    jobClock.start();
    jobTimer.start();
}

// While a job runs, the list and every command that reads or changes it are off; afterwards
// each is as it was before (a load that succeeds runs the command refresh itself).
void TMainWindow::SetBusy(bool busy) {
    QList<QObject*> commands{ui.imageList,    pageView,       ui.addButton,      ui.removeButton,
                             ui.exportButton, ui.clearButton, ui.saveListButton, ui.loadListButton};
    for (QAction* item : contextMenu->actions()) {
        commands.append(item);
    }
    if (busy) {
        enabledBeforeJob.clear();
    }
    for (qsizetype i = 0; i < commands.size(); ++i) {
        auto* widget = qobject_cast<QWidget*>(commands[i]);
        auto* item = qobject_cast<QAction*>(commands[i]);
        if (busy) {
            enabledBeforeJob.append(widget != nullptr ? widget->isEnabled() : item->isEnabled());
        }
        const bool enabled = !busy && enabledBeforeJob.value(i, true);
        if (widget != nullptr) {
            widget->setEnabled(enabled);
        } else {
            item->setEnabled(enabled);
        }
    }
}

void TMainWindow::JobTick() {
    if (jobClock.elapsed() < JobProgressDelay || !Busy()) {
        return;
    }
    if (exportJob.Running()) {
        const int count = std::max(int(exportJob.Total()), ui.imageList->Model().Count());
        const int done = std::min(int(exportJob.Done()), count);
        progressBar->setRange(0, count);
        progressBar->setValue(done);
        progressText->setText(
            QStringLiteral("Page %1 of %2").arg(std::min(done + 1, count)).arg(count));
    } else {
        const TJob& job = saveJob.Running() ? static_cast<const TJob&>(saveJob) : loadJob;
        // Bytes in units of 1 KiB, so that the bar's int range holds any size.
        const int total = int(std::min<int64_t>(job.Total() / 1024 + 1, INT32_MAX));
        progressBar->setRange(0, total);
        progressBar->setValue(int(std::min<int64_t>(job.Done() / 1024, total)));
        progressText->setText(saveJob.Running() ? QStringLiteral("Saving the list")
                                                : QStringLiteral("Loading the list"));
    }
    progressBox->show();
}

void TMainWindow::CancelJob() {
    for (TJob* job : std::initializer_list<TJob*>{&exportJob, &saveJob, &loadJob}) {
        if (job->Running()) {
            job->Stop();
            cancelJobButton->setEnabled(false);
        }
    }
}

// Whatever a job's outcome, the window is usable again; a close asked for meanwhile
// happens now.
void TMainWindow::JobEnded() {
    jobTimer.stop();
    progressBox->hide();
    cancelJobButton->setEnabled(true);
    SetBusy(false);
    UpdateEditCommands();
    if (!handedOver.isEmpty() || handedOverLeftOut > 0) {
        const QList<QByteArray> paths = std::exchange(handedOver, {});
        const int leftOut = std::exchange(handedOverLeftOut, 0);
        QMetaObject::invokeMethod(
            this, [this, paths, leftOut] { AddHandedOver(paths, leftOut); }, Qt::QueuedConnection);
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
    if (exportJob.Error() != nullptr) {
        std::rethrow_exception(exportJob.Error());
    }
    const int32_t result = exportJob.Result();
    int32_t named = ExportNamedEntry(result, exportJob.FailedEntry());
    if (named >= ui.imageList->Model().Count()) {
        named = -1;
    }
    if (named >= 0) {
        SelectEntry(named);
    }
    SetStatusText(ExportOutcomeText(result, named,
                                    named >= 0 ? ui.imageList->Model().Entry(named) : QByteArray(),
                                    exportDialog.FileName, exportSettings.AcceptGrey));
    if (result == PdfWritten) {
        exportedPath = exportDialog.FileName;
        openPdfButton->show();
        showFolderButton->show();
    }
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
        SetStatusText(QStringLiteral("Images list saved as: ") + savePath);
        break;
    case TListSaveJob::TResult::TargetIsEntry:
        // The export's own answer to a target that is one of its images.
        SetStatusText(ExportStatusText(PdfNoOutput, savePath));
        break;
    case TListSaveJob::TResult::Stopped:
        SetStatusText(QStringLiteral("Save cancelled"));
        break;
    }
}

void TMainWindow::LoadFinished() {
    JobEnded();
    if (loadJob.Error() != nullptr) {
        std::rethrow_exception(loadJob.Error());
    }
    if (!loadJob.Loaded()) {
        SetStatusText(QStringLiteral("Load cancelled"));
        return;
    }
    ui.imageList->Model().SetEntries(loadJob.TakeEntries());
    SetStatusText(QStringLiteral("Images list loaded"));
    UpdateCommands();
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
    const bool stop = exportJob.Running() ? ConfirmCancelExport() : ConfirmCancelSave();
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

// Where the choice of view is kept: beside the export options.
constexpr const char* PagesShownKey = "Window/ShowPages";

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

} // namespace

// A second view of the list's entries and selection: everything it does, it does through
// the list's own signals, so every handler of the list serves it too, and the list's keys
// act in it as well (Alt+Left and Alt+Right move entries as Alt+Up and Alt+Down do).
void TMainWindow::CreatePageView() {
    pageView = new TPageView(*ui.imageList, ui.listPanel);
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setAccessibleDescription(
        QStringLiteral("Images as pages, drag and drop to set order"));
    ui.listPanelLayout->addWidget(pageView);
    pageView->hide();
    pageView->SetContextMenu(contextMenu);
    pageView->SetAcceptFileDrops(true);
    ShowPageOptions(*pageView, exportSettings);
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
        auto* item = new QAction(QString::fromLatin1(text), this);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
        return item;
    };
    showListAction = command("showListAction", "Show as list", QKeySequence(Qt::CTRL | Qt::Key_1));
    showPagesAction =
        command("showPagesAction", "Show as pages", QKeySequence(Qt::CTRL | Qt::Key_2));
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
