#pragma once

#include <QString>
#include <string_view>

#include "match/match_transport.h"
#include "toolkit/discovery/service_announcer.h"
#include "toolkit/network/client_socket.h"
#include "toolkit/network/server_socket.h"

// Match play on the socket components the main window holds: sockServer listens for the host,
// sockClient connects for the guest, and the waiting host is announced with DNS-SD. The
// components' events are bound to match play's handlers; each connection is seen through a
// SocketConnection that lives exactly as long as its socket.
class SocketTransport : public MatchTransport {
public:
    SocketTransport(TServerSocket& sockServer, TClientSocket& sockClient);
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;

    void SetEvents(MatchEvents& events) override;
    void Listen(int port) override;
    void Connect(int port) override;
    MatchConnection& ClientConnection() override;
    // Announced on the port actually listened on.
    void Announce(const QString& name) override;
    void Withdraw() override;

    const TServiceAnnouncer& Announcer() const { return announcer_; }

private:
    TServerSocket& sockServer_;
    TClientSocket& sockClient_;
    TServiceAnnouncer announcer_;
};

// One socket component connection as match play sees it; a child of the socket, so that it is
// freed with it.
class SocketConnection : public MatchConnection {
    Q_OBJECT

public:
    // The one that belongs to the socket, made at its first use.
    static SocketConnection& Of(TCustomWinSocket& socket);

    bool Connected() const override;
    void SendText(std::string_view text) override;
    void DropReceivedText() override;
    void WithRemoteHost(std::function<void(const QString& name)> step) override;
    void Close() override;

private:
    explicit SocketConnection(TCustomWinSocket& socket);

    TCustomWinSocket& socket_;
};
