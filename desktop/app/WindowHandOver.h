// WindowHandOver.h - one Pagelark window per user: the window owns a name on the user's
// D-Bus session bus, and a later plkw hands its entries to it instead of opening a window.
//
// The window owns the well-known name example.pagelark.Pagelark (ApplicationId, the name of
// its desktop entry) and serves, at the object /example/pagelark/Pagelark, two methods of
// the desktop's standard interface org.freedesktop.Application:
//
//   Activate(a{sv} platform_data)           the window comes to the front
//   Open(as uris, a{sv} platform_data)      the files are added at the end of its list, and
//                                           the window comes to the front
//
// Each uri is "file://" and a full path whose bytes other than A-Z a-z 0-9 - . _ ~ / are
// written as %XX, so every name keeps its bytes (what FileUri writes). A uri of any other
// form counts as a name left out. platform_data may hold "pagelark-left-out" (an integer):
// how many names the caller's command line left out, which the status bar counts too. The
// interface's third method, ActivateAction, is not served: the window has no actions.
//
// A name has one owner, so two plkw started at once give one window. Nothing goes to a bus
// or a window of another user: a later plkw uses the bus only when it is the user's own (see
// UsersBus.h: the kernel names who runs it), and hands names over only to an owner of the
// name that runs as the same user (the bus names the user of each connection); the window
// refuses the calls of any other user. A session bus admits no other user unless its policy
// says otherwise.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// What each start decides, on standard error with QT_LOGGING_RULES=pagelark.handover.debug=true.
Q_DECLARE_LOGGING_CATEGORY(HandOverLog)

// The object that serves the window's methods on the bus.
constexpr char WindowObjectPath[] = "/example/pagelark/Pagelark";

// How long a later plkw waits for the running window's answer.
constexpr int HandOverTimeoutMs = 5000;

// What one plkw hands to the running window: the entries its command line gave (full
// paths) and how many names it left out.
struct THandOver {
    QList<QByteArray> Entries;
    int LeftOut = 0;
};

// "file://" and `path` (a full path) with every byte but A-Z a-z 0-9 - . _ ~ / as %XX.
QString FileUri(const QByteArray& path);
// The path of a uri of that form (%XX of any byte but NUL; characters beyond ASCII as their
// UTF-8 bytes); nothing for any other uri.
std::optional<QByteArray> PathOfFileUri(const QString& uri);

// The window's end: serves Activate and Open and emits HandedOver for each call. Calls are
// served from the event loop of the thread it lives in, so a receiver connected before that
// loop runs misses none. A call from a connection of another user than the one this process
// runs as, or whose user the bus cannot name (a caller that has left the bus before the call
// was served), is answered with the error org.freedesktop.DBus.Error.AccessDenied and hands
// nothing over. Gives the name up when it is destroyed.
class TWindowService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
  public:
    explicit TWindowService(QObject* parent = nullptr);
    ~TWindowService() override;

    enum class TClaim {
        Owned, // this window owns the name; calls come to it from now on
        Taken, // another connection owns the name; nothing is served
        Failed // the bus refused the object or the request (the reason is logged)
    };
    // Serves the object on `bus`, then asks for the name without queueing: of any number of
    // connections that ask at once, exactly one is answered Owned.
    TClaim Claim(const QDBusConnection& bus);

  public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);

  signals:
    // Activate hands over no entry and leaves out none.
    void HandedOver(const THandOver& handOver);

  private:
    // True for a call made in this process, or over the bus by a connection of this
    // process's user; otherwise sends the refusal as the call's reply.
    bool CallerIsTheUser();
    void Release();
    std::optional<QDBusConnection> served; // the bus the object is served on
    bool owned = false;
};

enum class THandOverOutcome {
    Taken,    // the window answered: the entries are in its list
    NoAnswer, // the window is there but did not answer in time, or its answer could not be
              // read; it may have taken the entries, so they must not go to another window
              // (a window that comes to the call once its caller has left refuses it)
    NoWindow, // no window owns the name, it ended without answering, or it refused: it took
              // nothing
    OtherUser // the name's owner runs as another user (or the bus cannot say as whom):
              // nothing was sent to it
};
// Hands `handOver` to the connection that owns the name on `bus` at the moment of the call
// (Activate when it holds no entry and leaves out none, else Open), waiting at most
// `timeoutMs` for the answer; only when the bus says that connection runs as the user this
// process runs as. `bus` must be the user's own (IsUsersBus): only its answers count.
THandOverOutcome HandToRunningWindow(const QDBusConnection& bus, const THandOver& handOver,
                                     int timeoutMs = HandOverTimeoutMs);

enum class TWindowStart {
    OwnWindow,   // no session bus, a bus that is not the user's, the bus refused, or the
                 // name's owner is another user: a window of its own, without the name
    NamedWindow, // `service` owns the name: this plkw's window takes later plkw's entries
    HandedOver,  // the running window took the entries: this plkw ends, status 0
    NoAnswer     // the running window did not answer: this plkw reports it and ends, status 1
};
// One plkw's start: first makes sure `bus` is the user's own (IsUsersBus with the kernel's
// word on its peer, else `busAddress`, the address it was reached at), and uses it not at
// all when it is not; then owns the name, or hands `handOver` to the window that owns it;
// when that window ends without answering, asks for the name again (a few times).
TWindowStart StartOrHandOver(TWindowService& service, const QDBusConnection& bus,
                             const QByteArray& busAddress, const THandOver& handOver,
                             int timeoutMs = HandOverTimeoutMs);

// What a plkw whose window did not answer prints on standard error, with a line break.
QByteArray NoAnswerText(int timeoutMs = HandOverTimeoutMs);
