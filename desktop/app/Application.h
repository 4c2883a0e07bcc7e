// Application.h - the application object of plkw and its default error report.
//
// An error raised inside an event handler ends that handler and is shown in a modal
// critical box captioned with the application title; the window stays usable.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Caption of the error box; the main window keeps its own caption.
constexpr char ApplicationTitle[] =
    QT_TRANSLATE_NOOP("TApplication", "Export JPG images to PDF file");

// Pagelark's one id on the desktop: the desktop entry is <ApplicationId>.desktop, the
// icon theme's icon and the AppStream component carry the same name.
constexpr char ApplicationId[] = "example.pagelark.Pagelark";

// The error report's text for `message`: a full stop is appended when the message's last
// character has a code greater than that of "." (so "...file" gets one, "...!" and
// "...)" do not).
QString ErrorReportText(const QString& message);

class TApplication : public QApplication {
    Q_OBJECT
  public:
    // Also names the desktop entry (ApplicationId) and gives every window the
    // application icon (ApplicationIcon).
    TApplication(int& argc, char** argv);

    QString Title() const { return title; }
    void SetTitle(const QString& text) { title = text; }

    // Shows the error report for `error`: ShowErrorBox with the title and ErrorReportText.
    // Anything that is not a std::exception reads "Unexpected error".
    void HandleException(std::exception_ptr error);

    // Shows the modal critical box with an OK button, owned by the active window.
    // Tests put a recorder in its place so that nothing blocks.
    std::function<void(const QString& caption, const QString& text)> ShowErrorBox;

    // Last-resort catcher for errors raised inside event delivery.
    bool notify(QObject* receiver, QEvent* event) override;

    static TApplication* Instance(); // nullptr when the running application is another kind

  private:
    QString title = tr(ApplicationTitle);
};

// Runs one event handler. An error it raises ends it here and goes to the application's
// error report, so no exception ever travels back into Qt's own code. Without a
// TApplication the error is rethrown to the caller.
void RunHandler(const std::function<void()>& handler);

// Binds a parameterless member handler for connect(): the handler runs under RunHandler.
template <typename TOwner> auto Handler(TOwner* owner, void (TOwner::*handler)()) {
    return [owner, handler] { RunHandler([owner, handler] { (owner->*handler)(); }); };
}
