// The step loop behind the intensity measures' spectra (SI, ASI, Tp need the peak
// displacement only): the sweep engine's exact-method recurrence, one period per SIMD lane, the
// same operations in the same order, so the peak |x| of every period is the engine's to the bit,
// without the absolute acceleration the engine also forms at every step. One source is compiled
// for every x86 instruction set Highway knows; the widest the processor has is chosen at run
// time.
//
// Internal to the measures (measures.cpp forms the coefficients and checks the peaks).
#pragma once

#include <cstdint>

namespace vannoque::measure_kernels {

inline constexpr int kBlockPeriods = 32;

// In: the step coefficients of nigam_coefficients. Out: the peaks of |x| and |v| over steps
// 1 … nstep and end_state = 0·x + 0·v of the last step, NaN when a value beyond the double range
// ever entered the recurrence.
struct alignas(64) DisplacementLanes {
    double A11[kBlockPeriods], A12[kBlockPeriods], A21[kBlockPeriods], A22[kBlockPeriods];
    double B11[kBlockPeriods], B12[kBlockPeriods], B21[kBlockPeriods], B22[kBlockPeriods];
    double peak_x[kBlockPeriods], peak_v[kBlockPeriods], end_state[kBlockPeriods];
};

// a: the record a_0 … a_nstep. Only the vectors that hold one of the first `used` lanes run.
void displacement_block(DisplacementLanes& lanes, const double* a, std::int64_t nstep, int used);

}  // namespace vannoque::measure_kernels
