// Duhamel integral by Simpson's rule.
//
// u(t) = 1/(m·wn) ∫₀ᵗ p(τ)·e^(−ξ·wn·(t−τ))·sin(wn·(t−τ)) dτ with p = −m·gf·a_g, split by
// sin(a−b) = sin a cos b − cos a sin b into two running Simpson sums (cosine and sine weighted)
// that carry the decay across one step (W/4) and two steps (D). Exact only in the limit dt → 0
// and only on the even rows, where a Simpson panel closes; the kernel uses the undamped wn, so
// with damping it is an approximation of the true response even then. Units: mm, s, t, N;
// column 22 is K·u/(m·9800), the pseudo-acceleration as a multiple of g.
//
// Every column is one pass over the rows, in the order below; a fault leaves the table filled as
// far as that order had got.
#include <algorithm>
#include <cmath>

#include "checked.h"
#include "solvers.h"
#include "trig.h"

namespace vannoque {
namespace {

// Largest magnitude in a column: the running maximum and minimum seeded with row 0.
double peak_magnitude(const std::vector<double>& column) {
    const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
    return std::max(std::fabs(*lo), std::fabs(*hi));
}

// A running Simpson sum over the term in column k, in the six columns after it: the term one and
// two rows back (k+1, k+2), the middle term weighted by W (k+3), the two-step carry D·(term and
// sum two rows back) (k+4), the sum two rows back (k+5) and the sum itself (k+6), row by row.
// Row 0 starts from the term itself rather than from 0, so in the cosine chain the first load
// sample weighs twice in every later even row. This start is part of the method as defined, and
// results are compared on it, so it is kept rather than turned into a plain Simpson sum.
void simpson_sum(ThTable& c, int k, int n, double W, double D) {
    for (int i = 1; i <= n; ++i) c[k + 1][i] = c[k][i - 1];
    for (int i = 2; i <= n; ++i) c[k + 2][i] = c[k][i - 2];
    for (int i = 0; i <= n; ++i) {
        c[k + 3][i] = store(ext(W) * c[k + 1][i]);
        c[k + 5][i] = i >= 2 ? c[k + 6][i - 2] : 0.0;
        c[k + 4][i] = store((ext(c[k + 2][i]) + c[k + 5][i]) * D);
        c[k + 6][i] = store((ext(c[k][i]) + c[k + 3][i]) + c[k + 4][i]);
    }
}

}  // namespace

void duhamel_calc(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP) {
    check_record(ws, nstep);
    auto& c = ws.th_data;
    const auto& wave = ws.wave_data;
    const int n = nstep;

    resize_table(c, n + 1);

    const double wn = store(checked_sqrt(checked_div(K, m)));
    if (wn == 0) fail(msg::kDivByZero);

    const double W = store(4 * std::exp((ext(-damp) * wn) * dt));
    const double D = store(std::exp((ext(-2 * ext(damp)) * wn) * dt));
    const double S = store(checked_div(dt, (ext(3) * m) * wn));

    for (auto& column : c) std::fill(column.begin(), column.end(), 0.0);

    for (int i = 0; i <= n; ++i) c[0][i] = store(ext(i) * dt);
    for (int i = 0; i <= n; ++i) {
        c[1][i] = store((-ext(wave[i]) * m) * gf);
        c[24][i] = store(ext(wave[i]) * gf);
    }
    for (int i = 0; i <= n; ++i) {
        ext sine, cosine;
        sincos_ext(ext(wn) * c[0][i], sine, cosine);
        c[2][i] = store(sine);
        c[3][i] = store(cosine);
        c[4][i] = store(ext(c[1][i]) * c[3][i]);
    }
    simpson_sum(c, 4, n, W, D);  // the cosine chain, columns 4 to 10

    for (int i = 0; i <= n; ++i) c[11][i] = store(ext(c[1][i]) * c[2][i]);
    simpson_sum(c, 11, n, W, D);  // the sine chain, columns 11 to 17; c17[0] = c11[0] = 0

    const ext weight = ext(m) * 9800;
    for (int i = 0; i <= n; ++i) {
        c[18][i] = store(ext(c[10][i]) * c[2][i]);
        c[19][i] = store(ext(c[17][i]) * c[3][i]);
        c[20][i] = store(ext(c[18][i]) - c[19][i]);
        c[21][i] = store(ext(S) * c[20][i]);
        c[22][i] = store(checked_div(ext(K) * c[21][i], weight));
    }

    // Odd rows close no Simpson panel: their displacement and ratio are no result.
    for (int i = 1; i <= n; i += 2) {
        c[21][i] = 0;
        c[22][i] = 0;
    }

    ALPHA = peak_magnitude(c[th_col::kResponse]);
    KDISP = peak_magnitude(c[th_col::kDisplacement]);
}

}  // namespace vannoque
