#pragma once

#include <vector>

#include "rules/board.h"
#include "rules/move_message.h"

// The cells of one color in a filling of the whole board in which neither color has five in
// a row (Black where (column + 2 row) mod 4 < 2: runs of at most two in every direction), in
// column order. Played in turn from an empty board, the two lists fill the board and never end
// the game. Throws std::logic_error should the filling ever hold a five.
std::vector<Move> MovesWithoutFive(CellValue color);
