// tst_Translations.cpp - the window in each of its languages: the translations found from the
// locale, the captions and status texts read back, the plural forms, English under C, and
// no caption wider than its control.
#include "WindowParts.h"
#include "app/StartUp.h"
#include "app/Translations.h"
#include "export/ExportOptions.h"
#include "export/ReasonTexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProcess>
#include <algorithm>

namespace {

// The languages the tests go through: C (the program's own English) and every translation.
const QStringList Languages{QStringLiteral("C"),  QStringLiteral("de"), QStringLiteral("fr"),
                            QStringLiteral("es"), QStringLiteral("it"), QStringLiteral("pt_BR")};

// A caption as it is drawn: "&&" is one "&", a single "&" marks the mnemonic and is not drawn.
QString Drawn(QString caption) {
    // The double ampersands are parked as the control character \x01 first, so that removing the
    // mnemonic marks cannot take them too. "Save && &Exit" becomes "Save \x01 &Exit", then "Save
    // \x01 Exit", and at last "Save & Exit". In another order a literal ampersand would be lost
    // and the caption would measure too narrow.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// Every visible control of `top` whose caption is cut: a button, check box or label (one line,
// not the status text, which is shortened to fit by design) whose drawn caption is wider than
// its contents rectangle, or a button or check box narrower than it asks to be.
QStringList ClippedCaptions(QWidget* top) {
    QStringList clipped;
    // Adds one line of text to `clipped`, which it holds by reference, for a control that fails,
    // and goes on, so that one run names the whole set of cut captions. `sizeHinted` turns on the
    // second test, the one against the size hint.
    const auto check = [&clipped](QWidget* widget, const QString& caption, bool sizeHinted) {
        // isVisibleTo() asks whether the control would show if its window did, so the window's own
        // state does not matter. A control hidden by itself is skipped, which is why a test has to
        // show such controls before it measures them.
        if (!widget->isVisibleTo(widget->window()) || caption.isEmpty()) {
            return;
        }
        // Measured in the control's own font and without the mnemonic marks: counting the "&" of
        // "&Add" would ask for room that the drawn text does not need.
        const int needed = widget->fontMetrics().horizontalAdvance(Drawn(caption));
        const int room = widget->contentsRect().width();
        // The first test sees text wider than the contents rectangle: 84 needed in a room of 60 is
        // reported, 60 in 60 is not. The second catches what text width alone misses, since a push
        // button's frame or a check box's indicator also takes room and is part of the size hint.
        if (needed > room || (sizeHinted && widget->width() < widget->sizeHint().width())) {
            // A failure reads like: addButton "Hinzufügen...": 84 > 60 (width 60, hint 90). The
            // part in brackets is there to tell which of the two tests failed.
            clipped.append(QStringLiteral("%1 \"%2\": %3 > %4 (width %5, hint %6)")
                               .arg(widget->objectName(), caption)
                               .arg(needed)
                               .arg(room)
                               .arg(widget->width())
                               .arg(widget->sizeHint().width()));
        }
    };
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        // Other kinds of button, the window's tool buttons among them, get the text test alone, so
        // they may be narrower than their size hint as long as the caption fits.
        const bool sizeHinted =
            qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button);
        check(button, button->text(), sizeHinted);
    }
    for (QLabel* label : top->findChildren<QLabel*>()) {
        // A wrapped label spreads its text over several lines, and a rich text one holds markup
        // that is not drawn, so the width of the whole string would say nothing about either.
        if (label->wordWrap() || qobject_cast<TStatusText*>(label) != nullptr ||
            label->textFormat() == Qt::RichText) {
            continue;
        }
        check(label, label->text(), false);
    }
    // A group box has its caption in title() and is no QAbstractButton or QLabel, so the two loops
    // above do not reach it.
    for (QGroupBox* group : top->findChildren<QGroupBox*>()) {
        check(group, group->title(), false);
    }
    return clipped;
}

// Fails the calling test, naming every clipped control, when `top` has one.
#define VerifyNothingClipped(top)                                                                  \
    do {                                                                                           \
        const QStringList clipped = ClippedCaptions(top);                                          \
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));               \
    } while (false)

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// calls cleanup() after each of these runs. The installed translators are state of the whole
// application, shared by the rows, so a test first installs its row's language and then, if it
// needs the window, opens it. The _data slots decide nothing about the window; they hold the
// languages and the texts expected.
class tst_Translations : public QObject, private TWindowBench {
    Q_OBJECT

