// Matching records to a design target, the use case the batch program (vannoque-spectra --match)
// and the Python module (vannoque.match, vannoque.match_pair) share: the job checked before any
// record is read, the matching of one record or a pair of components (core/matching.h), and what
// comes of it — the matched records as AT2 files whose title names the target, the range and
// the misfit, the misfit of every iteration as CSV, the spectra and time histories before and
// after, and the summary line.
//
// Units: samples in mm/s², dt and periods in s, spectra and the target in g.
#pragma once

#include <QByteArray>
#include <QString>
#include <span>
#include <string>
#include <vector>

#include "design_spectrum.h"
#include "matching.h"
#include "run_control.h"

namespace vannoque::app {

// What to match to, and how.
struct MatchJob {
    std::string target_text;  // as given: "asce7:sds=1.0,sd1=0.6,tl=8", "@FILE"
    DesignSpectrum target;
    MatchRequest request;
};

// Loads the target (reading the file of "@FILE") and checks what can be checked before a record
// is read: the range 0 < Ta < Tb, the target defined and above 0 at every matching period at ξ,
// the damping ratio, iterations ≥ 0, a tolerance ≥ 0 and the percentile 0 … 100. Throws AppError
// with the core's words ("The target over the matching range 0.05–6 s at ξ = 0.05: …").
MatchJob make_match_job(const std::string& target_text, const MatchRequest& request);

// One seed component: its name (the file's name: "RSN175_IMPVALL.H_H-E12140.AT2", which the
// outputs' names take), its samples, and how messages name it (the path as given; empty: the
// name).
struct MatchSeed {
    std::string name;
    std::span<const double> samples;  // mm/s²
    std::string who;
};

struct MatchOutcome {
    std::vector<std::string> names;  // the seeds' names, in the result's order
    double dt = 0;
    MatchResult result;
};

// Matches one seed (match_record) or a pair (match_pair, to RotDnn of the request's percentile).
// A refusal of the core is an AppError led by the seed's who, or both joined by "+"
// ("q.AT2: The matching range 0.05–6 s ends beyond the record's duration 4 s"). Cancelled
// through the control.
MatchOutcome run_match(const MatchJob& job, std::span<const MatchSeed> seeds, double dt,
                       RunControl* control = nullptr);

// "matched to asce7:sds=1,sd1=0.6,tl=8 over 0.05–6 s, ξ = 0.05, RotD100, 15 iterations,
// tolerance 0.05": the job as the matched files name it (RotDnn for a pair only). The options a
// later run with --skip-existing must share.
std::string match_settings(const MatchJob& job, bool pair);

// The AT2 title line: the settings, then "; misfit max 10.38 %, RMS 3.00 % (iteration 14)".
std::string matched_title(const MatchJob& job, const MatchOutcome& outcome);

// The k-th matched component as an AT2 file (in g, the request's gravity).
QByteArray matched_at2(const MatchJob& job, const MatchOutcome& outcome, std::size_t k);

// "iteration,misfit_max,misfit_rms" and a row an iteration (0: the scaled seed), as fractions.
inline constexpr const char* kMatchCsvHeader = "iteration,misfit_max,misfit_rms\n";
QByteArray match_csv(const MatchResult& result);

// "misfit max 10.38 %, RMS 3.00 % over 0.05–6 s at iteration 14 of 15; scale 4.07; PGA 0.145 →
// 0.674 g, Arias 0.399 → 9.46 m/s, D5–95 19.6 → 21.4 s" (a pair: each component's measures after
// its name; with a tolerance, whether it was reached): one line for standard error. The
// measures are of the seed as given and of the matched record.

std::string match_summary(const MatchJob& job, const MatchOutcome& outcome);

// The files of an outcome in a folder (the current one for an empty dir): DIR/<name>.matched.AT2
// a component and DIR/<stem>.match.csv, stem the name of a single seed or "A+B" of a pair.
QString matched_path(const QString& dir, const std::string& name);
QString match_csv_path(const QString& dir, const std::vector<std::string>& names);
std::string outcome_stem(const std::vector<std::string>& names);

// Writes the matched AT2 file(s) and the CSV all or none (write_files_all_or_none). Throws
// WriteError naming the file.
void write_match_files(const QString& dir, const MatchJob& job, const MatchOutcome& outcome);

// The factor of the matching's first step (MatchResult::scale) for seeds matched earlier, whose
// result is no longer at hand: least squares in log of the seed's PSA (a pair's RotDnn) to the
// target over the matching periods, as the core scales it.
double seed_scale(const MatchJob& job, std::span<const MatchSeed> seeds, double dt,
                  RunControl* control = nullptr);

// PSA (g) at the periods before and after: each component's (one seed), or the pair's RotDnn,
// of the seed as given and of the matched record, at the job's damping ratio.
struct SpectraBeforeAfter {
    std::vector<double> periods, target, before, after;
};
SpectraBeforeAfter spectra_before_after(const MatchJob& job, std::span<const MatchSeed> seeds,
                                        const MatchOutcome& outcome,
                                        std::span<const double> periods,
                                        RunControl* control = nullptr);

// Acceleration (g), velocity (mm/s) and displacement (mm) from rest, by the trapezoidal rule as
// the measures integrate.
struct TimeHistories {
    std::vector<double> acceleration_g, velocity_mm_s, displacement_mm;
};
TimeHistories time_histories(std::span<const double> samples, double dt, double gravity);

}  // namespace vannoque::app
