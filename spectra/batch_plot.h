// What --plot draws of a run of records or pairs: the PSA panel (every record's curve per damping
// ratio, or each pair's RotD50 solid and RotD100 dashed in one colour), and with --fourier the
// Fourier panel (each record's raw and smoothed spectra in its PSA colour). A result an earlier
// run wrote (--skip-existing) is drawn from its file. A suite's panel is the suite model's figure
// (app/suite.h). All of it plain data (PlotPanels), drawn by the plot library only with --plot.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "batch.h"
#include "options.h"
#include "plot_library.h"
#include "run_plan.h"

namespace vannoque::spectra {

// What the record loop keeps for the plot, one entry per item of the run.
struct PlotData {
    std::vector<std::vector<PsaCurve>> curves;     // PSA, or a pair's RotD50
    std::vector<std::vector<PsaCurve>> curves100;  // a pair's RotD100
    std::vector<FourierRows> fourier;              // with --fourier
};

// The title of the PSA panel: the quantity and method, the damping ratios and the grid.
QString plot_title(const Options& o);

// The PSA panel's curves and title into panels (none with a suite, whose panel is its own) and
// with --fourier the Fourier panel's spectra. Items that failed are left out; one whose earlier
// result cannot be read back too, its message added to failures. Returns whether the PSA panel
// holds a curve.
bool record_panels(const Options& o, const std::vector<Item>& items,
                   const std::vector<char>& failed, const std::vector<char>& skip, PlotData& data,
                   std::vector<std::string>& failures, PlotPanels& panels);

}  // namespace vannoque::spectra
