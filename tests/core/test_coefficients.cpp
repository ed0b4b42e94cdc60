#include <gtest/gtest.h>
#include <quadmath.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "coefficients.h"
#include "pipeline.h"
#include "solvers.h"
#include "spectrum.h"
#include "sweep_engine.h"

namespace vannoque {
namespace {

using quad = __float128;

// The Nigam–Jennings closed form (Bull. Seismol. Soc. Am. 59(2), 1969) evaluated in binary128
// from the very w, ξω and dt the solver rounded to double. Its own cancellation costs about
// 3·log10(1/(ω·dt)) of its 34 digits, so down to ω·dt = 1e-4 it is exact to far better than a
// double's last place: a reference the extended-precision solver cannot reach by the same form.
struct Reference {
    quad A11, A12, A21, A22, B11, B12, B21, B22;
};

Reference closed_form_quad(double w_in, double xw_in, double dt_in) {
    const quad w = w_in, xw = xw_in, dt = dt_in;
    const quad w2 = w * w, wd = sqrtq(w2 - xw * xw), wdt = wd * dt;
    const quad ex = expq(-xw * dt), cs = cosq(wdt), sn = sinq(wdt);
    Reference r;
    r.A11 = (xw * sn / wd + cs) * ex;
    r.A12 = ex * sn / wd;
    r.A21 = -ex * w2 * sn / wd;
    r.A22 = (cs - xw * sn / wd) * ex;
    const quad p1 = -xw * sn - wd * cs, p2 = -xw * cs + wd * sn;
    const quad q1 = (ex * p1 + wd) / w2, q2 = (ex * p2 + xw) / w2;
    const quad r1 = (ex * dt * p1 + xw * q1 + wd * q2) / w2;
    const quad r2 = (ex * dt * p2 + xw * q2 - wd * q1) / w2;
    const quad s1 = dt * q1 - r1, s2 = dt * q2 - r2;
    r.B11 = -r1 / wdt;
    r.B12 = -s1 / wdt;
    r.B21 = (xw * r1 - wd * r2) / wdt;
    r.B22 = (xw * s1 - wd * s2) / wdt;
    return r;
}

// Below ω·dt = 1 (the power series) every coefficient is within two units in the last place of
// a double. Above it the closed form rounds its partial results to double before they cancel,
// which costs up to about a hundred units there (1e-14 relative, far below what any result
// shows); the bound of 256 units still catches a wrong term or sign.
TEST(NigamCoefficients, KeepEveryDigitForSmallAndLargeOmegaDt) {
    const double dt = 0.01;
    for (double h : {1e-4, 1e-3, 1e-2, 0.03, 0.1, 0.3, 0.999, 1.001, 3.0, 6.0}) {
        for (double xi : {0.0, 0.05, 0.5, -0.02}) {
            SCOPED_TRACE(testing::Message() << "w·dt = " << h << ", xi = " << xi);
            const double T = 2 * M_PI * dt / h;
            const NigamCoefficients k = nigam_coefficients(unit_oscillator(T).stiffness, 1.0, dt, xi);
            const Reference r = closed_form_quad(k.w, k.xw, dt);
            const double got[] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
            const quad want[] = {r.A11, r.A12, r.A21, r.A22, r.B11, r.B12, r.B21, r.B22};
            for (int i = 0; i < 8; ++i) {
                const double ref = static_cast<double>(want[i]);
                const double ulps = h < 1 ? 2 : 256;
                EXPECT_NEAR(got[i], ref,
                            ulps * std::numeric_limits<double>::epsilon() * std::fabs(ref))
                    << "coefficient " << i;
            }
        }
    }
}

// The kept coefficients are those formed anew, to the bit, on the first call and on every later
// one, from any thread: periods across both branches (ω·dt below 1, the power series, and above),
// damping ratios and time steps. A period that faults is not kept and faults again alike.
std::string fault_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(CoefficientStore, HandsOutTheBitsOfAFreshFormation) {
    struct Set {
        double T, xi, dt;
    };
    std::vector<Set> table;
    for (const double dt : {0.005, 0.01, 0.02})
        for (const double xi : {0.0, 0.05, 0.2, 0.9})
            for (const double h : {1e-6, 1e-3, 0.1, 0.999, 1.0, 1.001, 3.0, 6.1})
                table.push_back({2 * M_PI * dt / h, xi, dt});
    table.push_back({-0.4, 0.05, 0.01});  // a negative period acts as its magnitude
    const auto same = [](const auto& a, const auto& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const auto check = [&](const Set& c) {
        const double K = unit_oscillator(c.T).stiffness;
        const NigamCoefficients fresh = nigam_coefficients(K, 1.0, c.dt, c.xi);
        const UnitNigam kept = unit_nigam_coefficients(c.T, c.dt, c.xi);
        const DuhamelCoefficients fresh_d = duhamel_coefficients(K, 1.0, c.dt, c.xi);
        const UnitDuhamel kept_d = unit_duhamel_coefficients(c.T, c.dt, c.xi);
        return kept.K == K && same(kept.k, fresh) && kept_d.K == K && same(kept_d.k, fresh_d);
    };
    for (int round = 0; round < 2; ++round)  // formed, then kept
        for (const Set& c : table) EXPECT_TRUE(check(c)) << c.T << " s, " << c.xi << ", " << c.dt;
    // Many at once, as a sweep takes them, and from many threads at the same time.
    std::vector<double> T, xi;
    for (const Set& c : table)
        if (c.dt == 0.01) {
            T.push_back(c.T);
            xi.push_back(c.xi);
        }
    std::vector<UnitNigam> many(T.size());
    std::optional<AppError> fault;
    ASSERT_EQ(unit_nigam_coefficients(T.data(), xi.data(), T.size(), 0.01, many.data(), &fault),
              T.size());
    for (std::size_t i = 0; i < T.size(); ++i)
        EXPECT_TRUE(same(many[i].k, nigam_coefficients(many[i].K, 1.0, 0.01, xi[i])));
    std::atomic<int> wrong{0};
    tbb::parallel_for(std::size_t{0}, table.size() * 8, [&](std::size_t i) {
        if (!check(table[i % table.size()])) ++wrong;
    });
    EXPECT_EQ(wrong, 0);

    // Faults: the period 0 and a damping ratio of 1 fault as the formation does, every time; in a
    // batch the sets before the first fault are filled.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(fault_of([] { unit_nigam_coefficients(0.0, 0.01, 0.05); }),
                  fault_of([] { unit_oscillator(0.0); }));
        EXPECT_EQ(fault_of([] { unit_nigam_coefficients(0.5, 0.01, 1.0); }), fault_of([] {
                      nigam_coefficients(unit_oscillator(0.5).stiffness, 1.0, 0.01, 1.0);
                  }));
    }
    const double Ts[] = {0.3, 0.5, 0.7}, xis[] = {0.05, 1.0, 0.05};
    UnitNigam three[3];
    EXPECT_EQ(unit_nigam_coefficients(Ts, xis, 3, 0.01, three, &fault), 1u);
    ASSERT_TRUE(fault.has_value());
    EXPECT_STREQ(fault->what(), msg::kInvalidOp);
    EXPECT_TRUE(same(three[0].k, nigam_coefficients(three[0].K, 1.0, 0.01, 0.05)));
}

// A very long period is a spring too weak to matter: the mass stays where it was and the
// relative displacement is minus the ground displacement. For piecewise-linear ground
// acceleration the ground displacement at the samples is exact by
//   v₁ = v₀ + dt·(a₀ + a₁)/2,  u₁ = u₀ + dt·v₀ + dt²·(a₀/3 + a₁/6),
// summed here in long double. The spring and damping change the peak by about (ω·t)² and
// 2ξω·t, far below the bounds.
TEST(NigamCoefficients, VeryLongPeriodsGiveThePeakGroundDisplacement) {
    struct Case {
        double dt, T, xi, bound;
    } const cases[] = {
        {0.01, 1e5, 0.0, 1e-8},  {0.01, 1e6, 0.0, 1e-9},  {0.01, 1e6, 0.05, 1e-6},
        {1e-6, 13700, 0.0, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt = " << c.dt << ", T = " << c.T << ", xi = " << c.xi);
        std::vector<double> record(400);
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = 1000 * std::sin(0.37 * double(i)) + 300 * std::cos(1.9 * double(i)) + 50;
        long double u = 0, v = 0, peak = 0;
        for (std::size_t i = 1; i < record.size(); ++i) {
            const long double a0 = record[i - 1], a1 = record[i], dt = c.dt;
            u += dt * v + dt * dt * (a0 / 3 + a1 / 6);
            v += dt * (a0 + a1) / 2;
            peak = std::max(peak, std::fabs(u));
        }
        const std::vector<double> periods{c.T};
        const SweepPeaks p = sweep_peaks(Method::Nigam, periods, record, c.dt, c.xi, 1.0);
        EXPECT_NEAR(p.disp[0], double(peak), c.bound * double(peak));
    }
}

}  // namespace
}  // namespace vannoque
