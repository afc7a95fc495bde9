#include "toolkit/list_scroll_bar.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "toolkit/exception_guard.h"

namespace {

// Styles draw the slider's outline up to a pixel or two beyond its rectangle.
constexpr int kOutline = 2;
// About a frame of the screen: the slider follows the lines within a frame.
constexpr int kRepaintDelayMilliseconds = 16;
// Short enough that the painter fills it in one go, tall enough for the arrows, the groove's
// ends and a slider with plain ground on both sides; the range gives the slider a body and
// leaves it room at the middle.
constexpr int kShortBarHeight = 90;
constexpr int kShortBarRange = 10;

}  // namespace

ListScrollBar::ListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // paintEvent covers all it is asked to paint, with the window's ground under the bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintLater_.setSingleShot(true);
    repaintLater_.setInterval(kRepaintDelayMilliseconds);
    connect(&repaintLater_, &QTimer::timeout, this, [this] {
        Guard([this] {
            update(pending_);
            pending_ = QRegion();
        });
    });
}

void ListScrollBar::sliderChange(SliderChange change) {
    const Look now = CurrentLook();
    if (change != SliderRangeChange || now.atMinimum != painted_.atMinimum ||
        now.atMaximum != painted_.atMaximum || now.slider.left() != painted_.slider.left() ||
        now.slider.right() != painted_.slider.right()) {
        resting_.reset();
        QScrollBar::sliderChange(change);
        return;
    }
    if (!MoveRestingSlider(now)) {
        UpdateChangedStrips(now);
    }
}

void ListScrollBar::paintEvent(QPaintEvent* event) {
    Guard([&] {
        const QRegion& region = event->region();
        if (AtRest() && !RestingIsCurrent() && (QRegion(rect()) - region).isEmpty()) {
            DrawResting();
        }
        if (AtRest() && RestingIsCurrent()) {
            QPainter painter(this);
            for (const QRect& area : region) {
                painter.drawImage(area.topLeft(), resting_->Picture(), area);
            }
        } else {
            QPainter(this).fillRect(region.boundingRect(), palette().window());
            QScrollBar::paintEvent(event);
        }
        painted_ = CurrentLook();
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

bool ListScrollBar::Look::LikeButSlider(const Look& other) const {
    Look moved = other;
    moved.slider = slider;
    return moved == *this;
}

ListScrollBar::Look ListScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(),
        value() == maximum(),
        size(),
        option.state,
        palette().cacheKey(),
        style(),
        layoutDirection()};
}

// As the bar shows then, the pointer, the buttons and the style's animations take no part.
bool ListScrollBar::AtRest() const {
    return !underMouse() && !buttonHeld_ && !isSliderDown() && devicePixelRatio() == 1 &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

bool ListScrollBar::RestingIsCurrent() const {
    return resting_ && restingLook_ == CurrentLook();
}

QImage ListScrollBar::DrawnBar(const QStyleOptionSlider& option) const {
    QImage picture(option.rect.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), palette().window());
    // What a painter on the bar itself starts with.
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setFont(font());
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    return picture;
}

// A tall bar's fills the painter hands to worker threads, which on a busy machine costs
// milliseconds: the bar is drawn short, with its slider meeting the groove's ends as the bar's
// does, and stretched to its height. Where that cannot show it, the style draws it whole.
void ListScrollBar::DrawResting() {
    // As the scroll bar paints itself with nothing under the pointer and nothing pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const auto rectOf = [this](const QStyleOptionSlider& bar, QStyle::SubControl part) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &bar, part, this);
    };
    QStyleOptionSlider shortBar = option;
    shortBar.rect.setHeight(kShortBarHeight);
    shortBar.minimum = 0;
    shortBar.maximum = minimum() == maximum() ? 0 : kShortBarRange;
    shortBar.pageStep = 1;
    shortBar.sliderPosition = shortBar.sliderValue = value() == minimum()   ? 0
                                                     : value() == maximum() ? shortBar.maximum
                                                                            : shortBar.maximum / 2;
    const SliderRows drawnShort(DrawnBar(shortBar), rectOf(shortBar, QStyle::SC_ScrollBarSlider),
                                rectOf(shortBar, QStyle::SC_ScrollBarGroove));
    const QRect slider = rectOf(option, QStyle::SC_ScrollBarSlider);
    const QRect groove = rectOf(option, QStyle::SC_ScrollBarGroove);
    resting_ = drawnShort.Stretched(size(), slider, groove);
    if (!resting_) {
        resting_.emplace(DrawnBar(option), slider, groove);
    }
    restingLook_ = CurrentLook();
}

bool ListScrollBar::MoveRestingSlider(const Look& now) {
    const std::optional<QRegion> changed = resting_ && AtRest() && now.LikeButSlider(restingLook_)
                                               ? resting_->MoveSlider(now.slider)
                                               : std::nullopt;
    if (!changed) {
        resting_.reset();
        return false;
    }
    restingLook_ = now;
    RepaintLater(*changed);
    return true;
}

void ListScrollBar::UpdateChangedStrips(const Look& now) {
    // The rest of the bar shows the same as at the last paint, and the slider and the groove
    // look the same all along the bar but where the slider ends: only the rows between an
    // end's old and new place change.
    QRegion changed;
    for (const QRect& rows : QRegion(now.slider) ^ QRegion(painted_.slider)) {
        changed += rows.adjusted(-kOutline, -kOutline, kOutline, kOutline);
    }
    RepaintLater(changed);
}

void ListScrollBar::RepaintLater(const QRegion& rows) {
    pending_ += rows;
    if (!pending_.isEmpty() && !repaintLater_.isActive()) {
        repaintLater_.start();
    }
}
