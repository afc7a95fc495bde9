#include "match/socket_transport.h"

#include <functional>

SocketTransport::SocketTransport(TServerSocket& sockServer, TClientSocket& sockClient)
    : sockServer_(sockServer), sockClient_(sockClient) {}

void SocketTransport::SetEvents(MatchEvents& events) {
    sockServer_.OnClientConnect = std::bind_front(&MatchEvents::sockServerClientConnect, &events);
    sockServer_.OnClientLookup = std::bind_front(&MatchEvents::sockServerClientLookup, &events);
    sockServer_.OnClientRead = std::bind_front(&MatchEvents::sockServerClientRead, &events);
    sockServer_.OnClientDisconnect =
        std::bind_front(&MatchEvents::sockServerClientDisconnect, &events);
    sockServer_.OnClientError = std::bind_front(&MatchEvents::sockServerClientError, &events);
    sockClient_.OnConnect = std::bind_front(&MatchEvents::sockClientConnect, &events);
    sockClient_.OnRead = std::bind_front(&MatchEvents::sockClientRead, &events);
    sockClient_.OnError = std::bind_front(&MatchEvents::sockClientError, &events);
}

void SocketTransport::Listen(int port) {
    sockServer_.SetPort(port);
    sockServer_.Open();
}

void SocketTransport::Connect(int port) {
    sockClient_.SetPort(port);
    sockClient_.Open();
}

bool SocketTransport::Connected(ConnectionId connection) const {
    const TCustomWinSocket* socket = TCustomWinSocket::Find(connection);
    return socket != nullptr && socket->Connected();
}

void SocketTransport::SendText(ConnectionId connection, std::string_view text) {
    if (TCustomWinSocket* socket = TCustomWinSocket::Find(connection)) {
        socket->SendText(text);
    }
}

void SocketTransport::Close(ConnectionId connection) {
    if (TCustomWinSocket* socket = TCustomWinSocket::Find(connection)) {
        socket->Close();
    }
}

std::optional<QString> SocketTransport::RemoteHost(ConnectionId connection) {
    TCustomWinSocket* socket = TCustomWinSocket::Find(connection);
    return socket != nullptr ? socket->RemoteHost() : QString();
}

void SocketTransport::Announce(const QString& name) {
    announcer_.Announce(QString::fromLatin1(GameServiceType), sockServer_.ListeningPort(), name);
}

void SocketTransport::Withdraw() {
    announcer_.Withdraw();
}
