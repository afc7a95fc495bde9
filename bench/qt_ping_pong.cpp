// The Qt floor of the move round trip: QTcpServer and QTcpSocket on loopback, driven by the
// event loop (readyRead -> write), LowDelayOption on both ends as on the game's connections,
// nothing else.
//   qt_ping_pong serve         prints "port N", answers every 4 bytes with 4 bytes until the
//                              peer leaves
//   qt_ping_pong ping PORT N   times N round trips, prints one duration (ns) a line
#include <QCoreApplication>
#include <QTcpSocket>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "monotonic_clock.h"
#include "qt_ping_pong_ends.h"

namespace {

int Ping(QCoreApplication& application, int port, int count) {
    std::vector<std::int64_t> durations;
    durations.reserve(std::size_t(count));
    std::int64_t start = 0;
    const QByteArray message("0101");
    const auto send = [&](QTcpSocket& connection) {
        start = MonotonicNanoseconds();
        connection.write(message);
    };
    return PlayPingPong(
        application, port, send,
        [&](QTcpSocket& connection, const QByteArray&) {
            durations.push_back(MonotonicNanoseconds() - start);
            if (int(durations.size()) == count) {
                application.quit();
                return;
            }
            send(connection);
        },
        durations);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 2) {
        return ServePingPong(application, [](QTcpSocket& connection, const QByteArray& message) {
            connection.write(message);
        });
    }
    if (mode == "ping" && argc == 4) {
        return Ping(application, std::stoi(argv[2]), std::stoi(argv[3]));
    }
    std::fprintf(stderr, "usage: %s serve | ping PORT COUNT\n", argv[0]);
    return 2;
}
