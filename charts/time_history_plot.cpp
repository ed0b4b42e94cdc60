/*
 * Paints a stack of equal-height rows that share one time axis. Text and pen sizes scale from a
 * 1400 × 840 reference with 18 px tick labels, and the font never drops below 10 px. For each row
 * it draws its own value range, grid, tick labels, zero line and rotated title, then the curves
 * with faint ones first, then the frame. Only the first row gets a legend and only the last row
 * gets time tick labels. The painter's state is saved on entry and restored at the end.
 */
#include "time_history_plot.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "chart.h"
#include "spectrum_plot.h"

namespace vannoque {
namespace {

constexpr double kReferenceWidth = 1400, kReferenceHeight = 840, kReferenceFont = 18;
constexpr int kLeastFont = 10;

QFont font_of(double px, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    // Rounds to whole pixels and never goes below 1 px.
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(bold);
    return font;
}

// The finite values' range, widened to include 0 and kept symmetric enough to read: a row of
// zeros reads −1 … 1.
std::pair<double, double> range_of(const HistoryRow& row) {
    // Both ends start at 0, so the range always contains zero: values 2 … 5 give 0 … 5, padded by
    // 5 % to −0.25 … 5.25. lo equals hi only when every finite value is 0 or there are none.
    double lo = 0, hi = 0;
    for (const HistorySeries& s : row.series)
        for (double v : s.y)
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    if (lo == hi) return {-1, 1};
    const double pad = 0.05 * (hi - lo);
    return {lo - pad, hi + pad};
}

}  // namespace

void paint_time_history_plot(QPainter& p, const QRect& where, const TimeHistoryPlot& plot) {
    p.save();
    p.translate(where.topLeft());
    const QSize size = where.size();
    p.setClipRect(QRect(QPoint(0, 0), size));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    // The smaller ratio wins, so the layout fits both ways. At 700 × 840 the scale is 0.5, 18 ×
    // 0.5 = 9 is raised to 10, and k = 10/18 ≈ 0.56 scales the pens.
    const double scale = std::min(size.width() / kReferenceWidth, size.height() / kReferenceHeight);
    const int f = std::max(kLeastFont, int(std::lround(kReferenceFont * scale)));
    const double k = f / kReferenceFont;
    const QFont tick_font = font_of(f), title_font = font_of(1.2 * f, true);
    const QFontMetricsF tick_fm(tick_font), title_fm(title_font);

    const int top = plot.title.isEmpty() ? f : int(std::ceil(title_fm.height() * 1.6));
    // Wide enough for a tick label like "-0.0000", plus room for the rotated value-axis title.
    const int left = int(std::ceil(tick_fm.horizontalAdvance(QStringLiteral("-0.0000")) + 2.5 * f));
    const int right = f * 2;
    const int bottom = int(std::ceil(tick_fm.height() * 2.6));
    const int gap = int(std::ceil(0.8 * f));
    // At least one row, so an empty plot still divides its height without dividing by zero.
    const std::size_t rows = std::max<std::size_t>(1, plot.rows.size());
    // The rows share whatever height is left after the title margin, the bottom margin for time
    // labels and the gaps between rows, in equal integer parts.
    const int height = (size.height() - top - bottom - gap * int(rows - 1)) / int(rows);
    const int width = size.width() - left - right;

    if (!plot.title.isEmpty()) {
        p.setFont(title_font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, size.width(), top), Qt::AlignCenter,
                   title_fm.elidedText(plot.title, Qt::ElideRight, size.width() - 2 * f));
    }

    std::size_t n = 0;
    for (const HistoryRow& row : plot.rows)
        for (const HistorySeries& s : row.series) n = std::max(n, s.y.size());
    // The longest series sets the time span. With fewer than two samples the span is 1 s, so that
    // px never divides by zero.
    const double duration = n > 1 ? double(n - 1) * plot.dt : 1.0;
    // Roughly one time tick per 5 font heights of width, and at least 2.
    const LinearTicks x_ticks = linear_ticks(0, duration, std::max(2, int(width / (5.0 * f))));

