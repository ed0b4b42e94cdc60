// Spectral matching on small synthetic records that end at rest by construction: a record
// matched to its own spectrum comes back unchanged, to a multiple of it scaled, to a tilted
// spectrum (and a pair to a tilted RotD100) within the tolerance with velocity and displacement
// ending at zero; the measures of what must stay agree with sums worked here in long double;
// the baseline correction is a straight line; bad input is refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "design_spectrum.h"
#include "matching.h"
#include "pipeline.h"
#include "rotd.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// The time step of every record here; ends_of and peak_velocity integrate with kDt itself, so a
// record built at another step would have its ends measured wrongly.
constexpr double kDt = 0.01;
// With kDt this gives llround(20 / 0.01) + 1 = 2001 samples, and it sets the envelope's
// half-period. The refusal of a 25 s range rests on it.
constexpr double kDuration = 20.0;  // s: 2001 samples
// Ta = 0.1 s lies above the Nyquist period 2·kDt = 0.02 s and Tb = 2 s below the duration, so the
// range passes both of the checks that are refused further down.
constexpr PeriodRange kRange{0.1, 2.0};

// The acceleration of the displacement u(t) = e(t)·Σ cᵢ sin(ωᵢt + φᵢ), e = sin⁸(πt/D), in mm/s²:
// u'' = e''·g + 2e'·g' + e·g''. Two hundred frequencies log-spaced over 0.2–25 Hz (2.4 % apart,
// closer than a 5 %-damped oscillator's band) with seeded phases, each adding about the same
// acceleration, give a broad spectrum without lines; u and u' vanish at both ends
// with their first seven derivatives, so the record starts and ends at rest and the trapezoidal
// velocity and displacement at its end are zero to rounding.
std::vector<double> at_rest_record(unsigned seed, double pga_scale = 1.0) {
    // Seeded, so each seed gives the same phases on every run, and different seeds give different
    // records.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    constexpr int kWaves = 200;
    std::vector<double> w(kWaves), c(kWaves), p(kWaves);
    for (int i = 0; i < kWaves; ++i) {
        // ωᵢ = 2π·0.2·125^(i/199): i = 0 gives 0.2 Hz, i = 199 gives 0.2·125 = 25 Hz, and each
        // step multiplies by 125^(1/199) ≈ 1.0246, the 2.4 % spacing.
        w[i] = 2 * std::numbers::pi * 0.2 * std::pow(125.0, i / (kWaves - 1.0));
        // cᵢ·ωᵢ² = 270·pga_scale, so every wave brings the same acceleration amplitude before the
        // envelope; pga_scale 0.7 makes a weaker second component.
        c[i] = 270.0 * pga_scale / (w[i] * w[i]);  // mm: 270 mm/s² of acceleration each
        p[i] = phase(rng);
    }
    // With k = π/D, S = sin(kt) is zero at t = 0 and t = D and positive between, so sin⁸ is an
    // envelope that closes at both ends.
    const double k = std::numbers::pi / kDuration;
    // llround, not truncation, so a quotient such as 1999.9999… still gives 2000; the + 1 keeps
    // the sample at t = D.
    const auto n = static_cast<std::size_t>(std::llround(kDuration / kDt)) + 1;
    std::vector<double> a(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) * kDt;
        const double S = std::sin(k * t), C = std::cos(k * t);
        // e' = 8S⁷C·k, and differentiating again gives k²(56S⁶C² − 8S⁸), using dS/dt = kC and
        // dC/dt = −kS.
        const double e = std::pow(S, 8), e1 = 8 * std::pow(S, 7) * C * k,
                     e2 = k * k * (56 * std::pow(S, 6) * C * C - 8 * std::pow(S, 8));
        // g, g1 and g2 are the wave sum and its first and second derivatives, all at the same t.
        double g = 0, g1 = 0, g2 = 0;
        for (int i = 0; i < kWaves; ++i) {
            const double s = std::sin(w[i] * t + p[i]), co = std::cos(w[i] * t + p[i]);
            g += c[i] * s;
            g1 += c[i] * w[i] * co;
            g2 -= c[i] * w[i] * w[i] * s;
        }
        // The product rule for (e·g)'' = e''g + 2e'g' + eg'', exact at each sample, so the only
        // thing that departs from an at-rest motion is the trapezoidal integration.
        a[j] = e2 * g + 2 * e1 * g1 + e * g2;
    }
    return a;
}

