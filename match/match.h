#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "match/match_transport.h"
#include "match/match_window.h"
#include "match/message_stream.h"
#include "match/role.h"
#include "match/status_lines.h"
#include "rules/board.h"

// The port on which the program's host listens and to which its guest connects.
inline constexpr int GamePort = 1600;

// Refused connections whose peers hold on to them after "ERROR": beyond this many the oldest
// is closed, so that they cannot use up the host's descriptors and newcomers are still told.
inline constexpr std::size_t HeldRefusalLimit = 128;

// What a run knows of its match. One set per run: nothing resets it.
struct MatchState {
    // The role: false is the host (Black), true the guest (White).
    bool IsGuest = false;
    // The connection moves go out on and come in from: the host's opponent's, cleared when it
    // closes or fails; the guest's to its host, once established.
    ConnectionId OpponentSocket = NoConnection;
    // The turn lock: a local move sets it, a received move clears it.
    bool MovePending = false;
    // The host has accepted its opponent; every later connection is refused. Cleared only when
    // the opponent leaves before either side has moved, which frees the seat.
    bool Connected = false;
    // Our move made five: presses do nothing while the window waits to close. The opponent may
    // have moved before that move reached it, and that one move is still applied.
    bool Won = false;
    // Nothing received is applied any more: the game has ended, or the host refused the guest.
    // Presses do nothing.
    bool Over = false;
    // The moves sent and the opponent's moves played, a void one too (see ApplyRemoteMove).
    // The opponent's turn lock lets it move again only once our move has reached it, so it is
    // never more than one move ahead; behind us by one, it may have a move on the way.
    int OwnMoves = 0;
    int ReceivedMoves = 0;
};

// The one game of a run, played against one other copy of the program through the transport,
// on the port given (the program's is GamePort). The main window owns it.
class Match : private MatchEvents {
public:
    Match(MatchWindow& window, MatchTransport& transport, int port);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Starts the match in the role the player chose when the window is first shown: the host
    // creates a game, the guest joins one.
    void FormShow(Role mode);

    // The local player pressed the cell; 1 <= column, row <= 19.
    void PlayLocalMove(int column, int row);

    const MatchState& State() const { return state_; }
    const Board& GetBoard() const { return board_; }

private:
    // The colors and icons of the two sides, as the role gives them.
    struct Sides {
        CellValue own;
        StatusIcon ownIcon;
        CellValue opponent;
        StatusIcon opponentIcon;
    };

    // MatchEvents
    void sockServerClientConnect(ConnectionId connection) override;
    void sockServerClientLookup(ConnectionId connection, const QString& name) override;
    void sockServerClientRead(ConnectionId connection, std::string_view text) override;
    void sockServerClientDisconnect(ConnectionId connection) override;
    bool sockServerClientError(ConnectionId connection) override;
    void sockClientConnect(ConnectionId connection) override;
    void sockClientRead(ConnectionId connection, std::string_view text) override;
    bool sockClientError(ConnectionId connection) override;

    // The connection a local move goes out on is open.
    bool MoveConnectionOpen() const;
    // A move's line; on the host the first one comes after the opponent's "已经连接".
    void AddMoveLine(int column, int row, StatusIcon icon);
    // Tells the connection that the game is taken, and keeps it open.
    void Refuse(ConnectionId connection);
    // Keeps the refused connection open, closing the oldest beyond HeldRefusalLimit.
    void HoldRefused(ConnectionId connection);
    // Someone has moved: the opponent is the opponent until the end.
    bool GameStarted() const { return state_.OwnMoves + state_.ReceivedMoves > 0; }
    // The host's opponent is gone, with the event's line. Before anyone has moved it was a
    // stranger who only sat down: its seat is free again for the next connection.
    void OpponentLeft(ConnectionId connection, const QString& event);
    // Applies the next whole move waiting in the stream; false when none waits.
    bool ApplyNextMove();
    void ApplyRemoteMove(const std::string& text);
    // Both players moved onto the cell at once, each before the other's stone had arrived.
    void SettleSameCell(int column, int row);
    // Ends the game when the opponent's move just played decides it: its five, or the five that
    // the guest's stone made, or would have made, on a cell where the host's stone stands. True
    // when nothing more is applied.
    bool EndAfterReceived(bool opponentsFive, bool voidedFive);
    // The waiting host is announced on the local network under the machine's name, from
    // the start of listening until its opponent is accepted (or the match ends).
    void AnnounceGame();
    void WithdrawGame();

    MatchWindow& window_;
    MatchTransport& transport_;
    const int port_;
    MatchState state_;
    Sides sides_{Black, BlackStoneIcon, White, WhiteStoneIcon};
    Board board_;
    // The opponent's bytes not yet used (the host's opponent, or the guest's one connection).
    MessageStream received_;
    // The host's refused connections that may still be open, oldest first.
    std::deque<ConnectionId> refused_;
    StatusLines lines_{window_, transport_};
    // The opponent's "已经连接" was folded among strangers' lines, and waits for the first move.
    bool opponentLineFolded_ = false;
};
