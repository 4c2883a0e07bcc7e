// ExportOptions.cpp - the page options of plkw's export: kept choices, the writer's options,
// the summary and the dialog.
#include "export/ExportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

constexpr char Group[] = "ExportOptions";

const QStringList PageSizeKeys{"pixels", "resolution", "dpi", "paper"};
const QStringList DateKeys{"none", "exif", "given"};

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QSettings KeptSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pagelark"),
                     QStringLiteral("plkw"));
}

bool IsNamedPaper(const QString& paper) {
    return PaperNames().contains(paper);
}

// The paper as ParsePaper reads it: a name, or "W x H unit".
QString PaperText(const TExportSettings& settings) {
    if (IsNamedPaper(settings.Paper)) {
        return settings.Paper;
    }
    return settings.PaperWidth.trimmed() + QStringLiteral(" x ") + settings.PaperHeight.trimmed() +
           u' ' + settings.PaperUnit;
}

QString MarginText(const TExportSettings& settings) {
    return settings.Margin.trimmed() + u' ' + settings.MarginUnit;
}

// Object name and accessible name in one place.
template <typename T> T* Named(T* widget, const char* objectName, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessible);
    return widget;
}

} // namespace

bool ExportPdfOptions(const TExportSettings& settings, TPdfOptions& options, QString& problem) {
    TPdfOptions result;
    result.AutoOrient = settings.Upright;
    switch (settings.PageSize) {
    case TExportSettings::TPageSize::Pixels:
        result.PageSize = TPageSize::Pixels;
        break;
    case TExportSettings::TPageSize::Resolution:
        result.PageSize = TPageSize::Resolution;
        break;
    case TExportSettings::TPageSize::Dpi:
        result.PageSize = TPageSize::Dpi;
        if (!ParseDpi(Utf8(settings.Dpi.trimmed()), result.Dpi)) {
            problem = QStringLiteral("Resolution: a number of dots per inch from 1 to 1000000");
            return false;
        }
        break;
    case TExportSettings::TPageSize::Paper: {
        result.PageSize = TPageSize::Paper;
        if (!ParsePaper(Utf8(PaperText(settings)), result.PaperWidth, result.PaperHeight)) {
            problem = QStringLiteral(
                "Paper: width and height must be numbers above 0, at most 200 inches");
            return false;
        }
        result.Fit = settings.Fill ? TFit::Fill : TFit::Whole;
        if (!ParseLength(Utf8(MarginText(settings)), result.Margin)) {
            problem = QStringLiteral("Margin: a number of 0 or more");
            return false;
        }
        // The writer would leave a margin this large out without a word: refused here.
        if (2 * result.Margin >= std::min(result.PaperWidth, result.PaperHeight)) {
            problem = QStringLiteral("Margin: less than half the paper's shorter side");
            return false;
        }
        break;
    }
    }
    result.AcceptGrey = settings.AcceptGrey;
    result.ColourProfiles = settings.ColourProfiles;
    result.Title = Utf8(settings.Title);
    result.Author = Utf8(settings.Author);
    result.Subject = Utf8(settings.Subject);
    result.Keywords = Utf8(settings.Keywords);
    switch (settings.Date) {
    case TExportSettings::TDate::None:
        break;
    case TExportSettings::TDate::FromExif:
        result.DateFromExif = true;
        break;
    case TExportSettings::TDate::Given: {
        std::string pdfDate;
        if (!ParseDate(Utf8(settings.DateText.trimmed()), pdfDate)) {
            problem = QStringLiteral("Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS");
            return false;
        }
        result.CreationDate = Utf8(settings.DateText.trimmed());
        break;
    }
    }
    options = std::move(result);
    problem.clear();
    return true;
}

QString PageOptionsSummary(const TExportSettings& settings) {
    QStringList parts;
    if (settings.Upright) {
        parts.append(QStringLiteral("upright"));
    }
    switch (settings.PageSize) {
    case TExportSettings::TPageSize::Pixels:
        break;
    case TExportSettings::TPageSize::Resolution:
        parts.append(QStringLiteral("own resolution"));
        break;
    case TExportSettings::TPageSize::Dpi:
        parts.append(settings.Dpi.trimmed() + QStringLiteral(" dpi"));
        break;
    case TExportSettings::TPageSize::Paper: {
        parts.append(PaperText(settings));
        if (settings.Fill) {
            parts.append(QStringLiteral("fill"));
        }
        double margin = 0;
        if (ParseLength(Utf8(MarginText(settings)), margin) && margin > 0) {
            parts.append(QStringLiteral("margin ") + MarginText(settings));
        }
        break;
    }
    }
    if (settings.AcceptGrey) {
        parts.append(QStringLiteral("greyscale"));
    }
    if (settings.ColourProfiles) {
        parts.append(QStringLiteral("colour profiles"));
    }
    const std::pair<const QString*, const char*> texts[] = {{&settings.Title, "title"},
                                                            {&settings.Author, "author"},
                                                            {&settings.Subject, "subject"},
                                                            {&settings.Keywords, "keywords"}};
    for (const auto& [text, name] : texts) {
        if (!text->isEmpty()) {
            parts.append(QString::fromLatin1(name));
        }
    }
    if (settings.Date == TExportSettings::TDate::FromExif) {
        parts.append(QStringLiteral("date from EXIF"));
    } else if (settings.Date == TExportSettings::TDate::Given) {
        parts.append(QStringLiteral("date ") + settings.DateText.trimmed());
    }
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral("Page options: ") + parts.join(QStringLiteral(", "));
}

