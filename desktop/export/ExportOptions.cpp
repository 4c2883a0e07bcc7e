// ExportOptions.cpp - the page options of plkw's export: kept choices, the writer's options,
// the summary and the dialog.
#include "export/ExportOptions.h"

#include "export/ReasonTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

// Turns the page options of the PDF export between three forms: TExportSettings as typed and kept,
// TPdfOptions as the writer takes them, and the fields of a dialog. ExportPdfOptions is the one
// gate to the writer's form; loading and the dialog both go through it, so a kept file and a typed
// value meet the same rules. Loading repairs the kept text value by value and puts the result
// through that gate last, while saving writes the text back unchecked. The dialog asks the gate
// again after changes and lets OK follow the answer.
constexpr char Group[] = "ExportOptions";

// The code casts between a position here and TExportSettings::TPageSize, and likewise between
// DateKeys and TDate, so the order must stay that of the enumerators. The words themselves are in
// users' kept files: a renamed one would be refused on the next load.
const QStringList PageSizeKeys{"pixels", "resolution", "dpi", "paper"};
const QStringList DateKeys{"none", "exif", "given"};

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// QSettings can be neither copied nor moved; returning it works because the object is built
// straight in the caller's variable. Both names are given here, so the file does not depend on
// what the application calls itself.
QSettings KeptSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pagelark"),
                     QStringLiteral("plkw"));
}

// Anything that is not exactly one of PaperNames counts as a custom paper, "Custom" included, and
// its sides and unit are then what matters.
bool IsNamedPaper(const QString& paper) {
    return PaperNames().contains(paper);
}

// The paper as ParsePaper reads it: a name, or "W x H unit".
QString PaperText(const TExportSettings& settings) {
    if (IsNamedPaper(settings.Paper)) {
        return settings.Paper;
    }
    // A width of "21", a height of "29.7" and the unit "cm" give "21 x 29.7 cm". The sides are
    // trimmed but not checked; that is left to ParsePaper.
    return settings.PaperWidth.trimmed() + QStringLiteral(" x ") + settings.PaperHeight.trimmed() +
           u' ' + settings.PaperUnit;
}

QString MarginText(const TExportSettings& settings) {
    // "1" with the unit "cm" gives "1 cm", the form ParseLength is given throughout. Changing the
    // unit alone therefore changes the margin's real size.
    return settings.Margin.trimmed() + u' ' + settings.MarginUnit;
}

// Room left above a dialog for the window manager's title bar, in pixels.
constexpr int TitleBarAllowance = 40;

// Object name and accessible name in one place.
template <typename T> T* Named(T* widget, const char* objectName, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessible);
    // NamedComboBoxAccessible looks for this mark, so list boxes built elsewhere in the
    // application keep the interface Qt gives them.
    widget->setProperty("namedForScreenReaders", true);
    return widget;
}

