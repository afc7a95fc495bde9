#pragma once

#include <QObject>

class QDialog;
class QEvent;

// Watches a dialog until the first paint event reaches it: then prints CLOCK_MONOTONIC (ns)
// as one line on standard output and closes the dialog once that event has been handled, which
// ends its modal loop.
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
