#pragma once
// The end of a benchmark program's main that registers its benchmarks
// itself: Google Benchmark reads its own options, then runs them.

#include <benchmark/benchmark.h>

namespace bench {

inline int RunRegisteredBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
