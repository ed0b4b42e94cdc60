#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "record_fixture.h"
#include "spectrum.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;
using testing::workspace_with;

TEST(PeriodCount, RoundsTheQuotientToNearestWithTiesToEven) {
    struct Case {
        double t_start, t_end, dT;
        std::int32_t want;
    } const cases[] = {
        {0.05, 6.00, 0.05, 119},  // the window's defaults
        {1, 3.5, 1, 2},           // 2.5 → 2
        {1, 4.5, 1, 4},           // 3.5 → 4
        {1, 1, 1, 0},
        {1, 0, 1, -1},
        {5, 0, 1, -5},
        {6, 0.05, -0.05, 119},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(period_count(c.t_start, c.t_end, c.dT), c.want);
    }
}

TEST(PeriodCount, Faults) {
    EXPECT_EQ(thrown_message([] { period_count(0.05, 6, 0); }), "Floating point division by zero");
    EXPECT_EQ(thrown_message([] { period_count(1, 1, 0); }), "Invalid floating point operation");
    EXPECT_EQ(thrown_message([] { period_count(0, 10, 1e-9); }),
              "Invalid floating point operation");
    EXPECT_EQ(thrown_message([] { period_count(0, -10, 1e-9); }),
              "Invalid floating point operation");
}

TEST(PeriodCount, SweepSizes) {
    struct Case {
        std::int32_t count;
        const char* message;
    } const cases[] = {
        {-4, "Range check error"},
        {-3, "Range check error"},
        {-2147483647 - 1, "Range check error"},
        {-2, "The period range holds no period"},
        {-1, "The period range holds no period"},
        {0, "<no error>"},
        {1, "<no error>"},
        {99998, "<no error>"},
        {99999, "<no error>"},
        {100000, "The period range holds 100001 periods; at most 100000 are allowed"},
        {2147483647, "The period range holds 2147483648 periods; at most 100000 are allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(thrown_message([&] { check_period_count(c.count); }), c.message);
    }
}

TEST(Sweep, DefaultPeriodsEndExactlyOnSix) {
    Workspace ws = workspace_with(std::vector<double>(101, 100.0));
    const Spectrum s = sweep_spectrum(ws, Method::Nigam, 0.05, 0.05, 119, 0.02, 0.05, 1, 100);
    ASSERT_EQ(s.period.size(), 121u);
    EXPECT_EQ(s.period[0], 0.0);
    EXPECT_EQ(s.alpha[0], 0.0);
    EXPECT_EQ(s.kdisp[0], 0.0);
    EXPECT_EQ(s.period[1], 0.05);
    EXPECT_EQ(s.period[2], 0.1);
    EXPECT_EQ(s.period[120], 6.0);
}

// A step of constant ground acceleration a0 on an undamped oscillator from rest peaks at
// t = T/2 with x = 2·a0/ω² and absolute acceleration 2·a0; with T a multiple of 2·dt the peak
// is sampled exactly, so the spectrum is known in closed form.
TEST(Sweep, ConstantRecordGivesTheStepResponseSpectrum) {
    const double a0 = 980, dt = 0.01;
    Workspace ws = workspace_with(std::vector<double>(201, a0));
    const Spectrum s = sweep_spectrum(ws, Method::Nigam, 0.2, 0.2, 4, dt, 0.0, 1, 200);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const double T = 0.2 * i;
        const double w = 2 * std::numbers::pi / T;
        EXPECT_NEAR(s.kdisp[i], 2 * a0 / (w * w), 1e-12 * s.kdisp[i]);
        EXPECT_NEAR(s.alpha[i], 2 * a0 / 9800, 1e-12);
    }
}

TEST(Sweep, UsesUnitMassAndLeavesTheLastPeriodsRunInTheTable) {
    Workspace ws = workspace_with({0, 300, -200, 500, -100, 250, 0, 40, 10});
    const Workspace untouched = ws;
    Spectrum s = sweep_spectrum(ws, Method::Duhamel, -0.3, 0.1, 1, 0.02, 0.05, 1.0, 8);
    EXPECT_EQ(ws.th_data, untouched.th_data);  // the sweep only reads the workspace
    const Spectrum kept = s;
    commit_spectrum(ws, 1, std::move(s));
    EXPECT_EQ(kept.period[1], -0.3);  // a negative period keeps its sign ...
    EXPECT_EQ(kept.period[2], static_cast<double>(1.0L * 0.1 + -0.3));

    Workspace direct = ws;
    double ALPHA = 0, KDISP = 0;
    duhamel_calc(direct, unit_oscillator(0.3).stiffness, 1.0, 0.02, 0.05, 1, 8, ALPHA, KDISP);
    EXPECT_EQ(kept.alpha[1], ALPHA);  // ... and gets the stiffness of its magnitude
    EXPECT_EQ(kept.kdisp[1], KDISP);
    duhamel_calc(direct, unit_oscillator(kept.period[2]).stiffness, 1.0, 0.02, 0.05, 1, 8, ALPHA,
                 KDISP);
    EXPECT_EQ(ws.th_data[21], direct.th_data[21]);
}