// Velocity and displacement at the end, from rest, trapezoidal, in long double.
struct Ends {
    // Long double, so that rounding over 2000 steps stays far below the 1e-10 and 1e-9 bounds the
    // tests set on these ends.
    long double v = 0, d = 0;
};
Ends ends_of(const std::vector<double>& a) {
    Ends e;
    for (std::size_t i = 1; i < a.size(); ++i) {
        // The trapezoid over one step gives the new velocity; the displacement then uses the old
        // and new velocities, which is why e.v is overwritten only after it.
        const long double v = e.v + (static_cast<long double>(a[i - 1]) + a[i]) / 2 * kDt;
        e.d += (e.v + v) / 2 * kDt;
        e.v = v;
    }
    return e;
}

// The peak of |v| over the record: the scale "near zero" is measured against.
long double peak_velocity(const std::vector<double>& a) {
    // The velocity is integrated exactly as in ends_of, so "near zero" there is judged against the
    // same velocity history.
    long double v = 0, peak = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        v += (static_cast<long double>(a[i - 1]) + a[i]) / 2 * kDt;
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// One damping per request, so each row is one period, in the order given; the result lines up with
// periods index for index.
std::vector<double> psa_of(const std::vector<double>& a, const std::vector<double>& periods,
                           double damping = 0.05) {
    SpectrumRequest q;
    q.periods = periods;
    q.dampings = {damping};
    std::vector<double> psa;
    for (const SpectrumRow& row : response_spectrum(a, kDt, q)) psa.push_back(row.psa);
    return psa;
}

// A tabulated target holding values at the matching periods themselves.
TabulatedSpectrum tabulated(const std::vector<double>& periods, const std::vector<double>& sa) {
    std::vector<TargetPoint> points;
    // The points are numbered from 1, one per matching period, so the target is read at its own
    // points and needs no interpolation between them.
    for (std::size_t j = 0; j < periods.size(); ++j) points.push_back({periods[j], sa[j], j + 1});
    return TabulatedSpectrum("target.csv", std::move(points));
}

// A smooth tilt across the range, 0.75 at Ta to 1.3 at Tb.
std::vector<double> tilted(const std::vector<double>& periods, const std::vector<double>& psa) {
    std::vector<double> out(psa.size());
    for (std::size_t j = 0; j < psa.size(); ++j) {
        // x runs from 0 at Ta to 1 at Tb in log period: at √(0.1·2) ≈ 0.447 s, x = 0.5 and the
        // factor is 0.75 + 0.275 = 1.025.
        const double x = std::log(periods[j] / kRange.ta) / std::log(kRange.tb / kRange.ta);
        out[j] = psa[j] * (0.75 + 0.55 * x);
    }
    return out;
}

// Only range, iterations and tolerance are set; damping, percentile and periods per decade keep
// MatchRequest's defaults.
MatchRequest request(int iterations, double tolerance) {
    MatchRequest r;
    r.range = kRange;
    r.iterations = iterations;
    r.tolerance = tolerance;
    return r;
}

// b is multiplied by scale first, so a call with 1.5 measures how far a lies from 1.5·b rather
// than from b.
long double max_abs_difference(const std::vector<double>& a, const std::vector<double>& b,
                               double scale = 1) {
    long double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<long double>(a[i]) - scale * b[i]));
    return worst;
}

long double peak(const std::vector<double>& a) {
    long double p = 0;
    for (double x : a) p = std::max(p, std::fabs(static_cast<long double>(x)));
    return p;
}

// The tests below take the fixture's ends at rest for granted, so this checks it first against the
// same bounds they use.
TEST(Matching, TheFixtureEndsAtRest) {
    const std::vector<double> a = at_rest_record(1);
    const Ends e = ends_of(a);
    EXPECT_LT(std::fabs(e.v), 1e-10L * peak_velocity(a));
    EXPECT_LT(std::fabs(e.d), 1e-9L * peak_velocity(a) * kDuration);
}

// The target is the seed's own PSA, so the misfit starts at zero and one iteration should leave
// the record as it was.
TEST(Matching, OwnSpectrumComesBackUnchangedAfterOneIteration) {
    const std::vector<double> seed = at_rest_record(1);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    const MatchResult r =
        match_record(seed, kDt, tabulated(periods, psa_of(seed, periods)), request(1, 0));
    ASSERT_EQ(r.components.size(), 1u);
    // history holds the starting misfit plus one entry per iteration: one iteration gives 2
    // entries, and zero iterations give 1 further down.
    ASSERT_EQ(r.history.size(), 2u);
    EXPECT_NEAR(r.scale, 1.0, 1e-15);
    EXPECT_LT(max_abs_difference(r.components[0].samples, seed), 1e-11L * peak(seed));
    EXPECT_LT(r.history[1].max, 1e-10);
    EXPECT_EQ(r.periods, periods);
}

