// Move round trip: two real copies of the game on loopback, timed from the click of a move on
// one copy until the answer is listed there (game_round_trip), beside two floors measured in
// the same run: a plain POSIX ping-pong of 4 bytes (posix_ping_pong) and a bare Qt event-loop
// ping-pong (qt_ping_pong). The game is played back to back (each move as soon as the answer
// is listed), at a player's pace (a pause after each answer, so the windows have painted before
// the next move) and, to tell what the painting takes, back to back with the windows' updates
// off. Each pair of processes runs on one CPU (both pinned to the
// same one) and on two CPUs (one each). The three kinds take turns, a game and a floor run of as
// many rounds at a time, so drift touches all three alike.
//   move_round_trip_bench [GAMES]   GAMES games a CPU mode, 6 by default
// BENCH_CPUS="A B" chooses the two CPUs (default "0 1").
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "latency_summary.h"
#include "match/match.h"
#include "move_sequence.h"
#include "private_loopback.h"

namespace {

constexpr int StartTimeoutMilliseconds = 30'000;
constexpr int RunTimeoutMilliseconds = 120'000;
constexpr double MedianGoal = 1.5;  // times the Qt floor
constexpr double P99GoalNanoseconds = 1e6;

struct Mode {
    const char* name;
    std::string serverCpus;
    std::string clientCpus;
};

struct Samples {
    std::vector<std::int64_t> posix;
    std::vector<std::int64_t> qt;
    std::vector<std::int64_t> game;
    std::vector<std::int64_t> gamePaced;
    std::vector<std::int64_t> gameUnpainted;
};

// Every line the child prints until it ends, read as a duration.
void ReadDurations(ChildProcess& child, std::vector<std::int64_t>& into) {
    while (const std::optional<std::string> line = child.ReadLine(RunTimeoutMilliseconds)) {
        into.push_back(std::stoll(*line));
    }
}

void RunFloor(const std::string& program, const Mode& mode, int rounds,
              std::vector<std::int64_t>& into) {
    ChildProcess server({{program, "serve"}, {}, mode.serverCpus});
    const std::optional<std::string> port = server.ReadLine(StartTimeoutMilliseconds);
    if (!port || port->rfind("port ", 0) != 0) {
        throw std::runtime_error(program + " did not start listening");
    }
    ChildProcess client(
        {{program, "ping", port->substr(5), std::to_string(rounds)}, {}, mode.clientCpus});
    const std::size_t before = into.size();
    ReadDurations(client, into);
    if (!EndedWell(client.Wait(RunTimeoutMilliseconds)) ||
        !EndedWell(server.Wait(RunTimeoutMilliseconds)) ||
        into.size() - before != std::size_t(rounds)) {
        throw std::runtime_error(program + " did not complete its rounds");
    }
}

// variant: empty, "paced" or "unpainted", as game_round_trip takes it.
void RunGame(const std::string& program, const Mode& mode, int rounds, const std::string& variant,
             std::vector<std::int64_t>& into) {
    if (!PortIsFree(GamePort)) {
        throw std::runtime_error("port " + std::to_string(GamePort) + " is in use");
    }
    const std::vector<std::string> offscreen = {"QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> hostArguments = {program, "host"};
    if (!variant.empty()) {
        hostArguments.push_back(variant);
    }
    std::vector<std::string> guestArguments = hostArguments;
    guestArguments[1] = "guest";
    ChildProcess host({hostArguments, offscreen, mode.serverCpus});
    if (host.ReadLine(StartTimeoutMilliseconds) != "listening") {
        throw std::runtime_error("the host did not start listening");
    }
    ChildProcess guest({guestArguments, offscreen, mode.clientCpus});
    const std::size_t before = into.size();
    ReadDurations(host, into);
    const bool hostWell = EndedWell(host.Wait(RunTimeoutMilliseconds));
    guest.Stop(SIGTERM);
    if (!hostWell || into.size() - before != std::size_t(rounds)) {
        throw std::runtime_error("the game did not complete its rounds");
    }
}

void PrintRow(const char* name, const LatencySummary& figures, const LatencySummary& floor) {
    std::printf("%-26s %8zu %12.1f %10.2f %12.1f %10.2f\n", name, figures.count,
                figures.median / 1e3, figures.median / floor.median, figures.p99 / 1e3,
                figures.p99 / floor.p99);
}

void PrintGoals(const char* name, const LatencySummary& game, const LatencySummary& qt) {
    const double ratio = game.median / qt.median;
    std::printf("goal, %s: median <= %.2f x Qt: %s (%.2f); p99 < 1 ms: %s (%.3f ms)\n", name,
                MedianGoal, ratio <= MedianGoal ? "met" : "MISSED", ratio,
                game.p99 < P99GoalNanoseconds ? "met" : "MISSED", game.p99 / 1e6);
}

void PrintMode(const Mode& mode, const Samples& samples) {
    const LatencySummary posix = Summarize(samples.posix);
    const LatencySummary qt = Summarize(samples.qt);
    const LatencySummary game = Summarize(samples.game);
    std::printf("\nmove round trip, %s (CPUs %s | %s)\n", mode.name, mode.serverCpus.c_str(),
                mode.clientCpus.c_str());
    std::printf("%-26s %8s %12s %10s %12s %10s\n", "", "rounds", "median us", "x Qt", "p99 us",
                "x Qt");
    PrintRow("POSIX ping-pong (floor)", posix, qt);
    PrintRow("Qt ping-pong (floor)", qt, qt);
    PrintRow("game, click to answer", game, qt);
    const LatencySummary paced = Summarize(samples.gamePaced);
    PrintRow("  at a player's pace", paced, qt);
    PrintRow("  windows unpainted", Summarize(samples.gameUnpainted), qt);
    PrintGoals("game", game, qt);
    PrintGoals("at a player's pace", paced, qt);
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
        const std::string folder = OwnFolder();
        const std::vector<Mode> modes = {{"one CPU", cpus[0], cpus[0]},
                                         {"two CPUs", cpus[0], cpus[1]}};
        for (const Mode& mode : modes) {
            Samples samples;
            const std::string gameProgram = folder + "/game_round_trip";
            for (int game = 0; game < games; ++game) {
                RunFloor(folder + "/posix_ping_pong", mode, rounds, samples.posix);
                RunFloor(folder + "/qt_ping_pong", mode, rounds, samples.qt);
                RunGame(gameProgram, mode, rounds, "", samples.game);
                RunGame(gameProgram, mode, rounds, "paced", samples.gamePaced);
                RunGame(gameProgram, mode, rounds, "unpainted", samples.gameUnpainted);
            }
            PrintMode(mode, samples);
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "move_round_trip_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
