#include "match/match.h"

#include <QString>
#include <QSysInfo>
#include <stdexcept>
#include <string>
#include <utility>

#include "rules/move_message.h"

namespace {

QString MoveText(int column, int row) {
    return QStringLiteral("(%1,%2)").arg(column).arg(row);
}

const QString ConnectedText = QStringLiteral("已经连接");
const QString RefusedText = QStringLiteral("连接失败");
const QString GoneText = QStringLiteral("下线");
// A connection that broke off, ours in the list's style.
const QString BrokenOffText = QStringLiteral("连接中断");

// A received move that is not applied: reported like any failure, and the rest of what came
// with it is dropped.
std::runtime_error RefusedMove(const Move& move, const std::string& why) {
    return std::runtime_error("Received move (" + std::to_string(move.column) + "," +
                              std::to_string(move.row) + ") " + why);
}

}  // namespace

Match::Match(MatchWindow& window, MatchTransport& transport, int port)
    : window_(window), transport_(transport), port_(port) {
    transport_.SetEvents(*this);
}

void Match::FormShow(Role mode) {
    state_.IsGuest = mode == Role::Guest;
    if (state_.IsGuest) {
        sides_ = {White, WhiteStoneIcon, Black, BlackStoneIcon};
        transport_.Connect(port_);
        return;
    }
    transport_.Listen(port_);
    lines_.Add(QStringLiteral("等待对方连接"), WaitingIcon);
    AnnounceGame();
}

