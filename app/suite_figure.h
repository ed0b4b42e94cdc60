// The picture of a record suite against its design target, as plain data: what the suite model
// (suite.h) hands to the drawing (charts/suite_plot.h), the same for the window's suite page and
// the batch program. No Qt.
//
// It shows the target, the selected records scaled by their factors, their mean, and what
// scaled them: the range of a least-squares fit shaded, or the period of a match marked.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design_spectrum.h"
#include "record_scaling.h"

namespace vannoque::app {

// One selected record of the figure, scaled.
struct SuiteFigureRecord {
    std::string label;        // "suite_02.AT2 × 1.01542"
    std::vector<double> psa;  // g, scaled, at the figure's periods
    int colour = 0;           // the plot palette's number
};

// The whole figure: what charts/suite_plot.h turns into a SpectrumPlot.
struct SuiteFigure {
    std::string title;    // "EN 1998-1 Type 1, ground C, ag 0.25 g, ξ = 5 %"
    std::string verdict;  // how the mean meets the target, in words; empty: none
    std::string target_label = "target";
    std::vector<double> period, target;      // s, g
    std::vector<SuiteFigureRecord> records;  // the selected records, scaled
    std::vector<double> mean;                // g; empty: no record selected
    std::string mean_label;
    std::optional<std::pair<double, double>> shade;  // s: the least-squares range
    std::optional<double> t1;                        // s: the matched period
};

// The palette's number of the mean (its red); the records take the others in turn.
inline constexpr int kSuiteMeanColour = 1;

// The figure of a suite: names and psas (unscaled, at the periods) one per record, as the suite
// was made from them; with no suite (nothing computed), the target alone. Records are labelled
// "<name> × <factor>" and coloured 0, 2, 3 … in their order, skipping the mean's red.
SuiteFigure suite_figure(std::span<const double> periods, std::span<const double> target,
                         const std::vector<std::string>& names,
                         std::span<const std::vector<double>> psas, const Suite* suite,
                         const std::optional<ScaleRule>& rule);

// "<the design spectrum's title>, ξ = 5 %".
std::string suite_figure_title(const DesignSpectrum& target, double damping,
                               std::string_view separator = ".");

}  // namespace vannoque::app
