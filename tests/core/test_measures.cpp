// Intensity measures against closed forms worked by hand: a sine, a constant and a single
// pulse; the spectrum intensities of a constant record, whose peak response is known at every
// period; the predominant and mean periods of a sinusoid; refusals as a table.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "measures.h"
#include "pipeline.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

constexpr double g = kStandardGravity;
constexpr double pi = std::numbers::pi;

void expect_relative(double got, double want, double tolerance, const char* what) {
    EXPECT_NEAR(got, want, tolerance * std::fabs(want)) << what;
}

// a = A·sin(ωt) over ten whole periods of 0.5 s, 400 samples a period, from rest:
//   v = (A/ω)(1 − cos ωt): PGV = 2A/ω;   d = (A/ω)(t − sin(ωt)/ω): PGD = A·t_end/ω at the end;
//   ∫a² = A²·t_end/2 (the trapezoidal sum of sin² over whole periods is exact);
//   ∫|a| = 2A·t_end/π.
// The trapezoidal rule's error on the others is near (ω·dt)²/12 = 2·10⁻⁵.
TEST(IntensityMeasures, OfASine) {
    const double A = 2000, T = 0.5, w = 2 * pi / T, dt = T / 400, t_end = 10 * T;
    std::vector<double> record(4001);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = A * std::sin(w * (i * dt));
    const IntensityMeasures m = intensity_measures(record, dt);
    expect_relative(m.pga_g, A / g, 1e-12, "PGA");
    expect_relative(m.pgv_mm_s, 2 * A / w, 1e-4, "PGV");
    expect_relative(m.pgd_mm, A * t_end / w, 1e-4, "PGD");
    expect_relative(m.arias_m_s, pi / (2 * g) * A * A * t_end / 2 / 1000, 1e-9, "Arias");
    expect_relative(m.cav_m_s, 2 * A * t_end / pi / 1000, 1e-4, "CAV");
}

// a = c throughout t_end = 8 s: v = c·t and d = c·t²/2, which the trapezoidal rule integrates
// exactly; the Husid curve is linear, so D5–95 = 0.9·t_end and D5–75 = 0.7·t_end.
TEST(IntensityMeasures, OfAConstant) {
    const double c = 500, dt = 0.01, t_end = 8;
    const std::vector<double> record(801, c);
    const IntensityMeasures m = intensity_measures(record, dt);
    expect_relative(m.pga_g, c / g, 1e-15, "PGA");
    expect_relative(m.pgv_mm_s, c * t_end, 1e-12, "PGV");
    expect_relative(m.pgd_mm, c * t_end * t_end / 2, 1e-12, "PGD");
    expect_relative(m.arias_m_s, pi / (2 * g) * c * c * t_end / 1000, 1e-12, "Arias");
    expect_relative(m.cav_m_s, c * t_end / 1000, 1e-12, "CAV");
    expect_relative(m.d5_95_s, 0.9 * t_end, 1e-12, "D5-95");
    expect_relative(m.d5_75_s, 0.7 * t_end, 1e-12, "D5-75");
}

// One sample A at step k of a record otherwise zero (a triangle of base 2·dt):
//   v: A·dt/2 at step k, then A·dt;   d: A·dt²/4 at k, A·dt² at k + 1, then A·dt² a step more;
//   ∫a² = A²·dt and ∫|a| = A·dt (two trapezoids of A²·dt/2 and A·dt/2);
//   Husid curve 0, ½, 1 at steps k − 1, k, k + 1: 5 % at (k − 0.9)·dt, 75 % at (k + 0.5)·dt,
//   95 % at (k + 0.9)·dt, so D5–75 = 1.4·dt and D5–95 = 1.8·dt.
TEST(IntensityMeasures, OfOnePulse) {
    const double A = -3000, dt = 0.02;
    const int n = 201, k = 50;
    std::vector<double> record(n, 0.0);
    record[k] = A;
    const IntensityMeasures m = intensity_measures(record, dt);
    expect_relative(m.pga_g, -A / g, 1e-15, "PGA");
    expect_relative(m.pgv_mm_s, -A * dt, 1e-12, "PGV");
    expect_relative(m.pgd_mm, -A * dt * dt * (n - 1 - k), 1e-12, "PGD");
    expect_relative(m.arias_m_s, pi / (2 * g) * A * A * dt / 1000, 1e-12, "Arias");
    expect_relative(m.cav_m_s, -A * dt / 1000, 1e-12, "CAV");
    expect_relative(m.d5_75_s, 1.4 * dt, 1e-9, "D5-75");
    expect_relative(m.d5_95_s, 1.8 * dt, 1e-9, "D5-95");
    expect_relative(husid_time(record, dt, 0.05), (k - 0.9) * dt, 1e-12, "t5");
}

