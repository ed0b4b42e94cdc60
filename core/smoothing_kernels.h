// The inner sums of the Konno–Ohmachi smoothing, in SIMD lanes. One source is compiled for
// every x86 instruction set Highway knows and the widest one the processor has is chosen at run
// time; the sums run in eight fixed accumulators added in a fixed order, so every target gives
// the same bits.
//
// Internal to the smoothing (fourier.cpp).
#pragma once

#include <cstddef>

namespace vannoque::smoothing_kernels {

// Below this |Δ| the window's sine comes from its series, not from the difference of two
// products: those carry an absolute error near 10⁻¹⁶, which would swamp a sine of Δ itself
// when a centre lies within a rounding of a frequency (10⁻¹³ relative error of a weight at
// |Δ| = 10⁻³, where the series' first omitted term, Δ⁶/5040, is 2·10⁻²²).
inline constexpr double kSeriesBelow = 1e-3;

// The window's sums for one centre over the frequencies k = first … last − 1, with
// Δ_k = bL_k − bL_centre and w_k = (sin Δ_k / Δ_k)⁴ (w_k = 1 where Δ_k = 0), the sine formed as
// s_k·cos_centre − c_k·sin_centre (s, c: sine and cosine of bL) or, for |Δ_k| < kSeriesBelow,
// as Δ_k·(1 − Δ_k²/6·(1 − Δ_k²/20)):
//   sums[0] = Σ w_k,  sums[1] = Σ w_k·A_k.
void window_sums(const double* bL, const double* s, const double* c, const double* A,
                 std::size_t first, std::size_t last, double bL_centre, double sin_centre,
                 double cos_centre, double sums[2]);

}  // namespace vannoque::smoothing_kernels
