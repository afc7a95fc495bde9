#include "toolkit/network/server_socket.h"

#include <QSocketNotifier>
#include <QTimer>
#include <string_view>

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/socket_error.h"
#include "toolkit/network/system_sockets.h"

namespace {

// How long accepting rests when the process has run out of descriptors.
constexpr int AcceptRetryMilliseconds = 200;
// Connections taken in one round of the event loop; a flood of them waits for the next rounds,
// so that the window goes on answering.
constexpr int MaxAcceptsPerNotification = 64;

// The call failed: closes what it was called on, and says which call it was.
[[noreturn]] void Failed(int descriptor, std::string_view api) {
    const int code = LastSocketError();
    CloseSocket(descriptor);
    throw SystemSocketError(code, api);
}

}  // namespace

TServerSocket::TServerSocket(QObject* parent) : QObject(parent) {}

TServerSocket::~TServerSocket() {
    // The accepted connections, children of this object, close their own descriptors.
    if (Active()) {
        acceptNotifier_->setEnabled(false);
        CloseSocket(listener_);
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
    int descriptor = NewSocket(AF_INET6, SOCK_STREAM, 0);
    if (descriptor < 0 && FamilyMissing(LastSocketError())) {
        family = AF_INET;
        descriptor = NewSocket(AF_INET, SOCK_STREAM, 0);
    }
    if (descriptor < 0) {
        throw SystemSocketError(LastSocketError(), "socket");
    }
    if ((family == AF_INET6 && AcceptIpv4Too(descriptor) != 0) || ReuseAddress(descriptor) != 0) {
        Failed(descriptor, "setsockopt");
    }
    // A live listener on the port still makes bind fail.
    if (BindToEveryAddress(descriptor, family, port_) != 0) {
        Failed(descriptor, "bind");
    }
    if (StartListening(descriptor) != 0) {
        Failed(descriptor, "listen");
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
    const int port = LocalPort(listener_);
    if (port < 0) {
        throw SystemSocketError(LastSocketError(), "getsockname");
    }
    return port;
}

void TServerSocket::AcceptPending() {
    for (int taken = 0; taken < MaxAcceptsPerNotification; ++taken) {
        if (DescriptorsRunningLow(listener_)) {
            PauseAccepting();
            return;
        }
        // The peer's address comes with the connection, also when it has already gone.
        sockaddr_storage peer{};
        socklen_t peerLength = 0;
        const int descriptor = AcceptConnection(listener_, peer, peerLength);
        if (descriptor < 0) {
            const int code = LastSocketError();
            if (LostBeforeAccept(code)) {
                continue;
            }
            if (OutOfResources(code)) {
                PauseAccepting();
            } else if (!WouldBlock(code)) {
                Guard([code] { throw SystemSocketError(code, "accept"); });
            }
            return;
        }
        auto* connection = new TCustomWinSocket({.read = &OnClientRead,
                                                 .peerClosed = &OnClientDisconnect,
                                                 .failed = &OnClientError,
                                                 .named = &OnClientLookup},
                                                TCustomWinSocket::Lifetime::FreedWhenClosed, this);
        connection->Attach(descriptor, peer, peerLength);
        if (OnClientConnect) {
            Guard([this, id = connection->Id()] { OnClientConnect(id); });
        }
    }
}

void TServerSocket::PauseAccepting() {
    acceptNotifier_->setEnabled(false);
    QTimer::singleShot(AcceptRetryMilliseconds, this, [this] {
        acceptNotifier_->setEnabled(true);
        Guard([this] { AcceptPending(); });
    });
}
