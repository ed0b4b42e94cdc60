// Baseline removal against polynomials it must remove exactly and the least-squares property,
// the band-pass filter against sinusoids inside, outside and at its corners and, pads and all,
// against an independent long-double filter (velocity, displacement, a long-period spectrum),
// and every refusal of both as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "measures.h"
#include "pipeline.h"
#include "processing.h"
#include "record_fixture.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::max_abs;
using testing::thrown_message;

constexpr double kDt = 0.01;

// p(t) = Σ c_k·t^k in time t = i·dt over 40 s, c_k = ±(k + 1)·250/40^k, each term up to
// 1750 mm/s² at the end: t⁶ reaches 4·10⁹ there, where normal equations in powers of t would
// lose every digit.
std::vector<double> polynomial(int order, int samples) {
    std::vector<double> r(samples);
    for (int i = 0; i < samples; ++i) {
        const double t = i * kDt;
        double value = 0;
        for (int k = 0; k <= order; ++k)
            value += (k % 2 ? -1 : 1) * (k + 1) * 250 * std::pow(t / 40, k);
        r[i] = value;
    }
    return r;
}

std::vector<double> sinusoid(int samples, double f, double A, double phase = 0) {
    std::vector<double> r(samples);
    for (int i = 0; i < samples; ++i)
        r[i] = A * std::sin(2 * std::numbers::pi * f * i * kDt + phase);
    return r;
}

TEST(Baseline, RemovesAPolynomialOfItsOrderExactly) {
    for (int order = 0; order <= kMaxBaselineOrder; ++order) {
        SCOPED_TRACE(order);
        const std::vector<double> record = polynomial(order, 4001);
        const std::vector<double> rest = remove_baseline(record, order);
        ASSERT_EQ(rest.size(), record.size());
        EXPECT_LE(max_abs(rest), 1e-10 * max_abs(record));
    }
    // As few samples as coefficients: the polynomial through them.
    EXPECT_LE(max_abs(remove_baseline(std::vector<double>{3, -1, 7}, 2)), 1e-12);
}

// A least-squares residual is orthogonal to every polynomial of the fitted order, and a
// sinusoid of several cycles is mostly left, as is the next order of a polynomial.
TEST(Baseline, LeavesTheResidualOrthogonalToThePolynomialsOfItsOrder) {
    std::vector<double> record = sinusoid(3001, 0.3, 800, 0.2);
    const std::vector<double> drift = polynomial(4, 3001);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] += drift[i];
    for (int order = 0; order <= kMaxBaselineOrder; ++order) {
        SCOPED_TRACE(order);
        const std::vector<double> rest = remove_baseline(record, order);
        const double n = static_cast<double>(rest.size());
        for (int k = 0; k <= order; ++k) {
            double dot = 0;
            for (std::size_t i = 0; i < rest.size(); ++i)
                dot += rest[i] * std::pow(2 * i / (n - 1) - 1, k);
            EXPECT_LE(std::fabs(dot), 1e-11 * n * max_abs(record)) << "power " << k;
        }
        EXPECT_GT(max_abs(rest), 0.5 * 800);
    }
}

