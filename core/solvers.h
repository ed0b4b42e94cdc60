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

// c = 6.28318530717958, the 80-bit value nearest that decimal (2π cut after 14 decimals): the
// period is c/wn, and a spectrum stiffness is c²·m/T².
inline constexpr long double kPeriodConstant = 6.28318530717958L;
// The 80-bit value nearest the exact square of that decimal (not kPeriodConstant squared).
inline constexpr long double kPeriodConstantSquared = 39.4784176043573530838943689764L;

// Gravity in mm/s², the divisor of every acceleration ratio of the window.
inline constexpr double kGravity = 9800.0;

// Standard gravity (SI), mm/s²: the batch program's and the Python module's g.
inline constexpr double kStandardGravity = 9806.65;

}  // namespace vannoque
