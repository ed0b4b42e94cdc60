// Intensity measures of one record (integrals by the trapezoidal rule, CAV exactly for the record
// linear between its samples; the record taken from rest: velocity and displacement 0 at the
// first sample).
//
// Units: accelerations in mm/s², dt in s, gravity in mm/s² per g (standard gravity by default).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fourier.h"
#include "pipeline.h"
#include "run_control.h"
#include "solvers.h"

namespace vannoque {

struct IntensityMeasures {
    double pga_g;             // peak |a| / g
    double pgv_mm_s;          // peak |v|, v = ∫a dt
    double pgd_mm;            // peak |d|, d = ∫v dt
    double arias_m_s;         // Arias (1970): Ia = π/(2g)·∫a² dt
    double d5_75_s, d5_95_s;  // Trifunac & Brady (1975): significant durations on the Husid curve
    double cav_m_s;           // cumulative absolute velocity ∫|a| dt (EPRI 1988), exact per step
    double si_mm;             // spectrum intensity ∫ PSV dT over 0.1 … 2.5 s at si_damping
    double si_damping;        // its damping ratio: 0.05 by default; Housner's SI is quoted at 0.2
    double asi_g_s;  // acceleration spectrum intensity ∫ PSA dT over 0.1 … 0.5 s at 5 %
    double tp_s;     // predominant period: the period of the peak PSA at 5 %
    double tm_s;     // mean period (Rathje et al. 1998), Fourier amplitudes 0.25 … 20 Hz
};

// The periods of the spectra behind SI, ASI and Tp: 0.01 s, 0.02 s, … 2.50 s, then 2.55 s,
// 2.60 s, … 4.00 s (each formed as i/100). SI and ASI integrate PSV and PSA over the grid's
// points from 0.10 to 2.50 s and from 0.10 to 0.50 s by the trapezoidal rule; Tp is the grid
// period of the peak PSA (the shortest on a tie). Beyond 2.5 s only Tp needs the spectrum, and
// a step of 0.05 s there is at most 2 % of the period, as 0.01 s is at 0.5 s: a fifth of the
// 5 %-damped peak's half-power width, about 2ξ = 10 % of its period.
std::vector<double> measure_periods();
inline constexpr double kMeasureDamping = 0.05;

struct MeasuresRequest {
    double gravity = kStandardGravity;
    double si_damping = kMeasureDamping;  // 0 ≤ ξ < 1
    // Rows the caller already has of the same samples and time step by the exact method
    // (response_spectrum's): their SD serves wherever a row is at one of the measures' periods
    // and damping ratios, to the bit what the measures' own sweep would give there.
    std::span<const SpectrumRow> known = {};
    // The record's Fourier spectrum (fourier_amplitude_spectrum of the same samples and time
    // step), when the caller has it: Tm is taken from it rather than from a transform of its own.
    const FourierSpectrum* spectrum = nullptr;
};

// Every measure. Refuses fewer than 2 samples, a sample, dt or gravity that is not finite,
// dt ≤ 0 or gravity ≤ 0, an SI damping ratio outside 0 ≤ ξ < 1, a record that is zero
// throughout (its durations are undefined), a record whose Fourier spectrum has nothing between
// 0.25 and 20 Hz (its mean period is undefined) and, by check_measures, a measure that is not
// finite. The spectra's sweep runs in the caller's threads; a control stops it (Cancelled) at
// its next block and is looked at between the other parts.
IntensityMeasures intensity_measures(std::span<const double> record, double dt,
                                     const MeasuresRequest& request, RunControl* control = nullptr);
IntensityMeasures intensity_measures(std::span<const double> record, double dt,
                                     double gravity = kStandardGravity);

// The name of the SI column for a damping ratio: "SI_mm" at the default 5 % (the name it always
// had), "SI20_mm" at 20 %, the percent in at most six significant digits ("SI2.5_mm").
std::string si_column(double si_damping);

// Refuses a measure that is not finite (a record near the end of the double range: a² overflows
// in the Arias intensity, and the mean period's sums with it), naming the first in the columns'
// order: "The measure arias_m_s (Arias intensity) is inf, not a finite number: …".
void check_measures(const IntensityMeasures& m);

// The parts, for the tests and for callers that want one only.
struct GroundPeaks {
    double pga, pgv, pgd;  // mm/s², mm/s, mm
};
GroundPeaks ground_peaks(std::span<const double> record, double dt);

// The times (s) at which the normalised Husid curve H(t) = ∫₀ᵗa² / ∫a² (trapezoidal, at the
// samples) reaches each level, interpolated linearly between the samples around the crossing.
double husid_time(std::span<const double> record, double dt, double level);

// Arias intensity alone (m/s): Ia = π/(2g)·∫a² dt, the trapezoidal integral of the Husid curve.
// Checks nothing; a record of fewer than 2 samples gives 0.
double arias_intensity(std::span<const double> record, double dt,
                       double gravity = kStandardGravity);

}  // namespace vannoque
