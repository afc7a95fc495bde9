#include "first_paint_probe.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>

#include "monotonic_clock.h"

void PrintMoment(const char* name) {
    std::printf("%s %lld\n", name, static_cast<long long>(MonotonicNanoseconds()));
    std::fflush(stdout);
}

FirstPaintProbe::FirstPaintProbe(QDialog& dialog) : dialog_(dialog) {
    dialog_.installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &dialog_ && event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        // The dialog's paint event comes before anything is drawn; a queued call runs once the
        // whole frame, the controls' texts and pictures with it, has been painted and flushed.
        QMetaObject::invokeMethod(
            &dialog_,
            [this] {
                PrintMoment("frame");
                QTimer::singleShot(SettleMilliseconds, &dialog_, &QDialog::reject);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
