// WindowHandOver.cpp - the window's name on the session bus and the call through which a
// later plkw hands its entries to it.
#include "app/WindowHandOver.h"

#include "app/Application.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <climits>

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

void TWindowService::Activate(const QVariantMap& platformData) {
    Q_UNUSED(platformData);
    emit HandedOver({});
}

void TWindowService::Open(const QStringList& uris, const QVariantMap& platformData) {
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
    QDBusConnectionInterface* daemon = bus.interface();
    if (daemon == nullptr) {
        return THandOverOutcome::NoWindow;
    }
    // The call goes to the owner's own connection, so that a window that ends meanwhile is
    // told apart from one that is slow, and no later owner gets it unasked.
    const QDBusReply<QString> owner = daemon->serviceOwner(BusName());
    if (!owner.isValid()) {
        return THandOverOutcome::NoWindow;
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
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        qCDebug(HandOverLog).noquote() << owner.value() << "took them";
        return THandOverOutcome::Taken;
    }
    qCDebug(HandOverLog).noquote()
        << owner.value() << "answered" << reply.errorName() << reply.errorMessage();
    // No reply: either the time ran out, or the window ended without answering (the bus
    // answers for it then). Only a window that is still there can take the entries later.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        const QDBusReply<bool> there = daemon->isServiceRegistered(owner.value());
        if (!there.isValid() || there.value()) {
            return THandOverOutcome::NoAnswer;
        }
    }
    return THandOverOutcome::NoWindow;
}

TWindowStart StartOrHandOver(TWindowService& service, const QDBusConnection& bus,
                             const THandOver& handOver, int timeoutMs) {
    if (!bus.isConnected()) {
        qCDebug(HandOverLog).noquote()
            << "no session bus (" + bus.lastError().message() + "): a window of its own";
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
                                                  "within 1 second; it adds the files if it "
                                                  "answers later")
            : QCoreApplication::translate("plkw",
                                          "the Pagelark window that runs did not answer "
                                          "within %n seconds; it adds the files if it "
                                          "answers later",
                                          nullptr, seconds);
    return "plkw: " + text.toUtf8() + '\n';
}