// The last period's extended run stops with the sweep's control but counts its steps apart: the
// progress shown stays the periods' ("Period 5 of 5"), and a Cancel that comes during that run
// stops it. A control cancelled from the start reaches the run through the first look it takes.
TEST(Sweep, TheLastPeriodsRunTakesTheControl) {
    Workspace ws = workspace_with(std::vector<double>(201, 100.0));
    RunControl control;
    sweep_spectrum(ws, Method::Nigam, 0.2, 0.2, 4, 0.01, 0.05, 1, 200, &control);
    EXPECT_EQ(control.total, 5);
    EXPECT_EQ(control.done, 5);

    RunControl part;  // what the sweep hands the last run
    RunControl whole;
    part.whole = &whole;
    whole.cancel = true;
    EXPECT_THROW(compute_solver_run(Method::Nigam, ws, 1.0, 1.0, 0.01, 0.05, 1, 200, &part),
                 Cancelled);
}

TEST(Sweep, AFailingPeriodLeavesTheWorkspaceSpectrumAlone) {
    Workspace ws = workspace_with({0, 300, -200, 500, -100});
    ws.spec_count = 1;
    ws.spec_period = {0, 1, 2};
    ws.spec_alpha = {0, 3, 4};
    ws.spec_kdisp = {0, 5, 6};
    EXPECT_EQ(thrown_message([&] {
                  commit_spectrum(
                      ws, 4, sweep_spectrum(ws, Method::Nigam, -0.2, 0.1, 4, 0.02, 0.05, 1, 4));
              }),
              "Floating point division by zero");  // the third period is 0
    EXPECT_EQ(ws.spec_count, 1);
    EXPECT_EQ(ws.spec_alpha, (std::vector<double>{0, 3, 4}));

    commit_spectrum(ws, 2, sweep_spectrum(ws, Method::Nigam, 0.1, 0.1, 2, 0.02, 0.05, 1, 4));
    EXPECT_EQ(ws.spec_count, 2);
    EXPECT_EQ(ws.spec_period,
              (std::vector<double>{0, 0.1, 0.2, static_cast<double>(2.0L * 0.1 + 0.1)}));
}

// The sweep checks its own counts, whoever calls it: the period count at its bounds and the step
// count at the record's, before anything changes.
TEST(Sweep, RefusesBadCountsBeforeAnythingChanges) {
    Workspace ws = workspace_with({0, 300, -200, 500, -100});
    double ALPHA, KDISP;
    duhamel_calc(ws, 2700, 9.86, 0.02, 0.05, 1, 2, ALPHA, KDISP);
    const Workspace before = ws;
    struct Case {
        std::int32_t count, nstep;
        const char* message;
    } const cases[] = {
        {-3, 4, "Range check error"},
        {-2, 4, "The period range holds no period"},
        {-1, 4, "The period range holds no period"},
        {100000, 4, "The period range holds 100001 periods; at most 100000 are allowed"},
        {2, -1, "The step count -1 is outside the imported record (0 to 5)"},
        {2, 6, "The step count 6 is outside the imported record (0 to 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const Method method : {Method::Duhamel, Method::Nigam}) {
            EXPECT_EQ(thrown_message([&] {
                          sweep_spectrum(ws, method, 0.1, 0.1, c.count, 0.02, 0.05, 1, c.nstep);
                      }),
                      c.message);
            EXPECT_EQ(ws.th_data, before.th_data);
            EXPECT_EQ(ws.nigam_disp, before.nigam_disp);
        }
    }
    EXPECT_EQ(
        thrown_message([&] { sweep_spectrum(ws, Method::Nigam, 0.1, 0.1, 2, 0.02, 0.05, 1, 5); }),
        "<no error>");
}

}  // namespace
}  // namespace vannoque
