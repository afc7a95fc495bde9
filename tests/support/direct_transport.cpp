#include "tests/support/direct_transport.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/socket_error.h"

namespace {

// One event of the twin, as the socket components run theirs; the event loop's next turn then
// frees what was closed.
void Event(const std::function<void()>& step) {
    Guard(step);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

DirectConnection::DirectConnection(DirectTransport& transport, Side side, QObject* owner)
    : MatchConnection(owner), transport_(transport), side_(side) {}

void DirectConnection::Open(const QString& name, bool nameKnown) {
    open_ = true;
    name_ = name;
    nameKnown_ = nameKnown;
}

void DirectConnection::SendText(std::string_view text) {
    if (open_) {
        sent_.append(text);
    }
}

void DirectConnection::WithRemoteHost(std::function<void(const QString& name)> step) {
    if (nameKnown_ && waitingForName_.empty()) {
        step(name_);
        return;
    }
    waitingForName_.push_back(std::move(step));
}

void DirectConnection::NameFound(const QString& name) {
    Event([&] {
        name_ = name;
        nameKnown_ = true;
        while (!waitingForName_.empty()) {
            const auto step = std::move(waitingForName_.front());
            waitingForName_.pop_front();
            Guard([&] { step(name_); });
        }
        FreeIfDone();
    });
}

void DirectConnection::FreeIfDone() {
    // What waits for the name still runs after the close, as it does on the components.
    if (side_ == Side::Accepted && !open_ && waitingForName_.empty()) {
        deleteLater();
    }
}

void DirectConnection::Close() {
    if (!open_) {
        return;
    }
    open_ = false;
    FreeIfDone();
}

void DirectConnection::Deliver(std::string_view text) {
    if (!open_ || dropping_) {
        return;
    }
    const std::string bytes(text);
    Event([&] {
        if (side_ == Side::Accepted) {
            transport_.events_->sockServerClientRead(*this, bytes);
        } else {
            transport_.events_->sockClientRead(*this, bytes);
        }
    });
}

void DirectConnection::PeerCloses() {
    if (!open_) {
        return;
    }
    Event([this] {
        if (side_ == Side::Accepted) {
            transport_.events_->sockServerClientDisconnect(*this);
        }
        Close();
    });
}

void DirectConnection::BreaksOff(int code) {
    if (!open_) {
        return;
    }
    Event([this, code] {
        Close();
        const bool reported = side_ == Side::Accepted
                                  ? transport_.events_->sockServerClientError(*this)
                                  : transport_.events_->sockClientError(*this);
        if (reported) {
            throw AsyncSocketError(code);
        }
    });
}

DirectTransport::DirectTransport()
    : client_(new DirectConnection(*this, DirectConnection::Side::Client, &connections_)) {}

DirectTransport::~DirectTransport() = default;

void DirectTransport::Listen(int port) {
    if (!listenFailure.empty()) {
        throw ESocketError(listenFailure);
    }
    listenedPort = port;
}

void DirectTransport::Connect(int port) {
    if (!connectFailure.empty()) {
        throw ESocketError(connectFailure);
    }
    connectedPort = port;
}

void DirectTransport::Announce(const QString& name) {
    announcing = true;
    announcedName = name;
}

DirectConnection* DirectTransport::Accept(const QString& peerName, bool nameKnown) {
    auto* connection = new DirectConnection(*this, DirectConnection::Side::Accepted, &connections_);
    connection->Open(peerName, nameKnown);
    QPointer<DirectConnection> alive(connection);
    Event([this, connection] { events_->sockServerClientConnect(*connection); });
    return alive.data();
}

DirectConnection& DirectTransport::Establish() {
    client_->Open(QString(), true);
    Event([this] { events_->sockClientConnect(*client_); });
    return *client_;
}
