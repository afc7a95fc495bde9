#pragma once

#include <QObject>

#include "toolkit/network/custom_win_socket.h"

class QSocketNotifier;

// The listening component: listens on its port on every local address (IPv4 and IPv6),
// accepts every incoming connection and reports, for each accepted connection by its number, its
// connect, the bytes it receives, and its orderly close or its failure; and the end of the lookup
// of its peer's name. Every notification runs on the GUI thread inside Guard. It accepts only while
// descriptors are left beyond the reserve that Qt and the program need (DescriptorReserve);
// meanwhile new connections wait in the system's queue.
class TServerSocket : public QObject {
    Q_OBJECT

public:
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

    // Once per accepted connection, before any of its bytes are reported; the connection is
    // open and can be sent on inside the handler (TCustomWinSocket::Find).
    SocketHandler OnClientConnect;
    // Bytes arrived on the connection. While no handler is set, they are dropped.
    SocketReadHandler OnClientRead;
    // The peer closed the connection in an orderly way, after whatever it sent before has been
    // read. It is still open inside the handler; afterwards it is closed and its object freed
    // soon after. A connection that breaks off abnormally fails instead, without this event.
    SocketHandler OnClientDisconnect;
    // A connection failed: it broke off ("Asynchronous socket error <code>"), or what waited to
    // be sent could not be ("... on API 'send'"). It is closed already, and its object is freed
    // soon after. The failure goes on to the error report unless the handler returns false;
    // while no handler is set, it always does.
    SocketErrorHandler OnClientError;
    // The lookup of a connection's peer's name that its RemoteHost started has ended: with the
    // name, or empty. Once per lookup, also after the connection has been freed.
    SocketNameHandler OnClientLookup;

    // How many accepted connection objects exist now (for tests).
    int ConnectionCount() const;

    // The port actually listened on, which Port() 0 leaves to the system; 0 while not
    // active (for tests).
    int ListeningPort() const;

private:
    // Takes the connections that wait, a few at a time, firing OnClientConnect for each.
    void AcceptPending();
    // Out of descriptors: the waiting connections stay queued until a retry shortly after,
    // instead of the notifier firing again at once.
    void PauseAccepting();

    int port_ = 0;
    int listener_ = -1;
    QSocketNotifier* acceptNotifier_ = nullptr;
};
