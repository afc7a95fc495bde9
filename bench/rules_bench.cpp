// Speed of the five-in-a-row scan and the move decoder, each beside a floor measured in the same
// run: a plain read of 361 int32 values. Shared machines drift, so the ratio to the floor is the
// figure to compare between runs; the absolute time is printed beside it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/move_message.h"

namespace {

constexpr int CellCount = Board::Size * Board::Size;
constexpr const char* FloorName = "Floor_Read361Int32";

// Every cell filled, Black in four of every five cells along each of the four directions, so
// Black has no five but nearly every cell holds Black and tests all its lines in range, most of
// them matching for four cells before the fifth breaks them.
Board FullBoardWithoutBlackFive() {
    Board board;
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            board.SetCell(column, row, (column + 2 * row) % 5 == 0 ? White : Black);
        }
    }
    return board;
}

// 180 stones, Black and White in turn on random cells (fixed seed), skipping any Black stone that
// would complete a Black five.
Board HalfFullBoardWithoutBlackFive() {
    Board board;
    std::mt19937 random(20240611);
    int placed = 0;
    while (placed < CellCount / 2) {
        const int column = static_cast<int>(random() % Board::Size) + 1;
        const int row = static_cast<int>(random() % Board::Size) + 1;
        if (board.CellAt(column, row) != Empty) {
            continue;
        }
        const CellValue color = placed % 2 == 0 ? Black : White;
        board.SetCell(column, row, color);
        if (color == Black && board.HasFive(Black)) {
            board.SetCell(column, row, Empty);
            continue;
        }
        ++placed;
    }
    return board;
}

void HasFiveOn(benchmark::State& state, const Board& board) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.HasFive(Black));
    }
}

void HasFive_EmptyBoard(benchmark::State& state) {
    HasFiveOn(state, Board{});
}

void HasFive_HalfFullBoard(benchmark::State& state) {
    HasFiveOn(state, HalfFullBoardWithoutBlackFive());
}

void HasFive_FullBoard(benchmark::State& state) {
    HasFiveOn(state, FullBoardWithoutBlackFive());
}

void DecodeMove_Valid(benchmark::State& state) {
    std::string_view text = "0312";
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(DecodeMove(text));
    }
}

void Floor_Read361Int32(benchmark::State& state) {
    std::array<std::int32_t, CellCount> values{};
    for (int i = 0; i < CellCount; ++i) {
        values[i] = i % 3 - 1;
    }
    for (auto _ : state) {
        for (const std::int32_t value : values) {
            benchmark::DoNotOptimize(value);
        }
    }
}

BENCHMARK(Floor_Read361Int32);
BENCHMARK(HasFive_EmptyBoard);
BENCHMARK(HasFive_HalfFullBoard);
BENCHMARK(HasFive_FullBoard);
BENCHMARK(DecodeMove_Valid);

// The console report as usual, keeping each plain run's time per iteration for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        std::string name;
        double nanoseconds;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                figures_.push_back(
                    {run.benchmark_name(), run.GetAdjustedRealTime() * 1e9 /
                                               benchmark::GetTimeUnitMultiplier(run.time_unit)});
            }
        }
    }

    void PrintRatios() const {
        double floor = 0;
        for (const Figure& figure : figures_) {
            if (figure.name == FloorName) {
                floor = figure.nanoseconds;
            }
        }
        std::printf("\n%-28s %12s %12s\n", "per call", "ns", "x floor");
        for (const Figure& figure : figures_) {
            if (floor > 0) {
                std::printf("%-28s %12.2f %12.2f\n", figure.name.c_str(), figure.nanoseconds,
                            figure.nanoseconds / floor);
            } else {
                std::printf("%-28s %12.2f %12s\n", figure.name.c_str(), figure.nanoseconds, "-");
            }
        }
    }

private:
    std::vector<Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
