#include "toolkit/network/client_socket.h"

#include <QSocketNotifier>
#include <utility>

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/socket_error.h"
#include "toolkit/network/system_sockets.h"

TClientSocket::TClientSocket(QObject* parent)
    : QObject(parent),
      // An orderly close by the host is not reported: the connection just closes.
      socket_(new TCustomWinSocket(
          {.read = &OnRead, .peerClosed = nullptr, .failed = &OnError, .named = nullptr},
          TCustomWinSocket::Lifetime::UntilOwnerDies, this)) {}

TClientSocket::~TClientSocket() {
    if (attempt_ >= 0) {
        attemptNotifier_->setEnabled(false);
        CloseSocket(attempt_);
    }
}

void TClientSocket::SetHost(const QString& host, int announcedPort) {
    host_ = host;
    announcedPort_ = announcedPort;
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

int TClientSocket::AnnouncedPort() const {
    return announcedPort_;
}

void TClientSocket::Open() {
    if (lookingUp_ || attempt_ >= 0 || socket_->Connected()) {
        return;
    }
    if (host_.isEmpty()) {
        throw NoAddressError();
    }
    lookingUp_ = true;
    LookUpHostInBackground(host_.toStdString(), announcedPort_ != 0 ? announcedPort_ : port_, *this,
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
        const int descriptor = NewSocket(address.family, address.type, address.protocol);
        if (descriptor < 0) {
            lastError_ = LastSocketError();
            continue;
        }
        if (StartConnecting(descriptor, address) == 0) {
            Established(descriptor);
            return;
        }
        if (ConnectingGoesOn(LastSocketError())) {
            attempt_ = descriptor;
            attemptNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
            connect(attemptNotifier_, &QSocketNotifier::activated, this,
                    [this] { Guard([this] { AttemptFinished(); }); });
            return;
        }
        // Even a refusal that comes at once is reported from here, never from Open.
        lastError_ = LastSocketError();
        CloseSocket(descriptor);
    }
    Guard([code = lastError_] { throw AsyncSocketError(code); });
}

void TClientSocket::AttemptFinished() {
    const int error = ConnectOutcome(attempt_);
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
    CloseSocket(descriptor);
    TryNextAddress();
}

void TClientSocket::Established(int descriptor) {
    socket_->Attach(descriptor, sockaddr_storage{}, 0);  // the host's name is never looked up
    if (OnConnect) {
        Guard([this] { OnConnect(socket_->Id()); });
    }
}
