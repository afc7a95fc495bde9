#pragma once

class QMessageBox;

// Makes the box read and sit like the platform's plain message box: its text in the system's
// message font (solid ink, like the windows' font); at least as wide as its caption needs in
// the title bar; and, once its size is final, its frame centered on the screen that holds the
// program's window (on Wayland, where the compositor places it, the box belongs to that window).
// Call before the box is shown.
void FitMessageBox(QMessageBox& box);
