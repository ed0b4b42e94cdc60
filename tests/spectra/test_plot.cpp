// The PSA picture of two records: its size, that something is drawn, and that every curve pixel
// falls inside the axes (the legend's samples stand right of them).
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "plot.h"

namespace vannoque::spectra {
namespace {

// A curve's colour, not the black, grey and white of the frame, grid and text.
bool saturated(QRgb p) {
    return QColor(p).hsvSaturation() > 100 && QColor(p).value() > 60;
}

TEST(Plot, TwoRecordsAsPngInsideTheAxes) {
    std::vector<Curve> curves;
    for (int r = 0; r < 2; ++r) {
        Curve c{QStringLiteral("record %1, ξ = 5 %").arg(r), {}, {}, r, 0};
        for (int i = 0; i < 100; ++i) {
            const double T = 0.01 * std::pow(1000.0, i / 99.0);
            c.period.push_back(T);
            c.psa.push_back((r + 1) * 0.3 / (1 + T * T));
        }
        curves.push_back(c);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("spectra.png");
    write_plot(path, curves);
    const QImage image(path);
    ASSERT_EQ(image.size(), kPlotSize);

    const QRect area = plot_area();
    const int legend = area.right() + 15;
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < legend; ++x)
            if (saturated(image.pixel(x, y))) {
                ++inside;
                ASSERT_TRUE(area.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(inside, 1000);  // two curves across the whole width
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"spectra.png"});
}

TEST(Plot, SvgIsWrittenWholeAndNoCurvesStillDrawsAxes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.svg");
    write_plot(path, {});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
    const QImage image = render_plot({});
    EXPECT_EQ(image.pixel(plot_area().topLeft()), qRgb(0, 0, 0));  // the frame
}

}  // namespace
}  // namespace vannoque::spectra