// A list box says what it chooses: its accessible name is its own ("Paper unit"), not the
// text of its current item ("mm"), which Qt gives a list box on Linux; the item is its value.
class TNamedComboBoxAccessible final : public QAccessibleWidget {
  public:
    explicit TNamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QString text(QAccessible::Text kind) const override {
        // The cast holds because the constructor takes nothing but a QComboBox.
        const auto* box = static_cast<const QComboBox*>(object());
        if (kind == QAccessible::Value) {
            return box->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
};

// Qt offers a widget's class name and then those of its base classes to the installed factories,
// so a class derived from QComboBox gets here under the base's name too. A null answer means "not
// mine" and lets Qt go on to its other factories. Qt takes over the interface that is returned.
QAccessibleInterface* NamedComboBoxAccessible(const QString& className, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (className == QLatin1String("QComboBox") && box != nullptr &&
        box->property("namedForScreenReaders").toBool()) {
        return new TNamedComboBoxAccessible(box);
    }
    return nullptr;
}

// A rule between the writer's options that they break, and the field to blame for it.
struct TBrokenRule {
    QString Field; // as the dialog's problems name it: "Margin", "Paper", "Resolution"
    QString Why;   // CheckPdfOptions' reason; empty when every rule holds
};

// The core's rules between the options: the margin is to blame when the options hold
// without it, else the page size.
TBrokenRule BrokenRule(const TPdfOptions& options) {
    // An empty reason from CheckPdfOptions means that the rules hold, and the caller sees that as
    // an empty Why.
    const std::string why = CheckPdfOptions(options);
    if (why.empty()) {
        return {};
    }
    TPdfOptions withoutMargin = options;
    withoutMargin.Margin = 0;
    QString field = TExportOptionsBox::tr("Resolution");
    if (options.PageSize == TPageSize::Paper) {
        // The second check runs with the margin at 0. A paper that passes then was spoilt by its
        // margin alone, as with 11 cm on a small sheet; one that still fails is at fault itself.
        // Page sizes other than Paper have no margin to blame, so they keep "Resolution".
        field = CheckPdfOptions(withoutMargin).empty() ? TExportOptionsBox::tr("Margin")
                                                       : TExportOptionsBox::tr("Paper");
    }
    return {field, RuleText(why)};
}

// What a value out of range is refused for, told by the parser ("the paper's sides must be
// at least 3 points"), else `otherwise`: what the value must be.
QString Reason(const std::string& why, const QString& otherwise) {
    return why.empty() ? otherwise : RuleText(why);
}

} // namespace

// Builds the options in `result` and hands them over only at the end, so `options` is untouched
// when false is returned. `problem` then names the first thing found wrong: the page size's
// numbers, then the date, then a rule between values. Only the fields of the chosen page size are
// parsed, so a half-typed resolution does no harm while Paper is chosen.
bool ExportPdfOptions(const TExportSettings& settings, TPdfOptions& options, QString& problem) {
    TPdfOptions result;
    result.AnyFormat = true; // the window's lists hold PNG files too
    result.AutoOrient = settings.Upright;
    switch (settings.PageSize) {
    case TExportSettings::TPageSize::Pixels:
        result.PageSize = TPageSize::Pixels;
        break;
    case TExportSettings::TPageSize::Resolution:
        result.PageSize = TPageSize::Resolution;
        break;
    case TExportSettings::TPageSize::Dpi: {
        result.PageSize = TPageSize::Dpi;
        std::string why;
        // The parser fills `why` when it has a reason of its own; when it leaves it empty, Reason
        // falls back on the sentence that says what a resolution must be.
        if (!ParseDpi(Utf8(settings.Dpi.trimmed()), result.Dpi, &why)) {
            problem = TExportOptionsBox::tr("Resolution: %1")
                          .arg(Reason(why, TExportOptionsBox::tr(
                                               "a number of dots per inch from 1 to 1000000")));
            return false;
        }
        break;
    }
    case TExportSettings::TPageSize::Paper: {
        result.PageSize = TPageSize::Paper;
        std::string why;
        if (!ParsePaper(Utf8(PaperText(settings)), result.PaperWidth, result.PaperHeight, &why)) {
            problem = TExportOptionsBox::tr("Paper: %1")
                          .arg(Reason(
                              why, TExportOptionsBox::tr("width and height must be numbers from 3 "
                                                         "points to 200 inches")));
            return false;
        }
        // Fit and margin are read only for a paper; with the other page sizes they stay at the
        // defaults of TPdfOptions.
        result.Fit = settings.Fill ? TFit::Fill : TFit::Whole;
        if (!ParseLength(Utf8(MarginText(settings)), result.Margin)) {
            problem = TExportOptionsBox::tr("Margin: a number of 0 or more");
            return false;
        }
        break;
    }
    }
    result.AcceptGrey = settings.AcceptGrey;
    result.ColourProfiles = settings.ColourProfiles;
    result.Strip = settings.Strip;
    result.PdfA = settings.PdfA;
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
        // The converted `pdfDate` is thrown away: the call serves only to check the text. What
        // goes into the options is the trimmed text as the user wrote it.
        if (!ParseDate(Utf8(settings.DateText.trimmed()), pdfDate)) {
            problem =
                TExportOptionsBox::tr("Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS");
            return false;
        }
        result.CreationDate = Utf8(settings.DateText.trimmed());
        break;
    }
    }
    // This must come after the parsing above, because CheckPdfOptions compares numbers that are
    // only now filled in, such as the margin with the sides of the paper.
    if (const TBrokenRule rule = BrokenRule(result); !rule.Why.isEmpty()) {
        //: A field of the options dialog, then why its value is refused.
        problem = TExportOptionsBox::tr("%1: %2").arg(rule.Field, rule.Why);
        return false;
    }
    options = std::move(result);
    // Callers may show `problem` without looking at the result first, so an old text must not
    // survive a success.
    problem.clear();
    return true;
}

