// The chart renderer: one series as a red polyline in a plot frame with axes, on an image.
//
// Layout of a W × H image: a black outline around the whole image; the plot frame, whose outline
// runs along columns kChartLeft and W − kChartRight and rows kChartTop and H − kChartBottom;
// tick marks (3 px, outward) and their labels left of and below it; the value axis's title
// turned up the left edge, the abscissa's title at the right end of the label row below. Light
// grid lines at every tick, and on a time history a grey zero line. The series minimum maps to
// the bottom row of the frame, its maximum to the top row, position 0 to its left column and
// position D to its right column. Each call repaints the whole image.
//
// Tick steps are 1, 2 or 5 × 10^k, the finest whose labels keep a gap between them; a label
// that would touch another or a title is left out, never drawn over it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vannoque {

inline constexpr int kChartLeft = 56;    // room for the value labels and the turned title
inline constexpr int kChartRight = 14;   // half the last abscissa label
inline constexpr int kChartTop = 8;      // half the top value label
inline constexpr int kChartBottom = 19;  // tick, abscissa labels and title

// The colours a test or a caller may look for.
inline constexpr QRgb kCurveColour = 0xFFFF0000;       // red
inline constexpr QRgb kStaleCurveColour = 0xFFA0A0A0;  // grey
inline constexpr QRgb kGridColour = 0xFFE4E4E4;
inline constexpr QRgb kZeroLineColour = 0xFF8C8C8C;

// The plot frame of an image of that size: left, top, right and bottom are its outline's
// columns and rows, every one of them a place the curve may reach.
QRect plot_frame(QSize image);

struct ChartScale {
    double sx = 0;   // pixels per position step
    double sy = 0;   // pixels per unit of the series
    double min = 0;  // series minimum
    int left = kChartLeft;
    int bottom = 0;  // row of the series minimum, H − kChartBottom
};

// The pixel of position k with value v: each coordinate in extended precision, then rounded to
// the nearest integer with halves to even (20.5 → 20, 21.5 → 22).
QPoint chart_point(long double k, double v, const ChartScale& scale);

// A curve drawn with the painter's pen through points given one by one (pixel column, value),
// reduced to at most four points a pixel column: the column's first and last point and its
// lowest and highest, in the order they come. Within a column every segment is vertical, so
// these cover the same pixels as all of the column's points, and the segments between columns
// are kept as they are: the picture is the one QPainter::drawPolyline draws through every point,
// while the points held stay bounded by the image's width whatever the series' length (a fixed
// buffer, no allocation). Columns that come back (a curve turning back on itself) are drawn in
// pieces that share their end points.
class ReducedPolyline {
  public:
    ReducedPolyline(QPainter& painter, const ChartScale& scale);
    void add(int x, double v);
    void finish();  // draws what is held; nothing for fewer than two distinct points

  private:
    struct Sample {
        double v;
        std::int64_t order;
    };
    void flushColumn();
    void push(QPoint point);      // skips a point on the pixel of the one before
    void push_raw(QPoint point);  // keeps it

    QPainter& p_;
    const ChartScale& scale_;
    std::array<QPoint, 4096> points_{};
    int held_ = 0;
    int x_ = 0;
    std::int64_t count_ = 0;
    Sample first_{}, last_{}, lo_{}, hi_{};
    // QPainter gives a polyline's first and last segment the pen's caps, which draw the end
    // pixels, and draws nothing for a segment of zero length: a curve whose first (last) two
    // points share a pixel loses that cap. The reduced curve repeats its first (last) point
    // where every point's curve does, so that its caps fall the same way.
    bool start_repeats_ = false;
    int previous_x_ = 0;  // the column and value of the point before the last
    double previous_v_ = 0;
    double last_v_ = 0;
};

// What the axes say and how the curve is drawn.
struct ChartOptions {
    QString x_title;              // "t (s)" or "T (s)"
    QString y_title;              // "u (mm)", "SA (g)" …
    std::string separator = ".";  // decimal separator of the tick labels
    bool zero_line = false;       // a grey line at value 0 when 0 lies inside the range
    bool log_periods = false;     // draw_spectrum: period axis logarithmic
    // A chart that no longer shows the current record or fields: the curve is drawn grey
    // (kStaleCurveColour) instead of red, and `note`, when not empty, is written in the plot's
    // top right corner on a white box. mark_stale does the same to a chart already drawn.
    bool stale = false;
    QString note;
};

