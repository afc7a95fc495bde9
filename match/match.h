#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "match/match_window.h"
#include "rules/board.h"
#include "toolkit/client_socket.h"
#include "toolkit/custom_win_socket.h"
#include "toolkit/server_socket.h"

// The port on which the host listens and to which the guest connects.
inline constexpr int GamePort = 1600;

// The one game of a run, played against one other copy of the program. The main window
// owns it beside its two socket components; the constructor binds the components' events
// to the handlers below. The state is one set per run and is never reset.
class Match {
public:
    Match(MatchWindow& window, TServerSocket& sockServer, TClientSocket& sockClient);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Starts the match in the role of mode: 0 creates a game (host), 1 joins one (guest).
    void FormShow(int mode);

    // The local player pressed the cell; 1 <= column, row <= 19.
    void PlayLocalMove(int column, int row);

    void sockServerClientConnect(TCustomWinSocket& socket);
    void sockServerClientRead(TCustomWinSocket& socket);
    void sockServerClientDisconnect(TCustomWinSocket& socket);
    void sockClientConnect(TCustomWinSocket& socket);
    void sockClientRead(TCustomWinSocket& socket);

    const Board& GetBoard() const { return board_; }

    // The match state, readable for tests.
    bool IsGuest = false;
    QPointer<TCustomWinSocket> OpponentSocket;
    bool MovePending = false;
    bool Connected = false;

private:
    void ApplyRemoteMove(const std::string& text, CellValue colour, StatusIcon icon);

    MatchWindow& window_;
    TServerSocket& sockServer_;
    TClientSocket& sockClient_;
    Board board_;
};