// Names just the choices that are switched on, in a fixed order. Upright pages at 300 dpi with a
// title give "Page options: upright, 300 dpi, title"; with nothing switched on and one pixel per
// point the text is empty. The values are shown as they stand, without a check of the resolution,
// the paper or the date.
QString PageOptionsSummary(const TExportSettings& settings) {
    QStringList parts;
    if (settings.Upright) {
        parts.append(TExportOptionsBox::tr("upright"));
    }
    switch (settings.PageSize) {
    case TExportSettings::TPageSize::Pixels:
        break;
    case TExportSettings::TPageSize::Resolution:
        parts.append(TExportOptionsBox::tr("own resolution"));
        break;
    case TExportSettings::TPageSize::Dpi:
        parts.append(TExportOptionsBox::tr("%1 dpi").arg(settings.Dpi.trimmed()));
        break;
    case TExportSettings::TPageSize::Paper: {
        parts.append(PaperText(settings));
        if (settings.Fill) {
            parts.append(TExportOptionsBox::tr("fill"));
        }
        double margin = 0;
        // The margin is parsed here only to tell whether there is one: "0 cm" and a text that is
        // no length are both passed over, and a real margin is shown as typed, not as the parsed
        // number.
        if (ParseLength(Utf8(MarginText(settings)), margin) && margin > 0) {
            parts.append(TExportOptionsBox::tr("margin %1").arg(MarginText(settings)));
        }
        break;
    }
    }
    if (settings.AcceptGrey) {
        parts.append(TExportOptionsBox::tr("greyscale"));
    }
    if (settings.ColourProfiles) {
        parts.append(TExportOptionsBox::tr("colour profiles"));
    }
    if (settings.Strip) {
        parts.append(TExportOptionsBox::tr("no camera data"));
    }
    if (settings.PdfA) {
        parts.append(QStringLiteral("PDF/A-2b"));
    }
    // QT_TRANSLATE_NOOP only marks the words for the translators; the tr call in the loop looks
    // them up when it runs, so they follow the current language. The summary says that a title is
    // set but not what it is.
    const std::pair<const QString*, const char*> texts[] = {
        {&settings.Title, QT_TRANSLATE_NOOP("TExportOptionsBox", "title")},
        {&settings.Author, QT_TRANSLATE_NOOP("TExportOptionsBox", "author")},
        {&settings.Subject, QT_TRANSLATE_NOOP("TExportOptionsBox", "subject")},
        {&settings.Keywords, QT_TRANSLATE_NOOP("TExportOptionsBox", "keywords")}};
    for (const auto& [text, name] : texts) {
        if (!text->isEmpty()) {
            parts.append(TExportOptionsBox::tr(name));
        }
    }
    if (settings.Date == TExportSettings::TDate::FromExif) {
        parts.append(TExportOptionsBox::tr("date from EXIF"));
    } else if (settings.Date == TExportSettings::TDate::Given) {
        parts.append(TExportOptionsBox::tr("date %1").arg(settings.DateText.trimmed()));
    }
    if (parts.isEmpty()) {
        return {};
    }
    //: The kept export options, named at the right end of the status bar.
    return TExportOptionsBox::tr("Page options: %1").arg(parts.join(TExportOptionsBox::tr(", ")));
}

QString ExportSettingsPath() {
    // A QSettings is made just to ask for its file name; nothing is written, and the file need not
    // exist.
    return KeptSettings().fileName();
}

