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
        // At the screen's own pixels, so that a dense screen shows the drawing sharp.
        const qreal scale = devicePixelRatioF();
        picture_ = QImage(size() * scale, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(scale);
        picture_.fill(Qt::white);
        canvas_ = std::make_unique<TCanvas>(picture_);
        canvas_->OnChange = [this](const QRect& changed) { update(changed); };
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent* event) {
    Guard([&] {
        QPainter painter(this);
        const QRect shown(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
        const qreal scale = picture_.devicePixelRatio();
        for (const QRect& area : event->region()) {
            const QRect inPicture = area & shown;
            if (inPicture.isEmpty()) {
                continue;
            }
            // The bitmap's own pixels that the area covers, whole ones.
            const QRect source =
                QRect(QPoint(int(std::floor(inPicture.left() * scale)),
                             int(std::floor(inPicture.top() * scale))),
                      QPoint(int(std::ceil((inPicture.right() + 1) * scale)) - 1,
                             int(std::ceil((inPicture.bottom() + 1) * scale)) - 1)) &
                picture_.rect();
            painter.drawImage(QPointF(source.topLeft()) / scale, picture_, source);
        }
        // Outside the bitmap, and everywhere before it exists, the control shows the window
        // color.
        const QRegion beyond = event->region() - QRegion(shown);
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
