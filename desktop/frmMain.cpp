// frmMain.cpp - the main window of plkw: the image list, its commands and the preview.
#include "frmMain.h"

#include "About.h"
#include "Application.h"
#include "CommandPictures.h"
#include "ImageFiles.h"
#include "ImageListFile.h"
#include "ResultMessage.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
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

    // The context menu, its items in this order (the refresh uses indexes 1 to 4).
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    auto* menuStyle = new TMenuPictureStyle();
    menuStyle->setParent(pm1);
    pm1->setStyle(menuStyle);
    pm1->addActions({ui.Add1, ui.Remove1, ui.Create1, ui.Clear1, ui.Save1, ui.Load1});
    ui.lst1->SetPopupMenu(pm1);

    SetCommandPictures();

    // Hints as balloons, on the eight buttons, img1 and lst1 (the controls with a tool tip).
    jvblnhnt1 = new TBalloonHint(this);

    SetUpDialogs();

    ConnectHandlers();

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
    ui.lst1->SetAcceptFileDrops(true);
    connect(ui.lst1, &TListBox::FilesDropped, this, [this](const QList<QUrl>& urls, int index) {
        RunHandler([&] { FilesDropped(urls, index); });
    });
}

// The dialogs keep these settings for the window's whole life.
void TForm1::SetUpDialogs() {
    dlgOpen1.Title = QStringLiteral("Select images");
    dlgOpen1.Filter = QStringLiteral("JPEG Files *.jpeg, *.jpg|*.jpg;*.jpeg");
    dlgOpen1.DefaultExt = QStringLiteral("jpg");
    dlgOpen1.AllowMultiSelect = true;
    dlgOpen1.FileMustExist = true;
    dlgOpen1.ForceShowHidden = true;

    dlgSave1.Title = QStringLiteral("Save as");
    dlgSave1.Filter = QStringLiteral("Acrobat Reader File *.pdf|*.pdf");
    dlgSave1.DefaultExt = QStringLiteral("pdf");
    dlgSave1.FileName = QStringLiteral("Image.pdf");
    dlgSave1.OverwritePrompt = true;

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

void TForm1::SetStatusText(const QString& text) {
    ui.stat1->showMessage(text);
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
}

void TForm1::AddEntries(const QList<QByteArray>& paths, int index, int leftOut) {
    TListBoxItems& items = ui.lst1->Items();
    if (index < 0 || index >= items.Count()) {
        items.AddStrings(paths);
    } else {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            items.Insert(index + int(i), paths[i]);
        }
    }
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
void TForm1::FilesDropped(const QList<QUrl>& urls, int index) {
    AddEntries(ImageFileEntries(LocalPaths(urls), /*jpegOnly=*/true), index);
}

void TForm1::btn2Click() {
    if (ui.lst1->ItemIndex() < 0) {
        return;
    }
    ui.lst1->DeleteSelected();
    ClearPreview();
    SetStatusText(QStringLiteral("Image removed from list"));
    UpdateCommands();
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
    preview.Request(ui.lst1->Items().Strings(index), ui.img1->size());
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
    std::vector<std::string> images;
    images.reserve(size_t(ui.lst1->Items().Count()));
    for (const QByteArray& entry : ui.lst1->Items().StringList()) {
        images.emplace_back(entry.constData(), size_t(entry.size()));
    }
    exportJob.Writer = ExportFunction;
    StartJob(
        exportJob.Start(std::move(images), QFile::encodeName(dlgSave1.FileName).toStdString()));
}

void TForm1::btn7Click() {
    if (Busy() || !dlgSave2.Execute()) {
        return;
    }
    savePath = dlgSave2.FileName;
    StartJob(saveJob.Start(ui.lst1->Items().StringList(), savePath));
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
    if (closeAfterJob) {
        closeAfterJob = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// A rejected entry is selected and shown, and the status text says why it was rejected.
void TForm1::ExportFinished() {
    JobEnded();
    if (exportJob.Error() != nullptr) {
        std::rethrow_exception(exportJob.Error());
    }
    const int32_t result = exportJob.Result();
    QString text = ExportStatusText(result, dlgSave1.FileName);
    if (result >= 0 && result < ui.lst1->Items().Count()) {
        SelectEntry(result);
        const QByteArray entry = ui.lst1->Items().Strings(result);
        text += QStringLiteral(" Entry %1: %2")
                    .arg(result + 1)
                    .arg(QString::fromStdString(EntryRejectionReason(entry)));
    }
    SetStatusText(text);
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
    ui.lst1->Items().SetStrings(loadJob.TakeEntries());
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
