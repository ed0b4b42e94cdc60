/*
 * Turns a computed suite's selected records into spectrally matched records, then describes, plots
 * and saves them. match_suite builds one MatchRequest from the suite's settings and matches each
 * selected record or pair in model order. It gathers each outcome, its misfit and its spectra at
 * the suite's grid into a SuiteMatch, whose records, files and outcomes vectors share one index.
 * matched_words and matched_plot read that SuiteMatch and rely on the suite that match_suite sets
 * on every return. matched_files and save_suite turn its outcomes into files written along with
 * the suite's own.
 */
#include "suite_match.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "errors.h"
#include "numbers.h"
#include "suite_plot.h"

namespace vannoque {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("vannoque::Commands", text);
}

// Every '.' becomes the separator, so with "," the text "0.25" reads "0,25".
QString with_separator(QString text, std::string_view separator) {
    return text.replace(u'.', QString::fromUtf8(separator.data(), qsizetype(separator.size())));
}

QString seconds(double t, std::string_view separator) {
    return with_separator(QString::fromStdString(short_number(t)), separator);
}

// A fraction of 0.041 gives "4.10 %", with the separator in place of the point.
QString percent(double fraction, std::string_view separator) {
    return with_separator(QString::number(fraction * 100, 'f', 2), separator) + QStringLiteral(" %");
}

// A record's name as a file name: its folders (records of one file name are told apart by them)
// joined to it by "_", so that its matched files lie in the suite's folder itself.
std::string flat_name(const std::string& name) {
    std::string flat = name;
    // For example, "site/rec1" becomes "site_rec1".
    std::replace(flat.begin(), flat.end(), '/', '_');
    return flat;
}

// The stem is built from the seeds' flattened names, one for a single record and two for a pair,
// in the order the seeds were pushed.
std::string outcome_stem_of(const std::vector<app::MatchSeed>& seeds) {
    std::vector<std::string> names;
    for (const app::MatchSeed& seed : seeds) names.push_back(seed.name);
    return app::outcome_stem(names);
}

}  // namespace

MatchRequest suite_match_request(const SuiteSettings& settings, const SuiteMatchOptions& options) {
    MatchRequest request;
    // An explicit check range wins, then a rule that holds a PeriodRange; a rule of any other kind
    // with no check range is refused.
    if (settings.check)
        request.range = *settings.check;
    else if (const auto* range = settings.rule ? std::get_if<PeriodRange>(&*settings.rule) : nullptr)
        request.range = *range;
    else
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands",
                                          "the suite gives no period range to match over"))
                 .toStdString());
    request.damping = settings.damping;
    request.iterations = options.iterations;
    request.tolerance = options.tolerance;
    request.gravity = settings.gravity;
    return request;
}

SuiteMatch match_suite(const SuiteModel& model, const std::string& target_text,
                       const SuiteMatchOptions& options, RunControl* control) {
    // Both refusals come before anything is read from suite().selected or the records.
    if (!model.computed())
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "compute the suite before matching it"))
                 .toStdString());
    if (model.selectedCount() == 0)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "no record of the suite is selected"))
                 .toStdString());
    const SuiteSettings& settings = model.settings();
    // The matched records as a suite of their own: every factor 1 and every member selected
    // (the matching has scaled each record already), checked as spectrally matched motions
    // (ASCE 7-16 §16.2.3.2, 110 %).
    SuiteSettings matched = settings;
    matched.rule.reset();
    matched.pga.reset();
    matched.k = 0;
    matched.common_multiplier = false;
    // Without checks nothing is marked; with them, the matched flag makes the suite's verdict use
    // the matched-motion bound.
    if (matched.checks) matched.checks->matched = true;
    SuiteMatch match;
    // The request comes from the original settings, not from matched: matched has its rule
    // cleared, so a range given only by the rule would be lost.
    MatchRequest request = suite_match_request(settings, options);
    // A pair is matched on the orientation-independent spectrum nearest its pair spectrum.
    const PairSpectrum kind = app::pair_spectrum_for(settings);
    // RotD50 and GM pair spectra give percentile 50; every other kind gives 100.
    request.percentile = kind == PairSpectrum::RotD50 || kind == PairSpectrum::GM ? 50 : 100;
    // One job serves every record, so all records share the same target, range, damping and
    // tolerance.
    match.job = app::make_match_job(target_text, request);
    std::vector<app::SuiteMember> members;
    // Unselected records are skipped, so match.records lists model indices in ascending order.
    for (std::size_t i = 0; i < model.records().size(); ++i) {
        if (!model.suite().selected[i]) continue;
        const SuiteRecord& record = model.records()[i];
        std::vector<app::MatchSeed> seeds;
        // A pair gives two seeds, the first and second components with their own samples; a single
        // record gives one seed under its name.
        if (record.is_pair()) {
            seeds.push_back({flat_name(record.components[0]), record.record.samples,
                             record.components[0]});
            seeds.push_back({flat_name(record.components[1]), record.record2.samples,
                             record.components[1]});
        } else {
            seeds.push_back({flat_name(record.name), record.record.samples, record.name});
        }
        // Both seeds of a pair run at the first record's dt.
        app::MatchOutcome outcome = app::run_match(match.job, seeds, record.record.dt, control);
        // The misfit is the one from the iteration the matching chose. at() throws if chosen lies
        // outside the history. The worst values start at 0 and keep the largest seen.
        const MatchMisfit& misfit = outcome.result.history.at(std::size_t(outcome.result.chosen));
        match.worst_max = std::max(match.worst_max, misfit.max);
        match.worst_rms = std::max(match.worst_rms, misfit.rms);
        // The matched record's spectra at the suite's grid, as the suite took the records' own.
        const auto& c = outcome.result.components;
        // The matched samples are passed with the matched settings, and a single record gets an
        // empty second span.
        app::SuiteMember member = app::suite_member(
            record.name, c[0].samples,
            record.is_pair() ? std::span<const double>(c[1].samples) : std::span<const double>(),
            outcome.dt, matched, control);
        // suite_member receives only the name and samples, so the component names and the
        // artificial flag are copied over from the original record.
        member.components = record.components;
        member.artificial = record.artificial;
        members.push_back(std::move(member));
        match.records.push_back(i);
        match.files.push_back(outcome_stem_of(seeds));
        match.outcomes.push_back(std::move(outcome));
    }
    // The matched suite uses the model's target, so its verdict compares against the same design
    // spectrum.
    match.suite.emplace(matched, model.target(), std::move(members));
    return match;
}

