#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

class QMouseEvent;
class QPaintEvent;

// The list view's vertical scroll bar. A line appended to a long list changes the range by
// one, which moves an end of the slider by a pixel or two, or not at all: the bar shows that
// at the cost of those few rows of pixels, however tall the slider is.
//
// At rest (no pointer over it, no button held on it) the bar shows a picture of itself that
// the style drew whole at its last full repaint. A change of range alone moves the slider's
// ends in that picture row by row and repaints only the rows that changed: a style draws a
// vertical bar the same all along its length but near the ends of the slider and of the
// groove, so each row of the new look is a copy of a row of the same kind in the old one.
// Where that does not hold for the picture at hand, or the bar is not at rest, the style
// paints what differs from the last paint: nothing while the slider keeps its pixels, the
// rows where an end of the slider moved when only the slider changed, and the whole bar when
// the value comes to or leaves either end.
class ListScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ListScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    // What else the style's drawing of the bar at rest depends on.
    struct Setting {
        QSize size;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Setting&) const = default;
    };
    Look CurrentLook() const;
    Setting CurrentSetting() const;
    bool AtRest() const;
    // The resting picture, when it shows the bar as it is now.
    bool RestingIsCurrent() const;
    void DrawResting();
    // Moves the slider's ends in the resting picture to the look's and repaints the rows that
    // changed; false, and the picture untouched, where the rows cannot tell that.
    bool MoveRestingSlider(const Look& now);
    void UpdateChangedStrips(const Look& now);
    void RepaintLater(const QRegion& rows);

    // What the last paint showed; nothing before the first.
    Look painted_;
    // The bar at rest as the style draws it, at restingLook_ and restingSetting_, and the
    // groove's rectangle then; null when there is none.
    QImage resting_;
    Look restingLook_;
    Setting restingSetting_;
    QRect groove_;
    // All rows of the picture's slider body look alike, and so do all rows of its plain groove.
    bool rowsAlike_ = false;
    bool buttonHeld_ = false;
    // What changes of range alone have left to repaint, and the wait for it.
    QRegion pending_;
    QTimer repaintLater_;
};
