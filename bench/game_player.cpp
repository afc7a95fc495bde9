#include "game_player.h"

#include <QCoreApplication>
#include <QPoint>
#include <algorithm>
#include <cstdio>

#include "monotonic_clock.h"
#include "round_pace.h"
#include "screen_frames.h"
#include "toolkit/widgets/list_view.h"
#include "ui/main_window.h"

namespace {

// The list's text for a move, as match play writes it.
QString MoveLine(const Move& move) {
    return QStringLiteral("(%1,%2)").arg(move.column).arg(move.row);
}

bool IsOpponentAccepted(const QString& line) {
    return line.startsWith(QStringLiteral("主机")) && line.endsWith(QStringLiteral("已经连接"));
}

}  // namespace

GamePlayer::GamePlayer(TfrmMain& window, Role role, std::vector<Move> own,
                       std::vector<Move> opponent, std::chrono::milliseconds pause, Press press,
                       FrameTimedApplication* frames)
    : role_(role),
      own_(std::move(own)),
      opponent_(std::move(opponent)),
      pause_(role == Role::Driver ? pause : std::chrono::milliseconds(0)),
      press_(std::move(press)),
      frames_(role == Role::Driver ? frames : nullptr),
      window_(window),
      imgChessBoard_(window.findChild<QWidget*>(QStringLiteral("imgChessBoard"))),
      lsvState_(window.findChild<TListView*>(QStringLiteral("lsvState"))) {
    if (role_ == Role::Driver) {
        // The driver plays one round per answer it can get.
        own_.resize(std::min(own_.size(), opponent_.size()));
        roundTrips_.reserve(own_.size());
    }
    connect(lsvState_, &TListView::LineAdded, this,
            [this](int line) { StatusLineAdded(lsvState_->Text(line)); });
}

// The own move's line comes while its press is handled; the lists share no cell, so a move
// line is the one side's or the other's.
void GamePlayer::StatusLineAdded(const QString& text) {
    const bool isMove = text.startsWith(QLatin1Char('('));
    if (!isMove) {
        if (role_ == Role::Driver && played_ == 0 && IsOpponentAccepted(text)) {
            PlayNextLater(FirstMovePause);
        } else if (!(text == QStringLiteral("等待对方连接") ||
                     text == QStringLiteral("已经连接，可以开始"))) {
            Fail(QStringLiteral("unexpected status line ") + text);
        }
        return;
    }
    if (ownListed_ < played_ && text == MoveLine(own_[ownListed_])) {
        ++ownListed_;
        return;
    }
    if (received_ >= opponent_.size() || text != MoveLine(opponent_[received_])) {
        Fail(QStringLiteral("unexpected move line ") + text);
        return;
    }
    ++received_;
    if (role_ == Role::Driver) {
        AnswerListed();
    } else {
        PlayNextLater(pause_);
    }
}

void GamePlayer::AnswerListed() {
    if (ownListed_ != played_) {
        Fail(QStringLiteral("an answer came before the own move was listed"));
        return;
    }
    if (frames_ == nullptr) {
        EndRound();
        return;
    }
    // Drawn and listed in the handler that is running now: the next frame shows both.
    frames_->AfterNextFrame(window_, [this] { EndRound(); });
}

void GamePlayer::EndRound() {
    roundTrips_.push_back(MonotonicNanoseconds() - pressedAt_);
    if (played_ == own_.size()) {
        QCoreApplication::exit(0);
        return;
    }
    PlayNextLater(pause_);
}

void GamePlayer::PlayNextLater(std::chrono::milliseconds pause) {
    PressLater(this, pause, [this] { PlayNext(); });
}

void GamePlayer::PlayNext() {
    if (played_ == own_.size()) {
        Fail(QStringLiteral("no move left to answer with"));
        return;
    }
    const Move move = own_[played_++];
    pressedAt_ = press_(*imgChessBoard_, QPoint(20 * move.column, 20 * move.row));
}

void GamePlayer::Fail(const QString& why) {
    std::fprintf(stderr, "game_round_trip: %s\n", qPrintable(why));
    QCoreApplication::exit(1);
}