void match_suite_command(const Compute& compute, const SuiteModel& model,
                         const std::string& target_text, const SuiteMatchOptions& options,
                         std::optional<SuiteMatch>& match) {
    // The result goes into a local first, so a throw from compute, Cancel included, reaches the
    // caller before match is assigned.
    SuiteMatch next;
    compute(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "Period")),
            [&](RunControl& control) { next = match_suite(model, target_text, options, &control); });
    match = std::move(next);
}

QString matched_words(const SuiteMatch& match, std::string_view separator) {
    const std::size_t n = match.records.size();
    const PeriodRange range = match.job.request.range;
    // Only when every outcome has two names are the words about pairs; a mix, or no outcomes at
    // all, is described as records.
    const bool pairs = !match.outcomes.empty() &&
                       std::all_of(match.outcomes.begin(), match.outcomes.end(),
                                   [](const app::MatchOutcome& o) { return o.names.size() == 2; });
    const char* words =
        pairs ? (n == 1 ? QT_TRANSLATE_NOOP(
                              "vannoque::Commands",
                              "%1 pair matched to the target over %2–%3 s (misfit max %4, RMS %5): ")
                        : QT_TRANSLATE_NOOP("vannoque::Commands",
                                            "%1 pairs matched to the target over %2–%3 s (largest "
                                            "misfit max %4, RMS %5): "))
              : (n == 1 ? QT_TRANSLATE_NOOP(
                              "vannoque::Commands",
                              "%1 record matched to the target over %2–%3 s (misfit max %4, RMS %5): ")
                        : QT_TRANSLATE_NOOP("vannoque::Commands",
                                            "%1 records matched to the target over %2–%3 s (largest "
                                            "misfit max %4, RMS %5): "));
    // match.suite is dereferenced here without a check; match_suite sets it before returning.
    return translated(words)
               .arg(n)
               .arg(seconds(range.ta, separator), seconds(range.tb, separator),
                    percent(match.worst_max, separator), percent(match.worst_rms, separator)) +
           QString::fromStdString(match.suite->verdict(separator));
}

SpectrumPlot matched_plot(const SuiteMatch& match, std::string_view separator) {
    SuiteFigure figure = match.suite->figure(separator);
    // A matched record is shown by its name: its factor is the matching's, not the suite's.
    for (std::size_t k = 0; k < figure.records.size(); ++k)
        figure.records[k].label = match.suite->names()[k];
    const PeriodRange range = match.job.request.range;
    // The shaded band is the matching range from the job's request, not the suite's check range.
    figure.shade = std::pair(range.ta, range.tb);
    figure.t1.reset();
    SpectrumPlot plot = suite_plot(figure, separator);
    plot.verdict = matched_words(match, separator);
    plot.shade_label = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "matching range %1–%2 s"))
                           .arg(seconds(range.ta, separator), seconds(range.tb, separator));
    plot.records_label = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "%1 matched records"))
                             .arg(figure.records.size());
    return plot;
}

std::vector<FileBytes> matched_files(const SuiteMatch& match, const QString& folder) {
    std::vector<FileBytes> files;
    for (const app::MatchOutcome& outcome : match.outcomes) {
        // For each outcome, one AT2 file is written per component, in the order of its names, and
        // then a single CSV file.
        for (std::size_t k = 0; k < outcome.names.size(); ++k)
            files.push_back({app::matched_path(folder, outcome.names[k]),
                             app::matched_at2(match.job, outcome, k)});
        files.push_back({app::match_csv_path(folder, outcome.names), app::match_csv(outcome.result)});
    }
    return files;
}

namespace {


}  // namespace

SuiteModel::Saved save_suite(const SuiteModel& model, const SuiteMatch* match,
                             const QString& folder, bool force) {
    // Without a match, the suite is saved exactly as SuiteModel::save does on its own.
    if (!match) return model.save(folder, force);
    // One set with the suite's files: checked against the suite's inputs and written all or none.
    return model.save(folder, force, matched_files(*match, folder));
}

}  // namespace vannoque
