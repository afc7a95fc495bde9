#pragma once

#include <QObject>

class QDialog;
class QEvent;

// Prints the moment as one line on standard output: the name, a space and CLOCK_MONOTONIC (ns).
void PrintMoment(const char* name);

// Watches a dialog until its first paint is done: the dialog's first paint event, its controls
// drawn after it and the frame handed to the window system. Then prints that moment as "frame",
// leaves the program to what it does while the dialog waits for the player for a while
// (SettleMilliseconds, the same for every program measured, so that the peak memory counts the
// work a program leaves until then), and closes the dialog, which ends its modal loop.
class FirstPaintProbe : public QObject {
    Q_OBJECT

public:
    static constexpr int SettleMilliseconds = 200;

    explicit FirstPaintProbe(QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog& dialog_;
    bool seen_ = false;
};