// Zero-phase band-pass: the gain is G(f) = 1/(1 + (FL/f)⁸)·1/(1 + (f/FH)⁸), so a sinusoid
// well inside the band comes out unchanged, one well outside vanishes, and one at a corner
// is halved. Checked between 10 s and 50 s of 60 s, away from the start-up of the sinusoids
// themselves at the record's ends; the record's own samples start after the front pad.
TEST(BandPass, KeepsTheBandAndRemovesWhatLiesOutside) {
    struct Component {
        double f, A;
    };
    struct Case {
        const char* name;
        Band band;
        Component kept;  // comes out as gain·A
        double gain;
        std::vector<Component> removed;
    };
    const Case cases[] = {
        {"band", {0.5, 10}, {2, 1000}, 1, {{25, 800}, {0.05, 500}}},
        {"low-pass only", {0, 5}, {1, 1000}, 1, {{30, 2000}}},
        {"high-pass only", {1, 0}, {8, 300}, 1, {{0.1, 900}, {0.02, 3000}}},
        {"at the high corner", {0.5, 10}, {10, 1000}, 0.5, {{0.05, 500}}},
        {"at the low corner", {2, 20}, {2, 1000}, 0.5, {{45, 500}}},
    };
    const int n = 6001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> kept = sinusoid(n, c.kept.f, c.kept.A, 0.3);
        std::vector<double> record = kept;
        for (const Component& r : c.removed) {
            const std::vector<double> s = sinusoid(n, r.f, r.A, 1.1);
            for (int i = 0; i < n; ++i) record[i] += s[i];
        }
        const ProcessedRecord out = band_pass(record, kDt, c.band);
        const auto pad = static_cast<std::size_t>(std::ceil(band_pass_pad(c.band) / kDt));
        ASSERT_EQ(out.pad_before, pad);
        ASSERT_EQ(out.pad_after, pad);
        ASSERT_EQ(out.samples.size(), record.size() + 2 * pad);
        double error = 0;
        for (int i = 1000; i <= 5000; ++i)
            error = std::max(error, std::fabs(out.samples[pad + i] - c.gain * kept[i]));
        EXPECT_LE(error, 0.01 * c.kept.A);
    }
}

// 1.5·n/FL at each end: Converse & Brady's total for both pads (BAP manual, USGS OFR 92-296A),
// given to each (processing.h says why).
TEST(BandPass, PadsEachEndByOneAndAHalfOrdersOverTheLowCorner) {
    EXPECT_DOUBLE_EQ(band_pass_pad({0.1, 25}), 60.0);
    EXPECT_DOUBLE_EQ(band_pass_pad({0.5, 0}), 12.0);
    EXPECT_DOUBLE_EQ(band_pass_pad({0, 20}), 0.3);  // no low corner: the high one
}

// ---- the padded record against an independent filter ------------------------------------

// The band-pass worked out again in long double, with nothing of band_pass: the record between
// pads of 1.5·4/FL s (rounded up to whole steps), embedded in four times that length of zeros so
// that nothing wraps around (the filter's response runs out in the zeros), its discrete Fourier
// transform summed term by term, multiplied by G(f) = 1/(1 + (FL/f)⁸)·1/(1 + (f/FH)⁸),
// transformed back and cut to the padded record.
std::vector<long double> reference_band_pass(const std::vector<double>& record, double dt,
                                             double fl, double fh) {
    using C = std::complex<long double>;
    const auto pad = static_cast<std::size_t>(std::ceil(1.5 * 4 / fl / dt));
    const std::size_t kept = record.size() + 2 * pad, M = 4 * kept;  // M even
    const long double two_pi = 2 * std::numbers::pi_v<long double>;
    std::vector<C> w(M);
    for (std::size_t m = 0; m < M; ++m)
        w[m] = std::polar(1.0L, -two_pi * static_cast<long double>(m) / M);
    std::vector<C> X(M / 2 + 1);
    for (std::size_t k = 0; k <= M / 2; ++k) {
        C sum = 0;
        for (std::size_t j = 0; j < record.size(); ++j)
            sum += static_cast<long double>(record[j]) * w[((pad + j) * k) % M];
        const long double f = static_cast<long double>(k) / (M * dt);
        const long double gain = k == 0 ? 0
                                        : 1 / (1 + std::pow(fl / f, 8.0L)) /
                                              (1 + std::pow(f / fh, 8.0L));
        X[k] = sum * gain;
    }
    std::vector<long double> out(kept);
    for (std::size_t j = 0; j < kept; ++j) {
        long double sum = X[0].real() + X[M / 2].real() * (j % 2 ? -1 : 1);
        for (std::size_t k = 1; k < M / 2; ++k) sum += 2 * (X[k] * std::conj(w[(j * k) % M])).real();
        out[j] = sum / M;
    }
    return out;
}

