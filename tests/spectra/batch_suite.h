// The suite plot vannoque-spectra --plot draws for these arguments (--target … and records),
// formed in this process by the program's own functions in the order its run calls them: the
// options, each record's spectrum, the suite, its figure, its plot.
#pragma once

#include <QStringList>
#include <vector>

#include "batch.h"
#include "options.h"
#include "records_plot.h"
#include "suite.h"
#include "suite_options.h"
#include "suite_plot.h"

namespace vannoque::testing {

inline SpectrumPlot batch_suite_plot(const QStringList& args) {
    using namespace vannoque::spectra;
    const Options o = parse_options(args);
    RecordRequest request{o.spectrum, o.record, {}, true, {o.baseline, o.filter}, false, false};
    std::vector<app::SuiteMember> members;
    for (const RecordArgument& r : o.records)
        members.push_back({record_name(r).toLocal8Bit().toStdString(),
                           app::psa_of(process_record(r, request).rows)});
    const app::RecordSuite suite(o.suite->settings, o.suite->target_sa, std::move(members));
    return suite_plot(suite.figure());
}

}  // namespace vannoque::testing
