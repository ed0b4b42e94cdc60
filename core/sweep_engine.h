// The sweep engine: the peak response of one record for many oscillator periods at once.
//
// Each period T is an oscillator of unit mass and stiffness K = c²/T² (unit_oscillator in
// pipeline.h), as in a spectrum sweep.
// The per-period coefficients are formed exactly as the extended-precision solvers form them
// (same faults, same values) and kept for the process (unit_nigam_coefficients); the steps run
// in double with the periods in SIMD lanes, and blocks of periods run in parallel in the caller's
// threads (its oneTBB arena: the caller decides how
// many). Every period's numbers are independent of the thread count and of
// the instruction set, and agree with the extended solvers within 1e-9 relative (far closer as a
// rule; the tests hold them to that bound).
//
//   periods  periods in s, any sign (a negative period acts as its magnitude); 0 is a fault
//   record   ground acceleration, mm/s², samples 0 ... nstep (gf is applied here)
//   dt, damp time step (s) and damping ratio; gf the amplification factor of the record
//   control  optional: total grows by the number of periods, done by blocks of periods as they
//            finish (a caller zeroes a control it reuses), and cancel stops the sweep
//            (Cancelled) at the next block
//
// Faults are those of a sweep of the extended solvers over the same periods, in period order:
// the first period that faults decides the message. A period whose double arithmetic comes near
// the end of the double range is run again by the extended solver, which raises the fault (or
// supplies the peaks when there is none). A record whose samples come near that end is run
// scaled by a power of two, exactly, rather than period by period in extended precision.
#pragma once

#include <span>
#include <vector>

#include "run_control.h"
#include "solvers.h"

namespace vannoque {

// One entry per period, in the order of the periods given.
struct SweepPeaks {
    std::vector<double> disp;   // peak |relative displacement|, mm (KDISP; even rows for Duhamel)
    std::vector<double> alpha;  // ALPHA, multiple of g: Duhamel peak |K·u/(m·9800)|, exact
                                // method peak |absolute acceleration|/9800
    std::vector<double> velocity;      // exact method: peak |relative velocity|, mm/s; else empty
    std::vector<double> acceleration;  // exact method: peak |absolute acceleration|, mm/s²;
                                       // else empty
};

SweepPeaks sweep_peaks(Method method, std::span<const double> periods,
                       std::span<const double> record, double dt, double damp, double gf,
                       RunControl* control = nullptr);

// Every (period, damping ratio) pair in one sweep, so that the lanes of a block fill across the
// damping ratios: entry d·periods.size() + p for damping ratio d and period p. Each pair's
// numbers are those of sweep_peaks at its damping ratio, to the bit; faults are those of the
// pairs in that order (damping ratio by damping ratio, each in period order), and the control's
// total grows by the number of pairs.
SweepPeaks sweep_pairs(Method method, std::span<const double> periods,
                       std::span<const double> dampings, std::span<const double> record, double dt,
                       double gf, RunControl* control = nullptr);

}  // namespace vannoque
