// RotD00/50/100 against the identities of a rotation (one component zero, identical
// components, a component pair rotated by a known angle) and against a brute-force rotation
// in long double on small records.
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "coefficients.h"
#include "pipeline.h"
#include "record_fixture.h"
#include "rotd.h"
#include "sweep_engine.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::noise_record;
using testing::thrown_message;

// Every record here is sampled at this step: sinusoid() places sample i at i·kDt, and both the
// engine and brute_force integrate with it, so 1500 samples cover 15 s.
constexpr double kDt = 0.01;
constexpr double kDamping = 0.05;

// Periods across the range, more than one block of SIMD lanes, with the ground's row.
std::vector<double> some_periods() {
    // Index 0 is the ground's row. engine_psa and brute_force both treat period 0 as the peak
    // ground acceleration over g, not as an oscillator.
    std::vector<double> periods{0.0};
    // There are 37 log-spaced periods from 0.02 s (j = 0) to 0.02·250 = 5 s (j = 36), each
    // 250^(1/36) times the last. With the ground's row the grid holds 38 entries.
    for (int j = 0; j < 37; ++j) periods.push_back(0.02 * std::pow(250.0, j / 36.0));
    return periods;
}

// One component's PSA by the spectrum engine (peak |x|·K/g), or the ground's peak over g.
std::vector<double> engine_psa(const std::vector<double>& record,
                               const std::vector<double>& periods) {
    // The leading 0 is dropped, so p.disp[j] belongs to periods[j + 1]. Callers must therefore put
    // the ground's row first and only there.
    std::vector<double> oscillators(periods.begin() + 1, periods.end());
    const SweepPeaks p = sweep_peaks(Method::Nigam, oscillators, record, kDt, kDamping, 1.0);
    std::vector<double> psa{0.0};
    // psa[0] starts at 0 and keeps the largest |a|/g. An all-zero record leaves it 0.
    for (double a : record) psa[0] = std::max(psa[0], std::fabs(a) / kStandardGravity);
    for (std::size_t j = 0; j < oscillators.size(); ++j)
        psa.push_back(p.disp[j] * unit_oscillator(oscillators[j]).stiffness / kStandardGravity);
    return psa;
}

std::vector<double> scaled(const std::vector<double>& r, double f) {
    std::vector<double> out(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) out[i] = f * r[i];
    return out;
}

TEST(Rotd, OneComponentZeroGivesTheOthersSpectrumAndNothingAcross) {
    const std::vector<double> record = noise_record(1500, 3);
    const std::vector<double> zero(1500, 0.0);
    const std::vector<double> periods = some_periods();
    const std::vector<double> psa = engine_psa(record, periods);
    struct Case {
        const char* name;
        bool record_first;
        int angle;  // of RotD100: along the component that moves
    };
    // When the first component moves, every angle θ projects u·cos θ and the peak lies along 0°.
    // When the second moves, it projects u·sin θ and the peak lies along 90°. The perpendicular
    // projection is empty, and gm multiplies the 0° and 90° peaks, so both must be zero.
    for (const Case c : {Case{"first moves", true, 0}, Case{"second moves", false, 90}}) {
        SCOPED_TRACE(c.name);
        const std::vector<RotdRow> rows = c.record_first
                                              ? rotd_spectrum(record, zero, kDt, periods, kDamping)
                                              : rotd_spectrum(zero, record, kDt, periods, kDamping);
        ASSERT_EQ(rows.size(), periods.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            SCOPED_TRACE(periods[j]);
            EXPECT_EQ(rows[j].period, periods[j]);
            EXPECT_NEAR(rows[j].rotd100, psa[j], 1e-12 * psa[j]);
            EXPECT_EQ(rows[j].rotd100_angle, c.angle);
            // This is exact equality, not a tolerance: the kernel must give a true zero across the
            // moving component.
            EXPECT_EQ(rows[j].rotd00, 0.0);
            EXPECT_EQ(rows[j].gm, 0.0);
        }
    }
}

