// Spectrum quantities against closed forms of the linear oscillator, and the period grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "options.h"
#include "quantities.h"

namespace vannoque::spectra {
namespace {

constexpr double g = 9800;
constexpr double pi = std::numbers::pi;

SpectrumRow only_row(const std::vector<double>& record, double dt, double T, double xi,
                     Method method = Method::Nigam) {
    const auto rows = response_spectrum(record, dt, std::vector{T}, std::vector{xi}, method);
    EXPECT_EQ(rows.size(), 1u);
    return rows.at(0);
}

// A step of ground acceleration a from t = 0 on an undamped oscillator at rest:
// x = −(a/ω²)(1 − cos ωt), so SD = 2a/ω², SV = a/ω and the absolute acceleration a(1 − cos ωt)
// peaks at 2a. The exact method is exact for a constant record, so only round-off is left.
TEST(Quantities, ConstantGroundAccelerationUndamped) {
    const double a = 1234.5, T = 1.0, dt = 0.01, w = 2 * pi / T;
    const std::vector<double> record(201, a);  // 2 s: the peaks at T/2 and 3T/2 fall on samples
    const SpectrumRow r = only_row(record, dt, T, 0);
    EXPECT_NEAR(r.sd, 2 * a / (w * w), 1e-12 * r.sd);
    EXPECT_NEAR(*r.sv, a / w, 1e-9 * *r.sv);  // peak between samples: cos of one step off
    EXPECT_NEAR(*r.sa, 2 * a / g, 1e-12 * *r.sa);
    // The pseudo-quantities from SD, with ω = 2π/T.
    EXPECT_NEAR(r.psa, w * w * r.sd / g, 1e-15 * r.psa);
    EXPECT_NEAR(*r.psv, w * r.sd, 1e-15 * *r.psv);
}

// A harmonic record A·sin(Ωt) brought in over 30 s (a smootherstep envelope, slow against the
// period and smooth to the second derivative, so almost no free vibration is left) and held for
// 30 s: the peaks are the steady-state amplitude
// X = (A/ω²)/√((1 − r²)² + (2ξr)²), r = Ω/ω, with SV = ΩX and SA = X·√(ω⁴ + (2ξωΩ)²)/g.
// Bound: the piecewise-linear record differs from the sine by (Ω·dt)²/12 relative, and what is
// left of the start-up transient; 1e-4 covers both.
TEST(Quantities, HarmonicAtAndOffResonanceReachTheSteadyState) {
    const double A = 1000, T = 0.5, w = 2 * pi / T, xi = 0.05, dt = 0.0005;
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
        const SpectrumRow s = only_row(record, dt, T, xi);
        EXPECT_NEAR(s.sd, X, 1e-4 * X);
        EXPECT_NEAR(*s.sv, W * X, 1e-4 * W * X);
        const double sa = X * std::hypot(w * w, 2 * xi * w * W) / g;
        EXPECT_NEAR(*s.sa, sa, 1e-4 * sa);
    }
}

TEST(Quantities, PeriodZeroIsTheGroundRowForBothMethods) {
    const std::vector<double> record{0, 100, -4900, 20};
    for (Method m : {Method::Nigam, Method::Duhamel}) {
        const SpectrumRow r = only_row(record, 0.01, 0, 0.05, m);
        EXPECT_EQ(r.period, 0);
        EXPECT_EQ(r.sd, 0);
        EXPECT_EQ(r.sv, 0.0);
        EXPECT_EQ(r.sa, 0.5);
        EXPECT_EQ(r.psv, 0.0);
        EXPECT_EQ(r.psa, 0.5);
    }
}

TEST(Quantities, DuhamelGivesSdAndPsaOnlyRowsInDampingThenPeriodOrder) {
    std::vector<double> record;
    for (int i = 0; i <= 400; ++i) record.push_back(1000 * std::sin(i * 0.1));
    const std::vector<double> periods{0.5, 0, 1}, dampings{0.02, 0.05};
    const auto rows = response_spectrum(record, 0.01, periods, dampings, Method::Duhamel);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].damping, dampings[i / 3]);
        EXPECT_EQ(rows[i].period, periods[i % 3]);
        if (rows[i].period == 0) continue;
        EXPECT_FALSE(rows[i].sv || rows[i].sa || rows[i].psv);
        const double w = 2 * pi / rows[i].period;
        EXPECT_NEAR(rows[i].psa, w * w * rows[i].sd / g, 1e-15 * rows[i].psa);
    }
}

TEST(Csv, SevenDigitsThePointAndEmptyFields) {
    const std::vector<SpectrumRow> rows{{0.05, 0.1, 2.5, 12.25, 0.5, 157.07963, 1e-300},
                                        {0.05, 1, 1234567.89, {}, {}, {}, -0.0}};
    EXPECT_EQ(csv_rows("a.AT2", rows),
              "a.AT2,5.000000e-02,1.000000e-01,2.500000e+00,1.225000e+01,5.000000e-01,"
              "1.570796e+02,1.000000e-300\n"
              "a.AT2,5.000000e-02,1.000000e+00,1.234568e+06,,,,-0.000000e+00\n");
    EXPECT_EQ(csv_rows("a,\"b\".txt", {rows[1]}).left(14), "\"a,\"\"b\"\".txt\",");
}

