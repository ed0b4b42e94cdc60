/*
 * Reads and checks the suite's command-line options before any record runs. parse_suite_options
 * builds a SuiteOptions whose settings carry the target, the run's one damping ratio, grid and
 * gravity, the scale rule (a period rule or a PGA rule), K and the factor limits; it also samples
 * the target at the grid. parse_suite_extras runs afterwards on the Options holding that result,
 * adding the pair spectrum, the code checks, the artificial records and the save flags. Every
 * refusal is a UsageError whose message begins with the option at fault.
 */
#include "suite_options.h"

#include <algorithm>

#include "errors.h"
#include "numbers.h"
#include "options.h"
#include "target_file.h"
#include "text.h"
#include "target_spec.h"

namespace vannoque::spectra {
namespace {

[[noreturn]] void usage(const std::string& message) {
    throw UsageError(message);
}

}  // namespace

std::optional<SuiteOptions> parse_suite_options(const std::optional<QString>& target,
                                                const std::optional<QString>& scale,
                                                const std::optional<QString>& select,
                                                const std::optional<QString>& limits,
                                                const SpectrumRequest& spectrum) {
    // Any scaling option without --target is refused; with none of them given, the suite is off.
    if (!target) {
        for (const auto& [given, name] :
             {std::pair{&scale, "--scale"}, {&select, "--select"}, {&limits, "--scale-limits"}})
            if (*given) usage(std::string(name) + " needs --target: there is nothing to scale to");
        return std::nullopt;
    }
    SuiteOptions o;
    o.target_text = text_of(*target);
    // Alias into o, so each parsed field lands in the settings the suite receives later.
    app::SuiteSettings& settings = o.settings;
    const std::string what = "--target '" + o.target_text + "': ";
    try {
        settings.target = load_target(o.target_text);
    } catch (const AppError& e) {
        usage(what + e.what());
    }
    // The codes' spectra hold for one damping ratio at a time, and a suite is scaled at one.
    if (spectrum.dampings.size() != 1)
        usage("--target compares the records at one damping ratio; --damping gives " +
              std::to_string(spectrum.dampings.size()));
    // The settings copy the run's damping ratio, grid and gravity, so the suite works on the same
    // grid as the records' spectra.
    settings.damping = spectrum.dampings.front();
    settings.periods = spectrum.periods;
    settings.gravity = spectrum.gravity;
    try {
        o.target_sa = design_sa(settings.target, settings.periods, settings.damping);
    } catch (const AppError& e) {
        usage(what + e.what());
    }

    // A text beginning with "pga=" selects the PGA rule instead of a period rule; rfind at
    // position 0 tests for that prefix.
    if (scale && text_of(*scale).rfind("pga=", 0) == 0) {
        // GB 50011-2010 §5.1.2: the peak in g, or "code" for Table 5.1.2-2's.
        const std::string value = text_of(*scale).substr(4);
        app::PgaRule pga;
        // "code" leaves pga.g unset, so member_rule takes the peak from the target's code table.
        // Any other value must read as a finite number above 0: pga=0.2 gives 0.2, while pga=0 and
        // pga=abc are refused.
        if (value != "code") {
            const auto g = file_number(value);
            if (!g || !(*g > 0) || !std::isfinite(*g))
                usage("--scale: 'pga=" + value + "' is neither pga=code nor a peak in g above 0");
            pga.g = *g;
        }
        settings.pga = pga;
        try {
            // member_rule runs here only to raise its refusals early as usage errors. Examples are
            // pga=code with a target that has no table, or a PGA rule alongside a period rule.
            app::member_rule(settings, true);
        } catch (const AppError& e) {
            usage(std::string("--scale: ") + e.what());
        }
    } else if (scale) {
        try {
            // parse_scale_rule and check_rule share one handler, so either failure is prefixed
            // with --scale.
            settings.rule = parse_scale_rule(text_of(*scale));
            // A range outside the grid is refused now, before any record runs.
            app::check_rule(settings.periods, settings.rule);
        } catch (const AppError& e) {
            usage(std::string("--scale: ") + e.what());
        }
    }
    if (select) {
        const std::string t = text_of(*select);
        long long k = 0;
        // read_whole_number must report a plain number, and any k below 1, including 0 and
        // negatives, is refused.
        if (read_whole_number(t, k) != NumberRead::Number || k < 1)
            usage("--select: '" + t + "' is not a whole number of at least 1");
        settings.k = std::size_t(k);
    }
    if (limits) {
        if (!select) usage("--scale-limits needs --select: the limits bound the records chosen");
        try {
            settings.limits = parse_scale_limits(text_of(*limits));
        } catch (const AppError& e) {
            usage(std::string("--scale-limits: ") + e.what());
        }
    }
    return o;
}

void parse_suite_extras(const SuiteExtras& x, Options& o) {
    // Each extra paired with whether it was given; an empty --artificial list counts as not given.
    const std::pair<bool, const char*> given[] = {
        {x.pair_spectrum.has_value(), "--pair-spectrum"}, {x.check_periods.has_value(), "--check-periods"},
        {x.check_code.has_value(), "--check-code"},       {x.scale_to_check, "--scale-to-check"},
        {x.matched, "--matched"},                         {x.force, "--force"},
        {x.write_scaled, "--write-scaled"},               {!x.artificial.isEmpty(), "--artificial"}};
    // With no suite, or with --match, every given extra is refused. The message blames --match
    // when both hold.
    if (!o.suite || o.match) {
        for (const auto& [is, name] : given)
            if (is)
                usage(std::string(name) +
                      (o.match ? " and --match do not go together: it is of a record suite"
                               : " needs --target: it is of a record suite"));
        return;
    }
    SuiteOptions& suite = *o.suite;
    app::SuiteSettings& s = suite.settings;
    // Refused unless o.rotd is set. The chosen kind is stored on the settings and overrides the
    // target code's default.
    if (x.pair_spectrum) {
        if (!o.rotd) usage("--pair-spectrum needs pairs (--rotd or --rotd-pairs)");
        const std::string t = text_of(*x.pair_spectrum);
        static const std::pair<const char*, PairSpectrum> kinds[] = {
            {"rotd100", PairSpectrum::RotD100}, {"rotd50", PairSpectrum::RotD50},
            {"srss", PairSpectrum::SRSS},       {"gm", PairSpectrum::GM},
            {"each", PairSpectrum::EachComponent}};
        // Exact, case-sensitive match against the five names, so "RotD50" is refused.
        const auto it = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](const auto& k) { return t == k.first; });
        if (it == std::end(kinds))
            usage("--pair-spectrum: '" + t + "' is none of rotd100, rotd50, srss, gm, each");
        s.pair_spectrum = it->second;
    }
    // The options that refine the checks are refused without --check-periods, before any list is
    // parsed.
    if (!x.check_periods)
        for (const auto& [is, name] : {std::pair{x.check_code.has_value(), "--check-code"},
                                       {x.matched, "--matched"},
                                       {x.scale_to_check, "--scale-to-check"},
                                       {!x.artificial.isEmpty(), "--artificial"}})
            if (is) usage(std::string(name) + " needs --check-periods: it is of the code's checks");
    if (x.check_periods) {
        app::SuiteChecks checks;
        const std::string t = text_of(*x.check_periods);
        // Each comma-separated part, trimmed, must be a finite period above 0. A bad part makes
        // the message quote the whole list as typed.
        for (const QString& part : x.check_periods->split(u',')) {
            const auto T = file_number(text_of(part.trimmed()));
            if (!T || !(*T > 0) || !std::isfinite(*T))
                usage("--check-periods: '" + t + "' is not a list of periods above 0 (s)");
            checks.periods.push_back(*T);
        }
        // Without --check-code, checks.code stays unset and check_request decides. The tests show
        // it refusing a tabulated target because it names no code.
        if (x.check_code) {
            const std::string c = text_of(*x.check_code);
            if (c == "ec8")
                checks.code = CheckCode::Ec8;
            else if (c == "asce7")
                checks.code = CheckCode::Asce7;
            else if (c == "gb50011")
                checks.code = CheckCode::Gb50011;
            else
                usage("--check-code: '" + c + "' is none of ec8, asce7, gb50011");
        }
        checks.matched = x.matched;
        s.checks = checks;
        // --scale-to-check is set on the settings themselves, not inside checks.
        s.common_multiplier = x.scale_to_check;
        try {
            // check_request validates the finished settings, so it must follow the storing of the
            // checks and the multiplier.
            app::check_request(s);
        } catch (const AppError& e) {
            usage(std::string("--check-periods: ") + e.what());
        }
    }
    // Each file is matched against the run's record paths by exact string equality and stored as
    // an index into o.records.
    for (const QString& file : x.artificial) {
        std::size_t i = 0;
        while (i < o.records.size() && o.records[i].path != file) ++i;
        if (i == o.records.size())
            usage("--artificial: '" + text_of(file) + "' is not a record of this run");
        suite.artificial.push_back(i);
    }
    suite.force = x.force;
    suite.write_scaled = x.write_scaled;
    if (x.write_scaled && !o.out_dir)
        usage("--write-scaled needs -o DIR: the scaled records go beside suite.csv");
    // The suite reads its records again for their peaks and samples.
    const char* again = x.write_scaled ? "--write-scaled"
                        : s.pga        ? "--scale pga"
                        : s.checks     ? "--check-periods"
                        : o.rotd       ? "--target with pairs"
                                       : nullptr;
    if (again)
        for (const RecordArgument& r : o.records)
            if (r.standard_input())
                usage(std::string(again) +
                      ": a record from standard input cannot be read again for the suite");
}

}  // namespace vannoque::spectra
