// The Qt floor of the move round trip: QTcpServer and QTcpSocket on loopback, driven by the
// event loop (readyRead -> write), LowDelayOption on both ends as on the game's connections,
// nothing else.
//   qt_ping_pong serve         prints "port N", answers every 4 bytes with 4 bytes until the
//                              peer leaves
//   qt_ping_pong ping PORT N   times N round trips, prints one duration (ns) a line
#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "monotonic_clock.h"

namespace {

constexpr qint64 MessageSize = 4;

int Serve(QCoreApplication& application) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* connection = server.nextPendingConnection();
        connection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(connection, &QTcpSocket::readyRead, [connection] {
            while (connection->bytesAvailable() >= MessageSize) {
                connection->write(connection->read(MessageSize));
            }
        });
        QObject::connect(connection, &QTcpSocket::disconnected, &application,
                         &QCoreApplication::quit);
    });
    std::printf("port %d\n", server.serverPort());
    std::fflush(stdout);
    return application.exec();
}

int Ping(QCoreApplication& application, int port, int count) {
    QTcpSocket connection;
    std::vector<std::int64_t> durations;
    durations.reserve(std::size_t(count));
    std::int64_t start = 0;
    const QByteArray message("0101");
    auto sendNext = [&] {
        start = MonotonicNanoseconds();
        connection.write(message);
    };
    QObject::connect(&connection, &QTcpSocket::connected, [&] {
        connection.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        sendNext();
    });
    QObject::connect(&connection, &QTcpSocket::readyRead, [&] {
        while (connection.bytesAvailable() >= MessageSize) {
            connection.read(MessageSize);
            durations.push_back(MonotonicNanoseconds() - start);
            if (int(durations.size()) == count) {
                application.quit();
                return;
            }
            sendNext();
        }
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 2) {
        return Serve(application);
    }
    if (mode == "ping" && argc == 4) {
        return Ping(application, std::stoi(argv[2]), std::stoi(argv[3]));
    }
    std::fprintf(stderr, "usage: %s serve | ping PORT COUNT\n", argv[0]);
    return 2;
}
