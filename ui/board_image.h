#pragma once

#include <functional>

#include "rules/board.h"
#include "toolkit/widgets/image_control.h"

class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

// The main window's board picture: the picture control, with a keyboard cursor over the
// intersections. The picture takes the focus from the keyboard (Tab) only; while it has it, the
// cursor shows as a frame around an intersection, drawn over the picture and never into it. The
// arrow keys move the cursor an intersection at a time, and Space or Enter press at the cursor,
// as a click there does. Screen readers read it as a table of the intersections and their stones,
// the cursor's the current one (main_window_accessible.h).
class TBoardImage : public TImage {
    Q_OBJECT

public:
    // Pixels between neighboring grid lines; the intersection of column c and row r lies at
    // (20c, 20r).
    static constexpr int Pitch = 20;

    explicit TBoardImage(QWidget* parent = nullptr);

    // Space or Enter at the cursor, with its column and row. It runs outside any guard: the
    // owner that sets it makes it safe.
    std::function<void(int column, int row)> OnPress;

    // Notes the stone just drawn at the intersection, for screen readers.
    void StoneDrawn(int column, int row, CellValue value);
    // What the picture shows at the intersection; 1 <= column, row <= 19.
    CellValue StoneAt(int column, int row) const { return stones_.CellAt(column, row); }

    // The cursor's intersection; the middle of the board at start.
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The cursor's frame: the box of the intersection's stone.
    QRect CursorRect() const;
    void MoveCursor(int columns, int rows);

    Board stones_;
    int column_ = (Board::Size + 1) / 2;
    int row_ = (Board::Size + 1) / 2;
};
