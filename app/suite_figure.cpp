/*
 * Builds the plain-data picture of a suite. It copies the periods and target, scales each selected
 * member's PSA by its fit's factor, labels and colours it, takes the suite's mean, and shades the
 * rule's range or marks its matched period; the title adds the damping ratio to the design
 * spectrum's title.
 */
#include "suite_figure.h"

namespace vannoque::app {

SuiteFigure suite_figure(std::span<const double> periods, std::span<const double> target,
                         const std::vector<std::string>& names,
                         std::span<const std::vector<double>> psas, const Suite* suite,
                         const std::optional<ScaleRule>& rule) {
    SuiteFigure figure;
    figure.period.assign(periods.begin(), periods.end());
    figure.target.assign(target.begin(), target.end());
    if (!suite) return figure;
    int chosen = 0;
    // The loop stops at the shorter of psas and the selection, so surplus entries of either are
    // left out.
    for (std::size_t i = 0; i < psas.size() && i < suite->selected.size(); ++i) {
        if (!suite->selected[i]) continue;
        const double f = suite->fits[i].factor;
        SuiteFigureRecord r;
        r.label = (i < names.size() ? names[i] : std::string()) + " × " + short_number(f);
        for (const double a : psas[i]) r.psa.push_back(f * a);
        // This skips the mean's colour: the 1st, 2nd and 3rd chosen records get 0, 2 and 3.
        r.colour = chosen < kSuiteMeanColour ? chosen : chosen + 1;
        ++chosen;
        figure.records.push_back(std::move(r));
    }
    figure.mean = suite->mean.mean;
    if (!figure.mean.empty())
        figure.mean_label =
            "mean of " + std::to_string(chosen) + (chosen == 1 ? " record" : " records");
    if (rule) {
        if (const auto* range = std::get_if<PeriodRange>(&*rule))
            figure.shade = std::pair{range->ta, range->tb};
        else
            figure.t1 = std::get<MatchAt>(*rule).t1;
    }
    return figure;
}

std::string suite_figure_title(const DesignSpectrum& target, double damping,
                               std::string_view separator) {
    std::string percent = short_number(damping * 100);
    // Only the first dot is replaced: a damping of 0.025 gives "2.5", or "2,5" with ",".
    if (const std::size_t dot = percent.find('.'); dot != std::string::npos)
        percent.replace(dot, 1, separator);
    return design_title(target, separator) + ", ξ = " + percent + " %";
}

}  // namespace vannoque::app
