#include "chart.h"

#include <QCoreApplication>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checked.h"
#include "numbers.h"

namespace vannoque {
namespace {

constexpr int kTickLength = 3;
constexpr int kLabelGapX = 14;  // least free space between two abscissa labels
constexpr int kLabelGapY = 3;   // between two value labels
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kTextColour(0, 0, 0);
const QColor kNoteColour(90, 90, 90);

// Rectangle with corners (L, T) and (R, B), right and bottom exclusive: the outline runs along
// columns L and R − 1 and rows T and B − 1, filled white inside.
void frame(QPainter& p, int L, int T, int R, int B) {
    p.drawRect(QRect(L, T, R - L - 1, B - T - 1));
}

QFont label_font() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    return font;
}

long double pow10(int k) {
    return std::pow(10.0L, static_cast<long double>(k));
}

// The pixel row of value v (rounded half to even), as chart_point forms it.
int row_of(double v, const ChartScale& scale) {
    return chart_point(0, v, scale).y();
}

// The labels of one axis and the places they are drawn, before they are drawn: labels are
// placed only where they touch nothing placed earlier and lie inside the image.
class LabelPlacer {
  public:
    LabelPlacer(QPainter& p, QSize image)
        : p_(p), inside_(1, 1, image.width() - 2, image.height() - 2) {}
    bool free(const QRect& r) const {
        if (!inside_.contains(r)) return false;
        return std::none_of(taken_.begin(), taken_.end(),
                            [&](const QRect& t) { return t.intersects(r); });
    }
    void take(const QRect& r) { taken_.push_back(r); }
    // Draws text in r when r is free; true when drawn.
    bool place(const QRect& r, const QString& text, int flags = Qt::AlignCenter) {
        if (!free(r)) return false;
        take(r);
        p_.drawText(r, flags, text);
        return true;
    }

