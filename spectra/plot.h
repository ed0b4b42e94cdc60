// --plot FILE: the run's spectrum plots (charts/records_plot.h, charts/suite_plot.h) written as
// SVG or PNG by the file's ending, one panel of kPlotSize under another (PSA, then with
// --fourier the Fourier spectra). Needs a QGuiApplication.
#pragma once

#include <QString>
#include <vector>

#include "records_plot.h"
#include "suite_plot.h"

namespace vannoque::spectra {

// Writes the panels by the exports' rule (write_file_keeping_it). Throws AppError.
void write_plot(const QString& path, const std::vector<SpectrumPlot>& panels);

}  // namespace vannoque::spectra
