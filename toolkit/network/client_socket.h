#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "toolkit/network/custom_win_socket.h"
#include "toolkit/network/host_lookup.h"

class QSocketNotifier;

// The connecting component: resolves its host name in the background, connects to its
// port and reports the connect and every read. Every notification runs on the GUI thread
// inside Guard; a failed lookup ("Windows socket error: ... on API 'ASync Lookup'") or a
// failed connection attempt ("Asynchronous socket error <code>") reaches the error report the
// same way, and so does a connection that breaks off unless OnError keeps it back. An orderly
// close by the peer is not reported: the connection just stops being Connected().
class TClientSocket : public QObject {
    Q_OBJECT

public:
    explicit TClientSocket(QObject* parent = nullptr);
    ~TClientSocket() override;

    // Set while the component is not active. A host found announced on the network comes with
    // the port it announced, which the connection then uses instead of Port(); 0 for none.
    void SetHost(const QString& host, int announcedPort = 0);
    QString Host() const;
    void SetPort(int port);
    int Port() const;
    int AnnouncedPort() const;

    // Returns at once; the lookup and the connection attempt go on in the background.
    // An empty host name throws NoAddressError() ("No address specified") at once.
    // Does nothing while an attempt is under way or the connection is open.
    void Open();

    // The component's one connection; not Connected() until OnConnect.
    TCustomWinSocket& Socket();

    // The connection is established.
    SocketHandler OnConnect;
    // Bytes arrived from the host.
    SocketReadHandler OnRead;
    // The established connection failed: it broke off ("Asynchronous socket error <code>"), or
    // what waited to be sent could not be; it is closed already. The failure goes on to the
    // error report unless the handler returns false; while no handler is set, it always does.
    SocketErrorHandler OnError;

private:
    void LookupFinished(HostAddresses found);
    // Connects to the next address not tried yet; when none is left, reports the last
    // attempt's error.
    void TryNextAddress();
    void AttemptFinished();
    void Established(int descriptor);

    QString host_;
    int announcedPort_ = 0;
    int port_ = 0;
    TCustomWinSocket* const socket_;
    // While the lookup runs. A late result of a component that is gone goes nowhere.
    bool lookingUp_ = false;
    std::vector<SocketAddress> addresses_;
    std::size_t nextAddress_ = 0;
    int lastError_ = 0;
    // A connect in progress, watched for writability.
    int attempt_ = -1;
    QSocketNotifier* attemptNotifier_ = nullptr;
};
