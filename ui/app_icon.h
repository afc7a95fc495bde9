#pragma once

#include <QIcon>

// The icon of the program's windows: the pictures of the desktop's icon theme (16 to 256
// pixels), drawn at build time by app-icon-generator and compiled into the program.
QIcon AppIcon();
