#include "toolkit/widgets/list_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/list_scroll_bar.h"

TListView::TListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBar(new ListScrollBar);
    // When the scroll bar comes and takes its room, the lines in view keep their pixels; only
    // those that change are painted again (Relayout).
    viewport()->setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
}

TListView::~TListView() = default;

void TListView::SetSmallImages(const TImageList& images) {
    images_ = images;
    Relayout();
    viewport()->update();
}

void TListView::Add(const QString& text, int imageIndex) {
    // The line's place needs the metrics of the list's font.
    ensurePolished();
    lines_.push_back({text, imageIndex, std::nullopt, std::nullopt});
    const int line = Count() - 1;
    UpdateScrollRange();
    const QRect rect = LineRect(line);
    if (rect.intersects(viewport()->rect())) {
        viewport()->update(rect);
    }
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
    return QRect(0, (line - TopLine()) * lineHeight_, viewport()->width(), lineHeight_);
}

bool TListView::event(QEvent* event) {
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Polish) {
        Guard([this] { Relayout(); });
    }
    return handled;
}

void TListView::paintEvent(QPaintEvent* event) {
    Guard([&] {
        // The viewport has filled the region with the base colour already.
        const QRegion& region = event->region();
        const QRect bounds = region.boundingRect();
        const int first = TopLine() + std::max(bounds.top(), 0) / lineHeight_;
        const int last = std::min(Count() - 1, TopLine() + bounds.bottom() / lineHeight_);
        QPainter painter(viewport());
        // The texts were laid out in this font.
        painter.setFont(font());
        if (!warmUpLines_.empty()) {
            // WarmUp's paint, into its own picture.
            for (std::size_t line = 0; line < warmUpLines_.size(); ++line) {
                const QRect rect(0, int(line) * lineHeight_, viewport()->width(), lineHeight_);
                PaintLine(painter, rect, warmUpLines_[line], false, false);
            }
            return;
        }
        if (warmUpSample_) {
            QTimer::singleShot(0, this, [this, sample = *std::exchange(warmUpSample_, {})] {
                Guard([&] { WarmUp(sample); });
            });
        }
        for (int line = first; line <= last; ++line) {
            if (region.intersects(LineRect(line))) {
                PaintLine(painter, line);
            }
        }
    });
}

void TListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Guard([this] { Relayout(); });
}

void TListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Guard([this] {
            Relayout();
            viewport()->update();
        });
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
    Guard([this] { UpdateLine(current_); });
}

void TListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    Guard([this] { UpdateLine(current_); });
}

void TListView::scrollContentsBy(int, int dy) {
    viewport()->scroll(0, dy * lineHeight_);
}

void TListView::Relayout() {
    if (!testAttribute(Qt::WA_WState_Polished)) {
        return;
    }
    const QFontMetrics metrics(font());
    const QSize image = images_.Size();
    textMargin_ = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    lineHeight_ = std::max(metrics.height(), image.height() + 2);
    // The picture and the text each keep a margin on both sides.
    imageLeft_ = textMargin_;
    textLeft_ = image.width() + 3 * textMargin_;
    textTop_ = (lineHeight_ - metrics.height()) / 2;
    const int oldTextWidth =
        std::exchange(textWidth_, std::max(viewport()->width() - textLeft_ - textMargin_, 0));
    // The scroll bar's coming narrows the lines: a text laid out whole keeps its layout while
    // it still fits, which spares laying out again every line in view, and one laid out ahead
    // for the narrower lines takes that layout. The lines in view keep their pixels: those laid
    // out again are painted again.
    const bool sameFont = font() == laidOutFont_;
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        Line& line = lines_[index];
        if (line.shown && !(sameFont && line.shown->text() == line.text &&
                            line.shown->size().width() <= textWidth_)) {
            line.shown.reset();
            UpdateLine(int(index));
        }
        if (!sameFont) {
            line.narrowed.reset();
        } else if (!line.shown && line.narrowed && textWidth_ == narrowedTextWidth_) {
            line.shown = std::exchange(line.narrowed, std::nullopt);
        }
    }
    laidOutFont_ = font();
    // The highlight and the focus frame reach to the right edge.
    if (textWidth_ != oldTextWidth) {
        UpdateLine(current_);
        UpdateLine(selected_);
    }
    UpdateScrollRange();
}

