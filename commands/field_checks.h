// Fields whose values the analysis cannot mean: refused before anything changes, with a message
// that names the field by its caption, what it holds and what it may hold. The arithmetic fault
// messages remain for what the fields cannot rule out.
#pragma once

#include "form.h"

namespace vannoque {

// 计算时程: the mass and the stiffness above 0, the time step above 0, 0 ≤ ξ < 1. Each value as
// the command converted it.
void check_time_history_fields(const Form& form, double m, double dt, double damp, double K);

// 生成加速度反应谱, its period range: dT above 0, T start above 0, T end not below T start.
void check_period_fields(const Form& form, double t_start, double t_end, double dT);

// 生成加速度反应谱, the oscillator: the time step above 0, 0 ≤ ξ < 1.
void check_spectrum_fields(const Form& form, double dt, double damp);

}  // namespace vannoque
