#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The median and the 99th percentile (nearest rank) of a set of durations in nanoseconds.
struct LatencySummary {
    std::size_t count = 0;
    double median = 0;
    double p99 = 0;
};

// An empty set gives a count of 0 and zero figures.
LatencySummary Summarize(std::vector<std::int64_t> samples);
