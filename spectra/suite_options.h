// The record suite on vannoque-spectra's command line: --target, --scale, --select and
// --scale-limits read and checked against the run before any record runs. The suite itself
// (scaling, selection, mean, verdict, files, figure) is app's RecordSuite (app/suite.h).
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "pipeline.h"
#include "suite.h"

namespace vannoque::spectra {

struct SuiteOptions {
    std::string target_text;        // as given, for messages
    app::SuiteSettings settings;    // the target, the run's grid and damping ratio, rule, K, limits
    std::vector<double> target_sa;  // at the run's grid and damping ratio, g
};

// The texts of --target, --scale, --select and --scale-limits as given (nothing for an option
// not given), checked against the run: one damping ratio, the target defined at every period of
// the grid, the scaling options only with a target, the limits only with --select. Reads the
// file of --target @FILE. Nothing when no option of the four is given. Throws UsageError.
std::optional<SuiteOptions> parse_suite_options(const std::optional<QString>& target,
                                                const std::optional<QString>& scale,
                                                const std::optional<QString>& select,
                                                const std::optional<QString>& limits,
                                                const SpectrumRequest& spectrum);

}  // namespace vannoque::spectra
