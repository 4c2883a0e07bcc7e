// tst_ExportOptions.cpp - the export's page options: the dialog and what each control gives
// the writer, the kept settings and the status bar, upright previews, options reaching the
// document, and plkw --export with its exit statuses.
#include "ImageOrientation.h"
#include "export/ExportCommand.h"
#include "export/ExportOptions.h"
#include "window/MainWindow.h"

#include "WindowParts.h"
#include "window/PictureLoader.h"

#include "app/Application.h"
#include "window/About.h"

#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// One call of the error box, as the replacement set in init() records it. Tests check that the
// list of these is empty after a success, or holds exactly one entry after a failure.
struct TRecordedError {
    QString caption;
    QString text;
};

// A JPEG file of `size` in `colour`, its top-left 4 x 4 pixels red, with an EXIF block
// giving `orientation` (none for 0; a value outside 1..8 is written as it is).
QByteArray MarkedJpeg(QSize size, QColor colour, int orientation, bool grey = false) {
    // The grey format makes the file a one-component JPEG, which is what the greyscale tests
    // depend on; RGB32 gives a colour one. A grey picture cannot hold red, so its mark is black.
    QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(colour);
    // The picture must be at least 4 x 4 pixels, since the loop writes the corner without looking
    // at the size. JPEG is lossy, so a test that reads the mark back has to allow some deviation,
    // as markAt() does in the preview test.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.setPixelColor(x, y, grey ? QColor(Qt::black) : QColor(Qt::red));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    // Without an orientation the encoder's output is returned as it is, so 0 means a file with no
    // EXIF block and not one whose Orientation is 0.
    if (orientation == 0) {
        return bytes;
    }
    // APP1: "Exif\0\0", a big-endian TIFF header, IFD0 with one entry: Orientation (0x0112),
    // SHORT, count 1, the value in the entry's first two bytes; no next IFD.
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
    // The lengths are given for these literals because they contain zero bytes; without a length
    // the array would end at the first one.
    exif += QByteArray("\0\x01", 2);
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    // The value is written high byte first, to match the big-endian header. 6 becomes 00 06, and
    // 0x100 becomes 01 00, which reads as 256; a reader that took just the low byte would see 0
    // there.
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);
    // A JPEG segment's length counts its own two bytes but not the two marker bytes. The block is
    // 14 + 2 + 8 + 2 + 2 + 4 = 32 bytes long, so the length written is 34.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    // The first two bytes are the start-of-image marker, which has to stay first. The EXIF segment
    // goes straight after it, ahead of the segments the encoder wrote.
    return bytes.left(2) + segment + bytes.mid(2);
}

// Replaces whatever the file held; the file is closed, and so fully written, on return. A failed
// check here is recorded as a test failure but returns from this helper alone, so the caller goes
// on with its next line.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What poppler's pdfinfo says of a document: "Key: value" lines, the first page's.
QMap<QString, QString> PdfInfo(const QString& path) {
    QProcess pdfinfo;
    // With this option pdfinfo prints dates in ISO 8601 form, such as 2026-12-15T10:30:00, which
    // the expected values can spell out regardless of the locale.
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), path});
    QMap<QString, QString> info;
    // waitForFinished() is false as well when the program could not be started. The map then holds
    // nothing but the key "error", so a caller looking up "Pages" gets an empty string and its
    // comparison fails.
    if (!pdfinfo.waitForFinished() || pdfinfo.exitCode() != 0) {
        info.insert(QStringLiteral("error"), QStringLiteral("pdfinfo failed"));
        return info;
    }
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n')) {
        // The line is cut at its first colon, so a value with colons of its own, such as a time,
        // stays whole. Lines without a colon, or starting with one, are skipped.
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0) {
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
    }
    return info;
}

// True only when qpdf ran to its end and returned 0. It has a separate non-zero status for
// warnings, so a document that merely draws a warning fails too. The exit status is looked at
// first because the exit code means nothing after a crash.
bool QpdfChecks(const QString& path) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return qpdf.waitForFinished() && qpdf.exitStatus() == QProcess::NormalExit &&
           qpdf.exitCode() == 0;
}

// Captures what is written to standard error (file descriptor 2) while it lives.
class TStderrCapture {
  public:
    // Works on the descriptor and not on the stream, so it catches stdio and direct writes alike.
    // Text buffered before the capture is flushed to its old destination first. `saved` keeps that
    // destination; after dup2() descriptor 2 is the file, and closing the stream gives up just the
    // stream's own descriptor.
    explicit TStderrCapture(const QString& path) : path(path) {
        std::fflush(stderr);
        saved = dup(2);
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~TStderrCapture() { Restore(); }
    // Ends the capture before reading, because text still in the buffer reaches the file when
    // Restore() flushes it. Whatever is written to standard error afterwards is no longer
    // captured. An unreadable file gives "<missing>", which a comparison shows as different from
    // empty output.
    QByteArray Text() {
        Restore();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

  private:
    // The flush must come before dup2(), or buffered text would go to the real standard error
    // instead of the file. Setting `saved` to -1 makes a second call do nothing, which is the case
    // when the destructor runs after Text().
    void Restore() {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
    }
    QString path;
    // A duplicate of the original standard error while the capture is on, and -1 once that has
    // been put back.
    int saved = -1;
};

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the test of the same name. init() and cleanup() run around each row, so `dir`, `errors` and the
// kept settings start afresh every time and no test can depend on what another one left behind.
class tst_ExportOptions : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void EachControlSetsItsOption();
    void InvalidValuesAreRefused_data();
    void InvalidValuesAreRefused();
    void RulesBetweenTheOptions_data();
    void RulesBetweenTheOptions();
    void DefaultsResetEveryControl();
    void EveryControlIsReachableAndNamed();
    void SettingsAreKeptBetweenRuns();
    void EachBadKeptValueIsLeftOutAlone_data();
    void EachBadKeptValueIsLeftOutAlone();
    void OptionsReachTheDocument();
    void DialogFitsTheScreen();
    void ReadJpegOrientation_data();
    void ReadJpegOrientation();
    void UprightPictureFollowsExif_data();
    void UprightPictureFollowsExif();
    void PreviewsStandUprightWithTheOption();
    void ExportCommandWritesThePdf();
    void ExportCommandSaveCancelled();
    void ExportCommandFailures_data();
    void ExportCommandFailures();
    void ExportCommandPrintsWarnings();
    void ExportCommandCancelInItsProgressWindow();
    void ExportCommandWithoutNames();
    void ExportCommandTakesGreyPicturesWithTheOption_data();
    void ExportCommandTakesGreyPicturesWithTheOption();

  private:
    // The full path of a name in the current row's folder. It does not create anything. The name
    // is read as Latin-1, so it should be plain ASCII.
    QString Path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<TMainWindow> NewWindow();
    // The row's own folder, made in init() and deleted with its contents in cleanup(). It holds
    // the pictures, the written documents and the configuration folder.
    std::unique_ptr<QTemporaryDir> dir;
    // What the error box would have shown, in order; emptied by init().
    QList<TRecordedError> errors;
};

// Gives the row a new folder, points the user's settings into it and replaces the error box with a
// recorder. A real box would wait for somebody to close it and the test would hang.
void tst_ExportOptions::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The kept settings live in this test's own configuration folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->filePath("config"));
    errors.clear();
    TApplication::Instance()->ShowErrorBox = [this](const QString& caption, const QString& text) {
        errors.append({caption, text});
    };
}

// Runs after the test function has returned, so the windows and dialogs it held as locals are
// destroyed by now.
void tst_ExportOptions::cleanup() {
    // NewWindow() set this global pointer to a box made for a window that no longer exists.
    AboutBox = nullptr;
    dir.reset();
    // The check is repeated while events are processed, so widgets that are deleted from the event
    // loop have time to go. A top-level widget that stays open fails the row.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

// Makes the main window together with its About box and shows it; the caller owns the window. It
// waits for the window to be exposed because tests send keys to it and ask whether its parts are
// visible. QVERIFY cannot be used in a function that returns a value, so a window that is not
// exposed in time gives a warning and is returned all the same.
std::unique_ptr<TMainWindow> tst_ExportOptions::NewWindow() {
    auto form = std::make_unique<TMainWindow>();
    AboutBox = new TAboutBox(form.get());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qWarning("window not exposed");
    }
    return form;
}

