#include "toolkit/list_scroll_bar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionSlider>
#include <cstdlib>
#include <cstring>

#include "toolkit/exception_guard.h"

namespace {

// Styles draw the slider's outline up to a pixel or two beyond its rectangle: the rows that
// far from an end of the slider show that end.
constexpr int kEnd = 2;
// A change of range alone waits this long for its repaint, which the changes until then share:
// about a frame of the screen, so that the slider follows the lines within a frame, and a
// line's own frame never waits for the bar.
constexpr int kRepaintDelayMilliseconds = 16;
// Styles shade the groove's ends over a few rows (Fusion over three): the rows this far from
// them are left to the style.
constexpr int kGrooveEnd = 8;

// What a row of a vertical bar shows as far as the slider's place decides it. The rows near
// an end of the groove, and the arrows beyond, are their own wherever the slider is; the
// rows near an end of the slider show that end, by their distance from it; the rows between
// the slider's ends its body; the other rows of the groove its plain ground.
struct RowKind {
    enum Part { Fixed, TopEnd, BottomEnd, Body, Ground } part;
    int offset = 0;
    bool operator==(const RowKind&) const = default;
};

RowKind KindOf(int row, const QRect& slider, const QRect& groove) {
    if (row < groove.top() + kGrooveEnd || row > groove.bottom() - kGrooveEnd) {
        return {RowKind::Fixed, row};
    }
    if (std::abs(row - slider.top()) <= kEnd) {
        return {RowKind::TopEnd, row - slider.top()};
    }
    if (std::abs(row - slider.bottom()) <= kEnd) {
        return {RowKind::BottomEnd, row - slider.bottom()};
    }
    if (row > slider.top() && row < slider.bottom()) {
        return {RowKind::Body};
    }
    return {RowKind::Ground};
}

// The slider's ends lie apart, with rows of body between them.
bool EndsApart(const QRect& slider) {
    return slider.bottom() - slider.top() > 2 * kEnd + 1;
}

// An end that moves stays clear of the groove's ends, where its rows would mix with theirs.
bool MovesClear(int from, int to, const QRect& groove) {
    const auto clear = [&](int end) {
        return end - kEnd >= groove.top() + kGrooveEnd && end + kEnd <= groove.bottom() - kGrooveEnd;
    };
    return from == to || (clear(from) && clear(to));
}

// A row of the picture that shows the kind, or -1.
int RowShowing(const RowKind& kind, const QRect& slider, const QRect& groove) {
    switch (kind.part) {
        case RowKind::TopEnd:
            return slider.top() + kind.offset;
        case RowKind::BottomEnd:
            return slider.bottom() + kind.offset;
        case RowKind::Body:
            return (slider.top() + slider.bottom()) / 2;
        case RowKind::Ground:
            for (int row = groove.top(); row <= groove.bottom(); ++row) {
                if (KindOf(row, slider, groove).part == RowKind::Ground) {
                    return row;
                }
            }
            return -1;
        case RowKind::Fixed:
            break;
    }
    return -1;
}

bool SameRow(const QImage& picture, int a, int b) {
    return std::memcmp(picture.constScanLine(a), picture.constScanLine(b),
                       std::size_t(picture.bytesPerLine())) == 0;
}

// All rows of the slider's body look alike, and so do all rows of the plain groove.
bool RowsOfAKindAlike(const QImage& picture, const QRect& slider, const QRect& groove) {
    int body = -1;
    int ground = -1;
    for (int row = 0; row < picture.height(); ++row) {
        const RowKind::Part part = KindOf(row, slider, groove).part;
        if (part != RowKind::Body && part != RowKind::Ground) {
            continue;
        }
        int& first = part == RowKind::Body ? body : ground;
        if (first < 0) {
            first = row;
        } else if (!SameRow(picture, first, row)) {
            return false;
        }
    }
    return true;
}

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
        resting_ = QImage();
        QScrollBar::sliderChange(change);
        return;
    }
    if (!MoveRestingSlider(now)) {
        resting_ = QImage();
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
                painter.drawImage(area.topLeft(), resting_, area);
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

ListScrollBar::Look ListScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}

ListScrollBar::Setting ListScrollBar::CurrentSetting() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {size(), option.state, palette().cacheKey(), style(), layoutDirection()};
}

// As the bar shows then, the pointer, the buttons and the style's animations take no part.
bool ListScrollBar::AtRest() const {
    return !underMouse() && !buttonHeld_ && !isSliderDown() && devicePixelRatio() == 1 &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

bool ListScrollBar::RestingIsCurrent() const {
    return !resting_.isNull() && restingLook_ == CurrentLook() &&
           restingSetting_ == CurrentSetting();
}

void ListScrollBar::DrawResting() {
    QImage picture(size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), palette().window());
    // What a painter on the bar itself starts with.
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setFont(font());
    // As the scroll bar paints itself with nothing under the pointer and nothing pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();

    resting_ = picture;
    restingLook_ = CurrentLook();
    restingSetting_ = CurrentSetting();
    groove_ =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    rowsAlike_ = RowsOfAKindAlike(resting_, restingLook_.slider, groove_);
}

bool ListScrollBar::MoveRestingSlider(const Look& now) {
    const QRect& from = restingLook_.slider;
    const QRect& to = now.slider;
    if (!AtRest() || resting_.isNull() || !rowsAlike_ || restingSetting_ != CurrentSetting() ||
        now.atMinimum != restingLook_.atMinimum || now.atMaximum != restingLook_.atMaximum ||
        from.left() != to.left() || from.right() != to.right() || !EndsApart(from) ||
        !EndsApart(to) || !MovesClear(from.top(), to.top(), groove_) ||
        !MovesClear(from.bottom(), to.bottom(), groove_)) {
        return false;
    }
    QImage moved = resting_.copy();
    QRegion changed;
    for (int row = 0; row < moved.height(); ++row) {
        const RowKind kind = KindOf(row, to, groove_);
        if (kind == KindOf(row, from, groove_)) {
            continue;
        }
        const int source = RowShowing(kind, from, groove_);
        if (source < 0) {
            return false;
        }
        std::memcpy(moved.scanLine(row), resting_.constScanLine(source),
                    std::size_t(moved.bytesPerLine()));
        changed += QRect(0, row, width(), 1);
    }
    resting_ = moved;
    restingLook_ = now;
    RepaintLater(changed);
    return true;
}

void ListScrollBar::UpdateChangedStrips(const Look& now) {
    // The rest of the bar shows the same as at the last paint, and the slider and the groove
    // look the same all along the bar but where the slider ends: only the rows between an
    // end's old and new place change.
    QRegion changed;
    for (const QRect& rows : QRegion(now.slider) ^ QRegion(painted_.slider)) {
        changed += rows.adjusted(-kEnd, -kEnd, kEnd, kEnd);
    }
    RepaintLater(changed);
}

void ListScrollBar::RepaintLater(const QRegion& rows) {
    pending_ += rows;
    if (!pending_.isEmpty() && !repaintLater_.isActive()) {
        repaintLater_.start();
    }
}
