// The Fourier amplitude spectrum against a sinusoid's closed form, the Konno–Ohmachi window
// against its formula worked directly, and the mean period against sinusoids of known weight.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "fourier.h"
#include "pipeline.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// A·sin(2π·f·t + phase) at t = i·dt, i = 0 … n − 1.
std::vector<double> sinusoid(int n, double dt, double f, double A, double phase = 0) {
    std::vector<double> r(n);
    for (int i = 0; i < n; ++i) r[i] = A * std::sin(2 * std::numbers::pi * f * i * dt + phase);
    return r;
}

// A sinusoid of a whole number m of cycles over the n samples falls on the DFT's frequency
// m/(n·dt), where |X_m| = A·n/2, so the spectrum there is A·duration/2 with duration n·dt, and
// every other frequency is zero up to rounding.
TEST(FourierSpectrum, ASinusoidPeaksAtItsFrequencyWithHalfItsAmplitudeTimesTheDuration) {
    struct Case {
        int n;
        double dt;
        int cycles;
        double amplitude, phase;
    };
    const Case cases[] = {
        {1000, 0.01, 37, 1500, 0},                   // even length
        {999, 0.005, 100, 2.5, 0.7},                 // odd length
        {4096, 0.02, 5, 1e4, std::numbers::pi / 2},  // a cosine
        {7993, 0.005, 2000, 300, 1},                 // prime length, near the Nyquist frequency
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const double duration = c.n * c.dt;
        const double f = c.cycles / duration;
        const FourierSpectrum s =
            fourier_amplitude_spectrum(sinusoid(c.n, c.dt, f, c.amplitude, c.phase), c.dt);
        ASSERT_EQ(s.frequency.size(), static_cast<std::size_t>(c.n / 2));
        EXPECT_NEAR(s.frequency.front(), 1 / duration, 1e-12 / duration);
        const std::size_t k = c.cycles - 1;  // the list starts at 1/duration
        EXPECT_NEAR(s.frequency[k], f, 1e-12 * f);
        const double peak = c.amplitude * duration / 2;
        EXPECT_NEAR(s.amplitude[k], peak, 1e-9 * peak);
        for (std::size_t j = 0; j < s.amplitude.size(); ++j)
            if (j != k) ASSERT_LE(s.amplitude[j], 1e-9 * peak) << s.frequency[j];
    }
}

double window(double f, double fc, double b) {
    if (f == fc) return 1;
    const double x = b * std::log10(f / fc);
    return std::pow(std::sin(x) / x, 4);
}

TEST(KonnoOhmachi, IsTheWeightedMeanOfTheFormulasWindow) {
    // Every pair within the cut (b·|log10(f/fc)| ≤ 4π, a ratio up to 2.06): the weights are the
    // formula's at each pair.
    const std::vector<double> f{1.0, 1.07, 1.3, 1.9};
    const std::vector<double> A{3, 5, 0.5, 7};
    const std::vector<double> got = konno_ohmachi(f, A);
    for (std::size_t j = 0; j < f.size(); ++j) {
        double weights = 0, sum = 0;
        for (std::size_t k = 0; k < f.size(); ++k) {
            weights += window(f[k], f[j], 40);
            sum += window(f[k], f[j], 40) * A[k];
        }
        EXPECT_NEAR(got[j], sum / weights, 1e-12 * (sum / weights)) << f[j];
    }
}