void Match::PlayLocalMove(int column, int row) {
    if (state_.Won || state_.Over) {
        return;
    }
    if (board_.CellAt(column, row) != Empty) {
        window_.ShowNotice(QStringLiteral("此处已有棋子。"));
        return;
    }
    // A stone that could not be sent would leave the two boards different; once the opponent
    // has gone, waiting for its move is no answer.
    if (!MoveConnectionOpen()) {
        window_.ShowNotice(QStringLiteral("没有连接，不能行棋。"));
        return;
    }
    if (state_.MovePending) {
        window_.ShowNotice(QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。"));
        return;
    }

    window_.DrawStone(column, row, sides_.own);
    board_.SetCell(column, row, sides_.own);
    AddMoveLine(column, row, sides_.ownIcon);
    transport_.SendText(state_.OpponentSocket, EncodeMove(column, row));
    ++state_.OwnMoves;
    state_.MovePending = true;
    if (board_.HasFive(sides_.own)) {
        state_.Won = true;
        // A move the opponent made before ours reached it may still be on its way.
        state_.Over = state_.ReceivedMoves >= state_.OwnMoves;
        window_.ShowNotice(QStringLiteral("恭喜你，你已经胜出！！！"));
        window_.CloseWindow();
    }
}

bool Match::MoveConnectionOpen() const {
    return state_.OpponentSocket != NoConnection && transport_.Connected(state_.OpponentSocket);
}

void Match::AddMoveLine(int column, int row, StatusIcon icon) {
    if (opponentLineFolded_ && state_.OpponentSocket != NoConnection) {
        opponentLineFolded_ = false;
        lines_.AddHostLine(state_.OpponentSocket, ConnectedText);
    }
    lines_.Add(MoveText(column, row), icon);
}

void Match::sockServerClientConnect(ConnectionId connection) {
    if (state_.Connected) {
        Refuse(connection);
        return;
    }
    WithdrawGame();
    state_.OpponentSocket = connection;
    // Until someone moves, it may yet turn out a stranger.
    opponentLineFolded_ = !lines_.ListStrangerLine(connection, ConnectedText);
    state_.Connected = true;
}

void Match::Refuse(ConnectionId connection) {
    try {
        transport_.SendText(connection, RejectionWord);
    } catch (const std::exception&) {
        // Gone before it could be told: its failure is no concern of the player's.
        lines_.AddStrangerLine(connection, RefusedText);
        lines_.AddStrangerLine(connection, BrokenOffText);
        return;
    }
    lines_.AddStrangerLine(connection, RefusedText);
    HoldRefused(connection);
}

void Match::HoldRefused(ConnectionId connection) {
    std::erase_if(refused_, [this](ConnectionId held) { return !transport_.Connected(held); });
    refused_.push_back(connection);
    while (refused_.size() > HeldRefusalLimit) {
        transport_.Close(refused_.front());
        refused_.pop_front();
    }
}

void Match::sockServerClientLookup(ConnectionId connection, const QString& name) {
    lines_.NameFound(connection, name);
}

void Match::sockServerClientRead(ConnectionId connection, std::string_view text) {
    if (connection != state_.OpponentSocket) {
        return;  // a refused connection: its text is never a move
    }
    received_.Append(text);
    while (ApplyNextMove()) {
    }
}

void Match::sockServerClientDisconnect(ConnectionId connection) {
    if (connection == state_.OpponentSocket) {
        OpponentLeft(connection, GoneText);
        return;
    }
    lines_.AddStrangerLine(connection, GoneText);
}

bool Match::sockServerClientError(ConnectionId connection) {
    if (connection == state_.OpponentSocket) {
        const bool started = GameStarted();
        OpponentLeft(connection, BrokenOffText);
        return started;
    }
    lines_.AddStrangerLine(connection, BrokenOffText);
    return false;  // a stranger's failure is no concern of the player's
}

void Match::OpponentLeft(ConnectionId connection, const QString& event) {
    state_.OpponentSocket = NoConnection;
    received_.Clear();
    if (GameStarted()) {
        lines_.AddHostLine(connection, event);
        return;
    }
    if (std::exchange(opponentLineFolded_, false)) {
        lines_.Fold();
    }
    lines_.AddStrangerLine(connection, event);
    state_.Connected = false;
    AnnounceGame();
}

void Match::sockClientConnect(ConnectionId connection) {
    state_.OpponentSocket = connection;
    lines_.Add(QStringLiteral("已经连接，可以开始"), NetworkIcon);
}

void Match::sockClientRead(ConnectionId, std::string_view text) {
    received_.Append(text);
    do {
        if (state_.Over) {
            received_.Clear();
            return;
        }
        if (received_.HoldsRejectionWord()) {
            received_.Clear();
            state_.Over = true;
            window_.ShowNotice(QStringLiteral("服务器拒绝连接，程序即将关闭。"));
            window_.CloseWindow();
            return;
        }
        if (received_.MayBecomeRejectionWord()) {
            return;
        }
    } while (ApplyNextMove());
}

bool Match::sockClientError(ConnectionId) {
    lines_.Add(QStringLiteral("主机") + BrokenOffText, NetworkIcon);
    return true;
}

bool Match::ApplyNextMove() {
    if (state_.Over) {
        received_.Clear();
        return false;
    }
    std::optional<std::string> message = received_.TakeMove();
    if (!message) {
        return false;
    }
    try {
        ApplyRemoteMove(*message);
    } catch (...) {
        received_.Clear();
        throw;
    }
    return true;
}

void Match::ApplyRemoteMove(const std::string& text) {
    const CellValue color = sides_.opponent;
    const Move move = DecodeMove(text);
    if (!Board::Contains(move.column, move.row)) {
        throw RefusedMove(move, "is outside the board");
    }
    // What no peer that keeps its turn lock can send.
    if (state_.ReceivedMoves > state_.OwnMoves) {
        throw RefusedMove(move, "is out of turn");
    }
    const CellValue held = board_.CellAt(move.column, move.row);
    if (held == color) {
        throw RefusedMove(move, "lands on the sender's own stone");
    }
    ++state_.ReceivedMoves;
    state_.MovePending = false;
    // A copy that keeps the rules never moves onto a stone it has seen: both moved there at once.
    if (held == sides_.own) {
        SettleSameCell(move.column, move.row);
        return;
    }
    window_.DrawStone(move.column, move.row, color);
    board_.SetCell(move.column, move.row, color);
    AddMoveLine(move.column, move.row, sides_.opponentIcon);
    EndAfterReceived(board_.HasFive(color), false);
}

// Each copy settles it from what it holds, and both alike: the host's black stone stands, and
// the guest's move counts as played.
void Match::SettleSameCell(int column, int row) {
    if (!state_.IsGuest) {
        // Had the guest's stone made five, the guest's copy has told its player so.
        Board withTheirs = board_;
        withTheirs.SetCell(column, row, White);
        EndAfterReceived(false, withTheirs.HasFive(White));
        return;
    }
    window_.DrawStone(column, row, Black);
    board_.SetCell(column, row, Black);
    lines_.Add(MoveText(column, row) + QStringLiteral("双方同时落子"), BlackStoneIcon);
    // Our five, if we had one, was made with the stone that gave way.
    if (!EndAfterReceived(board_.HasFive(Black), state_.Won)) {
        window_.ShowNotice(QStringLiteral("对方与你同时在此落子，以黑棋为准，请重新落子。"));
    }
}

bool Match::EndAfterReceived(bool opponentsFive, bool voidedFive) {
    if (voidedFive || (opponentsFive && state_.Won)) {
        // Both fives came at once, or the guest's on a cell where the host's stone stands: no
        // one won alone, and the other copy, which sees the same, calls it a draw too.
        state_.Over = true;
        window_.ShowNotice(QStringLiteral("双方同时落子，胜负难分，本局和棋！！！"));
        // After our five the window is already to close once its boxes are dismissed.
        if (!state_.Won) {
            window_.CloseWindow();
        }
    } else if (opponentsFive) {
        state_.Over = true;
        window_.ShowNotice(QStringLiteral("你输了，请再接再厉！！！"));
        window_.CloseWindow();
    } else if (state_.Won) {
        state_.Over = true;  // our five stands; nothing later can have crossed it
    }
    return state_.Over;
}

void Match::AnnounceGame() {
    transport_.Announce(QSysInfo::machineHostName());
}

// Later connections are refused anyway: nobody else should be offered the game.
void Match::WithdrawGame() {
    transport_.Withdraw();
}
