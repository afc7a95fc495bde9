#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

class QCoreApplication;
class QTcpSocket;

// The two ends of the Qt ping-pongs of the move round trip: 4-byte messages over QTcpServer and
// QTcpSocket on 127.0.0.1, driven by the event loop, LowDelayOption on both ends as on the
// game's connections, whole messages only.

inline constexpr qint64 PingPongMessageSize = 4;

// Called with the connection and each whole message that arrives on it.
using PingPongReceived = std::function<void(QTcpSocket& connection, const QByteArray& message)>;

// Listens on a free port, prints "port N", hands every message of the peer that connects to
// `received` and runs the event loop until that peer leaves; returns the loop's code.
int ServePingPong(QCoreApplication& application, const PingPongReceived& received);

// Connects to the port, calls `connected` once the connection is up and hands it every message
// that arrives; runs the event loop until something ends it, then prints the durations (ns),
// one a line, and returns the loop's code.
int PlayPingPong(QCoreApplication& application, int port,
                 const std::function<void(QTcpSocket& connection)>& connected,
                 const PingPongReceived& received, const std::vector<std::int64_t>& durations);
