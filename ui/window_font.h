#pragma once

#include <QFont>

// The windows' font: "宋体" with a character height of 12 pixels, in solid ink. Where the system
// does not know the name, the Ming font of the same kind that the program's packages install
// stands in.
QFont WindowFont();
