// ExportOptions.h - the page options of plkw's export: the user's choices as they are kept
// between runs, the writer's options they give, the status bar's summary of them and the
// dialog that edits them.
#pragma once

#include "PdfOptions.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The choices as the dialog shows them; numbers are kept as typed, so that the dialog shows
// them again the same way. The defaults give the plain document (one pixel per unit).
struct TExportSettings {
    enum class TPageSize { Pixels, Resolution, Dpi, Paper };
    enum class TDate { None, FromExif, Given };

    bool Upright = false;
    TPageSize PageSize = TPageSize::Pixels;
    QString Dpi = QStringLiteral("300");
    QString Paper = QStringLiteral("A4"); // A3, A4, A5, Letter, Legal, or Custom
    QString PaperWidth = QStringLiteral("210");
    QString PaperHeight = QStringLiteral("297");
    QString PaperUnit = QStringLiteral("mm"); // mm, cm, in, pt
    bool Fill = false;                        // else the whole picture on the page
    QString Margin = QStringLiteral("0");
    QString MarginUnit = QStringLiteral("mm");
    bool AcceptGrey = false;
    bool ColourProfiles = false;
    bool Strip = false; // camera data and attached videos left out
    bool PdfA = false;  // PDF/A-2b
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    TDate Date = TDate::None;
    QString DateText; // TDate::Given, as ParseDate reads it

    bool operator==(const TExportSettings&) const = default;
};

// The papers offered by name (ParsePaper knows each), and the units of a custom paper and
// of the margin.
inline const QStringList& PaperNames() {
    static const QStringList names{"A3", "A4", "A5", "Letter", "Legal"};
    return names;
}
inline const QStringList& LengthUnits() {
    static const QStringList units{"mm", "cm", "in", "pt"};
    return units;
}

// The writer's options for `settings`, read with the core's parsers (ParsePaper,
// ParseLength, ParseDate). Only what the page size uses is read: a paper's fit and margin
// count only with TPageSize::Paper. False, with `problem` saying which value and what it
// must be, when a value in use is not valid; for a paper or a resolution of the right form
// but out of range, which and the parser's reason ("Paper: the paper's sides must be at
// least 3 points"); or which field breaks a rule between the options (CheckPdfOptions) and
// its reason: "Margin: the margin leaves less than 1 point for the picture". `options` is
// then unchanged.
bool ExportPdfOptions(const TExportSettings& settings, TPdfOptions& options, QString& problem);

// "Page options: " and what differs from the defaults, for example
// "Page options: upright, A4, fill, margin 10 mm"; empty while the options give the plain
// document.
QString PageOptionsSummary(const TExportSettings& settings);

// Where the choices are kept: the file $XDG_CONFIG_HOME/pagelark/plkw.conf (by default
// ~/.config/pagelark/plkw.conf), group [ExportOptions]. Loading gives the defaults for a
// missing file or key. A kept value that is not valid (the file edited by hand) is left out
// alone: its option keeps its default, every other is read, and `problems` gets a line for
// it, "Key: 'value' is not what it must be". A paper side or a resolution of the right form
// but out of range, and a margin that breaks a rule with its paper (CheckPdfOptions), are
// left out the same way with the value as it counts and the reason: "PaperWidth: '2 pt': the
// paper's sides must be at least 3 points", "Margin: '11 cm': the margin leaves less than 1
// point for the picture".
QString ExportSettingsPath();
TExportSettings LoadExportSettings(QStringList* problems = nullptr);
void SaveExportSettings(const TExportSettings& settings); // a failure to write is ignored

// The "Export options" dialog: every page option of the export. OK is off while a value in
// use is not valid, and problemLabel says which; Defaults puts every control back to the
// defaults. Every control has an accessible name and is reached with Tab, or with the
// accelerator of its label.
class TExportOptionsBox : public QDialog {
    Q_OBJECT
  public:
    explicit TExportOptionsBox(QWidget* parent = nullptr);

    void SetSettings(const TExportSettings& settings);
    TExportSettings Settings() const;
    bool Valid() const; // OK is on

    QCheckBox* uprightCheckBox;
    QComboBox* pageSizeList; // Pixels, the image's resolution, dpi, paper (TPageSize's order)
    QLineEdit* dpiEdit;
    QComboBox* paperList; // PaperNames(), then "Custom"
    QLineEdit* paperWidthEdit;
    QLineEdit* paperHeightEdit;
    QComboBox* paperUnitList; // LengthUnits()
    QComboBox* fitList;       // whole, fill
    QLineEdit* marginEdit;
    QComboBox* marginUnitList;
    QCheckBox* greyCheckBox;
    QCheckBox* profilesCheckBox;
    QCheckBox* stripCheckBox;
    QCheckBox* pdfACheckBox;
    QLineEdit* titleEdit;
    QLineEdit* authorEdit;
    QLineEdit* subjectEdit;
    QLineEdit* keywordsEdit;
    QComboBox* creationDateList; // none, from EXIF, given
    QLineEdit* creationDateEdit;
    QLabel* problemLabel;
    QDialogButtonBox* buttonBox;
    QPushButton* okButton;
    QPushButton* defaultsButton;

  private:
    void Update(); // enables what the page size and date use; validates
    bool updating = false;
};
