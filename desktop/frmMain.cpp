// frmMain.cpp - the main window of plkw: the image list, its commands and the preview.
#include "frmMain.h"

#include "About.h"
#include "Application.h"
#include "CommandPictures.h"
#include "ExportCommand.h"
#include "ImageFiles.h"
#include "ImageListFile.h"
#include "ResultMessage.h"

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
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

constexpr int FontPixels = 11; // Tahoma 8 pt at 96 dpi
constexpr int ListItemHeight = 13;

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

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), dlgOpen1(this, TFileDialog::TKind::Open),
      dlgSave1(this, TFileDialog::TKind::Save), dlgSave2(this, TFileDialog::TKind::Save),
      dlgOpen2(this, TFileDialog::TKind::Open) {
    ui.setupUi(this);
    // The title carries the build's version; the form's own is a placeholder.
    setWindowTitle(QString::fromUtf8(ProductTitle));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(FontPixels);
    setFont(font);

    // The preview panel shows its caption wherever no picture covers it.
    ui.Panel1->SetCaption(QStringLiteral("Image Preview"));
    ui.Panel1->SetCaptionColour(palette().color(QPalette::Mid));
    ui.lst1->SetItemHeight(ListItemHeight);
    ui.stat1->setSizeGripEnabled(true);

    CreateExportBox();

    // Previews arrive from the loader's worker; an error goes to the error report.
    preview.OnLoaded = [this](const QImage& picture) { ShowPreview(picture); };
    preview.OnFailed = [](std::exception_ptr error) {
        RunHandler([error] { std::rethrow_exception(error); });
    };

    // The resting pointer's picture: a tool tip of its own. A picture that cannot be
    // loaded shows nothing; the preview reports such errors when the entry is selected.
    HoverPicture = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    HoverPicture->setObjectName(QStringLiteral("HoverPicture"));
    HoverPicture->setAccessibleName(QStringLiteral("Picture of the entry under the pointer"));
    HoverPicture->setAttribute(Qt::WA_ShowWithoutActivating);
    HoverPicture->setFrameShape(QFrame::Box);
    HoverPicture->hide();
    hoverLoader.OnLoaded = [this](const QImage& picture) { ShowHoverPicture(picture); };
    hoverLoader.OnFailed = [this](std::exception_ptr) { HideHoverPicture(); };

    // The context menu, its items in this order (the refresh uses indexes 1 to 4).
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    auto* menuStyle = new TMenuPictureStyle();
    menuStyle->setParent(pm1);
    pm1->setStyle(menuStyle);
    pm1->addActions({ui.Add1, ui.Remove1, ui.Create1, ui.Clear1, ui.Save1, ui.Load1});
    CreateEditCommands();
    ui.lst1->SetPopupMenu(pm1);

    // The page options kept from the last run, named at the status bar's right end.
    PageOptions = new QLabel(ui.stat1);
    PageOptions->setObjectName(QStringLiteral("PageOptions"));
    PageOptions->setAccessibleName(QStringLiteral("Page options"));
    ui.stat1->addPermanentWidget(PageOptions);
    exportSettings = LoadExportSettings();
    PageOptions->setText(PageOptionsSummary(exportSettings));
    PageOptions->setVisible(!PageOptions->text().isEmpty());

    SetCommandPictures();

    // Hints as balloons, on the eight buttons, img1 and lst1 (the controls with a tool tip).
    jvblnhnt1 = new TBalloonHint(this);

    SetUpDialogs();

    ConnectHandlers();
    SetAccessibleNames();

    // First shown centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }

    RunHandler([this] { FormCreate(); });
}

// The jobs, members, stop and end before the window's widgets go.
TForm1::~TForm1() = default;

