// The per-step loops of the sweep engine: one block of periods, one period per SIMD lane, in
// double precision. One source is compiled for every x86 instruction set Highway knows and the
// widest one the processor has is chosen at run time. No fused multiply-add and a fixed order
// of operations: every target gives the same bits.
//
// Internal to the engine (sweep_engine.cpp forms the coefficients and reads the peaks).
#pragma once

#include <cstdint>

namespace vannoque::kernels {

// Periods per block: four vectors of the widest x86 target (8 doubles), a whole number of
// vector groups on every narrower one.
inline constexpr int kBlockPeriods = 32;
// Rows between two exact seeds of sin(wn·t) and cos(wn·t) in the Simpson loop; even, so every
// stretch of rows between seeds is whole Simpson panels.
inline constexpr int kSeedRows = 256;

// Exact method. In: the step coefficients, with m2xw = −2·ξω and w2 = ω². Out: the peaks of
// |x|, |v| and |x''+a_g| over steps 1 ... nstep, and end_state = 0·x + 0·v of the last step,
// which is NaN when a value beyond the double range ever entered the recurrence (the state
// carries it to the end: 0·∞ is NaN, and every step uses both x and v).
struct alignas(64) NigamLanes {
    double A11[kBlockPeriods], A12[kBlockPeriods], A21[kBlockPeriods], A22[kBlockPeriods];
    double B11[kBlockPeriods], B12[kBlockPeriods], B21[kBlockPeriods], B22[kBlockPeriods];
    double m2xw[kBlockPeriods], w2[kBlockPeriods];
    double peak_x[kBlockPeriods], peak_v[kBlockPeriods], peak_acc[kBlockPeriods];
    double end_state[kBlockPeriods];
};

// Simpson method. In: W, D and the rotation by wn·dt (sin_step, cos_step). Seeds: sin and cos
// of wn·t at rows 0, kSeedRows, 2·kSeedRows ... (seed j of lane l at index j·kBlockPeriods + l).
// Out: the peak of |c20| (kernel difference, c21 = S·c20) over the even rows, the peak of
// |c10| + |c17| (both Simpson sums) over all rows, which bounds every other value of a row, and
// end_state = 0·(the chains' last two rows), NaN when a chain ever left the double range.
//
// With `track`, the block also gives the largest magnitude of every kind of value the worksheet
// stores in a row: the chains' terms (columns 4 and 11), their carries before the factor D
// (6 + 9 and 13 + 16), their sums (10 and 17) and c20 on every row, odd ones included. The other
// stored values follow from these (W·term, D·carry, S·c20 …), so they tell whether an
// extended-precision run would have stored a value beyond the double range. Tracking costs a few
// operations a row and is asked for only where the peaks alone cannot tell.
struct alignas(64) DuhamelLanes {
    double W[kBlockPeriods], D[kBlockPeriods];
    double sin_step[kBlockPeriods], cos_step[kBlockPeriods];
    double peak_c20[kBlockPeriods], peak_sums[kBlockPeriods];
    double end_state[kBlockPeriods];
    double stored_term[kBlockPeriods], stored_carry[kBlockPeriods];
    double stored_sum[kBlockPeriods], stored_c20[kBlockPeriods];
};

// Only the vector groups that hold one of the first `used` lanes run (used ≤ kBlockPeriods); the
// lanes after them keep their peaks unset. A lane's numbers depend on its own coefficients only,
// never on the lanes beside it or on how many run.
//
// a: the scaled record a_0 ... a_nstep.
void nigam_block(NigamLanes& lanes, const double* a, std::int64_t nstep, int used);
// load: the load p_i = −a_i, rows 0 ... nstep.
void duhamel_block(DuhamelLanes& lanes, const double* seed_sin, const double* seed_cos,
                   const double* load, std::int64_t nstep, int used, bool track = false);

}  // namespace vannoque::kernels
