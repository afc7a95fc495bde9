#pragma once

#include <QPointF>
#include <QRadialGradient>

// Where the light comes from, as a part of the stone's radius from its center: the top left.
inline const QPointF TopLeftLight(-0.35, -0.35);

// The shading of a stone of the radius around the center, lit from the light: a highlight there
// that darkens towards the far rim, in the black or white stone's grays. The same in the logo,
// the application icon and the status icons.
QRadialGradient StoneShade(const QPointF& center, double radius, bool black,
                           const QPointF& light = TopLeftLight);
