#include "match/match.h"

#include <QString>
#include <QSysInfo>
#include <stdexcept>
#include <string>

#include "rules/move_message.h"

namespace {

QString MoveText(int column, int row) {
    return QStringLiteral("(%1,%2)").arg(column).arg(row);
}

QString HostLine(const QString& peerName, const QString& event) {
    return QStringLiteral("主机") + peerName + event;
}

bool OnBoard(const Move& move) {
    return move.column >= 1 && move.column <= Board::Size && move.row >= 1 &&
           move.row <= Board::Size;
}

// A received move that is not applied: reported like any failure, and the rest of what came
// with it is dropped.
std::runtime_error RefusedMove(const Move& move, const std::string& why) {
    return std::runtime_error("Received move (" + std::to_string(move.column) + "," +
                              std::to_string(move.row) + ") " + why);
}

}  // namespace

Match::Match(MatchWindow& window, TServerSocket& sockServer, TClientSocket& sockClient)
    : window_(window), sockServer_(sockServer), sockClient_(sockClient) {
    sockServer_.OnClientConnect = [this](TCustomWinSocket& s) { sockServerClientConnect(s); };
    sockServer_.OnClientRead = [this](TCustomWinSocket& s) { sockServerClientRead(s); };
    sockServer_.OnClientDisconnect = [this](TCustomWinSocket& s) { sockServerClientDisconnect(s); };
    sockClient_.OnConnect = [this](TCustomWinSocket& s) { sockClientConnect(s); };
    sockClient_.OnRead = [this](TCustomWinSocket& s) { sockClientRead(s); };
}

void Match::FormShow(int mode) {
    state_.IsGuest = mode == 1;
    sockServer_.SetPort(GamePort);
    sockClient_.SetPort(GamePort);
    if (!state_.IsGuest) {
        sockServer_.Open();
        window_.AddStatus(QStringLiteral("等待对方连接"), WaitingIcon);
        AnnounceGame();
    } else {
        sockClient_.Open();
    }
}

