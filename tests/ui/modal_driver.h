#pragma once

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <utility>

// Drives a modal dialog from inside its own loop, as a person at the screen would: every
// time the dialog is shown, the steps run within its modal loop once its window is active.
// A dialog the steps leave open is then closed, so that a failing test ends instead of
// hanging in the loop.
class ModalDriver : public QObject {
public:
    ModalDriver(QDialog& dialog, std::function<void()> steps)
        : dialog_(dialog), steps_(std::move(steps)) {
        dialog_.installEventFilter(this);
    }

    // How often the steps ran.
    int Showings() const { return showings_; }
    // Whether the steps left the dialog open at some showing.
    bool LeftOpen() const { return leftOpen_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show && !event->spontaneous()) {
            QTimer::singleShot(0, this, [this] { Drive(); });
        }
        return false;
    }

private:
    void Drive() {
        ++showings_;
        if (QTest::qWaitForWindowActive(&dialog_)) {
            steps_();
        } else {
            QTest::qFail("the dialog's window never became active", __FILE__, __LINE__);
        }
        if (dialog_.isVisible()) {
            leftOpen_ = true;
            dialog_.close();
        }
    }

    QDialog& dialog_;
    std::function<void()> steps_;
    int showings_ = 0;
    bool leftOpen_ = false;
};
