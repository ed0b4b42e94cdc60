// Record processing before spectra and measures, only when asked for: the least-squares
// baseline polynomial, and an acausal Butterworth band-pass with zero pads.
//
// Units: accelerations in mm/s², dt in s, frequencies in Hz.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace vannoque {

inline constexpr int kMaxBaselineOrder = 6;

// The record less its least-squares polynomial of the given order (0 … 6) in time. The fit
// runs on Legendre polynomials of the time scaled to [−1, 1] through a Householder QR
// factorisation, so a high order on a long record stays well conditioned (normal equations in
// powers of t would square a condition number already beyond 10¹⁰). Refuses an order outside
// 0 … 6 and a record with fewer samples than order + 1 or a sample that is not finite.
std::vector<double> remove_baseline(std::span<const double> record, int order);

// Band-pass corners; 0 for none.
struct Band {
    double low_hz = 0, high_hz = 0;
};

// "FL:FH" with the point, e.g. "0.1:25", "0:25" (low-pass only), "0.1:0" (high-pass only).
// Refuses text that is not two numbers around one colon, a negative or non-finite corner, both
// corners 0, and FL ≥ FH when both are given.
Band parse_band(std::string_view text);

inline constexpr int kButterworthOrder = 4;

// The zero pad at each end, s: 1.5·order/FL (Boore 2005, "On pads and filters: processing
// strong-motion data", BSSA 95(2), 745–750); with no low corner the same rule with FH.
double band_pass_pad(Band band, int order = kButterworthOrder);

// The acausal (zero-phase) Butterworth band-pass of the given order: the record between two
// zero pads of band_pass_pad seconds, its discrete Fourier transform multiplied at every
// frequency f by the real gain
//     G(f) = 1/(1 + (FL/f)^(2·order)) · 1/(1 + (f/FH)^(2·order))
// (|H|² of the high-pass and the low-pass: what running the causal filter forward and then
// backward gives, without its start-up at either end), transformed back, and the pads cut off
// again. Refuses a band parse_band would refuse, a corner at or above the Nyquist frequency
// 1/(2·dt), a padded record beyond 2²⁴ samples and what remove_baseline refuses of a record.
std::vector<double> band_pass(std::span<const double> record, double dt, Band band,
                              int order = kButterworthOrder);

}  // namespace vannoque
