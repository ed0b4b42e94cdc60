#include "chart.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "checked.h"

namespace vannoque {
namespace {

// Rectangle with corners (L, T) and (R, B), right and bottom exclusive: the outline runs along
// columns L and R − 1 and rows T and B − 1, filled white inside.
void frame(QPainter& p, int L, int T, int R, int B) {
    p.drawRect(QRect(L, T, R - L - 1, B - T - 1));
}

// Draws the frames, then every `stride`-th scanned value at positions 0, stride, 2·stride ...
double draw_chart(QImage& image, std::span<const double> scanned, int stride, double divisor,
                  const ChartStyle& style) {
    const int W = image.width(), H = image.height();
    if (W <= 2 * kChartMargin || H <= 2 * kChartMargin)
        throw std::invalid_argument("draw_chart: an image of " + std::to_string(W) + " x " +
                                    std::to_string(H) + " px has no room inside its margins");
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    frame(p, 0, 0, W, H);
    frame(p, kChartMargin, kChartMargin, W - kChartMargin, H - kChartMargin);
    if (!style.note.isEmpty()) {
        const QRect margin(kChartMargin + 2, 1, W - 2 * kChartMargin - 4, kChartMargin - 2);
        p.setPen(QColor(80, 80, 80));
        p.drawText(margin, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(style.note, Qt::ElideRight, margin.width()));
        p.setPen(QPen(QColor(0, 0, 0), 1));
    }

    const auto [lo, hi] = std::minmax_element(scanned.begin(), scanned.end());
    const double min = *lo, max = *hi;
    const double peak = std::fabs(min) >= std::fabs(max) ? std::fabs(min) : std::fabs(max);

    // Both scales are stored doubles: a range too small to scale (0 and 4.9e-324 give about
    // 2e325 pixels per unit) is an overflow here, before any curve, not an infinite scale that
    // would put the curve off the frame.
    ChartScale scale;
    scale.sx = store(checked_div(W - 2 * kChartMargin, ext(divisor)));
    scale.sy = store(checked_div(H - 2 * kChartMargin, ext(max) - min));
    scale.min = min;
    scale.height = H;

    p.setPen(QPen(style.pen, 1));
    QPolygon curve;
    for (std::size_t k = 0; k < scanned.size(); k += static_cast<std::size_t>(stride))
        curve << chart_point(static_cast<long double>(k), scanned[k], scale);
    // A lone point only places the pen: nothing is drawn.
    if (curve.size() >= 2) p.drawPolyline(curve);
    return peak;
}

// The callers' side of the bargain: a count D ≥ 0 and a series that holds every index the chart
// scans, first ... first + D. Anything else is a fault of the caller, not of the user's input.
void require_span(std::size_t size, std::size_t first, int D, const char* who) {
    if (D < 0 || size < first + static_cast<std::size_t>(D) + 1)
        throw std::invalid_argument(std::string(who) + ": a series of " + std::to_string(size) +
                                    " values cannot be scanned from " + std::to_string(first) +
                                    " over " + std::to_string(D) + " steps");
}

}  // namespace

QPoint chart_point(long double k, double v, const ChartScale& scale) {
    const long double x = kChartMargin + k * scale.sx;
    const long double y = (scale.height - kChartMargin) - (ext(v) - scale.min) * scale.sy;
    return QPoint(static_cast<int>(std::lrint(x)), static_cast<int>(std::lrint(y)));
}

double draw_time_history(QImage& image, std::span<const double> column, int n,
                         const ChartStyle& style) {
    require_span(column.size(), 0, n, "draw_time_history");
    return draw_chart(image, column.first(static_cast<std::size_t>(n) + 1), 2, n, style);
}

double draw_spectrum(QImage& image, std::span<const double> series, int spec_count,
                     const ChartStyle& style) {
    require_span(series.size(), 1, spec_count, "draw_spectrum");
    return draw_chart(image, series.subspan(1, static_cast<std::size_t>(spec_count) + 1), 1,
                      spec_count, style);
}

}  // namespace vannoque
