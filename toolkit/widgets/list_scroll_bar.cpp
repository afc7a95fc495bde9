#include "toolkit/widgets/list_scroll_bar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionSlider>
#include <algorithm>

#include "toolkit/core/exception_guard.h"

namespace {

// QPainter hands a fill of a hundred rows or more to worker threads, which on a busy machine
// costs a millisecond or more where the fill alone costs a tenth of that.
constexpr int BandRows = 64;

}  // namespace

ListScrollBar::ListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void ListScrollBar::WarmUp() {
    QStyleOptionSlider option = RestingOption();
    option.minimum = 0;
    option.maximum = 1;
    option.sliderPosition = option.sliderValue = 0;
    // The window may become active or stop being so before then: the bar is drawn both ways,
    // as a widget's palette and style option show it in an active window and in another.
    prepared_.clear();
    for (const bool active : {true, false}) {
        QStyleOptionSlider look = option;
        look.state.setFlag(QStyle::State_Active, active);
        if (look.palette.currentColorGroup() != QPalette::Disabled) {
            look.palette.setCurrentColorGroup(active ? QPalette::Active : QPalette::Inactive);
        }
        QImage picture(size(), QImage::Format_RGB32);
        QPainter painter(&picture);
        DrawResting(painter, look, QRegion(picture.rect()));
        painter.end();
        prepared_.push_back({LookOf(look), picture});
    }
}

void ListScrollBar::paintEvent(QPaintEvent* event) {
    if (!AtRest()) {
        QScrollBar::paintEvent(event);
        return;
    }
    Guard([&] {
        const bool whole = (QRegion(rect()) - event->region()).isEmpty();
        const Look now = CurrentLook();
        const auto ready =
            std::find_if(prepared_.begin(), prepared_.end(),
                         [&](const Prepared& picture) { return picture.look == now; });
        QPainter painter(this);
        if (whole && ready != prepared_.end()) {
            painter.drawImage(0, 0, ready->picture);
        } else {
            DrawResting(painter, RestingOption(), event->region());
        }
        // Qt paints a newly shown widget whole twice: the pictures serve until the bar's look
        // is none of theirs.
        if (whole && ready == prepared_.end()) {
            prepared_.clear();
        }
    });
}

void ListScrollBar::mousePressEvent(QMouseEvent* event) {
    buttonHeld_ = true;
    QScrollBar::mousePressEvent(event);
}

void ListScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    buttonHeld_ = event->buttons() != Qt::NoButton;
}

ListScrollBar::Look ListScrollBar::LookOf(const QStyleOptionSlider& option) const {
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        option.sliderValue == option.minimum,
        option.sliderValue == option.maximum,
        option.rect.size(),
        option.state,
        option.palette.cacheKey(),
        option.palette.currentColorGroup(),
        style(),
        option.direction};
}

ListScrollBar::Look ListScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return LookOf(option);
}

QStyleOptionSlider ListScrollBar::RestingOption() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

bool ListScrollBar::AtRest() const {
    return !underMouse() && !buttonHeld_ && !isSliderDown();
}

void ListScrollBar::DrawResting(QPainter& painter, const QStyleOptionSlider& option,
                                const QRegion& region) {
    // Each band is drawn on a picture of its own, which the style cannot draw beyond, on the
    // background that lies under the bar.
    const QRect bounds = region.boundingRect();
    QImage band(width(), BandRows, QImage::Format_RGB32);
    for (int top = bounds.top(); top <= bounds.bottom(); top += BandRows) {
        const QRegion part = region & QRect(0, top, width(), BandRows);
        if (part.isEmpty()) {
            continue;
        }
        QPainter drawing(&band);
        drawing.fillRect(band.rect(), option.palette.window());
        // What a painter on the bar itself starts with.
        drawing.setPen(QPen(option.palette.brush(foregroundRole()), 1));
        drawing.setBackground(option.palette.brush(backgroundRole()));
        drawing.setFont(font());
        drawing.translate(0, -top);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &drawing, this);
        drawing.end();
        for (const QRect& area : part) {
            painter.drawImage(area.topLeft(), band, area.translated(0, -top));
        }
    }
}
