#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// Measures how long the GUI thread's event loop goes without turning, as a person feels it as a
// window that does not answer: a timer asks to run every few milliseconds, also inside nested
// loops, and the longest gap between two of its runs, less its interval, is the worst stall.
class GuiStallMeter : public QObject {
public:
    GuiStallMeter() {
        tick_.setTimerType(Qt::PreciseTimer);
        connect(&tick_, &QTimer::timeout, this,
                [this] { worst_ = std::max(worst_, clock_.restart() - IntervalMilliseconds); });
        clock_.start();
        tick_.start(IntervalMilliseconds);
    }

    // Starts a new measurement.
    void Restart() {
        worst_ = 0;
        clock_.restart();
    }
    qint64 WorstMilliseconds() const {
        return std::max(worst_, clock_.elapsed() - IntervalMilliseconds);
    }

private:
    static constexpr int IntervalMilliseconds = 5;
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 worst_ = 0;
};
