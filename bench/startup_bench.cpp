// Start-up as a player sees it: from exec until the start-up dialog is on the screen, and the
// peak resident memory, of the program's own start (program_start_probe) beside a minimal Qt
// Widgets program that shows one small dialog (minimal_dialog_probe), and the same dialog with a
// Chinese label in the windows' font, which tells what the font alone costs.
// On X11, a private Xvfb that keeps its state between runs (-noreset, and the benchmark's own
// connection stays open on it): the moment the X server maps the dialog, read on that connection,
// and the first frame. On the offscreen platform: the first frame. Each platform once with a
// session bus that answers (a private dbus-daemon, as a desktop runs one) and once with none,
// which fails at once. The programs take turns run after run, so drift touches all alike, and each
// run is set against the minimal dialog's run beside it: the ratios are the medians of those
// paired ratios. Every probe leaves its program alone for the same while after the first frame
// before it ends, so that the peak memory counts what a program does while its dialog waits.
//   startup_bench [RUNS]    RUNS of each program in each setting, 30 by default
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "map_watch.h"
#include "session_bus.h"
#include "xvfb_display.h"

namespace {

constexpr int TimeoutMilliseconds = 30'000;
constexpr double TimeGoal = 1.15;
constexpr double MemoryGoal = 1.1;
// An address no bus can answer on: the path's folder cannot exist.
constexpr const char* AbsentBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/bus";

// What one run of a probe showed, in nanoseconds after the spawn.
struct Run {
    std::optional<std::int64_t> mapped;
    // The moments the probe printed, "frame" last.
    std::map<std::string, std::int64_t> moments;
    std::int64_t peakKibibytes = 0;
};

struct Program {
    const char* name;
    std::vector<std::string> command;
    std::vector<Run> runs;
};

Run RunOnce(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            MapWatch* watch) {
    const std::string& program = command.front();
    ChildProcess child({command, environment, {}});
    Run run;
    if (watch != nullptr) {
        const std::optional<std::int64_t> mapped =
            watch->NextMapBy(child.Pid(), TimeoutMilliseconds);
        if (!mapped) {
            throw std::runtime_error(program + " did not map its dialog");
        }
        run.mapped = *mapped - child.SpawnedAt();
    }
    while (!run.moments.contains("frame")) {
        const std::optional<std::string> line = child.ReadLine(TimeoutMilliseconds);
        if (!line) {
            throw std::runtime_error(program + " did not paint its dialog");
        }
        const std::size_t space = line->find(' ');
        run.moments[line->substr(0, space)] =
            std::stoll(line->substr(space + 1)) - child.SpawnedAt();
    }
    const ChildProcess::Ended ended = child.Wait(TimeoutMilliseconds);
    if (!EndedWell(ended)) {
        throw std::runtime_error(program + " did not end well");
    }
    run.peakKibibytes = ended.usage.ru_maxrss;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

using Figure = double (*)(const Run&);

double MapFigure(const Run& run) {
    return double(*run.mapped);
}
double FrameFigure(const Run& run) {
    return double(run.moments.at("frame"));
}
double MemoryFigure(const Run& run) {
    return double(run.peakKibibytes);
}

double MedianOf(const Program& program, Figure figure) {
    std::vector<double> values;
    for (const Run& run : program.runs) {
        values.push_back(figure(run));
    }
    return Median(values);
}

// The median of the program's figure over the floor's in the same round.
double PairedRatio(const Program& program, const Program& floor, Figure figure) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < program.runs.size(); ++round) {
        ratios.push_back(figure(program.runs[round]) / figure(floor.runs[round]));
    }
    return Median(ratios);
}

