#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "match/match_transport.h"

class DirectTransport;

// One connection of the in-process twin. What match play sends on it is kept for the test to
// read; the test plays the peer and the network: text arriving, an orderly close, a break-off,
// the peer's name coming late. Each of those runs as the socket components run their events: on
// the calling thread, inside Guard. An accepted connection is freed soon after it has closed, as
// the components free theirs: once what waits for its name has run, at the end of the event.
class DirectConnection : public MatchConnection {
    Q_OBJECT

public:
    bool Connected() const override { return open_; }
    void SendText(std::string_view text) override;
    void DropReceivedText() override { dropping_ = true; }
    void WithRemoteHost(std::function<void(const QString& name)> step) override;
    void Close() override;

    // What match play has sent on it so far, and forgets it.
    std::string TakeSent() { return std::exchange(sent_, {}); }
    const std::string& Sent() const { return sent_; }
    bool Dropping() const { return dropping_; }

    // The peer's side. Text that arrives; nothing happens while the connection drops its text or
    // is not open.
    void Deliver(std::string_view text);
    // The peer closes in an orderly way: on the host the close event, then the connection is
    // closed on this side too; on the guest it just closes.
    void PeerCloses();
    // The connection breaks off: it is closed, and "Asynchronous socket error <code>" is raised
    // unless match play keeps it from the report.
    void BreaksOff(int code);
    // The peer's name, looked up late: the steps that waited for it run now.
    void NameFound(const QString& name);

private:
    friend class DirectTransport;
    enum class Side { Accepted, Client };

    DirectConnection(DirectTransport& transport, Side side, QObject* owner);
    void Open(const QString& name, bool nameKnown);
    // A closed accepted connection goes once nothing waits for its name any more.
    void FreeIfDone();

    DirectTransport& transport_;
    const Side side_;
    bool open_ = false;
    bool dropping_ = false;
    std::string sent_;
    QString name_;
    bool nameKnown_ = true;
    std::deque<std::function<void(const QString&)>> waitingForName_;
};

// The in-process twin of the network for match play, as KMessageDirect stands beside
// KMessageSocket: no socket, no port, no event loop. The test makes the host's connections
// arrive and the guest's connection stand, and reads what match play sent.
class DirectTransport : public MatchTransport {
public:
    DirectTransport();
    ~DirectTransport() override;

    void SetEvents(MatchEvents& events) override { events_ = &events; }
    void Listen(int port) override;
    void Connect(int port) override;
    MatchConnection& ClientConnection() override { return *client_; }
    void Announce(const QString& name) override;
    void Withdraw() override { announcing = false; }

    // Host: a peer connects; match play hears of it before this returns. With nameKnown false its
    // name comes only with NameFound.
    DirectConnection* Accept(const QString& peerName = QString(), bool nameKnown = true);
    // Guest: its connection stands; match play hears of it before this returns.
    DirectConnection& Establish();
    // The guest's connection, to play the host's side on.
    DirectConnection& Host() { return *client_; }

    // What match play asked for.
    int listenedPort = -1;
    int connectedPort = -1;
    bool announcing = false;
    QString announcedName;
    // Make Listen or Connect fail with this text, as the socket components would.
    std::string listenFailure;
    std::string connectFailure;

private:
    friend class DirectConnection;

    MatchEvents* events_ = nullptr;
    // Owns every connection that has not freed itself yet.
    QObject connections_;
    DirectConnection* const client_;
};
