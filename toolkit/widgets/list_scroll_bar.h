#pragma once

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <vector>

class QMouseEvent;
class QPaintEvent;
class QStyleOptionSlider;

// The list view's vertical scroll bar: Qt's own, drawn by the style, but painted in bands of
// rows while it is at rest (nothing under the pointer, nothing held down). QPainter hands a fill
// of a hundred rows or more to worker threads, which on a busy machine costs a millisecond or
// more where the fill alone costs a tenth of that: a tall bar's every repaint would. Its picture
// for its first showing can be drawn ahead (WarmUp).
class ListScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ListScrollBar(QWidget* parent = nullptr);

    // Draws ahead, at the bar's size, its picture at rest for when a list first outgrows its
    // view: a range of one step, at the top, in an active window and in another. The bar's whole
    // paints in such a look copy it.
    void WarmUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the style's drawing of the bar depends on.
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        QSize size;
        QStyle::State state;
        qint64 palette = 0;
        QPalette::ColorGroup colors = QPalette::Active;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Look&) const = default;
    };
    Look LookOf(const QStyleOptionSlider& option) const;
    Look CurrentLook() const;
    // As the bar paints itself with nothing under the pointer and nothing pressed.
    QStyleOptionSlider RestingOption() const;
    bool AtRest() const;
    void DrawResting(QPainter& painter, const QStyleOptionSlider& option, const QRegion& region);

    bool buttonHeld_ = false;
    // WarmUp's pictures, until a whole paint at another look.
    struct Prepared {
        Look look;
        QImage picture;
    };
    std::vector<Prepared> prepared_;
};