void PrintTable(const char* setting, bool mapped, const std::vector<Program>& programs) {
    const Program& floor = programs.front();
    std::printf("\nstart-up, %s, %zu runs each (medians; x dlg: paired with the minimal dialog)\n",
                setting, floor.runs.size());
    std::printf("%-26s", "");
    if (mapped) {
        std::printf(" %9s %7s", "map ms", "x dlg");
    }
    std::printf(" %9s %7s %9s %7s\n", "frame ms", "x dlg", "peak MiB", "x dlg");
    for (const Program& program : programs) {
        std::printf("%-26s", program.name);
        if (mapped) {
            std::printf(" %9.2f %7.3f", MedianOf(program, MapFigure) / 1e6,
                        PairedRatio(program, floor, MapFigure));
        }
        std::printf(" %9.2f %7.3f %9.1f %7.3f\n", MedianOf(program, FrameFigure) / 1e6,
                    PairedRatio(program, floor, FrameFigure),
                    MedianOf(program, MemoryFigure) / 1024,
                    PairedRatio(program, floor, MemoryFigure));
    }
    const Program& start = programs.back();
    const double time = PairedRatio(start, floor, mapped ? MapFigure : FrameFigure);
    const double memory = PairedRatio(start, floor, MemoryFigure);
    std::printf("goal: %s <= %.2f x dialog: %s (%.3f); peak memory <= %.2f x dialog: %s (%.3f)\n",
                mapped ? "map" : "first frame", TimeGoal, time <= TimeGoal ? "met" : "MISSED", time,
                MemoryGoal, memory <= MemoryGoal ? "met" : "MISSED", memory);
    // Where the time goes, as the probes saw it: the medians of the moments they print, and of
    // the map, in the order they come.
    for (const Program* program : {&floor, &start}) {
        std::printf("%s, ms after exec:", program == &start ? "program start" : "minimal dialog");
        std::vector<std::pair<double, std::string>> moments;
        for (const auto& [moment, at] : program->runs.front().moments) {
            std::vector<double> values;
            for (const Run& run : program->runs) {
                values.push_back(double(run.moments.at(moment)));
            }
            moments.emplace_back(Median(values), moment);
        }
        if (mapped) {
            moments.emplace_back(MedianOf(*program, MapFigure), "mapped");
        }
        std::sort(moments.begin(), moments.end());
        for (std::size_t index = 0; index < moments.size(); ++index) {
            std::printf(" %s %.2f%s", moments[index].second.c_str(), moments[index].first / 1e6,
                        index + 1 < moments.size() ? "," : "\n");
        }
    }
}

void Compare(const char* setting, const std::vector<std::string>& environment, MapWatch* watch,
             int runs) {
    const std::string folder = OwnFolder();
    std::vector<Program> programs = {
        {"minimal dialog (floor)", {folder + "/minimal_dialog_probe"}, {}},
        {"  with a Chinese label", {folder + "/minimal_dialog_probe", "chinese"}, {}},
        {"program start", {folder + "/program_start_probe"}, {}},
    };
    // The first runs fill the system's caches; they are not counted.
    for (const Program& program : programs) {
        RunOnce(program.command, environment, watch);
    }
    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {
            program.runs.push_back(RunOnce(program.command, environment, watch));
        }
    }
    PrintTable(setting, watch != nullptr, programs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [RUNS]\n", argv[0]);
        return 2;
    }
    try {
        const SessionBus bus;
        const std::string answering = "DBUS_SESSION_BUS_ADDRESS=" + bus.Address();
        Compare("offscreen, session bus answering", {"QT_QPA_PLATFORM=offscreen", answering},
                nullptr, runs);
        Compare("offscreen, no session bus", {"QT_QPA_PLATFORM=offscreen", AbsentBus}, nullptr,
                runs);
        XvfbDisplay::Options options;
        options.noReset = true;
        const XvfbDisplay display(options);
        MapWatch watch(display.Name());
        const std::vector<std::string> x11 = {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY",
                                              "DISPLAY=" + display.Name()};
        std::vector<std::string> withBus = x11;
        withBus.push_back(answering);
        Compare("X11 (Xvfb -noreset), session bus answering", withBus, &watch, runs);
        std::vector<std::string> withoutBus = x11;
        withoutBus.push_back(AbsentBus);
        Compare("X11 (Xvfb -noreset), no session bus", withoutBus, &watch, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