// Scaling alone meets a target of exactly 1.5 times the seed's spectrum, so the matched record
// must equal 1.5·seed and still end at rest.
TEST(Matching, OnePointFiveTimesOwnSpectrumIsTheSeedScaled) {
    const std::vector<double> seed = at_rest_record(2);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    std::vector<double> target = psa_of(seed, periods);
    for (double& t : target) t *= 1.5;
    const MatchResult r = match_record(seed, kDt, tabulated(periods, target), request(15, 0.01));
    EXPECT_NEAR(r.scale, 1.5, 1e-14);
    EXPECT_TRUE(r.converged);
    EXPECT_LE(r.history[r.chosen].max, 0.01);
    const std::vector<double>& matched = r.components[0].samples;
    EXPECT_LT(max_abs_difference(matched, seed, 1.5), 1e-10L * peak(matched));
    const Ends e = ends_of(matched);
    EXPECT_LT(std::fabs(e.v), 1e-10L * peak_velocity(matched));
    EXPECT_LT(std::fabs(e.d), 1e-9L * peak_velocity(matched) * kDuration);
}

// The record returned, its spectrum, its misfit and its measures belong together, and each
// measure is the one worked here from the samples.
void expect_consistent(const MatchResult& r, const std::vector<std::vector<double>>& seeds) {
    ASSERT_EQ(r.components.size(), seeds.size());
    std::vector<double> psa;
    // A pair is judged by its RotD100 and a single record by its PSA, both at the result's own
    // periods.
    if (seeds.size() == 2)
        psa = rotdnn_spectrum(r.components[0].samples, r.components[1].samples, kDt, r.periods,
                              0.05, 100);
    else
        psa = psa_of(r.components[0].samples, r.periods);
    // Exact equality: the spectrum reported must be the one the returned samples give, bit for
    // bit.
    EXPECT_EQ(psa, r.psa_matched);
    long double worst = 0, squares = 0;
    for (std::size_t j = 0; j < psa.size(); ++j) {
        // The misfit at a period is |psa/target − 1|; history keeps its maximum and its root mean
        // square, which are recomputed here in long double.
        const long double e = std::fabs(static_cast<long double>(psa[j]) / r.target[j] - 1);
        worst = std::max(worst, e);
        squares += e * e;
    }
    EXPECT_NEAR(r.history[r.chosen].max, static_cast<double>(worst), 1e-12);
    EXPECT_NEAR(r.history[r.chosen].rms, static_cast<double>(std::sqrt(squares / psa.size())),
                1e-12);

    for (std::size_t c = 0; c < seeds.size(); ++c) {
        SCOPED_TRACE(c);
        const MatchedComponent& m = r.components[c];
        const Ends e = ends_of(m.samples);
        EXPECT_NEAR(m.final_velocity_mm_s, static_cast<double>(e.v), 1e-9);
        EXPECT_NEAR(m.final_displacement_mm, static_cast<double>(e.d), 1e-9);
        EXPECT_LT(std::fabs(e.v), 1e-10L * peak_velocity(m.samples));
        EXPECT_LT(std::fabs(e.d), 1e-9L * peak_velocity(m.samples) * kDuration);
        // PGA/g, Arias π/(2g)·∫a² dt (m/s) and D5–95 from the Husid curve, by hand.
        const auto measures = [](const std::vector<double>& a) {
            // H is the running trapezoidal integral of a²: the Husid curve before it is
            // normalised.
            std::vector<long double> H(a.size(), 0.0L);
            for (std::size_t i = 1; i < a.size(); ++i)
                H[i] = H[i - 1] + (static_cast<long double>(a[i - 1]) * a[i - 1] +
                                   static_cast<long double>(a[i]) * a[i]) /
                                      2 * kDt;
            // at finds the first i with H[i] ≥ level·H.back() and interpolates linearly on [i − 1,
            // i]. If H[i − 1] is 4 % and H[i] is 6 % of the total, level 0.05 gives (i − 0.5)·dt.
            const auto at = [&](long double level) {
                const long double want = level * H.back();
                std::size_t i = 1;
                while (H[i] < want) ++i;
                return (i - 1 + (want - H[i - 1]) / (H[i] - H[i - 1])) * kDt;
            };
            RecordCharacter c;
            c.pga_g = static_cast<double>(peak(a) / kStandardGravity);
            // With a in mm/s², H is in mm²/s³; dividing by g in mm/s² leaves mm/s, and the 1000
            // turns that into m/s.
            c.arias_m_s = static_cast<double>(std::numbers::pi_v<long double> /
                                              (2 * kStandardGravity) * H.back() / 1000);
            c.d5_95_s = static_cast<double>(at(0.95L) - at(0.05L));
            return c;
        };
        // before is checked against the seed as given and after against the returned samples, so
        // both measure sets are tied to their own records.
        for (const auto& [got, a] : {std::pair{m.before, seeds[c]}, {m.after, m.samples}}) {
            const RecordCharacter want = measures(a);
            EXPECT_NEAR(got.pga_g, want.pga_g, 1e-12 * want.pga_g);
            EXPECT_NEAR(got.arias_m_s, want.arias_m_s, 1e-12 * want.arias_m_s);
            EXPECT_NEAR(got.d5_95_s, want.d5_95_s, 1e-9);
        }
    }
}