TEST(Periods, Grids) {
    struct Case {
        const char* text;
        std::vector<double> want;
    } const cases[] = {
        {"1:3.5:1", {1, 2, 3}},        // 2.5 intervals round to 2 (ties to even)
        {"1:4.5:1", {1, 2, 3, 4, 5}},  // 3.5 round to 4
        {"0:0.3:0.1", {0, 0.1, 0.2, 0.30000000000000004}},  // i·step + start, as the window
        {"2:2:0.5", {2}},
        {"log:0.01:10:4",
         {0.01, 0.01 * std::exp(std::log(1000.0) / 3), 0.01 * std::exp(2 * std::log(1000.0) / 3),
          10}},
        {"0,0.01,0.1,1", {0, 0.01, 0.1, 1}},
        {"2.5", {2.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_periods(c.text), c.want);
    }
    const auto window = parse_periods("0.05:6:0.05");
    ASSERT_EQ(window.size(), 120u);
    EXPECT_EQ(window.front(), 0.05);
    EXPECT_EQ(window.back(), 6.0);
}

std::string usage_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const UsageError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(Periods, Refusals) {
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"1:2:0", "--periods '1:2:0': the step must be positive"},
        {"2:1:0.5", "--periods '2:1:0.5': the end lies below the start"},
        {"0:10:0.0001",
         "--periods '0:10:0.0001': The period range holds 100001 periods; at most 100000 are "
         "allowed"},
        {"1:2", "--periods '1:2': write start:end:step"},
        {"log:0:1:10", "--periods 'log:0:1:10': a log grid needs 0 < start < end"},
        {"log:0.1:1:1",
         "--periods 'log:0.1:1:1': the count '1' must be a whole number of at least 2"},
        {"log:0.1:1:1.5",
         "--periods 'log:0.1:1:1.5': the count '1.5' must be a whole number of at least 2"},
        {"0.1,,1", "--periods '0.1,,1': '' is not a number"},
        {"0.1,-1", "--periods '0.1,-1': the period '-1' is negative"},
        {"1,5", "<no error>"},
        {"0,5e", "--periods '0,5e': '5e' is not a number"},
        {"@/nonexistent/p.txt",
         "--periods '@/nonexistent/p.txt': cannot open '/nonexistent/p.txt': No such file or "
         "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(usage_message([&] { parse_periods(c.text); }), c.message);
    }
}

TEST(Dampings, ListsAndBounds) {
    EXPECT_EQ(parse_dampings("0.05"), std::vector<double>{0.05});
    EXPECT_EQ(parse_dampings("0,0.02,0.999"), (std::vector<double>{0, 0.02, 0.999}));
    EXPECT_EQ(usage_message([] { parse_dampings("0.05,1"); }),
              "--damping '0.05,1': the damping ratio '1' lies outside 0 ≤ ξ < 1");
    EXPECT_EQ(usage_message([] { parse_dampings("-0.01"); }),
              "--damping '-0.01': the damping ratio '-0.01' lies outside 0 ≤ ξ < 1");
    EXPECT_EQ(usage_message([] { parse_dampings("5%"); }), "--damping '5%': '5%' is not a number");
}

TEST(CommandLine, OptionsAndUsageErrors) {
    const Options o = parse_options({"--periods=0,1", "--damping", "0.02,0.05", "--method",
                                     "duhamel", "--units", "g", "--dt", "0.01", "-o", "out",
                                     "--jobs", "3", "--skip-existing", "a.AT2", "--", "-b.txt"});
    EXPECT_EQ(o.periods, (std::vector<double>{0, 1}));
    EXPECT_EQ(o.dampings, (std::vector<double>{0.02, 0.05}));
    EXPECT_EQ(o.method, Method::Duhamel);
    EXPECT_EQ(o.record.units, Units::G);
    EXPECT_EQ(o.record.dt, 0.01);
    EXPECT_EQ(o.out_dir, QString("out"));
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.skip_existing);
    EXPECT_EQ(o.files, (std::vector<QString>{"a.AT2", "-b.txt"}));
    const Options defaults = parse_options({"a.AT2"});
    EXPECT_EQ(defaults.periods, parse_periods("0.05:6:0.05"));
    EXPECT_EQ(defaults.dampings, std::vector<double>{0.05});
    EXPECT_EQ(defaults.method, Method::Nigam);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {{}, "no record file given"},
        {{"--frobnicate", "a"}, "unknown option '--frobnicate'"},
        {{"a", "--dt"}, "option '--dt' needs a value"},
        {{"--dt", "0", "a"}, "--dt: the time step must be positive"},
        {{"--method", "euler", "a"}, "--method: 'euler' is neither exact nor duhamel"},
        {{"--format", "xls", "a"}, "--format: 'xls' is none of auto, plain, at2, columns"},
        {{"--units", "ft/s2", "a"}, "--units: 'ft/s2' is none of g, m/s2, cm/s2, mm/s2"},
        {{"--plot", "p.pdf", "a"}, "--plot: 'p.pdf' ends in neither .svg nor .png"},
        {{"--jobs", "0", "a"}, "--jobs: '0' is not a whole number of at least 1"},
        {{"--skip-existing", "a"}, "--skip-existing needs -o DIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(usage_message([&] { parse_options(c.args); }), c.message);
    }
    EXPECT_EQ(parse_options({"a", "--help"}).action, Options::Action::Help);
    EXPECT_EQ(parse_options({"--version"}).action, Options::Action::Version);
}

}  // namespace
}  // namespace vannoque::spectra
