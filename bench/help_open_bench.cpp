// SPDX-License-Identifier: MIT
// help_open_bench: what opening a help document costs the viewer, in-process and offscreen, on
// the documents the build stages beside it. The pay table opened again while it shows, after
// the game's help, and for the first time in a new viewer; and the heap the viewer keeps per
// open over 50 opens, alternating the two documents.
//
//   help_open_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

#include "help/help_documents.h"
#include "help_viewer/help_viewer.h"
#include "platform/document_locator.h"

namespace {

using namespace zelvora;

std::unique_ptr<HelpViewer> newViewer()
{
    return std::make_unique<HelpViewer>(DocumentLocator(DocumentLocator::defaultDirectories()));
}

bool show(HelpViewer& viewer, const char* document)
{
    const bool shown = viewer.showContents(QLatin1String(document));
    QCoreApplication::processEvents();
    return shown;
}

void payTableAgain(benchmark::State& bench)
{
    const auto viewer = newViewer();
    if (!show(*viewer, PayScheduleDocument))
        bench.SkipWithError("Payout.hlp cannot be shown");
    for (auto _ : bench)
        benchmark::DoNotOptimize(show(*viewer, PayScheduleDocument));
}

void payTableAfterHelp(benchmark::State& bench)
{
    const auto viewer = newViewer();
    show(*viewer, PayScheduleDocument);
    for (auto _ : bench) {
        bench.PauseTiming();
        show(*viewer, GameHelpDocument);
        bench.ResumeTiming();
        benchmark::DoNotOptimize(show(*viewer, PayScheduleDocument));
    }
}

void helpAfterPayTable(benchmark::State& bench)
{
    const auto viewer = newViewer();
    show(*viewer, GameHelpDocument);
    for (auto _ : bench) {
        bench.PauseTiming();
        show(*viewer, PayScheduleDocument);
        bench.ResumeTiming();
        benchmark::DoNotOptimize(show(*viewer, GameHelpDocument));
    }
}

void payTableInANewViewer(benchmark::State& bench)
{
    for (auto _ : bench) {
        bench.PauseTiming();
        auto viewer = newViewer();
        bench.ResumeTiming();
        benchmark::DoNotOptimize(show(*viewer, PayScheduleDocument));
        bench.PauseTiming();
        viewer.reset();
        bench.ResumeTiming();
    }
}

// Heap in use after a few opens, and after 50 more: what each open leaves behind. Argument 0
// opens the pay table again and again, 1 alternates it with the game's help.
void heapPerOpen(benchmark::State& bench)
{
    constexpr int Opens = 50;
    const bool alternate = bench.range(0) == 1;
    const auto document = [alternate](int i) {
        return alternate && i % 2 ? GameHelpDocument : PayScheduleDocument;
    };
    double perOpen = 0;
    for (auto _ : bench) {
        const auto viewer = newViewer();
        for (int i = 0; i < 4; ++i)
            show(*viewer, document(i));
        const auto before = mallinfo2().uordblks;
        for (int i = 0; i < Opens; ++i)
            show(*viewer, document(i));
        const auto after = mallinfo2().uordblks;
        perOpen = (static_cast<double>(after) - static_cast<double>(before)) / Opens;
    }
    bench.counters["heap_bytes_per_open"] = perOpen;
}

BENCHMARK(payTableAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(payTableAfterHelp)->Unit(benchmark::kMillisecond);
BENCHMARK(helpAfterPayTable)->Unit(benchmark::kMillisecond);
BENCHMARK(payTableInANewViewer)->Unit(benchmark::kMillisecond);
BENCHMARK(heapPerOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