  private slots:
    // Qt Test finds this slot by its name; under another name it would run as a test of its own
    // and the rows would no longer be reset.
    void cleanup();

    void OwnTranslationIsFoundForEachLocale_data();
    void OwnTranslationIsFoundForEachLocale();
    void WindowSpeaksTheLanguage_data();
    void WindowSpeaksTheLanguage();
    void ExportStatusInTheLanguage_data();
    void ExportStatusInTheLanguage();
    void CountsTakeTheLanguagesPluralForms_data();
    void CountsTakeTheLanguagesPluralForms();
    void NoCaptionIsClipped_data();
    void NoCaptionIsClipped();
    void ReasonsAreTheCoresTextsInEnglish_data();
    void ReasonsAreTheCoresTextsInEnglish();
    void ReasonsAreTranslated_data();
    void ReasonsAreTranslated();
    void RulesAreTranslated_data();
    void RulesAreTranslated();
    void HelpFollowsTheEnvironment_data();
    void HelpFollowsTheEnvironment();
};

// Runs after a failed row as well. A failing QCOMPARE or QVERIFY returns from the test at once, so
// the tests leave the closing of the window and the return to English to this place, and the next
// row starts from the same state.
void tst_Translations::cleanup() {
    // The tests of counts, reasons, rules and the help text open no window, so there may be
    // nothing to close.
    if (form != nullptr) {
        CloseWindow();
    }
    InstallTranslations(QLocale::c());
}

// The locale's first language decides: English and C take none, a language without a
// translation none; a region falls back to its language (de_AT to de), but pt_PT is not
// pt_BR.
void tst_Translations::OwnTranslationIsFoundForEachLocale_data() {
    // The name and type of a column must be those that QFETCH asks for in the test. The plain
    // literals in the rows are stored as QString, read as UTF-8, which is how "Prêt" arrives
    // whole.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("ready"); // the window's first status text
    QTest::newRow("C") << "C" << false << "Ready";
    QTest::newRow("en_US") << "en_US" << false << "Ready";
    QTest::newRow("en_GB") << "en_GB" << false << "Ready";
    QTest::newRow("de_DE") << "de_DE" << true << "Bereit";
    QTest::newRow("de_AT") << "de_AT" << true << "Bereit";
    QTest::newRow("fr_FR") << "fr_FR" << true << "Prêt";
    QTest::newRow("fr_CA") << "fr_CA" << true << "Prêt";
    QTest::newRow("es_ES") << "es_ES" << true << "Listo";
    QTest::newRow("es_MX") << "es_MX" << true << "Listo";
    QTest::newRow("it_IT") << "it_IT" << true << "Pronto";
    QTest::newRow("pt_BR") << "pt_BR" << true << "Pronto";
    // Brazilian Portuguese is the one Portuguese here, and Portugal's locale is expected to get
    // English rather than a near match. The row below has the same outcome for a language with no
    // translation whatsoever.
    QTest::newRow("pt_PT") << "pt_PT" << false << "Ready";
    QTest::newRow("nl_NL") << "nl_NL" << false << "Ready";
}

