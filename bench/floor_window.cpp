#include "floor_window.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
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

class FloorLines : public QWidget {
public:
    explicit FloorLines(QWidget* parent)
        : QWidget(parent), lineHeight_(QFontMetrics(font()).height()) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

    void Append(const QString& text) {
        const int rows = std::max(height() / lineHeight_, 1);
        const int row = appended_++ % rows;
        shown_.resize(std::size_t(rows));
        shown_[std::size_t(row)] = text;
        update(RowRect(row));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (int row = 0; row < int(shown_.size()); ++row) {
            if (event->region().intersects(RowRect(row))) {
                painter.drawText(RowRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                                 shown_[std::size_t(row)]);
            }
        }
    }

private:
    QRect RowRect(int row) const { return QRect(0, row * lineHeight_, width(), lineHeight_); }

    int lineHeight_;
    int appended_ = 0;
    std::vector<QString> shown_;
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
