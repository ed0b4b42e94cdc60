// The peaks come from the core's sweep engine (periods in SIMD lanes, blocks of periods in
// parallel), which forms each period's coefficients as the window's solvers do.
#include "sweep.h"

#include "sweep_engine.h"

namespace vannoque::spectra {

Peaks response_peaks(std::span<const double> record, std::span<const double> periods, double dt,
                     double damping, SweepMethod method) {
    const Method m = method == SweepMethod::Exact ? Method::Nigam : Method::Duhamel;
    // Threads: all the engine may have; the program caps the whole process with --jobs.
    SweepPeaks s = sweep_peaks(m, periods, record, dt, damping, 1.0, 0);
    return {std::move(s.disp), std::move(s.velocity), std::move(s.acceleration)};
}

}  // namespace vannoque::spectra
