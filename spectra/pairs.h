// RotD spectra of pairs of horizontal components in vannoque-spectra (--rotd): the pair's RotD
// (app's run_pair) written as a file or returned as rows, and the pair's names.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "batch.h"
#include "options.h"
#include "rotd_pair.h"
#include "run_control.h"

namespace vannoque::spectra {

// The pair in a legend: the two names joined at the part where they differ, widened to whole
// runs of letters or digits, e.g. "CLS000.AT2" and "CLS090.AT2" give "CLS000+090.AT2".
QString pair_label(const QString& first, const QString& second);

// DIR/A+B.rotd.csv. The ".rotd" keeps it apart from the records' own DIR/<name>.csv in a folder
// that holds both.
QString pair_output_path(const QString& dir, const RecordArgument& first,
                         const RecordArgument& second);

struct PairResult {
    QByteArray csv;                         // the rows without the header, when not written
    std::vector<PsaCurve> rotd50, rotd100;  // when the request keeps rows (for the plot)
};

// Reads both components, refuses two time steps (require_same_time_step, naming both files),
// processes each as the request asks, and computes RotD at every damping ratio, the shorter
// component padded with zeros. Writes DIR/A+B.rotd.csv by the exports' rule or returns the rows.
// Throws AppError naming the component, or both, and Cancelled through the control.
PairResult process_pair(const RecordArgument& first, const RecordArgument& second,
                        const RecordRequest& request, RunControl* control = nullptr);

}  // namespace vannoque::spectra
