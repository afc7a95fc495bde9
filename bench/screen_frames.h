#pragma once

#include <QApplication>
#include <QPoint>
#include <cstdint>
#include <functional>

class QEvent;
class QObject;
class QWidget;
struct xcb_connection_t;

// Where the two windows of a round-trip run stand, apart, so that neither hides the other on
// a shared X screen: the side that times its rounds at the left, its peer beside it.
inline constexpr QPoint DriverPlace(0, 0);
inline constexpr QPoint AnswererPlace(600, 0);

// The application of a benchmark program that times what its player sees. It numbers the
// frames of one window (each repaint of the window's dirty areas, flushed to the window system
// in one go) and reports each once it is on the screen: once the flush has returned and, on
// X11, once the X server has answered a request sent after it, so that the server has put the
// frame's pixels on its screen.
class FrameTimedApplication : public QApplication {
public:
    FrameTimedApplication(int& argc, char** argv);

    // Reports every later frame of the top-level widget, by its number; the first is 1.
    void WatchFrames(const QWidget& window, std::function<void(std::uint64_t frame)> shown);

    // The frames begun so far: a drawing done now shows in frame FramesBegun() + 1 or later.
    std::uint64_t FramesBegun() const { return framesBegun_; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void WaitUntilOnScreen();

    // The X server's connection, on X11 only.
    xcb_connection_t* x11_ = nullptr;
    const QObject* watched_ = nullptr;
    std::function<void(std::uint64_t)> shown_;
    std::uint64_t framesBegun_ = 0;
};