// Each control, changed alone from the defaults, changes exactly its field of the writer's
// options (texts as UTF-8, lengths in points).
void tst_ExportOptions::EachControlSetsItsOption() {
    // One control, or a group that has to be set together: what is done to the dialog, and the
    // same change made directly to the writer's options.
    struct TCase {
        const char* name;
        std::function<void(TExportOptionsBox&)> change;
        std::function<void(TPdfOptions&)> expect; // applied to the default options
    };
    // The `change` functions use the dialog's own widgets, so the path tested runs from the widget
    // through Settings() and ExportPdfOptions() to the field of TPdfOptions.
    const TCase cases[] = {
        {"upright", [](auto& box) { box.uprightCheckBox->setChecked(true); },
         [](TPdfOptions& o) { o.AutoOrient = true; }},
        {"own resolution", [](auto& box) { box.pageSizeList->setCurrentIndex(1); },
         [](TPdfOptions& o) { o.PageSize = TPageSize::Resolution; }},
        {"dpi",
         [](auto& box) {
             // The indexes of this list are 0 for pixels, 1 for the picture's own resolution, 2
             // for dpi and 3 for paper. RulesBetweenTheOptions() casts the same numbers to
             // TExportSettings::TPageSize, so the list and the enumeration must keep the same
             // order.
             box.pageSizeList->setCurrentIndex(2);
             box.dpiEdit->setText(QStringLiteral("150"));
         },
         [](TPdfOptions& o) {
             o.PageSize = TPageSize::Dpi;
             o.Dpi = 150;
         }},
        {"A4",
         [](auto& box) {
             box.pageSizeList->setCurrentIndex(3);
             box.paperList->setCurrentText(QStringLiteral("A4"));
         },
         [](TPdfOptions& o) {
             o.PageSize = TPageSize::Paper;
             // A4 is 210 x 297 mm. At 72 points and 25.4 mm to the inch that is about 595.276 x
             // 841.890 points.
             o.PaperWidth = 210 * 72 / 25.4;
             o.PaperHeight = 297 * 72 / 25.4;
         }},
        {"Legal",
         [](auto& box) {
             box.pageSizeList->setCurrentIndex(3);
             box.paperList->setCurrentText(QStringLiteral("Legal"));
         },
         [](TPdfOptions& o) {
             o.PageSize = TPageSize::Paper;
             // Legal is 8.5 x 14 inches, and 8.5 * 72 = 612 and 14 * 72 = 1008.
             o.PaperWidth = 612;
             o.PaperHeight = 1008;
         }},
        {"custom paper, fill, margin",
         [](auto& box) {
             box.pageSizeList->setCurrentIndex(3);
             box.paperList->setCurrentText(QStringLiteral("Custom"));
             box.paperWidthEdit->setText(QStringLiteral("4"));
             box.paperHeightEdit->setText(QStringLiteral("6"));
             box.paperUnitList->setCurrentText(QStringLiteral("in"));
             box.fitList->setCurrentIndex(1);
             box.marginEdit->setText(QStringLiteral("1"));
             box.marginUnitList->setCurrentText(QStringLiteral("cm"));
         },
         [](TPdfOptions& o) {
             o.PageSize = TPageSize::Paper;
             // The paper and the margin have separate units: 4 x 6 inches is 288 x 432 points,
             // while the margin of 1 cm is 72 / 2.54, about 28.35 points.
             o.PaperWidth = 288;
             o.PaperHeight = 432;
             o.Fit = TFit::Fill;
             o.Margin = 72 / 2.54;
         }},
        {"greyscale", [](auto& box) { box.greyCheckBox->setChecked(true); },
         [](TPdfOptions& o) { o.AcceptGrey = true; }},
        {"profiles", [](auto& box) { box.profilesCheckBox->setChecked(true); },
         [](TPdfOptions& o) { o.ColourProfiles = true; }},
        {"strip", [](auto& box) { box.stripCheckBox->setChecked(true); },
         [](TPdfOptions& o) { o.Strip = true; }},
        {"PDF/A", [](auto& box) { box.pdfACheckBox->setChecked(true); },
         [](TPdfOptions& o) { o.PdfA = true; }},
        {"title", [](auto& box) { box.titleEdit->setText(QStringLiteral("Caf\u00e9 scans")); },
         [](TPdfOptions& o) { o.Title = "Caf\xc3\xa9 scans"; }},
        {"author", [](auto& box) { box.authorEdit->setText(QStringLiteral("Ann")); },
         [](TPdfOptions& o) { o.Author = "Ann"; }},
        {"subject", [](auto& box) { box.subjectEdit->setText(QStringLiteral("Trip")); },
         [](TPdfOptions& o) { o.Subject = "Trip"; }},
        {"keywords", [](auto& box) { box.keywordsEdit->setText(QStringLiteral("a, b")); },
         [](TPdfOptions& o) { o.Keywords = "a, b"; }},
        {"date from EXIF", [](auto& box) { box.creationDateList->setCurrentIndex(1); },
         [](TPdfOptions& o) { o.DateFromExif = true; }},
        {"given date",
         [](auto& box) {
             box.creationDateList->setCurrentIndex(2);
             box.creationDateEdit->setText(QStringLiteral("2026-12-15 10:30"));
         },
         [](TPdfOptions& o) { o.CreationDate = "2026-12-15 10:30"; }},
    };
    for (const TCase& c : cases) {
        // A new dialog for each case, so that a change made by one case cannot show up in the
        // next. The settings are read through the box and turned into options that start from
        // their defaults, as `expected` does; a control that touched a second field would
        // therefore be noticed.
        TExportOptionsBox box;
        c.change(box);
        QVERIFY2(box.Valid(), c.name);
        TPdfOptions options;
        QString problem;
        QVERIFY2(ExportPdfOptions(box.Settings(), options, problem), c.name);
        TPdfOptions expected;
        c.expect(expected);
        QCOMPARE(options.AutoOrient, expected.AutoOrient);
        QCOMPARE(options.PageSize, expected.PageSize);
        QCOMPARE(options.Dpi, expected.Dpi);
        // Lengths converted from millimetres or centimetres are not exact in binary, so they are
        // compared within a tiny tolerance. The case's name is given because the failed expression
        // alone would not say which case it was.
        QVERIFY2(qAbs(options.PaperWidth - expected.PaperWidth) < 1e-9, c.name);
        QVERIFY2(qAbs(options.PaperHeight - expected.PaperHeight) < 1e-9, c.name);
        QCOMPARE(options.Fit, expected.Fit);
        QVERIFY2(qAbs(options.Margin - expected.Margin) < 1e-9, c.name);
        QCOMPARE(options.AcceptGrey, expected.AcceptGrey);
        QCOMPARE(options.ColourProfiles, expected.ColourProfiles);
        QCOMPARE(options.Strip, expected.Strip);
        QCOMPARE(options.PdfA, expected.PdfA);
        QCOMPARE(options.Title, expected.Title);
        QCOMPARE(options.Author, expected.Author);
        QCOMPARE(options.Subject, expected.Subject);
        QCOMPARE(options.Keywords, expected.Keywords);
        QCOMPARE(options.CreationDate, expected.CreationDate);
        QCOMPARE(options.DateFromExif, expected.DateFromExif);
    }
}

// A value in use that the core's parsers refuse turns OK off and says why; the same value
// where it is not in use (another page size, no given date) does not count.
void tst_ExportOptions::InvalidValuesAreRefused_data() {
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("field"); // dpiEdit, paperWidthEdit, marginEdit, creationDateEdit
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // There are two messages for one field: this one for text that is not a plain number, the next
    // for a number outside the limits. "many" and "0,5 ppi" get the first, "0" and "1000001" the
    // second.
    const QString dpi = QStringLiteral("Resolution: a number of dots per inch from 1 to 1000000");
    const QString dpiRange =
        QStringLiteral("Resolution: the resolution must be from 1 to 1000000 dots per inch");
    // Likewise for paper: this message is for text that is not a number, and an exponent counts as
    // such, so "1e2" is refused although it would mean 100. The rows "0" and "5081" are numbers
    // and get the message for the limit they break. The unit is the default mm, and 200 inches are
    // 5080 mm, so 5081 is just too much.
    const QString paper =
        QStringLiteral("Paper: width and height must be numbers from 3 points to 200 inches");
    const QString date =
        QStringLiteral("Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS");
    QTest::newRow("dpi empty") << 2 << "A4"
                               << "dpiEdit"
                               << "" << dpi;
    QTest::newRow("dpi zero") << 2 << "A4"
                              << "dpiEdit"
                              << "0" << dpiRange;
    QTest::newRow("dpi words") << 2 << "A4"
                               << "dpiEdit"
                               << "many" << dpi;
    QTest::newRow("dpi too large") << 2 << "A4"
                                   << "dpiEdit"
                                   << "1000001" << dpiRange;
    QTest::newRow("dpi with another unit") << 2 << "A4"
                                           << "dpiEdit"
                                           << "0,5 ppi" << dpi;
    QTest::newRow("custom width zero")
        << 3 << "Custom"
        << "paperWidthEdit"
        << "0" << QStringLiteral("Paper: the paper's sides must be at least 3 points");
    QTest::newRow("custom width above 200 inches")
        << 3 << "Custom"
        << "paperWidthEdit"
        << "5081" << QStringLiteral("Paper: the paper's sides must be at most 200 inches");
    QTest::newRow("custom width words") << 3 << "Custom"
                                        << "paperWidthEdit"
                                        << "wide" << paper;
    QTest::newRow("custom width with an exponent") << 3 << "Custom"
                                                   << "paperWidthEdit"
                                                   << "1e2" << paper;
    QTest::newRow("margin negative") << 3 << "A4"
                                     << "marginEdit"
                                     << "-1" << QStringLiteral("Margin: a number of 0 or more");
    // The margin is taken off both sides. A5 is 148 mm wide, so 74 mm leaves nothing, and 73,9 mm
    // leaves 0.2 mm, which is about 0.57 points and still less than one. The decimal comma is read
    // as a decimal mark; otherwise the second row would get the message about a number.
    const QString margin =
        QStringLiteral("Margin: the margin leaves less than 1 point for the picture");
    QTest::newRow("margin half the paper") << 3 << "A5"
                                           << "marginEdit"
                                           << "74" << margin;
    QTest::newRow("margin leaving less than a point") << 3 << "A5"
                                                      << "marginEdit"
                                                      << "73,9" << margin;
    QTest::newRow("date in words") << 0 << "A4"
                                   << "creationDateEdit"
                                   << "yesterday" << date;
    QTest::newRow("date out of range") << 0 << "A4"
                                       << "creationDateEdit"
                                       << "2026-13-01" << date;
}

