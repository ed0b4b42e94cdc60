// The RotD spectra of a pair of horizontal components (core/rotd.h, Boore 2010): both components
// processed as a record is for its own spectrum, refused when their time steps differ, then
// rotd_spectra of the two at every damping ratio in one sweep, the rows as data. vannoque-spectra --rotd
// reads the components from files; the Python module's rotd hands its arrays here.
#pragma once

#include <QString>
#include <span>
#include <string>
#include <vector>

#include "pipeline.h"
#include "processing.h"
#include "record_job.h"
#include "rotd.h"
#include "run_control.h"

namespace vannoque::app {

// The RotD rows of one damping ratio.
struct RotdCurve {
    double damping;
    std::vector<RotdRow> rows;  // in the order of the periods
};

// RotD at every damping ratio of the request (its method is the exact one whatever it says), in
// that order, the shorter component padded with zeros. The components are already processed and
// share dt. Throws AppError and Cancelled.
std::vector<RotdCurve> pair_rotd(std::span<const double> first, std::span<const double> second,
                                 double dt, const SpectrumRequest& request,
                                 RunControl* control = nullptr);

// "A+B": the two records' names (record_name) joined; the pair column and the output's stem.
QString pair_name(const RecordSource& first, const RecordSource& second);

// The pair as messages name it: "a/A.AT2+b/B.AT2", the paths as given.
std::string pair_who(const RecordSource& first, const RecordSource& second);

// Reads both components (each one's warning to warn), refuses two time steps (require_same_time_step, naming both files),
// processes each at the first's time step (the same pads, so their samples stay aligned in time)
// and takes pair_rotd. Throws AppError naming the component, or both, and Cancelled.
std::vector<RotdCurve> run_pair(const RecordSource& first, const RecordSource& second,
                                const RecordOptions& options, const SpectrumRequest& request,
                                const Processing& processing, RunControl* control = nullptr,
                                const Warn& warn = {});

}  // namespace vannoque::app
