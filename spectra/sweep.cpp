// Exact method: the piecewise-linear recurrence of Nigam and Jennings (Bull. Seismol. Soc. Am.
// 59(2), 1969), x' = A11·x + A12·v + B11·a₀ + B12·a₁ and v' = A21·x + A22·v + B21·a₀ + B22·a₁,
// exact for a record linear between samples; coefficients formed in extended precision and
// rounded once, the step loop in double; ω = 2π/T. Units mm, mm/s, mm/s², s.
// Duhamel method: the window's solver, one scratch workspace per block of periods.
#include "sweep.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <numbers>

#include "checked.h"
#include "solvers.h"
#include "workspace.h"

namespace vannoque::spectra {
namespace {

struct ExactPeaks {
    double x, v, acc;
};

ExactPeaks exact_peaks(std::span<const double> a, double T, double dt, double xi) {
    const ext w = 2 * std::numbers::pi_v<ext> / T;
    const ext w2 = w * w, xw = xi * w, wd = std::sqrt(1 - ext(xi) * xi) * w, wdt = wd * dt;
    const ext ex = std::exp(-xw * dt), cs = std::cos(wdt), sn = std::sin(wdt);
    const double A11 = store((xw * sn / wd + cs) * ex);
    const double A12 = store(ex * sn / wd);
    const double A21 = store(-ex * w2 * sn / wd);
    const double A22 = store((cs - xw * sn / wd) * ex);
    const ext p1 = -xw * sn - wd * cs, p2 = -xw * cs + wd * sn;
    const ext q1 = (ex * p1 + wd) / w2, q2 = (ex * p2 + xw) / w2;
    const ext r1 = (ex * dt * p1 + xw * q1 + wd * q2) / w2;
    const ext r2 = (ex * dt * p2 + xw * q2 - wd * q1) / w2;
    const ext s1 = dt * q1 - r1, s2 = dt * q2 - r2;
    const double B11 = store(-r1 / wdt), B12 = store(-s1 / wdt);
    const double B21 = store((xw * r1 - wd * r2) / wdt), B22 = store((xw * s1 - wd * s2) / wdt);
    const double c_v = store(2 * xw), c_x = store(w2);

    double x = 0, v = 0;  // from rest; the absolute acceleration at t = 0 is then 0
    ExactPeaks peak{0, 0, 0};
    for (std::size_t i = 1; i < a.size(); ++i) {
        const double x1 = A11 * x + A12 * v + B11 * a[i - 1] + B12 * a[i];
        const double v1 = A21 * x + A22 * v + B21 * a[i - 1] + B22 * a[i];
        x = x1;
        v = v1;
        peak.x = std::max(peak.x, std::fabs(x));
        peak.v = std::max(peak.v, std::fabs(v));
        peak.acc = std::max(peak.acc, std::fabs(c_v * v + c_x * x));
    }
    return peak;
}

}  // namespace

Peaks response_peaks(std::span<const double> record, std::span<const double> periods, double dt,
                  double damping, SweepMethod method) {
    const std::size_t n = periods.size();
    Peaks p;
    p.sd.resize(n);
    if (method == SweepMethod::Exact) {
        p.sv.resize(n);
        p.sa.resize(n);
        tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
            const ExactPeaks e = exact_peaks(record, periods[i], dt, damping);
            p.sd[i] = e.x;
            p.sv[i] = e.v;
            p.sa[i] = e.acc;
        });
        return p;
    }
    const auto nstep = static_cast<std::int32_t>(record.size()) - 1;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const auto& block) {
        Workspace ws;
        install_record(ws, record);
        for (std::size_t i = block.begin(); i != block.end(); ++i) {
            // Unit mass and K = c²/T², as the window's sweep forms them.
            const double T = periods[i];
            const double K = store(checked_div(kPeriodConstantSquared, ext(T) * T));
            double alpha = 0, kdisp = 0;
            duhamel_calc(ws, K, 1.0, dt, damping, 1.0, nstep, alpha, kdisp);
            p.sd[i] = kdisp;
        }
    });
    return p;
}

}  // namespace vannoque::spectra
