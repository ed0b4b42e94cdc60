/*
 * Computes RotD spectra for two horizontal components. run_pair reads and checks both files,
 * processes each one, and hands the processed samples to pair_rotd. pair_rotd runs one
 * rotd_spectra sweep over all damping ratios and splits its rows into one curve per damping ratio.
 * Each error is reworded to name the component, or the pair, it came from.
 */
#include "rotd_pair.h"

#include "errors.h"

namespace vannoque::app {

std::vector<RotdCurve> pair_rotd(std::span<const double> first, std::span<const double> second,
                                 double dt, const SpectrumRequest& request, RunControl* control) {
    // Every damping ratio's periods in the lanes of one sweep, then cut damping by damping.
    const std::vector<RotdRow> all = rotd_spectra(first, second, dt, request.periods,
                                                  request.dampings, request.gravity, control);
    // The rows in all are read damping by damping, P rows per ratio: with 100 periods, the second
    // ratio's curve is rows 100 to 199.
    const std::size_t P = request.periods.size();
    std::vector<RotdCurve> curves;
    for (std::size_t d = 0; d < request.dampings.size(); ++d)
        curves.push_back({request.dampings[d],
                          std::vector<RotdRow>(all.begin() + std::ptrdiff_t(d * P),
                                               all.begin() + std::ptrdiff_t((d + 1) * P))});
    return curves;
}

QString pair_name(const RecordSource& first, const RecordSource& second) {
    return record_name(first) + '+' + record_name(second);
}

std::string pair_who(const RecordSource& first, const RecordSource& second) {
    return record_who(first) + "+" + record_who(second);
}

std::vector<RotdCurve> run_pair(const RecordSource& first, const RecordSource& second,
                                const RecordOptions& options, const SpectrumRequest& request,
                                const Processing& processing, RunControl* control,
                                const Warn& warn) {
    const GroundRecord ground1 = read_checked_record(first, options, warn, control);
    const GroundRecord ground2 = read_checked_record(second, options, warn, control);
    // The time steps are compared before any processing, so a mismatch is refused without that
    // work.
    require_same_time_step(record_who(first), ground1.dt, record_who(second), ground2.dt);
    // Both components are processed with ground1.dt, the step just compared with the second's, and
    // with the same processing; a refusal is prefixed with that component's who.
    const auto processed = [&](const GroundRecord& ground, const RecordSource& record) {
        try {
            return ProcessedSamples(ground.samples, ground1.dt, processing);
        } catch (const AppError& e) {
            fail(record_who(record) + ": " + e.what());
        }
    };
    const ProcessedSamples a1 = processed(ground1, first);
    const ProcessedSamples a2 = processed(ground2, second);
    try {
        // A refusal from the sweep names both files through pair_who.
        return pair_rotd(a1.samples(), a2.samples(), ground1.dt, request, control);
    } catch (const AppError& e) {
        fail(pair_who(first, second) + ": " + e.what());
    }
}

}  // namespace vannoque::app
