#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>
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

    // Appends a line and emits LineAdded. Only the new line is repainted, and only when it lies
    // in view. The scroll bar takes the new lines in about a frame later, once for all the lines
    // appended until then, so that a line's own frame never waits for the bar's repaint.
    void Add(const QString& text, int imageIndex);

    // Readies ahead what the first line like `sample` and the scroll bar's first showing would
    // otherwise cost while the player waits for them (the glyphs of the text and of an ellipsis,
    // the bar's picture): once the list has been painted again and the program is idle. What the
    // list holds and shows is unchanged.
    void WarmUpFor(const QString& sample);

    // What the lines hold, for tests, benchmarks and screen readers to read;
    // 0 <= line < Count().
    int Count() const { return int(lines_.size()); }
    const QString& Text(int line) const;
    int ImageIndex(int line) const;
    // The line the player highlighted, or -1.
    int Selected() const { return selected_; }
    // The line last pressed or reached with a key, or -1.
    int Current() const { return current_; }
    // Where the line lies in the viewport's coordinates, inside or outside the viewport.
    QRect LineRect(int line) const;

signals:
    // A line was appended at index `line`; Text(line) and ImageIndex(line) hold it already.
    void LineAdded(int line);

protected:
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
        // The text's width in the list's font, measured when the line is first painted; -1
        // before.
        int width = -1;
    };

    // After a change of font, style or pictures.
    void Relayout();
    // Measured in the list's font when first needed, not when the list is made.
    int LineHeight() const;
    // Kept on both sides of the picture and of the text; the text area reaches a margin to the
    // left of the text.
    int Margin() const;
    // Where a line's text starts, and the width it may take before it ends in an ellipsis.
    int TextLeft() const;
    int TextWidth() const;
    // The viewport keeps its pixels when the scroll bar comes or goes: repaints the lines in
    // view that a change of the text width changes.
    void UpdateNarrowedLines(int oldTextWidth);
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
    void WarmUp(const QString& sample);

    TImageList images_{0, 0};
    std::vector<Line> lines_;
    // The player's: the line highlighted, and the line last pressed or moved to with a key,
    // which shows a focus frame while the list has the focus; -1 for none.
    int selected_ = -1;
    int current_ = -1;
    // The left button went down in the list and is not up yet: the highlight follows it.
    bool dragging_ = false;
    // 0 until measured, and again after a change of font or pictures.
    mutable int lineHeight_ = 0;
    // TextWidth() when the lines were last laid out; -1 before.
    int laidOutTextWidth_ = -1;
    // The scroll bar's range waits for the next frame.
    QTimer rangeLater_;
    // WarmUpFor's sample, until the next paint.
    std::optional<QString> warmUpSample_;
};
