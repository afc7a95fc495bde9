// Start-up: from exec to the first paint of the start-up dialog, and the peak resident memory,
// of the program's own start (program_start_probe) beside a minimal Qt Widgets program that
// shows one small dialog (minimal_dialog_probe), on the offscreen platform and under a private
// Xvfb. The two programs take turns run after run, so drift touches both alike.
//   startup_bench [RUNS]    RUNS of each program on each platform, 30 by default
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "latency_summary.h"
#include "xvfb_display.h"

namespace {

constexpr int TimeoutMilliseconds = 30'000;
constexpr double TimeGoal = 1.3;
constexpr double MemoryGoal = 1.25;

struct Figures {
    std::vector<std::int64_t> nanoseconds;
    std::vector<std::int64_t> peakKibibytes;
};

// One run: the time from just before the spawn to the first paint the program reports.
void RunOnce(const std::string& program, const std::vector<std::string>& environment,
             Figures& figures) {
    ChildProcess child({{program}, environment, {}});
    const std::optional<std::string> paintedAt = child.ReadLine(TimeoutMilliseconds);
    const ChildProcess::Ended ended = child.Wait(TimeoutMilliseconds);
    if (!paintedAt || !EndedWell(ended)) {
        throw std::runtime_error(program + " did not paint its dialog and end");
    }
    figures.nanoseconds.push_back(std::stoll(*paintedAt) - child.SpawnedAt());
    figures.peakKibibytes.push_back(ended.usage.ru_maxrss);
}

void PrintComparison(const char* platform, int runs, const Figures& dialog,
                     const Figures& program) {
    const LatencySummary dialogTime = Summarize(dialog.nanoseconds);
    const LatencySummary programTime = Summarize(program.nanoseconds);
    const LatencySummary dialogMemory = Summarize(dialog.peakKibibytes);
    const LatencySummary programMemory = Summarize(program.peakKibibytes);
    std::printf("\nstart-up, %s, %d runs each (medians)\n", platform, runs);
    std::printf("%-16s %14s %10s %18s %10s\n", "", "to paint ms", "x dialog", "peak RSS MiB",
                "x dialog");
    std::printf("%-16s %14.2f %10.2f %18.1f %10.2f\n", "minimal dialog", dialogTime.median / 1e6,
                1.0, dialogMemory.median / 1024, 1.0);
    const double timeRatio = programTime.median / dialogTime.median;
    const double memoryRatio = programMemory.median / dialogMemory.median;
    std::printf("%-16s %14.2f %10.2f %18.1f %10.2f\n", "program start", programTime.median / 1e6,
                timeRatio, programMemory.median / 1024, memoryRatio);
    std::printf("goal: time <= %.2f x dialog: %s; peak memory <= %.2f x dialog: %s\n", TimeGoal,
                timeRatio <= TimeGoal ? "met" : "MISSED", MemoryGoal,
                memoryRatio <= MemoryGoal ? "met" : "MISSED");
}

void Compare(const char* platform, const std::vector<std::string>& environment, int runs) {
    const std::string folder = OwnFolder();
    const std::string dialogProgram = folder + "/minimal_dialog_probe";
    const std::string startProgram = folder + "/program_start_probe";
    Figures dialog;
    Figures program;
    Figures warmUp;  // the first runs fill the system's caches; they are not counted
    RunOnce(dialogProgram, environment, warmUp);
    RunOnce(startProgram, environment, warmUp);
    for (int run = 0; run < runs; ++run) {
        RunOnce(dialogProgram, environment, dialog);
        RunOnce(startProgram, environment, program);
    }
    PrintComparison(platform, runs, dialog, program);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [RUNS]\n", argv[0]);
        return 2;
    }
    try {
        Compare("offscreen", {"QT_QPA_PLATFORM=offscreen"}, runs);
        XvfbDisplay display;
        Compare("Xvfb", {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY=" + display.Name()}, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
