#include "toolkit/list_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include "toolkit/exception_guard.h"

namespace {

constexpr int kOutline = 2;

}  // namespace

ListScrollBar::ListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void ListScrollBar::sliderChange(SliderChange change) {
    const Look now = CurrentLook();
    if (change != SliderRangeChange || now.atMinimum != painted_.atMinimum ||
        now.atMaximum != painted_.atMaximum) {
        QScrollBar::sliderChange(change);
    } else if (now.slider != painted_.slider) {
        // The rest of the bar shows the same as at the last paint. Styles draw the slider's
        // outline up to a pixel or two beyond its rectangle.
        update((now.slider | painted_.slider).adjusted(-kOutline, -kOutline, kOutline, kOutline));
    }
}

void ListScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    Guard([this] { painted_ = CurrentLook(); });
}

ListScrollBar::Look ListScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}
