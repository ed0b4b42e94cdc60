// The pipeline from a record to its spectrum: period grids worked by hand, the oscillator of a
// period, response_spectrum against closed forms, its refusals, and the window's sweep giving
// the very peaks of response_spectrum.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "checked.h"
#include "pipeline.h"
#include "record_fixture.h"
#include "spectrum.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::noise_record;
using testing::thrown_message;
using testing::workspace_with;

TEST(PeriodGrid, FormsLinearLogAndListGrids) {
    struct Case {
        const char* text;
        std::vector<double> want;
        double tolerance;  // relative, for the inner periods of a log grid
    } const cases[] = {
        {"0:1:0.25", {0, 0.25, 0.5, 0.75, 1}, 0},
        {"1:3.5:1", {1, 2, 3}, 0},        // 2.5 intervals → 2: ties to even
        {"1:4.5:1", {1, 2, 3, 4, 5}, 0},  // 3.5 → 4
        {"1:3.4:1", {1, 2, 3}, 0},        // 2.4 → 2: the end is not kept
        {"2:2:0.5", {2}, 0},
        {"0.5 : 4 : 0.5", {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, 0},
        {"log:0.01:10:4", {0.01, 0.1, 1, 10}, 1e-15},
        {"log:2:32:5", {2, 4, 8, 16, 32}, 1e-15},
        {"log:3:3:1", {3}, 0},
        // log(b/a) would overflow here; the ends stay exact and the middle is 10^0.
        {"log:1e-300:1e300:3", {1e-300, 1, 1e300}, 1e-12},
        // e^span beyond the double range: the middle is √(2^−1074 · 1e308) = 2^−537 · 1e154.
        {"log:5e-324:1e308:3", {5e-324, std::ldexp(1e154, -537), 1e308}, 1e-12},
        {"0,0.01,0.1", {0, 0.01, 0.1}, 0},
        {"2, 0.5 ,1e-3", {2, 0.5, 0.001}, 0},
        {"0", {0}, 0},
        {"+1,.5,5.,1e0", {1, 0.5, 5, 1}, 0},  // every form of a number
        {"log:+0.1:1e1:+2", {0.1, 10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<double> got = parse_period_grid(c.text);
        ASSERT_EQ(got.size(), c.want.size());
        EXPECT_EQ(got.front(), c.want.front());
        EXPECT_EQ(got.back(), c.want.back());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], c.tolerance * c.want[i]) << "period " << i;
    }
}

// Beside the comma as decimal separator the numbers take it, or the point, and a list's items
// are separated by semicolons.
TEST(PeriodGrid, WithTheCommaAsDecimalSeparator) {
    EXPECT_EQ(parse_period_grid("0,5:1,5:0,5", ","), (std::vector<double>{0.5, 1, 1.5}));
    EXPECT_EQ(parse_period_grid("0,1; 0.2;2", ","), (std::vector<double>{0.1, 0.2, 2}));
    const std::vector<double> log = parse_period_grid("log:0,02:4:80", ",");
    EXPECT_EQ(log, parse_period_grid("log:0.02:4:80"));
    EXPECT_EQ(parse_period_grid("1,5", ","), (std::vector<double>{1.5}));
    EXPECT_EQ(thrown_message([] { parse_period_grid("0.1,0.2", ","); }),
              "'0.1,0.2': '0.1,0.2' is not a number");
    EXPECT_EQ(list_separator(","), ';');
    EXPECT_EQ(list_separator("."), ',');
}

// The window's defaults: 119 intervals, ending exactly on 6, each period formed from its index.
TEST(PeriodGrid, TheWindowsDefaultGrid) {
    const std::vector<double> periods = linear_periods(0.05, 6.0, 0.05);
    ASSERT_EQ(periods.size(), 120u);
    EXPECT_EQ(periods[1], 0.1);
    EXPECT_EQ(periods.back(), 6.0);
    EXPECT_EQ(parse_period_grid("0.05:6:0.05"), periods);
    // 100000 periods are allowed, 100001 are not; (10 − 0)/0.0001 rounds to 100000 intervals.
    EXPECT_EQ(parse_period_grid("0:9.9999:0.0001").size(), 100000u);
}

TEST(PeriodGrid, TheWindowsRuleKeepsItsFaults) {
    struct Case {
        double t_start, t_end, dT;
        const char* message;
    } const cases[] = {
        {0.05, 6, 0, "Floating point division by zero"},
        {1, 1, 0, "Invalid floating point operation"},
        {0, 10, 1e-9, "Invalid floating point operation"},
        {1, 0, 1, "The period range holds no period"},
        {5, 0, 1, "Range check error"},
        {0, 10, 1e-4, "The period range holds 100001 periods; at most 100000 are allowed"},
        {0, 1.7e308, 1.1e308, "Floating point overflow"},  // 1.5 → 2 intervals: 2.2e308
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrown_message([&] { linear_periods(c.t_start, c.t_end, c.dT); }), c.message);
    }
    // Negative periods and 0 are the window's to judge.
    EXPECT_EQ(linear_periods(-1, 1, 0.5), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
    EXPECT_EQ(linear_periods(6, 4, -1), (std::vector<double>{6, 5, 4}));
    // The periods before one that cannot be formed are kept beside its fault.
    const LinearPeriods grid = form_linear_periods(1e308, 0.6e308, 3);
    EXPECT_EQ(grid.periods, (std::vector<double>{1e308, 1.6e308}));
    ASSERT_TRUE(grid.fault);
    EXPECT_STREQ(grid.fault->what(), "Floating point overflow");
}

TEST(PeriodGrid, Refusals) {
    const std::string many_zeros = [] {
        std::string text = "0";
        for (int i = 0; i < 100000; ++i) text += ",0";
        return text;
    }();
    struct Case {
        std::string text;
        std::string message;
    } const cases[] = {
        {"", "'': '' is not a number"},
        {"0.1,,0.2", "'0.1,,0.2': '' is not a number"},
        {"0.1,x", "'0.1,x': 'x' is not a number"},
        {"0.1;0.2", "'0.1;0.2': '0.1;0.2' is not a number"},
        {"1e400", "'1e400': '1e400' lies outside the double range"},
        {"-0.1", "'-0.1': the period '-0.1' is negative"},
        {"inf", "'inf': 'inf' is not a number"},
        {"0.1,nan", "'0.1,nan': 'nan' is not a number"},
        {many_zeros,
         "'" + many_zeros.substr(0, 60) + "...': 100001 periods; at most 100000 are allowed"},
        {"1:2", "'1:2': write start:end:step"},
        {"1:2:3:4", "'1:2:3:4': write start:end:step"},
        {"-1:6:0.05", "'-1:6:0.05': the period '-1' is negative"},
        {"0.05:inf:0.05", "'0.05:inf:0.05': 'inf' is not a number"},
        {"0.05:6:0", "'0.05:6:0': the step '0' is not a positive number"},
        {"6:0.05:-0.05", "'6:0.05:-0.05': the step '-0.05' is not a positive number"},
        {"0.05:6:inf", "'0.05:6:inf': 'inf' is not a number"},
        {"6:0.05:0.05", "'6:0.05:0.05': the end '0.05' lies below the start"},
        {"0:10:0.0001",
         "'0:10:0.0001': The period range holds 100001 periods; at most 100000 are allowed"},
        {"0:1e300:1e-300",
         "'0:1e300:1e-300': more than 2147483647 periods; at most 100000 are allowed"},
        {"0:1.7e308:1.1e308", "'0:1.7e308:1.1e308': its last period lies outside the double range"},
        {"log:0.01:10", "'log:0.01:10': write log:start:end:count"},
        {"log:0:10:5", "'log:0:10:5': a log grid needs finite ends above 0"},
        {"log:1:inf:5", "'log:1:inf:5': 'inf' is not a number"},
        {"log:1:10:0", "'log:1:10:0': a log grid needs at least 1 period, not 0"},
        {"log:1:10:-3", "'log:1:10:-3': a log grid needs at least 1 period, not -3"},
        {"log:1:10:2.5", "'log:1:10:2.5': the count '2.5' is not a whole number"},
        {"log:1:10:", "'log:1:10:': the count '' is not a whole number"},
        {"log:1:10:100001", "'log:1:10:100001': 100001 periods; at most 100000 are allowed"},
        {"log:1:10:99999999999999999999",
         "'log:1:10:99999999999999999999': the count '99999999999999999999' is far too large"},
        {"log:10:1:5", "'log:10:1:5': a log grid needs its start below its end"},
        {"log:2:2:5", "'log:2:2:5': a log grid needs its start below its end"},
        {"log:1:2:1", "'log:1:2:1': a log grid of 1 period needs equal ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(thrown_message([&] { parse_period_grid(c.text); }), c.message);
    }
}

TEST(Dampings, ListsAndRefusals) {
    EXPECT_EQ(parse_dampings("0.05"), (std::vector<double>{0.05}));
    EXPECT_EQ(parse_dampings("0, 0.02,0.999"), (std::vector<double>{0, 0.02, 0.999}));
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"", "'': '' is not a number"},
        {"0.05,x", "'0.05,x': 'x' is not a number"},
        {"0.05,1", "'0.05,1': the damping ratio '1' lies outside 0 ≤ ξ < 1"},
        {"-0.01", "'-0.01': the damping ratio '-0.01' lies outside 0 ≤ ξ < 1"},
        {"nan", "'nan': 'nan' is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(thrown_message([&] { parse_dampings(c.text); }), c.message);
    }
}

// K = c²/T² and ω = c/T with c = 6.28318530717958: at T = 1 and T = 2 (exact scalings) they are
// c² and c rounded to double, and c²/4 and c/2.
TEST(UnitOscillator, StiffnessAndFrequencyOfAPeriod) {
    const double c2 = static_cast<double>(kPeriodConstantSquared);
    const double c = static_cast<double>(kPeriodConstant);
    struct Case {
        double T, K, omega;
    } const cases[] = {{1, c2, c}, {2, c2 / 4, c / 2}, {-2, c2 / 4, -c / 2}, {0.5, c2 * 4, c * 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.T);
        const Oscillator o = unit_oscillator(k.T);
        EXPECT_EQ(o.period, k.T);
        EXPECT_EQ(o.stiffness, k.K);
        EXPECT_EQ(o.omega, k.omega);
    }
    EXPECT_EQ(thrown_message([] { unit_oscillator(0); }), "Floating point division by zero");
    EXPECT_EQ(thrown_message([] { unit_oscillator(1e-160); }), "Floating point overflow");
    EXPECT_EQ(thrown_message([] { unit_oscillator(1e300); }), "Floating point division by zero");
}

// A step of constant ground acceleration a0 on an undamped oscillator from rest:
// x = −a0/ω²·(1 − cos ωt), v = −a0/ω·sin ωt, absolute acceleration ω²·x. Peaks 2·a0/ω² at T/2,
// a0/ω at T/4 and 2·a0: sampled exactly when T is a multiple of 4·dt, and the exact method is
// exact for a record linear between samples. ω = c/T as the method forms it.
TEST(ResponseSpectrum, ConstantGroundAccelerationGivesTheStepResponse) {
    const double a0 = 980, dt = 0.01, g = kStandardGravity;
    const std::vector<double> record(401, a0);
    SpectrumRequest request{{0.2, 0, 1.0, 0.4}, {0.0}, Method::Nigam, g};
    const std::vector<SpectrumRow> rows = response_spectrum(record, dt, request);
    ASSERT_EQ(rows.size(), 4u);
    for (const SpectrumRow& r : rows) {
        SCOPED_TRACE(r.period);
        EXPECT_EQ(r.damping, 0.0);
        ASSERT_TRUE(r.sv && r.sa && r.psv);
        if (r.period == 0) {  // the ground itself
            EXPECT_EQ(r.sd, 0.0);
            EXPECT_EQ(*r.sv, 0.0);
            EXPECT_EQ(*r.psv, 0.0);
            EXPECT_DOUBLE_EQ(*r.sa, a0 / g);
            EXPECT_DOUBLE_EQ(r.psa, a0 / g);
            continue;
        }
        const double w = static_cast<double>(kPeriodConstant / r.period);
        EXPECT_NEAR(r.sd, 2 * a0 / (w * w), 1e-12 * r.sd);
        EXPECT_NEAR(*r.sv, a0 / w, 1e-12 * *r.sv);
        EXPECT_NEAR(*r.sa, 2 * a0 / g, 1e-12);
        EXPECT_NEAR(*r.psv, 2 * a0 / w, 1e-12 * *r.psv);
        EXPECT_NEAR(r.psa, 2 * a0 / g, 1e-12);
    }
    EXPECT_EQ(rows[0].period, 0.2);  // in the order given
    EXPECT_EQ(rows[2].period, 1.0);
}

// PSV and PSA from the same oscillator as the sweep: ω·SD and K·SD/g, each rounded once; the
// Duhamel method gives SD and PSA only. Rows damping ratio by damping ratio.
TEST(ResponseSpectrum, PseudoQuantitiesAndRowOrder) {
    const std::vector<double> record = noise_record(601);
    for (const Method method : {Method::Duhamel, Method::Nigam}) {
        SCOPED_TRACE(static_cast<int>(method));
        SpectrumRequest request{{0.3, 0, 1.5}, {0.02, 0.05}, method, 9810.0};
        const std::vector<SpectrumRow> rows = response_spectrum(record, 0.01, request);
        ASSERT_EQ(rows.size(), 6u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const SpectrumRow& r = rows[i];
            EXPECT_EQ(r.damping, request.dampings[i / 3]);
            EXPECT_EQ(r.period, request.periods[i % 3]);
            if (r.period == 0) continue;
            const Oscillator o = unit_oscillator(r.period);
            EXPECT_EQ(r.psa, static_cast<double>(ext(o.stiffness) * r.sd / 9810.0));
            EXPECT_EQ(r.sv.has_value(), method == Method::Nigam);
            EXPECT_EQ(r.sa.has_value(), method == Method::Nigam);
            if (r.psv) EXPECT_EQ(*r.psv, static_cast<double>(ext(o.omega) * r.sd));
        }
    }
}

// A harmonic record A·sin(Ωt) brought in over 30 s (a smootherstep envelope, slow against the
// period and smooth to the second derivative, so almost no free vibration is left) and held for
// 30 s: the peaks are the steady-state amplitude
// X = (A/ω²)/√((1 − r²)² + (2ξr)²), r = Ω/ω, with SV = ΩX and SA = X·√(ω⁴ + (2ξωΩ)²)/g.
// Bound: the piecewise-linear record differs from the sine by (Ω·dt)²/12 relative, and what is
// left of the start-up transient; 1e-4 covers both.
TEST(ResponseSpectrum, HarmonicAtAndOffResonanceReachesTheSteadyState) {
    const double A = 1000, T = 0.5, w = 2 * std::numbers::pi / T, xi = 0.05, dt = 0.0005;
    const double g = 9800;
    for (double r : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(r);
        const double W = r * w;
        std::vector<double> record;
        for (int i = 0; i <= 120000; ++i) {
            const double t = i * dt, u = std::min(t / 30, 1.0);
            const double envelope = u * u * u * (10 - 15 * u + 6 * u * u);
            record.push_back(A * envelope * std::sin(W * t));
        }
        const double X = A / (w * w) / std::sqrt(std::pow(1 - r * r, 2) + std::pow(2 * xi * r, 2));
        const SpectrumRow s =
            response_spectrum(record, dt, SpectrumRequest{{T}, {xi}, Method::Nigam, g}).at(0);
        EXPECT_NEAR(s.sd, X, 1e-4 * X);
        EXPECT_NEAR(*s.sv, W * X, 1e-4 * W * X);
        const double sa = X * std::hypot(w * w, 2 * xi * w * W) / g;
        EXPECT_NEAR(*s.sa, sa, 1e-4 * sa);
    }
}

// A period of 0 is the ground itself by either method: SA = PSA = peak |a|/g, the others 0.
TEST(ResponseSpectrum, PeriodZeroIsTheGroundRowForBothMethods) {
    const std::vector<double> record{0, 100, -4900, 20};
    for (Method m : {Method::Nigam, Method::Duhamel}) {
        SCOPED_TRACE(static_cast<int>(m));
        const SpectrumRow r =
            response_spectrum(record, 0.01, SpectrumRequest{{0}, {0.05}, m, 9800}).at(0);
        EXPECT_EQ(r.period, 0);
        EXPECT_EQ(r.sd, 0);
        EXPECT_EQ(r.sv, 0.0);
        EXPECT_EQ(r.sa, 0.5);
        EXPECT_EQ(r.psv, 0.0);
        EXPECT_EQ(r.psa, 0.5);
    }
}

TEST(ResponseSpectrum, RefusalsNameThePeriod) {
    const std::vector<double> record = noise_record(201);
    struct Case {
        const char* name;
        std::vector<double> periods, dampings;
        double dt, gravity;
        const char* message;
    } const cases[] = {
        {"negative period", {0.5, -1}, {0.05}, 0.01, 9800, "T = -1 s: the period is negative"},
        {"infinite period",
         {0.5, INFINITY},
         {0.05},
         0.01,
         9800,
         "T = inf s: the period is not finite"},
        {"no gravity", {0.5}, {0.05}, 0.01, 0, "The gravity 0 mm/s² is not a positive number"},
        // K = c²/T² beyond the double range: the oscillator cannot be formed.
        {"stiffness overflows",
         {0.5, 1e-160},
         {0.05},
         0.01,
         9800,
         "T = 1e-160 s: Floating point overflow"},
        {"stiffness rounds to 0",
         {0.5, 1e300},
         {0.05},
         0.01,
         9800,
         "T = 1e+300 s: Floating point division by zero"},
        // ... but the periods before it run first, and their faults come first,
        {"an earlier period's fault first",
         {0.5, 1e-160},
         {0.05},
         0.0,
         9800,
         "Invalid floating point operation"},
        // ... for every damping ratio in turn: ξ = 1 faults only after the first ratio's periods.
        {"damping order",
         {0.5, 1e-160},
         {0.05, 1.0},
         0.01,
         9800,
         "T = 1e-160 s: Floating point overflow"},
        // PSA = K·SD/g beyond the double range for a gravity that small.
        {"PSA not finite",
         {0.5},
         {0.05},
         0.01,
         1e-310,
         "T = 0.5 s: PSA = ω²·SD/g lies outside the double range"},
        {"ground row not finite",
         {0},
         {0.05},
         0.01,
         1e-310,
         "T = 0 s: SA = PGA/g lies outside the double range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumRequest request{c.periods, c.dampings, Method::Nigam, c.gravity};
        EXPECT_EQ(thrown_message([&] { response_spectrum(record, c.dt, request); }), c.message);
    }
    // Near the smallest period whose stiffness is a double, every quantity is still finite.
    SpectrumRequest tiny{{5e-154}, {0.05}, Method::Nigam, kStandardGravity};
    const SpectrumRow row = response_spectrum(record, 0.01, tiny).at(0);
    EXPECT_TRUE(std::isfinite(row.psa) && std::isfinite(*row.psv) && std::isfinite(*row.sa));
}

TEST(ResponseSpectrum, SameBitsOnAnyThreadCountAndProgress) {
    const std::vector<double> record = noise_record(801);
    SpectrumRequest request{linear_periods(0.02, 2.0, 0.02), {0.02, 0.05, 0.1}, Method::Nigam};
    request.periods.insert(request.periods.begin(), 0.0);
    const auto run = [&](int threads, RunControl* control) {
        tbb::task_arena arena(threads);
        std::vector<SpectrumRow> rows;
        arena.execute([&] { rows = response_spectrum(record, 0.005, request, control); });
        return rows;
    };
    RunControl watch;
    const std::vector<SpectrumRow> one = run(1, &watch);
    EXPECT_EQ(watch.total, 300);  // 100 swept periods × 3 ratios; the ground is no sweep
    EXPECT_EQ(watch.done, 300);
    const std::vector<SpectrumRow> two = run(2, nullptr);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].sd, two[i].sd);
        EXPECT_EQ(one[i].sv, two[i].sv);
        EXPECT_EQ(one[i].sa, two[i].sa);
        EXPECT_EQ(one[i].psa, two[i].psa);
    }
    RunControl stop;
    stop.cancel = true;
    EXPECT_THROW(run(2, &stop), Cancelled);
}

