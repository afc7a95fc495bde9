#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

// Runs the event loop until a call queued now has run: by then every event posted before it
// has been delivered, with the socket, timer and window events already due, and the objects
// already given to deleteLater are gone. A test that shows that nothing more comes of what has
// happened so far checks once this has returned true; false when the call did not run in time.
inline bool EventLoopCaughtUp(int milliseconds = 20000) {
    QObject context;
    bool ran = false;
    QMetaObject::invokeMethod(&context, [&ran] { ran = true; }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(milliseconds);
    while (!ran && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ran;
}
