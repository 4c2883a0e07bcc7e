// Application.cpp - the application object of plkw and its default error report.
#include "app/Application.h"

#include "window/CommandPictures.h"

#include <QMessageBox>
#include <QWidget>

namespace {

void ShowCriticalBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), ShowErrorBox(ShowCriticalBox) {
    // The desktop entry's name, so that the desktop matches our windows to the entry (its
    // icon and name in the task bar); and one icon for every window.
    setDesktopFileName(QString::fromLatin1(ApplicationId));
    setWindowIcon(ApplicationIcon());
}

TApplication* TApplication::Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::HandleException(std::exception_ptr error) {
    QString message = tr("Unexpected error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    ShowErrorBox(title, ErrorReportText(message));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        TApplication* application = TApplication::Instance();
        if (application == nullptr) {
            throw;
        }
        application->HandleException(std::current_exception());
    }
}
