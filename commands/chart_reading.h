// What a chart shows, kept when it is drawn, so that the pointer can read it later and the
// chart can be saved with its title or drawn again on another period axis: the abscissa and
// value of every drawn point, copied from the workspace at that moment (a later solver run
// rewrites th_data while the time-history charts still show the earlier one).
#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chart.h"
#include "solvers.h"
#include "workspace.h"

namespace vannoque {

struct ChartReading {
    enum class Axis { Time, Period };
    Axis axis = Axis::Time;
    QString unit;              // of the values: "mm/s²", "mm" or "g"
    int digits = 6;            // significant digits of a value, one more than the chart's read-out
    std::int32_t divisor = 0;  // D: the chart's positions run 0 ... D across the plot frame
    int stride = 1;            // positions between neighbouring drawn points
    std::vector<double> x;     // time k·dt (s) or period (s) of each drawn point
    std::vector<double> value;
    double dt = 0;             // a time history's time step: its axis reads t = row·dt
    ChartOptions options;  // how it was drawn: axis titles, separator, period axis
    QString title;         // "位移结果 — relative displacement"
    QString source;        // "quake.AT2 · Nigam精确方法 · ξ = 0.05"
};

// What the five charts hold (TY of DRAW_DATA 1, 2, 3, then DRAW_SPEC 1, 2), for the method of
// the run: the caption above the chart, the chart's title, its value axis and unit.
struct ChartKind {
    QString caption;  // the label above the chart: "加速度反应谱 SA"
    QString title;
    QString y_title;  // "SA (g)"
    QString unit;     // "g"
};
ChartKind time_history_kind(int TY);
ChartKind spectrum_kind(int TY, Method method);

// The chart DRAW_DATA draws for TY = 1, 2, 3 over rows 0 ... nstep: the even rows, at t = k·dt.
ChartReading time_history_reading(const Workspace& ws, int TY, std::int32_t nstep, double dt);

// The chart DRAW_SPEC draws for TY = 1, 2 with that method: every period of the last sweep.
ChartReading spectrum_reading(const Workspace& ws, int TY, Method method);

// Draws a spectrum reading again on the image, on a linear or logarithmic period axis, and
// notes the axis in the reading. The picture is the one DRAW_SPEC draws for that axis.
void redraw_spectrum(QImage& image, ChartReading& reading, bool log_periods);

// Greys a drawn chart in place and writes the note in its corner (see mark_stale), and notes
// both in the reading, so that a chart drawn again from it (another period axis) stays marked.
// A chart drawn anew by its command is red again and unmarked.
void mark_chart_stale(QImage& image, ChartReading& reading, const QString& note);

// The drawn point nearest pixel column px of the chart's image, `width` pixels wide: the inverse
// of the renderer's mapping (x = left + k·sx, or the logarithm of the period). Points left or
// right of the curve give its first or last.
std::size_t nearest_point(const ChartReading& reading, int px, int width);

// "t = 3.460 s, -1.23456E+001 mm" or "T = 0.350 s, 8.1234E-001 g" for drawn point j.
QString reading_text(const ChartReading& reading, std::size_t j, std::string_view separator);

// The picture a chart is saved or copied as: the chart with its title and source above it.
QImage chart_picture(const QImage& chart, const ChartReading& reading);

}  // namespace vannoque
