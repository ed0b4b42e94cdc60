/*
 * Builds the series of a spectrum plot from a list of curves. Curves that share a key (their
 * group, or their dash when they have none) form a group. A group with more than kFaintAbove
 * members is drawn as its median, its 16th and 84th percentiles and its members as faint lines,
 * while every other curve is drawn on its own as a record. fourier_plot always draws the smoothed
 * spectra and adds the raw ones faintly only when there are few enough curves.
 */
#include "records_plot.h"

#include <algorithm>
#include <cmath>

#include "suite_plot.h"

namespace vannoque {
namespace {

// A damping ratio (or a group of curves) with many records.
struct Group {
    int key;  // the group, or the dash of curves with none
    QString damping, noun;
    std::vector<std::size_t> members;  // indices into the curves
};

int key_of(const Curve& c) {
    return c.group >= 0 ? c.group : c.dash;
}

// Groups keep the order in which their first curve appears. Groups of kFaintAbove or fewer members
// are dropped here, so their curves fall to records_plot's loop that draws curves singly.
std::vector<Group> suites_of(const std::vector<Curve>& curves) {
    std::vector<Group> suites;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        auto it = std::find_if(suites.begin(), suites.end(),
                               [&](const Group& s) { return s.key == key_of(curves[c]); });
        if (it == suites.end()) {
            suites.push_back({key_of(curves[c]), curves[c].damping, curves[c].noun, {}});
            it = suites.end() - 1;
        }
        it->members.push_back(c);
    }
    std::erase_if(suites, [](const Group& s) { return s.members.size() <= kFaintAbove; });
    return suites;
}

}  // namespace

// Sorts the caller's vector in place and interpolates linearly at h = (size − 1)·p. For five
// values and p = 0.16, h = 0.64, giving values[0] + 0.64·(values[1] − values[0]). Empty input
// gives 0, and a single value or p = 1 gives the largest value.
double quantile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double h = (double(values.size()) - 1) * p;
    const std::size_t lo = std::size_t(std::floor(h));
    if (lo + 1 >= values.size()) return values.back();
    return values[lo] + (h - double(lo)) * (values[lo + 1] - values[lo]);
}

SpectrumPlot records_plot(const std::vector<Curve>& curves, const QString& title) {
    SpectrumPlot plot;
    plot.title = title;
    plot.x_title = kPeriodTitle;
    plot.y_title = kPsaTitle;
    const std::vector<Group> suites = suites_of(curves);
    const auto in_suite = [&](const Curve& c) {
        return std::any_of(suites.begin(), suites.end(),
                           [&](const Group& s) { return s.key == key_of(c); });
    };
    for (const Curve& c : curves)
        if (!in_suite(c))
            plot.series.push_back({c.label, c.period, c.psa, SeriesRole::Record, c.colour, c.dash});
    for (const Group& s : suites) {
        // Period by period over the curves of the first one's periods (all of them in a batch:
        // one grid for every record).
        const std::vector<double>& periods = curves[s.members.front()].period;
        std::vector<double> q16, q50, q84, values;
        for (std::size_t j = 0; j < periods.size(); ++j) {
            values.clear();
            for (std::size_t c : s.members)
                if (curves[c].period == periods) values.push_back(curves[c].psa[j]);
            q16.push_back(quantile(values, 0.16));
            q50.push_back(quantile(values, 0.50));
            q84.push_back(quantile(values, 0.84));
        }
        const QString n = QString::number(s.members.size());
        plot.series.push_back({QStringLiteral("median of %1 %2, %3").arg(n, s.noun, s.damping),
                               periods, q50, SeriesRole::Mean, s.key, 0});
        plot.series.push_back({QStringLiteral("16th and 84th percentiles, %1").arg(s.damping),
                               periods, q16, SeriesRole::Percentile, s.key, 1});
        // An empty label, so the 16th and 84th percentiles share the one legend entry set just
        // above.
        plot.series.push_back({QString(), periods, q84, SeriesRole::Percentile, s.key, 1});
        bool first = true;
        // Only the first member carries a label, so the group's faint curves take a single legend
        // entry.
        for (std::size_t c : s.members) {
            plot.series.push_back(
                {first ? QStringLiteral("the %1 %2, %3").arg(n, s.noun, s.damping) : QString(),
                 curves[c].period, curves[c].psa, SeriesRole::Faint, s.key, 0});
            first = false;
        }
    }
    return plot;
}

SpectrumPlot fourier_plot(const std::vector<FourierCurve>& curves) {
    SpectrumPlot plot;
    // This one test picks the title and also decides whether the raw spectra are added below.
    const bool raw = curves.size() <= kFaintAbove;
    plot.title = raw ? QStringLiteral("Fourier amplitude spectra: raw (light) and Konno–Ohmachi "
                                      "smoothed, b = 40")
                     : QStringLiteral("Fourier amplitude spectra, Konno–Ohmachi smoothed, b = 40");
    plot.x_title = QStringLiteral("Frequency f (Hz)");
    plot.y_title = QStringLiteral("Fourier amplitude FAS (mm/s)");
    plot.x_kind = XKind::Frequency;
    for (const FourierCurve& c : curves)
        plot.series.push_back(
            {c.label, c.smoothed_frequency, c.smoothed, SeriesRole::Record, c.colour, 0});
    if (raw)
        for (const FourierCurve& c : curves)
            plot.series.push_back({QString(), c.frequency, c.amplitude, SeriesRole::Faint, c.colour, 0});
    return plot;
}

}  // namespace vannoque