TEST(Rotd, IdenticalComponentsPeakAtFortyFiveDegreesRootTwoTimesEither) {
    const std::vector<double> record = noise_record(1500, 4);
    const std::vector<double> periods = some_periods();
    const std::vector<double> psa = engine_psa(record, periods);
    // With equal components the projection is u·(cos θ + sin θ), whose largest magnitude is √2·|u|
    // at 45°.
    const std::vector<RotdRow> rows = rotd_spectrum(record, record, kDt, periods, kDamping);
    ASSERT_EQ(rows.size(), periods.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
        SCOPED_TRACE(periods[j]);
        EXPECT_NEAR(rows[j].rotd100, std::numbers::sqrt2 * psa[j], 1e-12 * psa[j]);
        EXPECT_EQ(rows[j].rotd100_angle, 45);
        // gm is √(psa·psa) = psa, since the 0° and 90° projections are each the record itself.
        EXPECT_NEAR(rows[j].gm, psa[j], 1e-12 * psa[j]);
        // u·|cos θ + sin θ| is zero at 135°.
        EXPECT_LE(rows[j].rotd00, 1e-12 * psa[j]);
    }
}

// A motion along the direction φ, split into its components a·cos φ and a·sin φ.
TEST(Rotd, APairRotatedByAKnownAngleFindsThatAngle) {
    const std::vector<double> record = noise_record(1200, 5);
    const std::vector<double> periods = some_periods();
    const std::vector<double> psa = engine_psa(record, periods);
    // The split record projects as u·cos(θ − φ), which peaks at θ = φ with the unsplit PSA and
    // vanishes at φ ± 90°. The angles 0 and 179 test both ends of the 0–179° range.
    for (const int phi : {0, 17, 45, 90, 120, 179}) {
        SCOPED_TRACE(phi);
        const double radians = phi * std::numbers::pi / 180;
        const std::vector<RotdRow> rows =
            rotd_spectrum(scaled(record, std::cos(radians)), scaled(record, std::sin(radians)), kDt,
                          periods, kDamping);
        ASSERT_EQ(rows.size(), periods.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            SCOPED_TRACE(periods[j]);
            EXPECT_NEAR(rows[j].rotd100, psa[j], 1e-12 * psa[j]);
            EXPECT_EQ(rows[j].rotd100_angle, phi);
            EXPECT_LE(rows[j].rotd00, 1e-12 * psa[j]);
        }
    }
}

// The same numbers by brute force: both histories by the recurrence in long double, every
// angle's projection in long double.
struct Brute {
    long double rotd00, rotd50, rotd100, gm;
    int angle;
    std::vector<long double> sorted;  // the 180 peaks, smallest first
};

Brute brute_force(std::vector<double> a1, std::vector<double> a2, double T, double damping,
                  double dt) {
    // The shorter component is padded with zero samples to the longer one's length. The vectors
    // are taken by value, so the caller's records stay as they were.
    const std::size_t n = std::max(a1.size(), a2.size());
    a1.resize(n, 0.0);
    a2.resize(n, 0.0);
    std::vector<long double> u1(n, 0.0L), u2(n, 0.0L);
    // At T = 0 the histories are the ground accelerations themselves, so only the division by g
    // applies.
    long double scale = 1.0L / kStandardGravity;
    if (T == 0) {
        std::copy(a1.begin(), a1.end(), u1.begin());
        std::copy(a2.begin(), a2.end(), u2.begin());
    } else {
        const double K = unit_oscillator(T).stiffness;
        // Stiffness over g turns a displacement history into pseudo-acceleration in g, the same
        // conversion engine_psa uses.
        scale = K / static_cast<long double>(kStandardGravity);
        const NigamCoefficients k = nigam_coefficients(K, 1.0, dt, damping);
        // Both oscillators start at rest, which leaves row 0 of u1 and u2 zero.
        long double x1 = 0, v1 = 0, x2 = 0, v2 = 0;
        for (std::size_t i = 1; i < n; ++i) {
            // One step maps (x, v) and the samples at i − 1 and i to the next state. y1 holds the
            // new x until v1 has been computed from the old x1, and only then is x1 overwritten.
            // Reversing that order would feed the new displacement into the velocity.
            const long double y1 = k.A11 * x1 + k.A12 * v1 + k.B11 * (long double)a1[i - 1] +
                                   k.B12 * (long double)a1[i];
            v1 = k.A21 * x1 + k.A22 * v1 + k.B21 * (long double)a1[i - 1] +
                 k.B22 * (long double)a1[i];
            const long double y2 = k.A11 * x2 + k.A12 * v2 + k.B11 * (long double)a2[i - 1] +
                                   k.B12 * (long double)a2[i];
            v2 = k.A21 * x2 + k.A22 * v2 + k.B21 * (long double)a2[i - 1] +
                 k.B22 * (long double)a2[i];
            u1[i] = x1 = y1;
            u2[i] = x2 = y2;
        }
    }
    // There are 180 angles, 0° to 179° one degree apart. Each entry starts at 0 and keeps the
    // largest |projection| over time.
    std::vector<long double> peaks(180);
    for (int a = 0; a < 180; ++a) {
        const long double theta = a * std::numbers::pi_v<long double> / 180;
        const long double c = std::cos(theta), s = std::sin(theta);
        for (std::size_t i = 0; i < n; ++i)
            peaks[a] = std::max(peaks[a], std::fabs(u1[i] * c + u2[i] * s) * scale);
    }
    Brute b{};
    // The angle is read before sorting destroys the index. max_element returns the first of equal
    // maxima, so ties go to the smaller angle.
    b.angle = static_cast<int>(std::max_element(peaks.begin(), peaks.end()) - peaks.begin());
    // The 0° and 90° peaks are the two components as recorded.
    b.gm = std::sqrt(peaks[0] * peaks[90]);
    std::sort(peaks.begin(), peaks.end());
    b.rotd00 = peaks[0];
    // With 180 peaks the median is the mean of the 90th and 91st, at indices 89 and 90.
    b.rotd50 = (peaks[89] + peaks[90]) / 2;
    b.rotd100 = peaks[179];
    b.sorted = peaks;
    return b;
}

