#include "chart_reading.h"

#include <algorithm>
#include <cmath>

#include "chart.h"
#include "checked.h"
#include "numbers.h"

namespace vannoque {

ChartReading time_history_reading(const Workspace& ws, int TY, std::int32_t nstep, double dt) {
    struct Member {
        int column;
        const char16_t* unit;
    };
    static const Member members[] = {
        {th_col::kGroundAcc, u"mm/s²"}, {th_col::kDisplacement, u"mm"}, {th_col::kResponse, u""}};
    const Member& member = members[TY - 1];
    const auto& column = ws.th_data[member.column];

    ChartReading reading;
    reading.axis = ChartReading::Axis::Time;
    reading.unit = QString::fromUtf16(member.unit);
    reading.digits = 6;
    reading.divisor = nstep;
    reading.stride = 2;
    for (std::int32_t k = 0; k <= nstep; k += 2) {
        // The product of the row and dt, as the export forms it.
        reading.x.push_back(store(ext(k) * dt));
        reading.value.push_back(column[k]);
    }
    return reading;
}

ChartReading spectrum_reading(const Workspace& ws, int TY) {
    const auto& series = TY == 1 ? ws.spec_alpha : ws.spec_kdisp;
    ChartReading reading;
    reading.axis = ChartReading::Axis::Period;
    reading.unit = TY == 1 ? QString() : QStringLiteral("mm");
    reading.digits = 5;
    reading.divisor = ws.spec_count;
    reading.stride = 1;
    reading.x.assign(ws.spec_period.begin() + 1, ws.spec_period.begin() + ws.spec_count + 2);
    reading.value.assign(series.begin() + 1, series.begin() + ws.spec_count + 2);
    return reading;
}

std::size_t nearest_point(const ChartReading& reading, int px, int width) {
    if (reading.x.empty() || reading.divisor <= 0) return 0;
    const double sx = static_cast<double>(ext(width - 2 * kChartMargin) / reading.divisor);
    const long double position = (ext(px) - kChartMargin) / sx / reading.stride;
    const long double last = static_cast<long double>(reading.x.size() - 1);
    return static_cast<std::size_t>(std::lrint(std::clamp<long double>(position, 0, last)));
}

QString reading_text(const ChartReading& reading, std::size_t j, std::string_view separator) {
    QString text =
        reading.axis == ChartReading::Axis::Time ? QStringLiteral("t = ") : QStringLiteral("T = ");
    text += QString::fromStdString(format_fixed(reading.x[j], 3, separator));
    text += QStringLiteral(" s, ");
    text += QString::fromStdString(format_scientific(reading.value[j], reading.digits, separator));
    if (!reading.unit.isEmpty()) text += u' ' + reading.unit;
    return text;
}

}  // namespace vannoque
