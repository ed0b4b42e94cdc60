#include "chart.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "checked.h"

namespace vannoque {
namespace {

// Rectangle with corners (L, T) and (R, B), right and bottom exclusive: the outline runs along
// columns L and R − 1 and rows T and B − 1, filled white inside.
void frame(QPainter& p, int L, int T, int R, int B) {
    p.drawRect(QRect(L, T, R - L - 1, B - T - 1));
}

// Draws the frames, then every `stride`-th scanned value at positions 0, stride, 2·stride ...
double draw_chart(QImage& image, std::span<const double> scanned, int stride, double divisor) {
    const int W = image.width(), H = image.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    frame(p, 0, 0, W, H);
    frame(p, kChartMargin, kChartMargin, W - kChartMargin, H - kChartMargin);

    const auto [lo, hi] = std::minmax_element(scanned.begin(), scanned.end());
    const double min = *lo, max = *hi;
    const double peak = std::fabs(min) >= std::fabs(max) ? std::fabs(min) : std::fabs(max);

    ChartScale scale;
    scale.sx = static_cast<double>(checked_div(W - 2 * kChartMargin, ext(divisor)));
    scale.sy = static_cast<double>(checked_div(H - 2 * kChartMargin, ext(max) - min));
    scale.min = min;
    scale.height = H;

    p.setPen(QPen(QColor(255, 0, 0), 1));
    QPolygon curve;
    for (std::size_t k = 0; k < scanned.size(); k += static_cast<std::size_t>(stride))
        curve << chart_point(static_cast<long double>(k), scanned[k], scale);
    // A lone point only places the pen: nothing is drawn.
    if (curve.size() >= 2) p.drawPolyline(curve);
    return peak;
}

}  // namespace

QPoint chart_point(long double k, double v, const ChartScale& scale) {
    const long double x = kChartMargin + k * scale.sx;
    const long double y = (scale.height - kChartMargin) - (ext(v) - scale.min) * scale.sy;
    return QPoint(static_cast<int>(std::lrint(x)), static_cast<int>(std::lrint(y)));
}

double draw_time_history(QImage& image, std::span<const double> column, int n) {
    return draw_chart(image, column.first(static_cast<std::size_t>(n) + 1), 2, n);
}

double draw_spectrum(QImage& image, std::span<const double> series, int spec_count) {
    return draw_chart(image, series.subspan(1, static_cast<std::size_t>(spec_count) + 1), 1,
                      spec_count);
}

}  // namespace vannoque
