// One copy of the game for the move round trip benchmark: a real main window with its match,
// on whatever platform QT_QPA_PLATFORM names, on port 1600 of the loopback.
//   game_round_trip host [VARIANT]    prints "listening" once it listens, then, when its rounds
//                                     are done, one round trip (ns) a line
//   game_round_trip guest [VARIANT]   joins 127.0.0.1 and answers every move until stopped
// The host's presses come through the window system (window_press.h) and each of its rounds
// ends when the answer is on its screen (screen_frames.h); the guest answers at its window's
// entry for input, as quickly as it can. Without a variant the host plays its next move as
// soon as the answer shows. "paced": the host waits a player's pause (round_pace.h) before each
// next move. "unpainted": the window's updates are off once it is shown, so that no painting is
// done at all and a round ends when the answer is listed; it tells what the painting takes.
#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game_player.h"
#include "move_sequence.h"
#include "round_pace.h"
#include "screen_frames.h"
#include "ui/main_window.h"
#include "ui/program_start.h"
#include "window_press.h"

int main(int argc, char** argv) {
    const std::string role = argc >= 2 ? argv[1] : "";
    const std::string variant = argc == 3 ? argv[2] : "";
    if ((role != "host" && role != "guest") || argc > 3 ||
        (variant != "" && variant != "paced" && variant != "unpainted")) {
        std::fprintf(stderr, "usage: %s host|guest [paced|unpainted]\n", argv[0]);
        return 2;
    }
    const bool host = role == "host";
    FrameTimedApplication application(argc, argv);
    SetUpApplication();

    TfrmMain frmMain;
    frmMain.Mode = host ? Role::Host : Role::Guest;
    if (!host) {
        frmMain.sockClient.SetHost(QStringLiteral("127.0.0.1"));
    }
    const CellValue own = host ? Black : White;
    const CellValue opponent = host ? White : Black;
    const bool unpainted = variant == "unpainted";
    // The window makes its controls when it is polished; the player watches them from the start.
    frmMain.ensurePolished();
    GamePlayer player(frmMain, host ? GamePlayer::Role::Driver : GamePlayer::Role::Answerer,
                      MovesWithoutFive(own), MovesWithoutFive(opponent),
                      variant == "paced" ? PlayerPause : std::chrono::milliseconds(0),
                      host ? PressThroughWindowSystem : PressAtWindow,
                      unpainted ? nullptr : &application);
    frmMain.show();
    frmMain.move(host ? DriverPlace : AnswererPlace);
    if (unpainted) {
        frmMain.setUpdatesEnabled(false);
    }
    if (host) {
        std::printf("listening\n");
        std::fflush(stdout);
    }
    const int code = application.exec();
    for (const std::int64_t roundTrip : player.RoundTrips()) {
        std::printf("%lld\n", static_cast<long long>(roundTrip));
    }
    return code;
}