void Match::PlayLocalMove(int column, int row) {
    if (state_.Over) {
        return;
    }
    if (board_.CellAt(column, row) != Empty) {
        window_.ShowNotice(QStringLiteral("此处已有棋子。"));
        return;
    }
    if (state_.MovePending) {
        window_.ShowNotice(QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。"));
        return;
    }
    // A stone that could not be sent would leave the two boards different.
    TCustomWinSocket* connection = OpenMoveConnection();
    if (connection == nullptr) {
        window_.ShowNotice(QStringLiteral("没有连接，不能行棋。"));
        return;
    }

    const CellValue own = state_.IsGuest ? White : Black;
    const StatusIcon icon = state_.IsGuest ? WhiteStoneIcon : BlackStoneIcon;
    window_.DrawStone(column, row, own);
    board_.SetCell(column, row, own);
    AddMoveLine(column, row, icon);
    connection->SendText(EncodeMove(column, row));
    ++state_.OwnMoves;
    if (board_.HasFive(own)) {
        state_.Over = true;
        window_.ShowNotice(QStringLiteral("恭喜你，你已经胜出！！！"));
        window_.CloseWindow();
    }
    state_.MovePending = true;
}

TCustomWinSocket* Match::OpenMoveConnection() const {
    TCustomWinSocket* connection =
        state_.IsGuest ? &sockClient_.Socket()
                       : (state_.Connected ? state_.OpponentSocket.data() : nullptr);
    return connection != nullptr && connection->Connected() ? connection : nullptr;
}

void Match::AddMoveLine(int column, int row, StatusIcon icon) {
    const QString text = MoveText(column, row);
    if (state_.IsGuest || state_.OpponentSocket.isNull()) {
        window_.AddStatus(text, icon);
        return;
    }
    state_.OpponentSocket->WithRemoteHost(
        [this, text, icon](const QString&) { window_.AddStatus(text, icon); });
}

void Match::sockServerClientConnect(TCustomWinSocket& socket) {
    // A connection's lines wait for its peer's name; nothing else waits for them.
    if (state_.Connected) {
        socket.DropReceivedText();  // never a move
        socket.SendText(RejectionWord);
        socket.WithRemoteHost([this](const QString& name) {
            window_.AddStatus(HostLine(name, QStringLiteral("连接失败")), NetworkIcon);
        });
        HoldRefused(socket);
        return;
    }
    WithdrawGame();
    state_.OpponentSocket = &socket;
    socket.WithRemoteHost([this](const QString& name) {
        window_.AddStatus(HostLine(name, QStringLiteral("已经连接")), NetworkIcon);
    });
    state_.Connected = true;
}

void Match::HoldRefused(TCustomWinSocket& socket) {
    std::erase_if(refused_, [](const QPointer<TCustomWinSocket>& held) {
        return held.isNull() || !held->Connected();
    });
    refused_.push_back(&socket);
    while (refused_.size() > HeldRefusalLimit) {
        refused_.front()->Close();
        refused_.pop_front();
    }
}

void Match::sockServerClientRead(TCustomWinSocket& socket) {
    const std::string text = socket.ReceiveText();
    if (&socket != state_.OpponentSocket.data()) {
        return;  // a refused connection: its text is never a move
    }
    OpponentTextArrived(text);
}

void Match::OpponentTextArrived(std::string_view text) {
    received_.Append(text);
    while (ApplyNextMove(White, WhiteStoneIcon)) {
    }
}

void Match::sockServerClientDisconnect(TCustomWinSocket& socket) {
    if (&socket == state_.OpponentSocket.data()) {
        state_.OpponentSocket = nullptr;
        received_.Clear();
    }
    socket.WithRemoteHost([this](const QString& name) {
        window_.AddStatus(HostLine(name, QStringLiteral("下线")), NetworkIcon);
    });
}

void Match::sockClientConnect(TCustomWinSocket&) {
    window_.AddStatus(QStringLiteral("已经连接，可以开始"), NetworkIcon);
}

void Match::sockClientRead(TCustomWinSocket& socket) {
    HostTextArrived(socket.ReceiveText());
}

void Match::HostTextArrived(std::string_view text) {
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
    } while (ApplyNextMove(Black, BlackStoneIcon));
}

bool Match::ApplyNextMove(CellValue colour, StatusIcon icon) {
    if (state_.Over) {
        received_.Clear();
        return false;
    }
    // A notice shown while a move is applied runs a nested loop in which further reads
    // take their moves from the same stream, so the move leaves the stream first.
    std::optional<std::string> message = received_.TakeMove();
    if (!message) {
        return false;
    }
    try {
        ApplyRemoteMove(*message, colour, icon);
    } catch (...) {
        received_.Clear();
        throw;
    }
    return true;
}

void Match::ApplyRemoteMove(const std::string& text, CellValue colour, StatusIcon icon) {
    const Move move = DecodeMove(text);
    if (!OnBoard(move)) {
        throw RefusedMove(move, "is outside the board");
    }
    // What no peer that keeps its turn lock can send. Both moving onto the same cell at once
    // can happen, and the opponent's stone then replaces ours.
    if (state_.ReceivedMoves > state_.OwnMoves) {
        throw RefusedMove(move, "is out of turn");
    }
    if (board_.CellAt(move.column, move.row) == colour) {
        throw RefusedMove(move, "lands on the sender's own stone");
    }
    window_.DrawStone(move.column, move.row, colour);
    board_.SetCell(move.column, move.row, colour);
    AddMoveLine(move.column, move.row, icon);
    ++state_.ReceivedMoves;
    if (board_.HasFive(colour)) {
        state_.Over = true;
        window_.ShowNotice(QStringLiteral("你输了，请再接再厉！！！"));
        window_.CloseWindow();
    }
    state_.MovePending = false;
}

void Match::AnnounceGame() {
    announcer_.Announce(QString::fromLatin1(GameServiceType), GamePort,
                        QSysInfo::machineHostName());
}

// Later connections are refused anyway: nobody else should be offered the game.
void Match::WithdrawGame() {
    announcer_.Withdraw();
}
