// A record suite's figure as a spectrum plot: the target black and thickest, the mean red and
// thick, the scaled records thin in colours of their own, the least-squares range shaded or the
// matched period marked; the legend names each record, or, where it must be short, "N scaled
// records". The suite page and vannoque-spectra --plot both draw a suite through this.
#pragma once

#include "spectrum_plot.h"
#include "suite_figure.h"

namespace vannoque {

using app::kSuiteMeanColour;
using app::SuiteFigure;
using app::SuiteFigureRecord;

inline const QString kPeriodTitle = QStringLiteral("Period T (s)");
inline const QString kPsaTitle = QStringLiteral("Pseudo-spectral acceleration PSA (g)");
// The same titles in the language of the translation installed (as they are without one).
QString period_title();
QString psa_title();

// separator: the decimal separator of the numbers in the labels and ticks. The labels are in
// the language of the translation installed.
SpectrumPlot suite_plot(const SuiteFigure& figure, std::string_view separator = ".");

}  // namespace vannoque