// CAV integrates |a| of the record as the program takes it, linear between samples. A square
// wave of 3c for four samples and −c for four, dt apart, 12.5 Hz: over each period of eight
// steps, three steps of 3c·dt and three of c·dt, and two steps that cross zero, where the line
// from 3c to −c meets zero after ¾·dt and its two triangles hold 3c·¾dt/2 + c·¼dt/2 = 1.25·c·dt.
// So ∫|a| = 14.5·c·dt a period (the trapezoid of |a| would give 16·c·dt).
TEST(IntensityMeasures, CavOfARecordThatChangesSignBetweenSamples) {
    const double c = 400, dt = 0.01;
    const int periods = 10;
    std::vector<double> record(8 * periods + 1);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = i % 8 < 4 ? 3 * c : -c;
    const IntensityMeasures m = intensity_measures(record, dt);
    expect_relative(m.cav_m_s, periods * 14.5 * c * dt / 1000, 1e-12, "CAV");
}

// From rest under a constant a0 the oscillator's first peak is its largest:
// x_max = (a0/ω²)(1 + E), E = exp(−ξπ/√(1 − ξ²)) (Chopra, Dynamics of Structures, §4.3), so
// PSA = a0(1 + E)/g at every period and PSV = ω·x_max = a0(1 + E)·T/c, both integrated exactly
// by the trapezoidal rule: ASI = 0.4·a0(1 + E)/g, SI = a0(1 + E)/c·(2.5² − 0.1²)/2. The samples
// miss the continuous peak by at most (ω·dt/2)²/2 relative, 3·10⁻⁵ at 0.1 s with dt = 0.25 ms.
TEST(IntensityMeasures, SpectrumIntensitiesOfAConstant) {
    const double a0 = 1000, dt = 0.00025, xi = kMeasureDamping;
    const std::vector<double> record(16001, a0);  // 4 s: past every peak up to 2.5 s
    const double gain = 1 + std::exp(-xi * pi / std::sqrt(1 - xi * xi));
    const double c = static_cast<double>(kPeriodConstant);
    const IntensityMeasures m = intensity_measures(record, dt);
    expect_relative(m.asi_g_s, 0.4 * a0 * gain / g, 1e-4, "ASI");
    expect_relative(m.si_mm, a0 * gain / c * (2.5 * 2.5 - 0.1 * 0.1) / 2, 1e-4, "SI");
}

// SI at Housner's 20 % (--si-damping 0.2), worked by hand from the same closed form as above:
// E = exp(−0.2π/√0.96) = exp(−0.641275) = 0.526621, so for a0 = 1000 mm/s²
// SI = 1000·1.526621/6.28318530717958·(2.5² − 0.1²)/2 = 242.969·3.12 = 758.064 mm, against
// E = exp(−0.05π/√0.9975) = 0.854468 and SI = 1000·1.854468/c·3.12 = 920.861 mm at 5 %.
// ASI and Tp stay at 5 %.
TEST(IntensityMeasures, SpectrumIntensityAtTwentyPercent) {
    const double a0 = 1000, dt = 0.00025;
    const std::vector<double> record(16001, a0);
    MeasuresRequest request;
    request.si_damping = 0.2;
    const IntensityMeasures m20 = intensity_measures(record, dt, request);
    const IntensityMeasures m5 = intensity_measures(record, dt);
    expect_relative(m20.si_mm, 758.064, 1e-4, "SI at 20 %");
    expect_relative(m5.si_mm, 920.861, 1e-4, "SI at 5 %");
    EXPECT_EQ(m20.si_damping, 0.2);
    EXPECT_EQ(m5.si_damping, 0.05);
    EXPECT_EQ(m20.asi_g_s, m5.asi_g_s);
    EXPECT_EQ(m20.tp_s, m5.tp_s);
    EXPECT_EQ(si_column(0.05), "SI_mm");
    EXPECT_EQ(si_column(0.2), "SI20_mm");
    EXPECT_EQ(si_column(0.025), "SI2.5_mm");
    EXPECT_EQ(si_column(0.0), "SI0_mm");
    request.si_damping = 1;
    EXPECT_EQ(thrown_message([&] { intensity_measures(record, dt, request); }),
              "The SI damping ratio 1 lies outside 0 ≤ ξ < 1");
}

