#include "artwork/stone_shading.h"

#include <QColor>

QRadialGradient StoneShade(const QPointF& center, double radius, bool black, const QPointF& light) {
    QRadialGradient shade(center + light * radius, radius * 1.5);
    if (black) {
        shade.setColorAt(0.0, QColor(110, 110, 110));
        shade.setColorAt(0.35, QColor(35, 35, 38));
        shade.setColorAt(1.0, QColor(5, 5, 8));
    } else {
        shade.setColorAt(0.0, QColor(255, 255, 255));
        shade.setColorAt(0.6, QColor(232, 230, 224));
        shade.setColorAt(1.0, QColor(165, 162, 155));
    }
    return shade;
}