    for (std::size_t r = 0; r < plot.rows.size(); ++r) {
        const HistoryRow& row = plot.rows[r];
        const QRect frame(left, top + int(r) * (height + gap), width, height);
        const auto [lo, hi] = range_of(row);
        const auto px = [&](double t) { return frame.left() + t / duration * frame.width(); };
        const auto py = [&](double v) {
            // Maps lo to the frame's bottom and hi to its top.
            return frame.bottom() - (v - lo) / (hi - lo) * frame.height();
        };

        // Grid and ticks.
        p.setFont(tick_font);
        const LinearTicks y_ticks = linear_ticks(lo, hi, std::max(2, int(height / (2.2 * f))));
        for (int i = 0; i < y_ticks.count; ++i) {
            const double v = y_ticks.value(i), y = py(v);
            p.setPen(QPen(QColor(0xe4, 0xe4, 0xe4), 1));
            p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
            p.setPen(Qt::black);
            // Tick labels are always written with a point.
            p.drawText(QRectF(0, y - f, frame.left() - 0.5 * f, 2 * f),
                       Qt::AlignRight | Qt::AlignVCenter, tick_label(v, y_ticks.step(), "."));
        }
        for (int i = 0; i < x_ticks.count; ++i) {
            const double t = x_ticks.value(i), x = px(t);
            p.setPen(QPen(QColor(0xe4, 0xe4, 0xe4), 1));
            p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
            // Only the last row is labelled with times; the rows above show just the vertical grid
            // lines.
            if (r + 1 == plot.rows.size()) {
                p.setPen(Qt::black);
                p.drawText(QRectF(x - 3 * f, frame.bottom() + 0.3 * f, 6 * f, tick_fm.height()),
                           Qt::AlignHCenter | Qt::AlignTop, tick_label(t, x_ticks.step(), "."));
            }
        }
        if (lo < 0 && hi > 0) {
            p.setPen(QPen(QColor(kZeroLineColour), std::max(1.0, k)));
            p.drawLine(QPointF(frame.left(), py(0)), QPointF(frame.right(), py(0)));
        }

        // The value axis's title, turned up the left edge.
        p.save();
        p.setPen(Qt::black);
        // Moves to the left edge at the frame's vertical centre and turns the text up. The text
        // box is then centred on that point along the rotated axis.
        p.translate(0.2 * f, frame.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-frame.height() / 2.0, 0, frame.height(), 1.4 * f), Qt::AlignCenter,
                   row.y_title);
        p.restore();

        // The curves: the faint ones first.
        p.save();
        // The frame is widened by one pixel so that curves reach the right and bottom edges, which
        // drawRect also covers.
        p.setClipRect(frame.adjusted(0, 0, 1, 1));
        // Two passes: faint series first, so the solid ones are painted over them.
        for (const bool faint : {true, false})
            for (const HistorySeries& s : row.series) {
                if (s.faint != faint) continue;
                QColor colour = curve_colour(s.colour);
                if (faint) colour.setAlpha(150);
                p.setPen(QPen(colour, std::max(1.0, (faint ? 1.2 : 1.6) * k)));
                QPainterPath path;
                // A value that is not finite lifts the pen, and the next finite one starts a new
                // subpath. For y = {1, NaN, 2, 3}, the point at 1 gets only a moveTo and a segment
                // runs from 2 to 3.
                bool pen_down = false;
                for (std::size_t i = 0; i < s.y.size(); ++i) {
                    if (!std::isfinite(s.y[i])) {
                        pen_down = false;
                        continue;
                    }
                    const QPointF point(px(double(i) * plot.dt), py(s.y[i]));
                    if (pen_down)
                        path.lineTo(point);
                    else
                        path.moveTo(point);
                    pen_down = true;
                }
                p.drawPath(path);
            }
        p.restore();
        p.setPen(QPen(Qt::black, std::max(1.0, k)));
        p.setBrush(Qt::NoBrush);
        // The frame is drawn after the curves and outside their clip, so its border stays on top.
        p.drawRect(frame);

        // One legend, in the first row's top right corner.
        if (r == 0) {
            // Only labelled series of the first row get a legend entry, even though the legend is
            // meant for all rows.
            std::vector<const HistorySeries*> entries;
            for (const HistorySeries& s : row.series)
                if (!s.label.isEmpty()) entries.push_back(&s);
            if (!entries.empty()) {
                double text_w = 0;
                for (const HistorySeries* s : entries)
                    text_w = std::max(text_w, tick_fm.horizontalAdvance(s->label));
                const double line_h = tick_fm.height() * 1.15, swatch = 2.2 * f;
                // Sized to the widest label plus a swatch, and anchored inside the frame's top
                // right corner.
                const QRectF box(frame.right() - text_w - swatch - 1.5 * f, frame.top() + 0.5 * f,
                                 text_w + swatch + f, line_h * double(entries.size()) + 0.5 * f);
                p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
                p.setBrush(Qt::white);
                p.drawRect(box);
                p.setBrush(Qt::NoBrush);
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    const double y = box.top() + 0.25 * f + line_h * (double(i) + 0.5);
                    QColor colour = curve_colour(entries[i]->colour);
                    if (entries[i]->faint) colour.setAlpha(150);
                    p.setPen(QPen(colour, std::max(1.0, 2.0 * k)));
                    p.drawLine(QPointF(box.left() + 0.4 * f, y),
                               QPointF(box.left() + swatch - 0.4 * f, y));
                    p.setPen(Qt::black);
                    p.drawText(QRectF(box.left() + swatch, y - line_h / 2, text_w + f, line_h),
                               Qt::AlignLeft | Qt::AlignVCenter, entries[i]->label);
                }
            }
        }
    }
    // The time axis's title, under the last row's labels.
    p.setFont(tick_font);
    p.setPen(Qt::black);
    // Centred under the plot area, near the bottom of the whole picture.
    p.drawText(QRectF(left, size.height() - 1.3 * tick_fm.height(), width, tick_fm.height()),
               Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("t (s)"));
    p.restore();
}

}  // namespace vannoque
