#include "toolkit/widgets/canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The platform's default canvas font, "MS Sans Serif" at 8 points (11 pixels at 96 dpi).
// Where that bitmap font is missing, the system's sans-serif takes its place; like the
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
      scale_(image.devicePixelRatio()),
      picture_(QPoint(0, 0), image.deviceIndependentSize().toSize()),
      font_(DefaultCanvasFont()),
      fontColor_(QGuiApplication::palette().color(QPalette::WindowText)) {}

void TCanvas::SetBrushColor(const QColor& color) {
    brush_ = color;
}

void TCanvas::SetPenColor(const QColor& color) {
    pen_ = color;
}

void TCanvas::SetFontColor(const QColor& color) {
    fontColor_ = color;
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
    FillArea(Pixels(), left, top, right, bottom, brush_.rgb());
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
        FillArea(pixels, cx, cy, cx + 1, cy + 1, pen);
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
    const QFontMetrics metrics(font_, &image_);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    const QPoint baseline(x, y + metrics.ascent());
    FillArea(Pixels(), box.left(), box.top(), box.left() + box.width(), box.top() + box.height(),
             brush_.rgb());
    // At a higher pixel ratio the painter writes the font at the image's own size.
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(fontColor_);
    painter.drawText(baseline, text);
    painter.end();
    // A glyph may reach past its advance, and so past the box.
    Changed(box | metrics.boundingRect(text).translated(baseline));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    // Worked out at the image's pixels: the box as the picture's pixels cover it, and a rim as
    // thick as one picture pixel.
    const int boxLeft = Device(left);
    const int boxTop = Device(top);
    const std::int64_t width = Device(right) - boxLeft;
    const std::int64_t height = Device(bottom) - boxTop;
    const std::int64_t rim = std::max(1, Device(1) - Device(0));
    // A pixel belongs to the ellipse when its center does. Measured from the center of the
    // box in half pixels, column i and line j of the box lie at px = 2i + 1 - width and
    // py = 2j + 1 - height, inside when px^2 * height^2 + py^2 * width^2 <= width^2 * height^2.
    // inset[j + rim] counts the pixels of line j left (and, by symmetry, right) of the ellipse;
    // the rim's thickness of lines just outside the box count as wholly outside.
    std::vector<std::int64_t> inset(std::size_t(height + 2 * rim), width);
    for (std::int64_t j = 0; j < height; ++j) {
        const std::int64_t py = 2 * j + 1 - height;
        const std::int64_t room = width * width * (height * height - py * py);
        std::int64_t i = 0;
        while (i < width / 2 &&
               (2 * i + 1 - width) * (2 * i + 1 - width) * height * height > room) {
            ++i;
        }
        inset[std::size_t(j + rim)] = i;
    }
    // The rim is every pixel with a pixel outside the ellipse within its thickness, to the
    // left, right, above or below.
    QRgb* const pixels = Pixels();
    const QRgb pen = pen_.rgb();
    const QRgb brush = brush_.rgb();
    for (std::int64_t j = 0; j < height; ++j) {
        const std::int64_t outer = inset[std::size_t(j + rim)];
        std::int64_t inner = outer + rim;
        for (std::int64_t k = j; k <= j + 2 * rim; ++k) {
            inner = std::max(inner, inset[std::size_t(k)]);
        }
        const int y = boxTop + int(j);
        const int boxRight = boxLeft + int(width) - 1;
        FillSpan(pixels, y, boxLeft + int(outer), boxRight - int(outer), pen);
        FillSpan(pixels, y, boxLeft + int(inner), boxRight - int(inner), brush);
    }
    Changed(QRect(left, top, right - left, bottom - top));
}

int TCanvas::Device(int coordinate) const {
    return scale_ == 1 ? coordinate : int(std::lround(coordinate * scale_));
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

void TCanvas::FillArea(QRgb* pixels, int left, int top, int right, int bottom, QRgb color) const {
    const int first = Device(left);
    const int last = Device(right) - 1;
    for (int y = Device(top); y < Device(bottom); ++y) {
        FillSpan(pixels, y, first, last, color);
    }
}

void TCanvas::Changed(const QRect& area) {
    if (OnChange) {
        // A box turned inside out (right before left) holds no pixel.
        OnChange(area.isValid() ? area & picture_ : QRect());
    }
}
