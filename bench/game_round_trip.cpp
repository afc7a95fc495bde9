// One copy of the game for the move round trip benchmark: a real main window with its match,
// on whatever platform QT_QPA_PLATFORM names, on port 1600 of the loopback.
//   game_round_trip host [unpainted]    prints "listening" once it listens, then, when its
//                                       rounds are done, one round trip (ns) a line
//   game_round_trip guest [unpainted]   joins 127.0.0.1 and answers every move until stopped
// "unpainted" turns the window's updates off once it is shown: the same game without any
// painting, which tells how much of the round trip the painting takes.
#include <QApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game_player.h"
#include "move_sequence.h"
#include "ui/main_window.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    const std::string role = argc >= 2 ? argv[1] : "";
    const bool unpainted = argc == 3 && std::string(argv[2]) == "unpainted";
    if ((role != "host" && role != "guest") || argc > 3 || (argc == 3 && !unpainted)) {
        std::fprintf(stderr, "usage: %s host|guest [unpainted]\n", argv[0]);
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
                      MovesWithoutFive(own), MovesWithoutFive(opponent));
    frmMain.show();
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
