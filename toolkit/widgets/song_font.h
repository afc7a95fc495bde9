#pragma once

#include <QFont>

// "宋体" (SimSun) with a character height of `pixelSize` pixels, drawn as the platform the
// windows were made for draws it at small sizes, from its hand-tuned embedded bitmaps: solid ink
// one pixel wide, no antialiasing. Where the system does not know the name, the Ming font of the
// same kind that the program's packages install stands in; its embedded bitmaps draw the same
// way.
QFont SongFont(int pixelSize);
