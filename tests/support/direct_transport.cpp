#include "tests/support/direct_transport.h"

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/socket_error.h"

DirectPeer::DirectPeer(DirectTransport& transport, ConnectionId id, bool accepted)
    : transport_(transport), id_(id), accepted_(accepted) {}

void DirectPeer::Deliver(std::string_view text) {
    if (!open_) {
        return;
    }
    MatchEvents& events = *transport_.events_;
    Guard([&] {
        if (accepted_) {
            events.sockServerClientRead(id_, text);
        } else {
            events.sockClientRead(id_, text);
        }
    });
}

void DirectPeer::PeerCloses() {
    if (!open_) {
        return;
    }
    if (accepted_) {
        Guard([this] { transport_.events_->sockServerClientDisconnect(id_); });
    }
    open_ = false;
}

void DirectPeer::BreaksOff(int code) {
    if (!open_) {
        return;
    }
    open_ = false;
    Guard([this, code] {
        MatchEvents& events = *transport_.events_;
        if (accepted_ ? events.sockServerClientError(id_) : events.sockClientError(id_)) {
            throw AsyncSocketError(code);
        }
    });
}

void DirectPeer::NameFound(const QString& name) {
    name_ = name;
    Guard([&] { transport_.events_->sockServerClientLookup(id_, name); });
}

DirectTransport::DirectTransport() {
    peers_.emplace_back(*this, 1, false);
}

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

bool DirectTransport::Connected(ConnectionId connection) const {
    const DirectPeer* peer = Find(connection);
    return peer != nullptr && peer->open_;
}

void DirectTransport::SendText(ConnectionId connection, std::string_view text) {
    if (DirectPeer* peer = Find(connection); peer != nullptr && peer->open_) {
        peer->sent_.append(text);
    }
}

void DirectTransport::Close(ConnectionId connection) {
    if (DirectPeer* peer = Find(connection)) {
        peer->open_ = false;
    }
}

std::optional<QString> DirectTransport::RemoteHost(ConnectionId connection) {
    const DirectPeer* peer = Find(connection);
    return peer != nullptr ? peer->name_ : QString();
}

void DirectTransport::Announce(const QString& name) {
    announcing = true;
    announcedName = name;
}

DirectPeer& DirectTransport::Accept(const QString& peerName, bool nameKnown) {
    DirectPeer& peer = peers_.emplace_back(*this, peers_.size() + 1, true);
    peer.open_ = true;
    if (nameKnown) {
        peer.name_ = peerName;
    }
    Guard([&] { events_->sockServerClientConnect(peer.id_); });
    return peer;
}

DirectPeer& DirectTransport::Establish() {
    DirectPeer& host = Host();
    host.open_ = true;
    Guard([&] { events_->sockClientConnect(host.id_); });
    return host;
}

DirectPeer* DirectTransport::Find(ConnectionId connection) {
    return connection >= 1 && connection <= peers_.size() ? &peers_[connection - 1] : nullptr;
}

const DirectPeer* DirectTransport::Find(ConnectionId connection) const {
    return connection >= 1 && connection <= peers_.size() ? &peers_[connection - 1] : nullptr;
}
