#include "toolkit/list_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "toolkit/exception_guard.h"
#include "toolkit/list_scroll_bar.h"

TListView::TListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBar(new ListScrollBar);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    Relayout();
}

TListView::~TListView() = default;

void TListView::SetSmallImages(const TImageList& images) {
    images_ = images;
    Relayout();
    viewport()->update();
}

void TListView::Add(const QString& text, int imageIndex) {
    lines_.push_back({text, imageIndex, std::nullopt});
    const int line = Count() - 1;
    UpdateScrollRange();
    const QRect rect = LineRect(line);
    if (rect.intersects(viewport()->rect())) {
        viewport()->update(rect);
    }
    emit LineAdded(line);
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
    const QFontMetrics metrics(font());
    const QSize image = images_.Size();
    textMargin_ = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    lineHeight_ = std::max(metrics.height(), image.height() + 2);
    // The picture and the text each keep a margin on both sides.
    imageLeft_ = textMargin_;
    textLeft_ = image.width() + 3 * textMargin_;
    textTop_ = (lineHeight_ - metrics.height()) / 2;
    textWidth_ = std::max(viewport()->width() - textLeft_ - textMargin_, 0);
    // The scroll bar's coming narrows the lines: a text laid out whole keeps its layout while
    // it still fits, which spares laying out again every line in view.
    const bool sameFont = font() == laidOutFont_;
    for (Line& line : lines_) {
        if (!(sameFont && line.shown && line.shown->text() == line.text &&
              line.shown->size().width() <= textWidth_)) {
            line.shown.reset();
        }
    }
    laidOutFont_ = font();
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
    const QRect rect = LineRect(index);
    const bool selected = index == selected_;
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    if (selected) {
        painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    }
    Line& line = lines_[std::size_t(index)];
    const int imageTop = (lineHeight_ - images_.Size().height()) / 2;
    images_.Draw(painter, rect.topLeft() + QPoint(imageLeft_, imageTop), line.imageIndex, selected);
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawStaticText(rect.topLeft() + QPoint(textLeft_, textTop_), Shown(line));
    if (index == current_ && hasFocus()) {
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
        const QFontMetrics metrics(font());
        QStaticText shown(metrics.elidedText(line.text, Qt::ElideRight, textWidth_));
        shown.setTextFormat(Qt::PlainText);
        shown.prepare(QTransform(), font());
        line.shown = std::move(shown);
    }
    return *line.shown;
}