// a = A·sin(2πt/T0) over 40 s. Steady state: PSA ∝ 1/√((1 − r²)² + (2ξr)²), r = T/T0, largest
// at r = √(1 − 2ξ²): T = 0.49875 s for T0 = 0.5 s, nearest the grid's 0.50 (0.49 is seven times
// as far). The transient has died out (e^(−ξωt) < e⁻⁸) before the beats between them could
// raise a neighbour. Its Fourier spectrum is one line at 2 Hz (a whole number of cycles), so
// Tm = 0.5 s.
TEST(IntensityMeasures, PredominantAndMeanPeriodsOfASinusoid) {
    const double dt = 0.005;
    std::vector<double> record(8000);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = 1500 * std::sin(2 * pi * 2 * (i * dt));
    const IntensityMeasures m = intensity_measures(record, dt);
    EXPECT_EQ(m.tp_s, 0.5);
    expect_relative(m.tm_s, 0.5, 1e-9, "Tm");
}

// SI, ASI and Tp come from a kernel of their own that keeps the peak displacement only; they must
// be to the bit what the pipeline's 5 % spectrum gives over the same grid, whatever the time
// step (the kernel's coefficients are kept per time step) and where the pipeline's sweep takes
// over: samples near the end of the double range, a gravity below 1; and on every instruction
// set.
TEST(IntensityMeasures, SpectrumIntensitiesAreThePipelinesToTheBit) {
    struct Case {
        const char* name;
        double dt, scale, gravity;
        int steps;
    };
    const Case cases[] = {
        {"8000 steps at 0.005 s", 0.005, 3000, g, 8000},
        {"1500 steps at 0.02 s", 0.02, 3000, g, 1500},
        {"back to 0.005 s", 0.005, 500, g, 3000},
        {"a step longer than the shortest periods", 0.05, 3000, g, 600},
        {"gravity 0.5", 0.01, 3000, 0.5, 1000},
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> record(c.steps + 1);
        double smooth = 0;
        for (double& a : record) a = c.scale * (smooth = 0.7 * smooth + 0.3 * noise(rng));
        const std::vector<double> T = measure_periods();
        const std::vector<SpectrumRow> rows =
            response_spectrum(record, c.dt, {T, {kMeasureDamping}, Method::Nigam, c.gravity});
        ASSERT_EQ(rows.size(), 280u);  // one a grid period
        // The trapezoidal sums as the README defines them, in long double.
        const auto trapezoid = [&](bool velocity, std::size_t first, std::size_t last) {
            long double sum = 0;
            for (std::size_t j = first; j < last; ++j) {
                const double y0 = velocity ? *rows[j].psv : rows[j].psa;
                const double y1 = velocity ? *rows[j + 1].psv : rows[j + 1].psa;
                sum += ((long double)y0 + y1) / 2 * (T[j + 1] - T[j]);
            }
            return static_cast<double>(sum);
        };
        std::size_t peak = 0;
        for (std::size_t j = 1; j < rows.size(); ++j)
            if (rows[j].psa > rows[peak].psa) peak = j;
        // Every instruction set the kernel was compiled for gives the same bits.
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            const IntensityMeasures m = intensity_measures(record, c.dt, c.gravity);
            EXPECT_EQ(m.si_mm, trapezoid(true, 9, 249));
            EXPECT_EQ(m.asi_g_s, trapezoid(false, 9, 49));
            EXPECT_EQ(m.tp_s, T[peak]);
        }
        hwy::SetSupportedTargetsForTest(0);
        // Rows the caller already has (the batch's own spectrum at 5 %, on a grid that meets the
        // measures' at some periods) change no bit; SI at another damping ratio is the trapezoid
        // of the pipeline's PSV there.
        MeasuresRequest request{c.gravity};
        const std::vector<SpectrumRow> own = response_spectrum(
            record, c.dt, {linear_periods(0.05, 4, 0.05), {0.05, 0.2}, Method::Nigam, c.gravity});
        request.known = own;
        const IntensityMeasures plain = intensity_measures(record, c.dt, c.gravity);
        const IntensityMeasures shared = intensity_measures(record, c.dt, request);
        EXPECT_EQ(shared.si_mm, plain.si_mm);
        EXPECT_EQ(shared.asi_g_s, plain.asi_g_s);
        EXPECT_EQ(shared.tp_s, plain.tp_s);
        request.si_damping = 0.2;
        const std::vector<double> si_T(T.begin() + 9, T.begin() + 250);
        const std::vector<SpectrumRow> rows20 =
            response_spectrum(record, c.dt, {si_T, {0.2}, Method::Nigam, c.gravity});
        long double si20 = 0;
        for (std::size_t j = 0; j + 1 < si_T.size(); ++j)
            si20 +=
                ((long double)*rows20[j].psv + *rows20[j + 1].psv) / 2 * (si_T[j + 1] - si_T[j]);
        EXPECT_EQ(intensity_measures(record, c.dt, request).si_mm, static_cast<double>(si20));
    }
}

