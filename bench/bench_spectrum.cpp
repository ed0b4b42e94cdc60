// The spectrum workload through the core alone: one unit-mass run per period with
// K = c²/T², as the spectrum command does, on a synthetic record made here.
//   build/bench/spectrum_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "spectrum.h"

namespace {

using namespace vannoque;

// An enveloped random acceleration of about 0.3 g, seeded, so every run sees the same record.
Workspace synthetic_workspace(int steps, double dt) {
    Workspace ws;
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    ws.wave_data.resize(static_cast<std::size_t>(steps) + 1);
    double smooth = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        ws.wave_data[i] = 2940.0 * 2.5 * smooth * envelope;
    }
    ws.wave_count = steps;
    return ws;
}

void sweep(benchmark::State& state, Method method, double t_start, double t_end, double dT,
           int steps, double dt) {
    Workspace ws = synthetic_workspace(steps, dt);
    const std::int32_t count = period_count(t_start, t_end, dT);
    for (auto _ : state) {
        Spectrum s = sweep_spectrum(ws, method, t_start, dT, count, dt, 0.05, 1.0, steps);
        commit_spectrum(ws, count, std::move(s));
        benchmark::DoNotOptimize(ws.spec_alpha.data());
    }
    state.counters["periods"] = count + 1;
    state.counters["steps"] = steps;
}

void DefaultSweep_Duhamel(benchmark::State& s) {
    sweep(s, Method::Duhamel, 0.05, 6.00, 0.05, 2000, 0.02);
}
void DefaultSweep_Nigam(benchmark::State& s) {
    sweep(s, Method::Nigam, 0.05, 6.00, 0.05, 2000, 0.02);
}
void LargeSweep_Duhamel(benchmark::State& s) {
    sweep(s, Method::Duhamel, 0.01, 10.00, 0.01, 8000, 0.005);
}
void LargeSweep_Nigam(benchmark::State& s) {
    sweep(s, Method::Nigam, 0.01, 10.00, 0.01, 8000, 0.005);
}

BENCHMARK(DefaultSweep_Duhamel)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultSweep_Nigam)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeSweep_Duhamel)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeSweep_Nigam)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
