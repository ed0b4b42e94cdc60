// The PSA picture: its size, every curve pixel inside the axes (the legend's samples stand right
// of them), the palette, and the median and percentiles of a suite of many records.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <set>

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

TEST(Plot, TwentyColoursBeforeOneRepeats) {
    std::set<QRgb> seen;
    for (int i = 0; i < kPalette; ++i) seen.insert(curve_colour(i).rgb());
    EXPECT_EQ(seen.size(), std::size_t(kPalette));
    EXPECT_EQ(curve_colour(kPalette), curve_colour(0));
}

TEST(Plot, QuantilesInterpolateBetweenSortedValues) {
    struct Case {
        std::vector<double> values;
        double p, want;
    } const cases[] = {
        {{3, 1, 2}, 0.5, 2},              // the middle one
        {{4, 1, 3, 2}, 0.5, 2.5},         // halfway between the middle two
        {{1, 2, 3, 4, 5, 6}, 0.16, 1.8},  // h = 5·0.16 = 0.8: 1 + 0.8·(2 − 1)
        {{1, 2, 3, 4, 5, 6}, 0.84, 5.2},  // h = 4.2: 5 + 0.2·(6 − 5)
        {{7}, 0.84, 7},
        {{2, 9}, 0, 2},
        {{2, 9}, 1, 9},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.values;
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(quantile(v, c.p), c.want, 1e-12);
    }
}

// Eleven flat spectra 0.1, 0.2 … 1.1 g of one damping ratio: the median 0.6 g and the
// percentiles 0.26 g and 0.94 g (h = 10·0.16 = 1.6: 0.2 + 0.6·0.1; h = 8.4: 0.9 + 0.4·0.1) are
// drawn in the damping ratio's own colour over the records, which are drawn faint.
TEST(Plot, ManyRecordsShowTheirMedianAndPercentilesOverFaintCurves) {
    std::vector<Curve> curves;
    for (int k = 1; k <= 11; ++k) {
        Curve c{QStringLiteral("r%1, ξ = 5 %").arg(k), "ξ = 5 %", {}, {}, k - 1, 0};
        for (int i = 0; i <= 20; ++i) {
            c.period.push_back(0.1 * std::pow(100.0, i / 20.0));
            c.psa.push_back(0.1 * k);
        }
        curves.push_back(c);
    }
    const QImage image = render_plot(curves, "title");
    const QRect area = plot_area();
    // The axes span the decades 0.1 … 10 s and 0.1 … 10 g.
    const auto y_of = [&](double a) {
        return int(std::lround(area.bottom() - (std::log10(a) + 1) / 2 * area.height()));
    };
    const QColor colour = curve_colour(0);
    const auto exact_along = [&](double a) {  // pixels of the full colour along the line
        int hits = 0;
        for (int x = area.left() + 5; x < area.right() - 5; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y_of(a) + dy) == colour) {
                    ++hits;
                    break;
                }
        return hits;
    };
    const int width = area.width() - 10;
    EXPECT_GT(exact_along(0.6), width * 9 / 10);  // the median, solid
    EXPECT_GT(exact_along(0.26), width / 3);      // the percentiles, dashed
    EXPECT_GT(exact_along(0.94), width / 3);
    EXPECT_EQ(exact_along(0.3), 0);  // a record's own curve, faint: never the full colour
    EXPECT_EQ(exact_along(1.1), 0);
    // ... but drawn: a tint of it.
    const QColor faint = image.pixelColor(area.center().x(), y_of(1.1));
    EXPECT_NE(faint, QColor(Qt::white));
    EXPECT_GT(faint.blue(), faint.red());
}

}  // namespace
}  // namespace vannoque::spectra
