// The inner sums of the Konno–Ohmachi smoothing, in SIMD lanes. One source is compiled for
// every x86 instruction set Highway knows and the widest one the processor has is chosen at run
// time; the sums run in eight fixed accumulators added in a fixed order, so every target gives
// the same bits.
//
// Internal to the smoothing (fourier.cpp).
#pragma once

#include <cstddef>

namespace vannoque::smoothing_kernels {

// The window is symmetric (w(fc, f) = w(f, fc), to the bit: Δ and the sine's two products only
// change sign), so each pair is weighed once, from its lower frequency. Over k = first … last − 1,
// with Δ_k = bL_k − bL_centre and w_k = ((s_k·cos_centre − c_k·sin_centre)/Δ_k)⁴
// (= (sin Δ_k/Δ_k)⁴, with w_k = 1 where Δ_k = 0):
//   sums[0] = Σ w_k and sums[1] = Σ w_k·A_k, the centre's sums over the frequencies above it;
//   lower_w[k] += w_k and lower_a[k] += w_k·A_centre, frequency k's sums over those below it.
void window_sums(const double* bL, const double* s, const double* c, const double* A,
                 std::size_t first, std::size_t last, double bL_centre, double sin_centre,
                 double cos_centre, double A_centre, double* lower_w, double* lower_a,
                 double sums[2]);

}  // namespace vannoque::smoothing_kernels
