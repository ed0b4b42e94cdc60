#include "workspace.h"

#include <algorithm>
#include <limits>
#include <string>

#include "errors.h"

namespace vannoque {

void resize_array(std::vector<double>& array, std::int64_t length) {
    if (length < 0) fail(msg::kRangeCheck);
    array.resize(static_cast<std::size_t>(length), 0.0);
}

void resize_table(ThTable& table, std::int64_t rows) {
    if (rows < 0) fail(msg::kRangeCheck);
    for (auto& column : table) column.resize(static_cast<std::size_t>(rows), 0.0);
}

void check_record(const Workspace& ws, std::int32_t nstep) {
    if (ws.wave_data.empty()) fail(msg::kNoRecord);
    if (nstep < 0 || nstep > ws.wave_count) {
        fail("The step count " + std::to_string(nstep) + " is outside the imported record (0 to " +
             std::to_string(ws.wave_count) + ")");
    }
}

void check_time_history(const Workspace& ws, std::int32_t nstep) {
    const auto short_column = [&](const std::vector<double>& column) {
        return column.size() < static_cast<std::size_t>(nstep) + 1;
    };
    if (nstep < 0 || std::any_of(ws.th_data.begin(), ws.th_data.end(), short_column))
        fail("No time history has been computed for " + std::to_string(nstep) + " steps");
}

void install_record(Workspace& ws, std::span<const double> samples) {
    if (samples.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        fail(msg::kRangeCheck);
    const auto n = static_cast<std::int32_t>(samples.size());
    resize_array(ws.wave_data, std::int64_t{n} + 1);
    std::copy(samples.begin(), samples.end(), ws.wave_data.begin());
    ws.wave_count = n;
}

}  // namespace vannoque
