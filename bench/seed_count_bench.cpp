// SPDX-License-Identifier: MIT
// seed_count_bench: what the pay schedule's count of every draw of the day costs. Seeds per
// second through the game's own DrawDeck on 1, 2 and all cores; day_s is the whole day's count
// at that rate.
//
//   seed_count_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tools/payout/draw_figures.h"
#include "tools/payout/seed_count.h"

namespace {

using namespace zelvora;

// A slice of the day large enough to keep every thread busy for a while.
constexpr std::uint32_t Slice = 4'000'000;

void seedCount(benchmark::State& bench)
{
    const int threads = static_cast<int>(bench.range(0));
    const auto cards = DrawFigures::cardsOf(NumberChances::fromExchanges());
    std::uint32_t first = 0;
    for (auto _ : bench) {
        const auto result = SeedCount::count(first, first + Slice, cards, threads, {});
        benchmark::DoNotOptimize(result.drawn[21]);
        first = (first + Slice) % (ClockSeeds - Slice);
    }
    bench.SetItemsProcessed(bench.iterations() * Slice);
    // The whole day's count at this rate, in seconds.
    bench.counters["day_s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * Slice / ClockSeeds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void threadCounts(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    b->Arg(1)->Arg(2);
    if (all > 2)
        b->Arg(all);
    // The machine is shared: of repeated runs the fastest is the least disturbed.
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(seedCount)->Apply(threadCounts);

}  // namespace

BENCHMARK_MAIN();