// Works in three steps. Each key is read, with flags and choices checked on the spot; then the
// date, resolution, paper and margin are checked, but only where the chosen kind uses them; last
// the whole goes through ExportPdfOptions. The result has passed that gate or is the defaults. A
// missing key is no problem and adds nothing to the list.
TExportSettings LoadExportSettings(QStringList* problems) {
    QSettings kept = KeptSettings();
    const TExportSettings defaults;
    TExportSettings settings;
    QStringList found;
    kept.beginGroup(QString::fromLatin1(Group));
    // A file edited by hand: each value that is not valid is left out alone (its default
    // stays), and `found` says which and why. Numbers are checked only where they are used.
    const auto refuse = [&found](const char* key, const QString& value, const QString& why) {
        //: A key of the kept settings file, its value, and what the value must be.
        found.append(
            TExportOptionsBox::tr("%1: '%2' is not %3").arg(QString::fromLatin1(key), value, why));
    };
    // A value of the right form out of range, or breaking a rule with another: the value as
    // it counts (with its unit) and the core's reason, "Margin: '11 cm': the margin leaves
    // less than 1 point for the picture".
    const auto refuseFor = [&found](const char* key, const QString& value, const QString& why) {
        //: A key of the kept settings file, its value, and why it is refused.
        found.append(
            TExportOptionsBox::tr("%1: '%2': %3").arg(QString::fromLatin1(key), value, why));
    };
    // QSettings reads an unquoted comma (PaperWidth=8,5, as typed by hand) as a list of
    // values: the text is the list joined again.
    const auto text = [&kept](const char* key, const QString& fallback) {
        const QVariant value = kept.value(QString::fromLatin1(key), fallback);
        // "8,5" arrives here as the list "8", "5" and leaves as "8,5" again. The free texts need
        // this as well: a title with an unquoted comma would otherwise come back empty.
        if (value.typeId() == QMetaType::QStringList) {
            return value.toStringList().join(u',');
        }
        return value.toString();
    };
    const auto flag = [&](const char* key, bool& field) {
        // With no such key the field keeps the value it was constructed with, and nothing is
        // reported.
        if (!kept.contains(QString::fromLatin1(key))) {
            return;
        }
        const QString value = text(key, {});
        // Flags are read leniently, so " TRUE " counts as true. The words of `choice` below must
        // match exactly, capitals included.
        const QString lower = value.trimmed().toLower();
        if (lower == QStringLiteral("true") || lower == QStringLiteral("1")) {
            field = true;
        } else if (lower == QStringLiteral("false") || lower == QStringLiteral("0")) {
            field = false;
        } else {
            refuse(key, value, TExportOptionsBox::tr("true or false"));
        }
    };
    // One of `choices` (as written in the file), as its index; else `fallback`.
    const auto choice = [&](const char* key, const QStringList& choices, int fallback) {
        if (!kept.contains(QString::fromLatin1(key))) {
            return fallback;
        }
        const QString value = text(key, {});
        const qsizetype index = choices.indexOf(value);
        if (index < 0) {
            // The last word is split off for the sentence: the date's choices read "none, exif or
            // given", and those of the fit "whole or fill".
            QStringList named = choices;
            const QString last = named.takeLast();
            //: The values a kept setting may take: "a, b or c".
            refuse(key, value,
                   TExportOptionsBox::tr("%1 or %2")
                       .arg(named.join(TExportOptionsBox::tr(", ")), last));
            return fallback;
        }
        // The index goes straight into an enum cast or a list lookup at the calls below, so it
        // must be a position in `choices` or a fallback that is one.
        return int(index);
    };

    flag("Upright", settings.Upright);
    // The fallback 0 is the first key, not a value taken from `defaults`; the same goes for Fit
    // and Date below. If the default in TExportSettings changes, these numbers must change with
    // it.
    settings.PageSize = TExportSettings::TPageSize(choice("PageSize", PageSizeKeys, 0));
    settings.Dpi = text("Dpi", defaults.Dpi);
    QStringList papers = PaperNames();
    papers.append(QStringLiteral("Custom"));
    // "Custom" comes after the named papers, so their indexes stay the same in both lists. The
    // default paper has to be one of PaperNames: otherwise the fallback would be -1 and the lookup
    // would leave the list.
    settings.Paper = papers[choice("Paper", papers, int(PaperNames().indexOf(defaults.Paper)))];
    settings.PaperWidth = text("PaperWidth", defaults.PaperWidth);
    settings.PaperHeight = text("PaperHeight", defaults.PaperHeight);
    // The default unit must likewise be one of LengthUnits, as its index is the fallback.
    settings.PaperUnit = LengthUnits()[choice("PaperUnit", LengthUnits(),
                                              int(LengthUnits().indexOf(defaults.PaperUnit)))];
    settings.Fill = choice("Fit", {QStringLiteral("whole"), QStringLiteral("fill")}, 0) == 1;
    settings.Margin = text("Margin", defaults.Margin);
    settings.MarginUnit = LengthUnits()[choice("MarginUnit", LengthUnits(),
                                               int(LengthUnits().indexOf(defaults.MarginUnit)))];
    flag("AcceptGrey", settings.AcceptGrey);
    flag("ColourProfiles", settings.ColourProfiles);
    flag("Strip", settings.Strip);
    flag("PdfA", settings.PdfA);
    settings.Title = text("Title", {});
    settings.Author = text("Author", {});
    settings.Subject = text("Subject", {});
    settings.Keywords = text("Keywords", {});
    settings.Date = TExportSettings::TDate(choice("Date", DateKeys, 0));
    settings.DateText = text("DateText", {});

    std::string pdfDate;
    // A bad text is refused only when the date is to be used. With "none" or "exif" it stays as it
    // is, and ExportPdfOptions does not read it.
    if (settings.Date == TExportSettings::TDate::Given &&
        !ParseDate(Utf8(settings.DateText.trimmed()), pdfDate)) {
        // No date to give: none is given.
        refuse(
            "DateText", settings.DateText,
            TExportOptionsBox::tr("a date YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS"));
        settings.DateText = defaults.DateText;
        // The kind goes back along with the text, because "given" with an unusable text would fail
        // the last check and cost the user all the other options.
        settings.Date = defaults.Date;
    }
    double number = 0;
    std::string dpiWhy;
    if (settings.PageSize == TExportSettings::TPageSize::Dpi &&
        !ParseDpi(Utf8(settings.Dpi.trimmed()), number, &dpiWhy)) {
        // Without a reason from the parser the text is reported as not being a resolution at all;
        // with one, the parser's own reason is passed on.
        if (dpiWhy.empty()) {
            refuse("Dpi", settings.Dpi,
                   TExportOptionsBox::tr("a number of dots per inch from 1 to 1000000"));
        } else {
            refuseFor("Dpi", settings.Dpi, QString::fromStdString(dpiWhy));
        }
        // Only the number is replaced; the page size stays "dpi".
        settings.Dpi = defaults.Dpi;
    }
    if (settings.PageSize == TExportSettings::TPageSize::Paper) {
        if (!IsNamedPaper(settings.Paper)) {
            // Each side alone, as a paper of that side both ways. A side left at its default
            // may not fit the kept unit (210 in): the paper is then the default one whole.
            const auto side = [&](const char* key, QString& value, const QString& fallback) {
                double width = 0;
                double height = 0;
                // The side stands for both width and height: "8.5" with the unit "in" is tried as
                // "8.5 x 8.5 in". A refusal then concerns this side and not the other one, so the
                // right key is named.
                const QString square = value.trimmed() + QStringLiteral(" x ") + value.trimmed() +
                                       u' ' + settings.PaperUnit;
                std::string why;
                if (!ParsePaper(Utf8(square), width, height, &why)) {
                    if (why.empty()) {
                        refuse(key, value,
                               TExportOptionsBox::tr("a length from 3 points to 200 inches"));
                    } else {
                        refuseFor(key, value.trimmed() + u' ' + settings.PaperUnit,
                                  QString::fromStdString(why));
                    }
                    value = fallback;
                }
            };
            side("PaperWidth", settings.PaperWidth, defaults.PaperWidth);
            side("PaperHeight", settings.PaperHeight, defaults.PaperHeight);
            double width = 0;
            double height = 0;
            // If a width of "abc" was replaced by 210 while the file says 11 high in inches, the
            // paper is now "210 x 11 in", beyond the 200 inches allowed. The three values go back
            // together since the default sides only make sense in the default unit. Nothing more
            // is added to `found` here.
            if (!ParsePaper(Utf8(PaperText(settings)), width, height)) {
                settings.PaperWidth = defaults.PaperWidth;
                settings.PaperHeight = defaults.PaperHeight;
                settings.PaperUnit = defaults.PaperUnit;
            }
        }
        double margin = 0;
        if (!ParseLength(Utf8(MarginText(settings)), margin)) {
            refuse("Margin", settings.Margin, TExportOptionsBox::tr("a number of 0 or more"));
            // The text was no usable length, so only the number is replaced and the kept unit
            // stays.
            settings.Margin = defaults.Margin;
        } else {
            // A margin the paper has no room for breaks a rule between the two: the margin
            // goes, the paper stays.
            TPdfOptions paper;
            // A trial set of options with nothing but the paper and the margin filled in, so that
            // BrokenRule judges these two without the other kept values having a say.
            paper.PageSize = TPageSize::Paper;
            paper.Margin = margin;
            // A paper that does not parse is not reported here; the last check deals with it.
            if (ParsePaper(Utf8(PaperText(settings)), paper.PaperWidth, paper.PaperHeight)) {
                const TBrokenRule rule = BrokenRule(paper);
                // Both words come from the same tr call, so the comparison holds in any language
                // as long as the two source texts stay alike. When the paper itself is to blame,
                // nothing is done here and the last check decides.
                if (rule.Field == TExportOptionsBox::tr("Margin")) {
                    refuseFor("Margin", MarginText(settings), rule.Why);
                    settings.Margin = defaults.Margin;
                    // The unit goes back too: the default number kept with another unit would be a
                    // different margin, perhaps again too large.
                    settings.MarginUnit = defaults.MarginUnit;
                }
            }
        }
    }
    // Whatever remains (a rule between values not checked above) gives the defaults whole.
    TPdfOptions options;
    QString problem;
    // The converted options are not used; the call is there for its verdict. On a failure the
    // title, the author and the flags are lost as well, which is why the steps above repair what
    // they can one by one.
    if (!ExportPdfOptions(settings, options, problem)) {
        found.append(problem);
        settings = defaults;
    }
    // The caller's list is replaced, not added to, so it ends up empty when nothing was refused.
    if (problems != nullptr) {
        *problems = found;
    }
    return settings;
}