void tst_ExportOptions::InvalidValuesAreRefused() {
    QFETCH(int, pageSize);
    QFETCH(QString, paper);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    TExportOptionsBox box;
    // The dialog has to be shown, because isVisible() is false for a label in a hidden window,
    // whatever the label's own state.
    box.show();
    box.pageSizeList->setCurrentIndex(pageSize);
    box.paperList->setCurrentText(paper);
    // The date field counts when the date is a given one, which is the third entry of the list.
    // For the other fields the page size set above puts them in use.
    if (field == "creationDateEdit") {
        box.creationDateList->setCurrentIndex(2);
    }
    // The row's `field` is the widget's object name, so renaming a widget in the dialog breaks
    // this lookup.
    auto* edit = box.findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    QVERIFY(edit->isEnabled());
    // The text is entered by key presses, so the dialog reacts as it does to a user. Delete
    // removes the selected old text first; for the row with an empty text that is all that
    // happens.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // The validity, the OK button, the message and its visibility have to agree, because the user
    // sees them together.
    QVERIFY(!box.Valid());
    QVERIFY(!box.okButton->isEnabled());
    QCOMPARE(box.problemLabel->text(), problem);
    QVERIFY(box.problemLabel->isVisible());
    TPdfOptions options;
    // A marker that shows whether a refused conversion leaves the caller's options as they were.
    options.Title = "unchanged";
    QString said;
    QVERIFY(!ExportPdfOptions(box.Settings(), options, said));
    QCOMPARE(said, problem);
    QCOMPARE(options.Title, std::string("unchanged"));

    // Not in use, the value does not count.
    if (field == "creationDateEdit") {
        // The bad text is still in its field here; what changes is the choice that made the dialog
        // look at it.
        box.creationDateList->setCurrentIndex(0);
    } else {
        box.pageSizeList->setCurrentIndex(0);
    }
    QVERIFY(box.Valid());
    QVERIFY(!box.problemLabel->isVisible());
}

// The rules between the options, at their limits and just past them: what the dialog says,
// and what loading says of the same values kept.
void tst_ExportOptions::RulesBetweenTheOptions_data() {
    QTest::addColumn<int>("pageSize"); // 2: dpi, 3: paper
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("width"); // with height and unit; empty: the defaults
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("margin"); // and its unit
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("keptProblem"); // what loading says when the values are kept
    const QString leaves = QStringLiteral("the margin leaves less than 1 point for the picture");
    const QString small = QStringLiteral("Paper: the paper's sides must be at least 3 points");
    const QString large = QStringLiteral("Paper: the paper's sides must be at most 200 inches");
    // These pieces begin with the closing quote, because a message about a kept value is put
    // together as the key, the quoted value and then the reason: "PaperWidth: '2,9 pt" +
    // sideSmall.
    const QString side = QStringLiteral("' is not a length from 3 points to 200 inches");
    const QString sideSmall = QStringLiteral("': the paper's sides must be at least 3 points");
    const QString sideLarge = QStringLiteral("': the paper's sides must be at most 200 inches");
    const QString numbers =
        QStringLiteral("Paper: width and height must be numbers from 3 points to 200 inches");
    const QString range = QStringLiteral("the resolution must be from 1 to 1000000 dots per inch");
    const QString dpi = QStringLiteral("Resolution: ") + range;
    const QString dpiKept = QStringLiteral("': ") + range;
    const QString dpiForm =
        QStringLiteral("Resolution: a number of dots per inch from 1 to 1000000");
    const QString dpiFormKept =
        QStringLiteral("' is not a number of dots per inch from 1 to 1000000");
    // An empty `dpi` or `width` leaves the default in place, and `width` decides for `height` and
    // `unit` too. An empty `problem` means that the dialog accepts the values, and an empty
    // `keptProblem` that they are loaded again without a word.
    struct TCase {
        const char* name;
        int pageSize;
        const char* dpi;
        const char* paper;
        const char* width;
        const char* height;
        const char* unit;
        const char* margin;
        QString problem;
        QString keptProblem;
    };
    // On paper 100 pt wide, a margin of 49,5 pt on both sides leaves exactly 1 pt and is accepted,
    // while 49,6 pt leaves 0.8 and is not. The lower limit of a side is 3 pt, and 1,0583 mm is
    // about 2.9999 pt, just short of it. The upper limit is 200 inches, which is 5080 mm, 508 cm
    // or 14400 pt; these are accepted in each unit, so converting them must not push them over the
    // limit.
    const TCase cases[] = {
        {"margin leaving exactly a point", 3, "", "Custom", "100", "300", "pt", "49,5 pt", "", ""},
        {"margin leaving less than a point", 3, "", "Custom", "100", "300", "pt", "49,6 pt",
         "Margin: " + leaves, "Margin: '49,6 pt': " + leaves},
        {"margin of half A5", 3, "", "A5", "", "", "", "74 mm", "Margin: " + leaves,
         "Margin: '74 mm': " + leaves},
        {"smallest paper, margin leaving a point", 3, "", "Custom", "3", "3", "pt", "1 pt", "", ""},
        {"paper below 3 points", 3, "", "Custom", "2,9", "100", "pt", "0 mm", small,
         "PaperWidth: '2,9 pt" + sideSmall},
        {"paper of exactly 3 points", 3, "", "Custom", "100", "3", "pt", "0 mm", "", ""},
        {"paper of 2,99 points", 3, "", "Custom", "100", " 2,99 ", "pt", "0 mm", small,
         "PaperHeight: '2,99 pt" + sideSmall},
        {"paper of no width", 3, "", "Custom", "0", "10", "cm", "0 mm", small,
         "PaperWidth: '0 cm" + sideSmall},
        {"paper just below 3 points in mm", 3, "", "Custom", "1,0583", "10", "mm", "0 mm", small,
         "PaperWidth: '1,0583 mm" + sideSmall},
        {"paper of exactly 200 inches", 3, "", "Custom", "200", "200", "in", "0 mm", "", ""},
        {"paper of exactly 200 inches in mm", 3, "", "Custom", "5080", "3", "mm", "0 mm", "", ""},
        {"paper of exactly 200 inches in cm", 3, "", "Custom", "508,0", "10", "cm", "1 cm", "", ""},
        {"paper of exactly 200 inches in pt", 3, "", "Custom", "14400", "14400", "pt", "0 mm", "",
         ""},
        {"paper above 200 inches", 3, "", "Custom", "100", "14400,1", "pt", "0 mm", large,
         "PaperHeight: '14400,1 pt" + sideLarge},
        {"paper above 200 inches in mm", 3, "", "Custom", "5080,01", "10", "mm", "0 mm", large,
         "PaperWidth: '5080,01 mm" + sideLarge},
        {"paper side not a number", 3, "", "Custom", "wide", "10", "cm", "0 mm", numbers,
         "PaperWidth: 'wide" + side},
        {"dpi of 1", 2, "1", "A4", "", "", "", "0 mm", "", ""},
        {"dpi of 1000000", 2, "1000000", "A4", "", "", "", "0 mm", "", ""},
        {"dpi above 1000000", 2, "1000000,5", "A4", "", "", "", "0 mm", dpi,
         "Dpi: '1000000,5" + dpiKept},
        {"dpi below 1", 2, "0,99", "A4", "", "", "", "0 mm", dpi, "Dpi: '0,99" + dpiKept},
        {"dpi of 0", 2, "0", "A4", "", "", "", "0 mm", dpi, "Dpi: '0" + dpiKept},
        {"dpi not a number", 2, "5e2", "A4", "", "", "", "0 mm", dpiForm,
         "Dpi: '5e2" + dpiFormKept},
    };
    for (const TCase& c : cases) {
        QTest::newRow(c.name) << c.pageSize << QString::fromLatin1(c.dpi)
                              << QString::fromLatin1(c.paper) << QString::fromLatin1(c.width)
                              << QString::fromLatin1(c.height) << QString::fromLatin1(c.unit)
                              << QString::fromLatin1(c.margin) << c.problem << c.keptProblem;
    }
}

void tst_ExportOptions::RulesBetweenTheOptions() {
    QFETCH(int, pageSize);
    QFETCH(QString, dpi);
    QFETCH(QString, paper);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, unit);
    QFETCH(QString, margin);
    QFETCH(QString, problem);
    QFETCH(QString, keptProblem);
    TExportSettings settings;
    // The number is cast straight to the enumeration, so 2 has to be dpi and 3 paper there as
    // well.
    settings.PageSize = TExportSettings::TPageSize(pageSize);
    if (!dpi.isEmpty()) {
        settings.Dpi = dpi;
    }
    settings.Paper = paper;
    if (!width.isEmpty()) {
        settings.PaperWidth = width;
        settings.PaperHeight = height;
        settings.PaperUnit = unit;
    }
    // The row gives the margin as a value and its unit with one blank between: "49,5 pt" becomes
    // "49,5" and "pt".
    settings.Margin = margin.section(u' ', 0, 0);
    settings.MarginUnit = margin.section(u' ', 1, 1);

    TExportOptionsBox box;
    box.SetSettings(settings);
    // The dialog gives back the same texts it was given, also when they break a rule or have
    // blanks around them, as " 2,99 " does. It must not tidy or round what was typed.
    QCOMPARE(box.Settings(), settings);
    QCOMPARE(box.Valid(), problem.isEmpty());
    QCOMPARE(box.problemLabel->text(), problem);
    TPdfOptions options;
    QString said;
    // The conversion without a dialog reaches the same verdict, in the same words, and leaves the
    // message empty when nothing is wrong. The command-line export has no options dialog to stop
    // bad values earlier.
    QCOMPARE(ExportPdfOptions(settings, options, said), problem.isEmpty());
    QCOMPARE(said, problem);

    // Kept, a value that breaks a rule is left out alone, with the same reason.
    SaveExportSettings(settings);
    // The list starts with an entry of its own, so the comparison also shows that loading replaces
    // the list's contents and does not add to them.
    QStringList problems{QStringLiteral("left over")};
    const TExportSettings loaded = LoadExportSettings(&problems);
    QCOMPARE(problems, keptProblem.isEmpty() ? QStringList{} : QStringList{keptProblem});
    if (keptProblem.isEmpty()) {
        QCOMPARE(loaded, settings);
    } else if (keptProblem.startsWith(QStringLiteral("Margin"))) {
        TExportSettings withoutMargin = settings;
        withoutMargin.Margin = TExportSettings{}.Margin;
        withoutMargin.MarginUnit = TExportSettings{}.MarginUnit;
        QCOMPARE(loaded, withoutMargin);
    }
}

