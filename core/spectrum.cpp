#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "checked.h"
#include "errors.h"
#include "sweep_engine.h"

namespace vannoque {

double unit_mass_stiffness(double T) {
    const double m = 1.0;
    return store(checked_div(kPeriodConstantSquared * m, ext(T) * T));
}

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
                        double dt, double damp, double gf, std::int32_t nstep,
                        RunControl* control) {
    check_period_count(count);
    const auto length = static_cast<std::size_t>(count) + 2;

    // Formed afresh from the index, so no rounding error accumulates along the sweep. A period
    // that cannot be formed faults after every period before it has run.
    std::vector<double> periods;
    periods.reserve(length - 1);
    std::optional<AppError> period_fault;
    for (std::int32_t i = 1; i <= count + 1; ++i) {
        try {
            periods.push_back(store(ext(i - 1) * dT + t_start));
        } catch (const AppError& e) {
            period_fault = e;
            break;
        }
    }
    // Each run checks the record after its period's stiffness: a record that does not hold the
    // run stops the first period there, unless its period or stiffness faulted first.
    try {
        check_record(ws, nstep);
    } catch (const AppError&) {
        if (periods.empty()) throw *period_fault;
        unit_mass_stiffness(periods.front());
        throw;
    }

    const std::span<const double> record(ws.wave_data.data(), static_cast<std::size_t>(nstep) + 1);
    SweepPeaks peaks = sweep_peaks(method, periods, record, dt, damp, gf, 0, control);
    if (period_fault) throw *period_fault;

    Spectrum s{std::vector<double>(length), std::vector<double>(length),
               std::vector<double>(length)};
    std::copy(periods.begin(), periods.end(), s.period.begin() + 1);
    std::copy(peaks.alpha.begin(), peaks.alpha.end(), s.alpha.begin() + 1);
    std::copy(peaks.disp.begin(), peaks.disp.end(), s.kdisp.begin() + 1);

    // The last period once more through the extended solver, which leaves its run in th_data
    // (and the exact method's series) as a period-by-period sweep does; its peaks are then the
    // ones stored for that period, so the table and the spectrum agree to the bit.
    double ALPHA = 0, KDISP = 0;
    run_solver(method, ws, unit_mass_stiffness(periods.back()), 1.0, dt, damp, gf, nstep, ALPHA,
               KDISP);
    s.alpha.back() = ALPHA;
    s.kdisp.back() = KDISP;
    return s;
}

void commit_spectrum(Workspace& ws, std::int32_t count, Spectrum&& spectrum) {
    ws.spec_count = count;
    ws.spec_period = std::move(spectrum.period);
    ws.spec_alpha = std::move(spectrum.alpha);
    ws.spec_kdisp = std::move(spectrum.kdisp);
}

}  // namespace vannoque