// Writes the keys and words that LoadExportSettings reads, so a change to one needs the same
// change in the other. Nothing is checked here: an unusable text is kept as it is and refused at
// the next load.
void SaveExportSettings(const TExportSettings& settings) {
    QSettings kept = KeptSettings();
    kept.beginGroup(QString::fromLatin1(Group));
    // QSettings writes a bool as "true" or "false", two of the words the flags are read from.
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
    kept.setValue("Strip", settings.Strip);
    kept.setValue("PdfA", settings.PdfA);
    kept.setValue("Title", settings.Title);
    kept.setValue("Author", settings.Author);
    kept.setValue("Subject", settings.Subject);
    kept.setValue("Keywords", settings.Keywords);
    kept.setValue("Date", DateKeys[int(settings.Date)]);
    kept.setValue("DateText", settings.DateText);
    kept.endGroup();
    // Writes the file now, so a QSettings opened afterwards, here or in another process, finds the
    // new values.
    kept.sync();
}

// Builds the fields, lays them out in a scrolling part above the buttons, connects them and fills
// them with the defaults. The widgets are made without a parent; the layouts they are put in give
// them one, and with it their owner. The signals are connected only once the widgets exist, and
// the filling comes last because it ends in Update.
TExportOptionsBox::TExportOptionsBox(QWidget* parent) : QDialog(parent) {
    // A static initialiser runs once per process, at the first dialog. It comes before the list
    // boxes are made because Qt keeps the accessible interface it first creates for a widget.
    static const bool namesInstalled = [] {
        QAccessible::installFactory(NamedComboBoxAccessible);
        return true;
    }();
    (void)namesInstalled;
    setObjectName(QStringLiteral("ExportOptionsBox"));
    setWindowTitle(tr("Export options"));
    setAccessibleName(tr("Export options"));

    uprightCheckBox = Named(new QCheckBox(tr("Turn pages &upright by their EXIF orientation")),
                            "uprightCheckBox", tr("Upright by EXIF orientation"));

    // Page size, with what each kind needs beside it.
    pageSizeList = Named(new QComboBox, "pageSizeList", tr("Page size"));
    // SetSettings and Settings cast between the index and TPageSize, so the items must stay in the
    // order of the enumerators. The creation date's items follow TDate in the same way.
    pageSizeList->addItems({tr("One pixel per point"), tr("The image's own resolution"),
                            tr("Resolution in dpi"), tr("Paper")});
    dpiEdit = Named(new QLineEdit, "dpiEdit", tr("Resolution in dots per inch"));
    paperList = Named(new QComboBox, "paperList", tr("Paper"));
    paperList->addItems(PaperNames());
    // "Custom" must stay last: the code recognises it by its index, the number of named papers,
    // since its text changes with the language.
    paperList->addItem(tr("Custom"));
    paperWidthEdit = Named(new QLineEdit, "paperWidthEdit", tr("Paper width"));
    paperHeightEdit = Named(new QLineEdit, "paperHeightEdit", tr("Paper height"));
    paperUnitList = Named(new QComboBox, "paperUnitList", tr("Paper unit"));
    // The units are shown untranslated because Settings takes the item's text as the unit that the
    // parsers read.
    paperUnitList->addItems(LengthUnits());
    fitList = Named(new QComboBox, "fitList", tr("Picture on the paper"));
    // The second item means Fill: index 1 is what Settings tests for.
    fitList->addItems({tr("Whole picture, centred"), tr("Fill the paper, cut at the edges")});
    marginEdit = Named(new QLineEdit, "marginEdit", tr("Margin"));
    marginUnitList = Named(new QComboBox, "marginUnitList", tr("Margin unit"));
    marginUnitList->addItems(LengthUnits());

    greyCheckBox = Named(new QCheckBox(tr("Accept &greyscale JPEGs")), "greyCheckBox",
                         tr("Accept greyscale JPEGs"));
    profilesCheckBox = Named(new QCheckBox(tr("Embed colour &profiles")), "profilesCheckBox",
                             tr("Embed colour profiles"));
    stripCheckBox = Named(new QCheckBox(tr("Leave out camera data and attached &videos")),
                          "stripCheckBox", tr("Leave out camera data and attached videos"));
    pdfACheckBox = Named(new QCheckBox(tr("PDF/A-2b for ar&chiving")), "pdfACheckBox",
                         tr("PDF/A-2b for archiving"));
    titleEdit = Named(new QLineEdit, "titleEdit", tr("Title"));
    authorEdit = Named(new QLineEdit, "authorEdit", tr("Author"));
    subjectEdit = Named(new QLineEdit, "subjectEdit", tr("Subject"));
    keywordsEdit = Named(new QLineEdit, "keywordsEdit", tr("Keywords"));
    creationDateList = Named(new QComboBox, "creationDateList", tr("Creation date"));
    creationDateList->addItems({tr("None"), tr("From the first picture's EXIF"), tr("Given")});
    creationDateEdit = Named(new QLineEdit, "creationDateEdit", tr("Given creation date"));
    //: The form a given date takes; the letters as the date problems name them.
    creationDateEdit->setPlaceholderText(tr("YYYY-MM-DD HH:MM"));
    problemLabel = Named(new QLabel, "problemLabel", tr("Problem"));
    problemLabel->setWordWrap(true);

    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                           QDialogButtonBox::RestoreDefaults),
                      "buttonBox", tr("Buttons"));
    okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    buttonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // This button has the reset role, so a click neither accepts nor rejects the dialog; it needs
    // the connection of its own further down.
    defaultsButton = buttonBox->button(QDialogButtonBox::RestoreDefaults);
    defaultsButton->setObjectName(QStringLiteral("defaultsButton"));
    defaultsButton->setText(tr("&Defaults"));

    // Layout: the page, the picture's kinds, the document's information.
    auto* page = new QFormLayout;
    const auto row = [](QFormLayout* form, const QString& label, QWidget* field,
                        QWidget* buddy = nullptr) {
        auto* caption = new QLabel(label);
        // The letter after "&" in the label moves the focus to the buddy. Where the field is a box
        // holding several widgets, the box cannot take typing, so the caller names the widget
        // inside it that should.
        caption->setBuddy(buddy != nullptr ? buddy : field);
        form->addRow(caption, field);
    };
    const auto line = [](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        // Without this the nested layout's own margins would indent the row against the single
        // fields.
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets) {
            layout->addWidget(widget);
        }
        return box;
    };
    page->addRow(uprightCheckBox);
    row(page, tr("Page &size:"), pageSizeList);
    row(page, tr("&Resolution (dpi):"), dpiEdit);
    row(page, tr("P&aper:"), paperList);
    //: "x" as in "210 x 297": between the custom paper's width and height.
    auto* times = new QLabel(tr("x"));
    row(page, tr("Custom paper (&W x H):"),
        line({paperWidthEdit, times, paperHeightEdit, paperUnitList}), paperWidthEdit);
    row(page, tr("Picture on paper (&fit):"), fitList);
    row(page, tr("&Margin:"), line({marginEdit, marginUnitList}), marginEdit);
    page->addRow(greyCheckBox);
    page->addRow(profilesCheckBox);
    page->addRow(stripCheckBox);
    auto* pageGroup = new QGroupBox(tr("Pages"));
    pageGroup->setLayout(page);

    auto* info = new QFormLayout;
    info->addRow(pdfACheckBox);
    row(info, tr("&Title:"), titleEdit);
    row(info, tr("Aut&hor:"), authorEdit);
    row(info, tr("Su&bject:"), subjectEdit);
    row(info, tr("&Keywords:"), keywordsEdit);
    row(info, tr("Cr&eation date:"), line({creationDateList, creationDateEdit}), creationDateList);
    auto* infoGroup = new QGroupBox(tr("Document"));
    infoGroup->setLayout(info);

    // The options scroll when the screen is too low for them all (a small screen, a large
    // scale); the buttons stay in view below them.
    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(pageGroup);
    optionsLayout->addWidget(infoGroup);
    optionsLayout->addWidget(problemLabel);
    auto* scroll = Named(new QScrollArea, "optionsScroll", tr("Options"));
    scroll->setWidget(options);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, anything too wide would be out of reach, so the minimum width set
    // below has to hold the options in full.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttonBox);
    // As large as the options need, as far as the screen goes: its height less the
    // buttons, the margins and room for the title bar.
    const QSize needed = options->sizeHint();
    // The dialog has not been placed yet, so the parent's screen is the better guess at where it
    // will open.
    const QScreen* shownOn = parent != nullptr ? parent->screen() : screen();
    const int available =
        shownOn != nullptr ? shownOn->availableGeometry().height() : needed.height();
    const QMargins margins = layout->contentsMargins();
    const int reserved = buttonBox->sizeHint().height() + layout->spacing() + margins.top() +
                         margins.bottom() + TitleBarAllowance;
    // The vertical bar's width is added so that the bar, when it appears, takes no room from the
    // options.
    scroll->setMinimumWidth(needed.width() + scroll->verticalScrollBar()->sizeHint().width());
    // With 900 pixels needed, 768 available and 100 reserved, the height is 668 and the rest
    // scrolls; with 500 needed it is 500. The 0 guards against a screen lower than the reserved
    // part, which would give a negative height.
    scroll->setMinimumHeight(std::max(0, std::min(needed.height(), available - reserved)));

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the fields change; the kept file is not touched.
    connect(defaultsButton, &QPushButton::clicked, this, [this] { SetSettings({}); });
    for (QComboBox* box :
         {pageSizeList, paperList, paperUnitList, fitList, marginUnitList, creationDateList}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TExportOptionsBox::Update);
    }
    for (QLineEdit* edit :
         {dpiEdit, paperWidthEdit, paperHeightEdit, marginEdit, creationDateEdit}) {
        connect(edit, &QLineEdit::textChanged, this, &TExportOptionsBox::Update);
    }
    // Needed even for a dialog that gets its settings later: the Update at its end sets which
    // fields are enabled, hides the problem line and gives OK its first state.
    SetSettings({});
}