void tst_Translations::OwnTranslationIsFoundForEachLocale() {
    QFETCH(QString, locale);
    QFETCH(bool, installed);
    QFETCH(QString, ready);
    // The result tells whether a translation of the program's own was installed, so false is the
    // right answer for the English rows and not an error.
    QCOMPARE(InstallTranslations(QLocale(locale)), installed);
    OpenWindow();
    QCOMPARE(form->StatusText(), ready);
    // Qt's own texts (its dialogs' buttons) follow, from Debian's qt6-translations-l10n.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    // Both sides are truth values: "Cancel" must have stayed English exactly when no translation
    // was installed. For pt_PT or nl_NL this means that Qt's dialogs may not speak the language by
    // themselves beside an English window.
    QCOMPARE(cancel == QLatin1String("Cancel"), !installed);
    // Installing again replaces the earlier translators: English is back.
    InstallTranslations(QLocale::c());
    // Looked up directly and not read from the open window, so the result depends on the installed
    // translators alone and not on whether the window updates its texts.
    QCOMPARE(QCoreApplication::translate("TMainWindow", "Ready"), QStringLiteral("Ready"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The command buttons' captions, then the status texts after adding three pictures with a
// name left out, removing two and removing the last, read back in the language.
void tst_Translations::WindowSpeaksTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("captions");
    // Read by position: 0 is the text at the start, 1 after adding, 2 after removing two rows, 3
    // after removing the last one. Entry 4 is no status text but the tool tip of the Clear button.
    // The captions likewise follow the order of the list of buttons in the test.
    QTest::addColumn<QStringList>("statusTexts");
    QTest::newRow("C") << "C" << QStringList{"Add...",  "Remove",  "Create...", "Clear",
                                             "Save...", "Load...", "About...",  "Exit"}
                       << QStringList{"Ready", "3 Images are ready to export; 1 name left out",
                                      "2 Images removed from list", "Image removed from list",
                                      "Clear all fields"};
    QTest::newRow("de") << "de"
                        << QStringList{"Hinzufügen...", "Entfernen", "Erstellen...", "Leeren",
                                       "Speichern...",  "Laden...",  "Info...",      "Beenden"}
                        << QStringList{"Bereit",
                                       "3 Bilder sind bereit zum Export; 1 Name ausgelassen",
                                       "2 Bilder aus der Liste entfernt",
                                       "Bild aus der Liste entfernt", "Alle Felder leeren"};
    QTest::newRow("fr") << "fr"
                        << QStringList{"Ajouter...",     "Retirer",    "Créer...",    "Vider",
                                       "Enregistrer...", "Charger...", "À propos...", "Quitter"}
                        << QStringList{"Prêt",
                                       "3 images sont prêtes à exporter; 1 nom laissé de côté",
                                       "2 images retirées de la liste", "Image retirée de la liste",
                                       "Vider tous les champs"};
    QTest::newRow("es") << "es" << QStringList{"Añadir...",  "Quitar",    "Crear...",     "Vaciar",
                                               "Guardar...", "Cargar...", "Acerca de...", "Salir"}
                        << QStringList{"Listo", "3 imágenes listas para exportar; 1 nombre omitido",
                                       "2 imágenes quitadas de la lista",
                                       "Imagen quitada de la lista", "Vaciar todos los campos"};
    QTest::newRow("it") << "it" << QStringList{"Aggiungi...", "Rimuovi",   "Crea...", "Svuota",
                                               "Salva...",    "Carica...", "Info...", "Esci"}
                        << QStringList{"Pronto",
                                       "3 immagini sono pronte per l’esportazione; 1 nome "
                                       "tralasciato",
                                       "2 immagini rimosse dall’elenco",
                                       "Immagine rimossa dall’elenco", "Svuota tutti i campi"};
    QTest::newRow("pt_BR") << "pt_BR"
                           << QStringList{"Adicionar...", "Remover",     "Criar...", "Limpar",
                                          "Salvar...",    "Carregar...", "Sobre...", "Sair"}
                           << QStringList{"Pronto",
                                          "3 imagens estão prontas para exportar; 1 nome deixado "
                                          "de fora",
                                          "2 imagens removidas da lista",
                                          "Imagem removida da lista", "Limpar todos os campos"};
}

void tst_Translations::WindowSpeaksTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, statusTexts);
    // Each language but C must report an installed translation. Without this check a missing one
    // would show up later as a puzzling difference between captions.
    QCOMPARE(InstallTranslations(QLocale(language)), language != QLatin1String("C"));
    OpenWindow();
    // The order must match the `captions` column, from Add to Exit, because the two lists are
    // compared as wholes.
    const QList<QToolButton*> buttons{ui.addButton,   ui.removeButton,   ui.exportButton,
                                      ui.clearButton, ui.saveListButton, ui.loadListButton,
                                      ui.aboutButton, ui.exitButton};
    QStringList shown;
    for (QToolButton* button : buttons) {
        shown.append(button->text());
        // Screen readers hear the same words.
        QCOMPARE(button->accessibleName(), button->text());
    }
    QCOMPARE(shown, captions);
    QCOMPARE(form->StatusText(), statusTexts[0]);

    const QByteArrayList pictures{Path("a.jpg"), Path("b.jpg"), Path("c.jpg")};
    for (const QByteArray& picture : pictures) {
        WriteJpeg(QFile::decodeName(picture));
    }
    // The one name left out is just a count handed over here, no fourth entry: three paths and
    // leftOut 1 give "3 Images are ready to export; 1 name left out".
    form->AddEntries(pictures, -1, /*leftOut=*/1);
    QCOMPARE(form->StatusText(), statusTexts[1]);
    // Two rows at once ask for the plural text. What stays is c.jpg, which moves up to row 0, so
    // the next step selects row 0 again and gets the text for a single image.
    ui.imageList->SelectRows({0, 1});
    QTest::mouseClick(ui.removeButton, Qt::LeftButton);
    QCOMPARE(form->StatusText(), statusTexts[2]);
    QCOMPARE(Entries(), QByteArrayList{Path("c.jpg")});
    ui.imageList->SelectRows({0});
    QTest::mouseClick(ui.removeButton, Qt::LeftButton);
    QCOMPARE(form->StatusText(), statusTexts[3]);
    QCOMPARE(ui.clearButton->toolTip(), statusTexts[4]);
}

