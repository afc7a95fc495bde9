#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QStaticText>
#include <QString>
#include <optional>
#include <vector>

#include "toolkit/widgets/image_list.h"

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPaintEvent;
class QResizeEvent;

// The report-style list view: one column of one-line items as wide as the list, no header,
// read-only. Each line is a text in the control's font after a picture from an image list.
// Every line has the same height: the font's line, and at least the picture with a pixel
// above and below it. A vertical scroll bar shows when the lines do not fit, and scrolls a
// whole line at a time; a text too long for its line ends in an ellipsis.
//
// Lines are only ever appended: none is changed, removed or sorted, and there is no limit.
// The program never highlights a line or scrolls the list: appending leaves both as they
// are, so new lines below the visible part stay there until the player scrolls. The player
// highlights one line at a time across the whole width, by pressing any mouse button on it,
// by dragging over the lines, or with the arrow, Home, End and page keys; with Ctrl, a press
// or Space on the highlighted line takes the highlight away, and so does a press below the
// lines. The line last pressed or reached with a key keeps a focus frame while the list has
// the focus; Space highlights it again.
class TListView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    // The pictures that the lines' image indexes refer to, copied; none at start.
    void SetSmallImages(const TImageList& images);

    // Appends a line. It costs the same however many lines there are: nothing but the new
    // line is repainted, and only when it lies in view; beyond that only the scroll bar's
    // range changes. Emits LineAdded.
    void Add(const QString& text, int imageIndex);

    // Readies ahead what the first line like `sample` and the scroll bar's first showing would
    // otherwise cost while the player waits for them (the text's shaping and glyphs, the
    // ellipsis, the layout with the bar, the bar's picture): once the list has been painted
    // again and the program is idle, lines of the sample are painted where nothing shows them,
    // the list is laid out with the bar and back, and the bar draws its picture for its first
    // showing. What the list holds and shows is unchanged.
    void WarmUpFor(const QString& sample);

    // What the lines hold, for tests and benchmarks to read; 0 <= line < Count().
    int Count() const { return int(lines_.size()); }
    const QString& Text(int line) const;
    int ImageIndex(int line) const;
    // The line the player highlighted, or -1.
    int Selected() const { return selected_; }
    // Where the line lies in the viewport's coordinates, inside or outside the viewport.
    QRect LineRect(int line) const;

signals:
    // A line was appended at index `line`; Text(line) and ImageIndex(line) hold it already.
    void LineAdded(int line);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Line {
        QString text;
        int imageIndex;
        // Laid out at the first paint, elided to the width of its text area then.
        std::optional<QStaticText> shown;
        // A text that will not fit once the scroll bar takes its room, laid out for then
        // while the program was idle.
        std::optional<QStaticText> narrowed;
    };

    // Recomputes what depends on the style, the font and the viewport's size, and drops the
    // laid-out texts that this may change: all of them when the font changed, else those that
    // were shortened or no longer fit. Nothing before the list is polished: a list made early
    // costs no font work until Qt polishes it, before it is first shown or rendered.
    void Relayout();
    void UpdateScrollRange();
    int FullLinesInView() const;
    int TopLine() const;
    // The line under the viewport point, or -1.
    int LineAt(const QPoint& point) const;
    // Makes the lines current and selected (either -1 for none), repainting what changes.
    void Mark(int current, int selected);
    // Repaints the line, if there is one (line >= 0).
    void UpdateLine(int line);
    void ScrollIntoView(int line);
    void PaintLine(QPainter& painter, int line);
    void PaintLine(QPainter& painter, const QRect& rect, Line& line, bool selected, bool current);
    const QStaticText& Shown(Line& line);
    QStaticText LaidOut(const QString& text, int width) const;
    void LayOutNarrowedAhead();
    void WarmUp(const QString& sample);

    TImageList images_{0, 0};
    std::vector<Line> lines_;
    // The player's: the line highlighted, and the line last pressed or moved to with a key,
    // which shows a focus frame while the list has the focus; -1 for none.
    int selected_ = -1;
    int current_ = -1;
    // The left button went down in the list and is not up yet: the highlight follows it.
    bool dragging_ = false;
    int lineHeight_ = 0;
    // From the left edge of a line: the picture, then the text, elided at textWidth_; the text
    // area reaches textMargin_ to the left of the text.
    int textMargin_ = 0;
    int imageLeft_ = 0;
    int textLeft_ = 0;
    int textTop_ = 0;
    int textWidth_ = 0;
    // The font the lines' texts were laid out in.
    QFont laidOutFont_;
    // WarmUpFor's sample, until the next paint, and the lines WarmUp paints while it paints.
    std::optional<QString> warmUpSample_;
    std::vector<Line> warmUpLines_;
    // The width of the text area while the scroll bar shows, learnt by WarmUp; -1 before.
    int narrowedTextWidth_ = -1;
    bool narrowingAhead_ = false;
};