std::vector<double> sinusoid(int samples, double period, double amplitude, double phase) {
    std::vector<double> r(samples);
    for (int i = 0; i < samples; ++i)
        r[i] = amplitude * std::sin(2 * std::numbers::pi * i * kDt / period + phase);
    return r;
}

TEST(Rotd, AgreesWithABruteForceRotationInLongDouble) {
    struct Case {
        const char* name;
        std::vector<double> a1, a2;
        double damping;
    };
    // The beat is 300 samples of a 0.37 s wave plus a third of a 1.1 s wave. The 420-sample noise
    // record is longer, so this case pads the first component.
    std::vector<double> beat = sinusoid(300, 0.37, 2000, 0.3);
    const std::vector<double> second = sinusoid(300, 1.1, 1500, 1.0);
    for (std::size_t i = 0; i < beat.size(); ++i) beat[i] += second[i] / 3;
    const Case cases[] = {
        {"sinusoids of different periods", sinusoid(400, 0.37, 2000, 0.3),
         sinusoid(400, 1.1, 1500, 1.0), 0.05},
        {"undamped", sinusoid(400, 0.5, 1000, 0), sinusoid(400, 0.23, 1200, 2), 0.0},
        {"second component shorter, padded", sinusoid(400, 0.8, 1000, 0.5),
         sinusoid(150, 0.3, 3000, 0), 0.02},
        {"first component shorter, padded", beat, noise_record(420, 9), 0.1},
    };
    const std::vector<double> periods = some_periods();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RotdRow> rows = rotd_spectrum(c.a1, c.a2, kDt, periods, c.damping);
        ASSERT_EQ(rows.size(), periods.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            SCOPED_TRACE(periods[j]);
            const Brute want = brute_force(c.a1, c.a2, periods[j], c.damping, kDt);
            const auto close = [](double got, long double want) {
                EXPECT_NEAR(got, static_cast<double>(want), 1e-9 * static_cast<double>(want));
            };
            close(rows[j].rotd00, want.rotd00);
            close(rows[j].rotd50, want.rotd50);
            close(rows[j].rotd100, want.rotd100);
            close(rows[j].gm, want.gm);
            EXPECT_EQ(rows[j].rotd100_angle, want.angle);
        }
    }
}