// An export through the window, written and refused: its status line in the language, the
// file's name (%1 the target, %D the folder) and the core's reason included.
void tst_Translations::ExportStatusInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withText"); // a file that is no picture among the entries
    // %1 and %D are filled in by the test, since the folder is known only at run time. The rows
    // marked refused expect the core's reason after the file's name, in the same language as the
    // words before it.
    QTest::addColumn<QString>("status");
    QTest::newRow("C written") << "C" << false << "Done, PDF saved as: %1";
    QTest::newRow("C refused") << "C" << true
                               << "Problem inserting the image ! %D/text.jpg: not a JPEG or PNG "
                                  "file";
    QTest::newRow("de written") << "de" << false << "Fertig, PDF gespeichert als: %1";
    QTest::newRow("de refused") << "de" << true
                                << "Problem beim Einfügen des Bildes! %D/text.jpg: keine "
                                   "JPEG- oder PNG-Datei";
    QTest::newRow("fr written") << "fr" << false << "Terminé, PDF enregistré sous : %1";
    QTest::newRow("fr refused") << "fr" << true
                                << "Problème lors de l’insertion de l’image ! %D/text.jpg: "
                                   "n’est pas un fichier JPEG ou PNG";
    QTest::newRow("es written") << "es" << false << "Hecho, PDF guardado como: %1";
    QTest::newRow("it written") << "it" << false << "Fatto, PDF salvato come: %1";
    QTest::newRow("pt_BR written") << "pt_BR" << false << "Concluído, PDF salvo como: %1";
}

