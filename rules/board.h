#pragma once

#include <array>
#include <cstdint>

// The content of one cell.
enum CellValue : std::int32_t { Empty = 0, Black = -1, White = 1 };

// The 19 x 19 cells of one game. Columns and rows are numbered 1 to 19; column 1 is the
// leftmost line of the grid and row 1 the topmost. A default-constructed Board is all Empty.
class Board {
public:
    static constexpr int Size = 19;

    // Whether the position is one of the cells: 1 <= column, row <= 19.
    static constexpr bool Contains(int column, int row) {
        return column >= 1 && column <= Size && row >= 1 && row <= Size;
    }

    // 1 <= column, row <= 19; any other position throws std::out_of_range and touches nothing.
    CellValue CellAt(int column, int row) const;
    // Stores the value, replacing what the cell held. Same positions as CellAt.
    void SetCell(int column, int row, CellValue value);

    // True when five consecutive cells in a line (across, down or either diagonal) all hold
    // the color. Scans the whole board on every call and allocates nothing.
    bool HasFive(CellValue color) const;

private:
    // Column outer, row inner, so the cells of one column follow one another.
    std::array<std::array<CellValue, Size>, Size> cells_{};
};