// RotDnn: the peak at rank nn/100·179 of the sorted 180, linear between the two around it
// (Boore 2010's percentile), worked from the brute-force peaks; at 0, 50 and 100 the very
// values of RotD00, RotD50 and RotD100.
TEST(Rotd, PercentileIsTheLinearRankAmongTheSortedPeaks) {
    const std::vector<double> a1 = noise_record(500, 21), a2 = sinusoid(460, 0.7, 1800, 0.4);
    const std::vector<double> periods = some_periods();
    const std::vector<RotdRow> rows = rotd_spectrum(a1, a2, kDt, periods, kDamping);
    for (const double nn : {0.0, 12.5, 50.0, 73.0, 99.9, 100.0}) {
        SCOPED_TRACE(nn);
        const std::vector<double> psa = rotdnn_spectrum(a1, a2, kDt, periods, kDamping, nn);
        ASSERT_EQ(psa.size(), periods.size());
        for (std::size_t j = 0; j < periods.size(); ++j) {
            SCOPED_TRACE(periods[j]);
            const Brute b = brute_force(a1, a2, periods[j], kDamping, kDt);
            // For example, nn = 12.5 gives rank 22.375 and k = 22, so the result is sorted[22] +
            // 0.375·(sorted[23] − sorted[22]). nn = 100 gives k = 179, which has no k + 1, so
            // sorted[179] is taken directly.
            const long double rank = nn / 100 * 179;
            const auto k = static_cast<std::size_t>(rank);
            const long double want =
                k == 179 ? b.sorted[179]
                         : b.sorted[k] + (rank - k) * (b.sorted[k + 1] - b.sorted[k]);
            EXPECT_NEAR(psa[j], static_cast<double>(want), 1e-9 * static_cast<double>(want));
            // At 0, 50 and 100 the percentile must equal the RotD columns to the bit, not merely
            // within the tolerance above.
            if (nn == 0) EXPECT_EQ(psa[j], rows[j].rotd00);
            if (nn == 50) EXPECT_EQ(psa[j], rows[j].rotd50);
            if (nn == 100) EXPECT_EQ(psa[j], rows[j].rotd100);
        }
    }
    // -1 and 100.5 lie on either side of the range. NaN fails every comparison, and its message
    // spells it "nan".
    for (const double nn : {-1.0, 100.5, double(NAN)})
        EXPECT_EQ(thrown_message([&] { rotdnn_spectrum(a1, a2, kDt, periods, kDamping, nn); }),
                  "The RotD percentile " +
                      std::string(nn == -1      ? "-1"
                                  : nn == 100.5 ? "100.5"
                                                : "nan") +
                      " is outside 0 … 100");
}

// A fixed order of operations in every compiled copy of the kernel, and no dependence on how
// the blocks of periods are shared among threads.
TEST(Rotd, EveryInstructionSetAndThreadCountGivesTheSameBits) {
    const std::vector<double> a1 = noise_record(1300, 11), a2 = noise_record(1250, 12);
    const std::vector<double> periods = some_periods();
    const auto bits = [](const std::vector<RotdRow>& rows) {
        std::vector<double> v;
        for (const RotdRow& r : rows)
            v.insert(v.end(), {r.rotd00, r.rotd50, r.rotd100, r.gm, double(r.rotd100_angle)});
        return v;
    };
    // A one-thread arena computes the reference serially.
    tbb::task_arena one(1);
    std::vector<double> want;
    one.execute([&] { want = bits(rotd_spectrum(a1, a2, kDt, periods, kDamping)); });
    // This call runs in the default arena, so the blocks of periods may be spread over several
    // threads and must still give the same bits.
    EXPECT_EQ(bits(rotd_spectrum(a1, a2, kDt, periods, kDamping)), want);
    const auto targets = hwy::SupportedAndGeneratedTargets();
    // At least two targets are required, so that the loop compares distinct compiled copies of the
    // kernel.
    EXPECT_GE(targets.size(), 2u);
    for (const std::int64_t target : targets) {
        SCOPED_TRACE(hwy::TargetName(target));
        // Dispatch is restricted to one target at a time.
        hwy::SetSupportedTargetsForTest(target);
        EXPECT_EQ(bits(rotd_spectrum(a1, a2, kDt, periods, kDamping)), want);
    }
    // Passing 0 lifts the restriction, so the tests that follow dispatch normally.
    hwy::SetSupportedTargetsForTest(0);
}

// Every damping ratio's periods in one sweep: however many (period, damping ratio) pairs share
// the lanes of a block, each row is to the bit the row of that pair computed alone (the ground's
// row included).
TEST(Rotd, LanePackingGivesEachPairItsOwnRow) {
    const std::vector<double> a1 = noise_record(700, 21), a2 = noise_record(650, 22);
    struct Shape {
        int periods, dampings;
    } const shapes[] = {{1, 1}, {7, 1}, {16, 2}, {11, 3}, {100, 3}};
    const double ratios[] = {0.02, 0.05, 0.1};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.periods * shape.dampings) + " pairs");
        std::vector<double> periods =
            shape.periods == 1 ? std::vector<double>{0.3} : log_periods(0.02, 5.0, shape.periods);
        // Overwriting the first period with 0 puts the ground's row into the packed lanes.
        if (shape.periods > 1) periods.front() = 0;  // the ground's row among them
        const std::vector<double> dampings(ratios, ratios + shape.dampings);
        const std::vector<RotdRow> all = rotd_spectra(a1, a2, kDt, periods, dampings);
        ASSERT_EQ(all.size(), periods.size() * dampings.size());
        for (std::size_t d = 0; d < dampings.size(); ++d)
            for (std::size_t p = 0; p < periods.size(); ++p) {
                // Rows are ordered by damping first: all periods of dampings[0], then all of
                // dampings[1]. Pair (d, p) therefore sits at d·P + p.
                const RotdRow& got = all[d * periods.size() + p];
                const RotdRow want =
                    rotd_spectrum(a1, a2, kDt, std::vector<double>{periods[p]}, dampings[d])[0];
                ASSERT_EQ(got.period, want.period);
                ASSERT_EQ(got.rotd00, want.rotd00) << periods[p] << " s, " << dampings[d];
                ASSERT_EQ(got.rotd50, want.rotd50);
                ASSERT_EQ(got.rotd100, want.rotd100);
                ASSERT_EQ(got.gm, want.gm);
                ASSERT_EQ(got.rotd100_angle, want.rotd100_angle);
            }
    }
}