void tst_Translations::ExportStatusInTheLanguage() {
    QFETCH(QString, language);
    QFETCH(bool, withText);
    QFETCH(QString, status);
    InstallTranslations(QLocale(language));
    OpenWindow();
    WriteJpeg(dir->filePath("a.jpg"));
    QByteArrayList entries{Path("a.jpg")};
    // The name ends in .jpg but the content is plain text, so the refusal has to come from what is
    // in the file. The good picture goes first, which makes this a list that fails at its second
    // entry.
    if (withText) {
        QFile text(dir->filePath("text.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write("no picture") > 0);
        // Closing writes out what QFile still buffers, so the export finds the content on disk.
        text.close();
        entries.append(Path("text.jpg"));
    }
    SetEntries(entries);
    const QString target = dir->filePath("out.pdf");
    QString title;
    // Stands in for the file dialog: it answers with `target` and stores the title it was given in
    // `title`. As `title` starts empty, comparing it further down also proves that the dialog was
    // asked for.
    form->Outside.RunFileDialog = Answer({target}, &title);
    QTest::mouseClick(ui.exportButton, Qt::LeftButton);
    // The export goes on as a job after the click, so its final status text and the file on disk
    // can be read only once the job is over.
    WaitForJob();
    QCOMPARE(title, QCoreApplication::translate("TExportRun", "Save as"));
    // replace() changes the string in place, hence the copy. It also leaves a text without the
    // mark as it is, which suits the rows that hold just one of the two. With the folder /tmp/x,
    // "Done, PDF saved as: %1" becomes "Done, PDF saved as: /tmp/x/out.pdf".
    QCOMPARE(form->StatusText(),
             QString(status).replace(QStringLiteral("%D"), dir->path()).replace("%1", target));
    // A refused export may leave no file under the target's name, not even one with the pictures
    // before the bad entry.
    QCOMPARE(QFile::exists(target), !withText);
}

// Each count in the language's own plural forms; the count of one has its own text, and under
// C every text is the English one ("1 Image is ready to export", "0 Images ...").
void tst_Translations::CountsTakeTheLanguagesPluralForms_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("ready");
    // This text and the next begin with "; " because they are written to follow the ready text: "3
    // Images are ready to export" and "; 1 name left out" make up the status line that the window
    // test expects.
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("leftOut");
    QTest::newRow("C 0") << "C" << 0 << "0 Images are ready to export"
                         << "; 0 Images added"
                         << "; 0 names left out";
    QTest::newRow("C 1") << "C" << 1 << "1 Image is ready to export"
                         << "; 1 Image added"
                         << "; 1 name left out";
    QTest::newRow("C 2") << "C" << 2 << "2 Images are ready to export"
                         << "; 2 Images added"
                         << "; 2 names left out";
    QTest::newRow("de 0") << "de" << 0 << "0 Bilder sind bereit zum Export"
                          << "; 0 Bilder hinzugefügt"
                          << "; 0 Namen ausgelassen";
    QTest::newRow("de 1") << "de" << 1 << "1 Bild ist bereit zum Export"
                          << "; 1 Bild hinzugefügt"
                          << "; 1 Name ausgelassen";
    // Some languages choose the form by the last digit, where 21 goes with 1. German does not: 1
    // takes "Bild" and 21 takes "Bilder".
    QTest::newRow("de 21") << "de" << 21 << "21 Bilder sind bereit zum Export"
                           << "; 21 Bilder hinzugefügt"
                           << "; 21 Namen ausgelassen";
    // French counts zero as singular.
    QTest::newRow("fr 0") << "fr" << 0 << "0 image est prête à exporter"
                          << "; 0 image ajoutée"
                          << "; 0 nom laissé de côté";
    QTest::newRow("fr 1") << "fr" << 1 << "1 image est prête à exporter"
                          << "; 1 image ajoutée"
                          << "; 1 nom laissé de côté";
    // The first French count that takes the plural, so together with the rows for 0 and 1 it fixes
    // where the form changes.
    QTest::newRow("fr 2") << "fr" << 2 << "2 images sont prêtes à exporter"
                          << "; 2 images ajoutées"
                          << "; 2 noms laissés de côté";
    QTest::newRow("es 0") << "es" << 0 << "0 imágenes listas para exportar"
                          << "; 0 imágenes añadidas"
                          << "; 0 nombres omitidos";
    QTest::newRow("es 1") << "es" << 1 << "1 imagen lista para exportar"
                          << "; 1 imagen añadida"
                          << "; 1 nombre omitido";
    QTest::newRow("it 1") << "it" << 1 << "1 immagine è pronta per l’esportazione"
                          << "; 1 immagine aggiunta"
                          << "; 1 nome tralasciato";
    QTest::newRow("it 5") << "it" << 5 << "5 immagini sono pronte per l’esportazione"
                          << "; 5 immagini aggiunte"
                          << "; 5 nomi tralasciati";
    QTest::newRow("pt_BR 1") << "pt_BR" << 1 << "1 imagem está pronta para exportar"
                             << "; 1 imagem adicionada"
                             << "; 1 nome deixado de fora";
    QTest::newRow("pt_BR 2") << "pt_BR" << 2 << "2 imagens estão prontas para exportar"
                             << "; 2 imagens adicionadas"
                             << "; 2 nomes deixados de fora";
}

void tst_Translations::CountsTakeTheLanguagesPluralForms() {
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, ready);
    QFETCH(QString, added);
    QFETCH(QString, leftOut);
    InstallTranslations(QLocale(language));
    QCOMPARE(ImageCountText(count), ready);
    QCOMPARE(AddedText(count), added);
    QCOMPARE(LeftOutText(count), leftOut);
}