TEST(IntensityMeasures, SpectrumGridIsHundredthsToTwoAndAHalfSecondsThenTwentieths) {
    const std::vector<double> T = measure_periods();
    ASSERT_EQ(T.size(), 280u);
    EXPECT_EQ(T[0], 0.01);
    EXPECT_EQ(T[9], 0.1);
    EXPECT_EQ(T[49], 0.5);
    EXPECT_EQ(T[249], 2.5);
    EXPECT_EQ(T[250], 2.55);
    EXPECT_EQ(T[279], 4.0);
}

// Beyond 2.5 s the grid steps by 0.05 s. A sinusoid of period T0 = 3.2 s over 120 s, long enough
// for every oscillator near it to reach its steady state (the transient's envelope e^(−ξωt) is
// e^(−11.8) at the end; the beats of the neighbours take 200 s): steady-state PSA ∝ 1/√f(β),
// f(β) = (1 − β²)² + (2ξβ)², β = T/T0, largest at β = √(1 − 2ξ²), T = 3.192 s. Of the grid's
// neighbours f(3.20/3.2) = 0.0100 and f(3.15/3.2) = 0.01065, so Tp = 3.20 s (on a grid of
// hundredths it would be 3.19 s, f = 0.009977).
TEST(IntensityMeasures, PredominantPeriodBeyondTwoAndAHalfSeconds) {
    const double dt = 0.01;
    std::vector<double> record(12001);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = 1000 * std::sin(2 * pi / 3.2 * (i * dt));
    EXPECT_EQ(intensity_measures(record, dt).tp_s, 3.2);
}

TEST(IntensityMeasures, RefusesWhatHasNoMeasures) {
    const std::vector<double> ok{0, 100, -50, 20};
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"one sample", [] { intensity_measures(std::vector<double>{5}, 0.01); },
         "The measures need at least 2 samples; the record holds 1"},
        {"dt 0", [&] { intensity_measures(ok, 0); }, "The time step 0 s is not a positive number"},
        {"dt infinite", [&] { intensity_measures(ok, INFINITY); },
         "The time step inf s is not a positive number"},
        {"NaN sample",
         [] {
             intensity_measures(std::vector<double>{0, 1, NAN}, 0.01);
         },
         "Sample 3 of the record is not a finite number"},
        {"gravity negative", [&] { intensity_measures(ok, 0.01, -9806.65); },
         "The gravity -9806.65 mm/s² is not a positive number"},
        {"zeros", [] { intensity_measures(std::vector<double>(50, 0.0), 0.01); },
         "The record is zero throughout; its durations are undefined"},
        {"Husid curve of zeros", [] { husid_time(std::vector<double>(50, 0.0), 0.01, 0.05); },
         "The record is zero throughout; its durations are undefined"},
        {"nothing between 0.25 and 20 Hz",  // dt 4 s: the spectrum ends at 0.125 Hz
         [&] { intensity_measures(ok, 4.0); },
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
