#include "game_player.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPoint>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>

#include "monotonic_clock.h"
#include "toolkit/list_view.h"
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
                       std::vector<Move> opponent, std::chrono::milliseconds pause)
    : role_(role),
      own_(std::move(own)),
      opponent_(std::move(opponent)),
      pause_(role == Role::Driver ? pause : std::chrono::milliseconds(0)),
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

void GamePlayer::StatusLineAdded(const QString& text) {
    if (clicking_) {
        return;  // the own move's line
    }
    const bool isMove = text.startsWith(QLatin1Char('('));
    if (!isMove) {
        if (role_ == Role::Driver && played_ == 0 && IsOpponentAccepted(text)) {
            PlayNextLater(std::chrono::milliseconds(0));
        } else if (!(text == QStringLiteral("等待对方连接") ||
                     text == QStringLiteral("已经连接，可以开始"))) {
            Fail(QStringLiteral("unexpected status line ") + text);
        }
        return;
    }
    if (received_ >= opponent_.size() || text != MoveLine(opponent_[received_])) {
        Fail(QStringLiteral("unexpected move line ") + text);
        return;
    }
    ++received_;
    if (role_ == Role::Driver) {
        roundTrips_.push_back(MonotonicNanoseconds() - clickedAt_);
        if (played_ == own_.size()) {
            QCoreApplication::exit(0);
            return;
        }
    }
    PlayNextLater(pause_);
}

void GamePlayer::PlayNextLater(std::chrono::milliseconds pause) {
    if (pause.count() > 0) {
        QTimer::singleShot(pause, Qt::PreciseTimer, this, &GamePlayer::PlayNext);
    } else {
        QMetaObject::invokeMethod(this, &GamePlayer::PlayNext, Qt::QueuedConnection);
    }
}

void GamePlayer::PlayNext() {
    if (played_ == own_.size()) {
        Fail(QStringLiteral("no move left to answer with"));
        return;
    }
    const Move move = own_[played_++];
    const int lines = lsvState_->Count();
    clickedAt_ = MonotonicNanoseconds();
    clicking_ = true;
    QTest::mouseClick(imgChessBoard_, Qt::LeftButton, Qt::NoModifier,
                      QPoint(20 * move.column, 20 * move.row));
    clicking_ = false;
    if (lsvState_->Count() != lines + 1) {
        Fail(QStringLiteral("the click on ") + MoveLine(move) + QStringLiteral(" was not listed"));
    }
}

void GamePlayer::Fail(const QString& why) {
    std::fprintf(stderr, "game_round_trip: %s\n", qPrintable(why));
    QCoreApplication::exit(1);
}
