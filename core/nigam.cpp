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
#include "coefficients.h"
#include "extended_runs.h"
#include "solvers.h"

namespace vannoque {

NigamRun nigam_run(std::span<const double> wave, double K, double m, double dt, double damp,
                   double gf, std::int32_t nstep, RunControl* control) {
    const int n = nstep;
    if (control) control->total = n;
    check_cancel(control);
    NigamRun run;
    run.disp.assign(static_cast<std::size_t>(n) + 2, 0.0);
    run.acc.assign(static_cast<std::size_t>(n) + 2, 0.0);

    const NigamCoefficients k = nigam_coefficients(K, m, dt, damp);

    // The first step starts from rest, as the Duhamel method does.
    double x = 0, v = 0;
    double peakA = 0, peakX = 0, peakV = 0;
    double a_prev = store(ext(gf) * wave[0]);
    for (int first = 1; first <= n; first += kProgressRows) {
        check_cancel(control);
        const int last = std::min(n, first + kProgressRows - 1);
        for (int i = first; i <= last; ++i) {
            const double a = store(ext(gf) * wave[i]);
            const double x1 =
                store(ext(k.A12) * v + ext(k.A11) * x + ext(k.B12) * a + ext(k.B11) * a_prev);
            const double v1 =
                store(ext(k.A22) * v + ext(k.A21) * x + ext(k.B22) * a + ext(k.B21) * a_prev);
            const double acc = store(ext(-2) * k.xw * v1 - ext(k.w2) * x1);
            run.acc[i] = acc;
            run.disp[i] = x1;
            if (std::fabs(acc) >= peakA) peakA = std::fabs(acc);
            if (std::fabs(x1) >= peakX) peakX = std::fabs(x1);
            peakV = std::max(peakV, std::fabs(v1));
            x = x1;
            v = v1;
            a_prev = a;
        }
        if (control) control->done = last;
    }

    auto& c = run.table;
    for (auto& column : c) column.assign(static_cast<std::size_t>(n) + 1, 0.0);
    // The table takes a while of its own on a long record: Cancel is looked at here too.
    for (int first = 0; first <= n; first += kProgressRows) {
        check_cancel(control);
        const int last = std::min(n, first + kProgressRows - 1);
        for (int i = first; i <= last; ++i) {
            c[th_col::kGroundAcc][i] = store(ext(gf) * wave[i]);
            // 0 − acc rather than −acc: row 0 (acc = 0) stays +0.
            c[th_col::kResponse][i] = store((0 - ext(run.acc[i])) / kGravity);
            c[th_col::kDisplacement][i] = run.disp[i];
        }
    }

    run.ALPHA = store(ext(peakA) / kGravity);
    run.KDISP = peakX;
    run.peak_velocity = peakV;
    run.peak_acceleration = peakA;
    return run;
}

void classic_clac(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control) {
    run_solver(Method::Nigam, ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP, control);
}

}  // namespace vannoque
