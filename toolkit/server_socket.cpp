#include "toolkit/server_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

#include "toolkit/descriptors.h"
#include "toolkit/exception_guard.h"
#include "toolkit/socket_error.h"

namespace {

// How long accepting rests when the process has run out of descriptors.
constexpr int AcceptRetryMilliseconds = 200;
// Connections taken in one round of the event loop; a flood of them waits for the next rounds,
// so that the window goes on answering.
constexpr int MaxAcceptsPerNotification = 64;

void SetOption(int descriptor, int level, int option, int value) {
    if (::setsockopt(descriptor, level, option, &value, sizeof value) != 0) {
        throw SystemSocketError(errno, "setsockopt");
    }
}

void Bind(int descriptor, int family, int port) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto& any = reinterpret_cast<sockaddr_in6&>(address);
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof any;
    } else {
        auto& any = reinterpret_cast<sockaddr_in&>(address);
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof any;
    }
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        throw SystemSocketError(errno, "bind");
    }
}

// accept's errors that belong to one waiting connection (it went away before it was
// taken) rather than to the listener: the next one may still be taken.
bool LostBeforeAccept(int code) {
    switch (code) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

bool OutOfResources(int code) {
    return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

}  // namespace

TServerSocket::TServerSocket(QObject* parent) : QObject(parent) {}

TServerSocket::~TServerSocket() {
    // The accepted connections, children of this object, close their own descriptors.
    if (Active()) {
        acceptNotifier_->setEnabled(false);
        ::close(listener_);
    }
}

void TServerSocket::SetPort(int port) {
    port_ = port;
}

int TServerSocket::Port() const {
    return port_;
}

void TServerSocket::Open() {
    if (Active()) {
        return;
    }
    int family = AF_INET6;
    int descriptor = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0 && errno == EAFNOSUPPORT) {
        family = AF_INET;
        descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (descriptor < 0) {
        throw SystemSocketError(errno, "socket");
    }
    try {
        if (family == AF_INET6) {
            SetOption(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, 0);  // IPv4 peers too
        }
        // A restart right after a game must not be refused for the old connection's
        // TIME_WAIT; a live listener on the port still makes bind fail.
        SetOption(descriptor, SOL_SOCKET, SO_REUSEADDR, 1);
        Bind(descriptor, family, port_);
        if (::listen(descriptor, SOMAXCONN) != 0) {
            throw SystemSocketError(errno, "listen");
        }
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    listener_ = descriptor;
    acceptNotifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this,
            [this] { Guard([this] { AcceptPending(); }); });
}

bool TServerSocket::Active() const {
    return listener_ >= 0;
}

int TServerSocket::ConnectionCount() const {
    return static_cast<int>(findChildren<TCustomWinSocket*>(Qt::FindDirectChildrenOnly).size());
}

int TServerSocket::ListeningPort() const {
    if (!Active()) {
        return 0;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw SystemSocketError(errno, "getsockname");
    }
    const in_port_t port = address.ss_family == AF_INET6
                               ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                               : reinterpret_cast<const sockaddr_in&>(address).sin_port;
    return ntohs(port);
}

void TServerSocket::AcceptPending() {
    for (int taken = 0; taken < MaxAcceptsPerNotification; ++taken) {
        if (DescriptorsRunningLow(listener_)) {
            PauseAccepting();
            return;
        }
        // The peer's address comes with the connection, also when it has already gone.
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int descriptor = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            const int code = errno;
            if (LostBeforeAccept(code)) {
                continue;
            }
            if (OutOfResources(code)) {
                PauseAccepting();
            } else if (code != EAGAIN && code != EWOULDBLOCK) {
                Guard([code] { throw SystemSocketError(code, "accept"); });
            }
            return;
        }
        auto* connection =
            new TCustomWinSocket({.read = &OnClientRead, .peerClosed = &OnClientDisconnect},
                                 TCustomWinSocket::Lifetime::FreedWhenClosed, this);
        connection->Attach(descriptor, peer, peerLength);
        connection->Dispatch([this, connection] {
            if (OnClientConnect) {
                OnClientConnect(*connection);
            }
        });
    }
}

void TServerSocket::PauseAccepting() {
    acceptNotifier_->setEnabled(false);
    QTimer::singleShot(AcceptRetryMilliseconds, this, [this] {
        acceptNotifier_->setEnabled(true);
        Guard([this] { AcceptPending(); });
    });
}
