#include "rules/board.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Cell {
    int column;
    int row;
};

// A picture of part of the board: 'X' Black, 'O' White, '.' left empty. Its first character
// lies at (column, row); each string is one row, read left to right with growing columns.
struct Picture {
    int column;
    int row;
    std::vector<std::string> lines;
};

void Draw(Board& board, const Picture& picture) {
    for (std::size_t dy = 0; dy < picture.lines.size(); ++dy) {
        const std::string& line = picture.lines[dy];
        for (std::size_t dx = 0; dx < line.size(); ++dx) {
            const int column = picture.column + static_cast<int>(dx);
            const int row = picture.row + static_cast<int>(dy);
            if (line[dx] == 'X') {
                board.SetCell(column, row, Black);
            } else if (line[dx] == 'O') {
                board.SetCell(column, row, White);
            }
        }
    }
}

void Place(Board& board, const std::vector<Cell>& cells, CellValue color) {
    for (const Cell& cell : cells) {
        board.SetCell(cell.column, cell.row, color);
    }
}

struct FiveCase {
    const char* name;
    Picture picture;
    bool blackHasFive;
    bool whiteHasFive;
};

void PrintTo(const FiveCase& fiveCase, std::ostream* out) {
    *out << fiveCase.name;
}

class HasFiveOnPicture : public testing::TestWithParam<FiveCase> {};

// Each edge, corner and diagonal is reachable; lines that fall short, are broken or mixed are
// not counted; the other color's lines never count for the color asked.
TEST_P(HasFiveOnPicture, FindsExactlyTheFivesDrawn) {
    const FiveCase& fiveCase = GetParam();
    Board board;
    Draw(board, fiveCase.picture);
    EXPECT_EQ(board.HasFive(Black), fiveCase.blackHasFive);
    EXPECT_EQ(board.HasFive(White), fiveCase.whiteHasFive);
}

// clang-format off
const FiveCase FiveCases[] = {
    {"EmptyBoard", {1, 1, {}}, false, false},
    {"RowOneTouchingRightEdge", {15, 1, {"XXXXX"}}, true, false},
    {"RowOneTouchingLeftEdge", {1, 1, {"XXXXX"}}, true, false},
    {"BottomRowTouchingRightEdge", {15, 19, {"OOOOO"}}, false, true},
    {"ColumnNineteenTouchingBottomEdge", {19, 15, {"O", "O", "O", "O", "O"}}, false, true},
    {"ColumnNineteenTouchingTopEdge", {19, 1, {"O", "O", "O", "O", "O"}}, false, true},
    {"ColumnOneTouchingBottomEdge", {1, 15, {"X", "X", "X", "X", "X"}}, true, false},
    {"DiagonalEndingInLowerRightCorner", {15, 15, {"X....",
                                                  ".X...",
                                                  "..X..",
                                                  "...X.",
                                                  "....X"}}, true, false},
    {"DiagonalStartingInUpperLeftCorner", {1, 1, {"X....",
                                                  ".X...",
                                                  "..X..",
                                                  "...X.",
                                                  "....X"}}, true, false},
    {"AntiDiagonalEndingInLowerLeftCorner", {1, 15, {"....X",
                                                     "...X.",
                                                     "..X..",
                                                     ".X...",
                                                     "X...."}}, true, false},
    {"AntiDiagonalStartingInUpperRightCorner", {15, 1, {"....O",
                                                        "...O.",
                                                        "..O..",
                                                        ".O...",
                                                        "O...."}}, false, true},
    {"FourAcross", {8, 8, {"XXXX"}}, false, false},
    {"FourDown", {8, 8, {"X", "X", "X", "X"}}, false, false},
    {"FourOnDiagonal", {8, 8, {"X...",
                               ".X..",
                               "..X.",
                               "...X"}}, false, false},
    {"FourOnAntiDiagonal", {8, 8, {"...X",
                                   "..X.",
                                   ".X..",
                                   "X..."}}, false, false},
    {"FourGapOneAcross", {3, 10, {"XXXX.X"}}, false, false},
    {"OneGapFourDown", {10, 3, {"X", ".", "X", "X", "X", "X"}}, false, false},
    {"FourGapOneOnDiagonal", {2, 2, {"X.....",
                                     ".X....",
                                     "..X...",
                                     "...X..",
                                     "......",
                                     ".....X"}}, false, false},
    {"FourGapOneOnAntiDiagonal", {12, 12, {".....X",
                                           "....X.",
                                           "...X..",
                                           "..X...",
                                           "......",
                                           "X....."}}, false, false},
    {"FourBlackOneWhiteAcross", {6, 6, {"XXOXX"}}, false, false},
    {"FourBlackOneWhiteAtEnd", {15, 19, {"XXXXO"}}, false, false},
    {"FourWhiteOneBlackDown", {4, 4, {"O", "O", "X", "O", "O"}}, false, false},
    {"FiveWhiteAcross", {7, 7, {"OOOOO"}}, false, true},
    {"SixAcross", {14, 19, {"XXXXXX"}}, true, false},
    {"NineDown", {11, 11, {"O", "O", "O", "O", "O", "O", "O", "O", "O"}}, false, true},
    {"NineOnDiagonal", {1, 1, {"X........",
                               ".X.......",
                               "..X......",
                               "...X.....",
                               "....X....",
                               ".....X...",
                               "......X..",
                               ".......X.",
                               "........X"}}, true, false},
    {"TwoSeparateFives", {1, 1, {"XXXXX....",
                                 ".........",
                                 "....OOOOO",
                                 ".........",
                                 "XXXXX...."}}, true, true},
    {"CrossingThreesAroundAnEmptyCenter", {5, 5, {"...X...",
                                         "...X...",
                                         "...X...",
                                         "XXX.XXX",
                                         "...X...",
                                         "...X...",
                                         "...X..."}}, false, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Positions, HasFiveOnPicture, testing::ValuesIn(FiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line must not run on from the foot of one column into the head of the next, nor from the
// end of one row into the start of the next, as it would if the board were scanned as one
// flat sequence of 361 cells.
TEST(HasFive, DoesNotWrapFromOneColumnIntoTheNext) {
    Board board;
    Place(board, {{5, 17}, {5, 18}, {5, 19}, {6, 1}, {6, 2}}, Black);
    EXPECT_FALSE(board.HasFive(Black));
}

TEST(HasFive, DoesNotWrapFromOneRowIntoTheNext) {
    Board board;
    Place(board, {{17, 5}, {18, 5}, {19, 5}, {1, 6}, {2, 6}}, White);
    EXPECT_FALSE(board.HasFive(White));
}

// The whole board is scanned on each call: a five is found however its stones arrived,
// including when the last one fills the middle.
TEST(HasFive, FindsFiveCompletedInTheMiddle) {
    Board board;
    Place(board, {{10, 4}, {10, 8}, {10, 5}, {10, 7}}, White);
    ASSERT_FALSE(board.HasFive(White));
    board.SetCell(10, 6, White);
    EXPECT_TRUE(board.HasFive(White));
}

TEST(HasFive, FindsFiveAwayFromTheLastStonePlaced) {
    Board board;
    Place(board, {{19, 1}, {18, 2}, {17, 3}, {16, 4}, {15, 5}}, Black);
    board.SetCell(1, 19, White);
    EXPECT_TRUE(board.HasFive(Black));
    EXPECT_FALSE(board.HasFive(White));
}

TEST(SetCell, ReplacesTheStoneThatWasThere) {
    Board board;
    Place(board, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}, Black);
    ASSERT_TRUE(board.HasFive(Black));
    board.SetCell(5, 3, White);
    EXPECT_EQ(board.CellAt(5, 3), White);
    EXPECT_FALSE(board.HasFive(Black));
    board.SetCell(5, 3, Black);
    EXPECT_EQ(board.CellAt(5, 3), Black);
    EXPECT_TRUE(board.HasFive(Black));
}

// Each cell is its own: writing one reads back from it alone, so column and row are not
// swapped or folded together.
TEST(SetCell, WritesOnlyTheCellAddressed) {
    Board board;
    board.SetCell(2, 17, White);
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            const CellValue expected = column == 2 && row == 17 ? White : Empty;
            EXPECT_EQ(board.CellAt(column, row), expected) << column << "," << row;
        }
    }
}

