#pragma once

#include <QPoint>
#include <cstdint>

class QWidget;

// A click of the left button on a point of a widget, as a player makes it, in one of two
// ways. Each returns CLOCK_MONOTONIC (ns) at the moment the press was made.

// Through the window system: on X11 the pointer is moved there and the press and release are
// made up at the X server (XTEST), which sends them to the program as it sends a player's;
// the program handles them later, from its event loop. Elsewhere as PressAtWindow.
std::int64_t PressThroughWindowSystem(QWidget& widget, QPoint at);

// At the window's own entry for input events, where the platform plugin hands them on; the
// program handles them before this returns, and nothing else.
std::int64_t PressAtWindow(QWidget& widget, QPoint at);
