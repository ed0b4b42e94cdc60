// The sweep engine against the extended-precision solvers it stands in for: the same peaks to
// 1e-9 relative, the same faults in the same order, the same bits whatever the thread count or
// the instruction set, and the spectrum export's lines unchanged.
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

#include "checked.h"
#include "closed_forms.h"
#include "extended_runs.h"
#include "numbers.h"
#include "pipeline.h"
#include "record_fixture.h"
#include "spectrum.h"
#include "sweep_engine.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::noise_record;
using testing::thrown_message;
using testing::workspace_with;

std::vector<double> sample_record() {
    std::ifstream in(VANNOQUE_SAMPLE_RECORD);
    std::vector<double> samples;
    for (std::string line; std::getline(in, line);) samples.push_back(std::stod(line));
    return samples;
}

// The engine run in an arena of that many threads, as a front end runs it.
SweepPeaks sweep_in(int threads, Method method, std::span<const double> periods,
                    std::span<const double> record, double dt, double damp, double gf,
                    RunControl* control = nullptr) {
    tbb::task_arena arena(threads);
    SweepPeaks peaks;
    arena.execute([&] { peaks = sweep_peaks(method, periods, record, dt, damp, gf, control); });
    return peaks;
}

// The peaks of one period by the extended solver.
struct Reference {
    double disp, alpha, velocity, acceleration;
};
Reference extended_peaks(Method method, std::span<const double> record, double T, double dt,
                         double damp, double gf) {
    const double K = unit_oscillator(T).stiffness;
    const auto n = static_cast<std::int32_t>(record.size() - 1);
    if (method == Method::Nigam) {
        const NigamRun r = nigam_run(record, K, 1.0, dt, damp, gf, n, nullptr);
        return {r.KDISP, r.ALPHA, r.peak_velocity, r.peak_acceleration};
    }
    const DuhamelRun r = duhamel_run(record, K, 1.0, dt, damp, gf, n, nullptr);
    return {r.KDISP, r.ALPHA, 0, 0};
}

void expect_close(double engine, double reference, const char* what) {
    if (std::fabs(engine) < 1e-300 && std::fabs(reference) < 1e-300) return;
    EXPECT_NEAR(engine, reference, 1e-9 * std::fabs(reference)) << what;
}

const char* name(Method m) {
    return m == Method::Duhamel ? "Duhamel" : "Nigam";
}

// Periods from 20·dt down to below dt, in multiples of dt.
constexpr double kPeriodsInSteps[] = {20, 7.3, 3.1, 2.02, 1.37, 0.97, 0.61, 0.43};

TEST(SweepEngine, AgreesWithTheExtendedSolversForEveryPeriod) {
    const std::vector<double> sample = sample_record();
    ASSERT_EQ(sample.size(), 2001u);
    const std::vector<double> noise = noise_record(2001);
    struct Record {
        const char* name;
        const std::vector<double>& samples;
        double dt;
    } const records[] = {{"sample record", sample, 0.02}, {"noise", noise, 0.005}};
    for (const auto& rec : records) {
        for (const int nstep : {0, 1, 2, 7, 300, 2000}) {
            const std::span<const double> record(rec.samples.data(), nstep + 1);
            std::vector<double> periods;
            for (double k : kPeriodsInSteps) periods.push_back(k * rec.dt);
            for (const double damp : {0.0, 0.05, 0.9}) {
                for (const double gf : {0.0, 1.7}) {
                    for (const Method method : {Method::Duhamel, Method::Nigam}) {
                        SCOPED_TRACE(std::string(rec.name) + ", nstep " + std::to_string(nstep) +
                                     ", damping " + std::to_string(damp) + ", gf " +
                                     std::to_string(gf) + ", " + name(method));
                        const SweepPeaks one =
                            sweep_in(1, method, periods, record, rec.dt, damp, gf);
                        for (std::size_t j = 0; j < periods.size(); ++j) {
                            SCOPED_TRACE(periods[j]);
                            const Reference want =
                                extended_peaks(method, record, periods[j], rec.dt, damp, gf);
                            expect_close(one.disp[j], want.disp, "peak displacement");
                            expect_close(one.alpha[j], want.alpha, "ALPHA");
                            if (method == Method::Nigam) {
                                expect_close(one.velocity[j], want.velocity, "peak velocity");
                                expect_close(one.acceleration[j], want.acceleration,
                                             "peak absolute acceleration");
                            }
                        }
                        for (const int threads : {2, 7}) {
                            const SweepPeaks more =
                                sweep_in(threads, method, periods, record, rec.dt, damp, gf);
                            EXPECT_EQ(more.disp, one.disp) << threads << " threads";
                            EXPECT_EQ(more.alpha, one.alpha) << threads << " threads";
                            EXPECT_EQ(more.velocity, one.velocity) << threads << " threads";
                            EXPECT_EQ(more.acceleration, one.acceleration) << threads << " threads";
                        }
                    }
                }
            }
        }
    }
}

