#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "closed_forms.h"
#include "record_fixture.h"
#include "solvers.h"
#include "test_support.h"
#include "trig.h"

namespace vannoque {
namespace {

using testing::max_abs;
using testing::solve;
using testing::SolverRun;
using testing::thrown_message;
using testing::workspace_sampling;
using testing::workspace_with;

// Largest error on the even rows up to t_end against an exact u(t).
double max_error(const std::function<double(double)>& record,
                 const std::function<double(double)>& exact, double w, double xi, double dt,
                 double t_end) {
    const int n = static_cast<int>(std::lround(t_end / dt));
    const SolverRun r =
        solve(Method::Duhamel, workspace_sampling(record, dt, n), w * w, 1.0, dt, xi, 1.0, n);
    double err = 0;
    for (int i = 0; i <= n; i += 2)
        err = std::max(err, std::fabs(r.ws.th_data[21][i] - exact(i * dt)));
    return err;
}

// Simpson's rule is fourth order: each halving of dt divides the error by about 2⁴ = 16, as
// long as the record starts at zero (otherwise the doubled first sample adds a first-order term).
TEST(Duhamel, ConvergesAtFourthOrderToTheIntegralItEvaluates) {
    const double w = 2 * std::numbers::pi / 0.5;  // T = 0.5 s
    const double a0 = 1000, r = 500;
    struct Case {
        const char* name;
        double xi;
        std::function<double(double)> record, exact;
    } const cases[] = {
        {"ramp, undamped", 0.0, [=](double t) { return r * t; },
         [=](double t) { return testing::duhamel_ramp_integral(r, w, 0.0, t); }},
        {"ramp, 5 % damping (undamped kernel frequency)", 0.05, [=](double t) { return r * t; },
         [=](double t) { return testing::duhamel_ramp_integral(r, w, 0.05, t); }},
        {"resonance, undamped", 0.0, [=](double t) { return a0 * std::sin(w * t); },
         [=](double t) { return testing::resonance_displacement(a0, w, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double previous = max_error(c.record, c.exact, w, c.xi, 0.02, 2.0);
        for (double dt : {0.01, 0.005, 0.0025}) {
            const double err = max_error(c.record, c.exact, w, c.xi, dt, 2.0);
            EXPECT_GT(previous / err, 13.0) << "dt " << dt;
            EXPECT_LT(previous / err, 19.0) << "dt " << dt;
            previous = err;
        }
        EXPECT_LT(previous,
                  1e-6 * max_abs(solve(Method::Duhamel, workspace_sampling(c.record, 0.0025, 800),
                                       w * w, 1.0, 0.0025, c.xi, 1.0, 800)
                                     .ws.th_data[21]));
    }
}

// A single load sample at row 1 weighs 4·dt/3 in every later Simpson sum, so without damping
// the even rows from 2 on follow u(t) = −(4·dt/3)·(a0/ω)·sin(ω(t − dt)) exactly.
TEST(Duhamel, FreeVibrationKeepsItsAmplitudeWithoutDamping) {
    const double K = 2700, m = 9.86, dt = 0.02, a0 = 1500;
    std::vector<double> record(2001, 0.0);
    record[1] = a0;
    const SolverRun r = solve(Method::Duhamel, workspace_with(record), K, m, dt, 0.0, 1.0, 2000);
    const double w = static_cast<double>(std::sqrt(static_cast<long double>(K) / m));
    // The phase ω·t reaches about 660 rad; rounding of ω and t (1e-16 relative each) bounds the
    // error of the sines by about 1e-13 of the amplitude.
    const double amplitude = (4 * dt / 3) * (a0 / w);
    for (int i = 2; i <= 2000; i += 2) {
        const double want = -amplitude * std::sin(w * (i - 1) * dt);
        ASSERT_NEAR(r.ws.th_data[21][i], want, 1e-12 * amplitude) << "row " << i;
    }
    EXPECT_NEAR(r.KDISP, amplitude, 1e-3 * amplitude);  // sampled near the crest
}

TEST(Duhamel, TheFirstSampleWeighsTwiceInTheCosineChain) {
    const double K = 2700, m = 9.86, dt = 0.02, damp = 0.05;
    const SolverRun r =
        solve(Method::Duhamel, workspace_with({100, 200, 300, 400, 500}), K, m, dt, damp, 1.0, 4);
    const auto& c = r.ws.th_data;
    const long double wn = std::sqrt(static_cast<long double>(K) / m);
    const double W = static_cast<double>(4 * std::exp(-damp * wn * dt));
    const double D = static_cast<double>(std::exp(-2 * damp * wn * dt));
    EXPECT_NEAR(c[10][2], c[4][2] + W * c[4][1] + 2 * D * c[4][0], 1e-12 * std::fabs(c[10][2]));
    EXPECT_EQ(c[10][0], c[4][0]);
    EXPECT_EQ(c[17][0], 0.0);
}

TEST(Duhamel, OddRowsCarryNoResult) {
    const SolverRun r =
        solve(Method::Duhamel, workspace_with({0, 100, -50, 300, 200, -100, 50, 10}), 2700, 9.86,
              0.02, 0.05, 1.0, 7);
    const auto& c = r.ws.th_data;
    for (int i = 1; i <= 7; i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[21][i], 0.0);
        EXPECT_EQ(c[22][i], 0.0);
        EXPECT_NE(c[20][i], 0.0);  // the kernel difference keeps its computed value
        EXPECT_EQ(c[18][i] - c[19][i], c[20][i]);
    }
    for (int i = 2; i <= 6; i += 2) {
        EXPECT_NE(c[21][i], 0.0);
        EXPECT_DOUBLE_EQ(c[22][i], 2700 * c[21][i] / (9.86 * 9800));  // base-shear coefficient
    }
    EXPECT_EQ(c[21][0], 0.0);
    EXPECT_EQ(c[22][0], 0.0);
    EXPECT_EQ(r.KDISP, max_abs(c[21]));
    EXPECT_EQ(r.ALPHA, max_abs(c[22]));
    for (const auto& column : c) EXPECT_EQ(column.size(), 8u);
    EXPECT_EQ(max_abs(c[23]), 0.0);
}

// dt = 0: every time is 0 and S = 0, so nothing moves; with gf 0 there is no load.
TEST(Duhamel, ZeroTimeStepGivesZeroPeaks) {
    const SolverRun r = solve(Method::Duhamel, workspace_with({300, -200, 100, 50, 0}), 2700, 9.86,
                              0.0, 0.05, 1, 4);
    EXPECT_EQ(r.ALPHA, 0.0);
    EXPECT_EQ(r.KDISP, 0.0);
    EXPECT_EQ(max_abs(r.ws.th_data[21]), 0.0);
    EXPECT_EQ(r.ws.th_data[24][4], 0.0);
    EXPECT_EQ(r.ws.th_data[24][0], 300.0);
}

TEST(Duhamel, WithoutDampingTheWeightsAreExactlyFourAndOne) {
    for (const double dt : {0.02, 0.0}) {
        const SolverRun r = solve(Method::Duhamel, workspace_with({10, 20, 30, 40, 50}), 2700, 9.86,
                                  dt, 0.0, 1.0, 4);
        const auto& c = r.ws.th_data;
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(c[7][i], 4 * c[5][i]);
            EXPECT_EQ(c[8][i], c[6][i] + c[9][i]);
        }
    }
}

}  // namespace
}  // namespace vannoque

namespace vannoque {
namespace {

// The solver's own argument reduction must agree with the library's sinl/cosl: to an ulp of
// long double, so the stored doubles are the same but for the rarest ties.
TEST(SinCos, AgreesWithTheLibraryAcrossTheRangeOfPhases) {
    int differing_doubles = 0;
    for (int j = 0; j < 200000; ++j) {
        const long double x = (j - 1000) * 0.04123456789L;  // −41 ... 8200 rad, both branches
        long double s, c;
        sincos_ext(x, s, c);
        const long double ulp = std::ldexp(1.0L, -63);
        ASSERT_LE(std::fabs(s - std::sin(x)), 2 * ulp) << "x = " << static_cast<double>(x);
        ASSERT_LE(std::fabs(c - std::cos(x)), 2 * ulp) << "x = " << static_cast<double>(x);
        differing_doubles += static_cast<double>(s) != static_cast<double>(std::sin(x));
    }
    EXPECT_LT(differing_doubles, 20);
}

}  // namespace
}  // namespace vannoque
