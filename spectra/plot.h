// PSA against period, log–log, one curve per record and damping ratio, drawn with QPainter on a
// QImage (PNG) or a QSvgGenerator (SVG), under a title. Needs a QGuiApplication. The layout uses
// no font metrics, so without any font installed the axes and curves come out the same, only
// the text is missing.
//
// Colours: 20 that do not repeat, one per curve; the damping ratio sets the dash. With more than
// kFaintAbove curves of one damping ratio, those curves are drawn faint in the damping ratio's
// colour and their median and 16th/84th percentiles (period by period) over them, bold and
// dashed: a suite of many records reads as its central value and spread. RotD curves of pairs
// set the dash by the quantity (RotD50 solid, RotD100 dashed) and group their suites by
// quantity and damping ratio.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vannoque::spectra {

struct Curve {
    QString label;                    // empty: no line of its own in the legend
    QString damping;                  // "ξ = 5 %": names a suite of many records
    std::vector<double> period, psa;  // s, g; points with a period or PSA ≤ 0 are left out
    int colour = 0;                   // the curve's number: a colour of its own up to kPalette
    int dash = 0;  // the damping ratio's number: solid, dashed, dotted, dash-dotted
    int group = -1;  // a suite is the curves of one group (-1: of one dash)
    QString noun = QStringLiteral("records");  // what the curves of a suite are, for its legend
};

inline constexpr QSize kPlotSize{1400, 840};
inline constexpr int kPalette = 20;
inline constexpr std::size_t kFaintAbove = 5;

// The colour of curve number i (it repeats from kPalette on).
QColor curve_colour(int i);

// The p-quantile (0 ≤ p ≤ 1) of the values, interpolated linearly between the sorted values
// (Hyndman and Fan's definition 7, numpy's default). values is reordered.
double quantile(std::vector<double>& values, double p);

// The axes' frame inside a picture of kPlotSize; every curve is clipped to it.
QRect plot_area();

// A record suite against its design target, drawn in place of the curves: the target black and
// thick, the selected records scaled and thin (one colour each), their mean thick, the scaling
// range shaded or the period T1 marked. With no records, the target alone.
struct SuiteOverlay {
    QString target_label;
    std::vector<double> period, target;  // s, g
    std::vector<Curve> records;          // the selected records, scaled
    std::vector<double> mean;            // g; empty: no records
    QString mean_label;
    std::optional<std::pair<double, double>> shade;  // s
    std::optional<double> t1;                        // s
};

QImage render_plot(const std::vector<Curve>& curves, const QString& title = {},
                   const SuiteOverlay* overlay = nullptr);

// Writes the picture to path, as SVG or PNG by its ending, by the exports' rule
// (write_file_keeping_it). Throws AppError.
void write_plot(const QString& path, const std::vector<Curve>& curves, const QString& title = {},
                const SuiteOverlay* overlay = nullptr);

}  // namespace vannoque::spectra
