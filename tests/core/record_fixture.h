// Builds a workspace holding a record as an import leaves it: wave_count samples and one more
// element, zero, at index wave_count.
#pragma once

#include <functional>
#include <vector>

#include "workspace.h"

namespace vannoque::testing {

inline Workspace workspace_with(std::vector<double> samples) {
    Workspace ws;
    ws.wave_count = static_cast<std::int32_t>(samples.size());
    ws.wave_data = std::move(samples);
    ws.wave_data.push_back(0.0);
    return ws;
}

// Samples f(i·dt) for i = 0 ... steps (steps + 1 samples).
inline Workspace workspace_sampling(const std::function<double(double)>& f, double dt, int steps) {
    std::vector<double> samples(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) samples[i] = f(i * dt);
    return workspace_with(std::move(samples));
}

}  // namespace vannoque::testing
