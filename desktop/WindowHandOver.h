// WindowHandOver.h - one window per user and desktop session: a later plkw hands its files
// to the window that runs, through a local socket in the user's run-time folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

// The socket's path: $XDG_RUNTIME_DIR/pagelark-window, in a folder that only its user may
// enter. Empty when XDG_RUNTIME_DIR is not set (every plkw then opens its own window).
QString HandOverSocketPath();

// What one plkw hands to the running window: the entries its command line gave (full
// paths) and how many names it left out.
struct THandOver {
    QList<QByteArray> Entries;
    int LeftOut = 0;
};

// The bytes on the socket: a 4-byte little-endian length, then the count left out in
// decimal and each entry, each ended by a NUL byte. The window answers with one byte "1".
QByteArray EncodeHandOver(const THandOver& handOver);
bool DecodeHandOver(const QByteArray& bytes, THandOver& handOver);

// Hands `handOver` to the window listening at `socketPath`. True when a window took it (it
// answered within `timeoutMs`); false when none listens there.
bool HandToRunningWindow(const QString& socketPath, const THandOver& handOver,
                         int timeoutMs = 3000);

// The running window's end: listens at the socket and emits HandedOver for every plkw that
// hands its files over. Only a peer of the same user is heard.
class TWindowServer : public QObject {
    Q_OBJECT
  public:
    explicit TWindowServer(QObject* parent = nullptr);
    // Listens at `socketPath`, taking over a socket that no window answers at any more.
    // False when it cannot (another window took it meanwhile, or the folder refuses).
    bool Listen(const QString& socketPath);

  signals:
    void HandedOver(const THandOver& handOver);

  private:
    void TakeConnection();
    QLocalServer server;
};
