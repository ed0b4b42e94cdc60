/*
 * Checks a matching job before any record is read, runs the core's matching of one record or a
 * pair, and turns the outcome into titles, CSV, summary lines and files. make_match_job validates
 * the request and evaluates the target at every matching period, so a bad target fails early.
 * run_match prefixes the core's refusals with the seeds' names. The title, CSV and summary all
 * read the result's history, most at the chosen iteration. seed_scale and spectra_before_after
 * compute spectra again from the seeds and the matched samples, and time_histories integrates
 * acceleration by the trapezoidal rule.
 */
#include "match_job.h"

#include <QDir>
#include <charconv>
#include <cmath>
#include <limits>

#include "result_files.h"
#include "atomic_file.h"
#include "csv_number.h"
#include "errors.h"
#include "pipeline.h"
#include "plain_number.h"
#include "record_scaling.h"
#include "rotd.h"
#include "target_file.h"

namespace vannoque::app {
namespace {

// Joins the two ends with an en dash and a unit, e.g. "0.05–6 s".
std::string range_text(PeriodRange r) {
    return short_number(r.ta) + "–" + short_number(r.tb) + " s";
}

// Three significant digits: a misfit or a measure in a line for people.
std::string digits3(double value) {
    // Infinities and NaN take plain_number's text; finite values use to_chars general at 3
    // significant digits, so 4.0712 gives "4.07" and 12345 gives "1.23e+04".
    if (!std::isfinite(value)) return plain_number(value);
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3).ptr;
    return std::string(text, end);
}

// Two decimals: "3.00 %", "10.38 %".
std::string percent(double fraction) {
    // The fraction is scaled to percent, then fixed at two decimals: 0.1038 gives "10.38 %" and
    // 0.03 gives "3.00 %".
    if (!std::isfinite(fraction)) return plain_number(fraction);
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, fraction * 100, std::chars_format::fixed, 2).ptr;
    return std::string(text, end) + " %";
}

}  // namespace

MatchJob make_match_job(const std::string& target_text, const MatchRequest& request) {
    // load_target runs while the job is built, so a target that cannot be read is refused before
    // any check of the request; r refers to the job's own copy.
    MatchJob job{target_text, load_target(target_text), request};
    const MatchRequest& r = job.request;
    // Each check is written as a negated range so that a NaN fails it: every comparison with NaN
    // is false, and the negation then calls fail.
    if (!(r.damping >= 0 && r.damping < 1))
        fail("The damping ratio " + plain_number(r.damping) + " is outside 0 ≤ ξ < 1");
    if (r.iterations < 0)
        fail("The number of iterations " + std::to_string(r.iterations) + " is below 0");
    // The first clause catches NaN, the second +∞, which would otherwise pass as ≥ 0.
    if (!(r.tolerance >= 0) || !std::isfinite(r.tolerance))
        fail("The misfit tolerance " + plain_number(r.tolerance) + " is not a number ≥ 0");
    if (!(r.percentile >= 0 && r.percentile <= 100))
        fail("The RotD percentile " + plain_number(r.percentile) + " is outside 0 … 100");
    // The target over the range, as the core takes it, so that a run refuses it before any
    // record is read.
    const std::vector<double> periods = matching_periods(r.range, r.periods_per_decade);
    std::vector<double> target;
    // design_sa's own AppError is thrown again with the range and damping in front, so the message
    // says which evaluation failed.
    try {
        target = design_sa(job.target, periods, r.damping);
    } catch (const AppError& e) {
        fail("The target over the matching range " + range_text(r.range) + " at ξ = " +
             plain_number(r.damping) + ": " + e.what());
    }
    // Zero and NaN both fail this test, and the message names the first period where the target is
    // not positive.
    for (std::size_t j = 0; j < periods.size(); ++j)
        if (!(std::isfinite(target[j]) && target[j] > 0))
            fail("The target is " + plain_number(target[j]) + " g at the period " +
                 plain_number(periods[j]) + " s; matching needs a target above 0");
    return job;
}

std::string outcome_stem(const std::vector<std::string>& names) {
    std::string stem;
    // "+" goes only between names: {"A","B"} gives "A+B", one name gives itself, and no names give
    // "".
    for (const std::string& n : names) stem += (stem.empty() ? "" : "+") + n;
    return stem;
}