// Moves options away from their defaults through SetSettings(), then presses the Defaults button
// and expects settings equal to a new TExportSettings. The first comparison, before the button,
// shows that the changes really arrived in the dialog.
void tst_ExportOptions::DefaultsResetEveryControl() {
    TExportOptionsBox box;
    TExportSettings changed;
    changed.Upright = true;
    changed.PageSize = TExportSettings::TPageSize::Paper;
    changed.Paper = QStringLiteral("Custom");
    changed.PaperWidth = QStringLiteral("10");
    changed.PaperHeight = QStringLiteral("15");
    changed.PaperUnit = QStringLiteral("cm");
    changed.Fill = true;
    changed.Margin = QStringLiteral("5");
    changed.AcceptGrey = true;
    changed.ColourProfiles = true;
    changed.Title = QStringLiteral("T");
    changed.Author = QStringLiteral("A");
    changed.Subject = QStringLiteral("S");
    changed.Keywords = QStringLiteral("K");
    changed.Date = TExportSettings::TDate::Given;
    changed.DateText = QStringLiteral("2020-01-02");
    box.SetSettings(changed);
    QCOMPARE(box.Settings(), changed);
    // The page size is Paper at this point. The button has to clear this text too: the settings
    // compared below contain the resolution, and the default page size does not use it, so the box
    // being valid would not reveal a leftover.
    box.dpiEdit->setText(QStringLiteral("bad")); // not in use: still valid
    QTest::mouseClick(box.defaultsButton, Qt::LeftButton);
    QCOMPARE(box.Settings(), TExportSettings{});
    QVERIFY(box.Valid());
    // An empty summary is what keeps the status bar free of a page options label.
    QCOMPARE(PageOptionsSummary(box.Settings()), QString());
    // The defaults are the plain document.
    TPdfOptions options;
    QString problem;
    QVERIFY(ExportPdfOptions(box.Settings(), options, problem));
    QCOMPARE(options.PageSize, TPageSize::Pixels);
    QVERIFY(!options.AutoOrient && !options.AcceptGrey && !options.ColourProfiles);
    QVERIFY(options.Title.empty() && options.CreationDate.empty() && !options.DateFromExif);
}

// Every control of the dialog has a name for assistive technology and takes the focus
// with Tab; every labelled control has its label as buddy.
void tst_ExportOptions::EveryControlIsReachableAndNamed() {
    TExportOptionsBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    int controls = 0;
    // findChildren() goes through all levels, so controls inside the scroll area and the button
    // box are met as well. The filter picks out the kinds of widget a user operates.
    for (QWidget* widget : box.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) == nullptr &&
            qobject_cast<QComboBox*>(widget) == nullptr &&
            qobject_cast<QCheckBox*>(widget) == nullptr &&
            qobject_cast<QPushButton*>(widget) == nullptr) {
            continue;
        }
        ++controls;
        // This asks for the name a screen reader would get, which can come from the widget's
        // accessible name, its own text or its label. The object name in the failure message tells
        // which control lacks one.
        QVERIFY2(!QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty(),
                 qPrintable(widget->objectName()));
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->objectName()));
    }
    QCOMPARE(controls, 23); // 20 inputs, then OK, Cancel and Defaults
    // Alt and a caption's underlined letter reach each control: one letter, one control.
    QStringList captions;
    // The letter of a label is of use only with a buddy, since that is the widget which gets the
    // focus. Buttons and check boxes carry their own letter, so their texts are added without that
    // check.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text().contains(u'&')) {
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            captions.append(label->text());
        }
    }
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        captions.append(button->text());
    }
    QSet<QChar> letters;
    for (const QString& caption : captions) {
        const qsizetype amp = caption.indexOf(u'&');
        if (amp >= 0 && amp + 1 < caption.size()) {
            // Alt with a letter does not tell capitals from small letters, so both count as the
            // same one here.
            const QChar letter = caption[amp + 1].toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters.insert(letter);
        }
    }
    // The fixed number notices a caption that has lost its letter, which the check for duplicates
    // would let pass. Together with the count of 23 controls it has to be updated when the dialog
    // gets or loses one.
    QCOMPARE(letters.size(), 17);
}

// The choices confirmed in the dialog are kept in the configuration folder; a new window
// (a new run) starts with them and names them in the status bar.
void tst_ExportOptions::SettingsAreKeptBetweenRuns() {
    // init() has moved the user's settings into the row's folder, so this also shows that the test
    // does not touch the real configuration.
    QCOMPARE(ExportSettingsPath(), dir->filePath("config/pagelark/plkw.conf"));
    auto form = NewWindow();
    TWindowParts ui = FindParts(form.get());
    auto* label = form->findChild<QLabel*>(QStringLiteral("pageOptionsLabel"));
    QVERIFY(label != nullptr);
    QVERIFY(!label->isVisible());
    QCOMPARE(form->ExportSettings(), TExportSettings{});

    // Ctrl+E opens the dialog with the window's options; OK keeps the new ones.
    int shown = 0;
    // Stands in for running the dialog: the function works the controls as a user would, and
    // returns true for OK or false for Cancel. `shown` counts the openings, so that a key press
    // that does nothing, or opens it twice, is noticed.
    form->Outside.RunOptionsBox = [&shown](TExportOptionsBox& box) {
        ++shown;
        // QCOMPARE returns without a value when it fails, which does not compile in a function
        // returning bool; hence the small function around it.
        [&box] { QCOMPARE(box.Settings(), TExportSettings{}); }();
        box.uprightCheckBox->setChecked(true);
        box.pageSizeList->setCurrentIndex(3);
        box.paperList->setCurrentText(QStringLiteral("A4"));
        box.fitList->setCurrentIndex(1);
        box.marginEdit->setText(QStringLiteral("10"));
        box.titleEdit->setText(QStringLiteral("Holiday"));
        box.stripCheckBox->setChecked(true);
        box.pdfACheckBox->setChecked(true);
        return true;
    };
    // The window's shortcuts work while it is the active one, so it is made active before the key
    // is sent.
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(shown, 1);
    const QString summary = QStringLiteral(
        "Page options: upright, A4, fill, margin 10 mm, no camera data, PDF/A-2b, title");
    QCOMPARE(label->text(), summary);
    QVERIFY(label->isVisible());
    // The file exists as soon as the dialog has been confirmed, while the window is still open;
    // the choices do not wait for the end of the run.
    QVERIFY(QFile::exists(dir->filePath("config/pagelark/plkw.conf")));
    const TExportSettings kept = form->ExportSettings();
    QVERIFY(kept.Strip);
    QVERIFY(kept.PdfA);

    // Cancel keeps what there was; so does the menu item, the same command.
    form->Outside.RunOptionsBox = [](TExportOptionsBox& box) {
        box.uprightCheckBox->setChecked(false);
        return false;
    };
    ui.exportOptionsAction->trigger();
    QCOMPARE(form->ExportSettings(), kept);

    // A new run.
    form.reset();
    form = NewWindow();
    ui = FindParts(form.get());
    QCOMPARE(form->ExportSettings(), kept);
    label = form->findChild<QLabel*>(QStringLiteral("pageOptionsLabel"));
    QCOMPARE(label->text(), summary);
    QVERIFY(label->isVisible());

    // Back to the defaults: the label goes.
    form->Outside.RunOptionsBox = [](TExportOptionsBox& box) {
        QTest::mouseClick(box.defaultsButton, Qt::LeftButton);
        return true;
    };
    // The default values are stored by OK like other choices. The window made after this one shows
    // that the file does not bring the old ones back.
    ui.exportOptionsAction->trigger();
    QCOMPARE(form->ExportSettings(), TExportSettings{});
    QVERIFY(!label->isVisible());
    form.reset();
    form = NewWindow();
    ui = FindParts(form.get());
    QCOMPARE(form->ExportSettings(), TExportSettings{});
}

namespace {

// Every option away from its default, each value valid; a decimal comma in the paper and
// the margin.
const QByteArray KeptEverything = "[ExportOptions]\n"
                                  "Upright=true\n"
                                  "PageSize=paper\n"
                                  "Dpi=72\n"
                                  "Paper=Custom\n"
                                  "PaperWidth=8,5\n"
                                  "PaperHeight=11\n"
                                  "PaperUnit=in\n"
                                  "Fit=fill\n"
                                  "Margin=0,5\n"
                                  "MarginUnit=cm\n"
                                  "AcceptGrey=true\n"
                                  "ColourProfiles=true\n"
                                  "Strip=true\n"
                                  "PdfA=true\n"
                                  "Title=Holiday\n"
                                  "Author=Ann\n"
                                  "Subject=Sea\n"
                                  "Keywords=sand\n"
                                  "Date=given\n"
                                  "DateText=2024-02-29 10:30\n";

// What loading KeptEverything has to give. The two must be changed together: a new option needs a
// line there and an assignment here. The resolution is kept as 72 although the page size is paper,
// since an option that is not in use is kept all the same.
TExportSettings EverythingKept() {
    TExportSettings settings;
    settings.Upright = true;
    settings.PageSize = TExportSettings::TPageSize::Paper;
    settings.Dpi = QStringLiteral("72");
    settings.Paper = QStringLiteral("Custom");
    settings.PaperWidth = QStringLiteral("8,5");
    settings.PaperHeight = QStringLiteral("11");
    settings.PaperUnit = QStringLiteral("in");
    settings.Fill = true;
    settings.Margin = QStringLiteral("0,5");
    settings.MarginUnit = QStringLiteral("cm");
    settings.AcceptGrey = true;
    settings.ColourProfiles = true;
    settings.Strip = true;
    settings.PdfA = true;
    settings.Title = QStringLiteral("Holiday");
    settings.Author = QStringLiteral("Ann");
    settings.Subject = QStringLiteral("Sea");
    settings.Keywords = QStringLiteral("sand");
    settings.Date = TExportSettings::TDate::Given;
    settings.DateText = QStringLiteral("2024-02-29 10:30");
    return settings;
}

// KeptEverything with each "Key=value" line of `changes` in place of its key's line.
QByteArray KeptWith(const QByteArray& changes) {
    QList<QByteArray> lines = KeptEverything.split('\n');
    for (const QByteArray& change : changes.split('\n')) {
        // The key is compared with its "=", so "Paper=" does not match the line "PaperWidth=8,5",
        // nor "Date=" the line "DateText=...". The order of the lines stays the same, and a change
        // whose key is not in the file has no effect.
        const QByteArray key = change.left(change.indexOf('=') + 1);
        for (QByteArray& line : lines) {
            if (line.startsWith(key)) {
                line = change;
            }
        }
    }
    return lines.join('\n');
}

} // namespace

