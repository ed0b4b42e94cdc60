// Baseline removal against polynomials it must remove exactly and the least-squares property,
// the band-pass filter against sinusoids inside, outside and at its corners, and every
// refusal of both as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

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
// themselves at the record's ends.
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
        const std::vector<double> out = band_pass(record, kDt, c.band);
        ASSERT_EQ(out.size(), record.size());
        double error = 0;
        for (int i = 1000; i <= 5000; ++i)
            error = std::max(error, std::fabs(out[i] - c.gain * kept[i]));
        EXPECT_LE(error, 0.01 * c.kept.A);
    }
}

TEST(BandPass, PadsEachEndByOneAndAHalfOrdersOverTheLowCorner) {
    EXPECT_DOUBLE_EQ(band_pass_pad({0.1, 25}), 60.0);
    EXPECT_DOUBLE_EQ(band_pass_pad({0.5, 0}), 12.0);
    EXPECT_DOUBLE_EQ(band_pass_pad({0, 20}), 0.3);  // no low corner: the high one
}

TEST(BandPass, ReadsTheCornersAsFlColonFh) {
    struct Case {
        const char* text;
        double low, high;
    };
    for (const Case c : {Case{"0.1:25", 0.1, 25}, Case{"0:25", 0, 25}, Case{"0.05:0", 0.05, 0},
                         Case{"1e-1:2.5e1", 0.1, 25}}) {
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
        {"words", [] { parse_band("low:high"); },
         "The filter 'low:high' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"a unit", [] { parse_band("0.1Hz:25Hz"); },
         "The filter '0.1Hz:25Hz' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"decimal comma", [] { parse_band("0,1:25"); },
         "The filter '0,1:25' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {"negative", [] { parse_band("-0.1:25"); },
         "The filter's low corner -0.1 Hz is not a number ≥ 0"},
        {"infinite", [] { parse_band("0.1:inf"); },
         "The filter's high corner inf Hz is not a number ≥ 0"},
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
