// The time-history panel: rows of curves against time sharing one time axis (acceleration,
// velocity, displacement, one under another), each row with its own linear value axis, a grey
// zero line, a title above all and one legend for the rows' series. The batch program draws a
// matched record before and after through it, beside the spectrum plot (spectrum_plot.h), in
// the same sizes of text and pens: 18 px tick labels at 1400 × 840, never below 10 px.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

namespace vannoque {

struct HistorySeries {
    QString label;           // its line in the legend (the first row's series only); empty: none
    std::vector<double> y;   // at t = i·dt; a value that is not finite breaks the line
    int colour = 0;          // the palette's number (curve_colour), or kBlackCurve
    bool faint = false;      // drawn thinner, under the others: what the row is compared with
};

struct HistoryRow {
    QString y_title;  // "a (g)", "v (mm/s)", "d (mm)"
    std::vector<HistorySeries> series;
};

struct TimeHistoryPlot {
    QString title;
    double dt = 0.01;  // s
    std::vector<HistoryRow> rows;
};

// Paints the plot into the rectangle (white background); the painter is left as it was. A row
// whose values are all 0 (or none) reads −1 … 1.
void paint_time_history_plot(QPainter& p, const QRect& where, const TimeHistoryPlot& plot);

}  // namespace vannoque
