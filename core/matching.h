// Spectral matching: a record, or a pair of horizontal components, adjusted in time so that its
// response spectrum follows a target over a period range while its phasing, duration and
// character stay those of the seed.
//
// The method is the continuous-wavelet one of Montejo & Suárez (2013), "An improved CWT-based
// algorithm for the generation of spectrum-compatible records", International Journal of
// Advanced Structural Engineering 5, 26, with the wavelet of Suárez & Montejo (2005),
// ψ(t) = e^(−ζΩ|t|)·sin(Ωt), Ω = π, ζ = 0.05. For a pair, both components are adjusted by the
// same factors to an orientation-independent spectrum RotDnn, as Montejo (2021), "Response
// spectral matching of horizontal ground motion components to an orientation-independent
// spectrum (RotDnn)", Earthquake Spectra 37(2), 1127–1144, does.
//
//   1. The seed is scaled by one factor to the target (least squares in log over the range).
//   2. The seed is decomposed once: the detail function of scale s is the record through the
//      zero-phase filter |ψ̂(s·ω)|² (the wavelet transform and its inverse at that scale, done
//      by one FFT of the padded record), one scale per matching period T = 2s.
//   3. Each iteration multiplies every scale's running factor by target/PSA at its period, adds
//      Σ (factor − 1)·detail to the scaled seed (one inverse FFT), corrects the baseline and
//      takes the new spectrum (PSA by the sweep engine; RotDnn by the RotD sweep for a pair).
//      Content outside the scales' band is the scaled seed's, untouched.
//   4. The baseline correction adds the smallest acceleration (least squares) that brings the
//      final velocity and displacement to zero: a straight line in time. Every misfit is that of
//      the corrected record, the one returned.
//
// It stops after the iterations asked for, or as soon as the largest misfit over the matching
// periods is within the tolerance; it returns that record, else the one of the smallest RMS
// misfit among the iterations run (the scaled seed included).
//
// Units: records in mm/s², dt and periods in s, PSA and the target in g (gravity in mm/s² per g).
#pragma once

#include <span>
#include <vector>

#include "design_spectrum.h"
#include "record_scaling.h"
#include "run_control.h"
#include "solvers.h"

namespace vannoque {

// The matching periods' density: scales (and periods) equally spaced in log T.
inline constexpr int kMatchPeriodsPerDecade = 100;

struct MatchRequest {
    PeriodRange range{};      // [Ta, Tb], s: 2·dt ≤ Ta < Tb ≤ the record's duration
    double damping = 0.05;    // of the spectra and the target
    int iterations = 15;      // at most, ≥ 0 (0: the scaled seed, baseline corrected)
    double tolerance = 0;     // stop once the largest misfit is ≤ this (0: run them all)
    double percentile = 100;  // pairs: RotDnn, 0 … 100
    int periods_per_decade = kMatchPeriodsPerDecade;  // 1 … 1000
    double gravity = kStandardGravity;                // mm/s² per g
};

// Over the matching periods: max and RMS of |PSA/target − 1|.
struct MatchMisfit {
    double max = 0, rms = 0;
};

// What matching must keep of a record, measured on the record as given and on the matched one.
struct RecordCharacter {
    double pga_g = 0;      // peak |a| / g
    double arias_m_s = 0;  // Arias intensity, measures.h
    double d5_95_s = 0;    // significant duration D5–95 on the Husid curve
};

struct MatchedComponent {
    std::vector<double> samples;  // mm/s², at the seed's dt (a pair: both at the longer length)
    double final_velocity_mm_s = 0, final_displacement_mm = 0;  // of samples, from rest
    RecordCharacter before, after;                              // seed as given, matched
};

struct MatchResult {
    std::vector<MatchedComponent> components;  // one, or the pair's two in their order
    std::vector<double> periods;               // the matching periods, s
    std::vector<double> target;                // g at those periods
    std::vector<double> psa_seed;              // the seed as given (a pair: its RotDnn), g
    std::vector<double> psa_matched;           // the record returned, g
    double scale = 1;                          // the seed's amplitude factor, step 1
    std::vector<MatchMisfit> history;          // [0] the scaled seed, [i] after iteration i
    int chosen = 0;                            // the iteration whose record is returned
    bool converged = false;                    // history[chosen].max ≤ tolerance
};

// The matching periods of a range: n = ⌈log10(Tb/Ta)·per_decade⌉ + 1 periods from Ta to Tb,
// equally spaced in log T, both ends exactly as given (log_periods). Refuses a range that is
// not 0 < Ta < Tb and a density outside 1 … 1000.
std::vector<double> matching_periods(PeriodRange range, int per_decade);

// One component to the target's spectrum. Refuses, with a message naming the value: a record
// of fewer than 2 samples, a sample or dt that is not finite, dt ≤ 0, a record that is zero
// throughout; a range that is not 0 < Ta < Tb, that starts below the Nyquist period 2·dt or
// ends beyond the record's duration; a target that cannot be taken over the range at ξ (its
// own message after "The target over the matching range Ta–Tb s at ξ = …: "), one that is
// not above 0 there; a damping ratio outside 0 ≤ ξ < 1;
// iterations below 0; a tolerance that is not a number ≥ 0; a density outside 1 … 1000; a
// seed with no response at a matching period. Cancelled through the control, whose total
// grows by the periods of every spectrum the matching may take and whose done follows them.
// Runs in the caller's threads (its oneTBB arena).
MatchResult match_record(std::span<const double> record, double dt, const DesignSpectrum& target,
                         const MatchRequest& request, RunControl* control = nullptr);

// A pair of horizontal components to the target as their RotDnn (nn = request.percentile).
// The shorter component is taken as padded with zeros to the longer's length, as the RotD
// sweep takes it, and both are returned at that length. Refuses what match_record refuses
// (of either component, each named), and a percentile outside 0 … 100.
MatchResult match_pair(std::span<const double> component1, std::span<const double> component2,
                       double dt, const DesignSpectrum& target, const MatchRequest& request,
                       RunControl* control = nullptr);

}  // namespace vannoque