using TChange = std::function<void(TExportSettings&)>;
// Makes the function type known to Qt's meta-type system, which the test table needs to store it
// in a column.
Q_DECLARE_METATYPE(TChange)

void tst_ExportOptions::EachBadKeptValueIsLeftOutAlone_data() {
    // `changes` are the lines to replace in the file, and `expected` makes the matching changes to
    // EverythingKept(). The rows name one message each, so a change must not cause a second
    // problem; some rows set another key as well for that reason.
    QTest::addColumn<QByteArray>("changes");
    QTest::addColumn<TChange>("expected");
    QTest::addColumn<QString>("problem");
    using TS = TExportSettings;
    // Static because the functions in the table use it after this function has returned, when the
    // test itself runs. It also lets them use it without a capture.
    static const TS defaults;
    QTest::newRow("Upright") << QByteArray("Upright=yes")
                             << TChange([](TS& s) { s.Upright = false; })
                             << "Upright: 'yes' is not true or false";
    QTest::newRow("PageSize") << QByteArray("PageSize=folio")
                              << TChange([](TS& s) { s.PageSize = TS::TPageSize::Pixels; })
                              << "PageSize: 'folio' is not pixels, resolution, dpi or paper";
    // The page size is set to dpi along with the bad value, so that the resolution is in use. The
    // good change of the page size has to be kept while the resolution falls back.
    QTest::newRow("Dpi exponent") << QByteArray("PageSize=dpi\nDpi=5e2") << TChange([](TS& s) {
        s.PageSize = TS::TPageSize::Dpi;
        s.Dpi = defaults.Dpi;
    }) << "Dpi: '5e2' is not a number of dots per inch from 1 to 1000000";
    QTest::newRow("Dpi zero") << QByteArray("PageSize=dpi\nDpi=0") << TChange([](TS& s) {
        s.PageSize = TS::TPageSize::Dpi;
        s.Dpi = defaults.Dpi;
    }) << "Dpi: '0': the resolution must be from 1 to 1000000 dots per inch";
    QTest::newRow("Paper") << QByteArray("Paper=B7") << TChange([](TS& s) { s.Paper = "A4"; })
                           << "Paper: 'B7' is not A3, A4, A5, Letter, Legal or Custom";
    // The width alone goes back to its default, which is meant in mm, so the row sets the unit to
    // mm as well. The height is then 11 mm, and a margin of 0,5 cm on both sides leaves 1 mm,
    // about 2.8 points, which is enough to cause no second message.
    QTest::newRow("PaperWidth two marks")
        << QByteArray("PaperWidth=8,,5\nPaperUnit=mm") << TChange([](TS& s) {
               s.PaperWidth = defaults.PaperWidth;
               s.PaperUnit = "mm";
           })
        << "PaperWidth: '8,,5' is not a length from 3 points to 200 inches";
    // 297 in does not fit: the paper goes back to the default one.
    QTest::newRow("PaperHeight over 200 in") << QByteArray("PaperHeight=201") << TChange([](TS& s) {
        s.PaperWidth = defaults.PaperWidth;
        s.PaperHeight = defaults.PaperHeight;
        s.PaperUnit = defaults.PaperUnit;
    }) << "PaperHeight: '201 in': the paper's sides must be at most 200 inches";
    // Without a usable unit the paper is read in mm, as 8,5 x 11 mm. The margin of 0,5 cm would
    // take 10 mm off a width of 8,5 mm and give a second message, so the row makes it 0,5 mm.
    QTest::newRow("PaperUnit") << QByteArray("PaperUnit=furlong\nMarginUnit=mm")
                               << TChange([](TS& s) {
                                      s.PaperUnit = "mm";
                                      s.MarginUnit = "mm";
                                  })
                               << "PaperUnit: 'furlong' is not mm, cm, in or pt";
    QTest::newRow("Fit") << QByteArray("Fit=stretch") << TChange([](TS& s) { s.Fill = false; })
                         << "Fit: 'stretch' is not whole or fill";
    QTest::newRow("Margin sign") << QByteArray("Margin=-1")
                                 << TChange([](TS& s) { s.Margin = defaults.Margin; })
                                 << "Margin: '-1' is not a number of 0 or more";
    // Two margins of 11 cm make 22 cm, and the paper is 8,5 inches or 21.59 cm wide. The value is
    // a valid length by itself; it is refused because of the paper, and its unit goes back with
    // it.
    QTest::newRow("Margin too wide") << QByteArray("Margin=11") << TChange([](TS& s) {
        s.Margin = defaults.Margin;
        s.MarginUnit = defaults.MarginUnit;
    }) << "Margin: '11 cm': the margin leaves less than 1 point for the picture";
    // The paper is 8,5 * 72 = 612 points wide, and two margins of 305,6 take 611.2 of them,
    // leaving 0.8.
    QTest::newRow("Margin leaving less than a point")
        << QByteArray("Margin=305,6\nMarginUnit=pt") << TChange([](TS& s) {
               s.Margin = defaults.Margin;
               s.MarginUnit = defaults.MarginUnit;
           })
        << "Margin: '305,6 pt': the margin leaves less than 1 point for the picture";
    QTest::newRow("MarginUnit") << QByteArray("MarginUnit=furlong")
                                << TChange([](TS& s) { s.MarginUnit = "mm"; })
                                << "MarginUnit: 'furlong' is not mm, cm, in or pt";
    QTest::newRow("AcceptGrey") << QByteArray("AcceptGrey=maybe")
                                << TChange([](TS& s) { s.AcceptGrey = false; })
                                << "AcceptGrey: 'maybe' is not true or false";
    QTest::newRow("ColourProfiles")
        << QByteArray("ColourProfiles=2") << TChange([](TS& s) { s.ColourProfiles = false; })
        << "ColourProfiles: '2' is not true or false";
    QTest::newRow("Strip") << QByteArray("Strip=on") << TChange([](TS& s) { s.Strip = false; })
                           << "Strip: 'on' is not true or false";
    QTest::newRow("PdfA") << QByteArray("PdfA=") << TChange([](TS& s) { s.PdfA = false; })
                          << "PdfA: '' is not true or false";
    // "1" and "0" are true and false too: beside the one bad value, they are read, unsaid.
    QTest::newRow("Strip=1 is on") << QByteArray("Strip=1\nAcceptGrey=maybe") << TChange([](TS& s) {
        s.Strip = true;
        s.AcceptGrey = false;
    }) << "AcceptGrey: 'maybe' is not true or false";
    QTest::newRow("PdfA=0 is off") << QByteArray("PdfA=0\nColourProfiles=2") << TChange([](TS& s) {
        s.PdfA = false;
        s.ColourProfiles = false;
    }) << "ColourProfiles: '2' is not true or false";
    QTest::newRow("Date") << QByteArray("Date=tomorrow")
                          << TChange([](TS& s) { s.Date = TS::TDate::None; })
                          << "Date: 'tomorrow' is not none, exif or given";
    // A given date needs a text that can be used, so a bad text sets the choice back to none too.
    // KeptEverything has 29 February 2024, a leap year; 2023 had no such day, although the form of
    // the text is right.
    QTest::newRow("DateText not a leap year")
        << QByteArray("DateText=2023-02-29 10:30") << TChange([](TS& s) {
               s.Date = TS::TDate::None;
               s.DateText.clear();
           })
        << "DateText: '2023-02-29 10:30' is not a date "
           "YYYY-MM-DD, optionally followed by HH:MM or "
           "HH:MM:SS";
}

