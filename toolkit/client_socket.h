#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "toolkit/custom_win_socket.h"

// The connecting component: resolves its host name in the background, connects to its
// port and reports the connect and every read. Every notification runs on the GUI thread
// inside Guard; a failed lookup ("Windows socket error: ... on API 'ASync Lookup'"), a
// failed connection attempt or a connection that breaks off ("Asynchronous socket error
// <code>") reaches the error report the same way. An orderly close by the peer is not
// reported: the connection just stops being Connected().
class TClientSocket : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(TCustomWinSocket& socket)>;

    explicit TClientSocket(QObject* parent = nullptr);
    ~TClientSocket() override;

    // Both can be set while the component is not active.
    void SetHost(const QString& host);
    QString Host() const;
    void SetPort(int port);
    int Port() const;

    // Returns at once; the lookup and the connection attempt go on in the background.
    // An empty host name throws NoAddressError() ("No address specified") at once.
    void Open();

    // The component's one connection; not Connected() until OnConnect.
    TCustomWinSocket& Socket();

    Handler OnConnect;
    Handler OnRead;

    // (private part: the implementer's)
};
