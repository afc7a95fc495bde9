#include "toolkit/widgets/group_box.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "toolkit/core/exception_guard.h"

namespace {

constexpr int CaptionLeft = 8;

}  // namespace

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int TGroupBox::FrameTop() const {
    return QFontMetrics(font()).height() / 2 - 1;
}

void TGroupBox::paintEvent(QPaintEvent*) {
    Guard([this] {
        QPainter painter(this);
        const QPalette& colors = palette();
        const int top = FrameTop();
        // A one-pixel pen covers the rectangle's right and bottom edges too.
        const QRect shadow(0, top, width() - 2, height() - top - 2);
        painter.setPen(colors.color(QPalette::Light));
        painter.drawRect(shadow.translated(1, 1));
        painter.setPen(colors.color(QPalette::Dark));
        painter.drawRect(shadow);

        const QFontMetrics metrics(font());
        const QRect caption(CaptionLeft, 0, metrics.horizontalAdvance(title()), metrics.height());
        painter.fillRect(caption, colors.color(QPalette::Window));
        painter.setPen(colors.color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
    });
}
