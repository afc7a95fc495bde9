#pragma once

#include <QString>

// The name the system gives the loopback address 127.0.0.1, as the host's lines show a peer
// connecting from there: empty when it has none.
QString LoopbackName();

// The host's line for an event of a connection from the loopback address: "主机", that name,
// the event.
QString LoopbackHostLine(const QString& event);