// Velocity and displacement from rest at the first sample, trapezoidal, in long double.
struct Motion {
    long double pgv = 0, pgd = 0, v_end = 0, d_end = 0;
};
template <class T>
Motion integrate(const std::vector<T>& a, double dt) {
    Motion m;
    long double v = 0, d = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const long double v1 = v + (static_cast<long double>(a[i - 1]) + a[i]) / 2 * dt;
        d += (v + v1) / 2 * dt;
        v = v1;
        m.pgv = std::max(m.pgv, std::fabs(v));
        m.pgd = std::max(m.pgd, std::fabs(d));
    }
    m.v_end = v;
    m.d_end = d;
    return m;
}

// PSA (mm/s² here) of a unit-mass oscillator from rest under the ground acceleration a, taken
// as linear between samples: Chopra, Dynamics of Structures, Table 5.2.1 (the exact recurrence
// for a piecewise-linear force), in long double.
long double reference_psa(const std::vector<long double>& a, double dt, double T, double xi) {
    const long double w = 2 * std::numbers::pi_v<long double> / T, k = w * w;
    const long double s1 = std::sqrt(1 - static_cast<long double>(xi) * xi), wd = w * s1;
    const long double e = std::exp(-xi * w * dt), sn = std::sin(wd * dt), cs = std::cos(wd * dt);
    const long double A = e * (xi / s1 * sn + cs), B = e * sn / wd;
    const long double Cc =
        (2 * xi / (w * dt) + e * (((1 - 2 * xi * xi) / (wd * dt) - xi / s1) * sn -
                                  (1 + 2 * xi / (w * dt)) * cs)) / k;
    const long double D =
        (1 - 2 * xi / (w * dt) + e * ((2 * xi * xi - 1) / (wd * dt) * sn + 2 * xi / (w * dt) * cs)) / k;
    const long double A1 = -e * w / s1 * sn, B1 = e * (cs - xi / s1 * sn);
    const long double C1 = (-1 / dt + e * ((w / s1 + xi / (dt * s1)) * sn + cs / dt)) / k;
    const long double D1 = (1 - e * (xi / s1 * sn + cs)) / (k * dt);
    long double u = 0, v = 0, peak = 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const long double p0 = -a[i], p1 = -a[i + 1];
        const long double u1 = A * u + B * v + Cc * p0 + D * p1;
        v = A1 * u + B1 * v + C1 * p0 + D1 * p1;
        u = u1;
        peak = std::max(peak, std::fabs(u));
    }
    return k * peak;
}

// 20 s of a 1.1 Hz burst on a constant offset of 10 mm/s² and a step of 30 mm/s² at 5 s: as
// read, its displacement drifts away by metres; band-passed at 0.25–5 Hz it must come back.
std::vector<double> drifting_record(double dt, int samples) {
    std::vector<double> a(samples);
    for (int i = 0; i < samples; ++i) {
        const double t = i * dt;
        a[i] = 800 * std::sin(2 * std::numbers::pi * 1.1 * t) * std::exp(-std::pow((t - 8) / 3, 2)) +
               10 + (t >= 5 ? 30 : 0);
    }
    return a;
}

// The filter's response decays as e^(−2π·sin(π/8)·FL·t) (the slowest pole of the order-4
// Butterworth), so at the end of a pad of 6/FL s it is e^(−14.4) ≈ 6·10⁻⁷ of its peak. The
// transform's wrap-around (its length only 12 samples beyond the pads here) and the cut at the
// pads' ends leave the peaks and the final rest within 2·10⁻⁵ of the peaks; the displacement at
// the end, which sums the residue over the whole record, is the closest (7·10⁻⁶).
constexpr double kPadBound = 2e-5;