// The window at its first size and at 1024 x 600, its status bar's buttons showing, the
// options dialog and the About box: every caption fits in every language (the scale-2 run of
// this test, tst_Translations_scale2, does the same at twice the pixels).
void tst_Translations::NoCaptionIsClipped_data() {
    QTest::addColumn<QString>("language");
    // A language added to the list gets its row here by itself. The other tables spell out their
    // expected texts and need rows written by hand.
    for (const QString& language : Languages) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

void tst_Translations::NoCaptionIsClipped() {
    QFETCH(QString, language);
    InstallTranslations(QLocale(language));
    OpenWindow();
    // The check passes over hidden controls, so these have to be shown or their captions would go
    // unmeasured. The third button is looked up by its object name, which therefore must stay
    // "warningsButton": show() is called on whatever the lookup returns.
    for (QPushButton* button : {ui.openPdfButton, ui.showFolderButton,
                                form->findChild<QPushButton*>(QStringLiteral("warningsButton"))}) {
        button->show();
    }
    // The label is filled by hand, from the same translated pieces in the context
    // TExportOptionsBox, so that a caption with real content is measured without going through the
    // dialog.
    ui.pageOptionsLabel->setText(
        QCoreApplication::translate("TExportOptionsBox", "Page options: %1")
            .arg(QCoreApplication::translate("TExportOptionsBox", "own resolution")));
    ui.pageOptionsLabel->show();
    // Showing controls and changing a text only ask for a new layout. Handling the pending events
    // carries it out, so that the widths read next are the new ones. The same holds after the
    // resize below.
    QApplication::processEvents();
    VerifyNothingClipped(form.get());
    // The window still fits a screen of 1024 x 600, and nothing is cut there either.
    QVERIFY2(form->minimumSizeHint().width() <= 1024,
             qPrintable(QString::number(form->minimumSizeHint().width())));
    // The minimum width is checked before this, since a window that needs more than 1024 may not
    // take the size asked for.
    form->resize(1024, 600);
    QApplication::processEvents();
    VerifyNothingClipped(form.get());
    if (language == QLatin1String("C")) {
        // English keeps the buttons as they are.
        for (QToolButton* button : {ui.addButton, ui.exitButton}) {
            // Widths are in Qt's device-independent pixels, so 60 also holds when the screen is
            // scaled. Other languages may need wider buttons, hence the check under C alone.
            QCOMPARE(button->width(), 60);
        }
    }

    // The form is the parent, but the dialog lives on the stack. It is gone when the test returns,
    // by a failed check too, and so before cleanup() closes the form.
    TExportOptionsBox options(form.get());
    options.show();
    // Once the dialog is exposed its layout has been applied; widths read earlier could be those
    // from before it was laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&options));
    VerifyNothingClipped(&options);
    options.hide();

    AboutBox->show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    VerifyNothingClipped(AboutBox);
    AboutBox->hide();
}

// Without a translation the window's reasons are the core's own texts, for every reason and
// warning there is (a reason added to the core without a text here shows this).
void tst_Translations::ReasonsAreTheCoresTextsInEnglish_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("detail");
    // The loop counts on the reasons being numbered without a gap from 0 and on NoMemory being the
    // highest. A reason numbered above it is not tested until this bound moves.
    for (int reason = 0; reason <= int(TConversionReason::NoMemory); ++reason) {
        // Zero stands for no system error; the others are a missing file, a used-up quota and a
        // full disk. Each is paired with each reason, so a text that takes in the system's error
        // is compared as well. The detail stays at 12 in these rows.
        for (const int error : {0, ENOENT, EDQUOT, ENOSPC}) {
            QTest::addRow("reason %d errno %d", reason, error) << reason << error << 12;
        }
    }
    // A picture's reasons name what is wrong by their detail: every one there is, and past.
    for (const TConversionReason reason :
         {TConversionReason::NotPicture, TConversionReason::BadPicture,
          TConversionReason::PictureTooLarge}) {
        // Details 0 to 16 give 17 rows for each of the three reasons, 51 in all. Numbers without a
        // wording of their own must also come out the same on both sides.
        for (int detail = 0; detail <= 16; ++detail) {
            QTest::addRow("reason %d detail %d", int(reason), detail) << int(reason) << 0 << detail;
        }
    }
}

void tst_Translations::ReasonsAreTheCoresTextsInEnglish() {
    QFETCH(int, reason);
    QFETCH(int, error);
    QFETCH(int, detail);
    InstallTranslations(QLocale::c());
    // The outcome's status is varied too, so that the two functions must agree for a rejected
    // entry and for a cancelled run with the same reason, error and detail.
    for (const TConversionStatus status :
         {TConversionStatus::EntryRejected, TConversionStatus::Cancelled}) {
        TConversionOutcome outcome;
        outcome.Status = status;
        outcome.Reason = TConversionReason(reason);
        outcome.Error = error;
        outcome.Detail = detail;
        QCOMPARE(ReasonText(outcome), QString::fromStdString(Describe(outcome)));
    }
    // The row's number is used a second time, now as a warning. The bound keeps numbers past the
    // last warning from being cast to one. The warnings are covered in full as long as NotSrgb is
    // not numbered above NoMemory.
    if (reason <= int(TPdfWarning::NotSrgb)) {
        QCOMPARE(WarningText(TPdfWarning(reason)),
                 QString::fromStdString(Describe(TPdfWarning(reason))));
    }
}

