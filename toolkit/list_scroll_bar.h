#pragma once

#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <optional>

#include "toolkit/slider_rows.h"

class QImage;
class QMouseEvent;
class QPaintEvent;
class QStyleOptionSlider;

// The list view's vertical scroll bar. A line appended to a long list changes the range by
// one, which moves an end of the slider by a pixel or two, or not at all: the bar shows that
// at the cost of those few rows of pixels, however tall the slider is, and a frame later, so
// that the line's own frame never waits for it.
//
// At rest (no pointer over it, no button held on it) the bar shows a picture of itself that
// the style drew whole at its last full repaint. A change of range alone moves the slider's
// ends in that picture (slider_rows.h) and repaints the rows that changed. Where that cannot be
// done, the style paints what differs from the last paint: nothing while the slider keeps its
// pixels, the rows where an end of the slider moved when only the slider changed, and the
// whole bar when the value comes to or leaves either end. The repaints that changes of range
// alone need wait about a frame and are shared by all such changes until then.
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
    // What the style's drawing of the bar at rest depends on.
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        QSize size;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Look&) const = default;
        // The same but for the slider's place.
        bool LikeButSlider(const Look& other) const;
    };
    Look CurrentLook() const;
    bool AtRest() const;
    // The resting picture shows the bar as it is now.
    bool RestingIsCurrent() const;
    QImage DrawnBar(const QStyleOptionSlider& option) const;
    void DrawResting();
    // Moves the slider in the resting picture to its place in the look and repaints the rows
    // that changed; false, with the picture dropped, where its rows cannot show it.
    bool MoveRestingSlider(const Look& now);
    void UpdateChangedStrips(const Look& now);
    void RepaintLater(const QRegion& rows);

    // What the last paint showed; nothing before the first.
    Look painted_;
    // The bar at rest as the style draws it at restingLook_; none when there is none.
    std::optional<SliderRows> resting_;
    Look restingLook_;
    bool buttonHeld_ = false;
    // What changes of range alone have left to repaint, and the wait for it.
    QRegion pending_;
    QTimer repaintLater_;
};
