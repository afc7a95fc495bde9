#pragma once

#include <sys/socket.h>

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ESocketError;
class QSocketNotifier;

// The number of a connection: no other connection of the process ever has the same one, so it
// can be kept after the connection has gone. 0 is none.
using SocketId = std::uint64_t;

// What a component does with one of its connections' events.
using SocketHandler = std::function<void(SocketId connection)>;
// What it does with the bytes that arrived on one.
using SocketReadHandler = std::function<void(SocketId connection, std::string_view bytes)>;
// What it does when one of them has failed; returns whether the failure goes on to the error
// report.
using SocketErrorHandler = std::function<bool(SocketId connection)>;
// What it does with a peer's name once its lookup has ended.
using SocketNameHandler = std::function<void(SocketId connection, const QString& name)>;

// One TCP connection, event-driven on the GUI thread. It is owned by the component that made it
// (TServerSocket for an accepted connection, TClientSocket for its own), which reports its events
// by its number; anyone else finds it by its number with Find, since an accepted connection is
// freed once it closes.
//
// Whenever data arrives the connection reads what is there and hands the bytes to its
// component's read handler. Bytes that came before the peer closed or broke off reach the
// handler first.
class TCustomWinSocket : public QObject {
    Q_OBJECT

public:
    // The connection with the number, while it exists; null once it has been freed.
    static TCustomWinSocket* Find(SocketId id);

    SocketId Id() const { return id_; }

    // True from the moment the connection is established until it is closed on either side.
    bool Connected() const;

    // Sends the bytes, with no terminator, and returns how many were handed on: all of them,
    // or 0 when the connection is not open. Bytes the system cannot take at once are kept and
    // sent in order as soon as it can; nothing is dropped. Any other failure closes the
    // connection and throws ESocketError naming "send".
    std::size_t SendText(std::string_view text);

    // An accepted connection's peer's name, from a reverse lookup of its address in the
    // background, which the first call starts; none while it runs. When it ends (with the name,
    // or empty when it finds none or gives up) the component's name handler hears of it, also
    // when the connection has been freed meanwhile. Never any for the client's connection.
    std::optional<QString> RemoteHost();

    // Closes the connection on this side (nothing when it is not open) and, for an accepted
    // connection, has the object freed; no event is fired.
    void Close();

private:
    friend class TServerSocket;
    friend class TClientSocket;

    // The owning component's handlers, which outlive its connections. Each runs inside Guard.
    struct Events {
        // Bytes arrived. While the handler is empty, they are dropped.
        const SocketReadHandler* read;
        // The peer closed in an orderly way; the connection is still open, and is closed
        // right after this returns. Null, or empty, when the owner has nothing to do then.
        const SocketHandler* peerClosed;
        // The connection broke off, or what waited to be sent could not be; it is closed
        // already. Null, or empty, when every failure is to be reported.
        const SocketErrorHandler* failed;
        // The peer's name was looked up; null for a connection whose name is never looked up.
        const SocketNameHandler* named;
    };
    // An accepted connection is freed once it has closed; the client's one lives as long
    // as its component.
    enum class Lifetime { UntilOwnerDies, FreedWhenClosed };

    TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner);
    ~TCustomWinSocket() override;

    // Takes over a connected, non-blocking descriptor with its peer's address (length 0 when
    // unknown, which has no name) and starts watching it.
    void Attach(int descriptor, const sockaddr_storage& peer, socklen_t peerLength);
    // Closes the descriptor and drops its notifiers, and nothing else (also on destruction).
    void ReleaseDescriptor();

    // Reads what has arrived, hands it to the read handler, then tells an orderly close from a
    // break-off, which fails the connection with "Asynchronous socket error <code>".
    void ReadNotified();
    // Sends what it can of the outgoing queue; a failure fails the connection.
    void Flush();
    // Sends what the system takes at once, adding to sent how many bytes that was; returns 0,
    // or the code of a failure other than blocking.
    int SendNow(std::string_view text, std::size_t& sent);
    // Closes the connection and hands the failure to the owner's handler, which may keep it
    // from the error report; throws it otherwise.
    void Fail(const ESocketError& error);

    const SocketId id_;
    Events events_;
    Lifetime lifetime_;
    int descriptor_ = -1;
    sockaddr_storage peer_{};
    socklen_t peerLength_ = 0;
    std::optional<QString> remoteHost_;
    bool lookingUp_ = false;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    // Bytes handed to SendText that the system has not taken yet, in order.
    std::string outgoing_;
};
