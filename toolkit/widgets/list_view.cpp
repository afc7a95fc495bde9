#include "toolkit/widgets/list_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <utility>
#include <vector>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/list_scroll_bar.h"
#include "toolkit/widgets/list_view_accessible.h"

namespace {

// About a frame of the screen.
constexpr int RangeDelayMilliseconds = 16;

}  // namespace

TListView::TListView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallListViewAccessible();
    setVerticalScrollBar(new ListScrollBar);
    // When the scroll bar takes its room or gives it back, the lines in view keep their pixels;
    // only those that change are painted again.
    viewport()->setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    rangeLater_.setSingleShot(true);
    rangeLater_.setInterval(RangeDelayMilliseconds);
    connect(&rangeLater_, &QTimer::timeout, this,
            [this] { Guard([this] { UpdateScrollRange(); }); });
}

TListView::~TListView() = default;

void TListView::SetSmallImages(const TImageList& images) {
    images_ = images;
    Relayout();
}

void TListView::Add(const QString& text, int imageIndex) {
    lines_.push_back({text, imageIndex});
    const int line = Count() - 1;
    const QRect rect = LineRect(line);
    if (rect.intersects(viewport()->rect())) {
        viewport()->update(rect);
    }
    if (Count() == FullLinesInView() + 1) {
        // The scroll bar comes with the first line that does not fit, as it was readied for.
        UpdateScrollRange();
    } else if (!rangeLater_.isActive()) {
        rangeLater_.start();
    }
    AnnounceLine(*this, line);
    emit LineAdded(line);
}

void TListView::WarmUpFor(const QString& sample) {
    warmUpSample_ = sample;
}

const QString& TListView::Text(int line) const {
    return lines_.at(std::size_t(line)).text;
}

int TListView::ImageIndex(int line) const {
    return lines_.at(std::size_t(line)).imageIndex;
}

QRect TListView::LineRect(int line) const {
    const int height = LineHeight();
    return QRect(0, (line - TopLine()) * height, viewport()->width(), height);
}

void TListView::paintEvent(QPaintEvent* event) {
    Guard([&] {
        // The viewport has filled the region with the base color already.
        const QRegion& region = event->region();
        const QRect bounds = region.boundingRect();
        const int first = TopLine() + std::max(bounds.top(), 0) / LineHeight();
        const int last = std::min(Count() - 1, TopLine() + bounds.bottom() / LineHeight());
        if (warmUpSample_) {
            QTimer::singleShot(0, this, [this, sample = *std::exchange(warmUpSample_, {})] {
                Guard([&] { WarmUp(sample); });
            });
        }
        QPainter painter(viewport());
        painter.setFont(font());
        for (int line = first; line <= last; ++line) {
            if (region.intersects(LineRect(line))) {
                PaintLine(painter, line);
            }
        }
    });
}

void TListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Guard([this] {
        UpdateNarrowedLines(std::exchange(laidOutTextWidth_, TextWidth()));
        UpdateScrollRange();
    });
}

void TListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Guard([this] { Relayout(); });
    }
}

void TListView::mousePressEvent(QMouseEvent* event) {
    Guard([&] {
        const int line = LineAt(event->position().toPoint());
        dragging_ = event->button() == Qt::LeftButton;
        if (line < 0) {
            Mark(current_, -1);
            return;
        }
        const bool toggles = event->modifiers() & Qt::ControlModifier && line == selected_;
        Mark(line, toggles ? -1 : line);
        ScrollIntoView(line);
    });
}

// The scroll area ignores double clicks; the second press of one is a press all the same.
void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TListView::mouseMoveEvent(QMouseEvent* event) {
    Guard([&] {
        const int line = LineAt(event->position().toPoint());
        if (dragging_ && line >= 0) {
            Mark(line, line);
        }
    });
}

void TListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void TListView::keyPressEvent(QKeyEvent* event) {
    Guard([&] {
        if (Count() == 0) {
            event->ignore();
            return;
        }
        const int page = std::max(FullLinesInView() - 1, 1);
        int line = current_;
        switch (event->key()) {
            case Qt::Key_Up:
                --line;
                break;
            case Qt::Key_Down:
                ++line;
                break;
            case Qt::Key_PageUp:
                line -= page;
                break;
            case Qt::Key_PageDown:
                line += page;
                break;
            case Qt::Key_Home:
                line = 0;
                break;
            case Qt::Key_End:
                line = Count() - 1;
                break;
            case Qt::Key_Space:
                if (current_ >= 0) {
                    const bool toggles = event->modifiers() & Qt::ControlModifier;
                    Mark(current_, toggles && selected_ == current_ ? -1 : current_);
                }
                return;
            default:
                event->ignore();
                return;
        }
        // Before any line was pressed, any of the keys goes to the first line.
        line = current_ < 0 ? 0 : std::clamp(line, 0, Count() - 1);
        Mark(line, line);
        ScrollIntoView(line);
    });
}

void TListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    Guard([this] {
        UpdateLine(current_);
        // After Qt has told screen readers that the list has the focus.
        QMetaObject::invokeMethod(
            this, [this] { Guard([this] { AnnounceCurrentLine(*this); }); }, Qt::QueuedConnection);
    });
}

void TListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    Guard([this] { UpdateLine(current_); });
}

void TListView::scrollContentsBy(int, int dy) {
    viewport()->scroll(0, dy * LineHeight());
}