// A settings file edited by hand with one bad value: that option keeps its default, every
// other is read, and the window names the key and why, once, at start.
void tst_ExportOptions::EachBadKeptValueIsLeftOutAlone() {
    QFETCH(QByteArray, changes);
    QFETCH(TChange, expected);
    QFETCH(QString, problem);
    const QString path = dir->filePath("config/pagelark/plkw.conf");
    // Nothing has been saved in this row yet, so the folder for the file has to be made by hand.
    QVERIFY(QDir().mkpath(dir->filePath("config/pagelark")));

    // The whole file, every value valid, is read as written, without a word.
    WriteFile(path, KeptEverything);
    // QSettings reads a file again only when its time or size has changed: the change below
    // may keep the size.
    QFile aged(path);
    // The first file is dated one hour back, so the second one differs from it in time even if
    // both are written within one tick of the clock. The row for DateText, for example, replaces
    // one digit and keeps the size.
    QVERIFY(aged.open(QIODevice::ReadWrite));
    QVERIFY(aged.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    aged.close();
    QStringList problems{QStringLiteral("left over")};
    // The unchanged file is loaded first: if one of its values were refused, the rows below would
    // report a problem that is not theirs. The list has to come back empty although it held an
    // entry.
    QCOMPARE(LoadExportSettings(&problems), EverythingKept());
    QCOMPARE(problems, QStringList{});

    WriteFile(path, KeptWith(changes));
    TExportSettings wanted = EverythingKept();
    expected(wanted);
    // The same list is used again and has to hold exactly the row's one message. Two entries would
    // mean that the bad value had pulled another option down with it.
    QCOMPARE(LoadExportSettings(&problems), wanted);
    QCOMPARE(problems, QStringList{problem});

    // The window loads the file itself when it is made, separately from the calls above, and has
    // to come to the same settings and the same message.
    auto form = NewWindow();
    const TWindowParts ui = FindParts(form.get());
    QCOMPARE(form->ExportSettings(), wanted);
    QCOMPARE(ui.statusText->Text(),
             QStringLiteral("Ignored in the kept export options: ") + problem);
    // Loading does not rewrite the file: the value stays for the user to mend.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), KeptWith(changes));
}

// The window's export passes the kept options to the writer: poppler reads them back.
void tst_ExportOptions::OptionsReachTheDocument() {
    // Both pictures are stored as 40 x 30. The first has no EXIF block, the second says
    // orientation 6, a quarter turn clockwise.
    WriteFile(Path("wide.jpg"), MarkedJpeg({40, 30}, Qt::blue, 0));
    WriteFile(Path("turned.jpg"), MarkedJpeg({40, 30}, Qt::blue, 6));
    auto form = NewWindow();
    TWindowParts ui = FindParts(form.get());

    // An empty `has` or `lacks` is not checked.
    struct TCase {
        const char* entry;
        std::function<void(TExportSettings&)> set;
        QMap<QString, QString> expected; // pdfinfo keys
        QByteArray has = {};             // in the document's bytes
        QByteArray lacks = {};
    };
    // The length is given because the two zero bytes belong to the mark that begins an EXIF block.
    const QByteArray exif("Exif\0\0", 6);
    const QByteArray archive("<pdfaid:part>2</pdfaid:part>");
    // The A4 page is 841.89 points wide because the picture is wider than high and the paper is
    // turned to suit it. With the upright option the page keeps its 40 x 30 points and gets a
    // rotation of 90, so the stored picture is not turned itself. The turned picture with default
    // options has its EXIF block in the document, which gives the later search for its absence a
    // meaning.
    const TCase cases[] = {
        {"wide.jpg",
         [](TExportSettings& s) {
             s.PageSize = TExportSettings::TPageSize::Paper;
             s.Paper = QStringLiteral("A4");
             s.Title = QStringLiteral("On A4");
         },
         {{"Page size", "841.89 x 595.276 pts (A4)"}, {"Page rot", "0"}, {"Title", "On A4"}}},
        {"turned.jpg",
         [](TExportSettings& s) { s.Upright = true; },
         {{"Page size", "40 x 30 pts"}, {"Page rot", "90"}}},
        {"turned.jpg",
         [](TExportSettings&) {},
         {{"Page size", "40 x 30 pts"}, {"Page rot", "0"}},
         exif,
         archive},
        // Camera data left out: the picture's EXIF block is not in the document.
        {"turned.jpg",
         [](TExportSettings& s) { s.Strip = true; },
         {{"Page size", "40 x 30 pts"}},
         {},
         exif},
        {"wide.jpg",
         [](TExportSettings& s) { s.PdfA = true; },
         {{"Page size", "40 x 30 pts"}, {"PDF version", "1.7"}},
         archive},
        // A date typed with blanks around it is the date.
        {"wide.jpg",
         [](TExportSettings& s) {
             s.Date = TExportSettings::TDate::Given;
             s.DateText = QStringLiteral("  2026-12-15 10:30  ");
         },
         {{"CreationDate", "2026-12-15T10:30:00"}}},
    };
    int run = 0;
    for (const TCase& c : cases) {
        TExportSettings settings;
        c.set(settings);
        form->SetExportSettings(settings);
        // The list holds file names as encoded bytes, the form the writer opens them in, so the
        // path is encoded first.
        ui.imageList->Model().SetStrings({QFile::encodeName(Path(c.entry))});
        // Each case writes a file of its own, so none of them meets the document of the case
        // before.
        const QString output = dir->filePath(QStringLiteral("out%1.pdf").arg(++run));
        // Stands in for the Save dialog and answers with the chosen file. An answer without a list
        // would mean Cancel, as in ExportCommandSaveCancelled().
        form->Outside.RunFileDialog = [output](QFileDialog&) {
            return std::optional<QStringList>(QStringList{output});
        };
        QTest::mouseClick(ui.exportButton, Qt::LeftButton);
        // The click returns before the export has ended. Events are processed while waiting,
        // because the window needs them to learn of the end; after 20 seconds the case fails.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
        QCOMPARE(form->StatusText(), QStringLiteral("Done, PDF saved as: ") + output);
        const QMap<QString, QString> info = PdfInfo(output);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // A date is compared up to its zone, which pdfinfo may add.
            const QString value = info.value(it.key());
            // A value such as "2026-12-15T10:30:00+01" is cut to the 19 characters of the expected
            // one. Other keys are compared whole.
            QCOMPARE(it.key() == "CreationDate" ? value.left(it.value().size()) : value,
                     it.value());
        }
        QFile document(output);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray bytes = document.readAll();
        QVERIFY2(c.has.isEmpty() || bytes.contains(c.has), c.entry);
        QVERIFY2(c.lacks.isEmpty() || !bytes.contains(c.lacks), c.entry);
    }
    QVERIFY(errors.isEmpty());
}

// However low the screen (a laptop's, or any at scale 2; CTest runs this at
// QT_SCALE_FACTOR=2 too), OK and Cancel stay on it, and every option is reached by scrolling.
void tst_ExportOptions::DialogFitsTheScreen() {
    TExportOptionsBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The available part of the screen leaves out panels and docks, and the frame's height below
    // includes the title bar; the comparison is thus about the room a user really has.
    const QRect screen = box.screen()->availableGeometry();
    QVERIFY2(box.frameGeometry().height() <= screen.height(),
             qPrintable(
                 QStringLiteral("%1 > %2").arg(box.frameGeometry().height()).arg(screen.height())));
    const QList<QWidget*> buttons{box.okButton, box.buttonBox->button(QDialogButtonBox::Cancel)};
    for (QWidget* button : buttons) {
        QVERIFY(button->isVisible());
        // isVisible() is also true for a button that lies outside its window's edge, so the
        // button's rectangle is put into the dialog's coordinates and has to be inside entirely.
        const QRect place(button->mapTo(&box, QPoint(0, 0)), button->size());
        QVERIFY(box.rect().contains(place));
    }
    auto* scroll = box.findChild<QScrollArea*>(QStringLiteral("optionsScroll"));
    QVERIFY(scroll != nullptr);
    const QList<QWidget*> options{box.uprightCheckBox, box.creationDateEdit};
    for (QWidget* option : options) {
        // The option is scrolled to and then looked for in the visible part of the area. Some
        // overlap is enough, since a wide field need not fit in whole.
        scroll->ensureWidgetVisible(option);
        const QRect place(option->mapTo(scroll->viewport(), QPoint(0, 0)), option->size());
        QVERIFY(scroll->viewport()->rect().intersects(place));
    }
}

void tst_ExportOptions::ReadJpegOrientation_data() {
    QTest::addColumn<int>("written"); // -1: no file, -2: not a JPEG
    QTest::addColumn<bool>("grey");
    QTest::addColumn<int>("read");
    for (int k = 1; k <= 8; ++k) {
        QTest::addRow("orientation %d", k) << k << false << k;
    }
    QTest::newRow("no EXIF") << 0 << false << 0;
    QTest::newRow("zero") << 0x100 << false << 0; // written as 256: above 8
    QTest::newRow("nine") << 9 << false << 0;
    QTest::newRow("grey picture") << 6 << true << 6;
    QTest::newRow("missing file") << -1 << false << 0;
    QTest::newRow("not a JPEG") << -2 << false << 0;
}

void tst_ExportOptions::ReadJpegOrientation() {
    QFETCH(int, written);
    QFETCH(bool, grey);
    QFETCH(int, read);
    const QString path = Path("picture.jpg");
    // For -1 neither branch writes anything, so the reader gets the name of a file that does not
    // exist.
    if (written == -2) {
        WriteFile(path, "no JPEG at all");
    } else if (written >= 0) {
        WriteFile(path, MarkedJpeg({16, 8}, Qt::white, written, grey));
    }
    // The leading colons pick the global function; without them the name would mean this test
    // method. A missing file, a file that is no JPEG, no EXIF block and a value outside 1..8 all
    // have to give 0.
    QCOMPARE(::ReadJpegOrientation(QFile::encodeName(path).toStdString()), read);
}

// Each orientation as EXIF defines it: where the stored picture's top-left pixel ends up,
// and the upright size.
void tst_ExportOptions::UprightPictureFollowsExif_data() {
    // The size and the two corners are enough to tell the eight orientations apart, since no two
    // rows from 1 to 8 share all three. As an example, 6 moves a stored pixel (x, y) to (1 - y,
    // x): the left corner (0, 0) goes to (1, 0), and the right corner (2, 0) to (1, 2).
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeftGoesTo");
    QTest::addColumn<QPoint>("topRightGoesTo");
    // Stored 3 x 2.
    QTest::newRow("1 as stored") << 1 << QSize(3, 2) << QPoint(0, 0) << QPoint(2, 0);
    QTest::newRow("2 mirrored") << 2 << QSize(3, 2) << QPoint(2, 0) << QPoint(0, 0);
    QTest::newRow("3 turned 180") << 3 << QSize(3, 2) << QPoint(2, 1) << QPoint(0, 1);
    QTest::newRow("4 flipped") << 4 << QSize(3, 2) << QPoint(0, 1) << QPoint(2, 1);
    QTest::newRow("5 transposed") << 5 << QSize(2, 3) << QPoint(0, 0) << QPoint(0, 2);
    QTest::newRow("6 turned 90 cw") << 6 << QSize(2, 3) << QPoint(1, 0) << QPoint(1, 2);
    QTest::newRow("7 transversed") << 7 << QSize(2, 3) << QPoint(1, 2) << QPoint(1, 0);
    QTest::newRow("8 turned 270 cw") << 8 << QSize(2, 3) << QPoint(0, 2) << QPoint(0, 0);
    QTest::newRow("0 as stored") << 0 << QSize(3, 2) << QPoint(0, 0) << QPoint(2, 0);
}

