#pragma once

#include <QImage>

// The application icon: a corner of a wooden board, seen close as in the logo, with black and
// white stones on its intersections. Drawn for each size on its own, so that the grid lines
// fall on whole pixels: size x size pixels, Format_ARGB32_Premultiplied, transparent outside
// the board's rounded outline. 16 <= size <= 1024. Drawn at build time only: the program
// carries the pictures it makes.
QImage DrawAppIcon(int size);
