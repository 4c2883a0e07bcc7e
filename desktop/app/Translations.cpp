// Translations.cpp - finds and installs plkw's translations and Qt's for the user's locale.
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The translators this unit installed, found again by name to be replaced.
constexpr char OwnTranslator[] = "pagelarkTranslator";
constexpr char QtTranslator[] = "qtbaseTranslator";

// Loads `name`_LANGUAGE.qm from `folder` for the first of the locale's languages that has one
// (de_AT, then de) and installs it; the translator belongs to the application.
bool Install(const QLocale& locale, const QString& name, const QString& folder,
             const char* objectName) {
    QCoreApplication* application = QCoreApplication::instance();
    auto* translator = new QTranslator(application);
    translator->setObjectName(QString::fromLatin1(objectName));
    if (!translator->load(locale, name, QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        translator->deleteLater();
        return false;
    }
    return true;
}

} // namespace

QStringList TranslatedLanguages() {
    return {QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"),
            QStringLiteral("pt_BR")};
}

QLocale MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty()) {
            continue;
        }
        if (value == "C" || value == "POSIX" || value.startsWith("C.")) {
            return QLocale::c();
        }
        return QLocale::system();
    }
    return QLocale::c();
}

bool InstallTranslations(const QLocale& locale) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    for (const char* name : {OwnTranslator, QtTranslator}) {
        for (QTranslator* old : application->findChildren<QTranslator*>(
                 QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(old);
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    // English is the program's own language: a locale whose first language is English (or
    // C) takes no translation, though a later one of its languages has one.
    const QStringList languages = locale.uiLanguages();
    const QLocale::Language first =
        languages.isEmpty() ? QLocale::C : QLocale(languages.first()).language();
    if (first == QLocale::C || first == QLocale::English) {
        return false;
    }
    const bool own = Install(locale, QStringLiteral("pagelark"), QStringLiteral(":/translations"),
                             OwnTranslator);
    // Qt's own texts (the file dialog's, the message boxes' buttons) only beside ours, so that
    // a window is never half in a language plkw does not speak.
    if (own) {
        Install(locale, QStringLiteral("qtbase"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath), QtTranslator);
    }
    return own;
}
