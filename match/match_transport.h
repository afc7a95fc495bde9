#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// What match play needs of the network, and nothing more: the host listens and hears of the
// connections it accepts, the guest connects by the host's name; both hear of the bytes that
// arrive and of a connection that closes or breaks off, send text and close. SocketTransport plays
// it on the socket components; the tests play it in process. Every event runs on the GUI thread
// inside Guard, in the order it happened. Other failures are no events: as the socket components
// do, the transport raises them inside Guard, so that they reach the error report.

// The DNS-SD service type under which a waiting host is announced on the local network.
inline constexpr char GameServiceType[] = "_mozhu-gomoku._tcp";

// A connection by its number, which no other connection of the run ever has: it may be kept
// after the connection has gone, when it names none.
using ConnectionId = std::uint64_t;
inline constexpr ConnectionId NoConnection = 0;

// The handlers of match play that the transport calls, named after the socket component events
// they answer.
class MatchEvents {
public:
    // Host: a connection was accepted; it is open and can be sent on. Comes before its bytes.
    virtual void sockServerClientConnect(ConnectionId connection) = 0;
    // Host: the lookup of the peer's name that RemoteHost started has ended, with the name or
    // empty; also when the connection has closed meanwhile.
    virtual void sockServerClientLookup(ConnectionId connection, const QString& name) = 0;
    // Host: bytes arrived on an accepted connection.
    virtual void sockServerClientRead(ConnectionId connection, std::string_view text) = 0;
    // Host: the peer closed an accepted connection in an orderly way, after everything it sent
    // had arrived. The connection is still open inside the call and closed right after it.
    virtual void sockServerClientDisconnect(ConnectionId connection) = 0;
    // Host: an accepted connection failed: it broke off, or what waited to be sent could not be.
    // It is closed already, and no close event follows. Returns whether the failure goes on to
    // the error report.
    virtual bool sockServerClientError(ConnectionId connection) = 0;
    // Guest: its connection to the host is established.
    virtual void sockClientConnect(ConnectionId connection) = 0;
    // Guest: bytes arrived from the host.
    virtual void sockClientRead(ConnectionId connection, std::string_view text) = 0;
    // Guest: its established connection failed, as sockServerClientError tells. An orderly close
    // by the host is no event: the connection just closes.
    virtual bool sockClientError(ConnectionId connection) = 0;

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

    // From the moment the connection is established until it is closed on either side.
    virtual bool Connected(ConnectionId connection) const = 0;
    // Sends the bytes, none when the connection is not open; bytes the system cannot take at
    // once are sent later, in order. Any other failure closes the connection and throws.
    virtual void SendText(ConnectionId connection, std::string_view text) = 0;
    // Closes it on this side, with no event (nothing when it is not open).
    virtual void Close(ConnectionId connection) = 0;
    // Host: the accepted connection's peer's name, from a lookup in the background that the first
    // call starts; none until sockServerClientLookup has told it. Empty once the connection has
    // gone.
    virtual std::optional<QString> RemoteHost(ConnectionId connection) = 0;

    // Host: announces the game it listens for on the local network under the name, until
    // Withdraw or the transport's end. Nothing of it is ever shown or reported.
    virtual void Announce(const QString& name) = 0;
    virtual void Withdraw() = 0;
};
