#include "latency_summary.h"

#include <algorithm>
#include <cmath>

LatencySummary Summarize(std::vector<std::int64_t> samples) {
    LatencySummary summary;
    summary.count = samples.size();
    if (samples.empty()) {
        return summary;
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    summary.median = n % 2 == 1 ? double(samples[n / 2])
                                : (double(samples[n / 2 - 1]) + double(samples[n / 2])) / 2;
    const auto rank = std::size_t(std::ceil(0.99 * double(n)));
    summary.p99 = double(samples[std::max<std::size_t>(rank, 1) - 1]);
    return summary;
}