void TExportOptionsBox::SetSettings(const TExportSettings& settings) {
    // The setters below send change signals, and without this flag each would have Update judge a
    // mix of old and new values.
    updating = true;
    uprightCheckBox->setChecked(settings.Upright);
    pageSizeList->setCurrentIndex(int(settings.PageSize));
    dpiEdit->setText(settings.Dpi);
    const qsizetype paper = PaperNames().indexOf(settings.Paper);
    // indexOf gives -1 for a paper that is not named, and the index then becomes the number of
    // named papers, which is the "Custom" item.
    paperList->setCurrentIndex(paper >= 0 ? int(paper) : int(PaperNames().size()));
    paperWidthEdit->setText(settings.PaperWidth);
    paperHeightEdit->setText(settings.PaperHeight);
    // An unknown unit selects the first one; an index of -1 would leave the list box with no item
    // and the unit empty.
    paperUnitList->setCurrentIndex(std::max(0, int(LengthUnits().indexOf(settings.PaperUnit))));
    fitList->setCurrentIndex(settings.Fill ? 1 : 0);
    marginEdit->setText(settings.Margin);
    marginUnitList->setCurrentIndex(std::max(0, int(LengthUnits().indexOf(settings.MarginUnit))));
    greyCheckBox->setChecked(settings.AcceptGrey);
    profilesCheckBox->setChecked(settings.ColourProfiles);
    stripCheckBox->setChecked(settings.Strip);
    pdfACheckBox->setChecked(settings.PdfA);
    titleEdit->setText(settings.Title);
    authorEdit->setText(settings.Author);
    subjectEdit->setText(settings.Subject);
    keywordsEdit->setText(settings.Keywords);
    creationDateList->setCurrentIndex(int(settings.Date));
    creationDateEdit->setText(settings.DateText);
    updating = false;
    // Called once by hand, since the signals sent during the filling were ignored.
    Update();
}

