#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

#include "toolkit/custom_win_socket.h"

// The listening component: listens on its port on every local address (IPv4 and IPv6),
// accepts every incoming connection without limit and reports, for each accepted
// connection object, its connect, its reads and its orderly close. Every notification
// runs on the GUI thread inside Guard.
class TServerSocket : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(TCustomWinSocket& socket)>;

    explicit TServerSocket(QObject* parent = nullptr);
    ~TServerSocket() override;

    // Can be set while the component is not active.
    void SetPort(int port);
    int Port() const;

    // Binds and starts listening before it returns; listening lasts until the component is
    // destroyed. A failure (the port in use) throws ESocketError naming "bind" (or the call
    // that failed), and nothing is left listening. Does nothing while active.
    void Open();
    bool Active() const;

    // Once per accepted connection, before any of its data is reported; the connection is
    // open and can be sent on inside the handler.
    Handler OnClientConnect;
    // Data waits on the connection.
    Handler OnClientRead;
    // The peer closed the connection in an orderly way. It is still open inside the handler
    // (RemoteHost answers); afterwards it is closed and its object freed soon after.
    // A connection that breaks off abnormally is reported as "Asynchronous socket error <code>"
    // instead, without this event, and is then closed and freed the same way.
    Handler OnClientDisconnect;

    // How many accepted connection objects exist now (for tests).
    int ConnectionCount() const;

    // The port actually listened on, which Port() 0 leaves to the system; 0 while not
    // active (for tests).
    int ListeningPort() const;

private:
    // Takes every connection that waits, firing OnClientConnect for each.
    void AcceptPending();
    // Out of descriptors: the waiting connections stay queued until a retry shortly after,
    // instead of the notifier firing again at once.
    void PauseAccepting();
    TCustomWinSocket::Events ConnectionEvents();

    int port_ = 0;
    int listener_ = -1;
    QSocketNotifier* acceptNotifier_ = nullptr;
};
