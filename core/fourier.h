// The Fourier amplitude spectrum of a record, its Konno–Ohmachi smoothing at chosen centre
// frequencies, and the mean period of Rathje et al. (1998).
//
// Units: accelerations in mm/s², dt in s, frequencies in Hz, Fourier amplitudes in mm/s.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run_control.h"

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

// Konno & Ohmachi (1998, BSSA 88(1), 228–241): at a centre frequency fc the weighted mean of the
// amplitudes with the weights W(f) = [sin(b·log10(f/fc)) / (b·log10(f/fc))]⁴ (W(fc) = 1),
// over the frequencies with b·|log10(f/fc)| ≤ kKonnoOhmachiCut. The window's sums run in SIMD
// lanes (smoothing_kernels.h), once per centre over the frequencies inside its window.
inline constexpr double kKonnoOhmachiB = 40;
// The cut: the window's fourth zero, 4π. Beyond it the side lobes are below (4π)⁻⁴ = 4·10⁻⁵ of
// the centre and, on a flat spectrum, carry about 1/(π·(4π)³) = 1.6·10⁻⁴ of the window's
// weight; cutting there bounds the work of a centre by the frequencies within a factor 2.06.
inline constexpr double kKonnoOhmachiCut = 4 * 3.14159265358979323846;

// The smoothing at the given centres. Refuses frequencies or centres that are not positive and
// increasing, a count of amplitudes that differs, b that is not a positive number, a centre with
// no frequency inside its window, and a smoothed amplitude beyond the double range (naming its
// centre). A control is looked at between centres (Cancelled).
std::vector<double> konno_ohmachi_at(std::span<const double> frequency,
                                     std::span<const double> amplitude,
                                     std::span<const double> centres, double b = kKonnoOhmachiB,
                                     RunControl* control = nullptr);

// The smoothing at every frequency of the spectrum itself (centres = frequency). Its cost grows
// as the square of the record's length on an FFT grid: a file or a measure takes the smoothing
// at its own centres instead.
std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b = kKonnoOhmachiB);

// The centres a Fourier file and Python's fourier() report the smoothing at: "log:F1:F2:N", N
// frequencies from F1 to F2 Hz equally spaced in log f, both ends as given, or a list
// "0.5,1,2,5" (increasing). Every frequency finite and above 0, at most kMaxPeriods of them.
// Messages start with the text in quotes.
inline constexpr const char* kFourierFrequencies = "log:0.1:50:200";
std::vector<double> parse_fourier_frequencies(std::string_view text);

// A record's smoothed spectrum at the centres that lie within its own frequencies (the first
// and the last of the spectrum included; the others are left out: below the first frequency
// the window holds too little of the record, above the Nyquist frequency nothing).
struct SmoothedSpectrum {
    std::vector<double> frequency;  // Hz, the centres kept
    std::vector<double> amplitude;  // mm/s
};
SmoothedSpectrum smoothed_spectrum(const FourierSpectrum& spectrum, std::span<const double> centres,
                                   double b = kKonnoOhmachiB, RunControl* control = nullptr);

// Rathje, Abrahamson & Bray (1998, J. Geotech. Geoenviron. Eng. 124(2), 150–159):
// Tm = Σ (C_i²/f_i) / Σ C_i² over the Fourier amplitudes C_i at the frequencies f_i with
// 0.25 Hz ≤ f_i ≤ 20 Hz. Refuses a spectrum with no frequency in that band, or only zeros
// there, naming the band.
double mean_period(const FourierSpectrum& spectrum, double f_low = 0.25, double f_high = 20);

}  // namespace vannoque
