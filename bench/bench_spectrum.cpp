// The spectrum workload through the core alone, side by side in one process: one unit-mass
// oscillator per period with K = c²/T², on a synthetic record made here.
//
//   Extended       the extended-precision solvers, one period after the other (the reference)
//   ScalarDouble   the exact method as a plain double loop, one period at a time, one thread:
//                  the way compiled spectrum routines usually do it
//   Engine/1       the sweep engine in an arena of one thread;  Engine/0: of all cores
//   SweepSpectrum  the workspace sweep the spectrum command runs (response_spectrum on all
//                  cores plus the last period's extended run, which leaves th_data)
//
// Grids and stiffnesses come from the pipeline (linear_periods, unit_oscillator).
//
//   build/bench/spectrum_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <random>

#include "coefficients.h"
#include "pipeline.h"
#include "simd_targets.h"
#include "spectrum.h"
#include "sweep_engine.h"

namespace {

using namespace vannoque;

// An enveloped random acceleration of about 0.3 g, seeded, so every run sees the same record.
Workspace synthetic_workspace(int steps, double dt) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> samples(static_cast<std::size_t>(steps) + 1);
    double smooth = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        samples[i] = 2940.0 * 2.5 * smooth * envelope;
    }
    Workspace ws;
    install_record(ws, samples);
    return ws;
}

struct Sweep {
    double t_start, t_end, dT;
    int steps;
    double dt;
};
constexpr Sweep kDefault{0.05, 6.00, 0.05, 2000, 0.02};  // the window's defaults: 120 periods
constexpr Sweep kLarge{0.01, 10.00, 0.01, 8000, 0.005};  // 1000 periods

std::vector<double> periods_of(const Sweep& s) {
    return linear_periods(s.t_start, s.t_end, s.dT);
}

void label(benchmark::State& state, const Sweep& s) {
    state.counters["periods"] = static_cast<double>(periods_of(s).size());
    state.counters["steps"] = s.steps;
}

void Extended(benchmark::State& state, Method method, Sweep s) {
    Workspace ws = synthetic_workspace(s.steps, s.dt);
    const std::vector<double> periods = periods_of(s);
    for (auto _ : state) {
        for (const double T : periods) {
            double ALPHA = 0, KDISP = 0;
            run_solver(method, ws, unit_oscillator(T).stiffness, 1.0, s.dt, 0.05, 1.0, s.steps,
                       ALPHA, KDISP);
            benchmark::DoNotOptimize(ALPHA);
        }
    }
    label(state, s);
}

// The exact method's recurrence in plain double, one period at a time, with the same
// coefficients (kept, as the engine keeps them, so that both loops are compared step for step):
// what a compiled Fortran or C spectrum routine does, its peaks kept with an inline max.
void ScalarDouble(benchmark::State& state, Sweep s) {
    const Workspace ws = synthetic_workspace(s.steps, s.dt);
    const std::vector<double> periods = periods_of(s);
    std::vector<double> a(ws.wave_data.begin(), ws.wave_data.end());
    std::vector<double> sd(periods.size()), sv(periods.size()), sa(periods.size());
    for (auto _ : state) {
        for (std::size_t j = 0; j < periods.size(); ++j) {
            const NigamCoefficients k = unit_nigam_coefficients(periods[j], s.dt, 0.05).k;
            double x = 0, v = 0, px = 0, pv = 0, pa = 0;
            for (int i = 1; i <= s.steps; ++i) {
                const double x1 = k.A12 * v + k.A11 * x + k.B12 * a[i] + k.B11 * a[i - 1];
                const double v1 = k.A22 * v + k.A21 * x + k.B22 * a[i] + k.B21 * a[i - 1];
                const double acc = -2 * k.xw * v1 - k.w2 * x1;
                px = std::max(px, std::fabs(x1));
                pv = std::max(pv, std::fabs(v1));
                pa = std::max(pa, std::fabs(acc));
                x = x1;
                v = v1;
            }
            sd[j] = px;
            sv[j] = pv;
            sa[j] = pa / kGravity;
        }
        benchmark::DoNotOptimize(sd.data());
        benchmark::DoNotOptimize(sv.data());
        benchmark::DoNotOptimize(sa.data());
    }
    label(state, s);
}