void tst_Translations::ReasonsAreTranslated_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("reason");
    // For some reasons the detail is a number that appears in the text: 12 gives "12 bits" in the
    // French row, 2 gives "2 componentes" in the Spanish one. For BadPicture, NotPicture and
    // PictureTooLarge it picks the wording instead. Where the text uses neither, the rows have 0.
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("de not JPEG") << "de" << int(TConversionReason::NotJpeg) << 0
                                 << "keine JPEG-Datei (sie beginnt nicht mit FF D8)";
    QTest::newRow("fr precision") << "fr" << int(TConversionReason::Precision) << 12
                                  << "échantillons de 12 bits ; seuls les JPEG 8 bits peuvent "
                                     "être placés";
    QTest::newRow("es components") << "es" << int(TConversionReason::Components) << 2
                                   << "2 componentes de color; solo se pueden colocar 3 (RGB), 4 "
                                      "(CMYK) o 1 (escala de grises)";
    QTest::newRow("it locked") << "it" << int(TConversionReason::Locked) << 0
                               << "bloccato da un’altra esecuzione";
    QTest::newRow("pt_BR folder") << "pt_BR" << int(TConversionReason::TargetIsFolder) << 0
                                  << "é uma pasta";
    QTest::newRow("de damaged PNG") << "de" << int(TConversionReason::BadPicture) << 7
                                    << "eine beschädigte PNG-Datei: ihre komprimierten "
                                       "Pixeldaten sind fehlerhaft";
    QTest::newRow("fr GIF") << "fr" << int(TConversionReason::NotPicture) << 2
                            << "un fichier GIF ; seuls les fichiers JPEG et PNG peuvent être "
                               "placés";
    QTest::newRow("it too wide") << "it" << int(TConversionReason::PictureTooLarge) << 11
                                 << "più di 65.535 pixel di larghezza o di altezza";
}

// The rules between page options, as the options dialog names a broken one: English without
// a translation, else the language's words; a text the translations do not know stays.
void tst_Translations::RulesAreTranslated_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    // The English sentence is itself what the translation is looked up by, so it has to match the
    // rule's wording to the letter. A changed word would bring back the English text, as in the
    // row "unknown".
    const QString margin = QStringLiteral("the margin leaves less than 1 point for the picture");
    QTest::newRow("C") << "C" << margin << margin;
    QTest::newRow("de") << "de" << margin << "der Rand lässt dem Bild weniger als 1 Punkt";
    QTest::newRow("fr") << "fr"
                        << "the paper's sides must be at most 200 inches"
                        << "les côtés du papier doivent mesurer au plus 200 pouces";
    QTest::newRow("unknown") << "de"
                             << "a rule of tomorrow"
                             << "a rule of tomorrow";
}

void tst_Translations::RulesAreTranslated() {
    QFETCH(QString, language);
    QFETCH(QString, rule);
    QFETCH(QString, text);
    InstallTranslations(QLocale(language));
    QCOMPARE(RuleText(rule.toStdString()), text);
}

void tst_Translations::ReasonsAreTranslated() {
    QFETCH(QString, language);
    QFETCH(int, reason);
    QFETCH(int, detail);
    QFETCH(QString, text);
    // No row here is for C, so a translation must be found. Checking that first keeps a missing
    // translation apart from a wrong text.
    QVERIFY(InstallTranslations(QLocale(language)));
    TConversionOutcome outcome;
    outcome.Status = TConversionStatus::EntryRejected;
    outcome.Reason = TConversionReason(reason);
    outcome.Detail = detail;
    QCOMPARE(ReasonText(outcome), text);
}

