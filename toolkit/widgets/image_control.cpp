#include "toolkit/widgets/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "toolkit/core/exception_guard.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // paintEvent covers all it is asked to paint, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        canvas_ = std::make_unique<TCanvas>(picture_);
        canvas_->OnChange = [this](const QRect& changed) { update(changed); };
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent* event) {
    Guard([&] {
        QPainter painter(this);
        for (const QRect& area : event->region()) {
            const QRect inPicture = area & picture_.rect();
            if (!inPicture.isEmpty()) {
                painter.drawImage(inPicture.topLeft(), picture_, inPicture);
            }
        }
        // Outside the bitmap, and everywhere before it exists, the control shows the window
        // colour.
        const QRegion beyond = event->region() - QRegion(picture_.rect());
        for (const QRect& area : beyond) {
            painter.fillRect(area, palette().window());
        }
    });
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