  private:
    QPainter& p_;
    QRect inside_;
    std::vector<QRect> taken_;
};

// The abscissa of a chart: how positions and axis values become pixel columns.
struct XAxis {
    enum class Kind { Linear, Log } kind = Kind::Linear;
    double first = 0, last = 0;  // axis values at the frame's left and right columns
};

long double axis_x(const XAxis& axis, double value, QRect plot) {
    if (axis.kind == XAxis::Kind::Log) return log_period_x(value, axis.first, axis.last, plot);
    return plot.left() +
           (ext(value) - axis.first) / (ext(axis.last) - axis.first) * (plot.right() - plot.left());
}

struct PlacedTick {
    double value;
    int pixel;
    bool labelled;
    QString text;
};

// The x ticks of the finest choice whose labels keep kLabelGapX between neighbours.
std::vector<PlacedTick> x_ticks(const XAxis& axis, QRect plot, const QFontMetrics& fm,
                                const std::string& separator) {
    const int width = plot.right() - plot.left();
    for (int max = std::max(2, width / 12); max >= 2; --max) {
        std::vector<PlacedTick> ticks;
        if (axis.kind == XAxis::Kind::Log) {
            for (const Tick& t : log_ticks(axis.first, axis.last, max))
                ticks.push_back({t.value, static_cast<int>(std::lrint(axis_x(axis, t.value, plot))),
                                 t.labelled,
                                 t.labelled ? tick_label(t.value, t.step, separator) : QString()});
        } else {
            const LinearTicks lin = linear_ticks(axis.first, axis.last, max);
            for (int i = 0; i < lin.count; ++i) {
                const double v = lin.value(i);
                ticks.push_back({v, static_cast<int>(std::lrint(axis_x(axis, v, plot))), true,
                                 tick_label(v, lin.step(), separator)});
            }
        }
        bool fits = true;
        int right_edge = -1000000;
        for (const PlacedTick& t : ticks) {
            if (!t.labelled) continue;
            const int w = fm.horizontalAdvance(t.text);
            const int left = t.pixel - w / 2;
            if (left - right_edge < kLabelGapX) fits = false;
            right_edge = left + w;
        }
        if (fits) return ticks;
    }
    return {};
}

// The value ticks: the finest step whose labels keep kLabelGapY between neighbours.
std::vector<PlacedTick> y_ticks(double min, double max, const ChartScale& scale, QRect plot,
                                const QFontMetrics& fm, const std::string& separator) {
    const int height = plot.bottom() - plot.top();
    for (int most = std::max(2, height / fm.height()); most >= 2; --most) {
        const LinearTicks lin = linear_ticks(min, max, most);
        std::vector<PlacedTick> ticks;
        bool fits = true;
        int above = -1000000;  // bottom of the label above, going down the axis
        for (int i = lin.count - 1; i >= 0; --i) {
            const double v = lin.value(i);
            const int row = row_of(v, scale);
            if (row - fm.height() / 2 - above < kLabelGapY) fits = false;
            above = row - fm.height() / 2 + fm.height();
            ticks.push_back({v, row, true, tick_label(v, lin.step(), separator)});
        }
        if (fits) return ticks;
    }
    return {};
}

// The axes of a chart whose frame is drawn and whose scale is known: grid, zero line, ticks,
// labels and titles. The curve comes after, on top of them.
void draw_axes(QPainter& p, QSize image, QRect plot, const XAxis& axis, double min, double max,
               const ChartScale& scale, const ChartOptions& options) {
    p.setFont(label_font());
    const QFontMetrics fm = p.fontMetrics();
    const auto xs = x_ticks(axis, plot, fm, options.separator);
    const auto ys = y_ticks(min, max, scale, plot, fm, options.separator);

    p.setPen(QPen(QColor::fromRgb(kGridColour), 1));
    for (const PlacedTick& t : xs)
        if (t.pixel > plot.left() && t.pixel < plot.right())
            p.drawLine(t.pixel, plot.top() + 1, t.pixel, plot.bottom() - 1);
    for (const PlacedTick& t : ys)
        if (t.pixel > plot.top() && t.pixel < plot.bottom())
            p.drawLine(plot.left() + 1, t.pixel, plot.right() - 1, t.pixel);
    if (options.zero_line && min < 0 && max > 0) {
        const int zero = row_of(0.0, scale);
        p.setPen(QPen(QColor::fromRgb(kZeroLineColour), 1));
        if (zero > plot.top() && zero < plot.bottom())
            p.drawLine(plot.left() + 1, zero, plot.right() - 1, zero);
    }

    p.setPen(QPen(kBlack, 1));
    for (const PlacedTick& t : xs) {
        const int length = t.labelled ? kTickLength : kTickLength - 1;
        p.drawLine(t.pixel, plot.bottom() + 1, t.pixel, plot.bottom() + length);
    }
    for (const PlacedTick& t : ys)
        p.drawLine(plot.left() - kTickLength, t.pixel, plot.left() - 1, t.pixel);

    // Titles first: a label that would touch one is the one left out.
    p.setPen(kTextColour);
    LabelPlacer placer(p, image);
    const int h = fm.height();
    const int label_top = plot.bottom() + kTickLength + 1;
    if (!options.x_title.isEmpty()) {
        const int w = fm.horizontalAdvance(options.x_title);
        placer.place(QRect(plot.left() - 12 - w, label_top, w, h), options.x_title,
                     Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!options.y_title.isEmpty()) {
        const int w = fm.horizontalAdvance(options.y_title);
        const int centre = (plot.top() + plot.bottom()) / 2;
        const QRect turned(2, centre - w / 2, h, w);  // where the turned text lies
        if (placer.free(turned)) {
            placer.take(turned);
            p.save();
            p.translate(2, centre + w / 2);
            p.rotate(-90);
            p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, options.y_title);
            p.restore();
        }
    }
    for (const PlacedTick& t : xs) {
        if (!t.labelled) continue;
        const int w = fm.horizontalAdvance(t.text);
        QRect r(t.pixel - w / 2, label_top, w, h);
        // The last label may stand a little left of its tick rather than past the image.
        if (r.right() > image.width() - 3) r.moveRight(image.width() - 3);
        placer.place(r, t.text);
    }
    for (const PlacedTick& t : ys) {
        const int w = fm.horizontalAdvance(t.text);
        QRect r(plot.left() - kTickLength - 2 - w, t.pixel - h / 2, w, h);
        if (r.top() < 2) r.moveTop(2);
        placer.place(r, t.text, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void draw_note(QPainter& p, QSize image, const QString& note) {
    if (note.isEmpty()) return;
    const QRect plot = plot_frame(image);
    p.setFont(label_font());
    const QFontMetrics fm = p.fontMetrics();
    const QString text = fm.elidedText(note, Qt::ElideRight, plot.width() - 12);
    const int w = fm.horizontalAdvance(text) + 6;
    const QRect box(plot.right() - 3 - w, plot.top() + 3, w, fm.height() + 2);
    p.setPen(QPen(QColor::fromRgb(kStaleCurveColour), 1));
    p.setBrush(kWhite);
    p.drawRect(box);
    p.setPen(kNoteColour);
    p.drawText(box, Qt::AlignCenter, text);
}

void check_image(const QImage& image, const char* who) {
    const int W = image.width(), H = image.height();
    if (W <= kChartLeft + kChartRight || H <= kChartTop + kChartBottom)
        throw std::invalid_argument(std::string(who) + ": an image of " + std::to_string(W) +
                                    " x " + std::to_string(H) +
                                    " px has no room inside its margins");
}

// Outline, plot frame and scale of a chart over [min, max] with positions 0 ... D; throws the
// arithmetic faults of the scale after the frames are drawn.
ChartScale frame_and_scale(QPainter& p, QSize image, double min, double max, ext D) {
    const int W = image.width(), H = image.height();
    const QRect plot = plot_frame(image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kWhite);
    frame(p, 0, 0, W, H);
    frame(p, plot.left(), plot.top(), plot.right() + 1, plot.bottom() + 1);
    p.setBrush(Qt::NoBrush);

    // Both scales are stored doubles: a range too small to scale (0 and 4.9e-324 give about
    // 2e325 pixels per unit) is an overflow here, before any curve, not an infinite scale that
    // would put the curve off the frame.
    ChartScale scale;
    scale.sx = store(checked_div(plot.right() - plot.left(), D));
    scale.sy = store(checked_div(plot.bottom() - plot.top(), ext(max) - min));
    scale.min = min;
    scale.left = plot.left();
    scale.bottom = plot.bottom();
    return scale;
}

QColor curve_colour(const ChartOptions& options) {
    return QColor::fromRgb(options.stale ? kStaleCurveColour : kCurveColour);
}

// The least and greatest value. Not inlined: inside the drawing functions the compiler keeps
// both in memory through the loop, which triples its time on a long history.
[[gnu::noinline]] std::pair<double, double> extremes(std::span<const double> values) {
    double min = values[0], max = values[0];
    for (const double v : values) {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
    return {min, max};
}

double peak_of(double min, double max) {
    return std::fabs(min) >= std::fabs(max) ? std::fabs(min) : std::fabs(max);
}

}  // namespace

ReducedPolyline::ReducedPolyline(QPainter& painter, const ChartScale& scale)
    : p_(painter), scale_(scale) {}

void ReducedPolyline::add(int x, double v) {
    previous_x_ = x_;  // the point before this one
    previous_v_ = last_v_;
    if (count_ == 0 || x != x_) {
        if (count_ > 0) flushColumn();
        x_ = x;
        first_ = last_ = lo_ = hi_ = {v, count_};
    } else {
        if (count_ == 1) start_repeats_ = row_of(v, scale_) == row_of(first_.v, scale_);
        last_ = {v, count_};
        if (v < lo_.v) lo_ = {v, count_};
        if (v > hi_.v) hi_ = {v, count_};
    }
    last_v_ = v;
    ++count_;
}

void ReducedPolyline::finish() {
    if (count_ > 0) flushColumn();
    // See start_repeats_.
    if (count_ >= 2 && previous_x_ == x_ && row_of(previous_v_, scale_) == row_of(last_v_, scale_))
        push_raw(points_[static_cast<std::size_t>(held_) - 1]);
    count_ = 0;
    start_repeats_ = false;
    // A lone point only places the pen: nothing is drawn.
    if (held_ >= 2) p_.drawPolyline(points_.data(), held_);
    held_ = 0;
}

void ReducedPolyline::flushColumn() {
    // The pixel row only falls as the value rises (every step of chart_point rounds the same
    // way), so the column's extremes in value are its extremes in pixels.
    std::array<Sample, 4> s{first_, lo_, hi_, last_};
    std::sort(s.begin(), s.end(),
              [](const Sample& a, const Sample& b) { return a.order < b.order; });
    std::int64_t previous = -1;
    for (const Sample& sample : s) {
        if (sample.order == previous) continue;
        previous = sample.order;
        const QPoint point(x_, row_of(sample.v, scale_));
        if (sample.order == 0 && start_repeats_) push_raw(point);
        push(point);
    }
}

void ReducedPolyline::push(QPoint point) {
    if (held_ > 0 && points_[static_cast<std::size_t>(held_) - 1] == point) return;
    push_raw(point);
}

void ReducedPolyline::push_raw(QPoint point) {
    if (held_ == static_cast<int>(points_.size())) {
        // Only a curve that turns back on itself fills the buffer: it is drawn in pieces that
        // share their end points.
        p_.drawPolyline(points_.data(), held_);
        points_[0] = points_[static_cast<std::size_t>(held_) - 1];
        held_ = 1;
    }
    points_[static_cast<std::size_t>(held_++)] = point;
}

QRect plot_frame(QSize image) {
    return QRect(QPoint(kChartLeft, kChartTop),
                 QPoint(image.width() - kChartRight, image.height() - kChartBottom));
}

QPoint chart_point(long double k, double v, const ChartScale& scale) {
    const long double x = scale.left + k * scale.sx;
    const long double y = scale.bottom - (ext(v) - scale.min) * scale.sy;
    return QPoint(static_cast<int>(std::lrint(x)), static_cast<int>(std::lrint(y)));
}

std::optional<std::pair<double, double>> log_period_range(std::span<const double> periods) {
    const auto positive =
        std::find_if(periods.begin(), periods.end(), [](double T) { return T > 0; });
    if (positive == periods.end() || !(periods.back() > *positive)) return std::nullopt;
    return std::pair{*positive, periods.back()};
}

long double log_period_x(double T, double t0, double t1, QRect frame) {
    const long double span = std::log(ext(t1)) - std::log(ext(t0));
    return frame.left() +
           (std::log(ext(T)) - std::log(ext(t0))) / span * (frame.right() - frame.left());
}

double draw_time_history(QImage& image, std::span<const double> column, int n, double dt,
                         const ChartOptions& options) {
    if (n < 0 || column.size() < static_cast<std::size_t>(n) + 1)
        throw std::invalid_argument("draw_time_history: a column of " +
                                    std::to_string(column.size()) + " rows has no rows 0 ... " +
                                    std::to_string(n));
    check_image(image, "draw_time_history");
    const auto rows = column.first(static_cast<std::size_t>(n) + 1);
    const auto [min, max] = extremes(rows);

    QPainter p(&image);
    const ChartScale scale = frame_and_scale(p, image.size(), min, max, n);

    // The time axis in seconds when dt gives it a length, else in rows.
    XAxis axis;
    const long double duration = ext(n) * dt;
    const bool timed = dt > 0 && std::isfinite(static_cast<double>(duration));
    axis.last = timed ? static_cast<double>(duration) : n;
    ChartOptions shown = options;
    if (!timed) shown.x_title = QCoreApplication::translate("vannoque::Charts", "step");
    draw_axes(p, image.size(), plot_frame(image.size()), axis, min, max, scale, shown);

    p.setPen(QPen(curve_colour(options), 1));
    ReducedPolyline curve(p, scale);
    // A long history has thousands of rows a column: the column's rows are found from its last
    // row and scanned for their extremes in double, and the reduction is handed the rows that
    // decide the picture (first, second, lowest, highest, last but one, last).
    const auto column_of = [&](std::int64_t k) {
        return static_cast<int>(std::lrint(scale.left + static_cast<long double>(k) * scale.sx));
    };
    for (std::int64_t k = 0; k <= n;) {
        const int x = column_of(k);
        // The last even row in column x: from the inverse of the mapping, then made exact.
        const long double guess = (x + 0.5L - scale.left) / scale.sx;
        std::int64_t last =
            guess >= n ? n : std::max<std::int64_t>(k, std::llround(std::floor(guess)));
        last -= (last - k) % 2;
        while (last > k && column_of(last) != x) last -= 2;
        while (last + 2 <= n && column_of(last + 2) == x) last += 2;

        std::int64_t low = k, high = k;
        double low_v = rows[static_cast<std::size_t>(k)], high_v = low_v;
        for (std::int64_t r = k + 2; r <= last; r += 2) {
            const double v = rows[static_cast<std::size_t>(r)];
            if (v < low_v) low_v = v, low = r;
            if (v > high_v) high_v = v, high = r;
        }
        std::array<std::int64_t, 6> chosen{k,    std::min(k + 2, last), low,
                                           high, std::max(last - 2, k), last};
        std::sort(chosen.begin(), chosen.end());
        for (std::size_t i = 0; i < chosen.size(); ++i)
            if (i == 0 || chosen[i] != chosen[i - 1])
                curve.add(x, rows[static_cast<std::size_t>(chosen[i])]);
        k = last + 2;
    }
    curve.finish();
    if (options.stale) draw_note(p, image.size(), options.note);
    return peak_of(min, max);
}

double draw_spectrum(QImage& image, std::span<const double> periods, std::span<const double> values,
                     const ChartOptions& options) {
    if (values.empty() || periods.size() != values.size())
        throw std::invalid_argument("draw_spectrum: " + std::to_string(periods.size()) +
                                    " periods for " + std::to_string(values.size()) + " values");
    check_image(image, "draw_spectrum");
    const std::size_t D = values.size() - 1;
    const auto [min, max] = extremes(values);

    QPainter p(&image);
    const ChartScale scale = frame_and_scale(p, image.size(), min, max, static_cast<ext>(D));
    const QRect plot = plot_frame(image.size());

    // The logarithmic axis runs over the positive periods, first to last.
    XAxis axis{XAxis::Kind::Linear, periods.front(), periods.back()};
    const auto range = log_period_range(periods);
    if (options.log_periods && range) axis = {XAxis::Kind::Log, range->first, range->second};
    // Periods that do not rise from first to last are labelled by their position.
    if (axis.kind == XAxis::Kind::Linear && !(axis.last > axis.first))
        axis = {XAxis::Kind::Linear, 0, static_cast<double>(D)};
    draw_axes(p, image.size(), plot, axis, min, max, scale, options);

    p.setPen(QPen(curve_colour(options), 1));
    ReducedPolyline curve(p, scale);
    for (std::size_t i = 0; i <= D; ++i) {
        long double x = scale.left + static_cast<long double>(i) * scale.sx;
        if (axis.kind == XAxis::Kind::Log) {
            if (!(periods[i] >= axis.first)) continue;
            x = log_period_x(periods[i], axis.first, axis.last, plot);
        }
        curve.add(static_cast<int>(std::lrint(x)), values[i]);
    }
    curve.finish();
    if (options.stale) draw_note(p, image.size(), options.note);
    return peak_of(min, max);
}

void mark_stale(QImage& image, const QString& note) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == kCurveColour) line[x] = kStaleCurveColour;
    }
    QPainter p(&image);
    draw_note(p, image.size(), note);
}

QImage titled_chart(const QImage& chart, const QStringList& lines) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    const int line_height = QFontMetrics(font).height() + 2;
    const int band = 4 + line_height * static_cast<int>(lines.size()) + 2;
    QImage out(chart.width(), chart.height() + band, QImage::Format_RGB32);
    out.fill(kWhite);
    QPainter p(&out);
    p.setPen(kTextColour);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        p.setFont(i == 0 ? bold : font);
        const QRect r(6, 4 + line_height * static_cast<int>(i), chart.width() - 12, line_height);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(lines[i], Qt::ElideRight, r.width()));
    }
    p.drawImage(0, band, chart);
    return out;
}

