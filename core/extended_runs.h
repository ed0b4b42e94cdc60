// The extended-precision solvers on a record of their own, computing into storage of their own:
// the workspace solvers (duhamel_calc, classic_clac) move the result in only when a run
// succeeded, and the sweep engine re-runs a period through them on scratch storage when its
// double-precision arithmetic met a value beyond the double range.
//
// Both expect 0 ≤ nstep < wave.size(); the callers check that. A null control never stops.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "run_control.h"
#include "workspace.h"

namespace vannoque {

// Rows of a time history between two looks at RunControl::cancel.
inline constexpr std::int32_t kProgressRows = 4096;

struct DuhamelRun {
    ThTable table;  // all 25 columns, nstep + 1 rows
    double ALPHA = 0, KDISP = 0;
};
DuhamelRun duhamel_run(std::span<const double> wave, double K, double m, double dt, double damp,
                       double gf, std::int32_t nstep, RunControl* control);

struct NigamRun {
    std::vector<double> disp, acc;  // nstep + 2 entries; entries 0 and nstep + 1 are 0
    ThTable table;                  // columns 21, 22 and 24 filled, nstep + 1 rows
    double ALPHA = 0, KDISP = 0;
    double peak_velocity = 0;      // peak |relative velocity|, mm/s
    double peak_acceleration = 0;  // peak |absolute acceleration|, mm/s² (ALPHA·9800 unrounded)
};
NigamRun nigam_run(std::span<const double> wave, double K, double m, double dt, double damp,
                   double gf, std::int32_t nstep, RunControl* control);

}  // namespace vannoque
