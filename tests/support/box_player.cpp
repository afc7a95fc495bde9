#include "tests/support/box_player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>
#include <algorithm>

namespace {

// How long no box may have been open before the waiting is over: longer than the gap between
// one box going and the next coming.
constexpr int QuietMilliseconds = 200;

}  // namespace

BoxPlayer::BoxPlayer(int readingMilliseconds) : readingMilliseconds_(readingMilliseconds) {
    connect(&look_, &QTimer::timeout, this, [this] { Look(); });
    look_.start(5);
}

int BoxPlayer::OpenBoxes() {
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            ++open;
        }
    }
    return open;
}

bool BoxPlayer::WaitUntilAllDismissed(int timeoutMilliseconds) {
    QElapsedTimer quiet;
    quiet.start();
    return QTest::qWaitFor(
        [&] {
            if (OpenBoxes() > 0) {
                quiet.restart();
            }
            return quiet.elapsed() >= QuietMilliseconds;
        },
        timeoutMilliseconds);
}

void BoxPlayer::Look() {
    mostOpen_ = std::max(mostOpen_, OpenBoxes());
    QMessageBox* top = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            top = box;
        }
    }
    if (top == nullptr) {
        return;
    }
    if (top != reading_) {
        reading_ = top;
        readingFor_.start();
        return;
    }
    if (readingFor_.elapsed() < readingMilliseconds_ || top->buttons().isEmpty()) {
        return;
    }
    dismissed_ << top->text();
    reading_ = nullptr;
    top->buttons().front()->click();
}
