/*
 * Connects the record suite to the command line and to the outputs. parse_suite_options turns the
 * four option texts into a SuiteOptions: it loads the target and samples its spectral acceleration
 * on the run's period grid at the run's one damping ratio. run_suite passes every member's PSA to
 * make_suite; when that refuses, it reruns each member alone to name the culprit. The resulting
 * Suite feeds write_suite_files, suite_summary and suite_overlay, all of which read the same
 * SuiteOptions. target_sa and each member's psa are indexed by spectrum.periods, so the Suite must
 * come from the same spectrum request the options were parsed against.
 */
#include "suite.h"

#include <QDir>
#include <charconv>

#include "atomic_file.h"
#include "errors.h"
#include "text.h"
#include "options.h"
#include "result_files.h"
#include "target_file.h"
#include "target_spec.h"

namespace vannoque::spectra {
namespace {

// Every refusal of the options goes through here, so the caller sees one exception type,
// UsageError, whatever the cause.
[[noreturn]] void usage(const std::string& message) {
    throw UsageError(message);
}

using app::text_of;

// Renders a period range as "ta–tb s" with short_number, as in the summary's "0.2–3 s". It serves
// both the range rule and the suite's range.
std::string range_text(PeriodRange r) {
    return short_number(r.ta) + "–" + short_number(r.tb) + " s";
}

}  // namespace

std::optional<SuiteOptions> parse_suite_options(const std::optional<QString>& target,
                                                const std::optional<QString>& scale,
                                                const std::optional<QString>& select,
                                                const std::optional<QString>& limits,
                                                const SpectrumRequest& spectrum) {
    // Without a target the other three options have nothing to act on, so giving any of them is an
    // error. With none of them given, the suite is simply off and the result is empty.
    if (!target) {
        for (const auto& [given, name] :
             {std::pair{&scale, "--scale"}, {&select, "--select"}, {&limits, "--scale-limits"}})
            if (*given) usage(std::string(name) + " needs --target: there is nothing to scale to");
        return std::nullopt;
    }
    SuiteOptions o;
    o.target_text = text_of(*target);
    // Prefix for every target error, so a bad file or spec is reported with the text as it was
    // typed.
    const std::string what = "--target '" + o.target_text + "': ";
    try {
        // load_target's AppError is rethrown as a usage error, its message kept after the prefix.
        o.target = load_target(o.target_text);
    } catch (const AppError& e) {
        usage(what + e.what());
    }
    // The codes' spectra hold for one damping ratio at a time, and a suite is scaled at one.
    if (spectrum.dampings.size() != 1)
        usage("--target compares the records at one damping ratio; --damping gives " +
              std::to_string(spectrum.dampings.size()));
    // The target is evaluated once at every grid period. If design_sa cannot give a value at some
    // period, that refusal surfaces here as a usage error, not as a failure after the records have
    // run.
    try {
        o.target_sa = design_sa(o.target, spectrum.periods, spectrum.dampings.front());
    } catch (const AppError& e) {
        usage(what + e.what());
    }

    // parse_scale_rule yields either a PeriodRange or a MatchAt; only the range is checked against
    // the grid below.
    if (scale) {
        try {
            o.request.rule = parse_scale_rule(text_of(*scale));
        } catch (const AppError& e) {
            usage(std::string("--scale: ") + e.what());
        }
        // A range outside the grid is refused now, before any record runs.
        if (const auto* range = std::get_if<PeriodRange>(&*o.request.rule)) try {
                periods_in_range(spectrum.periods, *range);
            } catch (const AppError& e) {
                usage(std::string("--scale: ") + e.what());
            }
    }
    if (select) {
        const std::string t = text_of(*select);
        // The digit-only test refuses signs, spaces and the empty text. The six-digit cap keeps
        // the value within int, so std::stoi cannot throw. For example, "12" passes while "-3",
        // "1.5" and "1234567" are refused. "0" passes this test and is refused by the < 1 check.
        const bool whole =
            !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
        if (!whole || std::stoi(t) < 1)
            usage("--select: '" + t + "' is not a whole number of at least 1");
        o.request.select = std::size_t(std::stoi(t));
    }
    if (limits) {
        // Limits are refused without --select even when a target is given, since they bound only
        // the chosen records.
        if (!select) usage("--scale-limits needs --select: the limits bound the records chosen");
        try {
            o.request.limits = parse_scale_limits(text_of(*limits));
        } catch (const AppError& e) {
            usage(std::string("--scale-limits: ") + e.what());
        }
    }
    return o;
}

// Copies the psa column in row order. run_suite pairs element i with spectrum.periods[i], so the
// rows must be of one damping ratio and follow the grid.
std::vector<double> psa_of(const std::vector<SpectrumRow>& rows) {
    std::vector<double> psa;
    psa.reserve(rows.size());
    for (const SpectrumRow& r : rows) psa.push_back(r.psa);
    return psa;
}

Suite run_suite(const SuiteOptions& options, const SpectrumRequest& spectrum,
                const std::vector<SuiteMember>& members) {
    // Collects each member's PSA in member order. The suite's fits and selected flags therefore
    // line up with members by index, which write_suite_files and suite_overlay rely on.
    std::vector<std::vector<double>> psas;
    psas.reserve(members.size());
    for (const SuiteMember& m : members) psas.push_back(m.psa);
    try {
        return make_suite(spectrum.periods, psas, options.target_sa, options.request);
    } catch (const AppError& e) {
        // A refusal of one record's spectrum (a PSA of 0 in the range) names that record.
        for (const SuiteMember& m : members) try {
                make_suite(spectrum.periods, std::vector<std::vector<double>>{m.psa},
                           options.target_sa, {options.request.rule, std::nullopt, {}});
            } catch (const AppError& own) {
                fail("suite: " + m.name + ": " + own.what());
            }
        fail(std::string("suite: ") + e.what());
    }
}

void write_suite_files(const QString& dir, const SuiteOptions& options,
                       const SpectrumRequest& spectrum, const std::vector<SuiteMember>& members,
                       const Suite& suite) {
    // Names are collected in member order, so row i of suite.csv matches suite.fits[i] and
    // suite.selected[i].
    std::vector<std::string> names;
    for (const SuiteMember& m : members) names.push_back(m.name);
    write_file_keeping_it(QDir(dir).filePath(kSuiteFile),
                          app::suite_csv(names, spectrum.dampings.front(), suite));
    write_file_keeping_it(QDir(dir).filePath(kSuiteMeanFile),
                          app::suite_mean_csv(spectrum.periods, options.target_sa, suite));
}

std::string suite_summary(const SuiteOptions& options, const Suite& suite) {
    std::size_t chosen = 0;
    // Counts the selected flags, each true adding 1.
    for (const bool s : suite.selected) chosen += s;
    std::string how = "not scaled";
    // No rule means the records were compared unscaled. Otherwise the variant holds a PeriodRange
    // or a MatchAt, and get<MatchAt> is reached only when it is not a range.
    if (options.request.rule) {
        if (const auto* range = std::get_if<PeriodRange>(&*options.request.rule))
            how = "least squares over " + range_text(*range);
        else
            how = "matched at " + short_number(std::get<MatchAt>(*options.request.rule).t1) + " s";
    }
    // to_chars writes the smallest mean-to-target ratio with three decimals and no terminating
    // zero, so the string is cut at the returned end pointer; 0.9314 gives "0.931".
    char ratio[32];
    const auto end = std::to_chars(ratio, ratio + sizeof ratio, suite.smallest.ratio,
                                   std::chars_format::fixed, 3)
                         .ptr;
    // The singular "record" is used only for a suite of one member. The counts are selected
    // members out of all members.
    return "suite: " + std::to_string(chosen) + " of " + std::to_string(suite.selected.size()) +
           (suite.selected.size() == 1 ? " record, " : " records, ") + how + "; mean ≥ " +
           std::string(ratio, end) + " × target over " + range_text(suite.range) + " (lowest at " +
           short_number(suite.smallest.period) + " s)";
}

SuiteOverlay suite_overlay(const SuiteOptions& options, const SpectrumRequest& spectrum,
                           const std::vector<SuiteMember>& members, const Suite* suite) {
    // The target curve is always filled, so a run without a suite still has a curve to plot.
    SuiteOverlay overlay;
    overlay.target_label = QString::fromStdString("target: " + design_title(options.target));
    overlay.period = spectrum.periods;
    overlay.target = options.target_sa;
    if (!suite) return overlay;
    std::size_t chosen = 0;
    // Only selected members are drawn, each multiplied by its own fitted factor at every period.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!suite->selected[i]) continue;
        const double f = suite->fits[i].factor;
        Curve c;
        c.label = QString::fromStdString(members[i].name + " × " + short_number(f));
        c.period = spectrum.periods;
        for (const double a : members[i].psa) c.psa.push_back(f * a);
        // The palette's red (number 1) is the mean's.
        c.colour = int(chosen == 0 ? 0 : chosen + 1);
        ++chosen;
        overlay.records.push_back(std::move(c));
    }
    // The mean is the suite's, over the selected records; its label counts the curves actually
    // drawn above.
    overlay.mean = suite->mean.mean;
    overlay.mean_label = QStringLiteral("mean of the %1 scaled records").arg(chosen);
    // A range rule shades its interval; a match rule marks its single period t1 instead.
    if (options.request.rule) {
        if (const auto* range = std::get_if<PeriodRange>(&*options.request.rule))
            overlay.shade = std::pair{range->ta, range->tb};
        else
            overlay.t1 = std::get<MatchAt>(*options.request.rule).t1;
    }
    return overlay;
}

}  // namespace vannoque::spectra
