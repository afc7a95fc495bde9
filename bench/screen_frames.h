#pragma once

#include <QApplication>
#include <QPoint>
#include <functional>

class QEvent;
class QObject;
class QWidget;
struct xcb_connection_t;

// Where the two windows of a round-trip run stand, apart, so that neither hides the other on
// a shared X screen: the side that times its rounds at the left, its peer beside it.
inline constexpr QPoint DriverPlace(0, 0);
inline constexpr QPoint AnswererPlace(600, 0);

// The application of a benchmark program that times what its player sees: it tells when the
// next frame of a window (the repaint of all that is dirty in it, flushed to the window
// system in one go) is on the screen: once the flush has returned and, on X11, once the X
// server has answered a request sent after it, so that the server has put the frame's pixels
// on its screen.
class FrameTimedApplication : public QApplication {
public:
    FrameTimedApplication(int& argc, char** argv);

    // Calls `shown` once the first frame of the top-level widget that begins after this call is
    // on the screen; replaces a call still waiting.
    void AfterNextFrame(const QWidget& window, std::function<void()> shown);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void WaitUntilOnScreen();

    // The X server's connection, on X11 only.
    xcb_connection_t* x11_ = nullptr;
    const QObject* window_ = nullptr;
    std::function<void()> shown_;
};
