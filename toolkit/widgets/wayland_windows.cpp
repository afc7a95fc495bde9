#include "toolkit/widgets/wayland_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include "toolkit/core/exception_guard.h"

namespace {

// Follows the state of one window as its title bar asks for states and the compositor grants
// them. Qt reports a state the title bar asks for at once, before it reaches the compositor; the
// compositor's answer comes later, as a state change of the widget.
class TitleBarButtons : public QObject {
public:
    // Its name among the window's children, where the guard finds it again.
    static constexpr char Name[] = "TitleBarButtons";

    explicit TitleBarButtons(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QLatin1String(Name));
        window.installEventFilter(this);
        window.windowHandle()->installEventFilter(this);
        connect(window.windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) { Guard([&] { Reported(state); }); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowStateChange &&
            phase_ == Phase::Freed && (window_.windowState() & Qt::WindowMaximized)) {
            // The compositor keeps its maximized state only once the window has shown itself
            // in it: asked back before, it would stay maximized.
            phase_ = Phase::Maximized;
            window_.update();
        } else if (event->type() == QEvent::UpdateRequest && phase_ == Phase::Maximized) {
            QMetaObject::invokeMethod(this, &TitleBarButtons::AskBack, Qt::QueuedConnection);
        }
        return false;
    }

private:
    enum class Phase {
        // As the window is made.
        Kept,
        // Its title bar has asked for the maximized state: free to take the compositor's size.
        Freed,
        // The compositor has made it maximized, and it will show itself so.
        Maximized,
        // Asked out of the maximized state again.
        AskedBack,
    };

    void Reported(Qt::WindowState state) {
        if (state == Qt::WindowMaximized && phase_ == Phase::Kept &&
            window_.minimumSize() == window_.maximumSize()) {
            // The maximized state comes with the compositor's size, which a window must take
            // for as long as it holds the state.
            fixedSize_ = window_.size();
            window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            phase_ = Phase::Freed;
        } else if (state == Qt::WindowNoState && phase_ == Phase::AskedBack) {
            window_.setFixedSize(fixedSize_);
            phase_ = Phase::Kept;
        } else if (state == Qt::WindowMinimized &&
                   !(window_.windowFlags() & Qt::WindowMinimizeButtonHint)) {
            // Once the title bar's press is over.
            QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
        }
    }

    void AskBack() {
        Guard([this] {
            if (phase_ != Phase::Maximized) {
                return;
            }
            // Asked of the platform window: the widget forgets the state as soon as it is moved
            // or resized, which a notice does to stay centered. Qt reports the state it asks for
            // at once, before the compositor's answer.
            QWindow& handle = *window_.windowHandle();
            handle.setWindowStates(handle.windowStates() & ~Qt::WindowMaximized);
            phase_ = Phase::AskedBack;
        });
    }

    QWidget& window_;
    Phase phase_ = Phase::Kept;
    // The window's own size, while it is free to take another.
    QSize fixedSize_;
};

// Gives every window that the application shows its guard, at its first showing, when its
// platform window exists.
class Showings : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto& widget = static_cast<QWidget&>(*watched);
            const Qt::WindowType type = widget.windowType();
            if (widget.isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
                widget.windowHandle() &&
                !widget.findChild<QObject*>(QLatin1String(TitleBarButtons::Name),
                                            Qt::FindDirectChildrenOnly)) {
                Guard([&] { new TitleBarButtons(widget); });
            }
        }
        return false;
    }
};

}  // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Qt::WindowFlags WithOwnTitleBarButtons(Qt::WindowFlags flags) {
    const Qt::WindowFlags boxes =
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    if (OnWayland() && (flags & Qt::CustomizeWindowHint) && !(flags & boxes)) {
        return flags | Qt::FramelessWindowHint;
    }
    return flags;
}

void GuardTitleBarButtons() {
    if (OnWayland()) {
        QCoreApplication::instance()->installEventFilter(
            new Showings(QCoreApplication::instance()));
    }
}
