// The chart renderer: one series as a framed, auto-scaled red polyline on an image.
//
// The frame is the whole image and an inner rectangle 20 px in from every edge; the series
// minimum maps to y = H − 20, its maximum to y = 20, position 0 to x = 20 and position D to
// x = W − 20. No axes, ticks or labels. Each call repaints the whole image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <span>

namespace vannoque {

inline constexpr int kChartMargin = 20;

struct ChartScale {
    double sx = 0;   // pixels per index step
    double sy = 0;   // pixels per unit of the series
    double min = 0;  // series minimum
    int height = 0;  // image height H
};

// How the curve is drawn: its pen's colour, and a note written in the top margin, cut to fit
// (none when empty). The window draws a chart that no longer shows the current record or fields
// greyed, with a note of what it does show.
struct ChartStyle {
    QColor pen = QColor(255, 0, 0);
    QString note;
};

// The pixel of position k with value v: each coordinate in extended precision, then rounded to
// the nearest integer with halves to even (20.5 → 20, 21.5 → 22).
QPoint chart_point(long double k, double v, const ChartScale& scale);

// A time-history column: scans rows 0 ... n (extremes and peak), draws the even rows with
// x position = row, D = n. Returns the peak magnitude for the read-out.
double draw_time_history(QImage& image, std::span<const double> column, int n,
                         const ChartStyle& style = {});

// A spectrum series: scans and draws entries 1 ... spec_count + 1 at positions 0 ... spec_count,
// D = spec_count. Returns the peak magnitude.
double draw_spectrum(QImage& image, std::span<const double> series, int spec_count,
                     const ChartStyle& style = {});

// Both throw "Floating point division by zero" when D = 0 or the scanned values are all equal,
// and "Floating point overflow" when max − min is too small for a finite scale (below about
// 103 / 1.8e308 on Image1), after the frames are drawn and before any curve.
//
// Preconditions, checked before anything is drawn (std::invalid_argument): an image larger than
// its margins (W, H > 40); n ≥ 0 and the column holds rows 0 ... n; spec_count ≥ 0 and the
// series holds entries 0 ... spec_count + 1.

}  // namespace vannoque