TEST(Matching, TiltedTargetIsMatchedWithinTheToleranceAndEndsAtRest) {
    const std::vector<double> seed = at_rest_record(3);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    const std::vector<double> target = tilted(periods, psa_of(seed, periods));
    const MatchResult r = match_record(seed, kDt, tabulated(periods, target), request(15, 0.05));
    EXPECT_TRUE(r.converged);
    EXPECT_LE(r.history[r.chosen].max, 0.05);
    // The rms must fall to a third of the seed's starting misfit, not merely pass under the
    // tolerance at the maximum.
    EXPECT_LT(r.history[r.chosen].rms, r.history[0].rms / 3);
    // More than 5 % of the peak away from the scaled seed, so the match was made by changing the
    // record, not by scaling it.
    EXPECT_GT(max_abs_difference(r.components[0].samples, seed, r.scale), 0.05L * peak(seed));
    expect_consistent(r, {seed});

    // Below the range the spectrum stays near the scaled seed's: the wavelets touch the band of
    // the range (and a margin) only; what moves the short periods is the peak acceleration,
    // which the band's content shares.
    const std::vector<double> below{0.02, 0.03};
    // 0.02 and 0.03 s lie below Ta = 0.1 s, outside the matching range.
    const std::vector<double> before = psa_of(seed, below);
    const std::vector<double> after = psa_of(r.components[0].samples, below);
    for (std::size_t j = 0; j < below.size(); ++j) {
        SCOPED_TRACE(below[j]);
        EXPECT_NEAR(after[j] / (r.scale * before[j]), 1.0, 0.1);
    }
    EXPECT_NEAR(r.components[0].after.pga_g / (r.scale * r.components[0].before.pga_g), 1.0, 0.1);
}

TEST(Matching, PairToTiltedRotD100IsMatchedWithinTheToleranceAndEndsAtRest) {
    // The second component is scaled by 0.7, so the two components differ in amplitude as well as
    // in phase.
    const std::vector<double> a1 = at_rest_record(4), a2 = at_rest_record(5, 0.7);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    const std::vector<double> rotd100 = rotdnn_spectrum(a1, a2, kDt, periods, 0.05, 100);

    std::vector<double> doubled = rotd100;
    for (double& t : doubled) t *= 1.5;
    const MatchResult scaled =
        match_pair(a1, a2, kDt, tabulated(periods, doubled), request(15, 0.01));
    EXPECT_NEAR(scaled.scale, 1.5, 1e-14);
    EXPECT_TRUE(scaled.converged);
    // Scaling alone meets a 1.5-times target, so the second component, like the first, must come
    // back as 1.5 times its seed.
    EXPECT_LT(max_abs_difference(scaled.components[1].samples, a2, 1.5), 1e-10L * peak(a2));

    const MatchResult r =
        match_pair(a1, a2, kDt, tabulated(periods, tilted(periods, rotd100)), request(15, 0.05));
    EXPECT_TRUE(r.converged);
    EXPECT_LE(r.history[r.chosen].max, 0.05);
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_GT(max_abs_difference(r.components[c].samples, c == 0 ? a1 : a2, r.scale),
                  0.05L * peak(c == 0 ? a1 : a2));
    expect_consistent(r, {a1, a2});
}

