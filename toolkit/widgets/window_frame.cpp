#include "toolkit/widgets/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "toolkit/core/exception_guard.h"

namespace {

// The frame as the window system last reported it; none before the window was framed. Asked of
// the platform window: the widget's own copy is only brought up to date by moves and resizes.
QMargins KnownFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Centres the window again on its screen at its first activation, by when a window manager has
// framed it and told its frame; unframed then, it is left where it is.
class FrameCheck : public QObject {
public:
    explicit FrameCheck(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &window_ && (type == QEvent::WindowActivate || type == QEvent::Hide)) {
            Guard([&] {
                if (type == QEvent::WindowActivate && !KnownFrame(window_).isNull()) {
                    CentreFrameOn(window_, window_.screen()->availableGeometry());
                }
                window_.removeEventFilter(this);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& window) {
    const QMargins own = KnownFrame(window);
    if (!own.isNull()) {
        return own;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window) {
            const QMargins frame = KnownFrame(*other);
            if (!frame.isNull()) {
                return frame;
            }
        }
    }
    return {};
}

void CentreFrameOn(QWidget& window, const QRect& area) {
    const QMargins frame = ExpectedFrameMargins(window);
    const QSize size = window.size().grownBy(frame);
    // Each half rounded down on its own: the places the windows had on a bare display.
    const QPoint frameTopLeft(area.left() + area.width() / 2 - size.width() / 2,
                              area.top() + area.height() / 2 - size.height() / 2);
    // move() would place the frame that Qt knows of, which is none until the window system has
    // reported it.
    window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
}

void RecentreOnceFramed(QWidget& window) {
    if (ExpectedFrameMargins(window).isNull()) {
        new FrameCheck(window);
    }
}
