#pragma once

#include <QMargins>

class QRect;
class QWidget;

// The frame that the window system draws around the top-level window: its own, once the window
// system has reported it; before that, the frame that another window of the program had when it
// was last shown, since a window manager frames the program's windows alike; none where no
// window has been framed (no window manager, or no window shown yet).
QMargins ExpectedFrameMargins(const QWidget& window);

// Moves the top-level window so that its frame, as ExpectedFrameMargins gives it, is centered
// on the area.
void CenterFrameOn(QWidget& window, const QRect& area);

// For a window just centered by CenterFrameOn, about to be shown or just shown: each time the
// window system tells a frame for it other than the one it was centered for, while it is shown,
// centers that frame on the available area of its screen. Under a window manager, the program's
// first window learns its frame only after it is mapped, and some window managers tell it only
// after its first activation. On X11; elsewhere the window system places the frame itself.
void KeepCenteredAsFramed(QWidget& window);
