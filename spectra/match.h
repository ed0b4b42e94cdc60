// vannoque-spectra --match: every record (every pair with --rotd) matched to the target over the
// --scale range through the use case the Python module shares (app/match_job.h); this file
// connects it to the options, the outputs' rules of the batch and the plot.
#pragma once

#include "options.h"

namespace vannoque::spectra {

// Runs the whole --match batch: checks the outputs against one another and the inputs, skips
// what an earlier run with the same settings wrote (--skip-existing), matches the records in
// the run's threads, writes each record's files all or none, then the plot. Returns the exit
// status: 0, 1 when a record failed, 2 for a usage error (nothing run), 130 when interrupted.
// The plot is drawn by the plot library (plot_library.h), loaded only then.
int run_match(const Options& options);

}  // namespace vannoque::spectra
