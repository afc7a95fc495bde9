// One copy of the game for the move round trip benchmark: a real main window with its match,
// on whatever platform QT_QPA_PLATFORM names, on port 1600 of the loopback.
//   game_round_trip host [VARIANT]    prints "listening" once it listens, then, when its rounds
//                                     are done, one round trip (ns) a line
//   game_round_trip guest [VARIANT]   joins 127.0.0.1 and answers every move until stopped
// Without a variant the host plays its next move as soon as the answer is listed. "paced": the
// host waits PaceMilliseconds before each next move, as a player does, so that both windows
// have painted the last moves before it. "unpainted": the window's updates are off once it is
// shown, so that no painting is done at all; it tells what the painting takes.
#include <QApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game_player.h"
#include "move_sequence.h"
#include "ui/main_window.h"
#include "ui/program_start.h"

namespace {

// Far longer than either window takes to paint a move.
constexpr int PaceMilliseconds = 5;

}  // namespace

int main(int argc, char** argv) {
    const std::string role = argc >= 2 ? argv[1] : "";
    const std::string variant = argc == 3 ? argv[2] : "";
    if ((role != "host" && role != "guest") || argc > 3 ||
        (variant != "" && variant != "paced" && variant != "unpainted")) {
        std::fprintf(stderr, "usage: %s host|guest [paced|unpainted]\n", argv[0]);
        return 2;
    }
    const bool host = role == "host";
    QApplication application(argc, argv);
    SetUpApplication();

    TfrmMain frmMain;
    frmMain.Mode = host ? 0 : 1;
    if (!host) {
        frmMain.sockClient.SetHost(QStringLiteral("127.0.0.1"));
    }
    const CellValue own = host ? Black : White;
    const CellValue opponent = host ? White : Black;
    GamePlayer player(frmMain, host ? GamePlayer::Role::Driver : GamePlayer::Role::Answerer,
                      MovesWithoutFive(own), MovesWithoutFive(opponent),
                      std::chrono::milliseconds(variant == "paced" ? PaceMilliseconds : 0));
    frmMain.show();
    if (variant == "unpainted") {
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
