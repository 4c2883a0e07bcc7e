// UsersBus.h - whether a D-Bus connection leads to the user's own bus: the kernel's word on
// who runs its other end, or, where that cannot be asked, the socket its address names.
//
// Every answer that comes over a bus can be made up by whoever runs it, so the decision
// rests on what the kernel says: the credentials of the process that listens on the
// connection's socket (SO_PEERCRED), or the owner and mode of the socket file and of its
// folder.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <sys/types.h>

// What the kernel says of the other end of a bus connection's socket.
struct TBusPeer {
    enum class TKind {
        Unreachable, // the connection's socket cannot be asked for (no connection, no socket)
        NotLocal,    // the socket is not a local (AF_UNIX) stream: tcp, for example
        Local        // a local socket; Uid is the user who runs the bus
    };
    TKind Kind = TKind::Unreachable;
    uid_t Uid = 0;
};
// Asks the kernel about the socket that `bus` uses. Never blocks; touches nothing.
TBusPeer BusPeer(const QDBusConnection& bus);

// Whether every entry of the D-Bus address `address` (entries split by ";", as
// DBUS_SESSION_BUS_ADDRESS holds them) is "unix:path=" and a socket that only the user
// `user` can have put there: the socket itself (not a link) owned by `user`, in a folder (not
// a link) owned by `user` or root that neither its group nor others can write. Any other
// address ("unix:abstract=", "unix:tmpdir=", "tcp:", ...), one that cannot be read, or a
// socket that is missing fails. `why` is set to the reason when it fails.
bool IsUsersSocketAddress(const QByteArray& address, uid_t user, QByteArray& why);

// The decision: a bus whose peer the kernel can name is the user's when it is local and runs
// as `user`; when the peer cannot be asked, the bus is the user's when `address` passes
// IsUsersSocketAddress. `why` is set to the reason when it is not the user's.
bool IsUsersBus(const TBusPeer& peer, const QByteArray& address, uid_t user, QByteArray& why);

// The address the session bus is reached at: DBUS_SESSION_BUS_ADDRESS, or, as libdbus does
// without it, the socket "bus" in XDG_RUNTIME_DIR; empty when neither is set.
QByteArray SessionBusAddress();
