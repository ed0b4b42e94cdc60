// The --plot file: its size, every curve pixel inside the axes (or in the legend's samples), SVG
// written whole, and the panels stacked. The plot itself is tested with charts.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "pairs.h"
#include "plot.h"

namespace vannoque::spectra {
namespace {

// A curve's colour, not the black, grey and white of the frame, grid and text.
bool saturated(QRgb p) {
    return QColor(p).hsvSaturation() > 100 && QColor(p).value() > 60;
}

// A pair's legend line: the names joined where they differ, in whole runs of letters or digits.
TEST(Plot, PairLabelJoinsTheNamesWhereTheyDiffer) {
    struct Case {
        const char *first, *second, *label;
    } const cases[] = {
        {"RSN753_LOMAP_CLS000.AT2", "RSN753_LOMAP_CLS090.AT2", "RSN753_LOMAP_CLS000+090.AT2"},
        {"X_HNE.txt", "X_HNN.txt", "X_HNE+HNN.txt"},
        {"st_N.AT2", "st_E.AT2", "st_N+E.AT2"},
        {"a.txt", "ab.txt", "a+ab.txt"},
        {"north.txt", "east.dat", "north.txt+east.dat"},
        {"q.txt", "q.txt", "q.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pair_label(c.first, c.second), c.label);
    }
}

TEST(Plot, TwoRecordsAsPngInsideTheAxes) {
    std::vector<Curve> curves;
    for (int r = 0; r < 2; ++r) {
        Curve c{QStringLiteral("record %1, ξ = 5 %").arg(r), "ξ = 5 %", {}, {}, r, 0};
        for (int i = 0; i < 100; ++i) {
            const double T = 0.01 * std::pow(1000.0, i / 99.0);
            c.period.push_back(T);
            c.psa.push_back((r + 1) * 0.3 / (1 + T * T));
        }
        curves.push_back(c);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("spectra.png");
    const SpectrumPlot plot = records_plot(curves, QStringLiteral("title"));
    write_plot(path, {plot});
    const QImage image(path);
    ASSERT_EQ(image.size(), kPlotSize);

    const SpectrumLayout layout = spectrum_plot_layout(plot, kPlotSize);
    ASSERT_FALSE(layout.legend.isEmpty());
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (saturated(image.pixel(x, y)) && !layout.legend.contains(x, y)) {
                ++inside;
                ASSERT_TRUE(layout.frame.contains(x, y)) << x << "," << y;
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
    const QImage image = render_spectrum_plot({}, kPlotSize);
    const QRect frame = spectrum_plot_layout({}, kPlotSize).frame;
    EXPECT_EQ(image.pixel(frame.topLeft()), qRgb(0, 0, 0));  // the frame
}

// Two panels one under the other, each the plot drawn alone.
TEST(Plot, PanelsAreStacked) {
    SpectrumPlot first, second;
    first.series = {{QStringLiteral("a"), {0.1, 1}, {1, 2}, SeriesRole::Record, 0, 0}};
    second.series = {{QStringLiteral("b"), {1, 10}, {5, 50}, SeriesRole::Record, 2, 0}};
    second.x_kind = XKind::Frequency;
    QTemporaryDir dir;
    const QString path = dir.filePath("both.png");
    write_plot(path, {first, second});
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(kPlotSize.width(), 2 * kPlotSize.height()));
    EXPECT_EQ(image.copy(QRect(QPoint(0, 0), kPlotSize)), render_spectrum_plot(first, kPlotSize));
    EXPECT_EQ(image.copy(QRect(QPoint(0, kPlotSize.height()), kPlotSize)),
              render_spectrum_plot(second, kPlotSize));
}

}  // namespace
}  // namespace vannoque::spectra
