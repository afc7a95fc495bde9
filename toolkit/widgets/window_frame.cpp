#include "toolkit/widgets/window_frame.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "toolkit/core/exception_guard.h"

namespace {

// A reply of the X server: xcb hands it over, to be freed with free().
template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The frame that the X window manager tells in the window's _NET_FRAME_EXTENTS; none before it
// has told it.
QMargins ToldFrame(xcb_connection_t* connection, xcb_window_t window) {
    static constexpr char Name[] = "_NET_FRAME_EXTENTS";
    static const xcb_atom_t extents = [connection] {
        const auto cookie = xcb_intern_atom(connection, 0, sizeof Name - 1, Name);
        const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    const auto cookie = xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
    const XReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * sizeof(std::uint32_t)) {
        return {};
    }
    // Left, right, top, bottom.
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// The frame as the window system last reported it; none before the window was framed. Under X
// the window manager's own word, not Qt's frameMargins(): until the window manager has told the
// frame, Qt measures it from the windows' tree, which between the window manager's taking the
// window into its frame and its placing it there gives a frame that is none (the window at the
// frame's corner, or sides below zero). Elsewhere asked of the platform window: the widget's own
// copy is only brought up to date by moves and resizes.
QMargins KnownFrame(const QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Not winId(), which would make the window's native window before its time.
        const xcb_window_t id = xcb_window_t(window.internalWinId());
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return id == XCB_WINDOW_NONE ? QMargins() : ToldFrame(x11->connection(), id);
    }
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Keeps a shown window centered by its frame as the window system tells that frame, which some
// window managers (KWin, fluxbox) do only after the window is mapped, even after its first
// activation. An X server tells a new frame through the window's properties, its parent and
// its place, events Qt hands on to nobody: they are watched here, and once Qt has read them the
// window is centered again if its frame is not the one it was last centered for.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // Its name among the window's children, where KeepCenteredAsFramed finds it again.
    static constexpr char Name[] = "FrameWatch";

    explicit FrameWatch(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QLatin1String(Name));
        Restart();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~FrameWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // The window has just been centered for the frame that ExpectedFrameMargins gives.
    void Restart() { centeredFor_ = ExpectedFrameMargins(window_); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (checkQueued_ || type != "xcb_generic_event_t") {
            return false;
        }
        if (TellsOfFrame(*static_cast<const xcb_generic_event_t*>(message))) {
            checkQueued_ = true;
            QMetaObject::invokeMethod(this, &FrameWatch::Check, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool TellsOfFrame(const xcb_generic_event_t& event) const {
        // Not winId(), which would make the window's native window before its time.
        const xcb_window_t window = xcb_window_t(window_.internalWinId());
        if (window == XCB_WINDOW_NONE) {
            return false;
        }
        switch (event.response_type & ~0x80) {
            case XCB_PROPERTY_NOTIFY:
                return reinterpret_cast<const xcb_property_notify_event_t&>(event).window == window;
            case XCB_REPARENT_NOTIFY:
                return reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window == window;
            case XCB_CONFIGURE_NOTIFY:
                return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window ==
                       window;
            default:
                return false;
        }
    }

    void Check() {
        Guard([this] {
            checkQueued_ = false;
            const QMargins frame = KnownFrame(window_);
            if (!frame.isNull() && frame != centeredFor_ && window_.isVisible()) {
                centeredFor_ = frame;
                CenterFrameOn(window_, window_.screen()->availableGeometry());
            }
        });
    }

    QWidget& window_;
    QMargins centeredFor_;
    bool checkQueued_ = false;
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

void CenterFrameOn(QWidget& window, const QRect& area) {
    const QMargins frame = ExpectedFrameMargins(window);
    const QSize size = window.size().grownBy(frame);
    // Each half rounded down on its own: the places the windows had on a bare display.
    const QPoint frameTopLeft(area.left() + area.width() / 2 - size.width() / 2,
                              area.top() + area.height() / 2 - size.height() / 2);
    // move() would place the frame that Qt knows of, which is none until the window system has
    // reported it.
    window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
}

void KeepCenteredAsFramed(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    if (auto* watch = window.findChild<QObject*>(QLatin1String(FrameWatch::Name),
                                                 Qt::FindDirectChildrenOnly)) {
        static_cast<FrameWatch*>(watch)->Restart();
    } else {
        new FrameWatch(window);
    }
}
