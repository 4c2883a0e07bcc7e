// UsersBus.cpp - whether a D-Bus connection leads to the user's own bus.
#include "app/UsersBus.h"

#include <QByteArrayList>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libdbus's own call for the socket of a connection (dbus/dbus-connection.h):
//   dbus_bool_t dbus_connection_get_socket(DBusConnection* connection, int* fd);
// Qt's D-Bus module is built on libdbus and gives its DBusConnection as internalPointer().
// The call is looked up in the libdbus that Qt already loaded, so nothing more is linked.
using TGetSocket = uint32_t (*)(void* connection, int* fd);

// The connection's socket, or -1.
int ConnectionSocket(const QDBusConnection& bus) {
    void* connection = bus.internalPointer();
    if (connection == nullptr || !bus.isConnected()) {
        return -1;
    }
    void* library = dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return -1;
    }
    TGetSocket getSocket = nullptr;
    void* symbol = dlsym(library, "dbus_connection_get_socket");
    std::memcpy(&getSocket, &symbol, sizeof getSocket);
    int fd = -1;
    if (getSocket == nullptr || getSocket(connection, &fd) == 0) {
        fd = -1;
    }
    dlclose(library); // Qt still holds the library: this only drops the count taken above
    return fd;
}

// An address value's bytes: %XX stands for the byte XX; any other byte for itself.
bool Unescape(const QByteArray& value, QByteArray& bytes) {
    for (qsizetype k = 0; k < value.size(); ++k) {
        if (value[k] != '%') {
            continue;
        }
        if (k + 2 >= value.size() || !std::isxdigit(uchar(value[k + 1])) ||
            !std::isxdigit(uchar(value[k + 2]))) {
            return false;
        }
    }
    bytes = QByteArray::fromPercentEncoding(value);
    return !bytes.isEmpty() && !bytes.contains('\0');
}

// The socket at `path` and its folder, as lstat finds them (links are not followed).
bool IsUsersSocket(const QByteArray& path, uid_t user, QByteArray& why) {
    if (!path.startsWith('/')) {
        why = "the socket " + path + " is not a full path";
        return false;
    }
    struct stat socketStatus {};
    if (lstat(path.constData(), &socketStatus) != 0) {
        why = "the socket " + path + " cannot be looked at: " + std::strerror(errno);
        return false;
    }
    if (!S_ISSOCK(socketStatus.st_mode)) {
        why = path + " is not a socket";
        return false;
    }
    if (socketStatus.st_uid != user) {
        why = "the socket " + path + " belongs to user " + QByteArray::number(socketStatus.st_uid);
        return false;
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    struct stat folderStatus {};
    if (lstat(folder.constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
        why = "the socket's folder " + folder + " is not a folder";
        return false;
    }
    if (folderStatus.st_uid != user && folderStatus.st_uid != 0) {
        why = "the socket's folder " + folder + " belongs to user " +
              QByteArray::number(folderStatus.st_uid);
        return false;
    }
    if ((folderStatus.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "others can write in the socket's folder " + folder;
        return false;
    }
    return true;
}

} // namespace

TBusPeer BusPeer(const QDBusConnection& bus) {
    TBusPeer peer;
    const int fd = ConnectionSocket(bus);
    if (fd < 0) {
        return peer;
    }
    // Only a local socket has credentials; for any other the kernel gives none (uid -1).
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return peer;
    }
    peer.Kind = TBusPeer::TKind::NotLocal;
    if (local.ss_family != AF_UNIX) {
        return peer;
    }
    ucred credentials{};
    socklen_t credentialsLength = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &credentialsLength) != 0 ||
        credentialsLength != sizeof credentials || credentials.pid == 0) {
        return peer;
    }
    peer.Kind = TBusPeer::TKind::Local;
    peer.Uid = credentials.uid;
    return peer;
}

bool IsUsersSocketAddress(const QByteArray& address, uid_t user, QByteArray& why) {
    // address  = entry (";" entry)*      entry = transport ":" key "=" value ("," key "=" value)*
    // A value's bytes outside [-0-9A-Za-z_/.\*] are written %XX. An empty entry is skipped.
    bool any = false;
    for (const QByteArray& entry : address.split(';')) {
        if (entry.isEmpty()) {
            continue;
        }
        any = true;
        if (!entry.startsWith("unix:")) {
            why = "the bus address " + entry + " is not a local socket";
            return false;
        }
        QByteArray path;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = pair.left(equals);
            if (equals < 0 || key.isEmpty()) {
                why = "the bus address " + entry + " cannot be read";
                return false;
            }
            if (key == "path") {
                if (!path.isEmpty() || !Unescape(pair.mid(equals + 1), path)) {
                    why = "the bus address " + entry + " cannot be read";
                    return false;
                }
            } else if (key != "guid") {
                why = "the bus address " + entry + " is not a socket file";
                return false;
            }
        }
        if (path.isEmpty()) {
            why = "the bus address " + entry + " is not a socket file";
            return false;
        }
        if (!IsUsersSocket(path, user, why)) {
            return false;
        }
    }
    if (!any) {
        why = "no bus address";
    }
    return any;
}

bool IsUsersBus(const TBusPeer& peer, const QByteArray& address, uid_t user, QByteArray& why) {
    switch (peer.Kind) {
    case TBusPeer::TKind::Local:
        if (peer.Uid != user) {
            why = "the bus runs as user " + QByteArray::number(peer.Uid);
            return false;
        }
        return true;
    case TBusPeer::TKind::NotLocal:
        why = "the bus is not on a local socket";
        return false;
    case TBusPeer::TKind::Unreachable:
        break;
    }
    return IsUsersSocketAddress(address, user, why);
}

QByteArray SessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return {};
    }
    return "unix:path=" + QByteArray(runtime).append("/bus").toPercentEncoding("/");
}
