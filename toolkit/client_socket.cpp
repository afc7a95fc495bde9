#include "toolkit/client_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "toolkit/exception_guard.h"
#include "toolkit/socket_error.h"

TClientSocket::TClientSocket(QObject* parent)
    : QObject(parent),
      socket_(new TCustomWinSocket(
          {
              .read =
                  [this](TCustomWinSocket& connection) {
                      if (OnRead) {
                          OnRead(connection);
                      } else {
                          connection.ReceiveText();  // unread bytes would stop the reads
                      }
                  },
              // An orderly close by the host is not reported: the connection just closes.
              .peerClosed = [](TCustomWinSocket&) {},
          },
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
    if (lookup_ != nullptr || attempt_ >= 0 || socket_->Connected()) {
        return;
    }
    if (host_.isEmpty()) {
        throw NoAddressError();
    }
    lookup_ = new QFutureWatcher<HostAddresses>(this);
    connect(lookup_, &QFutureWatcherBase::finished, this,
            [this] { Guard([this] { LookupFinished(); }); });
    lookup_->setFuture(LookUpHostInBackground(host_.toStdString(), port_));
}

TCustomWinSocket& TClientSocket::Socket() {
    return *socket_;
}

void TClientSocket::LookupFinished() {
    HostAddresses found = lookup_->result();
    lookup_->deleteLater();
    lookup_ = nullptr;
    if (!found.failure.empty()) {
        Guard([&found] { throw ESocketError(found.failure); });
        return;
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
    socket_->Attach(descriptor);
    socket_->Dispatch([this] {
        if (OnConnect) {
            OnConnect(*socket_);
        }
    });
}
