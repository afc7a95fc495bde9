#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <functional>

#include "match/status_lines.h"

// Waits, up to timeoutMilliseconds, until what count counts has not changed for a while, longer
// than strangers' lines wait for their count to be listed.
inline bool WaitUntilSettled(const std::function<int()>& count, int timeoutMilliseconds) {
    int last = count();
    QElapsedTimer unchanged;
    unchanged.start();
    return QTest::qWaitFor(
        [&] {
            if (const int now = count(); now != last) {
                last = now;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 2 * FoldedQuietMilliseconds;
        },
        timeoutMilliseconds);
}
