#include "move_sequence.h"

#include <stdexcept>

namespace {

CellValue ColorOf(int column, int row) {
    return (column + 2 * row) % 4 < 2 ? Black : White;
}

}  // namespace

std::vector<Move> MovesWithoutFive(CellValue color) {
    Board board;
    std::vector<Move> moves;
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            board.SetCell(column, row, ColorOf(column, row));
            if (ColorOf(column, row) == color) {
                moves.push_back({column, row});
            }
        }
    }
    if (board.HasFive(Black) || board.HasFive(White)) {
        throw std::logic_error("the benchmark's filling of the board holds a five");
    }
    return moves;
}
