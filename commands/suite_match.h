// Matching a computed suite's selected records to its design target, the suite page's Match: each
// record, or pair of components (to RotD100, or RotD50 where the suite's pair spectrum is RotD50
// or GM), matched on its own by the matching use case vannoque-spectra --match and the Python
// module share (app/match_job.h), against the suite's target over its period range at its
// damping ratio, then taken as a suite of its own (app's RecordSuite, every factor 1: a matched
// record is at the target's level already) for the words and the plot, and saved with the suite.
//
// A match belongs to the suite and the selection it was made of: computing the suite again,
// adding or removing records and changing a tick drop it (the page's doing).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "match_job.h"
#include "run_control.h"
#include "spectrum_plot.h"
#include "suite_commands.h"

namespace vannoque {

// Runs a computation as the window runs a long one (worker thread, progress, Cancel) and throws
// what it throws, Cancelled included (Form::compute).
using Compute = std::function<void(const QString& unit, const std::function<void(RunControl&)>& work)>;

// How far the matching goes: the core's iterations and tolerance (its defaults, as
// vannoque-spectra --match takes them).
struct SuiteMatchOptions {
    int iterations = MatchRequest{}.iterations;
    double tolerance = MatchRequest{}.tolerance;
};

// The suite's records matched.
struct SuiteMatch {
    app::MatchJob job;
    std::vector<std::size_t> records;         // the model's records matched, in their order
    std::vector<std::string> files;           // each one's stem in the matched files' names
    std::vector<app::MatchOutcome> outcomes;  // one per record
    std::optional<app::RecordSuite> suite;    // the matched records at the suite's grid
    double worst_max = 0, worst_rms = 0;      // the largest misfits among the records
};

// What the suite's settings give the matching: the range where the suite is checked (Ta–Tb),
// its damping ratio and its g.
MatchRequest suite_match_request(const SuiteSettings& settings, const SuiteMatchOptions& options);

// Matches the selected records of model's suite to target_text (the target the suite was
// computed with, as load_target reads it), one after the other, and takes their PSA at the
// suite's grid. Throws AppError: a suite not computed, none selected, a record the matching
// refuses (led by its name); Cancelled through the control.
SuiteMatch match_suite(const SuiteModel& model, const std::string& target_text,
                       const SuiteMatchOptions& options, RunControl* control = nullptr);

// The Match command: match_suite run by compute, counting periods. match takes the result only
// once it has run whole: a Cancel or a failure leaves it as it was.
void match_suite_command(const Compute& compute, const SuiteModel& model,
                         const std::string& target_text, const SuiteMatchOptions& options,
                         std::optional<SuiteMatch>& match);

// "3 records matched to the target over 0.2–3 s (largest misfit 4.10 %, RMS 1.20 %): " and the
// matched suite's verdict, numbers with the separator given, in the window's language.
QString matched_words(const SuiteMatch& match, std::string_view separator = ".");

// The plot of the matched suite: the target, every matched record, their mean, the matching
// range shaded, the words under the title.
SpectrumPlot matched_plot(const SuiteMatch& match, std::string_view separator = ".");

// The matched records' files in folder: "<record>.matched.AT2" (each component of a pair) and
// "<record>.match.csv" ("<A>+<B>.match.csv" for a pair), as app's matching writes them.
std::vector<FileBytes> matched_files(const SuiteMatch& match, const QString& folder);

// Saves the suite (SuiteModel::save) and, with a match, its matched files with it, all or none:
// the matched files are written first (checked as one set), and taken back (each file as it
// was, a new one removed) when the suite's save refuses or fails. A matched file that would
// replace one of the suite's records is refused before anything is written.
// force: save over a suite already in folder (SuiteModel::save).
SuiteModel::Saved save_suite(const SuiteModel& model, const SuiteMatch* match,
                             const QString& folder, bool force = false);

}  // namespace vannoque
