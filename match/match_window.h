#pragma once

#include <QString>

#include "rules/board.h"

// The picture of a status line, as the status list shows it.
enum StatusIcon : int { BlackStoneIcon = 0, WhiteStoneIcon = 1, NetworkIcon = 2, WaitingIcon = 3 };

// What match play needs of the window it plays in. The main window implements it;
// tests use a fake.
class MatchWindow {
public:
    // Paints the stone of the value (Black or White) at the intersection; 1 <= column, row <= 19.
    virtual void DrawStone(int column, int row, CellValue value) = 0;
    // Appends one line at the end of the status list.
    virtual void AddStatus(const QString& text, StatusIcon icon) = 0;
    // Shows the notice modally and returns at once; the program goes on while it is up. While
    // another box is up the notice waits its turn.
    virtual void ShowNotice(const QString& text) = 0;
    // Closes the window once no box is up or waiting any more (a notice asked for meanwhile is
    // still read first), which ends the program once the running handler has returned.
    virtual void CloseWindow() = 0;

protected:
    ~MatchWindow() = default;
};
