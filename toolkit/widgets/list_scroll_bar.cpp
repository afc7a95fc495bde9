#include "toolkit/widgets/list_scroll_bar.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <utility>

#include "toolkit/core/exception_guard.h"

namespace {

// About a frame of the screen: the slider follows the lines within a frame.
constexpr int kRepaintDelayMilliseconds = 16;
// Short enough that the painter fills it in one go, tall enough for the arrows, the groove's
// ends and a slider with plain ground on both sides; the range gives the slider a body and
// leaves it room at the middle.
constexpr int kShortBarHeight = 90;
constexpr int kShortBarRange = 10;

QRect RectOf(const QWidget& bar, const QStyleOptionSlider& option, QStyle::SubControl part) {
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

}  // namespace

ListScrollBar::ListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // paintEvent covers all it is asked to paint, with the window's ground under the bar (see
    // event()).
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

bool ListScrollBar::event(QEvent* event) {
    bool redundant = false;
    Guard([&] {
        switch (event->type()) {
            case QEvent::UpdateLater:
                redundant = ShowsCurrentPicture();
                break;
            case QEvent::Show:
            case QEvent::Hide:
                pictureShown_ = false;
                break;
            default:
                break;
        }
    });
    if (redundant) {
        return true;
    }
    const bool handled = QScrollBar::event(event);
    // Styles that draw a bar's ends round take this away as they polish it; this bar paints the
    // ground under them itself.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

bool ListScrollBar::ShowsCurrentPicture() const {
    return pictureShown_ && AtRest() && RestingIsCurrent();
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
            pictureShown_ = pictureShown_ || (QRegion(rect()) - region).isEmpty();
        } else {
            QPainter(this).fillRect(region.boundingRect(), palette().window());
            QScrollBar::paintEvent(event);
            pictureShown_ = false;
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
    return LookOf(option);
}

ListScrollBar::Look ListScrollBar::LookOf(const QStyleOptionSlider& option) const {
    return {RectOf(*this, option, QStyle::SC_ScrollBarSlider),
            option.sliderValue == option.minimum,
            option.sliderValue == option.maximum,
            option.rect.size(),
            option.state,
            option.palette.cacheKey(),
            option.palette.currentColorGroup(),
            style(),
            option.direction};
}

// As the bar shows then, the pointer, the buttons and the style's animations take no part.
bool ListScrollBar::AtRest() const {
    return !underMouse() && !buttonHeld_ && !isSliderDown() && devicePixelRatio() == 1 &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

bool ListScrollBar::RestingIsCurrent() const {
    return resting_ && restingLook_ == CurrentLook();
}

QStyleOptionSlider ListScrollBar::RestingOption() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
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

void ListScrollBar::DrawResting() {
    const Look now = CurrentLook();
    const auto ready = std::find_if(prepared_.begin(), prepared_.end(),
                                    [&](const Prepared& picture) { return picture.look == now; });
    resting_ = ready != prepared_.end() ? std::move(ready->rows) : RestingPicture(RestingOption());
    prepared_.clear();
    restingLook_ = now;
}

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
        prepared_.push_back({LookOf(look), RestingPicture(look)});
    }
}

// A tall bar's fills the painter hands to worker threads, which on a busy machine costs
// milliseconds: the bar is drawn short, with its slider meeting the groove's ends as the bar's
// does, and stretched to its height. Where that cannot show it, the style draws it whole.
SliderRows ListScrollBar::RestingPicture(const QStyleOptionSlider& option) const {
    QStyleOptionSlider shortBar = option;
    shortBar.rect.setHeight(kShortBarHeight);
    shortBar.minimum = 0;
    shortBar.maximum = option.minimum == option.maximum ? 0 : kShortBarRange;
    shortBar.pageStep = 1;
    shortBar.sliderPosition = shortBar.sliderValue = option.sliderValue == option.minimum ? 0
                                                     : option.sliderValue == option.maximum
                                                         ? shortBar.maximum
                                                         : shortBar.maximum / 2;
    const SliderRows drawnShort(DrawnBar(shortBar),
                                RectOf(*this, shortBar, QStyle::SC_ScrollBarSlider),
                                RectOf(*this, shortBar, QStyle::SC_ScrollBarGroove));
    const QRect slider = RectOf(*this, option, QStyle::SC_ScrollBarSlider);
    const QRect groove = RectOf(*this, option, QStyle::SC_ScrollBarGroove);
    std::optional<SliderRows> stretched = drawnShort.Stretched(option.rect.size(), slider, groove);
    return stretched ? *std::move(stretched) : SliderRows(DrawnBar(option), slider, groove);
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
    constexpr int outline = SliderRows::kOutline;
    QRegion changed;
    for (const QRect& rows : QRegion(now.slider) ^ QRegion(painted_.slider)) {
        changed += rows.adjusted(-outline, -outline, outline, outline);
    }
    RepaintLater(changed);
}

void ListScrollBar::RepaintLater(const QRegion& rows) {
    pending_ += rows;
    if (!pending_.isEmpty() && !repaintLater_.isActive()) {
        repaintLater_.start();
    }
}
