// WindowHandOver.cpp - the window's name on the session bus and the call through which a
// later plkw hands its entries to it.
#include "app/WindowHandOver.h"

#include "app/Application.h"
#include "app/UsersBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>
#include <climits>
#include <unistd.h>

Q_LOGGING_CATEGORY(HandOverLog, "pagelark.handover", QtInfoMsg)

namespace {

constexpr char WindowInterface[] = "org.freedesktop.Application";
constexpr char LeftOutKey[] = "pagelark-left-out";
constexpr char FileScheme[] = "file://";
// Each window's start tries this often to own the name or reach its owner.
constexpr int StartAttempts = 3;

QString BusName() {
    return QString::fromLatin1(ApplicationId);
}

// The errors after which the window surely took nothing: the call found no one to take it,
// or was refused. Any other failure (the connection lost, an answer that cannot be read)
// leaves open whether the window has the entries.
bool TookNothing(const QString& errorName) {
    static const QStringList names = {QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                      QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")};
    return names.contains(errorName);
}

// Calls `message` on `bus` and waits at most `timeoutMs` for its answer by a clock of its
// own, running a local event loop meanwhile: a blocking call waits for ever when the bus goes
// away before the answer comes. Running out of time gives the error NoReply, as the bus's
// own timeout does.
QDBusMessage CallWithin(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs) {
    QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!pending.isFinished()) {
        return message.createErrorReply(QDBusError::NoReply,
                                        QStringLiteral("No answer within the time allowed"));
    }
    return pending.reply();
}

// A call of the bus's own method `method` with `argument`.
QDBusMessage DaemonCall(const QString& method, const QString& argument) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call << argument;
    return call;
}

} // namespace

QString FileUri(const QByteArray& path) {
    return QString::fromLatin1(FileScheme + path.toPercentEncoding("/"));
}

std::optional<QByteArray> PathOfFileUri(const QString& uri) {
    // Bytes of the uri: "file://" | "/" path, each byte outside A-Z a-z 0-9 - . _ ~ / as %XX.
    // A query or fragment, or a host before the path, is not a local file of this form.
    if (!uri.startsWith(QLatin1String(FileScheme)) || uri.size() < 8 ||
        uri[7] != QLatin1Char('/') || uri.contains(QLatin1Char('?')) ||
        uri.contains(QLatin1Char('#'))) {
        return std::nullopt;
    }
    const QByteArray path = QByteArray::fromPercentEncoding(uri.sliced(7).toUtf8());
    if (path.contains('\0')) {
        return std::nullopt;
    }
    return path;
}

TWindowService::TWindowService(QObject* parent) : QObject(parent) {}

TWindowService::~TWindowService() {
    Release();
}

void TWindowService::Release() {
    if (!served) {
        return;
    }
    if (owned) {
        served->interface()->unregisterService(BusName());
        owned = false;
    }
    served->unregisterObject(QString::fromLatin1(WindowObjectPath));
    served.reset();
}

TWindowService::TClaim TWindowService::Claim(const QDBusConnection& bus) {
    Release();
    // The object first: a call that reaches the new owner finds it there.
    QDBusConnection connection = bus;
    if (!connection.registerObject(QString::fromLatin1(WindowObjectPath), this,
                                   QDBusConnection::ExportScriptableSlots)) {
        qCDebug(HandOverLog) << "the object cannot be served:" << connection.lastError().message();
        return TClaim::Failed;
    }
    served = connection;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection.interface()->registerService(BusName(),
                                                QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owned = true;
        qCDebug(HandOverLog).noquote()
            << "this window owns" << BusName() << "as" << connection.baseService();
        return TClaim::Owned;
    }
    Release();
    if (!reply.isValid()) {
        qCDebug(HandOverLog) << "the name was refused:" << reply.error().message();
        return TClaim::Failed;
    }
    return TClaim::Taken;
}

bool TWindowService::CallerIsTheUser() {
    if (!calledFromDBus()) {
        return true;
    }
    // Deliberate: a caller that has left the bus can no longer be named, and is refused too;
    // otherwise any user could call and leave at once.
    const QDBusReply<uint> caller = connection().interface()->serviceUid(message().service());
    if (caller.isValid() && caller.value() == geteuid()) {
        return true;
    }
    qCDebug(HandOverLog).noquote()
        << "refused " + message().member() + " from " + message().service() + ", user " +
               (caller.isValid() ? QString::number(caller.value()) : QStringLiteral("unknown"));
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("This Pagelark window takes calls only from its own user"));
    return false;
}

void TWindowService::Activate(const QVariantMap& platformData) {
    Q_UNUSED(platformData);
    if (!CallerIsTheUser()) {
        return;
    }
    emit HandedOver({});
}

void TWindowService::Open(const QStringList& uris, const QVariantMap& platformData) {
    if (!CallerIsTheUser()) {
        return;
    }
    THandOver handOver;
    // How many the caller left out, and each uri that is not a local file of our form.
    qlonglong leftOut = qMax(0LL, platformData.value(QLatin1String(LeftOutKey)).toLongLong());
    for (const QString& uri : uris) {
        if (std::optional<QByteArray> path = PathOfFileUri(uri)) {
            handOver.Entries.append(std::move(*path));
        } else {
            ++leftOut;
        }
    }
    handOver.LeftOut = static_cast<int>(qMin(leftOut, qlonglong(INT_MAX)));
    emit HandedOver(handOver);
}