TEST(Board, StartsAllEmpty) {
    const Board board;
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            EXPECT_EQ(board.CellAt(column, row), Empty) << column << "," << row;
        }
    }
}

class OutsideTheBoard : public testing::TestWithParam<Cell> {};

std::string ExpectedRefusal(const Cell& cell) {
    return "cell (" + std::to_string(cell.column) + "," + std::to_string(cell.row) +
           ") is outside the board";
}

TEST_P(OutsideTheBoard, ReadIsRefusedNamingThePosition) {
    const Cell cell = GetParam();
    const Board board;
    try {
        (void)board.CellAt(cell.column, cell.row);
        FAIL() << "no refusal";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(error.what(), ExpectedRefusal(cell));
    }
}

// A refused write must not land in a neighboring cell, as (0,20) would on (1,1) if the two
// indices were folded into one.
TEST_P(OutsideTheBoard, WriteIsRefusedAndChangesNothing) {
    const Cell cell = GetParam();
    Board board;
    try {
        board.SetCell(cell.column, cell.row, Black);
        FAIL() << "no refusal";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(error.what(), ExpectedRefusal(cell));
    }
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            ASSERT_EQ(board.CellAt(column, row), Empty) << column << "," << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, OutsideTheBoard,
                         testing::Values(Cell{0, 1}, Cell{1, 0}, Cell{20, 1}, Cell{1, 20},
                                         Cell{0, 20}, Cell{20, 0}, Cell{20, 19}, Cell{19, 20},
                                         Cell{-1, -1}, Cell{INT_MIN, 5}, Cell{5, INT_MAX}),
                         [](const auto& info) {
                             auto name = [](int value) {
                                 return value < 0
                                            ? "minus" +
                                                  std::to_string(-static_cast<long long>(value))
                                            : std::to_string(value);
                             };
                             return name(info.param.column) + "_" + name(info.param.row);
                         });

}  // namespace