// At T = 2·dt and T = dt the Simpson rows fall on (almost) whole multiples of π, where
// sin(wn·t) is a few ulps: the response both methods of evaluating it give is rounding noise
// (the extended worksheet's sines are themselves off by ~1e-13 there), so only its size is
// compared, against the scale S·(|c10| + |c17|) of what it cancels from.
TEST(SweepEngine, AtPhaseStepsOfPiTheSimpsonResponseIsNoiseInBoth) {
    const std::vector<double> sample = sample_record();
    ASSERT_EQ(sample.size(), 2001u);
    const double dt = 0.02;
    for (const double T : {2 * dt, dt}) {
        SCOPED_TRACE(T);
        const SweepPeaks e =
            sweep_in(1, Method::Duhamel, std::vector<double>{T}, sample, dt, 0.05, 1.0);
        const double K = unit_oscillator(T).stiffness;
        const DuhamelRun r = duhamel_run(sample, K, 1.0, dt, 0.05, 1.0, 2000, nullptr);
        double scale = 0;
        for (int i = 0; i <= 2000; ++i)
            scale = std::max(scale, std::fabs(r.table[10][i]) + std::fabs(r.table[17][i]));
        const double S = static_cast<double>(ext(dt) / (3 * std::sqrt(ext(K))));
        EXPECT_LT(r.KDISP, 1e-10 * S * scale);
        EXPECT_LT(e.disp[0], 1e-10 * S * scale);
    }
}

// Between samples the exact method's record is linear, so a constant record is a step load:
// x(t) and v(t) from rest are known in closed form (Chopra eq. 4.3.3), with ω = c/T as the
// method forms it. The engine's peaks over the steps are those of the closed form.
TEST(SweepEngine, PeakVelocityAndAccelerationOfAStepLoadMatchTheClosedForm) {
    const double a0 = 980, dt = 0.01, xi = 0.05;
    const int n = 400;
    const std::vector<double> record(n + 1, a0);
    const std::vector<double> periods{0.13, 0.5, 1.1};
    const SweepPeaks e = sweep_peaks(Method::Nigam, periods, record, dt, xi, 1.0);
    for (std::size_t j = 0; j < periods.size(); ++j) {
        SCOPED_TRACE(periods[j]);
        const double w = static_cast<double>(kPeriodConstant / periods[j]);
        double px = 0, pv = 0, pa = 0;
        for (int i = 1; i <= n; ++i) {
            const testing::State s = testing::constant_response(a0, w, xi, i * dt);
            px = std::max(px, std::fabs(s.x));
            pv = std::max(pv, std::fabs(s.v));
            pa = std::max(pa, std::fabs(2 * xi * w * s.v + w * w * s.x));
        }
        EXPECT_NEAR(e.disp[j], px, 1e-9 * px);
        EXPECT_NEAR(e.velocity[j], pv, 1e-9 * pv);
        EXPECT_NEAR(e.acceleration[j], pa, 1e-9 * pa);
        EXPECT_EQ(e.alpha[j], static_cast<double>(ext(e.acceleration[j]) / kGravity));
    }
}

