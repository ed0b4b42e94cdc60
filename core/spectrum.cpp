#include "spectrum.h"

#include <cmath>
#include <limits>
#include <string>

#include "checked.h"
#include "errors.h"

namespace vannoque {

std::int32_t period_count(double t_start, double t_end, double dT) {
    const ext quotient = checked_div(ext(t_end) - t_start, dT);
    const ext rounded = std::nearbyint(quotient);  // ties to even in the default rounding mode
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        fail(msg::kInvalidOp);
    }
    return static_cast<std::int32_t>(rounded);
}

void check_period_count(std::int32_t count) {
    if (count <= -3) fail(msg::kRangeCheck);
    if (count < 0) fail(msg::kNoPeriod);
    if (count >= kMaxPeriods) {
        fail("The period range holds " + std::to_string(std::int64_t{count} + 1) +
             " periods; at most " + std::to_string(kMaxPeriods) + " are allowed");
    }
}

Spectrum sweep_spectrum(Workspace& ws, Method method, double t_start, double dT, std::int32_t count,
                        double dt, double damp, double gf, std::int32_t nstep) {
    check_period_count(count);
    const auto length = static_cast<std::size_t>(count) + 2;
    Spectrum s{std::vector<double>(length), std::vector<double>(length),
               std::vector<double>(length)};
    for (std::int32_t i = 1; i <= count + 1; ++i) {
        // Formed afresh from the index, so no rounding error accumulates along the sweep.
        const double T = store(ext(i - 1) * dT + t_start);
        const double m = 1.0;
        const double K = store(checked_div(kPeriodConstantSquared * m, ext(T) * T));
        double ALPHA = 0, KDISP = 0;
        run_solver(method, ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP);
        s.period[i] = T;
        s.alpha[i] = ALPHA;
        s.kdisp[i] = KDISP;
    }
    return s;
}

void commit_spectrum(Workspace& ws, std::int32_t count, Spectrum&& spectrum) {
    ws.spec_count = count;
    ws.spec_period = std::move(spectrum.period);
    ws.spec_alpha = std::move(spectrum.alpha);
    ws.spec_kdisp = std::move(spectrum.kdisp);
}

}  // namespace vannoque