TEST(Rotd, ReportsProgressAndStopsWhenCancelled) {
    const std::vector<double> a = noise_record(400, 13);
    const std::vector<double> periods = some_periods();
    RunControl control;
    // Both runs share one control, and the counts add up across them: total is 2 × 38 periods, and
    // done reaches it.
    rotd_spectrum(a, a, kDt, periods, 0.05, kStandardGravity, &control);
    rotd_spectrum(a, a, kDt, periods, 0.02, kStandardGravity, &control);
    EXPECT_EQ(control.total, static_cast<std::int64_t>(2 * periods.size()));
    EXPECT_EQ(control.done, control.total);

    RunControl cancelled;
    cancelled.cancel = true;
    // With cancel set before the start, the run throws Cancelled and completes no period.
    EXPECT_THROW(rotd_spectrum(a, a, kDt, periods, 0.05, kStandardGravity, &cancelled), Cancelled);
    EXPECT_EQ(cancelled.done, 0);
}

TEST(Rotd, RefusesWhatItCannotRun) {
    const std::vector<double> ok{0, 100, -50, 20};
    const std::vector<double> none;
    const std::vector<double> bad{0, 100, INFINITY};
    const std::vector<double> huge(10001, 1e306);  // 100 s: x ≈ a·t²/2 at long periods
    const std::vector<double> periods{0.5};
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    // Sample numbers in the messages count from 1, so the INFINITY at index 2 is reported as
    // sample 3.
    const Case cases[] = {
        {"first empty", [&] { rotd_spectrum(none, ok, kDt, periods, 0.05); },
         "No ground-motion record has been imported"},
        {"dt 0", [&] { rotd_spectrum(ok, ok, 0.0, periods, 0.05); },
         "The time step 0 s is not a positive number"},
        {"dt NaN", [&] { rotd_spectrum(ok, ok, NAN, periods, 0.05); },
         "The time step nan s is not a positive number"},
        {"damping 1", [&] { rotd_spectrum(ok, ok, kDt, periods, 1.0); },
         "The damping ratio 1 is outside 0 ≤ ξ < 1"},
        {"damping negative", [&] { rotd_spectrum(ok, ok, kDt, periods, -0.01); },
         "The damping ratio -0.01 is outside 0 ≤ ξ < 1"},
        {"gravity 0", [&] { rotd_spectrum(ok, ok, kDt, periods, 0.05, 0.0); },
         "The gravity 0 mm/s² is not a positive number"},
        {"negative period",
         [&] {
             rotd_spectrum(ok, ok, kDt, std::vector<double>{0.1, -0.2}, 0.05);
         },
         "The period -0.2 s is not a number ≥ 0"},
        {"sample not finite", [&] { rotd_spectrum(ok, bad, kDt, periods, 0.05); },
         "Sample 3 of the second component is not a finite number"},
        {"response beyond the double range",
         [&] {
             // The message names 1000 s, the period whose response leaves the range, and not the 0
             // and 0.5 s rows listed before it.
             rotd_spectrum(huge, ok, kDt, std::vector<double>{0.0, 0.5, 1000.0}, 0.05);
         },
         "The response at the period 1000 s goes beyond the double range"},
        {"steps differ", [&] { require_same_time_step("A_000.AT2", 0.005, "A_090.AT2", 0.01); },
         "A_000.AT2 has the time step 0.005 s but A_090.AT2 has 0.01 s; the two components of "
         "a pair need the same time step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown_message(c.run), c.message);
    }
    // Steps that differ by 1e-9 s are accepted as the same. thrown_message reports "<no error>"
    // when the call returns normally.
    EXPECT_EQ(thrown_message([] { require_same_time_step("a", 0.005, "b", 0.005000001); }),
              "<no error>");
}

}  // namespace
}  // namespace vannoque
