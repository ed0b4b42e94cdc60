// The per-run constants of both solvers, formed in extended precision with the fault checks and
// rounded to double once each. The extended solvers and the sweep engine call the same
// functions, so a period the engine takes on has exactly the coefficients (and raises exactly
// the faults) of an extended run.
#pragma once
#include <cstddef>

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
