#pragma once

#include <QRect>
#include <QScrollBar>

class QPaintEvent;

// The list view's vertical scroll bar. A line appended to a long list changes the range by
// one, which mostly leaves the slider on the same pixels. On a change of range alone the bar
// repaints no more than what it shows differently: nothing while the slider keeps its pixels,
// the old and the new slider's area when only the slider changed, and the whole bar when the
// value comes to or leaves either end.
class ListScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ListScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    // What the last paint showed; nothing before the first.
    Look painted_;
};
