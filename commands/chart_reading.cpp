/*
 * Copies what a chart shows out of the workspace when it is drawn and answers the pointer from
 * that copy. The kind functions choose the caption, title, value axis and unit by TY and method.
 * The reading builders fill abscissae, values and the position mapping (divisor, stride) that
 * nearest_point later inverts. reading_text formats one point, and chart_picture puts the title
 * and source above the chart. The texts are translated in the "vannoque::Commands" context.
 */
#include "chart_reading.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "checked.h"
#include "numbers.h"

namespace vannoque {

// TY 1 is the ground acceleration and TY 2 the displacement; every other value gives the
// base-shear coefficient.
ChartKind time_history_kind(int TY) {
    switch (TY) {
        case 1:
            return {QCoreApplication::translate("vannoque::Commands", "地震波数据"),
                    QCoreApplication::translate("vannoque::Commands", "地震波数据 — ground acceleration × 地震波放大系数"),
                    QStringLiteral("a (mm/s²)"), QStringLiteral("mm/s²")};
        case 2:
            return {QCoreApplication::translate("vannoque::Commands", "位移结果"), QCoreApplication::translate("vannoque::Commands", "位移结果 — relative displacement"),
                    QStringLiteral("u (mm)"), QStringLiteral("mm")};
        default:
            // Both methods chart a multiple of g: K·u/(m·9800) or −acc/9800.
            return {QCoreApplication::translate("vannoque::Commands", "基底剪力结果"),
                    QCoreApplication::translate("vannoque::Commands", "基底剪力结果 — base-shear coefficient"),
                    QStringLiteral("V/W (g)"), QStringLiteral("g")};
    }
}

// TY 2 is the displacement spectrum for either method. Otherwise the Nigam method charts SA and
// any other method charts PSA.
ChartKind spectrum_kind(int TY, Method method) {
    if (TY == 2)
        return {QCoreApplication::translate("vannoque::Commands", "位移谱"), QCoreApplication::translate("vannoque::Commands", "位移谱 SD — peak relative displacement"),
                QStringLiteral("SD (mm)"), QStringLiteral("mm")};
    // The exact method keeps the peak absolute acceleration; the Duhamel method's peak is
    // K·u/(m·9800), the pseudo-acceleration.
    if (method == Method::Nigam)
        return {QCoreApplication::translate("vannoque::Commands", "加速度反应谱 SA"),
                QCoreApplication::translate("vannoque::Commands", "加速度反应谱 SA — peak absolute acceleration"),
                QStringLiteral("SA (g)"), QStringLiteral("g")};
    return {QCoreApplication::translate("vannoque::Commands", "加速度反应谱 PSA"),
            QCoreApplication::translate("vannoque::Commands", "加速度反应谱 PSA — peak pseudo-acceleration"),
            QStringLiteral("PSA (g)"), QStringLiteral("g")};
}

ChartReading time_history_reading(const Workspace& ws, int TY, std::int32_t nstep, double dt) {
    // Indexed by TY − 1, so only TY 1, 2 or 3 is accepted.
    static const int columns[] = {th_col::kGroundAcc, th_col::kDisplacement, th_col::kResponse};
    const auto& column = ws.th_data[columns[TY - 1]];
    const ChartKind kind = time_history_kind(TY);

    ChartReading reading;
    reading.axis = ChartReading::Axis::Time;
    reading.unit = kind.unit;
    reading.title = kind.title;
    reading.options.x_title = QStringLiteral("t (s)");
    reading.options.y_title = kind.y_title;
    reading.options.zero_line = true;
    reading.digits = 6;
    // Positions run 0 … nstep and every second one is drawn. For nstep = 1000 that gives 501
    // points at k = 0, 2, … 1000; an odd nstep ends at nstep − 1.
    reading.divisor = nstep;
    reading.stride = 2;
    reading.dt = dt;
    for (std::int32_t k = 0; k <= nstep; k += 2) {
        // The product of the row and dt, as the export forms it.
        reading.x.push_back(store(ext(k) * dt));
        reading.value.push_back(column[k]);
    }
    return reading;
}

ChartReading spectrum_reading(const Workspace& ws, int TY, Method method) {
    const auto& series = TY == 1 ? ws.spec_alpha : ws.spec_kdisp;
    const ChartKind kind = spectrum_kind(TY, method);
    ChartReading reading;
    reading.axis = ChartReading::Axis::Period;
    reading.unit = kind.unit;
    reading.title = kind.title;
    reading.options.x_title = QStringLiteral("T (s)");
    reading.options.y_title = kind.y_title;
    reading.digits = 5;
    reading.divisor = ws.spec_count;
    reading.stride = 1;
    // Copies indices 1 … spec_count + 1 and skips index 0. Both arrays must hold at least
    // spec_count + 2 entries, which DRAW_SPEC checks first.
    reading.x.assign(ws.spec_period.begin() + 1, ws.spec_period.begin() + ws.spec_count + 2);
    reading.value.assign(series.begin() + 1, series.begin() + ws.spec_count + 2);
    return reading;
}

void redraw_spectrum(QImage& image, ChartReading& reading, bool log_periods) {
    reading.options.log_periods = log_periods;
    // Draws from the kept copy, so a later sweep does not change what the redrawn chart shows.
    draw_spectrum(image, reading.x, reading.value, reading.options);
}

void mark_chart_stale(QImage& image, ChartReading& reading, const QString& note) {
    reading.options.stale = true;
    reading.options.note = note;
    mark_stale(image, note);
}

std::size_t nearest_point(const ChartReading& reading, int px, int width) {
    // An empty reading or a non-positive divisor gives point 0 before any division.
    if (reading.x.empty() || reading.divisor <= 0) return 0;
    // Only the frame's horizontal extent matters here, so the height is the least that has a
    // frame.
    const QRect frame = plot_frame(QSize(width, kChartTop + kChartBottom + 1));
    const std::size_t last = reading.x.size() - 1;
    const auto range = log_period_range(reading.x);
    // The logarithmic branch applies only to a period chart on a log axis, and only when the
    // periods give a range.
    if (reading.axis == ChartReading::Axis::Period && reading.options.log_periods && range) {
        // The periods rise: the nearest drawn column is beside the first period right of px.
        const auto& x = reading.x;
        // Periods at or below zero have no place on a logarithmic axis, so the search starts at
        // the first positive one.
        const auto first = static_cast<std::size_t>(
            std::find_if(x.begin(), x.end(), [](double T) { return T > 0; }) - x.begin());
        const auto column = [&](std::size_t j) {
            return log_period_x(x[j], range->first, range->second, frame);
        };
        // A lower-bound search for the first column at or right of px. If every column is left of
        // px, it stops at last.
        std::size_t right = first, end = last;
        while (right < end) {
            const std::size_t mid = right + (end - right) / 2;
            if (column(mid) < px)
                right = mid + 1;
            else
                end = mid;
        }
        // Ties go left: with columns at 100 and 110 and px = 105, the left point wins.
        if (right > first && px - column(right - 1) <= column(right) - px) return right - 1;
        return right;
    }
    // sx is the number of pixels per position. Dividing by stride turns positions into drawn
    // points. A span of 1000 px with divisor 1000 and stride 2 at px = left + 37 gives 18.5, which
    // lrint rounds to 18 (ties to even) and which is then clamped to 0 … last.
    const double sx = static_cast<double>(ext(frame.right() - frame.left()) / reading.divisor);
    const long double position = (ext(px) - frame.left()) / sx / reading.stride;
    return static_cast<std::size_t>(
        std::lrint(std::clamp<long double>(position, 0, static_cast<long double>(last))));
}

QString reading_text(const ChartReading& reading, std::size_t j, std::string_view separator) {
    QString text =
        reading.axis == ChartReading::Axis::Time ? QStringLiteral("t = ") : QStringLiteral("T = ");
    // The abscissa always has 3 decimals, and the value has the reading's significant digits, both
    // in the given separator.
    text += QString::fromStdString(format_fixed(reading.x[j], 3, separator));
    text += QStringLiteral(" s, ");
    text += QString::fromStdString(format_scientific(reading.value[j], reading.digits, separator));
    if (!reading.unit.isEmpty()) text += u' ' + reading.unit;
    return text;
}

QImage chart_picture(const QImage& chart, const ChartReading& reading) {
    // The title always comes first; the source line is added only when it is present.
    QStringList lines{reading.title};
    if (!reading.source.isEmpty()) lines << reading.source;
    return titled_chart(chart, lines);
}

}  // namespace vannoque
