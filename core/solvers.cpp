/*
 * Chooses one of the two solvers by selector index and runs it in two halves. compute_solver_run
 * checks the record and returns a SolverRun built on storage of its own, touching nothing in the
 * workspace. commit_solver_run then moves that run's table, and for the exact method its
 * displacement and acceleration series, into the workspace. run_solver chains the two on one
 * thread.
 */
#include "solvers.h"

#include <string>

#include "errors.h"
#include "extended_runs.h"

namespace vannoque {

Method method_from_index(int index) {
    switch (index) {
        case 0:
            return Method::Duhamel;
        case 1:
            return Method::Nigam;
        default:
            fail(
                "The calculation method " + std::to_string(index) +
                " is unknown: 0 is the Duhamel integral, 1 the exact method of Nigam and Jennings");
    }
}

void run_solver(Method method, Workspace& ws, double K, double m, double dt, double damp, double gf,
                std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control) {
    SolverRun run = compute_solver_run(method, ws, K, m, dt, damp, gf, nstep, control);
    // The peaks are assigned only after the computation returned, so a throw from it leaves ALPHA
    // and KDISP as they were.
    ALPHA = run.ALPHA;
    KDISP = run.KDISP;
    commit_solver_run(ws, std::move(run));
}

SolverRun compute_solver_run(Method method, const Workspace& ws, double K, double m, double dt,
                             double damp, double gf, std::int32_t nstep, RunControl* control) {
    // The returned Method is discarded: the call is made only so that a value cast from outside
    // the enumeration is refused.
    method_from_index(static_cast<int>(method));  // refuses a value outside the enumeration
    check_record(ws, nstep);
    SolverRun run{method, nstep};
    if (method == Method::Duhamel) {
        DuhamelRun r = duhamel_run(ws.wave_data, K, m, dt, damp, gf, nstep, control);
        run.table = std::move(r.table);
        run.ALPHA = r.ALPHA;
        run.KDISP = r.KDISP;
    } else {
        NigamRun r = nigam_run(ws.wave_data, K, m, dt, damp, gf, nstep, control);
        run.table = std::move(r.table);
        run.disp = std::move(r.disp);
        run.acc = std::move(r.acc);
        run.ALPHA = r.ALPHA;
        run.KDISP = r.KDISP;
    }
    return run;
}

void commit_solver_run(Workspace& ws, SolverRun&& run) {
    if (run.method == Method::Nigam) {
        // Entries 0 and nstep + 1 are taken from the old series where it is long enough. With an
        // old size of 500 and nstep = 1000, entry 0 is kept but entry 1001 keeps the new run's
        // value.
        for (const std::size_t kept : {std::size_t{0}, static_cast<std::size_t>(run.nstep) + 1}) {
            if (kept < ws.nigam_disp.size()) run.disp[kept] = ws.nigam_disp[kept];
            if (kept < ws.nigam_acc.size()) run.acc[kept] = ws.nigam_acc[kept];
        }
        ws.nigam_disp = std::move(run.disp);
        ws.nigam_acc = std::move(run.acc);
    }
    ws.th_data = std::move(run.table);
}

}  // namespace vannoque
