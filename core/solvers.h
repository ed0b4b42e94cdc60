// The two single-degree-of-freedom solvers. Both take the oscillator (K in kN/m = N/mm, m in t,
// dt in s, damping ratio, amplification factor gf of the record) and a step count, read
// wave_data[0 ... nstep], rebuild th_data and assign the peaks ALPHA (multiple of g) and KDISP
// (mm). Both refuse a run outside the imported record before they change anything, compute into
// storage of their own and make it the workspace's only when the run succeeded: a fault, an
// allocation failure or a cancelled run leaves th_data, nigam_disp, nigam_acc, ALPHA and KDISP
// as they were. A control, when given, receives the step count and the progress, and stops the
// run (Cancelled) when asked to at the next block of rows.
#pragma once

#include <cstdint>
#include <vector>

#include "gravity.h"
#include "run_control.h"
#include "workspace.h"

namespace vannoque {

// Duhamel's integral evaluated with Simpson's rule, laid out column by column in th_data.
void duhamel_calc(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control = nullptr);

// The exact piecewise-linear recurrence of Nigam and Jennings.
void classic_clac(Workspace& ws, double K, double m, double dt, double damp, double gf,
                  std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control = nullptr);

// The method selector's entries, by index: 0 "Duhamel积分法", 1 "Nigam精确方法".
enum class Method { Duhamel = 0, Nigam = 1 };

// The method of a selector index; any other index is refused with a message naming it.
Method method_from_index(int index);

void run_solver(Method method, Workspace& ws, double K, double m, double dt, double damp, double gf,
                std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control = nullptr);

// A solver run computed on storage of its own and not yet the workspace's: what run_solver does
// in two halves, so that a command can compute on a worker thread and make the result the
// workspace's on its own thread, and only when nobody cancelled meanwhile.
struct SolverRun {
    Method method = Method::Duhamel;
    std::int32_t nstep = 0;
    ThTable table;
    std::vector<double> disp, acc;  // the exact method's series, nstep + 2 entries
    double ALPHA = 0, KDISP = 0;
};

// Checks the record and runs the solver; reads the workspace, changes nothing.
SolverRun compute_solver_run(Method method, const Workspace& ws, double K, double m, double dt,
                             double damp, double gf, std::int32_t nstep,
                             RunControl* control = nullptr);

// Makes the run the workspace's: th_data, and for the exact method nigam_disp and nigam_acc.
// Entry nstep + 1 of those series (and entry 0) keeps what the earlier series held there, as
// resizing the earlier series in place would.
void commit_solver_run(Workspace& ws, SolverRun&& run);

// c = 6.28318530717958, the 80-bit value nearest that decimal (2π cut after 14 decimals): the
// period is c/wn, and a spectrum stiffness is c²·m/T².
inline constexpr long double kPeriodConstant = 6.28318530717958L;
// The 80-bit value nearest the exact square of that decimal (not kPeriodConstant squared).
inline constexpr long double kPeriodConstantSquared = 39.4784176043573530838943689764L;

}  // namespace vannoque
