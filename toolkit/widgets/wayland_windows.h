#pragma once

#include <Qt>

// On Wayland Qt draws the windows' title bars itself, with a minimize, a maximize and a close
// box whatever a window asks for, and the compositor places the windows.

// Whether the program runs on Wayland.
bool OnWayland();

// The flags a window is made with: on Wayland, one that asks for a title bar without any box
// gets no title bar at all, since Qt's would show all three; elsewhere, the flags as they are.
Qt::WindowFlags WithOwnTitleBarButtons(Qt::WindowFlags flags);

// On Wayland, keeps the buttons of Qt's title bar from breaking the program, for every window it
// shows from now on: maximize leaves the window as it was, as a window of fixed size that took
// the maximized state would break the protocol and the compositor would end the program; and
// minimize closes a window that has no minimize button of its own (a dialog or notice), which a
// compositor without a task bar could not bring back, leaving the window behind it blocked.
// Call once, after the application object exists; elsewhere it does nothing.
void GuardTitleBarButtons();
