#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <utility>

// The pause of a run "at a player's pace" between an answer on the screen and the next press:
// far longer than either window takes to paint a move, so that both have painted before it.
inline constexpr std::chrono::milliseconds PlayerPause(5);

// The pause before the first press, once the two sides are connected: a player looks at the
// board before moving, so both windows have shown the connection and settled by then.
inline constexpr std::chrono::milliseconds FirstMovePause(100);

// Makes the next press once the pause has passed, on a precise timer; with no pause, as soon as
// the handler that runs now has returned. The game's sides and the GUI floor's press so.
template <typename Press>
void PressLater(QObject* context, std::chrono::milliseconds pause, Press press) {
    if (pause.count() > 0) {
        QTimer::singleShot(pause, Qt::PreciseTimer, context, std::move(press));
    } else {
        QMetaObject::invokeMethod(context, std::move(press), Qt::QueuedConnection);
    }
}
