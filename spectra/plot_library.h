// --plot FILE in vannoque-spectra: the panels of the plot as plain data, drawn by the plot
// library (libvannoque-spectra-plot.so, plot_module.cpp), which is loaded only here. A run
// without --plot so loads no QtGui, no QtSvg and none of the libraries they bring (fonts, images,
// the platform plugin): a small batch starts in a few milliseconds.
//
// The library is looked for beside the program (the build folder), then where it is installed
// (<prefix>/lib/…/vannoque/ beside <prefix>/bin/), found from the program's own path.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "plot_curves.h"
#include "suite_figure.h"

namespace vannoque::spectra {

// One panel under another, in this order, each only when it has something (an empty PlotPanels
// gives one panel of empty axes): a suite's figure, the records' PSA curves under `title`, the
// Fourier spectra, the matched records' spectra and time histories (--match).
struct PlotPanels {
    std::optional<app::SuiteFigure> suite;
    std::vector<Curve> curves;
    QString title;
    std::vector<FourierCurve> fourier;
    std::vector<MatchDrawing> matches;
};

// Loads the plot library and draws the panels into path, as SVG or PNG by its ending, written by
// the exports' rule. Throws WriteError (the file could not be written, e.reason the system's
// reason) or AppError (the library could not be loaded, naming it; the drawing failed).
void draw_plot(const QString& path, const PlotPanels& panels);

// The entry the library exports, and its results: 0 drawn and written, 1 not written (message:
// the system's reason), 2 another failure (message).
inline constexpr const char* kPlotEntry = "vannoque_spectra_draw_plot";
using PlotEntry = int (*)(const QString* path, const PlotPanels* panels, std::string* message);

}  // namespace vannoque::spectra