MatchOutcome run_match(const MatchJob& job, std::span<const MatchSeed> seeds, double dt,
                       RunControl* control) {
    // Checked before anything else, so no outcome is built for zero or three seeds.
    if (seeds.size() != 1 && seeds.size() != 2)
        fail("Matching takes one record or a pair of components, not " +
             std::to_string(seeds.size()));
    MatchOutcome out;
    std::vector<std::string> who;
    for (const MatchSeed& s : seeds) {
        out.names.push_back(s.name);
        // who serves only in messages and falls back to the name; the names go into the outcome
        // and the output files.
        who.push_back(s.who.empty() ? s.name : s.who);
    }
    out.dt = dt;
    try {
        out.result = seeds.size() == 1
                         ? match_record(seeds[0].samples, dt, job.target, job.request, control)
                         : match_pair(seeds[0].samples, seeds[1].samples, dt, job.target,
                                      job.request, control);
    } catch (const AppError& e) {
        // A pair's refusal is led by both, e.g. "a.AT2+b.AT2: …".
        fail(outcome_stem(who) + ": " + e.what());
    }
    return out;
}

std::string match_settings(const MatchJob& job, bool pair) {
    const MatchRequest& r = job.request;
    std::string s = "matched to " + job.target_text + " over " + range_text(r.range) +
                    ", ξ = " + short_number(r.damping);
    if (pair) s += ", RotD" + short_number(r.percentile);
    s += ", " + std::to_string(r.iterations) + " iterations, tolerance " +
         short_number(r.tolerance);
    return s;
}

std::string matched_title(const MatchJob& job, const MatchOutcome& outcome) {
    const MatchResult& r = outcome.result;
    // at() throws std::out_of_range rather than reading past the history when chosen is outside
    // it.
    const MatchMisfit& m = r.history.at(std::size_t(r.chosen));
    // The pair form of the settings, with RotDnn, is chosen by the result holding two components.
    return match_settings(job, r.components.size() == 2) + "; misfit max " + percent(m.max) +
           ", RMS " + percent(m.rms) + " (iteration " + std::to_string(r.chosen) + ")";
}

QByteArray matched_at2(const MatchJob& job, const MatchOutcome& outcome, std::size_t k) {
    const std::string title = outcome.names.at(k) + " " + matched_title(job, outcome);
    return at2_bytes(outcome.result.components.at(k).samples, outcome.dt, title,
                     job.request.gravity);
}

QByteArray match_csv(const MatchResult& result) {
    // One row per history entry, its index as the iteration, with the misfits as fractions in
    // "%.6e" text.
    QByteArray csv = kMatchCsvHeader;
    for (std::size_t i = 0; i < result.history.size(); ++i) {
        csv += QByteArray::number(qulonglong(i));
        csv += ',';
        append_csv_number(csv, result.history[i].max);
        csv += ',';
        append_csv_number(csv, result.history[i].rms);
        csv += '\n';
    }
    return csv;
}

std::string match_summary(const MatchJob& job, const MatchOutcome& outcome) {
    const MatchResult& r = outcome.result;
    const MatchMisfit& m = r.history.at(std::size_t(r.chosen));
    // The history holds iteration 0 (the scaled seed) and then every iteration, so 16 entries read
    // "of 15".
    const int run = int(r.history.size()) - 1;
    std::string s = "misfit max " + percent(m.max) + ", RMS " + percent(m.rms) + " over " +
                    range_text(job.request.range) + " at iteration " + std::to_string(r.chosen) +
                    " of " + std::to_string(run);
    // The tolerance is mentioned only when one was set, since a tolerance of 0 is never reached
    // early.
    if (job.request.tolerance > 0)
        s += r.converged ? " (within the tolerance)" : " (the tolerance not reached)";
    s += "; scale " + digits3(r.scale);
    for (std::size_t k = 0; k < r.components.size(); ++k) {
        const MatchedComponent& c = r.components[k];
        s += "; ";
        // Only a pair's measures are led by the component's name.
        if (r.components.size() == 2) s += outcome.names[k] + ": ";
        s += "PGA " + digits3(c.before.pga_g) + " → " + digits3(c.after.pga_g) + " g, Arias " +
             digits3(c.before.arias_m_s) + " → " + digits3(c.after.arias_m_s) + " m/s, D5–95 " +
             digits3(c.before.d5_95_s) + " → " + digits3(c.after.d5_95_s) + " s";
    }
    return s;
}

namespace {

QString file_in(const QString& dir, const QString& file) {
    // An empty dir leaves the bare file name, which resolves against the current folder.
    return dir.isEmpty() ? file : QDir(dir).filePath(file);
}

}  // namespace

