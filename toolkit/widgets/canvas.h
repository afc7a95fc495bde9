#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

// Drawing on a bitmap with the semantics of the Windows GDI, pixel for pixel and without
// antialiasing. Coordinates are pixels of the picture, x to the right and y downwards;
// rectangles are given as left, top, right, bottom with the right and bottom edges
// excluded. Pixels outside the picture are left out.
//
// The picture is the image at its device pixel ratio: at 1 its pixels are the image's; at a
// higher ratio, as for a dense screen, each pixel of the picture covers the image pixels from
// its scaled left and top edge, rounded, to its neighbor's, and every shape is worked out
// again at the image's own pixels by the same rules, so that it stays sharp instead of being
// enlarged.
class TCanvas {
public:
    // The image (Format_RGB32) must outlive the canvas.
    explicit TCanvas(QImage& image);

    // Persist between calls. At start the brush is white and the pen black.
    void SetBrushColor(const QColor& color);
    void SetPenColor(const QColor& color);

    // Fills [left, right) x [top, bottom) with the brush color.
    void FillRect(int left, int top, int right, int bottom);

    // The current position, where the next LineTo starts. (0, 0) at start.
    void MoveTo(int x, int y);
    // A 1-pixel line in the pen color from the current position to (x, y), which it leaves
    // out; (x, y) becomes the current position.
    void LineTo(int x, int y);

    // The ink of the canvas font; at start the window-text color of the application's palette.
    void SetFontColor(const QColor& color);

    // Writes the text in the canvas font with its top-left corner at (x, y), on a box of the
    // brush color as wide as the text's advance and as high as the font's line.
    // The canvas font is the platform's default: a small sans-serif 11 pixels high.
    void TextOut(int x, int y, const QString& text);

    // The ellipse inscribed in [left, right) x [top, bottom): its rim in the pen color, its
    // inside in the brush color. It is symmetric about both axes of the box and touches all
    // four of its sides, so ellipses in boxes that share an edge touch without overlapping.
    void Ellipse(int left, int top, int right, int bottom);

    // Runs after every drawing call with the pixels it may have changed: a rectangle within
    // the picture that holds every pixel the call colored, empty when it colored none.
    std::function<void(const QRect& changed)> OnChange;

private:
    // The image pixel where the picture pixel (or edge) at this coordinate begins.
    int Device(int coordinate) const;
    // The image's pixels, line after line; taken once for each drawing call, as taking them
    // checks that the image holds its pixels alone.
    QRgb* Pixels();
    // Colors the image pixels first..last of image line y, as far as they lie in the image;
    // pixels from Pixels().
    void FillSpan(QRgb* pixels, int y, int first, int last, QRgb color) const;
    // Colors the image pixels that [left, right) x [top, bottom) of the picture cover.
    void FillArea(QRgb* pixels, int left, int top, int right, int bottom, QRgb color) const;
    void Changed(const QRect& area);

    QImage& image_;
    // Image pixels to a picture pixel, in each direction.
    qreal scale_;
    QRect picture_;
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
    QFont font_;
    QColor fontColor_;
    QPoint penPos_;
};
