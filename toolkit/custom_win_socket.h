#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QSocketNotifier;

// One TCP connection, event-driven on the GUI thread. It is owned by the component that
// made it (TServerSocket for an accepted connection, TClientSocket for its own); anyone
// else who keeps it holds a QPointer, since an accepted connection is freed once it closes.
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

    // All bytes waiting on the connection now; empty when none wait or it is not open.
    // A failure closes the connection and throws ESocketError naming "recv".
    std::string ReceiveText();

    // The peer's name, from a reverse lookup of its address that blocks until it ends;
    // empty when no name is found or the connection is not open. Throws ESocketError
    // naming "getpeername" when the peer's address cannot be read.
    QString RemoteHost() const;

private:
    friend class TServerSocket;
    friend class TClientSocket;

    // What the owning component does with the connection's events. Both run inside a
    // dispatch on this connection, within Guard.
    struct Events {
        // Data waits. Further read notifications are suspended until ReceiveText is called.
        std::function<void(TCustomWinSocket&)> read;
        // The peer closed in an orderly way; the connection is still open, and is closed
        // right after this returns.
        std::function<void(TCustomWinSocket&)> peerClosed;
    };
    // An accepted connection is freed once it has closed; the client's one lives as long
    // as its component.
    enum class Lifetime { UntilOwnerDies, FreedWhenClosed };

    TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner);
    ~TCustomWinSocket() override;

    // Takes over a connected, non-blocking descriptor and starts watching it.
    void Attach(int descriptor);
    // Closes the descriptor (nothing when it is not open) and, for an accepted connection,
    // has the object freed; no event is fired.
    void Close();
    // Closes the descriptor and drops its notifiers, and nothing else (also on destruction).
    void ReleaseDescriptor();

    // Runs step inside Guard as one dispatch on this connection. A connection that is to
    // be freed is handed to deleteLater only once its outermost dispatch has returned, so
    // a handler whose nested event loop saw the connection close still holds a live object.
    void Dispatch(const std::function<void()>& step);
    // Tells data from an orderly close and from a break-off, which is raised as
    // "Asynchronous socket error <code>".
    void ReadNotified();
    // Sends what it can of the outgoing queue; throws as SendText does.
    void Flush();
    // Sends what the system takes at once; returns how many bytes that was.
    std::size_t SendNow(std::string_view text);

    Events events_;
    Lifetime lifetime_;
    int descriptor_ = -1;
    // Set once the orderly close is seen, so ReceiveText in its handler does not re-arm.
    bool peerClosed_ = false;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    // Bytes handed to SendText that the system has not taken yet, in order.
    std::string outgoing_;
    int dispatchDepth_ = 0;
    bool freeRequested_ = false;
};
