#include "suite_plot.h"

namespace vannoque {

SpectrumPlot suite_plot(const SuiteFigure& figure) {
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    SpectrumPlot plot;
    plot.title = text(figure.title);
    plot.verdict = text(figure.verdict);
    plot.x_title = kPeriodTitle;
    plot.y_title = kPsaTitle;
    plot.series.push_back({text(figure.target_label), figure.period, figure.target,
                           SeriesRole::Target, kBlackCurve, 0});
    if (!figure.mean.empty())
        plot.series.push_back({text(figure.mean_label), figure.period, figure.mean,
                               SeriesRole::Mean, kSuiteMeanColour, 0});
    for (const SuiteFigureRecord& r : figure.records)
        plot.series.push_back({text(r.label), figure.period, r.psa, SeriesRole::Record, r.colour, 0});
    plot.records_label = QStringLiteral("%1 scaled records").arg(figure.records.size());
    if (figure.shade) {
        plot.shade = figure.shade;
        plot.shade_label = QStringLiteral("scaling range %1–%2 s")
                               .arg(text(short_number(figure.shade->first)),
                                    text(short_number(figure.shade->second)));
    }
    if (figure.t1) {
        plot.t1 = figure.t1;
        plot.t1_label = QStringLiteral("matched at T1 = %1 s").arg(text(short_number(*figure.t1)));
    }
    return plot;
}

}  // namespace vannoque