double LinearTicks::step() const {
    return static_cast<double>(exponent < 0 ? mantissa / pow10(-exponent)
                                            : mantissa * pow10(exponent));
}

double LinearTicks::value(int i) const {
    const auto n = static_cast<long double>(first + i);
    return static_cast<double>(exponent < 0 ? n * mantissa / pow10(-exponent)
                                            : n * mantissa * pow10(exponent));
}

LinearTicks linear_ticks(double lo, double hi, int max_ticks) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) {
        const double unit = lo == 0 ? 1.0
                                    : static_cast<double>(pow10(
                                          static_cast<int>(std::floor(std::log10(std::fabs(lo))))));
        lo -= unit;
        hi += unit;
    }
    max_ticks = std::max(max_ticks, 2);
    // Half the range, so that −1.7e308 … 1.7e308 stays finite.
    const long double half = (ext(hi) - lo) / 2;
    int k = static_cast<int>(std::floor(std::log10(half * 2 / max_ticks))) - 1;
    for (; k <= 308; ++k) {
        for (const int m : {1, 2, 5}) {
            const long double step = k < 0 ? m / pow10(-k) : m * pow10(k);
            if (!(step > 0) || !std::isfinite(static_cast<double>(step))) continue;
            // A tick within a billionth of a step of an end counts as on it.
            const long double first = std::ceil(ext(lo) / step - 1e-9L);
            const long double last = std::floor(ext(hi) / step + 1e-9L);
            if (last - first + 1 <= max_ticks) {
                LinearTicks ticks;
                ticks.mantissa = m;
                ticks.exponent = k;
                ticks.first = static_cast<std::int64_t>(first);
                ticks.count = static_cast<int>(last - first + 1);
                return ticks;
            }
        }
    }
    return {};  // no finite step leaves so few ticks
}

