#include "window_press.h"

#include <QtTest/qtestmouse.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QWidget>
#include <QWindow>

#include "monotonic_clock.h"
#include "x_server.h"

namespace {

constexpr std::uint8_t LeftButton = 1;

}  // namespace

std::int64_t PressThroughWindowSystem(QWidget& widget, QPoint at) {
    xcb_connection_t* connection = XServerConnection();
    if (connection == nullptr) {
        return PressAtWindow(widget, at);
    }
    const QPoint onScreen = widget.mapToGlobal(at);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        std::int16_t(onScreen.x()), std::int16_t(onScreen.y()), 0);
    // The pointer reaches the point before the press, as a player's hand does, and off the
    // clock: the server has moved it once it answers.
    WaitForXServer(connection);
    const std::int64_t pressedAt = MonotonicNanoseconds();
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, LeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, LeftButton, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_flush(connection);
    return pressedAt;
}

std::int64_t PressAtWindow(QWidget& widget, QPoint at) {
    // Event times far enough apart that no two clicks make a double click.
    static int milliseconds = 0;
    milliseconds += 10'000;
    QWindow* window = widget.window()->windowHandle();
    const QPointF inWindow = widget.mapTo(widget.window(), at);
    const QPointF onScreen = widget.mapToGlobal(at);
    const std::int64_t pressedAt = MonotonicNanoseconds();
    // As QTest's clicks do, without the event processing that QTest adds after them.
    qt_handleMouseEvent(window, inWindow, onScreen, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, milliseconds);
    qt_handleMouseEvent(window, inWindow, onScreen, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, milliseconds + 1);
    return pressedAt;
}
