#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

// How solid the text in an area of a picture is drawn. Ink is every pixel that differs clearly
// from the area's background, its most common color; solid ink is ink within 90 of the text's
// color in every channel (for black text: every channel below 90). Antialiased 12-pixel
// strokes are mostly gray, solid ones wholly ink.
struct InkCount {
    int ink = 0;
    int solid = 0;

    // The share of the ink that is solid, 0 to 1; 0 where there is no ink.
    double SolidShare() const { return ink > 0 ? double(solid) / ink : 0; }
    // Text in solid ink, as the tests judge it: enough ink for text, and 60 % of it solid.
    bool LooksSolid() const { return ink > 20 && SolidShare() >= 0.6; }
};

// The pixels of the area that have the color.
inline int CountPixels(const QImage& image, const QRect& area, QRgb color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == color;
        }
    }
    return count;
}

inline int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

inline QRgb MostCommonColor(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    QRgb common = 0;
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int count = ++counts[image.pixel(x, y) | 0xff000000u];
            if (count > most) {
                most = count;
                common = image.pixel(x, y) | 0xff000000u;
            }
        }
    }
    return common;
}

inline InkCount CountInk(const QImage& image, const QRect& area, QColor text = Qt::black) {
    const QRect inside = area & image.rect();
    const QRgb background = MostCommonColor(image, inside);
    InkCount count;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (ChannelDistance(pixel, background) > 48) {
                ++count.ink;
                count.solid += ChannelDistance(pixel, text.rgb()) < 90;
            }
        }
    }
    return count;
}
