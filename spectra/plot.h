// --plot FILE: the run's spectrum plots (charts/records_plot.h, charts/suite_plot.h) written as
// SVG or PNG by the file's ending, one panel of kPlotSize under another (PSA, then with
// --fourier the Fourier spectra; with --match each record's spectra and time histories before and
// after). Needs a QGuiApplication.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "plot_curves.h"
#include "records_plot.h"
#include "suite_plot.h"

namespace vannoque::spectra {

// Writes the panels by the exports' rule (write_file_keeping_it). Throws AppError.
void write_plot(const QString& path, const std::vector<SpectrumPlot>& panels);

// Panels of any kind, each painted into its kPlotSize rectangle, one under another.
using PlotPanel = std::function<void(QPainter&, const QRect&)>;
void write_panels(const QString& path, const std::vector<PlotPanel>& panels);

// A matched record's panels: its spectra (spectrum_plot.h), then each component's time
// histories (time_history_plot.h).
std::vector<PlotPanel> match_panels(const MatchDrawing& match);

}  // namespace vannoque::spectra
