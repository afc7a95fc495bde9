#include "rules/board.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// One bit per row of a column: bit r - 1 stands for row r.
using ColumnBits = std::uint32_t;
static_assert(Board::Size <= 32, "a column's rows must fit in ColumnBits");

constexpr int LineLength = 5;
// The last column or row from which a line of five still lies on the board.
constexpr int LastLineStart = Board::Size - LineLength + 1;
// Rows 1 to LastLineStart: those from which a line going down stays on the board.
constexpr ColumnBits RowsWithRoomBelow = (ColumnBits{1} << LastLineStart) - 1;

void RequireOnBoard(int column, int row) {
    if (!Board::Contains(column, row)) {
        throw std::out_of_range("cell (" + std::to_string(column) + "," + std::to_string(row) +
                                ") is outside the board");
    }
}

// The rows of column index c (0-based) whose cell starts a line of five of the color, stepping
// columnStep columns and rowStep rows per cell. The caller keeps c + 4 * columnStep on the board;
// a line going down is only tested from rows that leave room for it.
ColumnBits LineStarts(const std::array<ColumnBits, Board::Size>& holds, int c, int columnStep,
                      int rowStep) {
    ColumnBits starts = rowStep == 0 ? ~ColumnBits{0} : RowsWithRoomBelow;
#pragma GCC unroll 5
    for (int k = 0; k < LineLength; ++k) {
        starts &= holds[c + k * columnStep] >> (k * rowStep);
    }
    return starts;
}

}  // namespace

CellValue Board::CellAt(int column, int row) const {
    RequireOnBoard(column, row);
    return cells_[column - 1][row - 1];
}

void Board::SetCell(int column, int row, CellValue value) {
    RequireOnBoard(column, row);
    cells_[column - 1][row - 1] = value;
}

bool Board::HasFive(CellValue color) const {
    // Every cell, column by column and row by row: which of them hold the color.
    std::array<ColumnBits, Size> holds{};
    for (int c = 0; c < Size; ++c) {
        ColumnBits bits = 0;
#pragma GCC unroll 19
        for (int r = 0; r < Size; ++r) {
            bits |= ColumnBits{cells_[c][r] == color} << r;
        }
        holds[c] = bits;
    }
    // Column by column, at every row holding the color at once (one bit each), the lines across,
    // down, down-right and down-left that lie wholly on the board. No early exit: the scan takes
    // the same path whatever it finds.
    ColumnBits fives = 0;
    for (int c = 0; c < Size; ++c) {
        const int column = c + 1;
        if (column <= LastLineStart) {
            fives |= LineStarts(holds, c, 1, 0);
        }
        fives |= LineStarts(holds, c, 0, 1);
        if (column <= LastLineStart) {
            fives |= LineStarts(holds, c, 1, 1);
        }
        if (column >= LineLength) {
            fives |= LineStarts(holds, c, -1, 1);
        }
    }
    return fives != 0;
}