void TListView::UpdateScrollRange() {
    QScrollBar& bar = *verticalScrollBar();
    const int maximum = std::max(Count() - FullLinesInView(), 0);
    // A range that grows while the bar already shows moves neither the value nor the bar, but
    // the scroll area answers every change of range with a layout pass of its scroll bars:
    // spare it that.
    const bool onlyGrows =
        bar.maximum() > 0 && maximum >= bar.maximum() && bar.pageStep() == FullLinesInView();
    const QSignalBlocker quiet(onlyGrows ? &bar : nullptr);
    bar.setPageStep(FullLinesInView());
    bar.setRange(0, maximum);
}

int TListView::FullLinesInView() const {
    return std::max(viewport()->height() / lineHeight_, 1);
}

int TListView::TopLine() const {
    return verticalScrollBar()->value();
}

int TListView::LineAt(const QPoint& point) const {
    if (!viewport()->rect().contains(point)) {
        return -1;
    }
    const int line = TopLine() + point.y() / lineHeight_;
    return line < Count() ? line : -1;
}

void TListView::Mark(int current, int selected) {
    if (current == current_ && selected == selected_) {
        return;
    }
    for (const int line : {current_, selected_, current, selected}) {
        UpdateLine(line);
    }
    current_ = current;
    selected_ = selected;
}

void TListView::UpdateLine(int line) {
    if (line >= 0) {
        viewport()->update(LineRect(line));
    }
}

void TListView::ScrollIntoView(int line) {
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
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    if (selected) {
        painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    }
    const int imageTop = (lineHeight_ - images_.Size().height()) / 2;
    images_.Draw(painter, rect.topLeft() + QPoint(imageLeft_, imageTop), line.imageIndex, selected);
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawStaticText(rect.topLeft() + QPoint(textLeft_, textTop_), Shown(line));
    if (current) {
        // As item views mark the line that has the focus: a frame around its text area.
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect.adjusted(textLeft_ - textMargin_, 0, 0, 0);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        frame.backgroundColor =
            palette().color(group, selected ? QPalette::Highlight : QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

const QStaticText& TListView::Shown(Line& line) {
    if (!line.shown) {
        line.shown = LaidOut(line.text, textWidth_);
        if (!narrowingAhead_ && narrowedTextWidth_ >= 0 && textWidth_ > narrowedTextWidth_ &&
            line.shown->size().width() > narrowedTextWidth_) {
            narrowingAhead_ = true;
            QTimer::singleShot(0, this, [this] { Guard([this] { LayOutNarrowedAhead(); }); });
        }
    }
    return *line.shown;
}

QStaticText TListView::LaidOut(const QString& text, int width) const {
    QStaticText laidOut(QFontMetrics(font()).elidedText(text, Qt::ElideRight, width));
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font());
    return laidOut;
}

// While the scroll bar does not show, the lines laid out so far are those in view.
void TListView::LayOutNarrowedAhead() {
    narrowingAhead_ = false;
    if (textWidth_ <= narrowedTextWidth_) {
        return;
    }
    for (Line& line : lines_) {
        if (line.shown && !line.narrowed && line.shown->size().width() > narrowedTextWidth_) {
            line.narrowed = LaidOut(line.text, narrowedTextWidth_);
        }
    }
}

// The lines are painted through the list's own paint, into a picture of their own: painting
// for a widget, the glyphs are made as the screen's paints need them.
void TListView::WarmUp(const QString& sample) {
    if (sample.isEmpty()) {
        return;
    }
    for (int image = 0; image < std::max(images_.Count(), 1); ++image) {
        warmUpLines_.push_back({sample, image, std::nullopt, std::nullopt});
    }
    // One too long for its line, which ends in an ellipsis.
    const int sampleWidth = std::max(QFontMetrics(font()).horizontalAdvance(sample), 1);
    warmUpLines_.push_back(
        {sample.repeated(textWidth_ / sampleWidth + 2), 0, std::nullopt, std::nullopt});
    QImage scratch(viewport()->width(), int(warmUpLines_.size()) * lineHeight_,
                   QImage::Format_RGB32);
    viewport()->render(&scratch, QPoint(), QRegion(scratch.rect()), {});
    warmUpLines_.clear();
    // The scroll area lays the list out with the bar shown, as it will once the lines
    // outgrow the view, the bar draws its picture for then, and the list is laid out as
    // before; all before anything is painted again.
    auto& bar = static_cast<ListScrollBar&>(*verticalScrollBar());
    if (!bar.isVisible() && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        narrowedTextWidth_ = textWidth_;
        bar.WarmUp();
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}
