// The per-step loops of the RotD sweep: one block of periods, one period per SIMD lane, both
// horizontal components side by side, in double precision. For every period the relative
// displacements u1, u2 of the two components run through the Nigam–Jennings recurrence a few
// dozen steps at a time into a small buffer, and the buffer is then rotated through every angle
// with the periods still in the lanes, so no periods × steps table is ever formed.
//
// One source is compiled for every x86 instruction set Highway knows and the widest one the
// processor has is chosen at run time. No fused multiply-add and a fixed order of operations:
// every target gives the same bits.
//
// Internal to the RotD sweep (rotd.cpp forms the coefficients and reads the peaks).
#pragma once

#include <cstdint>

namespace vannoque::rotd_kernels {

// Periods per block: two vectors of the widest x86 target, a whole number of vectors on every
// narrower one.
inline constexpr int kBlockPeriods = 16;
// Angles θ = 0°, 1°, … 179°.
inline constexpr int kAngles = 180;

// In: the step coefficients (x' = A11·x + A12·v + B11·a₀ + B12·a₁, v' likewise) and each
// component's displacement at step 0 (0 for an oscillator from rest; the ground's lanes use
// A = 0, B12 = 1, the rest 0, and start from the first samples, so their "displacement" is the
// record itself). Out: peak[θ][lane] = max over steps 0 … nstep of |u1·cos θ + u2·sin θ|, and
// end_state = 0·(the last state), NaN when a value beyond the double range ever entered the
// recurrence.
struct alignas(64) RotdLanes {
    double A11[kBlockPeriods], A12[kBlockPeriods], A21[kBlockPeriods], A22[kBlockPeriods];
    double B11[kBlockPeriods], B12[kBlockPeriods], B21[kBlockPeriods], B22[kBlockPeriods];
    double x1_start[kBlockPeriods], x2_start[kBlockPeriods];
    double peak[kAngles][kBlockPeriods];
    double end_state[kBlockPeriods];
};

// a1, a2: the two components' samples 0 … nstep (same length). cosine, sine: cos θ and sin θ of
// the kAngles angles, with cos(180° − θ) = −cos θ and sin(180° − θ) = sin θ exactly.
// Only the vectors that hold one of the first `used` lanes run (used ≤ kBlockPeriods); a lane's
// numbers never depend on the lanes beside it.
void rotd_block(RotdLanes& lanes, const double* a1, const double* a2, std::int64_t nstep,
                const double* cosine, const double* sine, int used);

}  // namespace vannoque::rotd_kernels
