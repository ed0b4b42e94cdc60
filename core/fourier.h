// The Fourier amplitude spectrum of a record, its Konno–Ohmachi smoothing, and the mean period
// of Rathje et al. (1998).
//
// Units: accelerations in mm/s², dt in s, frequencies in Hz, Fourier amplitudes in mm/s.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vannoque {

// |X_k|·dt at the frequencies f_k = k/(n·dt), k = 1 … n/2, where X is the discrete Fourier
// transform of the n samples: the amplitude of the continuous transform of the sampled record.
// The 0 Hz term is left out (its smoothing is undefined and no measure uses it). Refuses fewer
// than 2 samples, a sample that is not finite and a time step that is not a positive number.
struct FourierSpectrum {
    std::vector<double> frequency;  // Hz, increasing
    std::vector<double> amplitude;  // mm/s
};
// Refuses a record the spectral measures cannot use: fewer than 2 samples ("<who> at least 2
// samples; the record holds n", who being "A Fourier spectrum needs" or the like), a time step
// that is not a positive number, a sample that is not finite.
void check_signal(std::span<const double> record, double dt, const std::string& who);

FourierSpectrum fourier_amplitude_spectrum(std::span<const double> record, double dt);

// Konno & Ohmachi (1998, BSSA 88(1), 228–241): at every frequency fc the weighted mean of the
// amplitudes with the weights W(f) = [sin(b·log10(f/fc)) / (b·log10(f/fc))]⁴ (W(fc) = 1),
// over the frequencies with b·|log10(f/fc)| ≤ kKonnoOhmachiCut. The window's sums run in SIMD
// lanes (smoothing_kernels.h). Refuses frequencies that are not positive and increasing, a
// count of amplitudes that differs, and b that is not a positive number.
inline constexpr double kKonnoOhmachiB = 40;
// The cut: the window's fourth zero, 4π. Beyond it the side lobes are below (4π)⁻⁴ = 4·10⁻⁵ of
// the centre and, on a flat spectrum, carry about 1/(π·(4π)³) = 1.6·10⁻⁴ of the window's
// weight; cutting there keeps the cost O(n·window) instead of O(n²).
inline constexpr double kKonnoOhmachiCut = 4 * 3.14159265358979323846;
std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b = kKonnoOhmachiB);

// Rathje, Abrahamson & Bray (1998, J. Geotech. Geoenviron. Eng. 124(2), 150–159):
// Tm = Σ (C_i²/f_i) / Σ C_i² over the Fourier amplitudes C_i at the frequencies f_i with
// 0.25 Hz ≤ f_i ≤ 20 Hz. Refuses a spectrum with no frequency in that band, or only zeros
// there, naming the band.
double mean_period(const FourierSpectrum& spectrum, double f_low = 0.25, double f_high = 20);

}  // namespace vannoque
