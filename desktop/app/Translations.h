// Translations.h - plkw's texts in the user's language: its own translations, built into the
// program, and Qt's for Qt's dialogs.
#pragma once

#include <QLocale>
#include <QStringList>

// The languages plkw is translated into, as its translation files name them ("de", "pt_BR").
QStringList TranslatedLanguages();

// Installs the translators for `locale` on the application (which must exist), replacing any
// that an earlier call installed: plkw's own from its resources, and Qt's own qtbase
// translation from Qt's translation folder where the system has one. QLocale::system()
// follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Under C, POSIX, English or a language
// without a translation nothing is installed and every text stays in English. True when
// plkw's own translation was installed.
bool InstallTranslations(const QLocale& locale = QLocale::system());
