/*
 * Turns a suite figure into a SpectrumPlot ready to paint. Titles and the verdict are copied as
 * they are, while the axis titles and the figure's standard English labels are swapped for their
 * translations in the "vannoque::Charts" context. Every number written into a label has its
 * decimal point replaced by the caller's separator. The series go in a fixed order: target, then
 * the mean if it has values, then one per record.
 */
#include "suite_plot.h"

#include <QCoreApplication>

namespace vannoque {
namespace {

// Looks the text up in the same context that QT_TRANSLATE_NOOP marks for extraction, so the two
// context strings must stay equal. Without an installed translation, the English text comes back.
QString translated(const char* text) {
    return QCoreApplication::translate("vannoque::Charts", text);
}

}  // namespace

QString period_title() {
    return translated(QT_TRANSLATE_NOOP("vannoque::Charts", "Period T (s)"));
}

QString psa_title() {
    return translated(QT_TRANSLATE_NOOP("vannoque::Charts", "Pseudo-spectral acceleration PSA (g)"));
}

SpectrumPlot suite_plot(const SuiteFigure& figure, std::string_view separator) {
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    // A number the figure wrote with a point, written with the separator.
    const auto number = [&](const std::string& s) {
        // Replaces every point, so it is applied only to numbers and never to names, which may
        // hold points of their own: "0.35" with "," gives "0,35".
        return text(s).replace(u'.', QString::fromUtf8(separator.data(), qsizetype(separator.size())));
    };
    SpectrumPlot plot;
    plot.title = text(figure.title);
    plot.verdict = text(figure.verdict);
    plot.x_title = period_title();
    plot.y_title = psa_title();
    // The figure's own labels, "target" and "mean of N records" (or pairs), in the window's language.
    const std::size_t n = figure.records.size();
    // Only the exact label "target" is translated; any other target label passes through
    // untouched.
    const QString target = figure.target_label == "target"
                               ? translated(QT_TRANSLATE_NOOP("vannoque::Charts", "target"))
                               : text(figure.target_label);
    QString mean = text(figure.mean_label);
    // Recognised only in the exact English form for the actual record count. With 3 records, only
    // "mean of 3 records" is translated; "mean of 2 records" or "mean of 3 record" keep the
    // figure's text.
    if (figure.mean_label == "mean of " + std::to_string(n) + (n == 1 ? " record" : " records"))
        mean = (n == 1 ? translated(QT_TRANSLATE_NOOP("vannoque::Charts", "mean of %1 record"))
                       : translated(QT_TRANSLATE_NOOP("vannoque::Charts", "mean of %1 records")))
                   .arg(n);
    else if (figure.mean_label == "mean of " + std::to_string(n) + (n == 1 ? " pair" : " pairs"))
        mean = (n == 1 ? translated(QT_TRANSLATE_NOOP("vannoque::Charts", "mean of %1 pair"))
                       : translated(QT_TRANSLATE_NOOP("vannoque::Charts", "mean of %1 pairs")))
                   .arg(n);
    plot.series.push_back({target, figure.period, figure.target, SeriesRole::Target, kBlackCurve, 0});
    if (!figure.mean.empty())
        plot.series.push_back({mean, figure.period, figure.mean, SeriesRole::Mean, kSuiteMeanColour, 0});
    for (const SuiteFigureRecord& r : figure.records) {
        // "name × factor": the factor in the separator, the name as it is.
        QString label = text(r.label);
        // The last " × " is used, so a name that itself holds the marker keeps it. The marker is 3
        // QChars in the QString but 4 bytes in the UTF-8 std::string, hence +3 and +4. "A × 1.25"
        // with "," becomes "A × 1,25".
        const qsizetype times = label.lastIndexOf(QStringLiteral(" × "));
        if (times >= 0) label = label.left(times + 3) + number(r.label.substr(r.label.rfind(" × ") + 4));
        plot.series.push_back({label, figure.period, r.psa, SeriesRole::Record, r.colour, 0});
    }
    // Counts every record, whatever their labels say.
    plot.records_label = translated(QT_TRANSLATE_NOOP("vannoque::Charts", "%1 scaled records")).arg(figure.records.size());
    if (figure.shade) {
        plot.shade = figure.shade;
        plot.shade_label = translated(QT_TRANSLATE_NOOP("vannoque::Charts", "scaling range %1–%2 s"))
                               .arg(number(short_number(figure.shade->first)),
                                    number(short_number(figure.shade->second)));
    }
    if (figure.t1) {
        plot.t1 = figure.t1;
        plot.t1_label = translated(QT_TRANSLATE_NOOP("vannoque::Charts", "matched at T1 = %1 s")).arg(number(short_number(*figure.t1)));
    }
    // Kept so that whatever paints the plot writes its numbers with the same separator as the
    // labels.
    plot.separator = std::string(separator);
    return plot;
}

}  // namespace vannoque
