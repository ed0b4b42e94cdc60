// The response-spectrum sweep: one unit-mass solver run per period T, with the stiffness
// K = c²·m/T² that gives that period, keeping each run's ALPHA and KDISP.
#pragma once

#include <cstdint>
#include <vector>

#include "run_control.h"
#include "solvers.h"
#include "workspace.h"

namespace vannoque {

inline constexpr std::int32_t kMaxPeriods = 100000;

// (T end − T start) / dT in extended precision, rounded to the nearest integer with ties to
// even: the number of period intervals. dT = 0 is a division by zero (0/0 when T end = T start);
// a quotient beyond the 32-bit range is an invalid operation.
std::int32_t period_count(double t_start, double t_end, double dT);

// Refuses a count that gives no period (−1, −2), a negative length (−3 or less: "Range check
// error") or more than kMaxPeriods periods.
void check_period_count(std::int32_t count);

// Periods and peaks, spec_count + 2 entries each, entry 0 zero.
struct Spectrum {
    std::vector<double> period, alpha, kdisp;
};

// K = c²·m/T² for the unit mass m = 1.
double unit_mass_stiffness(double T);

// Runs the sweep of count + 1 periods T_i = (i − 1)·dT + T start into arrays of its own, through
// the sweep engine on all cores. Afterwards th_data (and for the exact method nigam_disp and
// nigam_acc) hold the last period's run by the extended solver, as a period-by-period sweep
// leaves them. A fault raises what that sweep would raise first; a fault or a cancel through
// the control leaves the whole workspace as it was.
Spectrum sweep_spectrum(Workspace& ws, Method method, double t_start, double dT, std::int32_t count,
                        double dt, double damp, double gf, std::int32_t nstep,
                        RunControl* control = nullptr);

// Makes a complete sweep the workspace's spectrum.
void commit_spectrum(Workspace& ws, std::int32_t count, Spectrum&& spectrum);

}  // namespace vannoque
