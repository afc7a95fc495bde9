#pragma once

#include <QWidget>
#include <functional>

class FloorPicture;
class FloorLines;

// The window of the GUI floor: what a Qt Widgets program needs at least to show each move as
// the game's main window does, and nothing more. A 400 x 400 picture on the left and a list of
// one-line texts beside it, at the main window's size. ShowMove draws a 20-pixel disc into the
// picture and appends a line to the list, each repainting only the rectangle it changed. The
// list is a real one, as the player's is: its lines go on below the visible part, over which a
// stock QScrollBar shows, its range set anew for every line.
class FloorWindow : public QWidget {
public:
    FloorWindow();
    ~FloorWindow() override;

    // The next cell's disc and line, cell after cell across the board.
    void ShowMove();

    // The picture, where presses are made.
    QWidget& Picture();
    // Runs on every press of a mouse button on the picture.
    void SetOnPress(std::function<void()> onPress);

private:
    FloorPicture* picture_;
    FloorLines* lines_;
    int shown_ = 0;
};
