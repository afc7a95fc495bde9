#pragma once

class TBoardImage;

// What screen readers are told of the main window: a window named by its title, whose board
// picture is a table of 19 x 19 cells, one for each intersection, row by row from the top, named
// by its column and row and what lies there ("(3,15) 黑子", "(4,15) 空位"). While the picture has
// the focus, the cell under its cursor is the focused one.

// Has Qt describe the main window and its board so; the constructors of both call it.
void InstallMainWindowAccessible();

// Tells screen readers that the cell's stone changed.
void AnnounceStone(TBoardImage& board, int column, int row);

// Tells screen readers that the cursor moved to its cell, while the picture has the focus.
void AnnounceCursor(TBoardImage& board);
