#pragma once

#include <QGroupBox>

class QPaintEvent;

// The group box as the platform draws it: an etched frame, a shadow line with a light one
// inside it, whose top line runs through the middle of the caption's line; the caption sits in
// that line 8 pixels from the left, on the window's color. The controls inside keep the places
// they are given.
class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    TGroupBox(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The row of the frame's top line: the middle of the caption's line. Its light twin lies one
    // row below.
    int FrameTop() const;
};
