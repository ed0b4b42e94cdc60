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
    bool force = false;             // --force: save over a suite already in -o DIR
    bool write_scaled = false;      // --write-scaled: the selected records scaled, as AT2
    std::vector<std::size_t> artificial;  // --artificial: indices into the run's records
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

struct Options;

// The suite's options beyond the four above, as given.
struct SuiteExtras {
    std::optional<QString> pair_spectrum;  // --pair-spectrum rotd100|rotd50|srss|gm|each
    std::optional<QString> check_periods;  // --check-periods T1[,T2…]: the code's checks
    std::optional<QString> check_code;     // --check-code ec8|asce7|gb50011 (a tabulated target)
    bool scale_to_check = false;           // --scale-to-check: the minimum common multiplier
    bool matched = false;                  // --matched: ASCE 7-16 §16.2.3.2
    bool force = false;                    // --force
    bool write_scaled = false;             // --write-scaled
    QStringList artificial;                // --artificial FILE, each a record of the run
};

// Checks the extras against the run (each needs --target; --pair-spectrum needs pairs;
// --check-code, --matched and --scale-to-check need --check-periods; --write-scaled needs -o DIR
// and no standard input; --artificial names a record of the run) and puts them into o.suite.
// Throws UsageError.
void parse_suite_extras(const SuiteExtras& extras, Options& o);

}  // namespace vannoque::spectra
