// What a chart shows, kept when it is drawn, so that the pointer can read it later: the abscissa
// and value of every drawn point, copied from the workspace at that moment (a later solver run
// rewrites th_data while the time-history charts still show the earlier one).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "workspace.h"

namespace vannoque {

struct ChartReading {
    enum class Axis { Time, Period };
    Axis axis = Axis::Time;
    QString unit;              // of the values: "mm/s²", "mm", or none
    int digits = 6;            // significant digits of a value, one more than the chart's read-out
    std::int32_t divisor = 0;  // D: the chart's positions run 0 ... D across the plot frame
    int stride = 1;            // positions between neighbouring drawn points
    std::vector<double> x;     // time k·dt (s) or period (s) of each drawn point
    std::vector<double> value;
};

// The chart DRAW_DATA draws for TY = 1, 2, 3 over rows 0 ... nstep: the even rows, at t = k·dt.
ChartReading time_history_reading(const Workspace& ws, int TY, std::int32_t nstep, double dt);

// The chart DRAW_SPEC draws for TY = 1, 2: every period of the last sweep.
ChartReading spectrum_reading(const Workspace& ws, int TY);

// The drawn point nearest pixel column px of the chart's image, `width` pixels wide: the inverse
// of the renderer's x = 20 + k·sx. Points left or right of the curve give its first or last.
std::size_t nearest_point(const ChartReading& reading, int px, int width);

// "t = 3.460 s, -1.23456E+001 mm" or "T = 0.350 s, 8.1234E-001" for drawn point j.
QString reading_text(const ChartReading& reading, std::size_t j, std::string_view separator);

}  // namespace vannoque
