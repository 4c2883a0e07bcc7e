// Translations.h - plkw's texts in the user's language: its own translations, built into the
// program, and Qt's for Qt's dialogs.
#pragma once

#include <QLocale>
#include <QStringList>

// The languages plkw is translated into, as its translation files name them ("de", "pt_BR").
QStringList TranslatedLanguages();

// The locale whose language the texts take, as GNU programs choose theirs: QLocale::system()
// (LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG), but C when the messages category
// (the first of LC_ALL, LC_MESSAGES and LANG that is set) is C or POSIX, or none is set:
// `LC_ALL=C plkw` is English whatever LANGUAGE says.
QLocale MessagesLocale();

// Installs the translators for `locale` on the application (which must exist), replacing any
// that an earlier call installed: plkw's own from its resources, and Qt's own qtbase
// translation from Qt's translation folder where the system has one. Under C, a locale whose
// first language is English, or a language without a translation nothing is installed and
// every text stays in English. True when plkw's own translation was installed.
bool InstallTranslations(const QLocale& locale = MessagesLocale());