QString ExportSettingsPath() {
    return KeptSettings().fileName();
}

TExportSettings LoadExportSettings() {
    QSettings kept = KeptSettings();
    const TExportSettings defaults;
    TExportSettings settings;
    kept.beginGroup(QString::fromLatin1(Group));
    const auto text = [&kept](const char* key, const QString& fallback) {
        return kept.value(QString::fromLatin1(key), fallback).toString();
    };
    const auto flag = [&kept](const char* key, bool fallback) {
        return kept.value(QString::fromLatin1(key), fallback).toBool();
    };
    settings.Upright = flag("Upright", defaults.Upright);
    settings.PageSize = TExportSettings::TPageSize(
        std::max<qsizetype>(0, PageSizeKeys.indexOf(text("PageSize", PageSizeKeys[0]))));
    settings.Dpi = text("Dpi", defaults.Dpi);
    settings.Paper = text("Paper", defaults.Paper);
    settings.PaperWidth = text("PaperWidth", defaults.PaperWidth);
    settings.PaperHeight = text("PaperHeight", defaults.PaperHeight);
    settings.PaperUnit = text("PaperUnit", defaults.PaperUnit);
    settings.Fill = text("Fit", QStringLiteral("whole")) == QStringLiteral("fill");
    settings.Margin = text("Margin", defaults.Margin);
    settings.MarginUnit = text("MarginUnit", defaults.MarginUnit);
    settings.AcceptGrey = flag("AcceptGrey", defaults.AcceptGrey);
    settings.ColourProfiles = flag("ColourProfiles", defaults.ColourProfiles);
    settings.Title = text("Title", {});
    settings.Author = text("Author", {});
    settings.Subject = text("Subject", {});
    settings.Keywords = text("Keywords", {});
    settings.Date =
        TExportSettings::TDate(std::max<qsizetype>(0, DateKeys.indexOf(text("Date", DateKeys[0]))));
    settings.DateText = text("DateText", {});
    // A file edited by hand: units and papers that the dialog does not offer, or values
    // that the writer would not take, give the defaults.
    TPdfOptions options;
    QString problem;
    if (!LengthUnits().contains(settings.PaperUnit) ||
        !LengthUnits().contains(settings.MarginUnit) ||
        (!IsNamedPaper(settings.Paper) && settings.Paper != QStringLiteral("Custom")) ||
        !ExportPdfOptions(settings, options, problem)) {
        return defaults;
    }
    return settings;
}

void SaveExportSettings(const TExportSettings& settings) {
    QSettings kept = KeptSettings();
    kept.beginGroup(QString::fromLatin1(Group));
    kept.setValue("Upright", settings.Upright);
    kept.setValue("PageSize", PageSizeKeys[int(settings.PageSize)]);
    kept.setValue("Dpi", settings.Dpi);
    kept.setValue("Paper", settings.Paper);
    kept.setValue("PaperWidth", settings.PaperWidth);
    kept.setValue("PaperHeight", settings.PaperHeight);
    kept.setValue("PaperUnit", settings.PaperUnit);
    kept.setValue("Fit", settings.Fill ? QStringLiteral("fill") : QStringLiteral("whole"));
    kept.setValue("Margin", settings.Margin);
    kept.setValue("MarginUnit", settings.MarginUnit);
    kept.setValue("AcceptGrey", settings.AcceptGrey);
    kept.setValue("ColourProfiles", settings.ColourProfiles);
    kept.setValue("Title", settings.Title);
    kept.setValue("Author", settings.Author);
    kept.setValue("Subject", settings.Subject);
    kept.setValue("Keywords", settings.Keywords);
    kept.setValue("Date", DateKeys[int(settings.Date)]);
    kept.setValue("DateText", settings.DateText);
    kept.endGroup();
    kept.sync();
}

