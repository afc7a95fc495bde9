#include "artwork/app_icon_drawing.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "artwork/stone_shading.h"

namespace {

struct Stone {
    int column;  // 1 = the first grid line from the left
    int row;     // 1 = the first grid line from the top
    bool black;
};

// Small icons show a 3 x 3 cell view and larger ones 4 x 4, so that the stones stay big
// enough to tell apart at every size.
constexpr int CellsSmall = 3;
constexpr int CellsLarge = 4;
constexpr int LargestSmallSize = 32;
constexpr Stone StonesSmall[] = {{1, 1, true}, {2, 1, false}, {2, 2, true}};
constexpr Stone StonesLarge[] = {
    {1, 1, true}, {2, 1, false}, {2, 2, true}, {1, 3, false}, {3, 3, true}};

double Mix(double from, double to, double share) {
    return from + (to - from) * share;
}

// Grain running across the board in the logo's colors; u and v run from 0 to 1 over the icon.
// Its contrast falls with the size, so that small icons do not turn to noise.
QColor WoodAt(double u, double v, double contrast) {
    const double along =
        v * 40.0 + 2.2 * std::sin(u * 5.1 + 0.6) + 0.8 * std::sin(u * 13.0 + v * 9.0);
    const double band = 0.5 + 0.5 * std::sin(along + 1.7 * std::sin(along * 0.21));
    const double strength = 0.65 + 0.35 * std::sin(along * 0.37 + 1.3);
    const double dark = std::pow(band, 5.0) * 0.55 * strength * contrast;
    return QColor::fromRgbF(Mix(0.87, 0.58, dark), Mix(0.66, 0.38, dark), Mix(0.40, 0.19, dark));
}

QImage DrawWood(int size) {
    QImage wood(size, size, QImage::Format_RGB32);
    const double contrast = std::clamp(size / 96.0, 0.3, 1.0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            wood.setPixelColor(x, y, WoodAt((x + 0.5) / size, (y + 0.5) / size, contrast));
        }
    }
    return wood;
}

// A line of the given whole-pixel width through position lies on whole pixels when an odd
// width is centered on a pixel's middle and an even one on a pixel's edge.
double SnapLine(double position, int width) {
    return width % 2 == 1 ? std::floor(position) + 0.5 : std::round(position);
}

class IconPainter {
public:
    explicit IconPainter(QImage& image)
        : size_(image.width()),
          cells_(size_ <= LargestSmallSize ? CellsSmall : CellsLarge),
          lineWidth_(std::max(1, int(std::lround(size_ / 48.0)))),
          margin_(std::max(1, int(std::lround(size_ / 16.0)))),
          board_(margin_, margin_, size_ - 2 * margin_, size_ - 2 * margin_),
          pitch_(board_.width() / cells_),
          painter_(&image) {
        painter_.setRenderHint(QPainter::Antialiasing);
    }

    void DrawBoard() {
        QPainterPath outline;
        const double radius = board_.width() * 0.09;
        outline.addRoundedRect(board_, radius, radius);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(QBrush(DrawWood(size_)));
        painter_.drawPath(outline);

        // Light from the top left, as on the stones.
        QLinearGradient light(board_.topLeft(), board_.bottomRight());
        light.setColorAt(0.0, QColor(255, 255, 255, 40));
        light.setColorAt(1.0, QColor(60, 30, 0, 60));
        painter_.setBrush(light);
        painter_.drawPath(outline);

        painter_.save();
        painter_.setClipPath(outline);
        DrawGrid();
        painter_.restore();

        // The rim is the outline's own edge, so that no wood shows outside it at the corners.
        const double rim = std::max(1.0, size_ / 40.0);
        QPainterPath inside;
        inside.addRoundedRect(board_.adjusted(rim, rim, -rim, -rim), radius - rim, radius - rim);
        painter_.setBrush(QColor(92, 52, 20));
        painter_.drawPath(outline.subtracted(inside));
    }

    void DrawStones() {
        if (cells_ == CellsSmall) {
            for (const Stone& stone : StonesSmall) {
                DrawStone(stone);
            }
        } else {
            for (const Stone& stone : StonesLarge) {
                DrawStone(stone);
            }
        }
    }

private:
    double LineAt(int index) const { return SnapLine(margin_ + index * pitch_, lineWidth_); }

    // The lines run off the board's edge: a close view of a larger board.
    void DrawGrid() {
        painter_.setPen(QPen(QColor(20, 12, 6), lineWidth_, Qt::SolidLine, Qt::FlatCap));
        for (int index = 1; index < cells_; ++index) {
            const double at = LineAt(index);
            painter_.drawLine(QPointF(at, board_.top()), QPointF(at, board_.bottom()));
            painter_.drawLine(QPointF(board_.left(), at), QPointF(board_.right(), at));
        }
    }

    // Lit from the top left like the logo's stones; the shadow only where it is more than a pixel.
    void DrawStone(const Stone& stone) {
        const QPointF center(LineAt(stone.column), LineAt(stone.row));
        const double radius = pitch_ * 0.44;
        painter_.setPen(Qt::NoPen);
        if (size_ > LargestSmallSize) {
            painter_.setBrush(QColor(40, 20, 5, 90));
            painter_.drawEllipse(center + QPointF(radius, radius) * 0.16, radius, radius);
        }
        if (!stone.black) {
            // A rim keeps the white stone apart from the light wood at small sizes.
            painter_.setPen(QPen(QColor(110, 100, 90), std::max(0.6, size_ / 96.0)));
        }
        painter_.setBrush(StoneShade(center, radius, stone.black));
        painter_.drawEllipse(center, radius, radius);
    }

    const int size_;
    const int cells_;
    const int lineWidth_;
    const int margin_;
    const QRectF board_;
    const double pitch_;
    QPainter painter_;
};

}  // namespace

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    IconPainter painter(image);
    painter.DrawBoard();
    painter.DrawStones();
    return image;
}
