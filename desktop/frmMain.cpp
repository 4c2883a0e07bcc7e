// frmMain.cpp - the main window of plkw: the image list, its commands and the preview.
#include "frmMain.h"

#include "About.h"
#include "Application.h"
#include "CommandPictures.h"
#include "ImageListFile.h"
#include "PictureLoader.h"
#include "jpeg2pdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <string>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

constexpr int FontPixels = 11; // Tahoma 8 pt at 96 dpi
constexpr int ListItemHeight = 13;

} // namespace

QString ExportStatusText(int32_t result, const QString& outputPath) {
    if (result == PdfFailedWriting) {
        return QStringLiteral("Unexpected error !");
    }
    if (result == PdfWritten) {
        return QStringLiteral("Done, PDF saved as: ") + outputPath;
    }
    if (result == PdfNoOutput) {
        return QStringLiteral("Can not write to output file !");
    }
    return QStringLiteral("Problem inserting the image !");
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
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(FontPixels);
    setFont(font);

    // The preview panel shows its caption wherever no picture covers it.
    ui.Panel1->SetCaption(QStringLiteral("Image Preview"));
    ui.Panel1->SetCaptionColour(palette().color(QPalette::Mid));
    ui.lst1->SetItemHeight(ListItemHeight);
    ui.stat1->setSizeGripEnabled(true);

    // The context menu, its items in this order (the refresh uses indexes 1 to 4).
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    auto* menuStyle = new TMenuPictureStyle();
    menuStyle->setParent(pm1);
    pm1->setStyle(menuStyle);
    pm1->addActions({ui.Add1, ui.Remove1, ui.Create1, ui.Clear1, ui.Save1, ui.Load1});
    ui.lst1->SetPopupMenu(pm1);

    // Pictures: a button and its menu twin show the same one.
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

    // Hints as balloons, on the eight buttons, img1 and lst1 (the controls with a tool tip).
    jvblnhnt1 = new TBalloonHint(this);

    // The dialogs keep these settings for the window's whole life.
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

    // Every handler runs under the application's error report.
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

    // First shown centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }

    RunHandler([this] { FormCreate(); });
}

void TForm1::FormCreate() {
    // Qt draws every widget double-buffered already; nothing to switch on.
    connect(ui.lst1, &TListBox::Change, this, &TForm1::lst1Change);
    ui.lst1->SetDragDropListBox(ui.lst1);
    SetStatusText(QStringLiteral("Ready"));
}

// Deliberate: empty. Selection changes and drops cause nothing in the window; the preview
// follows the list's click event, the enabled states follow the commands.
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

void TForm1::btn1Click() {
    if (dlgOpen1.Execute()) {
        QList<QByteArray> paths;
        paths.reserve(dlgOpen1.Files.size());
        for (const QString& file : dlgOpen1.Files) {
            paths.append(QFile::encodeName(file));
        }
        ui.lst1->Items().AddStrings(paths);
    }
    UpdateCommands();
    SetStatusText(ImageCountText(ui.lst1->Items().Count()));
}

void TForm1::btn2Click() {
    if (ui.lst1->ItemIndex() < 0) {
        return;
    }
    ui.lst1->DeleteSelected();
    ui.img1->SetPicture({});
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
    ui.img1->SetPicture({});
    SetStatusText(QStringLiteral("Ready"));
    UpdateCommands();
}

void TForm1::lst1Click() {
    const int index = ui.lst1->ItemIndex();
    if (index < 0) {
        return;
    }
    // The picture is replaced only when loading succeeds; an error ends the handler first.
    ui.img1->SetPicture(LoadPicture(ui.lst1->Items().Strings(index), ui.img1->size()));
}

void TForm1::btn4Click() {
    close();
}

void TForm1::btn3Click() {
    if (!dlgSave1.Execute()) {
        return;
    }
    // The list's own bytes, in display order, are the pages.
    std::vector<std::string> images;
    images.reserve(size_t(ui.lst1->Items().Count()));
    for (const QByteArray& entry : ui.lst1->Items().StringList()) {
        images.emplace_back(entry.constData(), size_t(entry.size()));
    }
    const int32_t result =
        CreatePdfFromImages(images, QFile::encodeName(dlgSave1.FileName).toStdString());
    SetStatusText(ExportStatusText(result, dlgSave1.FileName));
}

void TForm1::btn7Click() {
    if (!dlgSave2.Execute()) {
        return;
    }
    SaveImageListFile(ui.lst1->Items().StringList(), dlgSave2.FileName);
    SetStatusText(QStringLiteral("Images list saved as: ") + dlgSave2.FileName);
}

void TForm1::btn8Click() {
    if (dlgOpen2.Execute()) {
        const QList<QByteArray> entries = LoadImageListFile(dlgOpen2.FileName);
        ui.lst1->Items().SetStrings(entries);
        SetStatusText(QStringLiteral("Images list loaded"));
    }
    UpdateCommands();
}

void TForm1::btn5Click() {
    if (AboutBox != nullptr) {
        AboutBox->exec();
    }
}
