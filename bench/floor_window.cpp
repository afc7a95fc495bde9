#include "floor_window.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QString>
#include <algorithm>
#include <vector>

namespace {

constexpr int Pitch = 20;
constexpr int Cells = 19;
constexpr int PictureSize = 400;
constexpr int LinesWidth = 163;

}  // namespace

class FloorPicture : public QWidget {
public:
    explicit FloorPicture(QWidget* parent)
        : QWidget(parent), image_(PictureSize, PictureSize, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        image_.fill(QColor(45, 187, 234));
    }

    void DrawDisc(int column, int row) {
        const QRect disc(Pitch * column - Pitch / 2, Pitch * row - Pitch / 2, Pitch, Pitch);
        QPainter painter(&image_);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawEllipse(disc.adjusted(0, 0, -1, -1));
        update(disc);
    }

    std::function<void()> onPress;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const QRect& area : event->region()) {
            painter.drawImage(area.topLeft(), image_, area);
        }
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onPress) {
            onPress();
        }
    }

private:
    QImage image_;
};

// A list as a player's is: the lines one below the other from the top, in the list's
// viewport, and a vertical QScrollBar that shows once they outgrow it and whose range grows
// with every line; a line below the visible part waits there until the player scrolls.
class FloorLines : public QAbstractScrollArea {
public:
    explicit FloorLines(QWidget* parent)
        : QAbstractScrollArea(parent), lineHeight_(QFontMetrics(font()).height()) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setSingleStep(1);
    }

    void Append(const QString& text) {
        lines_.push_back(text);
        const int rows = std::max(viewport()->height() / lineHeight_, 1);
        verticalScrollBar()->setPageStep(rows);
        verticalScrollBar()->setRange(0, std::max(int(lines_.size()) - rows, 0));
        const QRect line = LineRect(int(lines_.size()) - 1);
        if (line.intersects(viewport()->rect())) {
            viewport()->update(line);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        for (int line = verticalScrollBar()->value(); line < int(lines_.size()); ++line) {
            const QRect rect = LineRect(line);
            if (rect.top() >= viewport()->height()) {
                break;
            }
            if (event->region().intersects(rect)) {
                painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, lines_[std::size_t(line)]);
            }
        }
    }
    void scrollContentsBy(int, int dy) override { viewport()->scroll(0, dy * lineHeight_); }

private:
    QRect LineRect(int line) const {
        return QRect(0, (line - verticalScrollBar()->value()) * lineHeight_, viewport()->width(),
                     lineHeight_);
    }

    int lineHeight_;
    std::vector<QString> lines_;
};

FloorWindow::FloorWindow() : picture_(new FloorPicture(this)), lines_(new FloorLines(this)) {
    picture_->setGeometry(0, 0, PictureSize, PictureSize);
    lines_->setGeometry(PictureSize, 0, LinesWidth, PictureSize);
    setFixedSize(PictureSize + LinesWidth, PictureSize);
}

FloorWindow::~FloorWindow() = default;

void FloorWindow::ShowMove() {
    const int column = shown_ % Cells + 1;
    const int row = shown_ / Cells % Cells + 1;
    ++shown_;
    picture_->DrawDisc(column, row);
    lines_->Append(QStringLiteral("(%1,%2)").arg(column).arg(row));
}

QWidget& FloorWindow::Picture() {
    return *picture_;
}

void FloorWindow::SetOnPress(std::function<void()> onPress) {
    picture_->onPress = std::move(onPress);
}
