// Move round trip: two real copies of the game on loopback, each round timed from the host's
// press on its board until the answer is on the host's screen (game_round_trip), beside three
// floors measured in the same run: a plain POSIX ping-pong of 4 bytes (posix_ping_pong), a
// bare Qt event-loop ping-pong (qt_ping_pong) and the GUI floor, a small Qt Widgets program
// that shows each message it receives as a disc and a line and is timed like the game
// (gui_ping_pong). The game is played back to back (each move as soon as the answer shows),
// at a player's pace (a pause after each answer, beside the GUI floor with the same pause)
// and, to tell what the painting takes, back to back with the windows' updates off (each
// round then ends when the answer is listed).
//
// Everything runs on the offscreen platform and again on X11 (xcb), each run under a private
// Xvfb of its own, with both processes of a pair on one CPU and on two CPUs (one each; the X
// server may use both). The kinds take turns, a game and a floor run of as many rounds at a time,
// so drift touches all alike. Each row gives the median of all rounds, the median of the first 30
// rounds of every game (the status list still shows its new lines then, and its scroll bar's
// slider is tall) and the 99th percentile, each with its ratio to the GUI floor (the paced
// game to the paced floor), and the load average before and after.
//   move_round_trip_bench [GAMES]   GAMES games a platform and CPU mode, 6 by default
// BENCH_CPUS="A B" chooses the two CPUs (default "0 1").
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "latency_summary.h"
#include "match/match.h"
#include "move_sequence.h"
#include "private_loopback.h"
#include "xvfb_display.h"