THandOverOutcome HandToRunningWindow(const QDBusConnection& bus, const THandOver& handOver,
                                     int timeoutMs) {
    // The call goes to the owner's own connection, so that a window that ends meanwhile is
    // told apart from one that is slow, and no later owner gets it unasked. Nothing has been
    // sent while the bus does not name it.
    const QDBusReply<QString> owner =
        CallWithin(bus, DaemonCall(QStringLiteral("GetNameOwner"), BusName()), timeoutMs);
    if (!owner.isValid()) {
        return THandOverOutcome::NoWindow;
    }
    // Names go only to a window of this user. A unique name is never given to another
    // connection, so the user the bus names is the user of the connection called below.
    const QDBusReply<uint> ownerUser = CallWithin(
        bus, DaemonCall(QStringLiteral("GetConnectionUnixUser"), owner.value()), timeoutMs);
    if (!ownerUser.isValid() &&
        ownerUser.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return THandOverOutcome::NoWindow; // the window ended meanwhile: the name may be free
    }
    if (!ownerUser.isValid() || ownerUser.value() != geteuid()) {
        qCDebug(HandOverLog).noquote() << "the name's owner" << owner.value() << "runs as user"
                                       << (ownerUser.isValid() ? QString::number(ownerUser.value())
                                                               : QStringLiteral("unknown"));
        return THandOverOutcome::OtherUser;
    }
    const bool activate = handOver.Entries.isEmpty() && handOver.LeftOut == 0;
    QDBusMessage call = QDBusMessage::createMethodCall(
        owner.value(), QString::fromLatin1(WindowObjectPath), QString::fromLatin1(WindowInterface),
        activate ? QStringLiteral("Activate") : QStringLiteral("Open"));
    QVariantMap platformData;
    if (!activate) {
        QStringList uris;
        uris.reserve(handOver.Entries.size());
        for (const QByteArray& entry : handOver.Entries) {
            uris.append(FileUri(entry));
        }
        call << uris;
        platformData.insert(QLatin1String(LeftOutKey), handOver.LeftOut);
    }
    call << platformData;
    qCDebug(HandOverLog).noquote()
        << "handing" << handOver.Entries.size() << "entries over to" << owner.value();
    const QDBusMessage reply = CallWithin(bus, call, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        qCDebug(HandOverLog).noquote() << owner.value() << "took them";
        return THandOverOutcome::Taken;
    }
    qCDebug(HandOverLog).noquote()
        << owner.value() << "answered" << reply.errorName() << reply.errorMessage();
    // An error that says the call reached no window, or that the window refused it: it took
    // nothing.
    if (reply.type() == QDBusMessage::ErrorMessage && TookNothing(reply.errorName())) {
        return THandOverOutcome::NoWindow;
    }
    // No reply: either the time ran out, or the window ended without answering (the bus
    // answers for it then). Only a window that is still there can take the entries later;
    // when the bus's own answer to that cannot be read, the window may still be there.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        const QDBusReply<bool> there =
            CallWithin(bus, DaemonCall(QStringLiteral("NameHasOwner"), owner.value()), timeoutMs);
        if (there.isValid() && !there.value()) {
            return THandOverOutcome::NoWindow;
        }
    }
    // Anything else cannot be read as an answer: the window may have the entries.
    return THandOverOutcome::NoAnswer;
}

TWindowStart StartOrHandOver(TWindowService& service, const QDBusConnection& bus,
                             const QByteArray& busAddress, const THandOver& handOver,
                             int timeoutMs) {
    if (!bus.isConnected()) {
        qCDebug(HandOverLog).noquote()
            << "no session bus (" + bus.lastError().message() + "): a window of its own";
        return TWindowStart::OwnWindow;
    }
    // A bus that is not the user's gets nothing: neither a name of a file nor the window's.
    QByteArray why;
    if (!IsUsersBus(BusPeer(bus), busAddress, geteuid(), why)) {
        qCDebug(HandOverLog).noquote() << "not the user's session bus (" +
                                              QString::fromLocal8Bit(why) +
                                              "): a window of its own";
        return TWindowStart::OwnWindow;
    }
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        switch (service.Claim(bus)) {
        case TWindowService::TClaim::Owned:
            return TWindowStart::NamedWindow;
        case TWindowService::TClaim::Failed:
            qCDebug(HandOverLog) << "a window of its own";
            return TWindowStart::OwnWindow;
        case TWindowService::TClaim::Taken:
            break;
        }
        switch (HandToRunningWindow(bus, handOver, timeoutMs)) {
        case THandOverOutcome::Taken:
            return TWindowStart::HandedOver;
        case THandOverOutcome::NoAnswer:
            return TWindowStart::NoAnswer;
        case THandOverOutcome::OtherUser:
            qCDebug(HandOverLog) << "the name belongs to another user: a window of its own";
            return TWindowStart::OwnWindow;
        case THandOverOutcome::NoWindow:
            break; // the name may be free now: ask again
        }
    }
    qCDebug(HandOverLog) << "no window took the entries: a window of its own";
    return TWindowStart::OwnWindow;
}

QByteArray NoAnswerText(int timeoutMs) {
    const int seconds = (timeoutMs + 999) / 1000;
    const QString text =
        seconds == 1
            ? QCoreApplication::translate("plkw", "the Pagelark window that runs did not answer "
                                                  "within 1 second; the files were not added")
            : QCoreApplication::translate("plkw",
                                          "the Pagelark window that runs did not answer "
                                          "within %n seconds; the files were not added",
                                          nullptr, seconds);
    return "plkw: " + text.toUtf8() + '\n';
}