TExportOptionsBox::TExportOptionsBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportOptionsBox"));
    setWindowTitle(QStringLiteral("Export options"));
    setAccessibleName(QStringLiteral("Export options"));

    chkUpright =
        Named(new QCheckBox(QStringLiteral("Turn pages &upright by their EXIF orientation")),
              "chkUpright", QStringLiteral("Upright by EXIF orientation"));

    // Page size, with what each kind needs beside it.
    cmbPageSize = Named(new QComboBox, "cmbPageSize", QStringLiteral("Page size"));
    cmbPageSize->addItems({QStringLiteral("One pixel per point"),
                           QStringLiteral("The image's own resolution"),
                           QStringLiteral("Resolution in dpi"), QStringLiteral("Paper")});
    edtDpi = Named(new QLineEdit, "edtDpi", QStringLiteral("Resolution in dots per inch"));
    cmbPaper = Named(new QComboBox, "cmbPaper", QStringLiteral("Paper"));
    cmbPaper->addItems(PaperNames());
    cmbPaper->addItem(QStringLiteral("Custom"));
    edtPaperWidth = Named(new QLineEdit, "edtPaperWidth", QStringLiteral("Paper width"));
    edtPaperHeight = Named(new QLineEdit, "edtPaperHeight", QStringLiteral("Paper height"));
    cmbPaperUnit = Named(new QComboBox, "cmbPaperUnit", QStringLiteral("Paper unit"));
    cmbPaperUnit->addItems(LengthUnits());
    cmbFit = Named(new QComboBox, "cmbFit", QStringLiteral("Picture on the paper"));
    cmbFit->addItems({QStringLiteral("Whole picture, centred"),
                      QStringLiteral("Fill the paper, cut at the edges")});
    edtMargin = Named(new QLineEdit, "edtMargin", QStringLiteral("Margin"));
    cmbMarginUnit = Named(new QComboBox, "cmbMarginUnit", QStringLiteral("Margin unit"));
    cmbMarginUnit->addItems(LengthUnits());

    chkGrey = Named(new QCheckBox(QStringLiteral("Accept &greyscale JPEGs")), "chkGrey",
                    QStringLiteral("Accept greyscale JPEGs"));
    chkProfiles = Named(new QCheckBox(QStringLiteral("Embed colour &profiles")), "chkProfiles",
                        QStringLiteral("Embed colour profiles"));
    edtTitle = Named(new QLineEdit, "edtTitle", QStringLiteral("Title"));
    edtAuthor = Named(new QLineEdit, "edtAuthor", QStringLiteral("Author"));
    edtSubject = Named(new QLineEdit, "edtSubject", QStringLiteral("Subject"));
    edtKeywords = Named(new QLineEdit, "edtKeywords", QStringLiteral("Keywords"));
    cmbDate = Named(new QComboBox, "cmbDate", QStringLiteral("Creation date"));
    cmbDate->addItems({QStringLiteral("None"), QStringLiteral("From the first picture's EXIF"),
                       QStringLiteral("Given")});
    edtDate = Named(new QLineEdit, "edtDate", QStringLiteral("Given creation date"));
    edtDate->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:MM"));
    lblProblem = Named(new QLabel, "lblProblem", QStringLiteral("Problem"));
    lblProblem->setWordWrap(true);

    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                           QDialogButtonBox::RestoreDefaults),
                      "buttonBox", QStringLiteral("Buttons"));
    okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    buttonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    defaultsButton = buttonBox->button(QDialogButtonBox::RestoreDefaults);
    defaultsButton->setObjectName(QStringLiteral("defaultsButton"));
    defaultsButton->setText(QStringLiteral("&Defaults"));

    // Layout: the page, the picture's kinds, the document's information.
    auto* page = new QFormLayout;
    const auto row = [](QFormLayout* form, const QString& label, QWidget* field,
                        QWidget* buddy = nullptr) {
        auto* caption = new QLabel(label);
        caption->setBuddy(buddy != nullptr ? buddy : field);
        form->addRow(caption, field);
    };
    const auto line = [](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets) {
            layout->addWidget(widget);
        }
        return box;
    };
    page->addRow(chkUpright);
    row(page, QStringLiteral("Page &size:"), cmbPageSize);
    row(page, QStringLiteral("&Resolution (dpi):"), edtDpi);
    row(page, QStringLiteral("P&aper:"), cmbPaper);
    row(page, QStringLiteral("Custom paper (&W x H):"),
        line({edtPaperWidth, new QLabel(QStringLiteral("x")), edtPaperHeight, cmbPaperUnit}),
        edtPaperWidth);
    row(page, QStringLiteral("Picture on paper (&fit):"), cmbFit);
    row(page, QStringLiteral("&Margin:"), line({edtMargin, cmbMarginUnit}), edtMargin);
    page->addRow(chkGrey);
    page->addRow(chkProfiles);
    auto* pageGroup = new QGroupBox(QStringLiteral("Pages"));
    pageGroup->setLayout(page);

    auto* info = new QFormLayout;
    row(info, QStringLiteral("&Title:"), edtTitle);
    row(info, QStringLiteral("Aut&hor:"), edtAuthor);
    row(info, QStringLiteral("Su&bject:"), edtSubject);
    row(info, QStringLiteral("&Keywords:"), edtKeywords);
    row(info, QStringLiteral("Cr&eation date:"), line({cmbDate, edtDate}), cmbDate);
    auto* infoGroup = new QGroupBox(QStringLiteral("Document"));
    infoGroup->setLayout(info);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageGroup);
    layout->addWidget(infoGroup);
    layout->addWidget(lblProblem);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaultsButton, &QPushButton::clicked, this, [this] { SetSettings({}); });
    for (QComboBox* box : {cmbPageSize, cmbPaper, cmbPaperUnit, cmbFit, cmbMarginUnit, cmbDate}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TExportOptionsBox::Update);
    }
    for (QLineEdit* edit : {edtDpi, edtPaperWidth, edtPaperHeight, edtMargin, edtDate}) {
        connect(edit, &QLineEdit::textChanged, this, &TExportOptionsBox::Update);
    }
    SetSettings({});
}