// A time-history column: scans rows 0 ... n (extremes and peak), draws the even rows with
// x position = row, D = n. The time axis reads t = row·dt in seconds from 0 to n·dt; with a dt
// that gives no positive finite range it reads the row instead. Returns the peak magnitude for
// the read-out.
double draw_time_history(QImage& image, std::span<const double> column, int n, double dt,
                         const ChartOptions& options);

// A spectrum: the points (periods[i], values[i]), i = 0 ... D, D = size − 1, all of them scanned
// and drawn; the spans are of one length. Linear: point i at position i. Logarithmic: at the
// logarithm of its period, over the positive periods (a period ≤ 0 is left out); with fewer
// than two distinct positive periods the axis stays linear. Returns the peak magnitude.
double draw_spectrum(QImage& image, std::span<const double> periods, std::span<const double> values,
                     const ChartOptions& options);

// Both throw "Floating point division by zero" when D = 0 or the scanned values are all equal,
// and "Floating point overflow" when max − min is too small for a finite scale, after the
// outline and plot frame are drawn and before any axis or curve.
//
// Preconditions, checked before anything is drawn (std::invalid_argument): an image larger than
// its margins (W > kChartLeft + kChartRight, H > kChartTop + kChartBottom); n ≥ 0 and the
// column holds rows 0 ... n; spans of one length, at least one point.

// The periods a logarithmic axis spans: the first positive period and the last; nothing (the
// axis stays linear) unless the last is larger than the first positive one.
std::optional<std::pair<double, double>> log_period_range(std::span<const double> periods);

// Where the logarithmic axis puts a period: the pixel column, unrounded, of T on a frame whose
// left column shows t0 and right column t1 (0 < t0 < t1).
long double log_period_x(double T, double t0, double t1, QRect frame);

// Turns a chart drawn by this renderer stale in place: every curve pixel becomes grey and the
// note is written as ChartOptions::note is. The axes and everything else stay.
void mark_stale(QImage& image, const QString& note);

// The image a chart is saved or copied as: the chart with a white band above it holding the
// chart's title (first line, bold) and further lines (record, method, damping ratio).
QImage titled_chart(const QImage& chart, const QStringList& lines);

// Ticks of a linear axis over [lo, hi]: the multiples first·step … (first + count − 1)·step that
// lie in it, where step is the smallest 1, 2 or 5 × 10^k giving at most max_ticks of them
// (max_ticks ≥ 2). lo > hi are swapped; a single value v stands for v ± the unit of its leading
// digit (1 for 0). No ticks (count 0) for an end that is not finite, or when no finite step
// leaves that few.
struct LinearTicks {
    int mantissa = 1;  // the step is mantissa × 10^exponent, mantissa 1, 2 or 5
    int exponent = 0;
    std::int64_t first = 0;
    int count = 0;
    double step() const;
    double value(int i) const;  // (first + i)·step, formed so that 0.1·3 reads 0.3
};
LinearTicks linear_ticks(double lo, double hi, int max_ticks);

// Ticks of a logarithmic axis over [lo, hi], 0 < lo < hi: m × 10^k for m = 1 … 9 inside it,
// labelled at m ∈ {1, 2, 5}, or at m = 1 only, or at every second, fifth … decade: the finest
// choice that labels at most max_labels. When that labels fewer than two, the linear ticks of
// the range with max_labels instead, all labelled. None unless 0 < lo < hi, both finite.
struct Tick {
    double value = 0;
    bool labelled = false;
    double step = 0;  // the place its label is written to: 10^k, or the linear step
};
std::vector<Tick> log_ticks(double lo, double hi, int max_labels);

// A tick label: "0", "0.05", "-2500", "10"; below 1e-4 or from 1e6 in magnitude "2e-6",
// "1.5e7". step is the axis's tick step, which fixes the digits shown.
QString tick_label(double value, double step, const std::string& separator);

}  // namespace vannoque
