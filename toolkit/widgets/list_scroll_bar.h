#pragma once

#include <QPalette>
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <optional>
#include <vector>

#include "toolkit/widgets/slider_rows.h"

class QEvent;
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
//
// The picture for the bar's first showing can be drawn ahead (WarmUp). The bar paints its own
// ground, so nothing under it is painted, and it skips the second full paint that Qt asks of
// a newly shown widget where the screen already shows its picture.
class ListScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ListScrollBar(QWidget* parent = nullptr);

    // Draws ahead, at the bar's size, its picture at rest for when a list first outgrows its
    // view: a range of one step, at the top, in an active window and in another. The bar's
    // first full paint in such a look copies it.
    void WarmUp();

protected:
    bool event(QEvent* event) override;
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
        QPalette::ColorGroup colours = QPalette::Active;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Look&) const = default;
        // The same but for the slider's place.
        bool LikeButSlider(const Look& other) const;
    };
    Look CurrentLook() const;
    Look LookOf(const QStyleOptionSlider& option) const;
    bool AtRest() const;
    // The resting picture shows the bar as it is now.
    bool RestingIsCurrent() const;
    // As the scroll bar paints itself with nothing under the pointer and nothing pressed.
    QStyleOptionSlider RestingOption() const;
    QImage DrawnBar(const QStyleOptionSlider& option) const;
    // The bar at rest as the style draws it in `option`.
    SliderRows RestingPicture(const QStyleOptionSlider& option) const;
    void DrawResting();
    // Moves the slider in the resting picture to its place in the look and repaints the rows
    // that changed; false, with the picture dropped, where its rows cannot show it.
    bool MoveRestingSlider(const Look& now);
    void UpdateChangedStrips(const Look& now);
    // Qt paints a newly shown widget once more a moment after its first paint (UpdateLater):
    // nothing to paint where the screen shows the bar's resting picture as it is now.
    bool ShowsCurrentPicture() const;
    void RepaintLater(const QRegion& rows);

    // What the last paint showed; nothing before the first.
    Look painted_;
    // The bar at rest as the style draws it at restingLook_; none when there is none.
    std::optional<SliderRows> resting_;
    Look restingLook_;
    // WarmUp's pictures, until the next full paint at rest.
    struct Prepared {
        Look look;
        SliderRows rows;
    };
    std::vector<Prepared> prepared_;
    bool buttonHeld_ = false;
    // The resting picture was painted whole since the bar last showed, and nothing but rows of
    // it since.
    bool pictureShown_ = false;
    // What changes of range alone have left to repaint, and the wait for it.
    QRegion pending_;
    QTimer repaintLater_;
};
