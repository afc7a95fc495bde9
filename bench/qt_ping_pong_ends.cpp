#include "qt_ping_pong_ends.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

void HandOnMessages(QTcpSocket& connection, const PingPongReceived& received) {
    connection.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(&connection, &QTcpSocket::readyRead, [&connection, received] {
        while (connection.bytesAvailable() >= PingPongMessageSize) {
            received(connection, connection.read(PingPongMessageSize));
        }
    });
}

}  // namespace

int ServePingPong(QCoreApplication& application, const PingPongReceived& received) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* connection = server.nextPendingConnection();
        HandOnMessages(*connection, received);
        QObject::connect(connection, &QTcpSocket::disconnected, &application,
                         &QCoreApplication::quit);
    });
    std::printf("port %d\n", server.serverPort());
    std::fflush(stdout);
    return application.exec();
}

int PlayPingPong(QCoreApplication& application, int port,
                 const std::function<void(QTcpSocket& connection)>& connected,
                 const PingPongReceived& received, const std::vector<std::int64_t>& durations) {
    QTcpSocket connection;
    QObject::connect(&connection, &QTcpSocket::connected, [&] {
        HandOnMessages(connection, received);
        connected(connection);
    });
    QObject::connect(&connection, &QTcpSocket::errorOccurred, [&] {
        std::fprintf(stderr, "ping: %s\n", qPrintable(connection.errorString()));
        application.exit(1);
    });
    connection.connectToHost(QHostAddress::LocalHost, quint16(port));
    const int code = application.exec();
    connection.disconnectFromHost();
    for (const std::int64_t duration : durations) {
        std::printf("%lld\n", static_cast<long long>(duration));
    }
    return code;
}
