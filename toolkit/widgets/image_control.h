#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "toolkit/widgets/canvas.h"

class QMouseEvent;
class QPaintEvent;

// The picture control: a bitmap that keeps everything drawn into it for the life of the
// control, shown unscaled at the control's top-left corner. Painting only copies the bitmap
// to the screen; every drawing call on the canvas schedules a repaint of the pixels it changed,
// and a repaint copies no more than the area it is asked for. The bitmap holds the screen's own
// pixels: on a dense screen, several of them to each pixel of the picture.
class TImage : public QWidget {
    Q_OBJECT

public:
    // A press of any mouse button, the second press of a double click included; x and y are
    // the pixel of the picture under the pointer. It runs outside any guard: the owner that
    // sets it makes it safe.
    using MouseDownHandler = std::function<void(Qt::MouseButton button, int x, int y)>;

    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // The first call creates the bitmap, white, at the control's size at that moment and at the
    // device pixel ratio of its screen then; it keeps that size.
    TCanvas& Canvas();

    MouseDownHandler OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ReportMouseDown(const QMouseEvent& event);

    QImage picture_;
    std::unique_ptr<TCanvas> canvas_;
};