void tst_ExportOptions::UprightPictureFollowsExif() {
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeftGoesTo);
    QFETCH(QPoint, topRightGoesTo);
    // The picture is made in memory and not read from a JPEG, so its colours are exact and can be
    // compared for equality.
    QImage stored(3, 2, QImage::Format_RGB32);
    stored.fill(Qt::white);
    stored.setPixelColor(0, 0, Qt::red);
    stored.setPixelColor(2, 0, Qt::green);
    const QImage upright = UprightPicture(stored, orientation);
    QCOMPARE(upright.size(), size);
    QCOMPARE(upright.pixelColor(topLeftGoesTo), QColor(Qt::red));
    QCOMPARE(upright.pixelColor(topRightGoesTo), QColor(Qt::green));
    // Of the 3 x 2 = 6 pixels two are marked, so four white ones must be left. A transformation
    // that blended, lost or repeated pixels would change the number.
    int white = 0;
    for (int y = 0; y < upright.height(); ++y) {
        for (int x = 0; x < upright.width(); ++x) {
            white += upright.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
    }
    QCOMPARE(white, 4);
}

// With Upright, the preview and the resting pointer's picture show an EXIF-6 picture (stored
// 64 x 32, its top-left corner marked) turned: 32 x 64 scaled, the mark at the top right.
void tst_ExportOptions::PreviewsStandUprightWithTheOption() {
    WriteFile(Path("turned.jpg"), MarkedJpeg({64, 32}, Qt::blue, 6));
    auto form = NewWindow();
    TWindowParts ui = FindParts(form.get());
    ui.imageList->Model().SetStrings({QFile::encodeName(Path("turned.jpg"))});
    // `fx` and `fy` run from 0 to 1 across the picture, so the same call works for whatever size
    // the preview has. The colour is judged by limits because JPEG and scaling alter it a little.
    const auto markAt = [](const QImage& picture, double fx, double fy) {
        const QColor c =
            picture.pixelColor(int(fx * (picture.width() - 1)), int(fy * (picture.height() - 1)));
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    // Does what a click on the first entry does, and then waits for the preview, which is loaded
    // while the window goes on working. Until PreviewBusy() is false the panel may not hold the
    // picture yet.
    const auto select = [&form, &ui] {
        ui.imageList->SelectIndex(0);
        emit ui.imageList->Click();
        QTRY_VERIFY(!form->PreviewBusy());
    };

    select();
    QImage picture = ui.previewImage->Picture();
    // The option is off, so the orientation in the file must not be applied.
    QVERIFY(picture.width() > picture.height()); // as stored
    QVERIFY(markAt(picture, 0, 0));

    // Switching the option on shows the selected picture again, upright.
    TExportSettings upright;
    upright.Upright = true;
    form->SetExportSettings(upright);
    // There is no new click here: setting the options has to be enough to load the selected
    // picture again.
    QTRY_VERIFY(!form->PreviewBusy());
    picture = ui.previewImage->Picture();
    QCOMPARE(picture.width() * 2, picture.height());
    QVERIFY(markAt(picture, 1, 0));
    // The corner that was red before must not be now; a picture merely stretched to the new shape
    // would still have its mark there.
    QVERIFY(!markAt(picture, 0, 0));
    // Fitted into the panel like any picture: the full height of the area is used.
    QCOMPARE(ui.previewImage->PictureRect().height(), ui.previewImage->height());

    // The resting pointer's picture too.
    emit ui.imageList->EntryHovered(0, form->mapToGlobal(QPoint(10, 100)));
    QTRY_VERIFY(ui.hoverPicture->isVisible());
    const QImage hover = ui.hoverPicture->pixmap().toImage();
    // A picture this small is shown at its own size with the sides exchanged, 64 x 32 becoming 32
    // x 64.
    QCOMPARE(hover.size(), QSize(32, 64));
    QVERIFY(markAt(hover, 1, 0));
    QVERIFY(errors.isEmpty());
}

// plkw --export through its real widgets: the Save dialog (answered here), the job, the
// exit status; the kept options are used.
void tst_ExportOptions::ExportCommandWritesThePdf() {
    // The names include blanks and an extension in capitals, and the folder is given as one name.
    // Its two pictures and the single one make the three pages expected below; "gone.jpg" does not
    // exist and must not stop the export.
    QVERIFY(QDir(dir->path()).mkdir("photos"));
    WriteFile(Path("photos/b 2.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0));
    WriteFile(Path("photos/a 1.JPG"), MarkedJpeg({30, 10}, Qt::blue, 0));
    WriteFile(Path("single.jpg"), MarkedJpeg({40, 30}, Qt::blue, 0));
    TExportSettings settings;
    settings.PageSize = TExportSettings::TPageSize::Paper;
    settings.Paper = QStringLiteral("Letter");
    // The command is run without a main window, so the settings file is where it gets its options
    // from.
    SaveExportSettings(settings);

    const QString output = dir->filePath("photos/out");
    QString offeredFolder;
    QString offeredName;
    QString title;
    // RunExportCommand() hands the command to the given function before the job starts, which is
    // the moment to replace the Save dialog. It returns when the export is over, so the local
    // variables captured by reference are still there.
    const int status = RunExportCommand(
        {QFile::encodeName(Path("photos")), QFile::encodeName(Path("single.jpg")), "gone.jpg"},
        [&](TExportCommand& command) {
            command.exportDialog.runFileDialog = [&](QFileDialog& dialog) {
                offeredFolder = dialog.directory().absolutePath();
                offeredName = dialog.selectedFiles().value(0);
                title = dialog.windowTitle();
                [&dialog] { QCOMPARE(dialog.defaultSuffix(), QStringLiteral("pdf")); }();
                return std::optional<QStringList>(QStringList{output + ".pdf"});
            };
        });
    QCOMPARE(status, ExitDone);
    QCOMPARE(title, QStringLiteral("Save as"));
    // The dialog starts in the folder that was named first on the command line, and not in the
    // folder of the last name or the current one.
    QCOMPARE(offeredFolder, dir->filePath("photos"));
    QCOMPARE(QFileInfo(offeredName).fileName(), QStringLiteral("Image.pdf"));
    QVERIFY(QpdfChecks(output + ".pdf"));
    const QMap<QString, QString> info = PdfInfo(output + ".pdf");
    QCOMPARE(info.value("Pages"), QStringLiteral("3"));
    // Letter is 612 x 792 points; the first picture is wider than high, so the paper is turned.
    QCOMPARE(info.value("Page size"), QStringLiteral("792 x 612 pts (letter)"));
    QVERIFY(errors.isEmpty());
    // No main window, nothing left open.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void tst_ExportOptions::ExportCommandSaveCancelled() {
    WriteFile(Path("a.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0));
    const int status = RunExportCommand({QFile::encodeName(Path("a.jpg"))}, [](auto& command) {
        // An optional without a value is the answer of a cancelled dialog.
        command.exportDialog.runFileDialog = [](QFileDialog&) {
            return std::optional<QStringList>();
        };
    });
    QCOMPARE(status, ExitFailed);
    // The picture is still the one file in the folder, so nothing was created before the user had
    // chosen a name. Folders, such as the configuration folder, are not listed here.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"a.jpg"});
    QVERIFY(errors.isEmpty());
}

// A failure is shown in the error box with the window's status line and, below it, why,
// naming the entry or the output; standard error has both lines, each after "plkw: ".
// Nothing is left at the target. %1 stands for the test's folder.
void tst_ExportOptions::ExportCommandFailures_data() {
    QTest::addColumn<QString>("target"); // blocked: its parent is a file; file; folder;
                                         // locked: held by another run
    QTest::addColumn<bool>("badEntry");  // a text file named .jpg as the second page
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");
    QTest::newRow("target cannot be created")
        << "blocked" << false << QStringLiteral("Can not write to output file !")
        << QStringLiteral("%1/blocker/out.pdf: cannot be written: Not a directory");
    QTest::newRow("target is a folder")
        << "folder" << false << QStringLiteral("Can not write to output file !")
        << QStringLiteral("%1/folder: is a folder");
    QTest::newRow("target locked by another run")
        << "locked" << false << QStringLiteral("Can not write to output file !")
        << QStringLiteral("%1/out.pdf: locked by another run");
    QTest::newRow("entry is no JPEG")
        << "file" << true << QStringLiteral("Problem inserting the image !")
        << QStringLiteral("%1/folder/2.jpg: not a JPEG or PNG file");
}

void tst_ExportOptions::ExportCommandFailures() {
    QFETCH(QString, target);
    QFETCH(bool, badEntry);
    QFETCH(QString, text);
    QFETCH(QString, cause);
    cause = cause.arg(dir->path());
    WriteFile(Path("a.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0));
    // A path below this file cannot be opened, and the system's reason for that is "Not a
    // directory", which the expected text repeats.
    WriteFile(Path("blocker"), "a file, not a folder");
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    WriteFile(Path("folder/1.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0));
    // This text file gets to the export by way of its folder. A text file named directly is left
    // out beforehand, as ExportCommandWithoutNames() shows.
    WriteFile(Path("folder/2.jpg"), "plain text");
    const QString output = target == "blocked"  ? Path("blocker/out.pdf")
                           : target == "folder" ? Path("folder")
                                                : Path("out.pdf");
    // Another run writing the target holds its lock (an open file of its own).
    QByteArray previous;
    int holder = -1;
    if (target == "locked") {
        previous = "another run's document";
        WriteFile(output, previous);
        // The lock belongs to this opening of the file and not to the process, so the command's
        // own attempt to lock it is refused even though it runs in the same process.
        holder = ::open(QFile::encodeName(output).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
    }
    // The checks below return from the function when they fail, so the release is left to a guard.
    // Closing the descriptor gives up the lock.
    const auto release = qScopeGuard([holder] {
        if (holder >= 0) {
            ::close(holder);
        }
    });
    int status = -1;
    QByteArray said;
    {
        // The capture covers the command and nothing else. Its text is read inside the block, and
        // the comparisons come after it, so QTest's own messages do not end up in the file.
        TStderrCapture capture(Path("stderr.txt"));
        status = RunExportCommand({QFile::encodeName(Path(badEntry ? "folder" : "a.jpg"))},
                                  [output](auto& command) {
                                      command.exportDialog.runFileDialog = [output](QFileDialog&) {
                                          return std::optional<QStringList>(QStringList{output});
                                      };
                                  });
        said = capture.Text();
    }
    QCOMPARE(status, ExitFailed);
    // One box for one failure, even though it contains two lines.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].caption, QStringLiteral("Export JPG images to PDF file"));
    QCOMPARE(errors[0].text, text + '\n' + cause);
    QCOMPARE(said, "plkw: " + text.toUtf8() + "\nplkw: " + cause.toUtf8() + "\n");
    // What has to remain depends on the target: the other run's document byte for byte, the folder
    // as a folder, and otherwise no file. The last holds also for the bad second page, when the
    // first page was already a good one.
    if (target == "locked") {
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), previous);
    } else if (target == "folder") {
        QVERIFY(QFileInfo(output).isDir());
    } else {
        QVERIFY(!QFile::exists(output));
    }
}

// The writer's warnings go to standard error, one "plkw: NAME: WARNING" line each, and the
// document is written all the same. A picture without an orientation warns of nothing.
void tst_ExportOptions::ExportCommandPrintsWarnings() {
    WriteFile(Path("plain.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0));
    WriteFile(Path("nine.jpg"), MarkedJpeg({20, 10}, Qt::blue, 9));
    // The value 256 has a low byte of 0. It must be reported as invalid and not be taken for a
    // picture without an orientation.
    WriteFile(Path("zero.jpg"), MarkedJpeg({20, 10}, Qt::blue, 0x100));
    TExportSettings settings;
    settings.Upright = true;
    SaveExportSettings(settings);
    const QString output = Path("out.pdf");
    int status = -1;
    QByteArray said;
    {
        TStderrCapture capture(Path("stderr.txt"));
        status = RunExportCommand({QFile::encodeName(Path("plain.jpg")),
                                   QFile::encodeName(Path("nine.jpg")),
                                   QFile::encodeName(Path("zero.jpg"))},
                                  [output](auto& command) {
                                      command.exportDialog.runFileDialog = [output](QFileDialog&) {
                                          return std::optional<QStringList>(QStringList{output});
                                      };
                                  });
        said = capture.Text();
    }
    QCOMPARE(status, ExitDone);
    // The whole output is compared, so the plain picture has to stay silent and the two warnings
    // have to come in the order of the pages.
    QCOMPARE(said,
             QFile::encodeName(
                 QStringLiteral("plkw: %1/nine.jpg: invalid EXIF orientation; placed as stored\n"
                                "plkw: %1/zero.jpg: invalid EXIF orientation; placed as stored\n")
                     .arg(dir->path())));
    // A picture with an invalid orientation still gets its page.
    QCOMPARE(PdfInfo(output).value("Pages"), QStringLiteral("3"));
    QVERIFY(errors.isEmpty());
}

// Cancel in the progress window stops the export: exit 1, no file, no error box.
void tst_ExportOptions::ExportCommandCancelInItsProgressWindow() {
    QList<QByteArray> names;
    for (int i = 0; i < 8; ++i) {
        // Path() takes plain characters, so the number is formatted first and then handed over in
        // that form.
        const QString name = Path(qPrintable(QStringLiteral("%1.jpg").arg(i)));
        WriteFile(name, MarkedJpeg({20, 10}, Qt::blue, 0));
        names.append(QFile::encodeName(name));
    }
    const QString output = Path("slow.pdf");
    bool progressSeen = false;
    QString pageText;
    const int status = RunExportCommand(names, [&](TExportCommand& command) {
        command.exportDialog.runFileDialog = [output](QFileDialog&) {
            return std::optional<QStringList>(QStringList{output});
        };
        // A writer slowed down at every page, so that the progress window shows.
        command.Run().Writer = [](std::span<const std::string> images, const std::string& out,
                                  const TPdfOptions& options, TPdfProgress& progress) {
            // Passes both calls on to the real progress object and adds a pause before the
            // question whether to stop. With a question at every page the eight pages take at
            // least 1.6 seconds, which leaves time for the window to show and be clicked.
            struct TSlow final : TPdfProgress {
                explicit TSlow(TPdfProgress& inner) : inner(inner) {}
                void PageDone(int32_t d, int32_t c, int64_t b, int64_t t) override {
                    inner.PageDone(d, c, b, t);
                }
                bool StopRequested() override {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    return inner.StopRequested();
                }
                TPdfProgress& inner;
            } slow(progress);
            // The real conversion does the work, so what is tested is its own way of stopping and
            // of leaving no file. It has ended before `slow` and the object behind it go out of
            // scope.
            return Convert(images, TDestination::File(out), options, &slow);
        };
        // The parts are looked up now, because the command is out of reach of the test while
        // RunExportCommand() is at work.
        auto* box = command.ProgressBox();
        auto* cancel = command.ProgressBox()->findChild<QPushButton*>("cancelJobButton");
        auto* page = command.ProgressBox()->findChild<QLabel*>("progressText");
        // Once the window shows, Cancel is clicked.
        auto* poll = new QTimer(&command);
        // RunExportCommand() does not return until the job is over, so the click has to come from
        // a timer in its event loop. `progressSeen` keeps the later ticks from clicking again, and
        // the page text is read before the click, which may change it. The timer belongs to the
        // command and ends with it.
        QObject::connect(poll, &QTimer::timeout, poll, [=, &progressSeen, &pageText] {
            if (box->isVisible() && !progressSeen) {
                progressSeen = true;
                pageText = page->text();
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll->start(50);
    });
    QVERIFY(progressSeen);
    // The text may have been read at whichever page was under way, so the number is left open; one
    // digit is enough for eight pages.
    QVERIFY(pageText.contains(QRegularExpression(QStringLiteral("^Page \\d of 8$"))));
    QCOMPARE(status, ExitFailed);
    QVERIFY(!QFile::exists(output));
    QVERIFY(errors.isEmpty());
}

// No name at all: a bad command line (the real program); names that give no JPEG file: the
// error box, exit 2.
void tst_ExportOptions::ExportCommandWithoutNames() {
    // Refusing an empty list of names is done by the program before it runs the command, so the
    // program itself is started here. The message must be on standard error, with standard output
    // left empty.
    QProcess plkw;
    plkw.start(QStringLiteral(PLKW_PATH), {QStringLiteral("--export")});
    QVERIFY(plkw.waitForFinished(10000));
    QCOMPARE(plkw.exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw.exitCode(), 2);
    QCOMPARE(plkw.readAllStandardOutput(), QByteArray());
    QCOMPARE(plkw.readAllStandardError(),
             QByteArray("plkw: --export needs at least one FILE or FOLDER\n"
                        "Try 'plkw --help'.\n"));

    WriteFile(Path("notes.jpg"), "not a JPEG");
    QVERIFY(QDir(dir->path()).mkdir("empty"));
    // Shows that the Save dialog is not opened when there is nothing to export: the user is not
    // asked for a name that would not be used.
    bool asked = false;
    const int status = RunExportCommand(
        {QFile::encodeName(Path("notes.jpg")), QFile::encodeName(Path("empty")), "gone.jpg"},
        [&asked](auto& command) {
            command.exportDialog.runFileDialog = [&asked](QFileDialog&) {
                asked = true;
                return std::optional<QStringList>();
            };
        });
    QCOMPARE(status, ExitBadArguments);
    QVERIFY(!asked);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].text, QStringLiteral("No JPEG file to export; 2 names left out"));
}

// A one-component JPEG is a name that gives no page, unless the kept options accept grey.
void tst_ExportOptions::ExportCommandTakesGreyPicturesWithTheOption_data() {
    QTest::addColumn<bool>("acceptGrey");
    QTest::addColumn<int>("status");
    QTest::newRow("without the option") << false << int(ExitBadArguments);
    QTest::newRow("with the option") << true << int(ExitDone);
}

void tst_ExportOptions::ExportCommandTakesGreyPicturesWithTheOption() {
    QFETCH(bool, acceptGrey);
    QFETCH(int, status);
    // The file is sound and differs from the others just in having one component, so the option
    // alone decides the outcome.
    WriteFile(Path("grey.jpg"), MarkedJpeg({20, 10}, Qt::gray, 0, /*grey=*/true));
    TExportSettings settings;
    settings.AcceptGrey = acceptGrey;
    SaveExportSettings(settings);
    const QString output = Path("grey.pdf");
    QCOMPARE(RunExportCommand({QFile::encodeName(Path("grey.jpg"))},
                              [output](auto& command) {
                                  command.exportDialog.runFileDialog = [output](QFileDialog&) {
                                      return std::optional<QStringList>(QStringList{output});
                                  };
                              }),
             status);
    // Without the option the command ends before it writes anything, so the output must not exist.
    QCOMPARE(QFile::exists(output), acceptGrey);
    if (acceptGrey) {
        QVERIFY(QpdfChecks(output));
        // One point for each pixel, as for colour pictures with the default page size.
        QCOMPARE(PdfInfo(output).value("Page size"), QStringLiteral("20 x 10 pts"));
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QStringLiteral("No JPEG file to export; 1 name left out"));
    }
}

// The tests use TApplication::Instance(), so they need the program's own application class and a
// main() that creates it. It is made before the test object and destroyed after it.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_ExportOptions test;
    // The result is non-zero when a test has failed, which is how the program that runs the tests
    // learns of it.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ExportOptions.moc"
