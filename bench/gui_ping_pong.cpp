// The GUI floor of the move round trip: the Qt ping-pong of qt_ping_pong, but each side is a
// small Qt Widgets program that shows every 4-byte message it receives in a window of the main
// window's size (floor_window.h: a disc in a picture, a line in a list) before it goes on, and
// each round is timed as the game's are: from a press on the picture, made through the window
// system (window_press.h), which sends the message, until the answer is on the screen
// (screen_frames.h).
//   gui_ping_pong serve              prints "port N", then shows and answers every message
//                                    until the peer leaves
//   gui_ping_pong ping PORT N [paced]
//                                    times N rounds, prints one duration (ns) a line; "paced":
//                                    a player's pause after each answer, as the game's paced run
#include <QPoint>
#include <QTcpSocket>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "floor_window.h"
#include "monotonic_clock.h"
#include "qt_ping_pong_ends.h"
#include "round_pace.h"
#include "screen_frames.h"
#include "window_press.h"

namespace {

int Serve(FrameTimedApplication& application) {
    FloorWindow window;
    window.show();
    window.move(AnswererPlace);
    return ServePingPong(application, [&](QTcpSocket& connection, const QByteArray& message) {
        window.ShowMove();
        connection.write(message);
    });
}

int Ping(FrameTimedApplication& application, int port, int count, std::chrono::milliseconds pause) {
    FloorWindow window;
    window.show();
    window.move(DriverPlace);
    std::vector<std::int64_t> durations;
    durations.reserve(std::size_t(count));
    std::int64_t pressedAt = 0;
    const auto press = [&] {
        const int cell = int(durations.size()) % 19 + 1;
        pressedAt = PressThroughWindowSystem(window.Picture(), QPoint(20 * cell, 20 * cell));
    };
    const auto endRound = [&] {
        durations.push_back(MonotonicNanoseconds() - pressedAt);
        if (int(durations.size()) == count) {
            application.quit();
            return;
        }
        PressLater(&window, pause, press);
    };
    const QByteArray message("0101");
    return PlayPingPong(
        application, port,
        [&](QTcpSocket& connection) {
            window.SetOnPress([&connection, &message] { connection.write(message); });
            PressLater(&window, FirstMovePause, press);
        },
        [&](QTcpSocket&, const QByteArray&) {
            window.ShowMove();
            application.AfterNextFrame(window, endRound);
        },
        durations);
}

}  // namespace

int main(int argc, char** argv) {
    FrameTimedApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 2) {
        return Serve(application);
    }
    const bool paced = argc == 5 && std::string(argv[4]) == "paced";
    if (mode == "ping" && (argc == 4 || paced)) {
        return Ping(application, std::stoi(argv[2]), std::stoi(argv[3]),
                    paced ? PlayerPause : std::chrono::milliseconds(0));
    }
    std::fprintf(stderr, "usage: %s serve | ping PORT COUNT [paced]\n", argv[0]);
    return 2;
}
