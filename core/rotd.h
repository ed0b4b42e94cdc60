// Orientation-independent spectra of a pair of horizontal components (Boore 2010, "Orientation-
// independent, nongeometric-mean measures of seismic intensity from two horizontal components of
// motion", BSSA 100(4), 1830–1835), by the exact method from rest.
//
// For every period T the two relative-displacement histories u1(t), u2(t) of a unit-mass
// oscillator (unit_oscillator: K = c²/T², stepped by the Nigam–Jennings
// recurrence with the coefficients of the extended solver), and for every angle θ = 0°, 1°, …
// 179° the peak D(θ) = max over the steps of |u1·cos θ + u2·sin θ|. Each is reported as a
// pseudo-acceleration PSA = ω²·D/g (ω² = K for the unit mass):
//   RotD00   the smallest of the 180 peaks
//   RotD50   their median: the mean of the 90th and 91st smallest
//   RotD100  the largest, and the angle at which it occurs (the smallest such angle)
//   GM       √(PSA(0°)·PSA(90°)), the geometric mean of the two components' own PSA
// A period of 0 is the ground itself: D(θ) is the peak of the rotated ground acceleration,
// reported as D(θ)/g.
//
// Units: accelerations in mm/s², dt and periods in s, gravity in mm/s² per g.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "run_control.h"
#include "solvers.h"

namespace vannoque {

struct RotdRow {
    double period;
    double rotd00, rotd50, rotd100, gm;  // g
    int rotd100_angle;                   // degrees, 0 … 179
};

// The RotD rows of one damping ratio, in the order of the periods given. The components share
// the time step dt; the shorter one is taken as padded with zeros to the longer's length (the
// oscillator goes on responding after its shaking ends). Runs in the caller's threads (oneTBB).
// Refuses an empty component, a sample, dt, period or gravity that is not finite, dt ≤ 0, a
// negative period, a damping ratio outside 0 ≤ ξ < 1, and a response, RotD50 or GM beyond the
// double range (naming the quantity and the period); Cancelled through the control. The
// control's total grows by the number of periods and its done by each block of periods
// finished, so one control can follow the sweeps of several damping ratios or pairs.
std::vector<RotdRow> rotd_spectrum(std::span<const double> component1,
                                   std::span<const double> component2, double dt,
                                   std::span<const double> periods, double damping,
                                   double gravity = kStandardGravity,
                                   RunControl* control = nullptr);

// The rows of several damping ratios at once, damping ratio by damping ratio (rows[d·P + p]):
// every (period, damping ratio) pair in the lanes of one sweep, each row to the bit what
// rotd_spectrum gives at its damping ratio; the first fault in that order is reported.
std::vector<RotdRow> rotd_spectra(std::span<const double> component1,
                                  std::span<const double> component2, double dt,
                                  std::span<const double> periods, std::span<const double> dampings,
                                  double gravity = kStandardGravity, RunControl* control = nullptr);

// RotDnn for any percentile 0 ≤ nn ≤ 100 of the 180 peaks (Boore 2010), as PSA in g, in the order
// of the periods given: the peaks sorted, the value at rank nn/100·179 (0-based), linear between
// the two around it. nn = 0, 50 and 100 give rotd_spectrum's RotD00, RotD50 and RotD100. Same
// input, refusals and control as rotd_spectrum, and a percentile outside 0 … 100 is refused.
std::vector<double> rotdnn_spectrum(std::span<const double> component1,
                                    std::span<const double> component2, double dt,
                                    std::span<const double> periods, double damping,
                                    double percentile, double gravity = kStandardGravity,
                                    RunControl* control = nullptr);

// Refuses two components whose time steps differ by more than 1e-6 relative (the tolerance of
// the column reader's time step), naming both files and both steps.
void require_same_time_step(std::string_view name1, double dt1, std::string_view name2, double dt2);

}  // namespace vannoque
