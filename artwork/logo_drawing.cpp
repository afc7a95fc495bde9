#include "artwork/logo_drawing.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

#include "artwork/stone_shading.h"
#include "program_identity.h"

namespace {

constexpr int Width = 172;
constexpr int Height = 40;
// A close view: the grid is coarser than the playing board's.
constexpr int Pitch = 16;
constexpr int FirstColumn = 8;
constexpr int FirstRow = 4;
constexpr double StoneRadius = 7.2;

double Mix(double from, double to, double share) {
    return from + (to - from) * share;
}

// Long, slightly wavy grain running along the board, with fine fibres between the dark bands.
QColor WoodAt(int x, int y) {
    const double wave = 2.6 * std::sin(x * 0.037 + 0.6) + 1.1 * std::sin(x * 0.09 + y * 0.23);
    const double along = y + wave;
    // Bands of uneven spacing and strength, as in sawn wood.
    const double band = 0.5 + 0.5 * std::sin(along * 0.8 + 1.7 * std::sin(along * 0.17));
    const double strength = 0.65 + 0.35 * std::sin(along * 0.29 + 1.3);
    const double fibre = 0.5 + 0.5 * std::sin(x * 0.61 + 3.1 * std::sin(y * 0.41 + x * 0.017));
    const double dark = std::pow(band, 5.0) * 0.6 * strength + fibre * 0.1;
    return QColor::fromRgbF(Mix(0.87, 0.58, dark), Mix(0.66, 0.38, dark), Mix(0.40, 0.19, dark));
}

void DrawWood(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, WoodAt(x, y));
        }
    }
}

void DrawGrid(QPainter& painter) {
    painter.setPen(QPen(QColor(20, 12, 6), 1));
    for (int x = FirstColumn; x < Width; x += Pitch) {
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, Height));
    }
    for (int y = FirstRow; y < Height; y += Pitch) {
        painter.drawLine(QPointF(0, y + 0.5), QPointF(Width, y + 0.5));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 12, 6));
    painter.drawEllipse(QPointF(FirstColumn + 3 * Pitch + 0.5, FirstRow + 2 * Pitch + 0.5), 2.2,
                        2.2);
}

// A stone on the intersection, lit from the top left, with a soft shadow on the wood.
void DrawStone(QPainter& painter, int column, int row, bool black) {
    const QPointF center(FirstColumn + column * Pitch + 0.5, FirstRow + row * Pitch + 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 20, 5, 90));
    painter.drawEllipse(center + QPointF(1.2, 1.4), StoneRadius, StoneRadius);

    painter.setBrush(StoneShade(center, StoneRadius, black));
    painter.drawEllipse(center, StoneRadius, StoneRadius);
}

const QString Title = QString::fromUtf8(ProgramTitle);

QFont TitleFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(18);
    font.setBold(true);
    return font;
}

bool CanWriteTitle() {
    const QFontMetrics metrics(TitleFont());
    const QList<uint> characters = Title.toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [&](uint character) { return metrics.inFontUcs4(character); });
}

// The title in turquoise with a dark rim, so that it reads on light and dark wood alike.
void DrawTitle(QPainter& painter) {
    QPainterPath title;
    title.addText(0, 0, TitleFont(), Title);
    const QRectF bounds = title.boundingRect();
    const QRectF room(36, 0, Width - 36, Height);
    title.translate(room.center() - bounds.center());

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 40, 44, 200), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(title);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 224, 208));
    painter.drawPath(title);
}

}  // namespace

QImage DrawLogo() {
    if (!CanWriteTitle()) {
        return {};
    }
    QImage logo(Width, Height, QImage::Format_RGB888);
    DrawWood(logo);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGrid(painter);
    DrawStone(painter, 0, 0, true);
    DrawStone(painter, 0, 1, false);
    DrawStone(painter, 1, 1, true);
    DrawStone(painter, 0, 2, true);
    DrawStone(painter, 1, 2, false);
    DrawTitle(painter);
    return logo;
}
