#include "ui/board_image.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "toolkit/core/exception_guard.h"
#include "ui/main_window_accessible.h"

namespace {

// Plain on the board's blue and on both colors of stones.
const QColor CursorColor(255, 0, 0);
constexpr int CursorWidth = 2;

}  // namespace

TBoardImage::TBoardImage(QWidget* parent) : TImage(parent) {
    InstallMainWindowAccessible();
    setAccessibleName(QStringLiteral("棋盘"));
    setFocusPolicy(Qt::TabFocus);
}

void TBoardImage::StoneDrawn(int column, int row, CellValue value) {
    stones_.SetCell(column, row, value);
    AnnounceStone(*this, column, row);
}

void TBoardImage::paintEvent(QPaintEvent* event) {
    TImage::paintEvent(event);
    Guard([&] {
        if (!hasFocus() || !event->region().intersects(CursorRect())) {
            return;
        }
        const QRect box = CursorRect();
        const QRegion frame =
            QRegion(box) - box.adjusted(CursorWidth, CursorWidth, -CursorWidth, -CursorWidth);
        QPainter painter(this);
        for (const QRect& part : frame) {
            painter.fillRect(part, CursorColor);
        }
    });
}

void TBoardImage::keyPressEvent(QKeyEvent* event) {
    Guard([&] {
        switch (event->key()) {
            case Qt::Key_Left:
                MoveCursor(-1, 0);
                break;
            case Qt::Key_Right:
                MoveCursor(1, 0);
                break;
            case Qt::Key_Up:
                MoveCursor(0, -1);
                break;
            case Qt::Key_Down:
                MoveCursor(0, 1);
                break;
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A key held down is one press, as a button held down is.
                if (!event->isAutoRepeat() && OnPress) {
                    OnPress(column_, row_);
                }
                break;
            default:
                event->ignore();
                break;
        }
    });
}

void TBoardImage::focusInEvent(QFocusEvent* event) {
    TImage::focusInEvent(event);
    Guard([this] {
        update(CursorRect());
        // After Qt has told screen readers that the picture has the focus.
        QMetaObject::invokeMethod(
            this, [this] { Guard([this] { AnnounceCursor(*this); }); }, Qt::QueuedConnection);
    });
}

void TBoardImage::focusOutEvent(QFocusEvent* event) {
    TImage::focusOutEvent(event);
    Guard([this] { update(CursorRect()); });
}

QRect TBoardImage::CursorRect() const {
    return QRect(Pitch * column_ - Pitch / 2, Pitch * row_ - Pitch / 2, Pitch, Pitch);
}

void TBoardImage::MoveCursor(int columns, int rows) {
    update(CursorRect());
    column_ = std::clamp(column_ + columns, 1, Board::Size);
    row_ = std::clamp(row_ + rows, 1, Board::Size);
    update(CursorRect());
    AnnounceCursor(*this);
}
