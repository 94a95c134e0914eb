// SPDX-License-Identifier: MIT
// rules_bench: throughput of the rules. A whole draw (charge, shuffle, drawn numbers, settle on
// three full cards) against the shuffle alone and against the floor of any draw: 80 bare steps
// of the generator.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/draw_deck.h"
#include "game/game_state.h"
#include "game/pay_table.h"

namespace {

using namespace zelvora;

// Reaches the raw generator step.
class Generator : public RandomSource {
public:
    using RandomSource::next32;
};

// Seeds run through the whole day, as the clock would give them.
std::uint32_t nextSeed(std::uint32_t seed)
{
    return seed + 1 == 86'400'000u ? 0 : seed + 1;
}

// 7 numbers on Game 1 and 8 on Game 2: Game 3 holds all 15, and all three games are in play.
GameState threeFullCards()
{
    GameState state;
    for (const int n : {3, 11, 19, 27, 35, 43, 51})
        state.pickNumber(n);
    state.selectGame(2);
    for (const int n : {59, 67, 75, 6, 14, 22, 30, 38})
        state.pickNumber(n);
    state.lockBoard();
    return state;
}

void wholeDraw(benchmark::State& bench)
{
    GameState game = threeFullCards();
    DrawDeck deck;
    std::uint32_t seed = 0;
    std::int64_t won = 0;
    for (auto _ : bench) {
        game.chargeDraw(10);
        deck.shuffle(seed);
        const DrawResult result = game.settleDraw(deck.drawnNumbers(), 10);
        won += result.totalWin;
        benchmark::DoNotOptimize(result);
        seed = nextSeed(seed);
        // Keep the stake away from its bounds so every iteration does the same work.
        if ((seed & 0xffff) == 0)
            game.resetStake();
    }
    benchmark::DoNotOptimize(won);
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(wholeDraw);

void shuffleOnly(benchmark::State& bench)
{
    DrawDeck deck;
    std::uint32_t seed = 0;
    for (auto _ : bench) {
        deck.shuffle(seed);
        benchmark::DoNotOptimize(deck.numberAt(1));
        seed = nextSeed(seed);
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(shuffleOnly);

void settleOnly(benchmark::State& bench)
{
    GameState game = threeFullCards();
    DrawDeck deck;
    deck.shuffle(49'530'250u);
    const DrawDeck::Drawn drawn = deck.drawnNumbers();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(game.settleDraw(drawn, 10));
        game.resetStake();
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(settleOnly);

// The same 80 bounded draws that a shuffle makes, through the virtual interface.
void eightyBoundedDraws(benchmark::State& bench)
{
    RandomSource source;
    source.reseed(1);
    for (auto _ : bench) {
        int sum = 0;
        for (int k = 0; k < 80; ++k)
            sum += source.nextBelow(79);
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(eightyBoundedDraws);

// The limit: 80 bare PCG32 steps, nothing else.
void eightyGeneratorSteps(benchmark::State& bench)
{
    Generator generator;
    generator.reseed(1);
    for (auto _ : bench) {
        std::uint32_t x = 0;
        for (int k = 0; k < 80; ++k)
            x ^= generator.next32();
        benchmark::DoNotOptimize(x);
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(eightyGeneratorSteps);

// The same 80 steps with the PCG32 step written inline here: what the hardware allows once the
// call into the library is gone (the multiply-add chain of the state is the whole cost).
void eightyInlineSteps(benchmark::State& bench)
{
    std::uint64_t state = 0x853c49e6748fea9bULL;
    constexpr std::uint64_t increment = (0xda3e39cb94b95bdbULL << 1u) | 1u;
    for (auto _ : bench) {
        std::uint32_t x = 0;
        for (int k = 0; k < 80; ++k) {
            const std::uint64_t old = state;
            state = old * 6364136223846793005ULL + increment;
            const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
            const auto rot = static_cast<std::uint32_t>(old >> 59u);
            x ^= (shifted >> rot) | (shifted << ((32u - rot) & 31u));
        }
        benchmark::DoNotOptimize(x);
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(eightyInlineSteps);

}  // namespace

BENCHMARK_MAIN();
