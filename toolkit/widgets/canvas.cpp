#include "toolkit/widgets/canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The platform's default canvas font, "MS Sans Serif" at 8 points (11 pixels at 96 dpi).
// Where that bitmap face is missing, the system's sans-serif takes its place; like the
// original it is drawn without antialiasing.
QFont DefaultCanvasFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(11);
    return font;
}

}  // namespace

TCanvas::TCanvas(QImage& image)
    : image_(image),
      font_(DefaultCanvasFont()),
      fontColor_(QGuiApplication::palette().color(QPalette::WindowText)) {}

void TCanvas::SetBrushColor(const QColor& color) {
    brush_ = color;
}

void TCanvas::SetPenColor(const QColor& color) {
    pen_ = color;
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
    QRgb* const pixels = Pixels();
    const QRgb brush = brush_.rgb();
    for (int y = top; y < bottom; ++y) {
        FillSpan(pixels, y, left, right - 1, brush);
    }
    Changed(QRect(left, top, right - left, bottom - top));
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y) {
    // Bresenham's line, stopping before the end point.
    int cx = penPos_.x();
    int cy = penPos_.y();
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int stepX = cx < x ? 1 : -1;
    const int stepY = cy < y ? 1 : -1;
    int error = dx + dy;
    QRgb* const pixels = Pixels();
    const QRgb pen = pen_.rgb();
    QRect drawn;
    while (cx != x || cy != y) {
        FillSpan(pixels, cy, cx, cx, pen);
        drawn |= QRect(cx, cy, 1, 1);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cy += stepY;
        }
    }
    penPos_ = QPoint(x, y);
    Changed(drawn);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    QPainter painter(&image_);
    painter.setFont(font_);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    const QPoint baseline(x, y + metrics.ascent());
    painter.fillRect(box, brush_);
    painter.setPen(fontColor_);
    painter.drawText(baseline, text);
    painter.end();
    // A glyph may reach past its advance, and so past the box.
    Changed(box | metrics.boundingRect(text).translated(baseline));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // A pixel belongs to the ellipse when its centre does. Measured from the centre of the
    // box in half pixels, column i and line j of the box lie at px = 2i + 1 - width and
    // py = 2j + 1 - height, inside when px^2 * height^2 + py^2 * width^2 <= width^2 * height^2.
    // inset[j + 1] counts the pixels of line j left (and, by symmetry, right) of the ellipse;
    // the lines just outside the box count as wholly outside.
    std::vector<std::int64_t> inset(height + 2, width);
    for (std::int64_t j = 0; j < height; ++j) {
        const std::int64_t py = 2 * j + 1 - height;
        const std::int64_t room = width * width * (height * height - py * py);
        std::int64_t i = 0;
        while (i < width / 2 &&
               (2 * i + 1 - width) * (2 * i + 1 - width) * height * height > room) {
            ++i;
        }
        inset[j + 1] = i;
    }
    // The rim is every pixel with a neighbour (left, right, above, below) outside the ellipse.
    QRgb* const pixels = Pixels();
    const QRgb pen = pen_.rgb();
    const QRgb brush = brush_.rgb();
    for (std::int64_t j = 0; j < height; ++j) {
        const std::int64_t outer = inset[j + 1];
        const std::int64_t inner = std::max({outer + 1, inset[j], inset[j + 2]});
        const int y = top + int(j);
        FillSpan(pixels, y, left + int(outer), right - 1 - int(outer), pen);
        FillSpan(pixels, y, left + int(inner), right - 1 - int(inner), brush);
    }
    Changed(QRect(left, top, int(width), int(height)));
}

QRgb* TCanvas::Pixels() {
    return reinterpret_cast<QRgb*>(image_.bits());
}

void TCanvas::FillSpan(QRgb* pixels, int y, int first, int last, QRgb color) const {
    if (y < 0 || y >= image_.height()) {
        return;
    }
    first = std::max(first, 0);
    last = std::min(last, image_.width() - 1);
    if (first > last) {
        return;
    }
    QRgb* const line =
        pixels + std::ptrdiff_t(y) * (image_.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb)));
    std::fill(line + first, line + last + 1, color);
}

void TCanvas::Changed(const QRect& area) {
    if (OnChange) {
        // A box turned inside out (right before left) holds no pixel.
        OnChange(area.isValid() ? area & image_.rect() : QRect());
    }
}
