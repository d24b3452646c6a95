// The spread of repeated runs: with --benchmark_repetitions the reports give the lowest and
// highest run beside Google Benchmark's mean, median and standard deviation.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchstats {

inline double lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

inline void spread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", lowest)->ComputeStatistics("max", highest);
}

}  // namespace benchstats
