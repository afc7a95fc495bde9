#pragma once

#include <QString>
#include <optional>
#include <string_view>

#include "match/match_transport.h"
#include "toolkit/discovery/service_announcer.h"
#include "toolkit/network/client_socket.h"
#include "toolkit/network/server_socket.h"

// Match play on the socket components the main window holds: sockServer listens for the host,
// sockClient connects for the guest, and the waiting host is announced with DNS-SD. The
// components' events are bound straight to match play's handlers, and a connection is the
// components' by its number.
class SocketTransport : public MatchTransport {
public:
    SocketTransport(TServerSocket& sockServer, TClientSocket& sockClient);
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;

    void SetEvents(MatchEvents& events) override;
    void Listen(int port) override;
    void Connect(int port) override;
    bool Connected(ConnectionId connection) const override;
    void SendText(ConnectionId connection, std::string_view text) override;
    void Close(ConnectionId connection) override;
    std::optional<QString> RemoteHost(ConnectionId connection) override;
    // Announced on the port actually listened on.
    void Announce(const QString& name) override;
    void Withdraw() override;

    const TServiceAnnouncer& Announcer() const { return announcer_; }

private:
    TServerSocket& sockServer_;
    TClientSocket& sockClient_;
    TServiceAnnouncer announcer_;
};
