// PSA against period, log–log, one curve per record and damping ratio, drawn with QPainter on a
// QImage (PNG) or a QSvgGenerator (SVG). Needs a QGuiApplication. The layout uses no font
// metrics, so without any font installed the axes and curves come out the same, only the text
// is missing.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace vannoque::spectra {

struct Curve {
    QString label;
    std::vector<double> period, psa;  // s, g; points with a period or PSA ≤ 0 are left out
    int colour = 0;  // the record's number: one colour per record
    int dash = 0;    // the damping ratio's number: solid, dashed, dotted, dash-dotted
};

inline constexpr QSize kPlotSize{1400, 800};

// The axes' frame inside a picture of kPlotSize; every curve is clipped to it.
QRect plot_area();

QImage render_plot(const std::vector<Curve>& curves);

// Writes the picture to path, as SVG or PNG by its ending, complete or not at all. Throws
// AppError.
void write_plot(const QString& path, const std::vector<Curve>& curves);

}  // namespace vannoque::spectra
