// Duhamel integral by Simpson's rule.
//
// u(t) = 1/(m·wn) ∫₀ᵗ p(τ)·e^(−ξ·wn·(t−τ))·sin(wn·(t−τ)) dτ with p = −m·gf·a_g, split by
// sin(a−b) = sin a cos b − cos a sin b into two running Simpson sums (cosine and sine weighted)
// that carry the decay across one step (W/4) and two steps (D). Exact only in the limit dt → 0
// and only on the even rows, where a Simpson panel closes; the kernel uses the undamped wn, so
// with damping it is an approximation of the true response even then. Units: mm, s, t, N;
// column 22 is K·u/(m·9800), the pseudo-acceleration as a multiple of g.
//
// Every value of a row depends only on earlier columns of the row and on earlier rows, so the
// 25-column worksheet is filled in one pass over the rows; a fault anywhere discards the table.
#include <algorithm>
#include <cmath>

#include "checked.h"
#include "coefficients.h"
#include "extended_runs.h"
#include "solvers.h"
#include "trig.h"

namespace vannoque {
namespace {

// Largest magnitude in a column: the running maximum and minimum seeded with row 0.
double peak_magnitude(const std::vector<double>& column) {
    const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
    return std::max(std::fabs(*lo), std::fabs(*hi));
}

// Row i of a running Simpson sum over the term in column k, in the six columns after it: the
// term one and two rows back (k+1, k+2), the middle term weighted by W (k+3), the two-step carry
// D·(term and sum two rows back) (k+4), the sum two rows back (k+5) and the sum itself (k+6).
// Row 0 starts from the term itself rather than from 0, so in the cosine chain the first load
// sample weighs twice in every later even row. This start is part of the method as defined, and
// results are compared on it, so it is kept rather than turned into a plain Simpson sum.
void simpson_row(ThTable& c, int k, int i, double W, double D) {
    if (i >= 1) c[k + 1][i] = c[k][i - 1];
    if (i >= 2) c[k + 2][i] = c[k][i - 2];
    c[k + 3][i] = store(ext(W) * c[k + 1][i]);
    c[k + 5][i] = i >= 2 ? c[k + 6][i - 2] : 0.0;
    c[k + 4][i] = store((ext(c[k + 2][i]) + c[k + 5][i]) * D);
    c[k + 6][i] = store((ext(c[k][i]) + c[k + 3][i]) + c[k + 4][i]);
}

}  // namespace

DuhamelRun duhamel_run(std::span<const double> wave, double K, double m, double dt, double damp,
                       double gf, std::int32_t nstep, RunControl* control) {
    const int n = nstep;
    // The count first and a look at Cancel before the table is zero-filled: on a long record
    // that alone takes a while.
    if (control) control->total = n;
    check_cancel(control);
    DuhamelRun run;
    auto& c = run.table;
    for (auto& column : c) column.assign(static_cast<std::size_t>(n) + 1, 0.0);

    const auto [wn, W, D, S] = duhamel_coefficients(K, m, dt, damp);
    const ext weight = ext(m) * kGravity;

    for (int first = 0; first <= n; first += kProgressRows) {
        check_cancel(control);
        const int last = std::min(n, first + kProgressRows - 1);
        for (int i = first; i <= last; ++i) {
            c[0][i] = store(ext(i) * dt);
            c[1][i] = store((-ext(wave[i]) * m) * gf);
            c[24][i] = store(ext(wave[i]) * gf);
            ext sine, cosine;
            sincos_ext(ext(wn) * c[0][i], sine, cosine);
            c[2][i] = store(sine);
            c[3][i] = store(cosine);
            c[4][i] = store(ext(c[1][i]) * c[3][i]);
            simpson_row(c, 4, i, W, D);  // the cosine chain, columns 4 to 10
            c[11][i] = store(ext(c[1][i]) * c[2][i]);
            simpson_row(c, 11, i, W, D);  // the sine chain, columns 11 to 17; c17[0] = c11[0] = 0
            c[18][i] = store(ext(c[10][i]) * c[2][i]);
            c[19][i] = store(ext(c[17][i]) * c[3][i]);
            c[20][i] = store(ext(c[18][i]) - c[19][i]);
            c[21][i] = store(ext(S) * c[20][i]);
            c[22][i] = store(checked_div(ext(K) * c[21][i], weight));
        }
        if (control) control->done = last;
    }

    // Odd rows close no Simpson panel: their displacement and ratio are no result.
    for (int i = 1; i <= n; i += 2) {
        c[21][i] = 0;
        c[22][i] = 0;
    }
    run.ALPHA = peak_magnitude(c[th_col::kResponse]);
    run.KDISP = peak_magnitude(c[th_col::kDisplacement]);
    return run;
}

void duhamel_calc(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control) {
    run_solver(Method::Duhamel, ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP, control);
}

}  // namespace vannoque
