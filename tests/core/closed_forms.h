// Closed-form responses of ẍ + 2ξωẋ + ω²x = −a(t), starting from rest, for checking the solvers
// against mathematics rather than against their own output. x is the relative displacement.
#pragma once

#include <cmath>
#include <complex>

namespace vannoque::testing {

struct State {
    double x;  // relative displacement
    double v;  // relative velocity
};

// Constant ground acceleration a0 (Chopra, Dynamics of Structures, eq. 4.3.3 with p0 = −m·a0).
inline State constant_response(double a0, double w, double xi, double t) {
    const double wd = w * std::sqrt(1 - xi * xi);
    const double e = std::exp(-xi * w * t);
    const double k = xi / std::sqrt(1 - xi * xi);
    const double x = -a0 / (w * w) * (1 - e * (std::cos(wd * t) + k * std::sin(wd * t)));
    // dx/dt: the bracket's derivative is e·(ξω + k·wd)·sin(wd t) = e·(w/√(1−ξ²))·sin(wd t).
    const double v = -a0 / (w * w) * e * (w / std::sqrt(1 - xi * xi)) * std::sin(wd * t);
    return {x, v};
}

// Ground acceleration a(t) = r·t: particular part −(r/ω²)(t − 2ξ/ω), plus the free response
// that brings x and v to zero at t = 0.
inline State ramp_response(double r, double w, double xi, double t) {
    const double wd = w * std::sqrt(1 - xi * xi);
    const double xp = -r / (w * w) * (t - 2 * xi / w);
    const double vp = -r / (w * w);
    const double C1 = -(2 * xi * r) / (w * w * w);  // −xp(0)
    const double C2 = (-vp + xi * w * C1) / wd;     // −vp(0) = −ξω·C1 + wd·C2
    const double e = std::exp(-xi * w * t);
    const double c = std::cos(wd * t), s = std::sin(wd * t);
    const double xh = e * (C1 * c + C2 * s);
    const double vh = -xi * w * xh + e * wd * (-C1 * s + C2 * c);
    return {xp + xh, vp + vh};
}

// Undamped resonance, a(t) = a0·sin(ωt): x = a0/(2ω)·t·cos ωt − a0/(2ω²)·sin ωt.
inline double resonance_displacement(double a0, double w, double t) {
    return a0 / (2 * w) * t * std::cos(w * t) - a0 / (2 * w * w) * std::sin(w * t);
}

// The integral that the Simpson solver evaluates, for a ground-acceleration ramp a(τ) = r·τ:
// u(t) = −(1/ω) ∫₀ᵗ a(τ)·e^(−ξω(t−τ))·sin(ω(t−τ)) dτ, with the undamped ω in the kernel. With
// s = t − τ and β = −ξω + iω it is −(r/ω)·Im[t·∫e^(βs)ds − ∫s·e^(βs)ds] over 0 ... t.
inline double duhamel_ramp_integral(double r, double w, double xi, double t) {
    using C = std::complex<long double>;
    const C beta(-xi * w, w);
    const C e = std::exp(beta * static_cast<long double>(t));
    const C i0 = (e - 1.0L) / beta;
    const C i1 =
        e * (static_cast<long double>(t) / beta - 1.0L / (beta * beta)) + 1.0L / (beta * beta);
    return static_cast<double>(-(r / w) * std::imag(static_cast<long double>(t) * i0 - i1));
}

}  // namespace vannoque::testing
