// Spectrum quantities of the batch program (through the pipeline) against closed forms of the
// linear oscillator, and their CSV form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quantities.h"

namespace vannoque::spectra {
namespace {

constexpr double g = 9800;
constexpr double pi = std::numbers::pi;

SpectrumRow only_row(const std::vector<double>& record, double dt, double T, double xi,
                     Method method = Method::Nigam) {
    const auto rows = response_spectrum(record, dt, SpectrumRequest{{T}, {xi}, method, g});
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
    // The pseudo-quantities from SD, with ω = 2π/T (the window's c for 2π differs in the 15th
    // digit).
    EXPECT_NEAR(r.psa, w * w * r.sd / g, 1e-13 * r.psa);
    EXPECT_NEAR(*r.psv, w * r.sd, 1e-13 * *r.psv);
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
    const auto rows =
        response_spectrum(record, 0.01, SpectrumRequest{periods, dampings, Method::Duhamel, g});
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].damping, dampings[i / 3]);
        EXPECT_EQ(rows[i].period, periods[i % 3]);
        if (rows[i].period == 0) continue;
        EXPECT_FALSE(rows[i].sv || rows[i].sa || rows[i].psv);
        const double w = 2 * pi / rows[i].period;
        EXPECT_NEAR(rows[i].psa, w * w * rows[i].sd / g, 1e-13 * rows[i].psa);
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

}  // namespace
}  // namespace vannoque::spectra
