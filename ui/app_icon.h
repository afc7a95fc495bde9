#pragma once

#include <QIcon>

// The icon of the program's windows: the pictures of the desktop's icon theme from 16 to 128
// pixels, drawn at build time by app-icon-generator and compiled into the program.
QIcon AppIcon();

// The same icon in its sizes up to largest pixels.
QIcon AppIconUpTo(int largest);