// The shorter component is padded with zeros and both come back at the longer length.
TEST(Matching, PairOfUnequalLengthsComesBackAtTheLongerLength) {
    const std::vector<double> a1 = at_rest_record(6);
    std::vector<double> a2 = at_rest_record(7);
    // a2 is 100 samples, or 1 s, shorter, so it has 1901 samples against a1's 2001.
    a2.resize(a2.size() - 100);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    // The target is the pair's own RotD50 and the percentile is set to 50 to match, so two
    // iterations must leave the misfit below 1e-6.
    const MatchResult r = match_pair(
        a1, a2, kDt, tabulated(periods, rotdnn_spectrum(a1, a2, kDt, periods, 0.05, 50)), [] {
            MatchRequest q = request(2, 0);
            q.percentile = 50;
            return q;
        }());
    EXPECT_EQ(r.components[0].samples.size(), a1.size());
    EXPECT_EQ(r.components[1].samples.size(), a1.size());
    EXPECT_LT(r.history[r.chosen].max, 1e-6);
}

// A seed that drifts is returned (iterations 0: scaling and baseline only) with a straight line
// added: second differences zero, and the ends at rest.
TEST(Matching, BaselineCorrectionAddsAStraightLine) {
    std::vector<double> seed = at_rest_record(8);
    // A constant 3 mm/s² over 20 s leaves v = 3·20 = 60 mm/s and d = ½·3·20² = 600 mm at the end.
    for (double& a : seed) a += 3.0;  // 60 mm/s of velocity and 600 mm of displacement by the end
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    // Zero iterations: only the scale factor and the baseline line are applied, with no wavelets
    // added.
    const MatchResult r =
        match_record(seed, kDt, tabulated(periods, psa_of(seed, periods)), request(0, 0));
    ASSERT_EQ(r.history.size(), 1u);
    EXPECT_NEAR(r.scale, 1.0, 1e-15);
    const std::vector<double>& m = r.components[0].samples;
    long double bend = 0;
    // d0, d1 and d2 are the correction added at three consecutive samples; their second difference
    // is zero for any correction of the form a + b·t.
    for (std::size_t i = 2; i < m.size(); ++i) {
        const long double d0 = static_cast<long double>(m[i - 2]) - seed[i - 2],
                          d1 = static_cast<long double>(m[i - 1]) - seed[i - 1],
                          d2 = static_cast<long double>(m[i]) - seed[i];
        bend = std::max(bend, std::fabs(d2 - 2 * d1 + d0));
    }
    EXPECT_LT(bend, 1e-12L * peak(seed));
    // The correction must be more than 1 mm/s² at the first sample, so a run that left the seed
    // unchanged does not pass the straight-line test.
    EXPECT_GT(std::fabs(static_cast<long double>(m[0]) - seed[0]), 1.0L);  // it did correct
    const Ends e = ends_of(m);
    EXPECT_LT(std::fabs(e.v), 1e-10L * peak_velocity(m));
    EXPECT_LT(std::fabs(e.d), 1e-9L * peak_velocity(m) * kDuration);
}

TEST(Matching, ProgressCountsEverySpectrumAndCancelStops) {
    const std::vector<double> seed = at_rest_record(9);
    const std::vector<double> periods = matching_periods(kRange, kMatchPeriodsPerDecade);
    const TabulatedSpectrum target = tabulated(periods, tilted(periods, psa_of(seed, periods)));
    RunControl control;
    const MatchResult r = match_record(seed, kDt, target, request(15, 0.2), &control);
    // A tolerance of 0.2 is met before all 15 iterations, so fewer than the 16 possible history
    // entries are made.
    EXPECT_LT(r.history.size(), 17u);  // stopped early at the tolerance
    // total counts 17 spectra per period even though the run stopped early, and done must reach
    // total by the end.
    EXPECT_EQ(control.total.load(), 17 * static_cast<std::int64_t>(periods.size()));
    EXPECT_EQ(control.done.load(), control.total.load());

    RunControl cancelled;
    cancelled.cancel = true;
    // cancel is set before the call, so the run throws Cancelled instead of returning a result.
    EXPECT_THROW(match_record(seed, kDt, target, request(15, 0), &cancelled), Cancelled);
}