void TExportOptionsBox::SetSettings(const TExportSettings& settings) {
    updating = true;
    chkUpright->setChecked(settings.Upright);
    cmbPageSize->setCurrentIndex(int(settings.PageSize));
    edtDpi->setText(settings.Dpi);
    const qsizetype paper = PaperNames().indexOf(settings.Paper);
    cmbPaper->setCurrentIndex(paper >= 0 ? int(paper) : int(PaperNames().size()));
    edtPaperWidth->setText(settings.PaperWidth);
    edtPaperHeight->setText(settings.PaperHeight);
    cmbPaperUnit->setCurrentIndex(std::max(0, int(LengthUnits().indexOf(settings.PaperUnit))));
    cmbFit->setCurrentIndex(settings.Fill ? 1 : 0);
    edtMargin->setText(settings.Margin);
    cmbMarginUnit->setCurrentIndex(std::max(0, int(LengthUnits().indexOf(settings.MarginUnit))));
    chkGrey->setChecked(settings.AcceptGrey);
    chkProfiles->setChecked(settings.ColourProfiles);
    edtTitle->setText(settings.Title);
    edtAuthor->setText(settings.Author);
    edtSubject->setText(settings.Subject);
    edtKeywords->setText(settings.Keywords);
    cmbDate->setCurrentIndex(int(settings.Date));
    edtDate->setText(settings.DateText);
    updating = false;
    Update();
}

TExportSettings TExportOptionsBox::Settings() const {
    TExportSettings settings;
    settings.Upright = chkUpright->isChecked();
    settings.PageSize = TExportSettings::TPageSize(cmbPageSize->currentIndex());
    settings.Dpi = edtDpi->text();
    settings.Paper = cmbPaper->currentText();
    settings.PaperWidth = edtPaperWidth->text();
    settings.PaperHeight = edtPaperHeight->text();
    settings.PaperUnit = cmbPaperUnit->currentText();
    settings.Fill = cmbFit->currentIndex() == 1;
    settings.Margin = edtMargin->text();
    settings.MarginUnit = cmbMarginUnit->currentText();
    settings.AcceptGrey = chkGrey->isChecked();
    settings.ColourProfiles = chkProfiles->isChecked();
    settings.Title = edtTitle->text();
    settings.Author = edtAuthor->text();
    settings.Subject = edtSubject->text();
    settings.Keywords = edtKeywords->text();
    settings.Date = TExportSettings::TDate(cmbDate->currentIndex());
    settings.DateText = edtDate->text();
    return settings;
}

bool TExportOptionsBox::Valid() const {
    return okButton->isEnabled();
}

void TExportOptionsBox::Update() {
    if (updating) {
        return;
    }
    const TExportSettings settings = Settings();
    const bool paper = settings.PageSize == TExportSettings::TPageSize::Paper;
    const bool custom = paper && !IsNamedPaper(settings.Paper);
    edtDpi->setEnabled(settings.PageSize == TExportSettings::TPageSize::Dpi);
    cmbPaper->setEnabled(paper);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{edtPaperWidth, edtPaperHeight, cmbPaperUnit}) {
        widget->setEnabled(custom);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{cmbFit, edtMargin, cmbMarginUnit}) {
        widget->setEnabled(paper);
    }
    edtDate->setEnabled(settings.Date == TExportSettings::TDate::Given);
    TPdfOptions options;
    QString problem;
    const bool valid = ExportPdfOptions(settings, options, problem);
    lblProblem->setText(problem);
    lblProblem->setVisible(!valid);
    okButton->setEnabled(valid);
}