namespace {

constexpr int StartTimeoutMilliseconds = 30'000;
constexpr int RunTimeoutMilliseconds = 120'000;
constexpr double MedianGoal = 1.2;  // times the GUI floor
constexpr std::size_t FirstRounds = 30;

struct Platform {
    const char* name;
    bool x11;
    double p99GoalMilliseconds;
};

struct Mode {
    const char* name;
    std::string serverCpus;
    std::string clientCpus;
    // The X server's.
    std::string displayCpus;
};

// The rounds of every run of one kind, each run's in order.
using Runs = std::vector<std::vector<std::int64_t>>;

struct Samples {
    Runs posix;
    Runs qt;
    Runs gui;
    Runs guiPaced;
    Runs game;
    Runs gamePaced;
    Runs gameUnpainted;
};

struct Figures {
    LatencySummary all;
    LatencySummary first;
};

Figures SummarizeRuns(const Runs& runs) {
    std::vector<std::int64_t> all;
    std::vector<std::int64_t> first;
    for (const std::vector<std::int64_t>& run : runs) {
        all.insert(all.end(), run.begin(), run.end());
        first.insert(first.end(), run.begin(),
                     run.begin() + std::ptrdiff_t(std::min(run.size(), FirstRounds)));
    }
    return {Summarize(all), Summarize(first)};
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Every line the child prints until it ends, read as a duration, as one more run.
std::size_t ReadRun(ChildProcess& child, Runs& into) {
    std::vector<std::int64_t>& run = into.emplace_back();
    while (const std::optional<std::string> line = child.ReadLine(RunTimeoutMilliseconds)) {
        run.push_back(std::stoll(*line));
    }
    return run.size();
}

// Where one run's programs show their windows: on the offscreen platform, or on an X server of
// the run's own. (An X server that outlives its clients may lose a new client that connects as
// an old one leaves: it then never answers it.)
class RunScreen {
public:
    RunScreen(const Platform& platform, const Mode& mode) {
        if (!platform.x11) {
            environment_ = {"QT_QPA_PLATFORM=offscreen"};
            return;
        }
        // Room for both windows side by side.
        display_ =
            std::make_unique<XvfbDisplay>(XvfbDisplay::Options{"1280x1024x24", mode.displayCpus});
        environment_ = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display_->Name()};
    }
    const std::vector<std::string>& Environment() const { return environment_; }

private:
    std::unique_ptr<XvfbDisplay> display_;
    std::vector<std::string> environment_;
};

// A ping-pong floor: "PROGRAM serve" prints its port, "PROGRAM ping PORT ROUNDS [ARGUMENT]"
// prints the durations. Without a platform it shows nothing.
void RunFloor(const std::string& program, const Platform* platform, const Mode& mode, int rounds,
              const std::string& argument, Runs& into) {
    const std::optional<RunScreen> screen =
        platform != nullptr ? std::optional<RunScreen>(std::in_place, *platform, mode)
                            : std::nullopt;
    const std::vector<std::string> environment =
        screen ? screen->Environment() : std::vector<std::string>{};
    ChildProcess server({{program, "serve"}, environment, mode.serverCpus});
    const std::optional<std::string> port = server.ReadLine(StartTimeoutMilliseconds);
    if (!port || port->rfind("port ", 0) != 0) {
        throw std::runtime_error(program + " did not start listening");
    }
    std::vector<std::string> arguments = {program, "ping", port->substr(5), std::to_string(rounds)};
    if (!argument.empty()) {
        arguments.push_back(argument);
    }
    ChildProcess client({arguments, environment, mode.clientCpus});
    const std::size_t timed = ReadRun(client, into);
    if (!EndedWell(client.Wait(RunTimeoutMilliseconds)) ||
        !EndedWell(server.Wait(RunTimeoutMilliseconds)) || timed != std::size_t(rounds)) {
        throw std::runtime_error(program + " did not complete its rounds");
    }
}

// variant: empty, "paced" or "unpainted", as game_round_trip takes it.
void RunGame(const std::string& program, const Platform& platform, const Mode& mode, int rounds,
             const std::string& variant, Runs& into) {
    const RunScreen screen(platform, mode);
    const std::vector<std::string>& environment = screen.Environment();
    if (!PortIsFree(GamePort)) {
        throw std::runtime_error("port " + std::to_string(GamePort) + " is in use");
    }
    std::vector<std::string> hostArguments = {program, "host"};
    if (!variant.empty()) {
        hostArguments.push_back(variant);
    }
    std::vector<std::string> guestArguments = hostArguments;
    guestArguments[1] = "guest";
    ChildProcess host({hostArguments, environment, mode.serverCpus});
    if (host.ReadLine(StartTimeoutMilliseconds) != "listening") {
        throw std::runtime_error("the host did not start listening");
    }
    ChildProcess guest({guestArguments, environment, mode.clientCpus});
    const std::size_t timed = ReadRun(host, into);
    const bool hostWell = EndedWell(host.Wait(RunTimeoutMilliseconds));
    guest.Stop(SIGTERM);
    if (!hostWell || timed != std::size_t(rounds)) {
        throw std::runtime_error("the game did not complete its rounds");
    }
}

void PrintRow(const char* name, const Figures& figures, const Figures& floor) {
    std::printf("%-30s %7zu %10.1f %8.2f %11.1f %8.2f %9.1f %8.2f\n", name, figures.all.count,
                figures.all.median / 1e3, figures.all.median / floor.all.median,
                figures.first.median / 1e3, figures.first.median / floor.first.median,
                figures.all.p99 / 1e3, figures.all.p99 / floor.all.p99);
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Which rounds took longer than the p99 goal, by their place in the game, where that happened
// in more than one game, and how many more did once: tells a round that is slow in every game
// from slowness spread over the games.
void PrintSlowRounds(const char* name, const Platform& platform, const Runs& runs) {
    std::map<std::size_t, int> games;
    for (const std::vector<std::int64_t>& run : runs) {
        for (std::size_t round = 0; round < run.size(); ++round) {
            if (double(run[round]) >= platform.p99GoalMilliseconds * 1e6) {
                ++games[round + 1];
            }
        }
    }
    std::printf("%s, rounds over %.0f ms (round: games):", name, platform.p99GoalMilliseconds);
    int once = 0;
    int often = 0;
    for (const auto& [round, count] : games) {
        if (count > 1) {
            std::printf(" %zu: %d", round, count);
            ++often;
        } else {
            ++once;
        }
    }
    std::printf("%s; %d more in one game each\n", often == 0 ? " none" : "", once);
}

void PrintGoals(const char* name, const Platform& platform, const Figures& game,
                const Figures& floor) {
    const double all = game.all.median / floor.all.median;
    const double first = game.first.median / floor.first.median;
    const double p99 = game.all.p99 / 1e6;
    std::printf(
        "goal, %s: median <= %.1f x floor: %s (%.2f); first %zu rounds: %s (%.2f); "
        "p99 < %.0f ms: %s (%.3f ms)\n",
        name, MedianGoal, Verdict(all <= MedianGoal), all, FirstRounds,
        Verdict(first <= MedianGoal), first, platform.p99GoalMilliseconds,
        Verdict(p99 < platform.p99GoalMilliseconds), p99);
}

void PrintTable(const Platform& platform, const Mode& mode, const Samples& samples,
                const std::string& loadBefore) {
    const Figures gui = SummarizeRuns(samples.gui);
    const Figures guiPaced = SummarizeRuns(samples.guiPaced);
    const Figures game = SummarizeRuns(samples.game);
    const Figures gamePaced = SummarizeRuns(samples.gamePaced);
    std::printf("\nmove round trip, %s, %s (CPUs %s | %s; X server %s); load %s -> %s\n",
                platform.name, mode.name, mode.serverCpus.c_str(), mode.clientCpus.c_str(),
                platform.x11 ? mode.displayCpus.c_str() : "none", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("%-30s %7s %10s %8s %11s %8s %9s %8s\n", "", "rounds", "median us", "x floor",
                "first 30 us", "x floor", "p99 us", "x floor");
    PrintRow("POSIX ping-pong", SummarizeRuns(samples.posix), gui);
    PrintRow("Qt ping-pong", SummarizeRuns(samples.qt), gui);
    PrintRow("GUI ping-pong (floor)", gui, gui);
    PrintRow("game, press to screen", game, gui);
    PrintRow("GUI ping-pong paced (floor)", guiPaced, guiPaced);
    PrintRow("game at a player's pace", gamePaced, guiPaced);
    PrintRow("game, windows unpainted", SummarizeRuns(samples.gameUnpainted), gui);
    PrintGoals("game", platform, game, gui);
    PrintGoals("at a player's pace", platform, gamePaced, guiPaced);
    PrintSlowRounds("game", platform, samples.game);
    PrintSlowRounds("at a player's pace", platform, samples.gamePaced);
}

std::vector<std::string> Cpus() {
    const char* chosen = std::getenv("BENCH_CPUS");
    std::istringstream words(chosen != nullptr ? chosen : "0 1");
    std::vector<std::string> cpus;
    for (std::string cpu; words >> cpu;) {
        cpus.push_back(cpu);
    }
    if (cpus.size() != 2) {
        throw std::runtime_error("BENCH_CPUS must name two CPUs");
    }
    return cpus;
}

void RunTable(const Platform& platform, const Mode& mode, int games, int rounds) {
    const std::string loadBefore = LoadAverage();
    const std::string folder = OwnFolder();
    const std::string game = folder + "/game_round_trip";
    const std::string gui = folder + "/gui_ping_pong";
    Samples samples;
    for (int run = 0; run < games; ++run) {
        RunFloor(folder + "/posix_ping_pong", nullptr, mode, rounds, "", samples.posix);
        RunFloor(folder + "/qt_ping_pong", nullptr, mode, rounds, "", samples.qt);
        RunFloor(gui, &platform, mode, rounds, "", samples.gui);
        RunFloor(gui, &platform, mode, rounds, "paced", samples.guiPaced);
        RunGame(game, platform, mode, rounds, "", samples.game);
        RunGame(game, platform, mode, rounds, "paced", samples.gamePaced);
        RunGame(game, platform, mode, rounds, "unpainted", samples.gameUnpainted);
    }
    PrintTable(platform, mode, samples, loadBefore);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 6;
    if (games < 1) {
        std::fprintf(stderr, "usage: %s [GAMES]\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<std::string> cpus = Cpus();
        if (EnterPrivateLoopback()) {
            std::printf("network: a private namespace of this benchmark, loopback only\n");
        } else {
            std::printf(
                "network: the machine's loopback (no private namespace allowed); "
                "port %d must stay free while this runs\n",
                GamePort);
        }
        const int rounds =
            int(std::min(MovesWithoutFive(Black).size(), MovesWithoutFive(White).size()));
        const std::vector<Platform> platforms = {{"offscreen", false, 1.0},
                                                 {"X11 (xcb, Xvfb)", true, 2.0}};
        const std::vector<Mode> modes = {{"one CPU", cpus[0], cpus[0], cpus[0]},
                                         {"two CPUs", cpus[0], cpus[1], cpus[0] + "," + cpus[1]}};
        for (const Platform& platform : platforms) {
            for (const Mode& mode : modes) {
                RunTable(platform, mode, games, rounds);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "move_round_trip_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
