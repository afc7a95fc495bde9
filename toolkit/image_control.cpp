#include "toolkit/image_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        canvas_ = std::make_unique<TCanvas>(picture_);
        canvas_->OnChange = [this] { update(); };
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    ReportMouseDown(*event);
}

// Qt turns the second press of a double click into this event; it is a press all the same.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    ReportMouseDown(*event);
}

void TImage::ReportMouseDown(const QMouseEvent& event) {
    if (OnMouseDown) {
        const QPointF position = event.position();
        OnMouseDown(event.button(), int(std::floor(position.x())), int(std::floor(position.y())));
    }
}