TEST(BandPass, IntegratesFromItsPadsAsTheIndependentFilterDoes) {
    const double dt = 0.05, fl = 0.25, fh = 5;
    const std::vector<double> record = drifting_record(dt, 400);
    const ProcessedRecord out = band_pass(record, dt, {fl, fh});
    const std::vector<long double> want = reference_band_pass(record, dt, fl, fh);
    ASSERT_EQ(out.samples.size(), want.size());
    ASSERT_EQ(out.pad_before, 480u);  // 1.5·4/0.25 = 24 s at 0.05 s

    const Motion ref = integrate(want, dt), got = integrate(out.samples, dt);
    EXPECT_NEAR(got.pgv, ref.pgv, kPadBound * ref.pgv);
    EXPECT_NEAR(got.pgd, ref.pgd, kPadBound * ref.pgd);
    // G(f) vanishes at 0 Hz with its first seven derivatives, so the filtered record's velocity
    // and displacement end at rest (the record as read drifts by metres).
    EXPECT_LE(std::fabs(ref.v_end), kPadBound * ref.pgv);
    EXPECT_LE(std::fabs(ref.d_end), kPadBound * ref.pgd);
    EXPECT_LE(std::fabs(got.v_end), kPadBound * got.pgv);
    EXPECT_LE(std::fabs(got.d_end), kPadBound * got.pgd);
    EXPECT_GT(integrate(record, dt).d_end, 100 * ref.pgd);

    // The measures integrate the padded record: the same peaks.
    const IntensityMeasures m = intensity_measures(out.samples, dt);
    EXPECT_NEAR(m.pgv_mm_s, ref.pgv, kPadBound * ref.pgv);
    EXPECT_NEAR(m.pgd_mm, ref.pgd, kPadBound * ref.pgd);
    // The filtered samples of the record's own span, without their pads, would end far from
    // rest: the drift the pads exist to hold.
    const std::vector<double> cut(out.samples.begin() + 480, out.samples.end() - 480);
    EXPECT_GT(std::fabs(integrate(cut, dt).d_end), 0.05 * ref.pgd);
}

// At 10 s, beyond the low corner, the response comes mostly from the filter's spill into the
// pads: the spectrum of the padded record against the exact recurrence on the reference filter.
TEST(BandPass, SpectrumAtALongPeriodMatchesTheIndependentFilter) {
    const double dt = 0.05, fl = 0.25, fh = 5;
    const std::vector<double> record = drifting_record(dt, 400);
    const ProcessedRecord out = process_samples(record, dt, {std::nullopt, Band{fl, fh}});
    const std::vector<long double> want = reference_band_pass(record, dt, fl, fh);
    for (const double T : {2.0, 10.0}) {
        SCOPED_TRACE(T);
        const double psa = static_cast<double>(reference_psa(want, dt, T, 0.05)) / kStandardGravity;
        const std::vector<SpectrumRow> rows =
            response_spectrum(out.samples, dt, {{T}, {0.05}, Method::Nigam, kStandardGravity});
        EXPECT_NEAR(rows[0].psa, psa, kPadBound * psa);
    }
    // Without its pads the record's spectrum at 10 s is another number.
    const std::vector<double> cut(out.samples.begin() + 480, out.samples.end() - 480);
    const double padded = static_cast<double>(reference_psa(want, dt, 10.0, 0.05));
    std::vector<long double> cut_ld(cut.begin(), cut.end());
    EXPECT_GT(std::fabs(static_cast<double>(reference_psa(cut_ld, dt, 10.0, 0.05)) - padded),
              0.05 * padded);
}

// The baseline is fitted to the record's own samples, before the pads: a constant less its
// mean is zero, and zero filtered is zero (the filter first would leave the constant's box
// edges ringing in the pads). Without a filter there are no pads; without either, the record.
TEST(Processing, BaselineOnTheRecordThenTheFilterWithItsPads) {
    const std::vector<double> constant(500, 250.0);
    const ProcessedRecord both = process_samples(constant, kDt, {0, Band{0.5, 20}});
    EXPECT_EQ(both.pad_before, 1200u);  // 12 s at 0.01 s
    EXPECT_EQ(both.samples.size(), 500u + 2 * 1200);
    EXPECT_LE(max_abs(both.samples), 1e-12 * 250);
    EXPECT_GT(max_abs(band_pass(constant, kDt, {0.5, 20}).samples), 1.0);

    const std::vector<double> record = sinusoid(700, 0.7, 300, 0.4);
    const ProcessedRecord baseline = process_samples(record, kDt, {2, std::nullopt});
    EXPECT_EQ(baseline.pad_before + baseline.pad_after, 0u);
    EXPECT_EQ(baseline.samples, remove_baseline(record, 2));
    const ProcessedRecord none = process_samples(record, kDt, {});
    EXPECT_EQ(none.samples, record);
}