std::vector<Tick> log_ticks(double lo, double hi, int max_labels) {
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi)) return {};
    const int k0 = static_cast<int>(std::floor(std::log10(lo) + 1e-9));
    const int k1 = static_cast<int>(std::floor(std::log10(hi) + 1e-9));
    // Ticks within a billionth of a decade of an end count as on it.
    const long double from = std::log10(ext(lo)) - 1e-9L, to = std::log10(ext(hi)) + 1e-9L;
    struct Candidate {
        double value;
        int m, k;
    };
    std::vector<Candidate> inside;
    for (int k = k0; k <= k1; ++k)
        for (int m = 1; m <= 9; ++m) {
            const long double v = k < 0 ? m / pow10(-k) : m * pow10(k);
            const long double at = std::log10(v);
            if (at >= from && at <= to) inside.push_back({static_cast<double>(v), m, k});
        }
    const auto labelled_by = [&](int every, bool two_and_five) {
        std::vector<Tick> ticks;
        int labels = 0;
        for (const Candidate& c : inside) {
            const bool decade = c.m == 1 && ((c.k % every) + every) % every == 0;
            const bool on = decade || (two_and_five && (c.m == 2 || c.m == 5));
            labels += on;
            ticks.push_back(
                {c.value, on, static_cast<double>(c.k < 0 ? 1 / pow10(-c.k) : pow10(c.k))});
        }
        return std::pair{ticks, labels};
    };
    auto [ticks, labels] = labelled_by(1, true);
    for (const int every : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
        if (labels <= max_labels) break;
        std::tie(ticks, labels) = labelled_by(every, false);
    }
    if (labels >= 2) return ticks;
    const LinearTicks lin = linear_ticks(lo, hi, max_labels);
    std::vector<Tick> linear;
    for (int i = 0; i < lin.count; ++i)
        if (lin.value(i) > 0) linear.push_back({lin.value(i), true, lin.step()});
    return linear;
}

QString tick_label(double value, double step, const std::string& separator) {
    if (value == 0) return QStringLiteral("0");
    const int k = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    if (std::fabs(value) < 1e6 && k >= -4)
        return QString::fromStdString(format_fixed(value, std::max(0, -k), separator));
    // Scientific: as many digits as the step's place needs, trailing zeros dropped.
    int e = static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-9));
    const int decimals = std::clamp(e - k, 0, 15);
    std::string mantissa =
        format_fixed(static_cast<double>(ext(value) / pow10(e)), decimals, separator);
    if (mantissa.find(separator) != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.ends_with(separator)) mantissa.resize(mantissa.size() - separator.size());
    }
    return QString::fromStdString(mantissa + "e" + std::to_string(e));
}

}  // namespace vannoque
