#include "toolkit/client_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

#include "toolkit/exception_guard.h"
#include "toolkit/socket_error.h"

TClientSocket::TClientSocket(QObject* parent)
    : QObject(parent),
      // An orderly close by the host is not reported: the connection just closes.
      socket_(new TCustomWinSocket({.read = &OnRead, .peerClosed = nullptr},
                                   TCustomWinSocket::Lifetime::UntilOwnerDies, this)) {}

TClientSocket::~TClientSocket() {
    if (attempt_ >= 0) {
        attemptNotifier_->setEnabled(false);
        ::close(attempt_);
    }
}

void TClientSocket::SetHost(const QString& host) {
    host_ = host;
}

QString TClientSocket::Host() const {
    return host_;
}

void TClientSocket::SetPort(int port) {
    port_ = port;
}

int TClientSocket::Port() const {
    return port_;
}

void TClientSocket::Open() {
    if (lookingUp_ || attempt_ >= 0 || socket_->Connected()) {
        return;
    }
    if (host_.isEmpty()) {
        throw NoAddressError();
    }
    lookingUp_ = true;
    LookUpHostInBackground(host_.toStdString(), port_, *this,
                           [this](HostAddresses found) { LookupFinished(std::move(found)); });
}

TCustomWinSocket& TClientSocket::Socket() {
    return *socket_;
}

void TClientSocket::LookupFinished(HostAddresses found) {
    lookingUp_ = false;
    if (!found.failure.empty()) {
        throw ESocketError(found.failure);
    }
    addresses_ = std::move(found.addresses);
    nextAddress_ = 0;
    TryNextAddress();
}

void TClientSocket::TryNextAddress() {
    while (nextAddress_ < addresses_.size()) {
        const SocketAddress& address = addresses_[nextAddress_++];
        const int descriptor =
            ::socket(address.family, address.type | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
        if (descriptor < 0) {
            lastError_ = errno;
            continue;
        }
        if (::connect(descriptor, address.Get(), address.length) == 0) {
            Established(descriptor);
            return;
        }
        if (errno == EINPROGRESS || errno == EINTR) {
            attempt_ = descriptor;
            attemptNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
            connect(attemptNotifier_, &QSocketNotifier::activated, this,
                    [this] { Guard([this] { AttemptFinished(); }); });
            return;
        }
        // Even a refusal that comes at once is reported from here, never from Open.
        lastError_ = errno;
        ::close(descriptor);
    }
    Guard([code = lastError_] { throw AsyncSocketError(code); });
}

void TClientSocket::AttemptFinished() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(attempt_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    const int descriptor = attempt_;
    attemptNotifier_->setEnabled(false);
    attemptNotifier_->deleteLater();
    attemptNotifier_ = nullptr;
    attempt_ = -1;
    if (error == 0) {
        Established(descriptor);
        return;
    }
    lastError_ = error;
    ::close(descriptor);
    TryNextAddress();
}

void TClientSocket::Established(int descriptor) {
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        peerLength = 0;  // no name to look up, then
    }
    socket_->Attach(descriptor, peer, peerLength);
    socket_->Dispatch([this] {
        if (OnConnect) {
            OnConnect(*socket_);
        }
    });
}
