#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

// What match play needs of the network, and nothing more: the host listens and hears of the
// connections it accepts, the guest connects by the host's name, both send text and hear of the
// text that arrives. SocketTransport plays it on the socket components; the tests play it in
// process. Every event runs on the GUI thread inside Guard. Other failures are no events: as the
// socket components do, the transport raises them inside Guard, so that they reach the error
// report. A connection that fails is closed and its failure is an event, whose handler says
// whether it is reported.

// The DNS-SD service type under which a waiting host is announced on the local network.
inline constexpr char GameServiceType[] = "_mozhu-gomoku._tcp";

// One connection as match play sees it. Anyone who keeps one holds a QPointer: an accepted
// connection is freed soon after it has closed.
class MatchConnection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // From the moment it is established until it is closed on either side.
    virtual bool Connected() const = 0;
    // Sends the bytes, none when it is not open; bytes the system cannot take at once are sent
    // later, in order. Any other failure closes the connection and throws.
    virtual void SendText(std::string_view text) = 0;
    // From now on what arrives is dropped, and no event tells of it.
    virtual void DropReceivedText() = 0;
    // Runs step with the peer's name, empty when none is found, once the name is known: at once,
    // or later inside Guard. Steps run in the order given, also after the connection has closed.
    virtual void WithRemoteHost(std::function<void(const QString& name)> step) = 0;
    // Closes it on this side, with no event (nothing when it is not open).
    virtual void Close() = 0;
};

// The handlers of match play that the transport calls, named after the socket component events
// they answer.
class MatchEvents {
public:
    // Host: a connection was accepted; it is open and can be sent on. Comes before its text.
    virtual void sockServerClientConnect(MatchConnection& connection) = 0;
    // Host: text arrived on an accepted connection that does not drop it.
    virtual void sockServerClientRead(MatchConnection& connection, std::string_view text) = 0;
    // Host: the peer closed an accepted connection in an orderly way, after everything it sent
    // had arrived. The connection is still open inside the call and closed right after it.
    virtual void sockServerClientDisconnect(MatchConnection& connection) = 0;
    // Host: an accepted connection failed: it broke off, or what waited to be sent could not be.
    // It is closed already, and no close event follows. Returns whether the failure goes on to
    // the error report.
    virtual bool sockServerClientError(MatchConnection& connection) = 0;
    // Guest: its connection to the host is established.
    virtual void sockClientConnect(MatchConnection& connection) = 0;
    // Guest: text arrived from the host.
    virtual void sockClientRead(MatchConnection& connection, std::string_view text) = 0;
    // Guest: its established connection failed, as sockServerClientError tells.
    virtual bool sockClientError(MatchConnection& connection) = 0;

protected:
    ~MatchEvents() = default;
};

class MatchTransport {
public:
    virtual ~MatchTransport() = default;

    // Where the events go from now on; set once, before Listen or Connect.
    virtual void SetEvents(MatchEvents& events) = 0;

    // Host: listens on the port (0: one the system picks) on every local address before it
    // returns, for as long as the transport lives. A failure (the port in use) throws, and
    // nothing listens.
    virtual void Listen(int port) = 0;
    // Guest: connects to the port of the host the start-up dialog named; returns at once and
    // reports the connection with sockClientConnect. A missing host name throws at once.
    virtual void Connect(int port) = 0;
    // Guest: the one connection its moves go out on; not Connected() until sockClientConnect.
    virtual MatchConnection& ClientConnection() = 0;

    // Host: announces the game it listens for on the local network under the name, until
    // Withdraw or the transport's end. Nothing of it is ever shown or reported.
    virtual void Announce(const QString& name) = 0;
    virtual void Withdraw() = 0;
};
