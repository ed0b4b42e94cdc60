// The per-run constants of both solvers, formed in extended precision with the fault checks and
// rounded to double once each. The extended solvers and the sweep engine call the same
// functions, so a period the engine takes on has exactly the coefficients (and raises exactly
// the faults) of an extended run.
#pragma once
#include <cstddef>
#include <optional>

#include "errors.h"

namespace vannoque {

// Simpson method: wn = √(K/m), the middle weight W = 4·e^(−ξ·wn·dt), the two-step decay
// D = e^(−2ξ·wn·dt) and the Simpson scale S = dt/(3·m·wn). K/m < 0 or m = 0 is an invalid
// operation or a division by zero, K = 0 a division by zero; a weight beyond the double range
// (strong negative damping) an overflow.
struct DuhamelCoefficients {
    double wn, W, D, S;
};
DuhamelCoefficients duhamel_coefficients(double K, double m, double dt, double damp);

// Exact method: the Nigam–Jennings step x' = A11·x + A12·v + B11·a₀ + B12·a₁ and
// v' = A21·x + A22·v + B21·a₀ + B22·a₁, with the frequency from T = c·√(m/K) and ω = c/T.
// |ξ| ≥ 1 and dt = 0 are invalid operations.
struct NigamCoefficients {
    double T, w, w2, xw, wd, wdt;
    double A11, A12, A21, A22;
    double B11, B12, B21, B22;
};
NigamCoefficients nigam_coefficients(double K, double m, double dt, double damp);

// The coefficients of the unit oscillator of period T (unit_oscillator(T): m = 1, K = c²/T²) at
// damping ratio damp and time step dt, kept for the process: a batch's records mostly share their
// time step and every record sweeps the same periods and damping ratios, and the exact method's
// coefficients cost as much as a thousand steps of the sweep (their power series runs in extended
// precision). Each set is formed once by unit_oscillator and nigam_coefficients (or
// duhamel_coefficients) and handed out as formed, to the bit; a period or damping ratio that
// faults is not kept and faults again, with the same message. Keyed by the exact bits of T, ξ
// and dt; safe to call from any thread. Past kKeptCoefficients sets the store starts afresh, so a
// stream of records of ever new time steps cannot make it grow without end.
inline constexpr std::size_t kKeptCoefficients = 1 << 15;

struct UnitNigam {
    double K;  // the stiffness, ω² of the unit mass
    NigamCoefficients k;
};
struct UnitDuhamel {
    double K;
    DuhamelCoefficients k;
    double sin_step, cos_step;  // sin and cos of wn·dt, formed in extended precision (trig.h)
};
UnitNigam unit_nigam_coefficients(double T, double dt, double damp);
UnitDuhamel unit_duhamel_coefficients(double T, double dt, double damp);

// Many at once under one look at the store: out[i] for T[i], damp[i], for i < count, formed
// where missing. Returns count, or the index of the first set that faults, whose AppError is
// stored in *fault (the sets before it are filled).
std::size_t unit_nigam_coefficients(const double* T, const double* damp, std::size_t count,
                                    double dt, UnitNigam* out, std::optional<AppError>* fault);

// Puts one period's step matrices into lane l of a kernel's block (any block with the arrays
// A11 … B22), where the SIMD kernels read them.
template <class Lanes>
void put_step_matrices(Lanes& L, std::size_t l, const NigamCoefficients& k) {
    L.A11[l] = k.A11;
    L.A12[l] = k.A12;
    L.A21[l] = k.A21;
    L.A22[l] = k.A22;
    L.B11[l] = k.B11;
    L.B12[l] = k.B12;
    L.B21[l] = k.B21;
    L.B22[l] = k.B22;
}

}  // namespace vannoque