// One code path: the window's sweep stores SA (exact method) or PSA (Duhamel) at g = 9800 as
// ALPHA and SD as KDISP, with the record scaled by gf as its solvers scale it. The last period
// is the extended solver's run (checked against it elsewhere).
TEST(ResponseSpectrum, TheWindowsSweepStoresItsRows) {
    const std::vector<double> noise = noise_record(1001);
    for (const Method method : {Method::Duhamel, Method::Nigam}) {
        for (const double gf : {1.0, 1.7}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(method)) + ", gf " + std::to_string(gf));
            Workspace ws = workspace_with(noise);
            const Spectrum s = sweep_spectrum(ws, method, 0.05, 0.05, 79, 0.01, 0.05, gf, 1000);
            std::vector<double> scaled(noise.size());
            for (std::size_t i = 0; i < noise.size(); ++i)
                scaled[i] = static_cast<double>(ext(gf) * noise[i]);
            SpectrumRequest request{linear_periods(0.05, 4.0, 0.05), {0.05}, method, kGravity};
            const std::vector<SpectrumRow> rows = response_spectrum(scaled, 0.01, request);
            ASSERT_EQ(rows.size(), 80u);
            ASSERT_EQ(s.alpha.size(), 81u);
            for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
                SCOPED_TRACE(rows[i].period);
                EXPECT_EQ(s.period[i + 1], rows[i].period);
                EXPECT_EQ(s.kdisp[i + 1], rows[i].sd);
                EXPECT_EQ(s.alpha[i + 1], method == Method::Nigam ? *rows[i].sa : rows[i].psa);
            }
        }
    }
}

}  // namespace
}  // namespace vannoque