void TListView::Relayout() {
    lineHeight_ = 0;
    laidOutTextWidth_ = TextWidth();
    for (Line& line : lines_) {
        line.width = -1;
    }
    viewport()->update();
    // Without lines there is nothing to measure yet.
    if (Count() > 0) {
        UpdateScrollRange();
    }
}

int TListView::LineHeight() const {
    if (lineHeight_ == 0) {
        lineHeight_ = std::max(QFontMetrics(font()).height(), images_.Size().height() + 2);
    }
    return lineHeight_;
}

int TListView::Margin() const {
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

// The picture and the text each keep a margin on both sides.
int TListView::TextLeft() const {
    return images_.Size().width() + 3 * Margin();
}

int TListView::TextWidth() const {
    return std::max(viewport()->width() - TextLeft() - Margin(), 0);
}

void TListView::UpdateNarrowedLines(int oldTextWidth) {
    const int narrower = std::min(oldTextWidth, TextWidth());
    if (oldTextWidth == TextWidth() || Count() == 0) {
        return;
    }
    // A text wider than either width was shortened, or is now.
    const int last = std::min(Count() - 1, TopLine() + FullLinesInView());
    for (int line = TopLine(); line <= last; ++line) {
        if (lines_[std::size_t(line)].width > narrower) {
            UpdateLine(line);
        }
    }
    // The highlight and the focus frame reach to the right edge.
    UpdateLine(current_);
    UpdateLine(selected_);
}

void TListView::UpdateScrollRange() {
    rangeLater_.stop();
    QScrollBar& bar = *verticalScrollBar();
    bar.setPageStep(FullLinesInView());
    bar.setRange(0, std::max(Count() - FullLinesInView(), 0));
}

int TListView::FullLinesInView() const {
    return std::max(viewport()->height() / LineHeight(), 1);
}

int TListView::TopLine() const {
    return verticalScrollBar()->value();
}

int TListView::LineAt(const QPoint& point) const {
    if (!viewport()->rect().contains(point)) {
        return -1;
    }
    const int line = TopLine() + point.y() / LineHeight();
    return line < Count() ? line : -1;
}

void TListView::Mark(int current, int selected) {
    if (current == current_ && selected == selected_) {
        return;
    }
    for (const int line : {current_, selected_, current, selected}) {
        UpdateLine(line);
    }
    const bool moved = current != current_;
    current_ = current;
    selected_ = selected;
    if (moved) {
        AnnounceCurrentLine(*this);
    }
}

void TListView::UpdateLine(int line) {
    if (line >= 0) {
        viewport()->update(LineRect(line));
    }
}

void TListView::ScrollIntoView(int line) {
    // The player scrolls to lines the bar may not have taken in yet.
    UpdateScrollRange();
    if (line < TopLine()) {
        verticalScrollBar()->setValue(line);
    } else if (line >= TopLine() + FullLinesInView()) {
        verticalScrollBar()->setValue(line - FullLinesInView() + 1);
    }
}

void TListView::PaintLine(QPainter& painter, int index) {
    PaintLine(painter, LineRect(index), lines_[std::size_t(index)], index == selected_,
              index == current_ && hasFocus());
}

void TListView::PaintLine(QPainter& painter, const QRect& rect, Line& line, bool selected,
                          bool current) {
    const QFontMetrics metrics(font());
    const QSize image = images_.Size();
    const int textLeft = TextLeft();
    const int margin = Margin();
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    if (selected) {
        painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    }
    const int imageTop = (rect.height() - image.height()) / 2;
    images_.Draw(painter, rect.topLeft() + QPoint(margin, imageTop), line.imageIndex, selected);
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    if (line.width < 0) {
        line.width = metrics.horizontalAdvance(line.text);
    }
    const int textWidth = std::max(rect.width() - textLeft - margin, 0);
    const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(rect.left() + textLeft, baseline,
                     line.width <= textWidth
                         ? line.text
                         : metrics.elidedText(line.text, Qt::ElideRight, textWidth));
    if (current) {
        // As item views mark the line that has the focus: a frame around its text area.
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect.adjusted(textLeft - margin, 0, 0, 0);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        frame.backgroundColor =
            palette().color(group, selected ? QPalette::Highlight : QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

// The glyphs are made as the paints of lines need them, and the bar's first paint would draw
// it whole: both are done ahead, where nothing shows them.
void TListView::WarmUp(const QString& sample) {
    if (sample.isEmpty()) {
        return;
    }
    // A line of the sample with each picture, and one too long for its line, which ends in an
    // ellipsis, painted as the list paints them.
    std::vector<Line> lines;
    for (int image = 0; image < std::max(images_.Count(), 1); ++image) {
        lines.push_back({sample, image});
    }
    const int sampleWidth = std::max(QFontMetrics(font()).horizontalAdvance(sample), 1);
    lines.push_back({sample.repeated(TextWidth() / sampleWidth + 2), 0});
    QImage scratch(viewport()->width(), LineHeight(), QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(font());
    for (Line& line : lines) {
        PaintLine(painter, scratch.rect(), line, false, false);
    }
    painter.end();
    // The list laid out with the bar, as it will be once the lines outgrow the view, for the bar
    // to draw its picture for then, and laid out as before, all before anything is painted.
    auto& bar = static_cast<ListScrollBar&>(*verticalScrollBar());
    if (!bar.isVisible() && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        bar.WarmUp();
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}
