#include "screen_frames.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QWidget>
#include <cstdlib>
#include <utility>

FrameTimedApplication::FrameTimedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    if (const auto* x11 = nativeInterface<QNativeInterface::QX11Application>()) {
        x11_ = x11->connection();
    }
}

void FrameTimedApplication::AfterNextFrame(const QWidget& window, std::function<void()> shown) {
    window_ = &window;
    shown_ = std::move(shown);
}

// The repaint manager paints and flushes all that is dirty in a window when the window's
// top-level widget handles an UpdateRequest.
bool FrameTimedApplication::notify(QObject* receiver, QEvent* event) {
    if (!shown_ || receiver != window_ || event->type() != QEvent::UpdateRequest) {
        return QApplication::notify(receiver, event);
    }
    const std::function<void()> shown = std::exchange(shown_, nullptr);
    const bool handled = QApplication::notify(receiver, event);
    WaitUntilOnScreen();
    shown();
    return handled;
}

void FrameTimedApplication::WaitUntilOnScreen() {
    if (x11_ == nullptr) {
        return;  // the flush itself puts the frame where the platform shows it
    }
    // The server handles one client's requests in order: its answer to this one comes after
    // it has drawn every image the flush sent.
    std::free(xcb_get_input_focus_reply(x11_, xcb_get_input_focus(x11_), nullptr));
}