// A record with one sample near the end of the double range (1.5·2^1020 mm/s²): the exact
// method's engine runs it scaled by a power of two instead of period by period in extended
// precision. Its peaks are then exactly 2^40 times those of the record divided by 2^40 (an exact
// scaling commutes with every rounding of the recurrence), and agree with the extended solver.
TEST(SweepEngine, ARecordNearTheEndOfTheDoubleRangeRunsScaled) {
    std::vector<double> record = noise_record(1201);
    record[300] = 0x1.8p1020;
    std::vector<double> small(record.size());
    for (std::size_t i = 0; i < record.size(); ++i) small[i] = std::ldexp(record[i], -40);
    const std::vector<double> periods{0.05, 0.3, 1.0, 3.0};
    const SweepPeaks big = sweep_in(1, Method::Nigam, periods, record, 0.005, 0.05, 1.0);
    const SweepPeaks scaled = sweep_in(1, Method::Nigam, periods, small, 0.005, 0.05, 1.0);
    for (std::size_t j = 0; j < periods.size(); ++j) {
        SCOPED_TRACE(periods[j]);
        EXPECT_EQ(big.disp[j], std::ldexp(scaled.disp[j], 40));
        EXPECT_EQ(big.velocity[j], std::ldexp(scaled.velocity[j], 40));
        EXPECT_EQ(big.acceleration[j], std::ldexp(scaled.acceleration[j], 40));
        const Reference want = extended_peaks(Method::Nigam, record, periods[j], 0.005, 0.05, 1.0);
        expect_close(big.disp[j], want.disp, "peak displacement");
        expect_close(big.alpha[j], want.alpha, "ALPHA");
        expect_close(big.velocity[j], want.velocity, "peak velocity");
    }
}

// A Duhamel record with one sample near the end of the double range runs scaled, like the exact
// method's: where the bound of the peaks alone comes near the end of the range the block runs again
// keeping the largest value of each kind the worksheet stores, which shows the extended run stays
// in range (the peaks agree with it) or overflows (the same fault, period by period in order).
TEST(SweepEngine, ADuhamelRecordWithAHugeSampleKeepsTheExtendedSolversResults) {
    const std::vector<double> periods{0.05, 0.13, 0.3, 1.0, 3.0};
    const double dt = 0.005;
    for (const double huge : {0x1.8p1020, 0x1.8p1021}) {
        SCOPED_TRACE(huge);
        std::vector<double> record = noise_record(1201);
        record[300] = huge;
        SweepPeaks got;
        const std::string engine = thrown_message(
            [&] { got = sweep_in(2, Method::Duhamel, periods, record, dt, 0.05, 1.0); });
        // The extended sweep, period by period: its first fault, or every period's peaks.
        std::vector<Reference> want;
        const std::string extended = thrown_message([&] {
            for (const double T : periods)
                want.push_back(extended_peaks(Method::Duhamel, record, T, dt, 0.05, 1.0));
        });
        EXPECT_EQ(engine, extended);
        if (extended != "<no error>") continue;
        for (std::size_t j = 0; j < periods.size(); ++j) {
            SCOPED_TRACE(periods[j]);
            expect_close(got.disp[j], want[j].disp, "peak displacement");
            expect_close(got.alpha[j], want[j].alpha, "ALPHA");
        }
    }
    // A sample whose fourfold (the middle Simpson weight) lies beyond the double range overflows
    // in the extended worksheet at every period that weighs it near its full size.
    std::vector<double> record = noise_record(1201);
    record[300] = 0x1.8p1022;
    EXPECT_EQ(thrown_message([&] { sweep_in(1, Method::Duhamel, periods, record, dt, 0.05, 1.0); }),
              thrown_message([&] {
                  for (const double T : periods)
                      extended_peaks(Method::Duhamel, record, T, dt, 0.05, 1.0);
              }));
}