// Pictures: a button and its menu twin show the same one.
void TForm1::SetCommandPictures() {
    const std::pair<QToolButton*, TCommand> buttons[] = {
        {ui.btn1, TCommand::Add},   {ui.btn2, TCommand::Remove}, {ui.btn3, TCommand::Create},
        {ui.btn6, TCommand::Clear}, {ui.btn7, TCommand::Save},   {ui.btn8, TCommand::Load},
        {ui.btn5, TCommand::About}, {ui.btn4, TCommand::Exit}};
    for (const auto& [button, command] : buttons) {
        button->setIcon(CommandPicture(command));
    }
    const std::pair<QAction*, TCommand> items[] = {
        {ui.Add1, TCommand::Add},       {ui.Remove1, TCommand::Remove},
        {ui.Create1, TCommand::Create}, {ui.Clear1, TCommand::Clear},
        {ui.Save1, TCommand::Save},     {ui.Load1, TCommand::Load}};
    for (const auto& [item, command] : items) {
        item->setIcon(CommandPicture(command));
    }
}

// Every handler runs under the application's error report.
void TForm1::ConnectHandlers() {
    connect(ui.btn1, &QToolButton::clicked, this, Handler(this, &TForm1::btn1Click));
    connect(ui.Add1, &QAction::triggered, this, Handler(this, &TForm1::btn1Click));
    connect(ui.btn2, &QToolButton::clicked, this, Handler(this, &TForm1::btn2Click));
    connect(ui.Remove1, &QAction::triggered, this, Handler(this, &TForm1::Remove1Click));
    connect(ui.btn3, &QToolButton::clicked, this, Handler(this, &TForm1::btn3Click));
    connect(ui.Create1, &QAction::triggered, this, Handler(this, &TForm1::btn3Click));
    connect(ui.btn6, &QToolButton::clicked, this, Handler(this, &TForm1::btn6Click));
    connect(ui.Clear1, &QAction::triggered, this, Handler(this, &TForm1::btn6Click));
    connect(ui.btn7, &QToolButton::clicked, this, Handler(this, &TForm1::btn7Click));
    connect(ui.Save1, &QAction::triggered, this, Handler(this, &TForm1::btn7Click));
    connect(ui.btn8, &QToolButton::clicked, this, Handler(this, &TForm1::btn8Click));
    connect(ui.Load1, &QAction::triggered, this, Handler(this, &TForm1::btn8Click));
    connect(ui.btn5, &QToolButton::clicked, this, Handler(this, &TForm1::btn5Click));
    connect(ui.btn4, &QToolButton::clicked, this, Handler(this, &TForm1::btn4Click));
    connect(ui.lst1, &TListBox::Click, this, Handler(this, &TForm1::lst1Click));
    connect(ui.lst1, &TListBox::EntryOpened, this,
            [this](int index) { RunHandler([&] { lst1EntryOpened(index); }); });
    connect(ui.lst1, &TListBox::EntryHovered, this, [this](int index, QPoint point) {
        hoverPoint = point;
        hoverLoader.Request(ui.lst1->Items().Strings(index),
                            QSize(HoverPictureSize, HoverPictureSize), exportSettings.Upright);
    });
    connect(ui.lst1, &TListBox::HoverEnded, this, &TForm1::HideHoverPicture);
    connect(&ui.lst1->Items(), &TListBoxItems::HistoryChanged, this, &TForm1::UpdateEditCommands);
    connect(ui.lst1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::UpdateEditCommands);
    connect(&ui.lst1->Items(), &QAbstractItemModel::modelReset, this, &TForm1::UpdateEditCommands);
    connect(Up1, &QAction::triggered, this, [this] { MoveClick(TListBox::TMove::Up); });
    connect(Down1, &QAction::triggered, this, [this] { MoveClick(TListBox::TMove::Down); });
    connect(Top1, &QAction::triggered, this, [this] { MoveClick(TListBox::TMove::Top); });
    connect(Bottom1, &QAction::triggered, this, [this] { MoveClick(TListBox::TMove::Bottom); });
    connect(Undo1, &QAction::triggered, this, Handler(this, &TForm1::Undo1Click));
    connect(Redo1, &QAction::triggered, this, Handler(this, &TForm1::Redo1Click));
    connect(Options1, &QAction::triggered, this, Handler(this, &TForm1::Options1Click));
    connect(OpenPdf, &QPushButton::clicked, this, Handler(this, &TForm1::OpenPdfClick));
    connect(ShowFolder, &QPushButton::clicked, this, Handler(this, &TForm1::ShowFolderClick));
    ui.lst1->SetAcceptFileDrops(true);
    connect(ui.lst1, &TListBox::FilesDropped, this, [this](const QList<QUrl>& urls, int index) {
        RunHandler([&] { FilesDropped(urls, index); });
    });
}

