#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <optional>

// A picture of a vertical scroll bar as a style drew it, whose slider can be moved in it row by
// row. A style draws such a bar the same all along its length but near the ends of the slider
// and of the groove: each row is of a kind, and all rows of a kind look alike. The rows near an
// end of the groove, and the arrows beyond, are their own as long as the slider meets that end
// the same way; the rows near an end of the slider show that end, by their distance from it;
// the rows between the slider's ends show its body; the other rows of the groove its plain
// ground. Moving an end changes the kind of a few rows only, and each becomes a copy of a row
// of its new kind; a taller bar of the same kind is made of the rows of a short one.
class SliderRows {
public:
    // Styles draw the slider's outline up to a pixel or two beyond its rectangle.
    static constexpr int kOutline = 2;

    // The style's picture of a bar whose slider and groove lie at these rectangles. It can be
    // moved or stretched only where the rows of the body look alike and so do those of the
    // ground.
    SliderRows(QImage picture, const QRect& slider, const QRect& groove);

    // The same bar at another height, made of the rows of this picture; nothing where they
    // cannot show it (see MoveSlider).
    std::optional<SliderRows> Stretched(const QSize& size, const QRect& slider,
                                        const QRect& groove) const;

    const QImage& Picture() const { return picture_; }
    const QRect& Slider() const { return slider_; }

    // Moves the slider to `to`, of the same columns, and returns the rows that changed; nothing,
    // and the picture as it was, where its rows cannot show the new place: an end that comes to
    // or leaves an end of the groove, a slider too short to have a body, no row of a kind needed.
    std::optional<QRegion> MoveSlider(const QRect& to);

private:
    QImage picture_;
    QRect slider_;
    QRect groove_;
    bool rowsAlike_;
};
