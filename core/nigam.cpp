// Exact piecewise-linear recurrence (N. C. Nigam and P. C. Jennings, "Calculation of response
// spectra from strong-motion earthquake records", Bull. Seismol. Soc. Am. 59(2), 1969).
//
// ẍ + 2ξωẋ + ω²x = −a(t) with a(t) linear between samples is solved exactly over each step by
// x' = A11·x + A12·v + B11·a₀ + B12·a₁ and v' likewise; the coefficients are formed once per run.
// Exact for any dt when the record really is piecewise linear; needs 0 ≤ |ξ| < 1 and dt > 0.
// Units: mm, mm/s, mm/s², s; column 22 is the base-shear coefficient −acc/9800 (acc the absolute
// acceleration of the mass), so its peak magnitude equals ALPHA.
//
// The period and frequency come from T = c·√(m/K) and ω = c/T with the constant c, as the period
// read-out forms them, and not from √(K/m).
#include <algorithm>
#include <cmath>

#include "checked.h"
#include "solvers.h"

namespace vannoque {

void classic_clac(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP) {
    check_record(ws, nstep);
    const auto& wave = ws.wave_data;
    const int n = nstep;

    resize_array(ws.nigam_disp, std::int64_t{n} + 2);
    resize_array(ws.nigam_acc, std::int64_t{n} + 2);

    // Each coefficient is rounded to double once; the algebraic form is kept as it stands, the
    // cancellations in q, r and s for small ω·dt being carried in extended precision.
    const double T = store(kPeriodConstant * checked_sqrt(checked_div(m, K)));
    const double w = store(checked_div(kPeriodConstant, T));
    const double w2 = store(ext(w) * w);
    const double xw = store(ext(damp) * w);
    const double wd = store(checked_sqrt(1 - ext(damp) * damp) * w);
    const double wdt = store(ext(wd) * dt);
    const double ex = store(std::exp(-ext(xw) * dt));
    const double cs = store(std::cos(ext(wdt)));
    const double sn = store(std::sin(ext(wdt)));

    const double A11 = store((checked_div(ext(xw) * sn, wd) + cs) * ex);
    const double A12 = store(checked_div(ext(ex) * sn, wd));
    const double A21 = store(checked_div(-ext(ex) * w2 * sn, wd));
    const double A22 = store((cs - checked_div(ext(xw) * sn, wd)) * ex);

    const double p1 = store(-ext(xw) * sn - ext(wd) * cs);
    const double p2 = store(-ext(xw) * cs + ext(wd) * sn);
    const double q1 = store(checked_div(ext(ex) * p1 + wd, w2));
    const double q2 = store(checked_div(ext(ex) * p2 + xw, w2));
    const double r1 = store(checked_div(ext(ex) * dt * p1 + ext(xw) * q1 + ext(wd) * q2, w2));
    const double r2 = store(checked_div(ext(ex) * dt * p2 + ext(xw) * q2 - ext(wd) * q1, w2));
    const double s1 = store(ext(dt) * q1 - r1);
    const double s2 = store(ext(dt) * q2 - r2);

    const double B11 = store(checked_div(-ext(r1), wdt));
    const double B12 = store(checked_div(-ext(s1), wdt));
    const double B21 = store(checked_div(ext(xw) * r1 - ext(wd) * r2, wdt));
    const double B22 = store(checked_div(ext(xw) * s1 - ext(wd) * s2, wdt));

    // The first step starts from rest, as the Duhamel method does.
    double x = 0, v = 0;
    double peakA = 0, peakX = 0;
    double a_prev = store(ext(gf) * wave[0]);
    for (int i = 1; i <= n; ++i) {
        const double a = store(ext(gf) * wave[i]);
        const double x1 = store(ext(A12) * v + ext(A11) * x + ext(B12) * a + ext(B11) * a_prev);
        const double v1 = store(ext(A22) * v + ext(A21) * x + ext(B22) * a + ext(B21) * a_prev);
        const double acc = store(ext(-2) * xw * v1 - ext(w2) * x1);
        ws.nigam_acc[i] = acc;
        ws.nigam_disp[i] = x1;
        if (std::fabs(acc) >= peakA) peakA = std::fabs(acc);
        if (std::fabs(x1) >= peakX) peakX = std::fabs(x1);
        x = x1;
        v = v1;
        a_prev = a;
    }

    auto& c = ws.th_data;
    resize_table(c, n + 1);
    for (auto& column : c) std::fill(column.begin(), column.end(), 0.0);
    for (int k = 0; k <= n; ++k) {
        c[th_col::kGroundAcc][k] = store(ext(gf) * wave[k]);
        // 0 − acc rather than −acc: row 0 (acc = 0) stays +0.
        c[th_col::kResponse][k] = store((0 - ext(ws.nigam_acc[k])) / kGravity);
        c[th_col::kDisplacement][k] = ws.nigam_disp[k];
    }

    ALPHA = store(ext(peakA) / kGravity);
    KDISP = peakX;
}

void run_solver(Method method, Workspace& ws, double K, double m, double dt, double damp, double gf,
                std::int32_t nstep, double& ALPHA, double& KDISP) {
    if (method == Method::Nigam)
        classic_clac(ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP);
    else
        duhamel_calc(ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP);
}

}  // namespace vannoque
