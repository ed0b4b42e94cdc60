// The batch program's plots of many records as spectrum plots: PSA against period, one curve
// per record and damping ratio (or RotD50 and RotD100 per pair), and Fourier amplitude spectra
// against frequency, raw and smoothed.
//
// PSA: each curve a colour of its own (20 before one repeats), each damping ratio its dash. With
// more than kFaintAbove curves of one damping ratio, those curves are drawn faint in the damping
// ratio's colour and their median and 16th/84th percentiles (period by period) over them, bold
// and dashed: a suite of many records reads as its central value and spread. RotD curves of
// pairs set the dash by the quantity (RotD50 solid, RotD100 dashed) and group their suites by
// quantity and damping ratio.
#pragma once

#include <QSize>
#include <QString>
#include <cstddef>
#include <vector>

#include "plot_curves.h"
#include "spectrum_plot.h"

namespace vannoque {


inline constexpr QSize kPlotSize{1400, 840};  // the batch program's picture (a panel of it)
inline constexpr std::size_t kFaintAbove = 5;

// The p-quantile (0 ≤ p ≤ 1) of the values, interpolated linearly between the sorted values
// (Hyndman and Fan's definition 7, numpy's default). values is reordered.
double quantile(std::vector<double>& values, double p);

SpectrumPlot records_plot(const std::vector<Curve>& curves, const QString& title);


// The smoothed spectra in the records' colours; under them the raw ones, light, for up to
// kFaintAbove records (more would hide the smoothed ones under their scatter).
SpectrumPlot fourier_plot(const std::vector<FourierCurve>& curves);

}  // namespace vannoque