// Lanes are independent: however many (period, damping ratio) pairs share a sweep, and so a
// block of lanes, each gets the same bits as when swept alone; 300 pairs fill ten blocks of 32
// but the last only to its used vectors.
TEST(SweepEngine, LanePackingGivesEachPairItsOwnNumbers) {
    const std::vector<double> record = noise_record(801);
    const double dt = 0.01;
    struct Shape {
        int periods, dampings;
    } const shapes[] = {{1, 1}, {7, 1}, {16, 2}, {11, 3}, {100, 3}};
    const double ratios[] = {0.02, 0.05, 0.1};
    for (const Method method : {Method::Duhamel, Method::Nigam}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(name(method)) + ", " +
                         std::to_string(shape.periods * shape.dampings) + " pairs");
            const std::vector<double> periods = shape.periods == 1
                                                    ? std::vector<double>{0.3}
                                                    : log_periods(0.02, 5.0, shape.periods);
            const std::vector<double> dampings(ratios, ratios + shape.dampings);
            SweepPeaks all;
            tbb::task_arena(2).execute(
                [&] { all = sweep_pairs(method, periods, dampings, record, dt, 1.0); });
            ASSERT_EQ(all.disp.size(), periods.size() * dampings.size());
            for (std::size_t d = 0; d < dampings.size(); ++d)
                for (std::size_t p = 0; p < periods.size(); ++p) {
                    const std::size_t j = d * periods.size() + p;
                    const SweepPeaks alone = sweep_in(1, method, std::vector<double>{periods[p]},
                                                      record, dt, dampings[d], 1.0);
                    ASSERT_EQ(all.disp[j], alone.disp[0]) << periods[p] << " s, " << dampings[d];
                    ASSERT_EQ(all.alpha[j], alone.alpha[0]);
                    if (method == Method::Nigam) {
                        ASSERT_EQ(all.velocity[j], alone.velocity[0]);
                        ASSERT_EQ(all.acceleration[j], alone.acceleration[0]);
                    }
                }
        }
    }
}

