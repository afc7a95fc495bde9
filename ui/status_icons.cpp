#include "ui/status_icons.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QtMath>

#include "artwork/stone_shading.h"

namespace {

constexpr int IconSize = 16;

// A stone filling the icon, lit from the light's side.
void DrawStone(QPainter& painter, bool black, const QPointF& light, const QColor& rim) {
    const QPointF center(8, 8);
    constexpr double radius = 7.1;
    painter.setPen(QPen(rim, 0.8));
    painter.setBrush(StoneShade(center, radius, black, light));
    painter.drawEllipse(center, radius, radius);
}

void DrawBlackStone(QPainter& painter) {
    DrawStone(painter, true, TopLeftLight, QColor(0, 0, 0));
}

// Lit from the top right: shaded darker towards its lower left.
void DrawWhiteStone(QPainter& painter) {
    DrawStone(painter, false, QPointF(0.35, -0.35), QColor(0x80, 0x80, 0x80));
}

// A monitor with its screen, neck and foot; the monitor's outer box is given.
void DrawComputer(QPainter& painter, const QRectF& monitor, const QColor& screen) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4a, 0x4a, 0x4a));
    painter.drawRect(monitor);
    const QRectF glass = monitor.adjusted(1, 1, -1, -1);
    QLinearGradient shine(glass.topLeft(), glass.bottomRight());
    shine.setColorAt(0, screen.lighter(150));
    shine.setColorAt(1, screen);
    painter.setBrush(shine);
    painter.drawRect(glass);
    const qreal middle = monitor.center().x();
    painter.setBrush(QColor(0x6a, 0x6a, 0x6a));
    painter.drawRect(QRectF(middle - 1, monitor.bottom(), 2, 1));
    painter.drawRect(QRectF(middle - 2.5, monitor.bottom() + 1, 5, 1));
}

void DrawNetwork(QPainter& painter) {
    // The cable first, so that the computers stand on its ends.
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{QPointF(4.5, 8), QPointF(4.5, 14.5), QPointF(10, 14.5)});
    DrawComputer(painter, QRectF(0, 0, 9, 6), QColor(0x1e, 0x5c, 0xd8));
    DrawComputer(painter, QRectF(7, 7, 9, 6), QColor(0x10, 0x9c, 0x94));
}

void DrawLightBulb(QPainter& painter) {
    const QPointF center(7.5, 6.5);
    // Short rays around the glass.
    painter.setPen(QPen(QColor(0, 0, 0), 1.0, Qt::SolidLine, Qt::FlatCap));
    for (const int degrees : {180, 225, 270, 315, 0}) {
        const qreal angle = qDegreesToRadians(qreal(degrees));
        const QPointF direction(qCos(angle), qSin(angle));
        painter.drawLine(QLineF(center + direction * 5.6, center + direction * 7.4));
    }
    // The glass, glowing yellow, narrowing into its neck.
    QPainterPath glass;
    glass.addEllipse(center, 4.2, 4.2);
    QPainterPath neck;
    neck.addPolygon(
        QPolygonF{QPointF(4.6, 9.2), QPointF(10.4, 9.2), QPointF(9.6, 11.5), QPointF(5.4, 11.5)});
    QRadialGradient glow(center, 5.5, center + QPointF(-1.2, -1.2));
    glow.setColorAt(0.0, QColor(0xff, 0xfd, 0xd8));
    glow.setColorAt(0.45, QColor(0xff, 0xe6, 0x2e));
    glow.setColorAt(1.0, QColor(0xe8, 0xa8, 0x00));
    painter.setPen(QPen(QColor(0xb0, 0x80, 0x00), 0.7));
    painter.setBrush(glow);
    painter.drawPath(glass.united(neck));
    // The highlight on the glass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(QPointF(5.9, 4.9), 1.1, 1.6);
    // The screw base and its tip.
    painter.setBrush(QColor(0x9a, 0x9a, 0x9a));
    painter.drawRect(QRectF(5.5, 11.5, 4, 3));
    painter.setBrush(QColor(0x60, 0x60, 0x60));
    painter.drawRect(QRectF(5.5, 12.5, 4, 0.7));
    painter.drawRect(QRectF(6.5, 14.5, 2, 1));
}

}  // namespace

QImage DrawStatusIcon(StatusIcon icon) {
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
        case BlackStoneIcon:
            DrawBlackStone(painter);
            break;
        case WhiteStoneIcon:
            DrawWhiteStone(painter);
            break;
        case NetworkIcon:
            DrawNetwork(painter);
            break;
        case WaitingIcon:
            DrawLightBulb(painter);
            break;
    }
    return image;
}
