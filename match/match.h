#pragma once

#include <QPointer>
#include <deque>
#include <string>
#include <string_view>

#include "match/match_window.h"
#include "match/message_stream.h"
#include "rules/board.h"
#include "toolkit/client_socket.h"
#include "toolkit/custom_win_socket.h"
#include "toolkit/server_socket.h"
#include "toolkit/service_announcer.h"

// The port on which the host listens and to which the guest connects.
inline constexpr int GamePort = 1600;
// The DNS-SD service type under which a waiting host is announced on the local network.
inline constexpr char GameServiceType[] = "_mozhu-gomoku._tcp";

// Refused connections whose peers hold on to them after "ERROR": beyond this many the oldest
// is closed, so that they cannot use up the host's descriptors and newcomers are still told.
inline constexpr std::size_t HeldRefusalLimit = 128;

// What a run knows of its match. One set per run: nothing resets it.
struct MatchState {
    // The role: false is the host (Black), true the guest (White).
    bool IsGuest = false;
    // The host's opponent's connection; cleared when it closes, and null once its object
    // is freed, so it never dangles.
    QPointer<TCustomWinSocket> OpponentSocket;
    // The turn lock: a local move sets it, a received move clears it.
    bool MovePending = false;
    // The host has accepted its opponent; every later connection is refused. Never cleared.
    bool Connected = false;
    // The game is over: a five was found, or the host refused the guest. Nothing received is
    // applied any more, and presses do nothing while the window waits to close.
    bool Over = false;
    // The moves sent and the opponent's moves applied. The opponent's turn lock lets it move
    // again only once our move has reached it, so it is never more than one move ahead.
    int OwnMoves = 0;
    int ReceivedMoves = 0;
};

// The one game of a run, played against one other copy of the program. The main window
// owns it beside its two socket components, whose events the constructor binds to the
// handlers below.
class Match {
public:
    Match(MatchWindow& window, TServerSocket& sockServer, TClientSocket& sockClient);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Starts the match when the window is first shown: mode 0 creates a game (host),
    // mode 1 joins one (guest).
    void FormShow(int mode);

    // The local player pressed the cell; 1 <= column, row <= 19.
    void PlayLocalMove(int column, int row);

    void sockServerClientConnect(TCustomWinSocket& socket);
    void sockServerClientRead(TCustomWinSocket& socket);
    void sockServerClientDisconnect(TCustomWinSocket& socket);
    void sockClientConnect(TCustomWinSocket& socket);
    void sockClientRead(TCustomWinSocket& socket);

    // What one read brings: on the host from its opponent's connection, on the guest from
    // its own. The read handlers call them; tests and fuzzing feed them directly.
    void OpponentTextArrived(std::string_view text);
    void HostTextArrived(std::string_view text);

    const MatchState& State() const { return state_; }
    const Board& GetBoard() const { return board_; }
    const TServiceAnnouncer& Announcer() const { return announcer_; }

private:
    // The connection a local move goes out on, when it is open.
    TCustomWinSocket* OpenMoveConnection() const;
    // A move's line. On the host it follows the opponent's own lines, which may still wait for
    // the opponent's name, so that its "已经连接" always comes before the first move.
    void AddMoveLine(int column, int row, StatusIcon icon);
    // Keeps the refused connection open, closing the oldest beyond HeldRefusalLimit.
    void HoldRefused(TCustomWinSocket& socket);
    // Applies the next whole move waiting in the stream; false when none waits.
    bool ApplyNextMove(CellValue colour, StatusIcon icon);
    void ApplyRemoteMove(const std::string& text, CellValue colour, StatusIcon icon);
    // The waiting host is announced on the local network under the machine's name, from
    // the start of listening until its opponent is accepted (or the match ends).
    void AnnounceGame();
    void WithdrawGame();

    MatchWindow& window_;
    TServerSocket& sockServer_;
    TClientSocket& sockClient_;
    MatchState state_;
    Board board_;
    // The opponent's bytes not yet used (the host's opponent, or the guest's one connection).
    MessageStream received_;
    // The host's refused connections that may still be open, oldest first.
    std::deque<QPointer<TCustomWinSocket>> refused_;
    TServiceAnnouncer announcer_;
};
