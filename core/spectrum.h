// The response-spectrum sweep: one unit-mass solver run per period T, with the stiffness
// K = c²·m/T² that gives that period, keeping each run's ALPHA and KDISP.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline.h"
#include "run_control.h"
#include "solvers.h"
#include "workspace.h"

namespace vannoque {

// Periods and peaks, spec_count + 2 entries each, entry 0 zero; and the last period's run by
// the extended solver, which the commit leaves in th_data.
struct Spectrum {
    std::vector<double> period, alpha, kdisp;
    SolverRun last_run;
};

// Runs the sweep of count + 1 periods T_i = (i − 1)·dT + T start (form_linear_periods) into
// arrays of its own, through response_spectrum at the window's g = 9800 in the caller's threads:
// ALPHA is SA for the exact method and PSA for the Duhamel method, KDISP is SD. A negative
// period runs as its magnitude and keeps its sign in the spectrum. The last period runs once more
// through the extended solver (the control reaches that run too), whose run the commit leaves in
// th_data (and for the exact method nigam_disp and nigam_acc), as a period-by-period sweep leaves
// them. A fault raises what that sweep would raise first. The workspace is only read: nothing
// changes until commit_spectrum.
Spectrum sweep_spectrum(const Workspace& ws, Method method, double t_start, double dT, std::int32_t count,
                        double dt, double damp, double gf, std::int32_t nstep,
                        RunControl* control = nullptr);

// Makes a complete sweep the workspace's spectrum, and its last run the workspace's table.
void commit_spectrum(Workspace& ws, std::int32_t count, Spectrum&& spectrum);

}  // namespace vannoque