QString matched_path(const QString& dir, const std::string& name) {
    return file_in(dir, QString::fromStdString(name) + QStringLiteral(".matched.AT2"));
}

QString match_csv_path(const QString& dir, const std::vector<std::string>& names) {
    return file_in(dir, QString::fromStdString(outcome_stem(names)) + QStringLiteral(".match.csv"));
}

void write_match_files(const QString& dir, const MatchJob& job, const MatchOutcome& outcome) {
    std::vector<FileBytes> files;
    for (std::size_t k = 0; k < outcome.names.size(); ++k)
        files.push_back({matched_path(dir, outcome.names[k]), matched_at2(job, outcome, k)});
    files.push_back({match_csv_path(dir, outcome.names), match_csv(outcome.result)});
    write_files_all_or_none(files);
}

double seed_scale(const MatchJob& job, std::span<const MatchSeed> seeds, double dt,
                  RunControl* control) {
    const MatchRequest& q = job.request;
    const std::vector<double> periods = matching_periods(q.range, q.periods_per_decade);
    std::vector<double> psa;
    // A pair is scaled on its RotDnn spectrum at the request's percentile, a single record on its
    // PSA at the one damping ratio; both are taken at the same matching periods as the target.
    if (seeds.size() == 2) {
        psa = rotdnn_spectrum(seeds[0].samples, seeds[1].samples, dt, periods, q.damping,
                              q.percentile, q.gravity, control);
    } else {
        SpectrumRequest request;
        request.periods = periods;
        request.dampings = {q.damping};
        request.gravity = q.gravity;
        for (const auto& row : response_spectrum(seeds[0].samples, dt, request, control))
            psa.push_back(row.psa);
    }
    return least_squares_scale(periods, psa, design_sa(job.target, periods, q.damping), q.range)
        .factor;
}

SpectraBeforeAfter spectra_before_after(const MatchJob& job, std::span<const MatchSeed> seeds,
                                        const MatchOutcome& outcome,
                                        std::span<const double> periods, RunControl* control) {
    const MatchRequest& q = job.request;
    SpectraBeforeAfter out;
    out.periods.assign(periods.begin(), periods.end());
    // The target where it is defined; elsewhere NaN, which a plot leaves out.
    for (double T : periods) {
        double sa = std::numeric_limits<double>::quiet_NaN();
        try {
            // Each period is asked alone, so a period where the target is not defined gives NaN
            // there without losing the rest.
            sa = design_sa(job.target, T, q.damping);
        } catch (const AppError&) {
        }
        out.target.push_back(sa);
    }
    const double dt = outcome.dt;
    const auto& matched = outcome.result.components;
    if (seeds.size() == 1) {
        SpectrumRequest request;
        // Before and after share one request, so both spectra come at the same periods and
        // damping.
        request.periods = out.periods;
        request.dampings = {q.damping};
        request.gravity = q.gravity;
        for (const auto& row : response_spectrum(seeds[0].samples, dt, request, control))
            out.before.push_back(row.psa);
        for (const auto& row : response_spectrum(matched.at(0).samples, dt, request, control))
            out.after.push_back(row.psa);
    } else {
        out.before = rotdnn_spectrum(seeds[0].samples, seeds[1].samples, dt, periods, q.damping,
                                     q.percentile, q.gravity, control);
        out.after = rotdnn_spectrum(matched.at(0).samples, matched.at(1).samples, dt, periods,
                                    q.damping, q.percentile, q.gravity, control);
    }
    return out;
}

TimeHistories time_histories(std::span<const double> samples, double dt, double gravity) {
    TimeHistories h;
    const std::size_t n = samples.size();
    h.acceleration_g.resize(n);
    h.velocity_mm_s.assign(n, 0.0);
    h.displacement_mm.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        // gravity must be in the samples' unit (mm/s²) for the quotient to be in g.
        h.acceleration_g[i] = samples[i] / gravity;
        // Velocity and displacement stay 0 at the first sample: the integration starts from rest.
        if (i == 0) continue;
        // With dt = 0.01 s and samples 100 and 200 mm/s², velocity grows by 0.5·0.01·300 = 1.5
        // mm/s, and displacement then integrates velocity the same way.
        h.velocity_mm_s[i] = h.velocity_mm_s[i - 1] + 0.5 * dt * (samples[i - 1] + samples[i]);
        h.displacement_mm[i] =
            h.displacement_mm[i - 1] + 0.5 * dt * (h.velocity_mm_s[i - 1] + h.velocity_mm_s[i]);
    }
    return h;
}

}  // namespace vannoque::app
