#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/move_message.h"

class FrameTimedApplication;
class QPoint;
class QWidget;
class TListView;
class TfrmMain;

// Plays one side of a benchmark game in a real main window as a player would: every own move
// is a click on the board picture, and what arrives is seen as a new line of the status list.
// Both sides play their lists in order; the lists must never make five in a row.
//
// The driver (the host) waits for its opponent, then plays a move, waits for the answer and,
// after the pause, plays the next, timing each round trip from its press until the answer is
// on its screen: until the first frame of its window begun after the answer's stone and line
// were drawn is shown (or, with no frames to watch, until the answer is listed). Once every
// round is timed it ends the event loop with 0. The answerer (the guest) answers every
// received move with its next own move. A line that the game should not bring ends the loop
// with 1.
class GamePlayer : public QObject {
    Q_OBJECT

public:
    enum class Role { Driver, Answerer };
    // Clicks the widget at the point and returns when the press was made (ns).
    using Press = std::function<std::int64_t(QWidget& widget, QPoint at)>;

    // pause: the driver's wait between an answer and its next move; none for the answerer.
    // frames: tells the driver when its window's frames are on the screen; null: each round
    // ends when the answer is listed.
    GamePlayer(TfrmMain& window, Role role, std::vector<Move> own, std::vector<Move> opponent,
               std::chrono::milliseconds pause, Press press, FrameTimedApplication* frames);

    // The driver's round trips so far, in nanoseconds.
    const std::vector<std::int64_t>& RoundTrips() const { return roundTrips_; }

private:
    void StatusLineAdded(const QString& text);
    void AnswerListed();
    void EndRound();
    // Plays the next own move after the pause, and always after the handler that listed the
    // line has returned.
    void PlayNextLater(std::chrono::milliseconds pause);
    void PlayNext();
    void Fail(const QString& why);

    Role role_;
    std::vector<Move> own_;
    std::vector<Move> opponent_;
    std::chrono::milliseconds pause_;
    Press press_;
    FrameTimedApplication* frames_;
    const QWidget& window_;
    QWidget* imgChessBoard_;
    TListView* lsvState_;
    std::size_t played_ = 0;
    std::size_t ownListed_ = 0;
    std::size_t received_ = 0;
    std::int64_t pressedAt_ = 0;
    std::vector<std::int64_t> roundTrips_;
};