TEST(Matching, RefusesBadInputByName) {
    const std::vector<double> ok = at_rest_record(10);
    // An all-zero record of full length and a record of one sample, each for its own refusal.
    const std::vector<double> zero(ok.size(), 0.0), one{1.0};
    std::vector<double> bad = ok;
    // Index 2 is reported as "Sample 3": the message counts samples from 1.
    bad[2] = NAN;
    // narrow starts at 0.2 s, above Ta = 0.1 s; wide spans 0.01–20 s, so the cases that use it get
    // past the target's cover to their own check.
    const TabulatedSpectrum narrow("narrow.csv", {{0.2, 1.0, 2}, {1.0, 0.5, 3}});
    const TabulatedSpectrum wide("wide.csv", {{0.01, 1.0, 2}, {20.0, 0.5, 3}});
    const DesignSpectrum asce7 = Asce7Spectrum{1.0, 0.6, 8};
    // Each case starts from request(15, 0) and changes the one field under test.
    const auto with = [](auto change) {
        MatchRequest r = request(15, 0);
        change(r);
        return r;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string message;
    };
    const Case cases[] = {
        {"target not covering the range", [&] { match_record(ok, kDt, narrow, request(15, 0)); },
         "The target over the matching range 0.1–2 s at ξ = 0.05: narrow.csv: period 0.1 s is "
         "outside the target's 0.2–1 s"},
        {"target at a damping its code does not give",
         [&] { match_record(ok, kDt, asce7, with([](MatchRequest& r) { r.damping = 0.02; })); },
         "The target over the matching range 0.1–2 s at ξ = 0.02: asce7: ASCE 7-16 §11.4.6 "
         "gives the 5 % damped spectrum; damping ratio 0.02 is refused (use 0.05, or give the "
         "target "
         "as @FILE)"},
        {"range beyond the Nyquist period",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) {
                                // Ta = 0.015 s lies below the Nyquist period 2·0.01 = 0.02 s.
                                r.range = {0.015, 2};
                            })); },
         "The matching range 0.015–2 s starts below the record's Nyquist period 0.02 s (twice "
         "the time step)"},
        {"range beyond the duration",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) {
                                // Tb = 25 s lies beyond the fixture's 20 s duration.
                                r.range = {0.1, 25};
                            })); },
         "The matching range 0.1–25 s ends beyond the record's duration 20 s"},
        {"range reversed",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) {
                                // Ta above Tb breaks 0 < Ta < Tb even though both values are
                                // positive.
                                r.range = {2, 1};
                            })); },
         "The matching range 2–1 s is not 0 < Ta < Tb"},
        {"zero record", [&] { match_record(zero, kDt, wide, request(15, 0)); },
         "The record is zero throughout; it has no spectrum to match"},
        {"zero second component", [&] { match_pair(ok, zero, kDt, wide, request(15, 0)); },
         "The second component is zero throughout; it has no spectrum to match"},
        {"one sample", [&] { match_record(one, kDt, wide, request(15, 0)); },
         "Matching needs at least 2 samples; the record holds 1"},
        {"sample not finite", [&] { match_pair(bad, ok, kDt, wide, request(15, 0)); },
         "Sample 3 of the first component is not a finite number"},
        {"time step 0", [&] { match_record(ok, 0.0, wide, request(15, 0)); },
         "The time step 0 s is not a positive number"},
        {"damping 1",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) { r.damping = 1; })); },
         "The damping ratio 1 is outside 0 ≤ ξ < 1"},
        {"iterations below 0",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) { r.iterations = -1; })); },
         "The number of iterations -1 is below 0"},
        {"tolerance NaN",
         [&] { match_record(ok, kDt, wide, with([](MatchRequest& r) { r.tolerance = NAN; })); },
         "The misfit tolerance nan is not a number ≥ 0"},
        {"percentile beyond 100",
         [&] { match_pair(ok, ok, kDt, wide, with([](MatchRequest& r) { r.percentile = 101; })); },
         "The RotD percentile 101 is outside 0 … 100"},
        {"density 0",
         [&] {
             // 0 periods per decade lies below the accepted 1 … 1000.
             match_record(ok, kDt, wide, with([](MatchRequest& r) { r.periods_per_decade = 0; }));
         },
         "The matching periods per decade 0 are outside 1 … 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are compared exactly, so any change in wording or in number format breaks these
        // cases.
        EXPECT_EQ(thrown_message(c.run), c.message);
    }
}

}  // namespace
}  // namespace vannoque
