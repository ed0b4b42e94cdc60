/*
 * Checks the solver selected by Method::Nigam against closed forms and structural rules, reading
 * each run's displacement from th_data column 21, acceleration over 9800 from column 22, the
 * scaled record from column 24, and the peaks KDISP and ALPHA. Runs go through solve, or call
 * duhamel_calc and classic_clac directly on Workspace objects built by the test helpers. Cases
 * cover exactness on piecewise-linear records, amplitude kept in free vibration, second-order
 * convergence, which columns are filled, linearity in the amplification factor, growth under
 * negative damping, and what the nigam_disp and nigam_acc series keep when a shorter run follows a
 * longer one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "closed_forms.h"
#include "record_fixture.h"
#include "solvers.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::solve;
using testing::SolverRun;
using testing::State;
using testing::thrown_message;
using testing::workspace_sampling;
using testing::workspace_with;

// A record that really is piecewise linear is solved exactly: every row agrees with the closed
// form to round-off. The bound, 1e-12 of the peak, leaves room for the cancellations inside the
// coefficients (q, r and s lose about log10(1/ω·dt) digits) over 1000 steps.
TEST(Nigam, MatchesConstantAndRampExcitationToRoundOff) {
    // With T = 0.8 s and dt = 0.01, ω·dt is about 0.0785.
    const double m = 2.0, T = 0.8, dt = 0.01;
    // K = ω²·m, so the oscillator's natural circular frequency is exactly w.
    const double w = 2 * std::numbers::pi / T;
    const double K = w * w * m;
    const int n = 1000;
    struct Case {
        const char* name;
        double xi;
        std::function<double(double)> record;
        std::function<State(double)> exact;
    } const cases[] = {
        {"constant, undamped", 0.0, [](double) { return 980.0; },
         [=](double t) { return testing::constant_response(980, w, 0.0, t); }},
        {"constant, 5 %", 0.05, [](double) { return 980.0; },
         [=](double t) { return testing::constant_response(980, w, 0.05, t); }},
        {"constant, 70 %", 0.7, [](double) { return -2500.0; },
         [=](double t) { return testing::constant_response(-2500, w, 0.7, t); }},
        {"ramp, undamped", 0.0, [](double t) { return 300 * t; },
         [=](double t) { return testing::ramp_response(300, w, 0.0, t); }},
        {"ramp, 5 %", 0.05, [](double t) { return 300 * t; },
         [=](double t) { return testing::ramp_response(300, w, 0.05, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SolverRun r =
            solve(Method::Nigam, workspace_sampling(c.record, dt, n), K, m, dt, c.xi, 1.0, n);
        // The peaks come from the exact response first, so each row's tolerance scales with the
        // largest value rather than with that row.
        double peak_x = 0, peak_acc = 0;
        for (int i = 0; i <= n; ++i) {
            const State s = c.exact(i * dt);
            peak_x = std::max(peak_x, std::fabs(s.x));
            peak_acc = std::max(peak_acc, std::fabs(2 * c.xi * w * s.v + w * w * s.x));
        }
        for (int i = 0; i <= n; ++i) {
            const State s = c.exact(i * dt);
            // Column 22 stores −acc/9800, that is (2ξωv + ω²x)/9800, which is why it is compared
            // with −acc.
            const double acc = -(2 * c.xi * w * s.v + w * w * s.x);  // absolute acceleration
            ASSERT_NEAR(r.ws.th_data[21][i], s.x, 1e-12 * peak_x) << "row " << i;
            ASSERT_NEAR(r.ws.th_data[22][i], -acc / 9800, 1e-12 * peak_acc / 9800) << "row " << i;
        }
        EXPECT_NEAR(r.KDISP, peak_x, 1e-12 * peak_x);
        EXPECT_NEAR(r.ALPHA, peak_acc / 9800, 1e-12 * peak_acc / 9800);
        // ALPHA must be, to the bit, the largest magnitude in column 22, taking the larger of the
        // most negative and the most positive entry.
        EXPECT_EQ(r.ALPHA,
                  std::max(-*std::min_element(r.ws.th_data[22].begin(), r.ws.th_data[22].end()),
                           *std::max_element(r.ws.th_data[22].begin(), r.ws.th_data[22].end())));
    }
}

// After a single non-zero first sample the oscillator swings freely: with θ = ω·dt, successive
// displacements of an undamped free vibration satisfy A² = x_i² + ((x_{i+1} − x_i·cos θ)/sin θ)².
TEST(Nigam, FreeVibrationKeepsItsAmplitudeWithoutDamping) {
    const double K = 2700, m = 9.86, dt = 0.02;
    std::vector<double> record(3001, 0.0);
    // Only sample 0 is non-zero, so the load is a triangle over the first step; from step 1 on the
    // oscillator swings freely, which is why amplitudes start at i = 1.
    record[0] = 2000;
    const SolverRun r = solve(Method::Nigam, workspace_with(record), K, m, dt, 0.0, 1.0, 3000);
    const double w = std::sqrt(K / m), theta = w * dt;
    const auto& x = r.ws.th_data[21];
    auto amplitude = [&](int i) {
        const double y = (x[i + 1] - x[i] * std::cos(theta)) / std::sin(theta);
        return std::sqrt(x[i] * x[i] + y * y);
    };
    const double A = amplitude(1);
    EXPECT_GT(A, 0.0);
    for (int i = 2; i < 3000; ++i) ASSERT_NEAR(amplitude(i), A, 1e-11 * A) << "step " << i;
    // KDISP is a peak over samples, which can fall short of A between them, hence the looser 1 %
    // bound.
    EXPECT_NEAR(r.KDISP, A, 1e-2 * A);
}

// A sampled sine is only approximated by straight segments: the error shrinks at second order.
TEST(Nigam, ConvergesAtSecondOrderOnASampledSineAtResonance) {
    // Stiffness w² on mass 1 gives ω = 2π, in resonance with the 1 Hz sine, so the response grows
    // and the error is measured against the resonant closed form.
    const double w = 2 * std::numbers::pi, a0 = 1000;
    auto error = [&](double dt) {
        // lround makes n·dt exactly 4 s: 200, 400 and 800 steps.
        const int n = static_cast<int>(std::lround(4.0 / dt));
        const SolverRun r =
            solve(Method::Nigam,
                  workspace_sampling([&](double t) { return a0 * std::sin(w * t); }, dt, n), w * w,
                  1.0, dt, 0.0, 1.0, n);
        double err = 0;
        for (int i = 0; i <= n; ++i)
            err = std::max(err, std::fabs(r.ws.th_data[21][i] -
                                          testing::resonance_displacement(a0, w, i * dt)));
        return err;
    };
    double previous = error(0.02);
    for (double dt : {0.01, 0.005}) {
        const double err = error(dt);
        // At second order, halving dt divides the error by about 4; the band 3.5 to 4.5 allows for
        // the coarsest step.
        EXPECT_GT(previous / err, 3.5);
        EXPECT_LT(previous / err, 4.5);
        previous = err;
    }
}

TEST(Nigam, FillsOnlyColumns21_22And24) {
    Workspace ws = workspace_with({100, -200, 300, 150, 0, -50});
    double ALPHA, KDISP;
    // Both functions run on one workspace, 5 steps over 6 samples, with amplification factor 1.5.
    duhamel_calc(ws, 2700, 9.86, 0.02, 0.05, 1.5, 5, ALPHA, KDISP);
    classic_clac(ws, 2700, 9.86, 0.02, 0.05, 1.5, 5, ALPHA, KDISP);
    for (int col = 0; col < kThColumns; ++col) {
        SCOPED_TRACE(col);
        ASSERT_EQ(ws.th_data[col].size(), 6u);
        if (col == 21 || col == 22 || col == 24) continue;
        for (double v : ws.th_data[col]) EXPECT_EQ(v, 0.0);
    }
    // Column 24 holds the record times the amplification factor, compared for exact equality.
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(ws.th_data[24][k], 1.5 * ws.wave_data[k]);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(ws.th_data[21][k], ws.nigam_disp[k]);
        EXPECT_EQ(ws.th_data[22][k], -ws.nigam_acc[k] / 9800);
    }
    EXPECT_EQ(ws.th_data[21][0], 0.0);
    EXPECT_FALSE(std::signbit(ws.th_data[22][0]));
    // The series hold nstep + 2 entries: 7 for 5 steps.
    EXPECT_EQ(ws.nigam_disp.size(), 7u);
}

TEST(Nigam, ResponseIsLinearInTheAmplificationFactor) {
    const std::vector<double> record{0, 120, -340, 560, 80, -20, 400, 10};
    const SolverRun one =
        solve(Method::Nigam, workspace_with(record), 2700, 9.86, 0.02, 0.05, 1.25, 7);
    const SolverRun two =
        solve(Method::Nigam, workspace_with(record), 2700, 9.86, 0.02, 0.05, 2.5, 7);
    for (int k = 0; k <= 7; ++k) {
        // Multiplying by 2 is exact in floating point, so doubling the factor from 1.25 to 2.5
        // must double every entry bit for bit.
        EXPECT_EQ(two.ws.th_data[21][k], 2 * one.ws.th_data[21][k]);  // scaling by 2 is exact
        EXPECT_EQ(two.ws.th_data[24][k], 2 * one.ws.th_data[24][k]);
    }
    EXPECT_EQ(two.ALPHA, 2 * one.ALPHA);
    EXPECT_EQ(two.KDISP, 2 * one.KDISP);
}

TEST(Nigam, NegativeDampingGrows) {
    const SolverRun r = solve(Method::Nigam, workspace_with([] {
                                  std::vector<double> rec(1001, 0.0);
                                  rec[0] = 1000;
                                  return rec;
                              }()),
                              2700, 9.86, 0.02, -0.02, 1.0, 1000);
    const auto& x = r.ws.th_data[21];
    // The first and last 100 samples are about 18 s apart, an envelope growth near e^6, far above
    // the factor 2 required.
    const double early = *std::max_element(x.begin(), x.begin() + 100);
    const double late = *std::max_element(x.end() - 100, x.end());
    EXPECT_GT(late, 2 * early);
}

// The series keep what resizing the earlier series in place would keep: entry nstep + 1 is no
// result of the run and holds the earlier series' value there, or 0 where it had none.
TEST(Nigam, TheEntryAfterTheLastStepComesFromTheEarlierSeries) {
    Workspace ws = workspace_with({100, -200, 300, 150, 0, -50});
    double ALPHA, KDISP;
    classic_clac(ws, 2700, 9.86, 0.02, 0.05, 1, 5, ALPHA, KDISP);
    // Entry 4 of the 5-step run, kept to compare after the shorter run.
    const double entry4 = ws.nigam_disp[4], acc4 = ws.nigam_acc[4];
    ASSERT_NE(entry4, 0.0);
    // With 3 steps the series shrink to 5 entries, and entry 4 (nstep + 1) is not written by this
    // run.
    classic_clac(ws, 2700, 9.86, 0.02, 0.05, 2, 3, ALPHA, KDISP);
    ASSERT_EQ(ws.nigam_disp.size(), 5u);
    EXPECT_EQ(ws.nigam_disp[4], entry4);
    EXPECT_EQ(ws.nigam_acc[4], acc4);
    EXPECT_EQ(ws.nigam_disp[0], 0.0);
    classic_clac(ws, 2700, 9.86, 0.02, 0.05, 1, 5, ALPHA, KDISP);
    // Run 3 leaves entry 4 as the first run set it, and this factor-1 run gives it the same value
    // again.
    EXPECT_EQ(ws.nigam_disp[6], 0.0);  // grown: a new entry
    EXPECT_EQ(ws.nigam_disp[4], entry4);
}

}  // namespace
}  // namespace vannoque
