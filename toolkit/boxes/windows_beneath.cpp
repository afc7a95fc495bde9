#include "toolkit/boxes/windows_beneath.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// What the player does to a window: pointing, pressing, typing and dropping.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

bool IsPress(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

// Watches the whole program's events from the box's showing until its hiding.
class WindowsBeneath : public QObject {
public:
    explicit WindowsBeneath(QWidget& box) : QObject(&box), box_(box) {
        box.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_) {
            if (event->type() == QEvent::Show) {
                qApp->installEventFilter(this);
            } else if (event->type() == QEvent::Hide) {
                qApp->removeEventFilter(this);
            }
            return false;
        }
        if (!IsInput(event->type()) || OfTheBox(watched)) {
            return false;
        }
        if (IsPress(event->type())) {
            box_.raise();
            box_.activateWindow();
        }
        return true;
    }

private:
    // Input reaches a window first, then the widget in it.
    bool OfTheBox(QObject* watched) const {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            return widget->window() == &box_;
        }
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            return window == box_.windowHandle();
        }
        return true;
    }

    QWidget& box_;
};

}  // namespace

void BlockWindowsBeneath(QWidget& box) {
    new WindowsBeneath(box);
}
