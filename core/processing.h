// Record processing before spectra and measures, only when asked for: the least-squares
// baseline polynomial, and an acausal Butterworth band-pass with zero pads that stay part of
// the processed record (docs/processing.md).
//
// Units: accelerations in mm/s², dt in s, frequencies in Hz.
#pragma once

#include <cstddef>
#include <optional>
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
// The same in the record's own storage: no copy of it is made beside the fit's columns.
std::vector<double> remove_baseline(std::vector<double>&& record, int order);

// Band-pass corners; 0 for none.
struct Band {
    double low_hz = 0, high_hz = 0;
};

// "FL:FH", numbers as read_number reads them (numbers.h), e.g. "0.1:25", "0:25" (low-pass only),
// "0.1:0" (high-pass only). Refuses text that is not two numbers around one colon, a negative
// corner, both corners 0, and FL ≥ FH when both are given.
Band parse_band(std::string_view text);

inline constexpr int kButterworthOrder = 4;

// The zero pad at each end, s: 1.5·order/FL, with no low corner the same rule with FH.
// Converse & Brady (1992, USGS Open-File Report 92-296A, the BAP manual) give
// T_zpad = 1.5·n/fc for the pads' total, half before and half after the record (Boore 2005,
// "On pads and filters: processing strong-motion data", BSSA 95(2), 745–750; Boore & Bommer
// 2005, SDEE 25, 93–115). Each end here gets the whole of it, twice their minimum: the
// filter's response to a record's end decays as e^(−2π·sin(π/2n)·fc·t), to 6·10⁻⁷ of its peak
// over 1.5·n/fc but only 7·10⁻⁴ over half of it, and the pads are kept (never cut off again),
// so a longer pad costs only samples (docs/processing.md).
double band_pass_pad(Band band, int order = kButterworthOrder);

// A processed record: the samples (mm/s²) and, when a filter put them there, the zero pads
// before and after the record's own samples, now filtered and part of the record. The record's
// first own sample is samples[pad_before]; samples.size() = pad_before + n + pad_after.
struct ProcessedRecord {
    std::vector<double> samples;
    std::size_t pad_before = 0, pad_after = 0;
};

// The acausal (zero-phase) Butterworth band-pass of the given order: the record between two
// zero pads of band_pass_pad seconds (rounded up to whole steps), its discrete Fourier
// transform multiplied at every frequency f by the real gain
//     G(f) = 1/(1 + (FL/f)^(2·order)) · 1/(1 + (f/FH)^(2·order))
// (|H|² of the analog high-pass and low-pass: what running the causal filter forward and then
// backward gives, without its start-up at either end), transformed back. The result is the
// padded record, pads included, as Boore (2005) asks for velocities, displacements, Fourier and
// response spectra; the transform's own extension to a fast length is dropped. Refuses a band
// parse_band would refuse, a corner at or above the Nyquist frequency 1/(2·dt), a padded record
// beyond 2²⁴ samples and what remove_baseline refuses of a record.
ProcessedRecord band_pass(std::span<const double> record, double dt, Band band,
                          int order = kButterworthOrder);

// What is asked of a record before its spectra and measures: --baseline N and --filter FL:FH.
struct Processing {
    std::optional<int> baseline;
    std::optional<Band> filter;
    bool any() const { return baseline || filter; }
};

// The one processing step of every front end: the baseline removed from the record's own
// samples first, then the band-pass with its pads (so the polynomial is fitted to the record,
// not to its zeros). With neither asked for, the record itself, unpadded. Throws AppError as
// remove_baseline and band_pass do.
ProcessedRecord process_samples(std::span<const double> record, double dt,
                                const Processing& processing);
// The same of a record not needed afterwards: the baseline is removed in its storage, and the
// record handed back as it is when nothing is asked for.
ProcessedRecord process_samples(std::vector<double>&& record, double dt,
                                const Processing& processing);

}  // namespace vannoque
