#pragma once

class QWidget;

// While the box is up, the program's other windows take no input from the player, as under an
// application-modal box, and a press on one of them brings the box forward. Unlike Qt's
// modality this leaves them the window system's request to close, so that the main window can
// always be closed, whatever box is up. Call before the box is shown; it lasts as long as the
// box is visible.
void BlockWindowsBeneath(QWidget& box);