// Reads the fields back as SetSettings filled them, untrimmed and unchecked. Disabled fields are
// read too, so a resolution typed earlier is not lost when the user switches to Paper.
TExportSettings TExportOptionsBox::Settings() const {
    TExportSettings settings;
    settings.Upright = uprightCheckBox->isChecked();
    settings.PageSize = TExportSettings::TPageSize(pageSizeList->currentIndex());
    settings.Dpi = dpiEdit->text();
    // The custom paper's item is named in the user's language; the settings name it "Custom".
    settings.Paper = paperList->currentIndex() < PaperNames().size() ? paperList->currentText()
                                                                     : QStringLiteral("Custom");
    settings.PaperWidth = paperWidthEdit->text();
    settings.PaperHeight = paperHeightEdit->text();
    settings.PaperUnit = paperUnitList->currentText();
    settings.Fill = fitList->currentIndex() == 1;
    settings.Margin = marginEdit->text();
    settings.MarginUnit = marginUnitList->currentText();
    settings.AcceptGrey = greyCheckBox->isChecked();
    settings.ColourProfiles = profilesCheckBox->isChecked();
    settings.Strip = stripCheckBox->isChecked();
    settings.PdfA = pdfACheckBox->isChecked();
    settings.Title = titleEdit->text();
    settings.Author = authorEdit->text();
    settings.Subject = subjectEdit->text();
    settings.Keywords = keywordsEdit->text();
    settings.Date = TExportSettings::TDate(creationDateList->currentIndex());
    settings.DateText = creationDateEdit->text();
    return settings;
}

