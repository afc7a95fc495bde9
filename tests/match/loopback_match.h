#pragma once

#include <QString>
#include <QTcpServer>
#include <cstddef>
#include <memory>

#include "match/match.h"
#include "tests/match/fake_match_window.h"
#include "tests/support/report_capture.h"
#include "tests/toolkit/socket_test_peer.h"
#include "toolkit/exception_guard.h"

// One copy's match play on real sockets, shown in a fake window: as host it listens on the
// game port, as guest it connects there. Error reports are collected rather than shown, and
// every read notification that reaches match play is counted. Every wait runs the event
// loop and gives up after a while.
class LoopbackMatch {
public:
    LoopbackMatch();

    void StartHost() {
        Guard([this] { match.FormShow(0); });
    }
    void StartGuest(const QString& hostName);
    void Play(int column, int row) {
        Guard([this, column, row] { match.PlayLocalMove(column, row); });
    }

    bool WaitForReads(int count);
    bool WaitForReports(std::size_t count);
    bool WaitForStones(std::size_t count);
    bool WaitForLines(std::size_t count);
    // Waits until no byte waits unread on any connection to or from the game port in this
    // process: whatever a peer has sent has reached match play.
    bool WaitUntilAllRead();
    // How many status lines have the text.
    int CountLines(const QString& text) const;

    FakeMatchWindow window;
    ReportCapture capture;
    TServerSocket server;
    TClientSocket client;
    Match match;
    int reads = 0;
};

// The game port's listener for a guest under test; takes the first connection as a raw peer
// and closes any later one.
class RawGameHost : public QTcpServer {
public:
    std::unique_ptr<RawPeer> guest;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto peer = std::make_unique<RawPeer>(static_cast<int>(descriptor));
        if (guest == nullptr) {
            guest = std::move(peer);
        }
    }
};

// The host's line for an event of a connection from a loopback address: "主机", the name
// the system gives that address, the event.
QString LoopbackHostLine(const QString& event);

// The resident size of this process, in bytes.
std::size_t ResidentBytes();
