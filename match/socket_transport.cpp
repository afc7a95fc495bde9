#include "match/socket_transport.h"

#include <utility>

SocketTransport::SocketTransport(TServerSocket& sockServer, TClientSocket& sockClient)
    : sockServer_(sockServer), sockClient_(sockClient) {}

void SocketTransport::SetEvents(MatchEvents& events) {
    sockServer_.OnClientConnect = [&events](TCustomWinSocket& s) {
        events.sockServerClientConnect(SocketConnection::Of(s));
    };
    sockServer_.OnClientRead = [&events](TCustomWinSocket& s) {
        events.sockServerClientRead(SocketConnection::Of(s), s.ReceiveText());
    };
    sockServer_.OnClientDisconnect = [&events](TCustomWinSocket& s) {
        events.sockServerClientDisconnect(SocketConnection::Of(s));
    };
    sockServer_.OnClientError = [&events](TCustomWinSocket& s) {
        return events.sockServerClientError(SocketConnection::Of(s));
    };
    sockClient_.OnConnect = [&events](TCustomWinSocket& s) {
        events.sockClientConnect(SocketConnection::Of(s));
    };
    sockClient_.OnRead = [&events](TCustomWinSocket& s) {
        events.sockClientRead(SocketConnection::Of(s), s.ReceiveText());
    };
    sockClient_.OnError = [&events](TCustomWinSocket& s) {
        return events.sockClientError(SocketConnection::Of(s));
    };
}

void SocketTransport::Listen(int port) {
    sockServer_.SetPort(port);
    sockServer_.Open();
}

void SocketTransport::Connect(int port) {
    sockClient_.SetPort(port);
    sockClient_.Open();
}

MatchConnection& SocketTransport::ClientConnection() {
    return SocketConnection::Of(sockClient_.Socket());
}

void SocketTransport::Announce(const QString& name) {
    announcer_.Announce(QString::fromLatin1(GameServiceType), sockServer_.ListeningPort(), name);
}

void SocketTransport::Withdraw() {
    announcer_.Withdraw();
}

SocketConnection& SocketConnection::Of(TCustomWinSocket& socket) {
    auto* connection = socket.findChild<SocketConnection*>(QString(), Qt::FindDirectChildrenOnly);
    return connection != nullptr ? *connection : *new SocketConnection(socket);
}

SocketConnection::SocketConnection(TCustomWinSocket& socket)
    : MatchConnection(&socket), socket_(socket) {}

bool SocketConnection::Connected() const {
    return socket_.Connected();
}

void SocketConnection::SendText(std::string_view text) {
    socket_.SendText(text);
}

void SocketConnection::DropReceivedText() {
    socket_.DropReceivedText();
}

void SocketConnection::WithRemoteHost(std::function<void(const QString& name)> step) {
    socket_.WithRemoteHost(std::move(step));
}

void SocketConnection::Close() {
    socket_.Close();
}
