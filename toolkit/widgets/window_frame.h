#pragma once

#include <QMargins>

class QRect;
class QWidget;

// The frame that the window system draws around the top-level window: its own, once the window
// system has reported it; before that, the frame that another window of the program had when it
// was last shown, since a window manager frames the program's windows alike; none where no
// window has been framed (no window manager, or no window shown yet).
QMargins ExpectedFrameMargins(const QWidget& window);

// Moves the top-level window so that its frame, as ExpectedFrameMargins gives it, is centred
// on the area.
void CentreFrameOn(QWidget& window, const QRect& area);

// For a window about to be shown or just shown whose frame nothing tells yet: once the window
// system has framed it, which it has by the window's first activation, centres the frame again
// on the available area of its screen. Under a window manager, the program's first window only
// learns its frame then.
void RecentreOnceFramed(QWidget& window);
