#pragma once

#include <sys/socket.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ESocketError;
class QSocketNotifier;
class TCustomWinSocket;
class TPeerName;

// What a component does with one of its connections' events.
using SocketHandler = std::function<void(TCustomWinSocket& socket)>;
// What a component does when one of its connections has failed; returns whether the failure
// goes on to the error report.
using SocketErrorHandler = std::function<bool(TCustomWinSocket& socket)>;

// One TCP connection, event-driven on the GUI thread. It is owned by the component that
// made it (TServerSocket for an accepted connection, TClientSocket for its own); anyone
// else who keeps it holds a QPointer, since an accepted connection is freed once it closes.
//
// The connection does its own reading: whenever data arrives it reads what is there into a
// buffer of its own and tells its component's read handler, whose ReceiveText takes it.
// Bytes that came before the peer closed or broke off reach the handler first.
class TCustomWinSocket : public QObject {
    Q_OBJECT

public:
    // True from the moment the connection is established until it is closed on either side.
    bool Connected() const;

    // Sends the bytes, with no terminator, and returns how many were handed on: all of them,
    // or 0 when the connection is not open. Bytes the system cannot take at once are kept and
    // sent in order as soon as it can; nothing is dropped. Any other failure closes the
    // connection and throws ESocketError naming "send".
    std::size_t SendText(std::string_view text);

    // The bytes received since the last call, and forgets them; empty when none came or the
    // connection is not open.
    std::string ReceiveText();

    // From now on the bytes that arrive are read and dropped as they come, and no read event
    // fires: for a connection whose text is never used.
    void DropReceivedText();

    // The peer's name, from a reverse lookup of its address made once, in the background, and
    // then kept; empty while it runs and when it finds no name or gives up (TPeerName).
    QString RemoteHost();
    // Runs step with the peer's name once the lookup has ended: at once when it has, otherwise
    // later, on the GUI thread inside Guard. Steps run in the order given, also after the
    // connection has closed.
    void WithRemoteHost(std::function<void(const QString& name)> step);

    // Closes the connection on this side (nothing when it is not open) and, for an accepted
    // connection, has the object freed; no event is fired.
    void Close();

private:
    friend class TServerSocket;
    friend class TClientSocket;

    // The owning component's handlers, which outlive its connections. Each runs inside Guard.
    struct Events {
        // Data waits in the buffer. While the handler is empty, arriving bytes are dropped.
        const SocketHandler* read;
        // The peer closed in an orderly way; the connection is still open, and is closed
        // right after this returns. Null, or empty, when the owner has nothing to do then.
        const SocketHandler* peerClosed;
        // The connection broke off, or what waited to be sent could not be; it is closed
        // already. Null, or empty, when every failure is to be reported.
        const SocketErrorHandler* failed;
    };
    // An accepted connection is freed once it has closed; the client's one lives as long
    // as its component.
    enum class Lifetime { UntilOwnerDies, FreedWhenClosed };

    TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner);
    ~TCustomWinSocket() override;

    // Takes over a connected, non-blocking descriptor with its peer's address (length 0 when
    // unknown) and starts watching it.
    void Attach(int descriptor, const sockaddr_storage& peer, socklen_t peerLength);
    // Closes the descriptor and drops its notifiers, and nothing else (also on destruction).
    void ReleaseDescriptor();
    TPeerName& PeerName();

    // Reads what has arrived, then hands it to the read handler, then tells an orderly close
    // from a break-off, which fails the connection with "Asynchronous socket error <code>".
    void ReadNotified();
    // Sends what it can of the outgoing queue; a failure fails the connection.
    void Flush();
    // Sends what the system takes at once, adding to sent how many bytes that was; returns 0,
    // or the code of a failure other than blocking.
    int SendNow(std::string_view text, std::size_t& sent);
    // Closes the connection and hands the failure to the owner's handler, which may keep it
    // from the error report; throws it otherwise.
    void Fail(const ESocketError& error);

    Events events_;
    Lifetime lifetime_;
    int descriptor_ = -1;
    sockaddr_storage peer_{};
    socklen_t peerLength_ = 0;
    QPointer<TPeerName> peerName_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    // Bytes received that ReceiveText has not handed out yet, in order.
    std::string received_;
    bool dropReceived_ = false;
    // Bytes handed to SendText that the system has not taken yet, in order.
    std::string outgoing_;
};
