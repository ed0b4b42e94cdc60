#include "coefficients.h"

#include <cmath>

#include "checked.h"
#include "solvers.h"

namespace vannoque {

DuhamelCoefficients duhamel_coefficients(double K, double m, double dt, double damp) {
    DuhamelCoefficients k{};
    k.wn = store(checked_sqrt(checked_div(K, m)));
    if (k.wn == 0) fail(msg::kDivByZero);
    k.W = store(4 * std::exp((ext(-damp) * k.wn) * dt));
    k.D = store(std::exp((ext(-2 * ext(damp)) * k.wn) * dt));
    k.S = store(checked_div(dt, (ext(3) * m) * k.wn));
    return k;
}

NigamCoefficients nigam_coefficients(double K, double m, double dt, double damp) {
    // Each coefficient is rounded to double once; the algebraic form is kept as it stands, the
    // cancellations in q, r and s for small ω·dt being carried in extended precision.
    NigamCoefficients k{};
    k.T = store(kPeriodConstant * checked_sqrt(checked_div(m, K)));
    k.w = store(checked_div(kPeriodConstant, k.T));
    const double w = k.w;
    const double w2 = k.w2 = store(ext(w) * w);
    const double xw = k.xw = store(ext(damp) * w);
    const double wd = k.wd = store(checked_sqrt(1 - ext(damp) * damp) * w);
    const double wdt = k.wdt = store(ext(wd) * dt);
    const double ex = store(std::exp(-ext(xw) * dt));
    const double cs = store(std::cos(ext(wdt)));
    const double sn = store(std::sin(ext(wdt)));

    k.A11 = store((checked_div(ext(xw) * sn, wd) + cs) * ex);
    k.A12 = store(checked_div(ext(ex) * sn, wd));
    k.A21 = store(checked_div(-ext(ex) * w2 * sn, wd));
    k.A22 = store((cs - checked_div(ext(xw) * sn, wd)) * ex);

    const double p1 = store(-ext(xw) * sn - ext(wd) * cs);
    const double p2 = store(-ext(xw) * cs + ext(wd) * sn);
    const double q1 = store(checked_div(ext(ex) * p1 + wd, w2));
    const double q2 = store(checked_div(ext(ex) * p2 + xw, w2));
    const double r1 = store(checked_div(ext(ex) * dt * p1 + ext(xw) * q1 + ext(wd) * q2, w2));
    const double r2 = store(checked_div(ext(ex) * dt * p2 + ext(xw) * q2 - ext(wd) * q1, w2));
    const double s1 = store(ext(dt) * q1 - r1);
    const double s2 = store(ext(dt) * q2 - r2);

    k.B11 = store(checked_div(-ext(r1), wdt));
    k.B12 = store(checked_div(-ext(s1), wdt));
    k.B21 = store(checked_div(ext(xw) * r1 - ext(wd) * r2, wdt));
    k.B22 = store(checked_div(ext(xw) * s1 - ext(wd) * s2, wdt));
    return k;
}

}  // namespace vannoque