// Every instruction set this machine offers gives the same bits: no fused multiply-add and
// one order of operations in every compiled copy of the kernels.
TEST(SweepEngine, EveryInstructionSetGivesTheSameBits) {
    const std::vector<double> record = noise_record(1201);
    std::vector<double> periods;
    for (int j = 0; j < 45; ++j) periods.push_back(0.004 + 0.031 * j);
    for (const Method method : {Method::Duhamel, Method::Nigam}) {
        SCOPED_TRACE(name(method));
        const SweepPeaks want = sweep_in(1, method, periods, record, 0.005, 0.05, 1.0);
        const auto targets = hwy::SupportedAndGeneratedTargets();
        EXPECT_GE(targets.size(), 2u);
        for (const std::int64_t target : targets) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            const SweepPeaks got = sweep_in(1, method, periods, record, 0.005, 0.05, 1.0);
            EXPECT_EQ(got.disp, want.disp);
            EXPECT_EQ(got.alpha, want.alpha);
            EXPECT_EQ(got.velocity, want.velocity);
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

TEST(SweepEngine, RefusesWhatItCannotRun) {
    const std::vector<double> record{1, 2, 3};
    const std::vector<double> periods{0.5};
    EXPECT_EQ(thrown_message([&] {
                  sweep_peaks(Method::Nigam, periods, std::span<const double>(), 0.02, 0.05, 1);
              }),
              "No ground-motion record has been imported");
    EXPECT_NE(thrown_message(
                  [&] { sweep_peaks(static_cast<Method>(3), periods, record, 0.02, 0.05, 1); }),
              "<no error>");
    const SweepPeaks none = sweep_peaks(Method::Duhamel, {}, record, 0.02, 0.05, 1);
    EXPECT_TRUE(none.disp.empty());
    EXPECT_TRUE(none.velocity.empty());
}

TEST(SweepEngine, ProgressCountsPeriodsAndCancelStops) {
    const std::vector<double> record = noise_record(501);
    std::vector<double> periods(100, 0.3);
    RunControl watch;
    sweep_in(2, Method::Nigam, periods, record, 0.01, 0.05, 1, &watch);
    EXPECT_EQ(watch.total, 100);
    EXPECT_EQ(watch.done, 100);

    RunControl stop;
    stop.cancel = true;
    EXPECT_THROW(sweep_in(2, Method::Nigam, periods, record, 0.01, 0.05, 1, &stop), Cancelled);
    EXPECT_EQ(stop.done, 0);
}

// The sweep as the extended solvers make it, period after period on one workspace: the spectrum
// and the message of the first fault.
struct ReferenceSweep {
    Spectrum spectrum;
    std::string fault = "<no error>";
    Workspace ws;
};
ReferenceSweep reference_sweep(Workspace ws, Method method, double t_start, double dT,
                               std::int32_t count, double dt, double damp, double gf,
                               std::int32_t nstep) {
    ReferenceSweep r{{std::vector<double>(count + 2), std::vector<double>(count + 2),
                      std::vector<double>(count + 2)}};
    r.fault = thrown_message([&] {
        for (std::int32_t i = 1; i <= count + 1; ++i) {
            const double T = store(ext(i - 1) * dT + t_start);
            double ALPHA = 0, KDISP = 0;
            run_solver(method, ws, unit_oscillator(T).stiffness, 1.0, dt, damp, gf, nstep, ALPHA,
                       KDISP);
            r.spectrum.period[i] = T;
            r.spectrum.alpha[i] = ALPHA;
            r.spectrum.kdisp[i] = KDISP;
        }
    });
    r.ws = std::move(ws);
    return r;
}

std::vector<std::string> export_lines(const Spectrum& s) {
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < s.period.size(); ++i)
        lines.push_back(format_fixed(s.period[i], 3, kPoint) + "," +
                        format_scientific(s.alpha[i], 6, kPoint) + "," +
                        format_scientific(s.kdisp[i], 6, kPoint));
    return lines;
}

TEST(SpectrumSweep, TheSampleRecordExportsTheSameLinesAsTheExtendedSweep) {
    Workspace ws = workspace_with(sample_record());
    for (const Method method : {Method::Duhamel, Method::Nigam}) {
        SCOPED_TRACE(name(method));
        // The window's defaults: 0.05 ... 6.00 by 0.05, dt 0.02, 5 %, 2000 steps, gf 1.
        const ReferenceSweep want =
            reference_sweep(ws, method, 0.05, 0.05, 119, 0.02, 0.05, 1, 2000);
        ASSERT_EQ(want.fault, "<no error>");
        Spectrum got = sweep_spectrum(ws, method, 0.05, 0.05, 119, 0.02, 0.05, 1, 2000);
        EXPECT_EQ(export_lines(got), export_lines(want.spectrum));
        EXPECT_EQ(got.period, want.spectrum.period);
        // Once committed, the table and the exact method's series hold the last period's
        // extended run.
        EXPECT_EQ(got.alpha.back(), want.spectrum.alpha.back());
        EXPECT_EQ(got.kdisp.back(), want.spectrum.kdisp.back());
        commit_spectrum(ws, 119, std::move(got));
        for (int col = 0; col < kThColumns; ++col)
            EXPECT_EQ(ws.th_data[col], want.ws.th_data[col]) << "column " << col;
        EXPECT_EQ(ws.nigam_disp, want.ws.nigam_disp);
        EXPECT_EQ(ws.nigam_acc, want.ws.nigam_acc);
    }
    EXPECT_EQ(
        export_lines(sweep_spectrum(ws, Method::Duhamel, 0.05, 0.05, 119, 0.02, 0.05, 1, 2000))[0],
        "0.050,6.46897E-001,4.01459E-001");  // the line the user's guide quotes
}

// Faults through the engine: the message of a period-by-period sweep of the extended solvers,
// and a workspace left exactly as it was (spectrum, table, series).
TEST(SpectrumSweep, FaultsAreThoseOfThePeriodByPeriodSweepAndChangeNothing) {
    std::vector<double> growing(1001, 0.0);
    growing[0] = 1000;
    struct Case {
        const char* name;
        Method method;
        std::vector<double> record;
        double t_start, dT;
        std::int32_t count;
        double dt, damp, gf;
        std::int32_t nstep;
        const char* message;
    } const cases[] = {
        {"record times gf overflows",
         Method::Nigam,
         {1, 1e308, 3},
         0.1,
         0.1,
         3,
         0.02,
         0.05,
         2,
         2,
         msg::kOverflow},
        {"record times gf overflows, Simpson",
         Method::Duhamel,
         {1, 1e308, 3},
         0.1,
         0.1,
         3,
         0.02,
         0.05,
         2,
         2,
         msg::kOverflow},
        {"dt = 0, exact", Method::Nigam, {1, 2, 3}, 0.1, 0.1, 3, 0.0, 0.05, 1, 2, msg::kInvalidOp},
        {"a period of 0 first",
         Method::Nigam,
         {1, 2, 3},
         0.0,
         0.1,
         3,
         0.02,
         0.05,
         1,
         2,
         msg::kDivByZero},
        {"a period of 0 inside",
         Method::Duhamel,
         {1, 2, 3},
         -0.2,
         0.1,
         4,
         0.02,
         0.05,
         1,
         2,
         msg::kDivByZero},
        {"damping 1, exact",
         Method::Nigam,
         {1, 2, 3},
         0.1,
         0.1,
         3,
         0.02,
         1.0,
         1,
         2,
         msg::kInvalidOp},
        {"a period of 0 before a record that overflows",
         Method::Duhamel,
         {1, 1e308, 3},
         0.0,
         0.1,
         3,
         0.02,
         0.05,
         2,
         2,
         msg::kDivByZero},
        {"a step beyond the record",
         Method::Nigam,
         {1, 2, 3},
         0.1,
         0.1,
         3,
         0.02,
         0.05,
         1,
         4,
         "The step count 4 is outside the imported record (0 to 3)"},
        {"a period of 0 before the record check",
         Method::Nigam,
         {1, 2, 3},
         0.0,
         0.1,
         3,
         0.02,
         0.05,
         1,
         4,
         msg::kDivByZero},
        // The third period cannot be formed, but the second (1e308 s) has a stiffness that
        // rounds to 0 and faults first.
        {"periods beyond the double range",
         Method::Nigam,
         {1, 2, 3},
         1.0,
         1e308,
         3,
         0.02,
         0.05,
         1,
         2,
         msg::kDivByZero},
        // Negative damping: the amplitude grows as e^(ω·t/2), beyond the double range over 10 s
        // for T = 1/32 s (period 32, the last of the first block of 32) but not for T = 1/16 s.
        // A period of 0 after it (period 33) does not win; one before it does.
        {"overflow in a step loop before a period of 0", Method::Nigam, growing, 1.0, -0.03125, 40,
         0.01, -0.5, 1, 1000, msg::kOverflow},
        {"overflow in a step loop before a period of 0, Simpson", Method::Duhamel, growing, 1.0,
         -0.03125, 40, 0.01, -0.5, 1, 1000, msg::kOverflow},
        {"a period of 0 before any overflow", Method::Nigam, growing, -0.5, 0.0625, 40, 0.01, -0.5,
         1, 1000, msg::kDivByZero},
        {"a period of 0 before any overflow, Simpson", Method::Duhamel, growing, -0.5, 0.0625, 40,
         0.01, -0.5, 1, 1000, msg::kDivByZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = workspace_with(c.record);
        ws.spec_count = 1;
        ws.spec_period = {0, 1, 2};
        ws.spec_alpha = {0, 3, 4};
        ws.spec_kdisp = {0, 5, 6};
        double ALPHA, KDISP;
        classic_clac(ws, 2700, 9.86, 0.02, 0.05, 1, 1, ALPHA, KDISP);
        const Workspace before = ws;
        const ReferenceSweep want =
            reference_sweep(ws, c.method, c.t_start, c.dT, c.count, c.dt, c.damp, c.gf, c.nstep);
        EXPECT_EQ(want.fault, c.message);
        EXPECT_EQ(thrown_message([&] {
                      commit_spectrum(ws, c.count,
                                      sweep_spectrum(ws, c.method, c.t_start, c.dT, c.count, c.dt,
                                                     c.damp, c.gf, c.nstep));
                  }),
                  c.message);
        EXPECT_EQ(ws.spec_count, before.spec_count);
        EXPECT_EQ(ws.spec_period, before.spec_period);
        EXPECT_EQ(ws.spec_alpha, before.spec_alpha);
        EXPECT_EQ(ws.spec_kdisp, before.spec_kdisp);
        for (int col = 0; col < kThColumns; ++col)
            EXPECT_EQ(ws.th_data[col], before.th_data[col]) << "column " << col;
        EXPECT_EQ(ws.nigam_disp, before.nigam_disp);
        EXPECT_EQ(ws.nigam_acc, before.nigam_acc);
    }
}

TEST(SpectrumSweep, ACancelledSweepChangesNothing) {
    Workspace ws = workspace_with(noise_record(401));
    double ALPHA, KDISP;
    duhamel_calc(ws, 2700, 9.86, 0.02, 0.05, 1, 10, ALPHA, KDISP);
    const Workspace before = ws;
    RunControl stop;
    stop.cancel = true;
    EXPECT_THROW(sweep_spectrum(ws, Method::Nigam, 0.1, 0.1, 40, 0.01, 0.05, 1, 400, &stop),
                 Cancelled);
    for (int col = 0; col < kThColumns; ++col) EXPECT_EQ(ws.th_data[col], before.th_data[col]);
    EXPECT_EQ(ws.nigam_disp, before.nigam_disp);
}

}  // namespace
}  // namespace vannoque
