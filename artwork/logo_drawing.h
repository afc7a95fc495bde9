#pragma once

#include <QImage>

// The product logo that both dialogs show: a close view of a wooden board with a few stones
// along its left edge and the product title across it. 172 x 40 pixels, Format_RGB888.
// A null image when no font at hand has every character of the title, so that no logo of
// missing-glyph boxes is made. Drawn at build time only: the program carries the picture.
QImage DrawLogo();
