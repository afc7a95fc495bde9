#pragma once

#include <QObject>

class QDialog;
class QEvent;

// Watches a dialog until its first paint is done: the dialog's first paint event, its controls
// drawn after it and the frame handed to the window system. Then prints CLOCK_MONOTONIC (ns) as
// one line on standard output and closes the dialog, which ends its modal loop.
class FirstPaintProbe : public QObject {
    Q_OBJECT

public:
    explicit FirstPaintProbe(QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog& dialog_;
    bool seen_ = false;
};
