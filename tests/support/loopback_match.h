#pragma once

#include <QString>
#include <cstddef>

#include "match/match.h"
#include "match/socket_transport.h"
#include "tests/support/fake_match_window.h"
#include "tests/support/loopback_name.h"
#include "tests/support/raw_peer.h"
#include "tests/support/report_capture.h"
#include "toolkit/core/exception_guard.h"

// One copy's match play on real sockets, shown in a fake window: as host it listens on the port
// it is given, by default one the system picks (Port() tells which), as guest it connects to the
// port it is given. Error reports are collected rather than shown, and every read notification
// that reaches match play is counted. Every wait runs the event loop and gives up after a while.
class LoopbackMatch {
public:
    // port: the guest's host's, or the one the host listens on (0: one the system picks).
    explicit LoopbackMatch(int port = 0);

    void StartHost() {
        Guard([this] { match.FormShow(Role::Host); });
    }
    void StartGuest(const QString& hostName);
    void Play(int column, int row) {
        Guard([this, column, row] { match.PlayLocalMove(column, row); });
    }
    // The port the host listens on.
    int Port() const { return server.ListeningPort(); }

    bool WaitForReads(int count);
    bool WaitForReports(std::size_t count);
    bool WaitForStones(std::size_t count);
    bool WaitForLines(std::size_t count);
    // Waits until no byte waits unread on any connection to or from the match's port in this
    // process: whatever a peer has sent has reached match play.
    bool WaitUntilAllRead();
    // How many status lines have the text.
    int CountLines(const QString& text) const;

    FakeMatchWindow window;
    ReportCapture capture;
    TServerSocket server;
    TClientSocket client;
    SocketTransport sockets{server, client};
    Match match;
    int reads = 0;

private:
    const int guestsPort_;
};
