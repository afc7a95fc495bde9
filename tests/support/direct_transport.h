#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "match/match_transport.h"

class DirectTransport;

// One peer of match play on the in-process twin, as the test plays it: it sends text, closes
// or breaks off, and its name is looked up; what match play sent it is kept for the test to read.
// Each event runs as the socket components run theirs: at once, inside Guard.
class DirectPeer {
public:
    DirectPeer(DirectTransport& transport, ConnectionId id, bool accepted);

    ConnectionId Id() const { return id_; }
    // Open on match play's side.
    bool Connected() const { return open_; }
    // What match play has sent it so far; TakeSent forgets it.
    const std::string& Sent() const { return sent_; }
    std::string TakeSent() { return std::exchange(sent_, {}); }

    // Text arrives from the peer; nothing does once the connection is closed.
    void Deliver(std::string_view text);
    // The peer closes in an orderly way: on the host the close event, then the connection is
    // closed on this side too; on the guest it just closes.
    void PeerCloses();
    // The connection breaks off: it is closed, and "Asynchronous socket error <code>" is raised
    // unless match play keeps it from the report.
    void BreaksOff(int code);
    // The peer's name, looked up late (accepted with its name not known): it is told now.
    void NameFound(const QString& name);

private:
    friend class DirectTransport;

    DirectTransport& transport_;
    const ConnectionId id_;
    const bool accepted_;
    bool open_ = false;
    std::string sent_;
    std::optional<QString> name_;
};

// The in-process twin of the network for match play, as KMessageDirect stands beside
// KMessageSocket: no socket, no port, no event loop. The test makes the host's peers connect and
// the guest's host accept, and plays them.
class DirectTransport : public MatchTransport {
public:
    DirectTransport();

    void SetEvents(MatchEvents& events) override { events_ = &events; }
    void Listen(int port) override;
    void Connect(int port) override;
    bool Connected(ConnectionId connection) const override;
    void SendText(ConnectionId connection, std::string_view text) override;
    void Close(ConnectionId connection) override;
    std::optional<QString> RemoteHost(ConnectionId connection) override;
    void Announce(const QString& name) override;
    void Withdraw() override { announcing = false; }

    // Host: a peer connects; match play hears of it before this returns. With nameKnown false its
    // name comes only with NameFound.
    DirectPeer& Accept(const QString& peerName = QString(), bool nameKnown = true);
    // Guest: its host accepts the connection; match play hears of it before this returns.
    DirectPeer& Establish();
    // The guest's host, also before its connection stands.
    DirectPeer& Host() { return peers_.front(); }

    // What match play asked for.
    int listenedPort = -1;
    int connectedPort = -1;
    bool announcing = false;
    QString announcedName;
    // Make Listen or Connect fail with this text, as the socket components would.
    std::string listenFailure;
    std::string connectFailure;

private:
    friend class DirectPeer;

    // The peer of the connection; null for none.
    DirectPeer* Find(ConnectionId connection);
    const DirectPeer* Find(ConnectionId connection) const;

    MatchEvents* events_ = nullptr;
    // The guest's host first, then the host's peers in the order they came; a connection's
    // number is its place from 1.
    std::deque<DirectPeer> peers_;
};