TEST(KonnoOhmachi, KeepsAConstantAndCutsTheWindowAtItsFourthZero) {
    std::vector<double> f, flat;
    for (int k = 1; k <= 2000; ++k) {
        f.push_back(k * 0.025);
        flat.push_back(4.5);
    }
    for (double v : konno_ohmachi(f, flat)) ASSERT_NEAR(v, 4.5, 1e-12);

    // A lone spike at 10 Hz: felt up to 10·10^(4π/40) = 20.6 Hz and from 10/20.6 Hz, not beyond.
    std::vector<double> spike(f.size(), 0.0);
    spike[399] = 1;  // 10 Hz
    const std::vector<double> s = konno_ohmachi(f, spike);
    const double reach = std::pow(10.0, 4 * std::numbers::pi / 40);
    for (std::size_t j = 0; j < f.size(); ++j) {
        SCOPED_TRACE(f[j]);
        const bool inside = f[j] * reach >= 10 * (1 + 1e-9) && f[j] <= 10 * reach * (1 - 1e-9);
        const bool outside = f[j] * reach < 10 * (1 - 1e-9) || f[j] > 10 * reach * (1 + 1e-9);
        if (outside) ASSERT_EQ(s[j], 0.0);
        if (inside && window(10, f[j], 40) > 0) ASSERT_GT(s[j], 0.0);
    }
    // At the spike itself: 1 over the window's weights within the cut.
    double weights = 0;
    for (double fk : f)
        if (fk * reach >= 10 * (1 - 1e-12) && fk <= 10 * reach * (1 + 1e-12))
            weights += window(fk, 10, 40);
    EXPECT_NEAR(s[399], 1 / weights, 1e-12 / weights);
}

// The smoothing worked directly in long double: every centre, every frequency within the cut,
// each weight from sinl and log10l of the frequency ratio.
std::vector<long double> brute_force_smoothing(const std::vector<double>& f,
                                               const std::vector<double>& A, long double b) {
    const long double cut = 4 * std::numbers::pi_v<long double>;
    std::vector<long double> smoothed(f.size());
    for (std::size_t j = 0; j < f.size(); ++j) {
        long double weights = 0, sum = 0;
        for (std::size_t k = 0; k < f.size(); ++k) {
            const long double x = b * std::log10((long double)f[k] / f[j]);
            if (std::fabs(x) > cut) continue;
            const long double w = k == j ? 1 : std::pow(std::sin(x) / x, 4);
            weights += w;
            sum += w * A[k];
        }
        smoothed[j] = sum / weights;
    }
    return smoothed;
}

// Each pair is weighed once for both of its centres and the sums run in SIMD lanes: nothing but
// the order of the additions differs from the formula, so every value agrees with the long
// double sums to a few hundred roundings.
TEST(KonnoOhmachi, AgreesWithTheFormulaSummedInLongDouble) {
    struct Case {
        const char* name;
        std::vector<double> f;
        double b;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.001, 0.05);
    std::vector<double> uneven{0.05};
    while (uneven.size() < 400) uneven.push_back(uneven.back() + step(rng));
    std::vector<double> fft_grid;  // a record of 800 samples at 0.01 s
    for (int k = 1; k <= 400; ++k) fft_grid.push_back(k / 8.0);
    const Case cases[] = {{"FFT grid, b = 40", fft_grid, 40},
                          {"FFT grid, b = 20", fft_grid, 20},
                          {"uneven steps, b = 40", uneven, 40}};
    std::uniform_real_distribution<double> amplitude(0.0, 500.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> A(c.f.size());
        for (double& a : A) a = amplitude(rng);
        const std::vector<double> got = konno_ohmachi(c.f, A, c.b);
        const std::vector<long double> want = brute_force_smoothing(c.f, A, c.b);
        for (std::size_t j = 0; j < c.f.size(); ++j)
            ASSERT_NEAR(got[j], want[j], 1e-12 * want[j]) << c.f[j] << " Hz";
    }
}

TEST(KonnoOhmachi, EveryInstructionSetGivesTheSameBits) {
    std::vector<double> f, A;
    for (int k = 1; k <= 1501; ++k) {
        f.push_back(k * 0.01);
        A.push_back(1 + std::fabs(std::sin(k * 0.37)) * 100 / (1 + k * 0.01));
    }
    const std::vector<double> want = konno_ohmachi(f, A);
    const auto targets = hwy::SupportedAndGeneratedTargets();
    for (const std::int64_t target : targets) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        EXPECT_EQ(konno_ohmachi(f, A), want);
    }
    hwy::SetSupportedTargetsForTest(0);
}

