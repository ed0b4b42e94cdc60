// The field's measures through the core alone, side by side in one process, on synthetic
// records made here (two horizontal components of 8000 steps at dt = 0.005 s):
//
//   Rotd/1        RotD00/50/100 of the pair over 100 log-spaced periods (0.01 … 10 s) × 180
//                 angles at 5 % damping, the RotD sweep on one thread
//   RotdScalar    the same numbers by the plain way, one thread: each period's two displacement
//                 histories in full, then every angle over every step
//   Measures      every intensity measure of one component (its 400-period 5 % spectrum, the
//                 integrals, the Fourier spectrum for Tm)
//   MeasureSpectrum  the 400-period 5 % spectrum of the measures through the pipeline
//                 (response_spectrum, every peak), the way the measures formed it before
//                 their displacement-only kernel; one thread
//   Fourier       the Fourier amplitude spectrum and its Konno–Ohmachi smoothing
//   FourierOnly   the Fourier amplitude spectrum alone
//   Smoothing     the Konno–Ohmachi smoothing alone (4000 frequencies)
//   BandPass      the 0.1–25 Hz band-pass with its 60 s pads
//   Baseline      the least-squares polynomial of order 6 removed
//
//   build/bench/measures_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "coefficients.h"
#include "fourier.h"
#include "measures.h"
#include "pipeline.h"
#include "processing.h"
#include "rotd.h"

namespace {

using namespace vannoque;

constexpr int kSteps = 8000;
constexpr double kDt = 0.005;

// An enveloped random acceleration of about 0.3 g, seeded, so every run sees the same record.
std::vector<double> synthetic_component(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> samples(static_cast<std::size_t>(kSteps) + 1);
    double smooth = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = i * kDt;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        samples[i] = 2940.0 * 2.5 * smooth * envelope;
    }
    return samples;
}

std::vector<double> rotd_periods() {
    std::vector<double> periods(100);
    for (int i = 0; i < 100; ++i) periods[i] = 0.01 * std::pow(1000.0, i / 99.0);
    return periods;
}

void Rotd(benchmark::State& state) {
    const std::vector<double> a1 = synthetic_component(1), a2 = synthetic_component(2);
    const std::vector<double> periods = rotd_periods();
    tbb::task_arena arena(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        arena.execute([&] {
            std::vector<RotdRow> rows = rotd_spectrum(a1, a2, kDt, periods, 0.05);
            benchmark::DoNotOptimize(rows.data());
        });
    }
}
BENCHMARK(Rotd)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void RotdScalar(benchmark::State& state) {
    const std::vector<double> a1 = synthetic_component(1), a2 = synthetic_component(2);
    const std::vector<double> periods = rotd_periods();
    std::vector<double> u1(kSteps + 1), u2(kSteps + 1), peaks(180), rotd50(periods.size());
    for (auto _ : state) {
        for (std::size_t j = 0; j < periods.size(); ++j) {
            const double K = unit_oscillator(periods[j]).stiffness;
            const NigamCoefficients k = nigam_coefficients(K, 1.0, kDt, 0.05);
            double x1 = 0, v1 = 0, x2 = 0, v2 = 0;
            u1[0] = u2[0] = 0;
            for (int i = 1; i <= kSteps; ++i) {
                const double y1 = k.A12 * v1 + k.A11 * x1 + k.B12 * a1[i] + k.B11 * a1[i - 1];
                v1 = k.A22 * v1 + k.A21 * x1 + k.B22 * a1[i] + k.B21 * a1[i - 1];
                const double y2 = k.A12 * v2 + k.A11 * x2 + k.B12 * a2[i] + k.B11 * a2[i - 1];
                v2 = k.A22 * v2 + k.A21 * x2 + k.B22 * a2[i] + k.B21 * a2[i - 1];
                u1[i] = x1 = y1;
                u2[i] = x2 = y2;
            }
            for (int a = 0; a < 180; ++a) {
                const double c = std::cos(a * std::numbers::pi / 180);
                const double s = std::sin(a * std::numbers::pi / 180);
                double peak = 0;
                for (int i = 0; i <= kSteps; ++i)
                    peak = std::max(peak, std::fabs(u1[i] * c + u2[i] * s));
                peaks[a] = peak * K / kStandardGravity;
            }
            std::nth_element(peaks.begin(), peaks.begin() + 90, peaks.end());
            const double upper = peaks[90];
            rotd50[j] = (*std::max_element(peaks.begin(), peaks.begin() + 90) + upper) / 2;
        }
        benchmark::DoNotOptimize(rotd50.data());
    }
}
BENCHMARK(RotdScalar)->Unit(benchmark::kMillisecond)->UseRealTime();

void Measures(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    tbb::task_arena arena(1);
    for (auto _ : state) {
        arena.execute([&] {
            IntensityMeasures m = intensity_measures(a, kDt);
            benchmark::DoNotOptimize(m);
        });
    }
}
BENCHMARK(Measures)->Unit(benchmark::kMillisecond)->UseRealTime();

void MeasureSpectrum(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    tbb::task_arena arena(1);
    for (auto _ : state) {
        arena.execute([&] {
            std::vector<SpectrumRow> rows =
                response_spectrum(a, kDt, {measure_periods(), {kMeasureDamping}});
            benchmark::DoNotOptimize(rows.data());
        });
    }
}
BENCHMARK(MeasureSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();

void FourierOnly(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    for (auto _ : state) {
        const FourierSpectrum s = fourier_amplitude_spectrum(a, kDt);
        benchmark::DoNotOptimize(s.amplitude.data());
    }
}
BENCHMARK(FourierOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void Smoothing(benchmark::State& state) {
    const FourierSpectrum s = fourier_amplitude_spectrum(synthetic_component(1), kDt);
    for (auto _ : state) {
        std::vector<double> smooth = konno_ohmachi(s.frequency, s.amplitude);
        benchmark::DoNotOptimize(smooth.data());
    }
}
BENCHMARK(Smoothing)->Unit(benchmark::kMillisecond)->UseRealTime();

void Fourier(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    for (auto _ : state) {
        const FourierSpectrum s = fourier_amplitude_spectrum(a, kDt);
        std::vector<double> smooth = konno_ohmachi(s.frequency, s.amplitude);
        benchmark::DoNotOptimize(smooth.data());
    }
}
BENCHMARK(Fourier)->Unit(benchmark::kMillisecond)->UseRealTime();

void BandPass(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    for (auto _ : state) {
        ProcessedRecord f = band_pass(a, kDt, {0.1, 25});
        benchmark::DoNotOptimize(f.samples.data());
    }
}
BENCHMARK(BandPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void Baseline(benchmark::State& state) {
    const std::vector<double> a = synthetic_component(1);
    for (auto _ : state) {
        std::vector<double> f = remove_baseline(a, 6);
        benchmark::DoNotOptimize(f.data());
    }
}
BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
