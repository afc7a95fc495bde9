#include "first_paint_probe.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <cstdio>

#include "monotonic_clock.h"

FirstPaintProbe::FirstPaintProbe(QDialog& dialog) : dialog_(dialog) {
    dialog_.installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &dialog_ && event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        std::printf("%lld\n", static_cast<long long>(MonotonicNanoseconds()));
        std::fflush(stdout);
        QMetaObject::invokeMethod(&dialog_, &QDialog::reject, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
