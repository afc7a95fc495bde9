#pragma once

#include <QImage>

#include "match/match_window.h"

// The picture of a status line: 16 x 16 pixels on a transparent background.
// BlackStoneIcon: a near-black stone with a faint highlight; WhiteStoneIcon: a light gray
// stone shaded towards its lower left; NetworkIcon: two computers joined by a cable;
// WaitingIcon: a lit light bulb.
QImage DrawStatusIcon(StatusIcon icon);