TEST(BandPass, ReadsTheCornersAsFlColonFh) {
    struct Case {
        const char* text;
        double low, high;
    };
    for (const Case c : {Case{"0.1:25", 0.1, 25}, Case{"0:25", 0, 25}, Case{"0.05:0", 0.05, 0},
                         Case{"1e-1:2.5e1", 0.1, 25}, Case{"+.1 : 25.", 0.1, 25}}) {
        SCOPED_TRACE(c.text);
        const Band band = parse_band(c.text);
        EXPECT_EQ(band.low_hz, c.low);
        EXPECT_EQ(band.high_hz, c.high);
    }
}

TEST(Processing, RefusesWhatItCannotDo) {
    const std::vector<double> ok(100, 1.0);
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"order -1", [&] { remove_baseline(ok, -1); }, "The baseline order -1 is outside 0 to 6"},
        {"order 7", [&] { remove_baseline(ok, 7); }, "The baseline order 7 is outside 0 to 6"},
        {"too few samples",
         [] {
             remove_baseline(std::vector<double>{1, 2, 3}, 3);
         },
         "A baseline of order 3 needs at least 4 samples; the record holds 3"},
        {"baseline of a NaN",
         [] {
             remove_baseline(std::vector<double>{1, NAN, 3}, 1);
         },
         "Sample 2 of the record is not a finite number"},
        {"one corner", [] { parse_band("0.1"); },
         "The filter '0.1' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"three corners", [] { parse_band("0.1:25:3"); },
         "The filter '0.1:25:3' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"no low corner", [] { parse_band(":25"); },
         "The filter ':25' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"words", [] { parse_band("low:high"); }, "The filter 'low:high': 'low' is not a number"},
        {"a unit", [] { parse_band("0.1Hz:25Hz"); },
         "The filter '0.1Hz:25Hz': '0.1Hz' is not a number"},
        {"decimal comma", [] { parse_band("0,1:25"); },
         "The filter '0,1:25': '0,1' is not a number"},
        {"beyond the double range", [] { parse_band("0:1e999"); },
         "The filter '0:1e999': '1e999' lies outside the double range"},
        {"negative", [] { parse_band("-0.1:25"); },
         "The filter's low corner -0.1 Hz is not a number ≥ 0"},
        {"infinite", [] { parse_band("0.1:inf"); }, "The filter '0.1:inf': 'inf' is not a number"},
        {"both 0", [] { parse_band("0:0"); },
         "The filter has neither corner (FL:FH with 0 for none, not both)"},
        {"swapped", [] { parse_band("25:0.1"); },
         "The filter's low corner 25 Hz is not below its high corner 0.1 Hz"},
        {"equal", [] { parse_band("5:5"); },
         "The filter's low corner 5 Hz is not below its high corner 5 Hz"},
        {"high corner at the Nyquist frequency",
         [&] {
             band_pass(ok, 0.01, {0.1, 50});
         },
         "The filter's corner 50 Hz is not below the record's Nyquist frequency 50 Hz (time "
         "step 0.01 s)"},
        {"low corner above the Nyquist frequency",
         [&] {
             band_pass(ok, 0.1, {8, 0});
         },
         "The filter's corner 8 Hz is not below the record's Nyquist frequency 5 Hz (time step "
         "0.1 s)"},
        {"pads too long",
         [&] {
             band_pass(ok, 0.01, {1e-5, 10});
         },
         "The filter's pads of 600000 s each make the record longer than 16777216 samples; "
         "raise the low corner"},
        {"filter without a record",
         [] {
             band_pass(std::vector<double>{}, 0.01, {0.1, 10});
         },
         "No ground-motion record has been imported"},
        {"filter with dt 0",
         [&] {
             band_pass(ok, 0, {0.1, 10});
         },
         "The time step 0 s is not a positive number"},
        {"filter of an infinity",
         [] {
             band_pass(std::vector<double>{0, INFINITY}, 0.01, {0.1, 10});
         },
         "Sample 2 of the record is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown_message(c.run), c.message);
    }
}

}  // namespace
}  // namespace vannoque