// The real program, as the desktop starts it: the translation follows LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG as Qt reads them; English under C, POSIX and English locales.
void tst_Translations::HelpFollowsTheEnvironment_data() {
    // Settings in the form NAME=value. The four language variables that a row does not name are
    // absent from the program's environment, not empty.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("firstLine");
    const QString english = QStringLiteral("Usage: plkw [OPTION]... [FILE|FOLDER]...");
    const QString german = QStringLiteral("Aufruf: plkw [OPTION]... [DATEI|ORDNER]...");
    const QString french = QStringLiteral("Utilisation : plkw [OPTION]... [FICHIER|DOSSIER]...");
    QTest::newRow("LANG=C") << QStringList{"LANG=C"} << english;
    QTest::newRow("LANG=POSIX") << QStringList{"LANG=POSIX"} << english;
    QTest::newRow("LANG=en_US") << QStringList{"LANG=en_US.UTF-8"} << english;
    QTest::newRow("LANG=de_DE") << QStringList{"LANG=de_DE.UTF-8"} << german;
    QTest::newRow("LANG=fr_FR") << QStringList{"LANG=fr_FR.UTF-8"} << french;
    QTest::newRow("LANG=es_ES") << QStringList{"LANG=es_ES.UTF-8"}
                                << "Uso: plkw [OPCIÓN]... [ARCHIVO|CARPETA]...";
    QTest::newRow("LANG=it_IT") << QStringList{"LANG=it_IT.UTF-8"}
                                << "Uso: plkw [OPZIONE]... [FILE|CARTELLA]...";
    QTest::newRow("LANG=pt_BR") << QStringList{"LANG=pt_BR.UTF-8"}
                                << "Uso: plkw [OPÇÃO]... [ARQUIVO|PASTA]...";
    QTest::newRow("LC_ALL over LANG")
        << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8"} << french;
    QTest::newRow("LC_ALL=C over LANG") << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << english;
    // LANGUAGE is a list in order of preference, split by colons. "de:fr" therefore gives German,
    // although LANG says French.
    QTest::newRow("LANGUAGE first") << QStringList{"LANG=fr_FR.UTF-8", "LANGUAGE=de:fr"} << german;
    QTest::newRow("LANGUAGE over an English LANG")
        << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=de"} << german;
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{"LANG=de_DE.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"} << french;
    // As GNU programs do: a C messages locale is English, whatever LANGUAGE says.
    QTest::newRow("LC_ALL=C over LANGUAGE")
        << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=de", "LC_ALL=C"} << english;
    QTest::newRow("LANG=C.UTF-8 over LANGUAGE")
        << QStringList{"LANG=C.UTF-8", "LANGUAGE=fr"} << english;
    // With LANG and the LC_ variables absent the messages locale is C, so this falls under the
    // same rule as the two rows above and LANGUAGE has no effect.
    QTest::newRow("LANGUAGE alone") << QStringList{"LANGUAGE=de"} << english;
}

void tst_Translations::HelpFollowsTheEnvironment() {
    QFETCH(QStringList, environment);
    QFETCH(QString, firstLine);
    QProcess plkw;
    // Starts from the tests' own environment, so that whatever else the program needs to run is
    // kept, and takes out just the language variables. An LC_ALL=C left over from the machine
    // running the tests would otherwise turn the German row English.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        variables.remove(QString::fromLatin1(name));
    }
    for (const QString& setting : environment) {
        // Splits at the first "=": in "LANG=de_DE.UTF-8" it stands at 4, so the name is the 4
        // characters before it and the value starts at 5.
        const qsizetype equals = setting.indexOf(u'=');
        variables.insert(setting.left(equals), setting.mid(equals + 1));
    }
    plkw.setProcessEnvironment(variables);
    plkw.start(QStringLiteral(PLKW_PATH), {QStringLiteral("--help")});
    // Also false when the program could not be started, so start() needs no check of its own. The
    // limit is 30 seconds.
    QVERIFY(plkw.waitForFinished(30000));
    // Comes before the exit code, which has a meaning only if the program did not crash.
    QCOMPARE(plkw.exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw.exitCode(), 0);
    const QString output = QString::fromUtf8(plkw.readAllStandardOutput());
    QCOMPARE(output.section(u'\n', 0, 0), firstLine);
    // Nothing may be printed beside the help, so a warning about the locale, for example, fails
    // the row.
    QCOMPARE(QString::fromUtf8(plkw.readAllStandardError()), QString());
    // No line is longer than the English help's longest.
    qsizetype longest = 0;
    // HelpText() is called in this process, where cleanup() has put the translations back to C
    // after earlier tests. The environment made for the program does not reach it, so the measure
    // stays the English text.
    for (const QString& line : QString::fromStdString(HelpText()).split(u'\n')) {
        longest = std::max(longest, line.size());
    }
    for (const QString& line : output.split(u'\n')) {
        // Lengths are counted in QString's UTF-16 units, so "Ç" counts as one and not as its two
        // bytes in UTF-8. A line just as long as the longest English one passes; a longer one is
        // printed with the failure.
        QVERIFY2(line.size() <= longest, qPrintable(line));
    }
}

// Written out instead of using QTEST_MAIN, because the window needs a TApplication. It is made
// before the test object and so outlives it. The exit code is that of qExec(), which is not zero
// when a test fails.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_Translations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Translations.moc"
