#pragma once

#include <QImage>

// The product logo that both dialogs show: a close view of a wooden board with a few stones
// along its left edge and the product title across it. 172 x 40 pixels, Format_RGB888. Drawn
// at build time by logo-generator and compiled into the program; read once per run. A null
// image if the program carries no such picture.
const QImage& Logo();
