// The spectrum plot: several curves on log–log axes (PSA against period, or a Fourier amplitude
// against frequency), a target, a shaded range or a marked period, a legend placed off the
// curves, a title and a verdict line, drawn with QPainter onto any paint device and any size
// (the suite page's small chart, the batch program's 1400 × 840 picture, SVG). The window's
// suite page and vannoque-spectra --plot both draw through it, so one suite looks the same in
// both.
//
// A plot is described as plain data (SpectrumPlot) and drawn by paint_spectrum_plot. Sizes of
// text and pens follow the picture: the tick labels are 18 px at 1400 × 840 and never below
// 10 px; the pens grow with them.
//
// The axes run over whole decades around the points above 0 (the values over at most
// kPlotDecades decades below the top one: a long tail toward 0 would squeeze the rest; 0.01 …
// 10 on both with nothing to draw), with the chart renderer's logarithmic ticks and labels
// (log_ticks, tick_label).
//
// The legend goes where it covers no curve (nor the marked T1): the frame's top right corner,
// else top left, bottom left, bottom right, when it fits there whole (at most 60 % of the
// frame's width); else right of the frame, when it fits in 40 % of the picture's width; else,
// with the Record series' lines gathered into records_label, a free corner; else, cut to fit
// (long texts shortened in the middle, the last rows "… and N more"), a free corner; else the
// corner that covers the fewest curve points.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vannoque {

// What a curve is: its role sets its pen's width and its place in the drawing order (faint under
// records, under percentiles, under means, under the target).
enum class SeriesRole {
    Target,      // the design target: black, thickest
    Mean,        // a mean or median over records: thick
    Record,      // a record's own curve
    Faint,       // one of many records: thin and pale, read through its median and percentiles
    Percentile,  // a percentile over records: medium, usually dashed
};

inline constexpr int kBlackCurve = -1;  // the colour number of black

struct PlotSeries {
    QString label;  // its line in the legend; empty: none
    std::vector<double> x, y;  // a point with x or y not above 0 (or not finite) breaks the line
    SeriesRole role = SeriesRole::Record;
    int colour = 0;  // the palette's number (curve_colour), or kBlackCurve
    int dash = 0;    // 0 solid, 1 dashed, 2 dotted, 3 dash-dotted (repeats from 4 on)
};

enum class XKind { Period, Frequency };

struct SpectrumPlot {
    QString title;    // bold, above everything; empty: none
    QString verdict;  // under the title, wrapped to two lines at most; empty: none
    QString x_title, y_title;
    XKind x_kind = XKind::Period;
    std::vector<PlotSeries> series;  // the legend lists them in this order
    // A range of x shaded under the curves, and a marked x (a dashed vertical line).
    std::optional<std::pair<double, double>> shade;
    QString shade_label;
    std::optional<double> t1;
    QString t1_label;
    // When the legend must be short: the one line that stands for every Record series.
    QString records_label;
    // A result that no longer follows its inputs: every curve, the range and the legend in
    // greys (the target darkest, the records lightest), and the note in a white box at the top
    // of the frame, the legend below it.
    bool stale = false;
    QString note;
    std::string separator = ".";  // decimal separator of the tick labels
};

// The palette: 20 colours before one repeats (the usual scientific ten without their grey,
// then ten more of other hue or lightness). Number 1, red, is the suite mean's.
inline constexpr int kPalette = 20;
QColor curve_colour(int i);
inline constexpr int kMeanColour = 1;

// The colours a test or a caller may look for.
inline constexpr QRgb kShadeColour = 0xFFFFEBAA;      // the shaded range, pale amber
inline constexpr QRgb kMarkColour = 0xFFB07800;       // the marked T1, dark amber
inline constexpr QRgb kStaleTarget = 0xFF505050;      // the greys of a stale plot
inline constexpr QRgb kStaleMean = 0xFF969696;
inline constexpr QRgb kStaleRecord = 0xFFC8C8C8;
inline constexpr QRgb kStaleShade = 0xFFECECEC;
inline constexpr int kPlotDecades = 5;

enum class LegendPlace { TopRight, TopLeft, BottomLeft, BottomRight, Outside, None };

// Where everything goes in a picture of that size, and how values become pixels.
struct SpectrumLayout {
    QRect frame;   // the axes' frame; every curve is clipped to it
    QRect legend;  // empty when there is no legend
    LegendPlace place = LegendPlace::None;
    bool short_legend = false;   // the Record series gathered into records_label
    int covered = 0;             // curve points under the legend (0 unless no place was free)
    double x_lo = 0.1, x_hi = 1;  // the axes' ends (whole decades)
    double y_lo = 0.1, y_hi = 1;
    int font_px = 10;  // the tick labels' size; titles and legend follow it
    double px(double x) const;  // unrounded pixel column of x
    double py(double y) const;  // unrounded pixel row of y
};

// The layout paint_spectrum_plot uses in a picture of that size at its top left corner.
SpectrumLayout spectrum_plot_layout(const SpectrumPlot& plot, QSize size);

// Paints the plot into the rectangle (white background); the painter is left as it was.
void paint_spectrum_plot(QPainter& p, const QRect& where, const SpectrumPlot& plot);

// The plot on a picture of that size.
QImage render_spectrum_plot(const SpectrumPlot& plot, QSize size);

// Plots one under another, each of `panel` size: a picture of panel.width() ×
// plots.size()·panel.height() (one panel of empty axes for none).
QSize stacked_size(std::size_t count, QSize panel);
void paint_stacked(QPainter& p, const std::vector<SpectrumPlot>& plots, QSize panel);

}  // namespace vannoque
