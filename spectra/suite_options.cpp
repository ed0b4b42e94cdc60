#include "suite_options.h"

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
    if (!target) {
        for (const auto& [given, name] :
             {std::pair{&scale, "--scale"}, {&select, "--select"}, {&limits, "--scale-limits"}})
            if (*given) usage(std::string(name) + " needs --target: there is nothing to scale to");
        return std::nullopt;
    }
    SuiteOptions o;
    o.target_text = text_of(*target);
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
    settings.damping = spectrum.dampings.front();
    settings.periods = spectrum.periods;
    settings.gravity = spectrum.gravity;
    try {
        o.target_sa = design_sa(settings.target, settings.periods, settings.damping);
    } catch (const AppError& e) {
        usage(what + e.what());
    }

    if (scale) {
        try {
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

}  // namespace vannoque::spectra
