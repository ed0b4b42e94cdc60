// The record suite of vannoque-spectra: a design target (--target), the scaling of every record
// to it (--scale), the choice of K records (--select, --scale-limits), and what comes of them:
// DIR/suite.csv, DIR/suite-mean.csv, one summary line and the plot's figure. The scaling itself
// is the core's (record_scaling.h); this file only connects it to the options and the outputs.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "design_spectrum.h"
#include "pipeline.h"
#include "suite_figure.h"
#include "record_scaling.h"

namespace vannoque::spectra {

inline constexpr const char* kSuiteFile = "suite.csv";
inline constexpr const char* kSuiteMeanFile = "suite-mean.csv";

struct SuiteOptions {
    std::string target_text;  // as given, for messages and the plot
    DesignSpectrum target;
    std::vector<double> target_sa;  // at the run's grid and damping ratio, g
    SuiteRequest request;           // the scale rule, K and the limits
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

// One record's PSA at the grid, in the order of the grid's periods.
struct SuiteMember {
    std::string name;
    std::vector<double> psa;
};

// PSA of the rows of one damping ratio, in their order (a batch's rows follow the grid).
std::vector<double> psa_of(const std::vector<SpectrumRow>& rows);

// Scales, selects and averages. Throws AppError (K above the records within the limits, a PSA
// of 0 in the range ...).
Suite run_suite(const SuiteOptions& options, const SpectrumRequest& spectrum,
                const std::vector<SuiteMember>& members);

// DIR/suite.csv and DIR/suite-mean.csv by the exports' rule. Throws WriteError or AppError.
void write_suite_files(const QString& dir, const SuiteOptions& options,
                       const SpectrumRequest& spectrum, const std::vector<SuiteMember>& members,
                       const Suite& suite);

// "suite: 3 of 8 records, least squares over 0.2–3 s; mean ≥ 0.931 × target over 0.2–3 s
// (lowest at 2.5 s)".
std::string suite_summary(const SuiteOptions& options, const Suite& suite);

// The plot's figure: the target, the selected records scaled, their mean, the rule's range or
// period, and the summary line (without its "suite: ") as the verdict. With no suite, the target
// alone.
SuiteFigure suite_figure_of(const SuiteOptions& options, const SpectrumRequest& spectrum,
                            const std::vector<SuiteMember>& members, const Suite* suite);

}  // namespace vannoque::spectra