// The smoothing at centres of their own: log-spaced between the frequencies of an FFT grid, a
// centre on a frequency, and centres within a rounding of one (where the window's sine comes
// from its series) agree with the formula summed in long double.
TEST(KonnoOhmachi, AtCentresOfTheirOwnAgreesWithTheFormulaSummedInLongDouble) {
    std::vector<double> f, A;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> amplitude(0.0, 500.0);
    for (int k = 1; k <= 3000; ++k) {  // a record of 6000 samples at 0.005 s
        f.push_back(k / 30.0);
        A.push_back(amplitude(rng));
    }
    std::vector<double> centres = log_periods(0.1, 50, 200);
    const double on = f[299], near_below = std::nextafter(f[599], 0.0);
    for (const double extra : {on, near_below, f[899] * (1 + 1e-12), f[1199] * (1 + 3e-4)})
        centres.insert(std::upper_bound(centres.begin(), centres.end(), extra), extra);
    const std::vector<double> got = konno_ohmachi_at(f, A, centres);
    ASSERT_EQ(got.size(), centres.size());
    const long double cut = 4 * std::numbers::pi_v<long double>;
    for (std::size_t j = 0; j < centres.size(); ++j) {
        long double weights = 0, sum = 0;
        for (std::size_t k = 0; k < f.size(); ++k) {
            const long double x = 40 * std::log10((long double)f[k] / centres[j]);
            if (std::fabs(x) > cut) continue;
            const long double w = x == 0 ? 1 : std::pow(std::sin(x) / x, 4);
            weights += w;
            sum += w * A[k];
        }
        ASSERT_NEAR(got[j], sum / weights, 1e-12 * (sum / weights)) << centres[j] << " Hz";
    }
    // Every instruction set gives the same bits.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        EXPECT_EQ(konno_ohmachi_at(f, A, centres), got);
    }
    hwy::SetSupportedTargetsForTest(0);
}

// A record's smoothed spectrum keeps the centres within its own frequencies, the ends included;
// a cancelled control stops the smoothing.
TEST(KonnoOhmachi, SmoothedSpectrumKeepsTheCentresWithinTheSpectrumAndStopsWhenCancelled) {
    const std::vector<double> record = sinusoid(1000, 0.01, 2.0, 100);  // 0.1 … 50 Hz
    const FourierSpectrum s = fourier_amplitude_spectrum(record, 0.01);
    const std::vector<double> centres{0.05, 0.1, 0.3, 7, 50, 60};
    const SmoothedSpectrum sm = smoothed_spectrum(s, centres);
    EXPECT_EQ(sm.frequency, (std::vector<double>{0.1, 0.3, 7, 50}));
    EXPECT_EQ(sm.amplitude, konno_ohmachi_at(s.frequency, s.amplitude, sm.frequency));
    RunControl stop;
    stop.cancel = true;
    EXPECT_THROW(smoothed_spectrum(s, centres, kKonnoOhmachiB, &stop), Cancelled);
    EXPECT_THROW(konno_ohmachi_at(s.frequency, s.amplitude, centres, 40, &stop), Cancelled);
}

TEST(FourierFrequencies, LogGridsListsAndRefusals) {
    const std::vector<double> log = parse_fourier_frequencies(kFourierFrequencies);
    ASSERT_EQ(log.size(), 200u);
    EXPECT_EQ(log.front(), 0.1);
    EXPECT_EQ(log.back(), 50.0);
    EXPECT_NEAR(log[1] / log[0], std::pow(500.0, 1.0 / 199), 1e-12);
    EXPECT_EQ(parse_fourier_frequencies("0.5, 1,2"), (std::vector<double>{0.5, 1, 2}));
    EXPECT_EQ(parse_fourier_frequencies("log:1:1:1"), (std::vector<double>{1}));
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"log:0.1:50", "'log:0.1:50': write log:start:end:count"},
        {"log:0:50:10", "'log:0:50:10': the frequency '0' is not a positive number"},
        {"log:1:50:0", "'log:1:50:0': the count '0' is not a whole number above 0"},
        {"log:50:1:10", "'log:50:1:10': a log grid needs its start below its end"},
        {"1,x", "'1,x': 'x' is not a number"},
        {"2,1", "'2,1': the frequencies must increase; '1' does not"},
        {"1,-1", "'1,-1': the frequency '-1' is not a positive number"},
        {"", "'': '' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(thrown_message([&] { parse_fourier_frequencies(c.text); }), c.message);
    }
}

