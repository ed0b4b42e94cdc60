// Builds a workspace holding a record as an import leaves it: wave_count samples and one more
// element, zero, at index wave_count.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "solvers.h"
#include "workspace.h"

namespace vannoque::testing {

inline Workspace workspace_with(const std::vector<double>& samples) {
    Workspace ws;
    install_record(ws, samples);
    return ws;
}

// Samples f(i·dt) for i = 0 ... steps (steps + 1 samples).
inline Workspace workspace_sampling(const std::function<double(double)>& f, double dt, int steps) {
    std::vector<double> samples(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) samples[i] = f(i * dt);
    return workspace_with(std::move(samples));
}

// Seeded filtered noise under an envelope, about 0.3 g (mm/s²).
inline std::vector<double> noise_record(int samples, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> r(samples);
    double smooth = 0;
    for (int i = 0; i < samples; ++i) {
        smooth = 0.7 * smooth + 0.3 * noise(rng);
        r[i] = 4000 * smooth * std::min(1.0, i / 50.0);
    }
    return r;
}

// The largest magnitude in a column.
inline double max_abs(const std::vector<double>& v) {
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    return peak;
}

// One solver run on its own copy of a workspace, with the peaks it assigned.
struct SolverRun {
    Workspace ws;
    double ALPHA = -1, KDISP = -1;
};

inline SolverRun solve(Method method, Workspace ws, double K, double m, double dt, double damp,
                       double gf, int nstep) {
    SolverRun r{std::move(ws)};
    run_solver(method, r.ws, K, m, dt, damp, gf, nstep, r.ALPHA, r.KDISP);
    return r;
}

}  // namespace vannoque::testing
