// Start-up: from exec to the first paint of the start-up dialog, and the peak resident memory,
// of the program's own start (program_start_probe) beside a minimal Qt Widgets program that
// shows one small dialog (minimal_dialog_probe), on the offscreen platform and under a private
// Xvfb. A second floor, the same dialog with a Chinese label in the windows' face, tells what
// the face alone costs. The programs take turns run after run, so drift touches all alike.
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
void RunOnce(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             Figures& figures) {
    const std::string& program = command.front();
    ChildProcess child({command, environment, {}});
    const std::optional<std::string> paintedAt = child.ReadLine(TimeoutMilliseconds);
    const ChildProcess::Ended ended = child.Wait(TimeoutMilliseconds);
    if (!paintedAt || !EndedWell(ended)) {
        throw std::runtime_error(program + " did not paint its dialog and end");
    }
    figures.nanoseconds.push_back(std::stoll(*paintedAt) - child.SpawnedAt());
    figures.peakKibibytes.push_back(ended.usage.ru_maxrss);
}

void PrintRow(const char* name, const Figures& figures, const Figures& dialog,
              const Figures& chineseDialog) {
    const double time = Summarize(figures.nanoseconds).median;
    const double memory = Summarize(figures.peakKibibytes).median;
    std::printf("%-26s %10.2f %9.2f %9.2f %12.1f %9.2f %9.2f\n", name, time / 1e6,
                time / Summarize(dialog.nanoseconds).median,
                time / Summarize(chineseDialog.nanoseconds).median, memory / 1024,
                memory / Summarize(dialog.peakKibibytes).median,
                memory / Summarize(chineseDialog.peakKibibytes).median);
}

void PrintComparison(const char* platform, int runs, const Figures& dialog,
                     const Figures& chineseDialog, const Figures& program) {
    std::printf("\nstart-up, %s, %d runs each (medians; x dialog, x Chinese dialog)\n", platform,
                runs);
    std::printf("%-26s %10s %9s %9s %12s %9s %9s\n", "", "paint ms", "x dlg", "x zh dlg",
                "peak MiB", "x dlg", "x zh dlg");
    PrintRow("minimal dialog (floor)", dialog, dialog, chineseDialog);
    PrintRow("  with a Chinese label", chineseDialog, dialog, chineseDialog);
    PrintRow("program start", program, dialog, chineseDialog);
    const double timeRatio =
        Summarize(program.nanoseconds).median / Summarize(dialog.nanoseconds).median;
    const double memoryRatio =
        Summarize(program.peakKibibytes).median / Summarize(dialog.peakKibibytes).median;
    std::printf("goal: time <= %.2f x dialog: %s; peak memory <= %.2f x dialog: %s\n", TimeGoal,
                timeRatio <= TimeGoal ? "met" : "MISSED", MemoryGoal,
                memoryRatio <= MemoryGoal ? "met" : "MISSED");
}

void Compare(const char* platform, const std::vector<std::string>& environment, int runs) {
    const std::string folder = OwnFolder();
    const std::vector<std::string> dialogCommand = {folder + "/minimal_dialog_probe"};
    const std::vector<std::string> chineseDialogCommand = {folder + "/minimal_dialog_probe",
                                                           "chinese"};
    const std::vector<std::string> startCommand = {folder + "/program_start_probe"};
    Figures dialog;
    Figures chineseDialog;
    Figures program;
    Figures warmUp;  // the first runs fill the system's caches; they are not counted
    for (const auto* command : {&dialogCommand, &chineseDialogCommand, &startCommand}) {
        RunOnce(*command, environment, warmUp);
    }
    for (int run = 0; run < runs; ++run) {
        RunOnce(dialogCommand, environment, dialog);
        RunOnce(chineseDialogCommand, environment, chineseDialog);
        RunOnce(startCommand, environment, program);
    }
    PrintComparison(platform, runs, dialog, chineseDialog, program);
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
