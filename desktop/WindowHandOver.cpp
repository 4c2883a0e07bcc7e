// WindowHandOver.cpp - the socket through which a later plkw hands its files to the window
// that runs.
#include "WindowHandOver.h"

#include <QDir>
#include <QLocalSocket>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries a list of paths from a newly started process to the one already showing a window, over a
// local socket. The sender connects, writes one length-prefixed message and waits for a one-byte
// answer; the receiver gathers chunks until the announced length is there, decodes, answers and
// then emits HandedOver. EncodeHandOver and DecodeHandOver describe one format and have to change
// together. This constant, 256 MiB, is the buffer size beyond which the receiver drops a
// connection.
constexpr qsizetype MaxHandOverBytes = qsizetype(256) << 20;

// True when the peer of the connected socket `fd` runs as this process's user.
bool SameUser(qintptr fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

QString HandOverSocketPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        return {};
    }
    return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("pagelark-window"));
}

QByteArray EncodeHandOver(const THandOver& handOver) {
    QByteArray body = QByteArray::number(handOver.LeftOut);
    body.append('\0');
    for (const QByteArray& entry : handOver.Entries) {
        body.append(entry).append('\0');
    }
    // With LeftOut 2 and the entry "/a" the body is 2, NUL, /, a, NUL: 5 bytes, so the prefix is
    // 05 00 00 00.
    QByteArray bytes(4, '\0');
    qToLittleEndian(static_cast<quint32>(body.size()), bytes.data());
    return bytes + body;
}

bool DecodeHandOver(const QByteArray& bytes, THandOver& handOver) {
    if (bytes.size() < 4 ||
        qFromLittleEndian<quint32>(bytes.constData()) != static_cast<quint32>(bytes.size() - 4) ||
        !bytes.endsWith('\0')) {
        return false;
    }
    // The closing NUL is cut off first; split would otherwise yield an empty last entry, which the
    // check for a leading slash refuses.
    QList<QByteArray> parts = bytes.sliced(4, bytes.size() - 5).split('\0');
    bool number = false;
    // handOver is overwritten before the remaining checks, so its contents count only when the
    // result is true.
    handOver.LeftOut = parts.takeFirst().toInt(&number);
    handOver.Entries = std::move(parts);
    // Entries are full paths, as the sending plkw made them.
    for (const QByteArray& entry : handOver.Entries) {
        if (!entry.startsWith('/')) {
            return false;
        }
    }
    return number && handOver.LeftOut >= 0;
}

bool HandToRunningWindow(const QString& socketPath, const THandOver& handOver, int timeoutMs) {
    if (socketPath.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(EncodeHandOver(handOver));
    // The waits drive the socket themselves, so no event loop has to run; timeoutMs bounds each
    // wait, not the whole call.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            return false;
        }
    }
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "1";
}

TWindowServer::TWindowServer(QObject* parent) : QObject(parent) {
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &TWindowServer::TakeConnection);
}

bool TWindowServer::Listen(const QString& socketPath) {
    if (socketPath.isEmpty()) {
        return false;
    }
    if (server.listen(socketPath)) {
        return true;
    }
    // A socket left by a window that ended without closing it: nobody answers there.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(500)) {
        return false;
    }
    // Reached only after the probe failed: removing the name under a live listener would leave
    // that window running but unreachable.
    QLocalServer::removeServer(socketPath);
    return server.listen(socketPath);
}

void TWindowServer::TakeConnection() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > MaxHandOverBytes) {
                socket->abort();
                return;
            }
            // With a prefix of 5, decoding waits for 9 buffered bytes; surplus bytes go along and
            // make DecodeHandOver refuse.
            if (buffer->size() < 4 ||
                buffer->size() - 4 < qFromLittleEndian<quint32>(buffer->constData())) {
                return; // more to come
            }
            THandOver handOver;
            const bool read = DecodeHandOver(*buffer, handOver);
            // Answering before the signal keeps slow slots from using up the sender's timeout.
            socket->write(read ? "1" : "0");
            socket->flush();
            socket->disconnectFromServer();
            if (read) {
                emit HandedOver(handOver);
            }
        });
    }
}