TEST(KonnoOhmachi, RefusesWhatItCannotSmooth) {
    struct Case {
        const char* name;
        std::vector<double> f, A;
        double b;
        const char* message;
    };
    const Case cases[] = {
        {"counts differ",
         {1, 2, 3},
         {1, 2},
         40,
         "The smoothing has 3 frequencies but 2 amplitudes"},
        {"0 Hz",
         {0, 1, 2},
         {1, 1, 1},
         40,
         "The smoothing's frequencies must be positive and increase; 0 Hz is 1 in the list"},
        {"repeated",
         {1, 2, 2},
         {1, 1, 1},
         40,
         "The smoothing's frequencies must be positive and increase; 2 Hz is 3 in the list"},
        {"b 0", {1, 2}, {1, 1}, 0, "The smoothing's bandwidth b 0 is not a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown_message([&] { konno_ohmachi(c.f, c.A, c.b); }), c.message);
    }
}

// Two sinusoids on DFT frequencies f1, f2 in the band and one at 30 Hz outside it: Fourier
// amplitudes A·duration/2 at f1 and f2 only, so Tm = (A1²/f1 + A2²/f2)/(A1² + A2²).
TEST(MeanPeriod, WeighsTheBandsFrequenciesBySquaredAmplitude) {
    const int n = 4000;
    const double dt = 0.005;  // 20 s: frequencies in steps of 0.05 Hz
    struct Case {
        double f1, A1, f2, A2;
    };
    for (const Case& c :
         {Case{0.5, 1000, 4.0, 500}, Case{0.25, 300, 20.0, 900}, Case{2.0, 700, 2.0, 0}}) {
        SCOPED_TRACE(c.f1);
        std::vector<double> r = sinusoid(n, dt, c.f1, c.A1);
        const std::vector<double> r2 = sinusoid(n, dt, c.f2, c.A2, 0.4);
        const std::vector<double> r3 = sinusoid(n, dt, 30.0, 5000);
        for (int i = 0; i < n; ++i) r[i] += r2[i] + r3[i];
        const double A1 = c.A1 * c.A1, A2 = c.A2 * c.A2;
        const double want = c.f1 == c.f2 ? 1 / c.f1 : (A1 / c.f1 + A2 / c.f2) / (A1 + A2);
        EXPECT_NEAR(mean_period(fourier_amplitude_spectrum(r, dt)), want, 1e-9 * want);
    }
}

TEST(FourierSpectrum, RefusesWhatItCannotTransform) {
    const std::vector<double> ok{0, 1, 0, -1};
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"one sample", [] { fourier_amplitude_spectrum(std::vector<double>{1}, 0.01); },
         "A Fourier spectrum needs at least 2 samples; the record holds 1"},
        {"dt 0", [&] { fourier_amplitude_spectrum(ok, 0); },
         "The time step 0 s is not a positive number"},
        {"dt negative", [&] { fourier_amplitude_spectrum(ok, -0.01); },
         "The time step -0.01 s is not a positive number"},
        {"NaN sample",
         [] {
             fourier_amplitude_spectrum(std::vector<double>{0, NAN}, 0.01);
         },
         "Sample 2 of the record is not a finite number"},
        {"band above the Nyquist frequency",  // dt 0.1 s: the spectrum ends at 5 Hz
         [&] { mean_period(fourier_amplitude_spectrum(ok, 0.1), 6, 20); },
         "The record has no Fourier amplitude between 6 and 20 Hz; its mean period is undefined"},
        {"nothing in the band",  // 0.25 Hz every 4 samples at dt 1 s: below the band
         [&] { mean_period(fourier_amplitude_spectrum(ok, 1.0), 0.3, 20); },
         "The record has no Fourier amplitude between 0.3 and 20 Hz; its mean period is "
         "undefined"},
        {"zeros in the band",
         [] { mean_period(fourier_amplitude_spectrum(std::vector<double>(64, 0.0), 0.01)); },
         "The record has no Fourier amplitude between 0.25 and 20 Hz; its mean period is "
         "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown_message(c.run), c.message);
    }
}

}  // namespace
}  // namespace vannoque
