#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "checked.h"
#include "errors.h"

namespace vannoque {

Spectrum sweep_spectrum(const Workspace& ws, Method method, double t_start, double dT, std::int32_t count,
                        double dt, double damp, double gf, std::int32_t nstep,
                        RunControl* control) {
    check_period_count(count);
    const LinearPeriods grid = form_linear_periods(t_start, dT, count);

    // The window's sweep runs its periods one after the other, so a period that cannot be
    // formed, or whose stiffness faults (a period of 0), faults after every period before it
    // has run: only those go to the engine, and the fault follows theirs.
    std::optional<AppError> fault = grid.fault;
    std::vector<double> magnitudes;
    magnitudes.reserve(grid.periods.size());
    for (const double T : grid.periods) {
        try {
            unit_oscillator(std::fabs(T));
        } catch (const AppError& e) {
            fault = e;
            break;
        }
        magnitudes.push_back(std::fabs(T));  // the stiffness c²/T² of a period is its magnitude's
    }
    // Each run checks the record after its period's stiffness: a record that does not hold the
    // run stops the first period there, unless its period or stiffness faulted first.
    try {
        check_record(ws, nstep);
    } catch (const AppError&) {
        if (magnitudes.empty()) throw *fault;
        throw;
    }

    // The record as the solvers scale it (the engine's own rounding of gf·a), kept infinite
    // where it overflows so that the engine raises that fault in period order.
    std::span<const double> record(ws.wave_data.data(), static_cast<std::size_t>(nstep) + 1);
    std::vector<double> scaled;
    if (gf != 1) {
        scaled.resize(record.size());
        for (std::size_t i = 0; i < record.size(); ++i)
            scaled[i] = static_cast<double>(ext(gf) * record[i]);
        record = scaled;
    }
    SpectrumRequest request{std::move(magnitudes), {damp}, method, kGravity};
    const std::vector<SpectrumRow> rows = response_spectrum(record, dt, request, control);
    if (fault) throw *fault;

    const auto length = static_cast<std::size_t>(count) + 2;
    Spectrum s{std::vector<double>(length), std::vector<double>(length),
               std::vector<double>(length)};
    std::copy(grid.periods.begin(), grid.periods.end(), s.period.begin() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        s.alpha[i + 1] = method == Method::Nigam ? *rows[i].sa : rows[i].psa;
        s.kdisp[i + 1] = rows[i].sd;
    }

    // The last period once more through the extended solver, whose run the commit leaves in
    // th_data (and the exact method's series) as a period-by-period sweep does; its peaks are
    // then the ones stored for that period, so the table and the spectrum agree to the bit.
    // It counts its steps apart, so the progress shown stays the periods', but stops with them.
    RunControl last;
    last.whole = control;
    s.last_run = compute_solver_run(method, ws, unit_oscillator(grid.periods.back()).stiffness, 1.0,
                                    dt, damp, gf, nstep, &last);
    s.alpha.back() = s.last_run.ALPHA;
    s.kdisp.back() = s.last_run.KDISP;
    return s;
}

void commit_spectrum(Workspace& ws, std::int32_t count, Spectrum&& spectrum) {
    commit_solver_run(ws, std::move(spectrum.last_run));
    ws.spec_count = count;
    ws.spec_period = std::move(spectrum.period);
    ws.spec_alpha = std::move(spectrum.alpha);
    ws.spec_kdisp = std::move(spectrum.kdisp);
}

}  // namespace vannoque