bool TExportOptionsBox::Valid() const {
    // Update keeps the verdict in the button's state, and no other copy of it exists. Qt also
    // reports a button as disabled while its dialog is, so this is false then whatever the fields
    // hold.
    return okButton->isEnabled();
}

void TExportOptionsBox::Update() {
    if (updating) {
        return;
    }
    // Works from a fresh reading of all the fields, so it does not matter which of them sent the
    // signal.
    const TExportSettings settings = Settings();
    const bool paper = settings.PageSize == TExportSettings::TPageSize::Paper;
    // The sides and the unit can be edited only for a custom paper; a named one brings its own
    // size.
    const bool custom = paper && !IsNamedPaper(settings.Paper);
    dpiEdit->setEnabled(settings.PageSize == TExportSettings::TPageSize::Dpi);
    paperList->setEnabled(paper);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{paperWidthEdit, paperHeightEdit, paperUnitList}) {
        widget->setEnabled(custom);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{fitList, marginEdit, marginUnitList}) {
        widget->setEnabled(paper);
    }
    creationDateEdit->setEnabled(settings.Date == TExportSettings::TDate::Given);
    TPdfOptions options;
    QString problem;
    // This is the same conversion that loading uses for its last check, so settings accepted with
    // OK are not refused for their values when they are read again.
    const bool valid = ExportPdfOptions(settings, options, problem);
    problemLabel->setText(problem);
    // The label is hidden, not just emptied, so it takes no room in the layout while there is no
    // problem.
    problemLabel->setVisible(!valid);
    okButton->setEnabled(valid);
}
