#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// One TCP connection, event-driven on the GUI thread. It is owned by the component that
// made it (TServerSocket for an accepted connection, TClientSocket for its own); anyone
// else who keeps it holds a QPointer, since an accepted connection is freed once it closes.
class TCustomWinSocket : public QObject {
    Q_OBJECT

public:
    // True from the moment the connection is established until it is closed on either side.
    bool Connected() const;

    // Sends the bytes, with no terminator, and returns how many were handed on: all of them,
    // or 0 when the connection is not open. Bytes the system cannot take at once are kept and
    // sent in order as soon as it can; nothing is dropped. Any other failure closes the
    // connection and throws ESocketError naming "send".
    std::size_t SendText(std::string_view text);

    // All bytes waiting on the connection now; empty when none wait or it is not open.
    // A failure closes the connection and throws ESocketError naming "recv".
    std::string ReceiveText();

    // The peer's name, from a reverse lookup of its address that blocks until it ends;
    // empty when no name is found or the connection is not open. Throws ESocketError
    // naming "getpeername" when the peer's address cannot be read.
    QString RemoteHost() const;

    // (private part: the implementer's)
};