// The moves and the history, in the context menu after the list's commands (whose indexes
// the command refresh relies on). Their keys act while the list has the focus; Undo and
// Redo anywhere in the window. Remove takes the Delete key the same way.
void TForm1::CreateEditCommands() {
    const auto command = [this](const char* name, const char* text, const QKeySequence& key,
                                QWidget* scope) {
        auto* item = new QAction(QString::fromLatin1(text), this);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(scope == ui.lst1 ? Qt::WidgetWithChildrenShortcut
                                                  : Qt::WindowShortcut);
        item->setEnabled(false);
        scope->addAction(item);
        return item;
    };
    Up1 = command("Up1", "Move up", QKeySequence(Qt::ALT | Qt::Key_Up), ui.lst1);
    Down1 = command("Down1", "Move down", QKeySequence(Qt::ALT | Qt::Key_Down), ui.lst1);
    Top1 = command("Top1", "Move to top", QKeySequence(Qt::ALT | Qt::Key_Home), ui.lst1);
    Bottom1 = command("Bottom1", "Move to bottom", QKeySequence(Qt::ALT | Qt::Key_End), ui.lst1);
    Undo1 = command("Undo1", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    Redo1 = command("Redo1", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    Options1 = command("Options1", "Export options...", QKeySequence(Qt::CTRL | Qt::Key_E), this);
    Options1->setEnabled(true);
    Options1->setIcon(CommandPicture(TCommand::Create));
    pm1->addAction(Options1);
    ui.Remove1->setShortcut(QKeySequence(Qt::Key_Delete));
    ui.Remove1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui.lst1->addAction(ui.Remove1);
    pm1->addSeparator();
    pm1->addActions({Up1, Down1, Top1, Bottom1});
    pm1->addSeparator();
    pm1->addActions({Undo1, Redo1});

    // After an export: the PDF and its folder, at the status bar's right end.
    OpenPdf = new QPushButton(QStringLiteral("Open"), ui.stat1);
    OpenPdf->setObjectName(QStringLiteral("OpenPdf"));
    OpenPdf->setAccessibleName(QStringLiteral("Open the PDF"));
    ShowFolder = new QPushButton(QStringLiteral("Show folder"), ui.stat1);
    ShowFolder->setObjectName(QStringLiteral("ShowFolder"));
    ShowFolder->setAccessibleName(QStringLiteral("Show the PDF's folder"));
    for (QPushButton* button : {OpenPdf, ShowFolder}) {
        button->setFocusPolicy(Qt::StrongFocus);
        ui.stat1->addPermanentWidget(button);
        button->hide();
    }
}

// Names for assistive technology: every control says what it is, the buttons by their
// captions and their hints.
void TForm1::SetAccessibleNames() {
    for (QToolButton* button :
         {ui.btn1, ui.btn2, ui.btn3, ui.btn6, ui.btn7, ui.btn8, ui.btn5, ui.btn4}) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    ui.pnl1->setAccessibleName(QStringLiteral("Commands"));
    ui.pnl2->setAccessibleName(QStringLiteral("Images"));
    ui.lst1->setAccessibleName(QStringLiteral("Images list"));
    ui.lst1->setAccessibleDescription(ui.lst1->toolTip());
    ui.Panel1->setAccessibleName(QStringLiteral("Image Preview"));
    ui.img1->setAccessibleName(QStringLiteral("Image preview"));
    ui.img1->setAccessibleDescription(QStringLiteral("The selected image"));
    ui.stat1->setAccessibleName(QStringLiteral("Status"));
    ExportBox->setAccessibleName(QStringLiteral("Progress"));
    ExportPage->setAccessibleName(QStringLiteral("Progress text"));
    ExportBar->setAccessibleName(QStringLiteral("Progress bar"));
    ExportCancel->setAccessibleName(QStringLiteral("Cancel"));
    // Tab follows the order on screen: the button row left to right, the list, then the
    // status bar's buttons.
    const QList<QWidget*> order{ui.btn1, ui.btn2, ui.btn3, ui.btn6,      ui.btn7, ui.btn8,
                                ui.btn5, ui.btn4, ui.lst1, ExportCancel, OpenPdf, ShowFolder};
    for (qsizetype k = 0; k + 1 < order.size(); ++k) {
        setTabOrder(order[k], order[k + 1]);
    }
}

// The dialogs keep these settings for the window's whole life.
void TForm1::SetUpDialogs() {
    dlgOpen1.Title = QStringLiteral("Select images");
    dlgOpen1.Filter = QStringLiteral("JPEG Files *.jpeg, *.jpg|*.jpg;*.jpeg");
    dlgOpen1.DefaultExt = QStringLiteral("jpg");
    dlgOpen1.AllowMultiSelect = true;
    dlgOpen1.FileMustExist = true;
    dlgOpen1.ForceShowHidden = true;

    ConfigurePdfSaveDialog(dlgSave1);

    dlgSave2.Title = QStringLiteral("Save List as");
    dlgSave2.Filter = QStringLiteral("Text Files *.txt|*.txt");
    dlgSave2.DefaultExt = QStringLiteral("txt");
    dlgSave2.FileName = QStringLiteral("ImagesList.txt");
    dlgSave2.OverwritePrompt = true;
    dlgSave2.ForceShowHidden = true;

    dlgOpen2.Title = QStringLiteral("Load images list");
    dlgOpen2.Filter = QStringLiteral("Text Files *.txt|*.txt");
    dlgOpen2.DefaultExt = QStringLiteral("txt");
    dlgOpen2.ForceShowHidden = true;
}

// The export's progress, at the status bar's right end; shown only during a long export.
void TForm1::CreateExportBox() {
    ExportBox = new QWidget(ui.stat1);
    ExportBox->setObjectName(QStringLiteral("ExportBox"));
    auto* exportLayout = new QHBoxLayout(ExportBox);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    ExportPage = new QLabel(ExportBox);
    ExportPage->setObjectName(QStringLiteral("ExportPage"));
    ExportBar = new QProgressBar(ExportBox);
    ExportBar->setObjectName(QStringLiteral("ExportBar"));
    ExportBar->setTextVisible(false);
    ExportBar->setMaximumHeight(ListItemHeight);
    ExportCancel = new QPushButton(QStringLiteral("Cancel"), ExportBox);
    ExportCancel->setObjectName(QStringLiteral("ExportCancel"));
    exportLayout->addWidget(ExportPage);
    exportLayout->addWidget(ExportBar);
    exportLayout->addWidget(ExportCancel);
    ui.stat1->addPermanentWidget(ExportBox);
    ExportBox->hide();
    ExportFunction = exportJob.Writer;
    ConfirmCancelExport = [this] {
        return Ask(this, QStringLiteral("An export is running. Cancel it and close the window?"));
    };
    ConfirmCancelSave = [this] {
        return Ask(this,
                   QStringLiteral("The list is being saved. Cancel it and close the window?"));
    };
    jobTimer.setInterval(JobTickMilliseconds);
    connect(&jobTimer, &QTimer::timeout, this, &TForm1::JobTick);
    connect(ExportCancel, &QPushButton::clicked, this, &TForm1::CancelJob);
    connect(&exportJob, &TJob::Finished, this, Handler(this, &TForm1::ExportFinished));
    connect(&saveJob, &TJob::Finished, this, Handler(this, &TForm1::SaveFinished));
    connect(&loadJob, &TJob::Finished, this, Handler(this, &TForm1::LoadFinished));
}

void TForm1::FormCreate() {
    // Qt draws every widget double-buffered already; nothing to switch on.
    connect(ui.lst1, &TListBox::Change, this, &TForm1::lst1Change);
    ui.lst1->SetDragDropListBox(ui.lst1);
    SetStatusText(QStringLiteral("Ready"));
}

// Deliberate: empty. Selection changes and entries moved by a drag cause nothing in the
// window; the preview follows the list's click event, the enabled states follow the
// commands. Files dropped from another program come through FilesDropped instead.
void TForm1::lst1Change(TListBox* /*sender*/) {}

QString TForm1::StatusText() const {
    return ui.stat1->currentMessage();
}

// Open and Show folder belong to the export's text: any other text takes them away.
void TForm1::SetStatusText(const QString& text) {
    ui.stat1->showMessage(text);
    OpenPdf->hide();
    ShowFolder->hide();
}

void TForm1::UpdateCommands() {
    const bool hasEntries = ui.lst1->Items().Count() > 0;
    for (QToolButton* button : {ui.btn2, ui.btn3, ui.btn6, ui.btn7}) {
        button->setEnabled(hasEntries);
    }
    const QList<QAction*> items = pm1->actions();
    for (int index = 1; index <= 4; ++index) {
        items[index]->setEnabled(hasEntries);
    }
    UpdateEditCommands();
}

void TForm1::UpdateEditCommands() {
    // While a job runs the list and every command wait for its end (SetBusy).
    if (Busy()) {
        return;
    }
    const bool selected = ui.lst1->ItemIndex() >= 0;
    for (QAction* item : {Up1, Down1, Top1, Bottom1}) {
        item->setEnabled(selected);
    }
    Undo1->setEnabled(ui.lst1->Items().CanUndo());
    Redo1->setEnabled(ui.lst1->Items().CanRedo());
}

void TForm1::MoveClick(TListBox::TMove move) {
    ui.lst1->MoveSelected(move);
}

// Undo and Redo: the list as it was, the commands and the preview following it.
void TForm1::Undo1Click() {
    if (ui.lst1->Undo()) {
        ClearPreview();
        UpdateCommands();
        SetStatusText(QStringLiteral("Undone: ") + ImageCountText(ui.lst1->Items().Count()));
        lst1Click();
    }
}

void TForm1::Redo1Click() {
    if (ui.lst1->Redo()) {
        ClearPreview();
        UpdateCommands();
        SetStatusText(QStringLiteral("Redone: ") + ImageCountText(ui.lst1->Items().Count()));
        lst1Click();
    }
}

void TForm1::lst1EntryOpened(int index) {
    const QString path = QFile::decodeName(ui.lst1->Items().Strings(index));
    if (!path.isEmpty()) {
        OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
}

void TForm1::Options1Click() {
    TExportOptionsBox box(this);
    box.SetSettings(exportSettings);
    if (RunOptionsBox(box) && box.Valid()) {
        SetExportSettings(box.Settings());
    }
}

void TForm1::SetExportSettings(const TExportSettings& settings) {
    const bool uprightChanged = settings.Upright != exportSettings.Upright;
    exportSettings = settings;
    SaveExportSettings(settings);
    PageOptions->setText(PageOptionsSummary(settings));
    PageOptions->setVisible(!PageOptions->text().isEmpty());
    // The preview shows the selected picture as the new options place it.
    if (uprightChanged && !ui.img1->Picture().isNull()) {
        lst1Click();
    }
}

void TForm1::OpenPdfClick() {
    OpenUrl(QUrl::fromLocalFile(exportedPath));
}

void TForm1::ShowFolderClick() {
    OpenUrl(QUrl::fromLocalFile(QFileInfo(exportedPath).absolutePath()));
}

void TForm1::ShowHoverPicture(const QImage& picture) {
    // At up to HoverPictureSize pixels: smaller pictures keep their size.
    QImage shown = picture;
    if (shown.width() > HoverPictureSize || shown.height() > HoverPictureSize) {
        shown = shown.scaled(HoverPictureSize, HoverPictureSize, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    HoverPicture->setPixmap(QPixmap::fromImage(shown));
    HoverPicture->adjustSize();
    HoverPicture->move(hoverPoint + QPoint(16, 16));
    HoverPicture->show();
}

void TForm1::HideHoverPicture() {
    hoverLoader.Drop();
    HoverPicture->hide();
}

void TForm1::AddHandedOver(const QList<QByteArray>& paths, int leftOut) {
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

void TForm1::AddEntries(const QList<QByteArray>& paths, int index, int leftOut) {
    // One step of the list's history, however many entries.
    TListBoxItems& items = ui.lst1->Items();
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

void TForm1::btn1Click() {
    QList<QByteArray> paths;
    if (dlgOpen1.Execute()) {
        paths.reserve(dlgOpen1.Files.size());
        for (const QString& file : dlgOpen1.Files) {
            paths.append(QFile::encodeName(file));
        }
    }
    AddEntries(paths);
}

// Local JPEG files and the JPEG files of folders, before the entry under the drop point.
// The count text says how many dropped names gave nothing: files that are not JPEG files
// and names that are not local files; a folder gives its JPEG files and is never left out.
void TForm1::FilesDropped(const QList<QUrl>& urls, int index) {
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

void TForm1::btn2Click() {
    if (ui.lst1->ItemIndex() < 0) {
        return;
    }
    const qsizetype removed = ui.lst1->SelectedRows().size();
    const int first = ui.lst1->DeleteSelected();
    ClearPreview();
    SetStatusText(removed == 1 ? QStringLiteral("Image removed from list")
                               : QStringLiteral("%1 Images removed from list").arg(removed));
    UpdateCommands();
    // The entry that took the first removed one's place is selected, or the new last one
    // when the removed entries ended the list.
    const int count = ui.lst1->Items().Count();
    if (count > 0) {
        ui.lst1->SelectRows({std::min(first, count - 1)});
        lst1Click();
    }
}

void TForm1::Remove1Click() {
    if (ui.lst1->ItemIndex() >= 0) {
        btn2Click();
    }
}

void TForm1::btn6Click() {
    ui.lst1->Items().Clear();
    ClearPreview();
    SetStatusText(QStringLiteral("Ready"));
    UpdateCommands();
}

void TForm1::lst1Click() {
    const int index = ui.lst1->ItemIndex();
    if (index < 0) {
        return;
    }
    // Decoded on the loader's worker; the picture is replaced only when loading succeeds,
    // and only the latest selection's picture is shown.
    preview.Request(ui.lst1->Items().Strings(index), ui.img1->size(), exportSettings.Upright);
}

void TForm1::ShowPreview(const QImage& picture) {
    ui.img1->SetPicture(picture);
}

// A picture still being decoded for the old selection is not shown either.
void TForm1::ClearPreview() {
    preview.Drop();
    ui.img1->SetPicture({});
}

void TForm1::btn4Click() {
    close();
}

void TForm1::btn3Click() {
    if (Busy() || !dlgSave1.Execute()) {
        return;
    }
    // A copy of the list's own bytes, in display order, are the pages.
    const TEntryList& entries = ui.lst1->Items().Entries();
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
    StartJob(exportJob.Start(std::move(images), QFile::encodeName(dlgSave1.FileName).toStdString(),
                             std::move(options)));
}

void TForm1::btn7Click() {
    if (Busy() || !dlgSave2.Execute()) {
        return;
    }
    savePath = dlgSave2.FileName;
    StartJob(saveJob.Start(ui.lst1->Items().Entries(), savePath));
}

void TForm1::btn8Click() {
    if (Busy()) {
        return;
    }
    if (!dlgOpen2.Execute()) {
        UpdateCommands();
        return;
    }
    StartJob(loadJob.Start(dlgOpen2.FileName));
}

// A job has started: the list and the commands wait for its end, and its progress shows
// once it has taken JobProgressDelay.
void TForm1::StartJob(bool started) {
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
void TForm1::SetBusy(bool busy) {
    QList<QObject*> commands{ui.lst1, ui.btn1, ui.btn2, ui.btn3, ui.btn6, ui.btn7, ui.btn8};
    for (QAction* item : pm1->actions()) {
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

void TForm1::JobTick() {
    if (jobClock.elapsed() < JobProgressDelay || !Busy()) {
        return;
    }
    if (exportJob.Running()) {
        const int count = std::max(int(exportJob.Total()), ui.lst1->Items().Count());
        const int done = std::min(int(exportJob.Done()), count);
        ExportBar->setRange(0, count);
        ExportBar->setValue(done);
        ExportPage->setText(
            QStringLiteral("Page %1 of %2").arg(std::min(done + 1, count)).arg(count));
    } else {
        const TJob& job = saveJob.Running() ? static_cast<const TJob&>(saveJob) : loadJob;
        // Bytes in units of 1 KiB, so that the bar's int range holds any size.
        const int total = int(std::min<int64_t>(job.Total() / 1024 + 1, INT32_MAX));
        ExportBar->setRange(0, total);
        ExportBar->setValue(int(std::min<int64_t>(job.Done() / 1024, total)));
        ExportPage->setText(saveJob.Running() ? QStringLiteral("Saving the list")
                                              : QStringLiteral("Loading the list"));
    }
    ExportBox->show();
}

void TForm1::CancelJob() {
    for (TJob* job : std::initializer_list<TJob*>{&exportJob, &saveJob, &loadJob}) {
        if (job->Running()) {
            job->Stop();
            ExportCancel->setEnabled(false);
        }
    }
}

// Whatever a job's outcome, the window is usable again; a close asked for meanwhile
// happens now.
void TForm1::JobEnded() {
    jobTimer.stop();
    ExportBox->hide();
    ExportCancel->setEnabled(true);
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
void TForm1::ExportFinished() {
    JobEnded();
    if (exportJob.Error() != nullptr) {
        std::rethrow_exception(exportJob.Error());
    }
    const int32_t result = exportJob.Result();
    int32_t named = ExportNamedEntry(result, exportJob.FailedEntry());
    if (named >= ui.lst1->Items().Count()) {
        named = -1;
    }
    if (named >= 0) {
        SelectEntry(named);
    }
    SetStatusText(ExportOutcomeText(result, named,
                                    named >= 0 ? ui.lst1->Items().Strings(named) : QByteArray(),
                                    dlgSave1.FileName, exportSettings.AcceptGrey));
    if (result == PdfWritten) {
        exportedPath = dlgSave1.FileName;
        OpenPdf->show();
        ShowFolder->show();
    }
}

void TForm1::SelectEntry(int index) {
    ui.lst1->SetItemIndex(index);
    ui.lst1->scrollTo(ui.lst1->model()->index(index, 0));
}

void TForm1::SaveFinished() {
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

void TForm1::LoadFinished() {
    JobEnded();
    if (loadJob.Error() != nullptr) {
        std::rethrow_exception(loadJob.Error());
    }
    if (!loadJob.Loaded()) {
        SetStatusText(QStringLiteral("Load cancelled"));
        return;
    }
    ui.lst1->Items().SetEntries(loadJob.TakeEntries());
    SetStatusText(QStringLiteral("Images list loaded"));
    UpdateCommands();
}

void TForm1::closeEvent(QCloseEvent* event) {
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

void TForm1::btn5Click() {
    if (AboutBox != nullptr) {
        AboutBox->exec();
    }
}