void Engine(benchmark::State& state, Method method, Sweep s) {
    const Workspace ws = synthetic_workspace(s.steps, s.dt);
    const std::vector<double> periods = periods_of(s);
    const int threads = static_cast<int>(state.range(0));
    tbb::task_arena arena(threads == 0 ? tbb::task_arena::automatic : threads);
    for (auto _ : state) {
        arena.execute([&] {
            SweepPeaks p = sweep_peaks(method, periods, ws.wave_data, s.dt, 0.05, 1.0);
            benchmark::DoNotOptimize(p.alpha.data());
        });
    }
    label(state, s);
}

// The engine on one thread with AVX-512 turned off: the figure of an AVX2 machine on one that has
// AVX-512 too.
void EngineAvx2(benchmark::State& state, Sweep s) {
    if (!(hwy::SupportedTargets() & HWY_AVX2)) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    hwy::DisableTargets(HWY_AVX3 | HWY_AVX3_DL);
    Engine(state, Method::Nigam, s);
    hwy::DisableTargets(0);
}

// The step coefficients of 1000 periods, formed anew in extended precision (as every record
// formed them before they were kept) and taken from the store (as a batch's records after the
// first take them).
void Coefficients(benchmark::State& state) {
    const std::vector<double> periods = periods_of(kLarge);
    const bool kept = state.range(0) != 0;
    for (auto _ : state) {
        for (const double T : periods) {
            const NigamCoefficients k =
                kept ? unit_nigam_coefficients(T, kLarge.dt, 0.05).k
                     : nigam_coefficients(unit_oscillator(T).stiffness, 1.0, kLarge.dt, 0.05);
            benchmark::DoNotOptimize(k.B22);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(periods.size()));
}
BENCHMARK(Coefficients)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SweepSpectrum(benchmark::State& state, Method method, Sweep s) {
    Workspace ws = synthetic_workspace(s.steps, s.dt);
    const std::int32_t count = period_count(s.t_start, s.t_end, s.dT);
    for (auto _ : state) {
        Spectrum sp = sweep_spectrum(ws, method, s.t_start, s.dT, count, s.dt, 0.05, 1.0, s.steps);
        commit_spectrum(ws, count, std::move(sp));
        benchmark::DoNotOptimize(ws.spec_alpha.data());
    }
    label(state, s);
}

#define SWEEPS(NAME, SWEEP)                                                              \
    BENCHMARK_CAPTURE(Extended, NAME##_Duhamel, Method::Duhamel, SWEEP)                  \
        ->Unit(benchmark::kMillisecond);                                                 \
    BENCHMARK_CAPTURE(Extended, NAME##_Nigam, Method::Nigam, SWEEP)                      \
        ->Unit(benchmark::kMillisecond);                                                 \
    BENCHMARK_CAPTURE(ScalarDouble, NAME##_Nigam, SWEEP)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Engine, NAME##_Duhamel, Method::Duhamel, SWEEP)                    \
        ->Arg(1)                                                                         \
        ->Arg(0)                                                                         \
        ->Unit(benchmark::kMillisecond)                                                  \
        ->UseRealTime();                                                                 \
    BENCHMARK_CAPTURE(Engine, NAME##_Nigam, Method::Nigam, SWEEP)                        \
        ->Arg(1)                                                                         \
        ->Arg(0)                                                                         \
        ->Unit(benchmark::kMillisecond)                                                  \
        ->UseRealTime();                                                                 \
    BENCHMARK_CAPTURE(SweepSpectrum, NAME##_Duhamel, Method::Duhamel, SWEEP)             \
        ->Unit(benchmark::kMillisecond)                                                  \
        ->UseRealTime();                                                                 \
    BENCHMARK_CAPTURE(SweepSpectrum, NAME##_Nigam, Method::Nigam, SWEEP)                 \
        ->Unit(benchmark::kMillisecond)                                                  \
        ->UseRealTime()

SWEEPS(Default, kDefault);
SWEEPS(Large, kLarge);
BENCHMARK_CAPTURE(EngineAvx2, Large_Nigam, kLarge)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("simd_target", vannoque::simd_target_name());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
