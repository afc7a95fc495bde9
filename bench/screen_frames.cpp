#include "screen_frames.h"

#include <QEvent>
#include <QWidget>
#include <utility>

#include "x_server.h"

FrameTimedApplication::FrameTimedApplication(int& argc, char** argv)
    : QApplication(argc, argv), x11_(XServerConnection()) {}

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
    // Once the server has handled the flush's requests, it has drawn every image they sent.
    WaitForXServer(x11_);
}
