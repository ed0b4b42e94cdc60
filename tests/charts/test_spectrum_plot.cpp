// The spectrum plot: the legend placed off the curves (checked against the picture drawn without
// a legend), the axes of a Fourier plot worked from their decades by hand, a stale plot in
// greys, the palette, and the median and percentiles over many records.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <set>
#include <vector>

#include "records_plot.h"
#include "spectrum_plot.h"
#include "suite_plot.h"

namespace vannoque {
namespace {

// A curve's colour, not the black, grey and white of the frame, grid and text.
bool saturated(QRgb p) {
    return QColor(p).hsvSaturation() > 100 && QColor(p).value() > 60;
}

int saturated_in(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += saturated(image.pixel(x, y));
    return n;
}

// A straight line on log–log axes from (x0, y0) to (x1, y1), n points.
PlotSeries line(QString label, double x0, double y0, double x1, double y1, int colour,
                int n = 60) {
    PlotSeries s{std::move(label), {}, {}, SeriesRole::Record, colour, 0};
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        s.x.push_back(x0 * std::pow(x1 / x0, t));
        s.y.push_back(y0 * std::pow(y1 / y0, t));
    }
    return s;
}

SpectrumPlot without_labels(SpectrumPlot plot) {
    for (PlotSeries& s : plot.series) s.label.clear();
    return plot;
}

// The legend's box drawn is free of curves: in the same plot drawn with no legend (the frame
// is the same when the legend sits inside it), no curve pixel falls in that box. And the
// default corner, top right, would have covered one where the case says so.
TEST(SpectrumPlot, LegendGoesWhereItCoversNoCurve) {
    struct Case {
        const char* name;
        std::vector<PlotSeries> series;
        LegendPlace want;
    } const cases[] = {
        // From the bottom left corner to the top right one: top left is free.
        {"rising", {line("rising", 0.1, 0.1, 10, 10, 0)}, LegendPlace::TopLeft},
        // Falling from the top left to the bottom right: the default corner is free.
        {"falling", {line("falling", 0.1, 10, 10, 0.1, 0)}, LegendPlace::TopRight},
        // Rising, and a flat line along the top of the left half: bottom right.
        {"rising and high on the left",
         {line("rising", 0.1, 0.1, 10, 10, 0), line("flat", 0.1, 8, 1, 8, 2)},
         LegendPlace::BottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumPlot plot;
        plot.title = QStringLiteral("title");
        plot.x_title = QStringLiteral("T (s)");
        plot.y_title = QStringLiteral("PSA (g)");
        plot.series = c.series;
        const QSize size(900, 600);
        const SpectrumLayout layout = spectrum_plot_layout(plot, size);
        EXPECT_EQ(layout.place, c.want);
        EXPECT_EQ(layout.covered, 0);
        ASSERT_FALSE(layout.legend.isEmpty());
        ASSERT_TRUE(layout.frame.contains(layout.legend));
        const SpectrumPlot bare = without_labels(plot);
        ASSERT_EQ(spectrum_plot_layout(bare, size).frame, layout.frame);
        const QImage curves = render_spectrum_plot(bare, size);
        EXPECT_EQ(saturated_in(curves, layout.legend), 0);
        // The legend is drawn there: its samples in the curves' colours.
        EXPECT_GT(saturated_in(render_spectrum_plot(plot, size), layout.legend), 0);
        // The default corner, top right, mirrors the legend's box across the frame.
        const QRect& fr = layout.frame;
        const QRect& box = layout.legend;
        QRect top_right = box;
        if (c.want == LegendPlace::TopLeft)
            top_right.moveLeft(fr.left() + fr.right() - box.right());
        if (c.want == LegendPlace::BottomRight)
            top_right.moveTop(fr.top() + fr.bottom() - box.bottom());
        if (c.want != LegendPlace::TopRight) EXPECT_GT(saturated_in(curves, top_right), 0);
    }
}

// Both diagonals pass through every corner: in a wide picture the legend goes right of the
// frame, and no curve is drawn there.
TEST(SpectrumPlot, LegendGoesOutsideWhenEveryCornerHoldsACurve) {
    SpectrumPlot plot;
    plot.series = {line("up", 0.1, 0.1, 10, 10, 0), line("down", 0.1, 10, 10, 0.1, 2)};
    const SpectrumLayout layout = spectrum_plot_layout(plot, kPlotSize);
    EXPECT_EQ(layout.place, LegendPlace::Outside);
    EXPECT_GT(layout.legend.left(), layout.frame.right());
    const QImage curves = render_spectrum_plot(without_labels(plot), kPlotSize);
    const QImage drawn = render_spectrum_plot(plot, kPlotSize);
    // Right of the frame only the legend's samples are in colour.
    const QRect right(layout.frame.right() + 2, 0, kPlotSize.width(), kPlotSize.height());
    EXPECT_GT(saturated_in(drawn, layout.legend), 0);
    EXPECT_EQ(saturated_in(drawn, right) , saturated_in(drawn, layout.legend));
    EXPECT_GT(saturated_in(curves, layout.frame), 1000);
}

// A small chart with long record names: the whole list would be cut, so the records' lines
// are gathered into one and the short list sits in a free corner.
TEST(SpectrumPlot, ASmallChartGathersTheRecordsIntoOneLine) {
    SuiteFigure figure;
    for (int i = 0; i < 30; ++i) figure.period.push_back(0.05 * std::pow(80.0, i / 29.0));
    figure.target.assign(figure.period.size(), 0.02);
    figure.mean.assign(figure.period.size(), 0.022);
    figure.mean_label = "mean of 5 records";
    for (int r = 0; r < 5; ++r)
        figure.records.push_back({"a record with a long name, number " + std::to_string(r) + " × 1.5",
                                  std::vector<double>(figure.period.size(), 0.015 + 0.003 * r),
                                  r < 1 ? r : r + 1});
    const SpectrumPlot plot = suite_plot(figure);
    EXPECT_EQ(plot.records_label, QStringLiteral("5 scaled records"));
    const QSize small(360, 320);
    const SpectrumLayout layout = spectrum_plot_layout(plot, small);
    EXPECT_TRUE(layout.short_legend);
    EXPECT_EQ(layout.covered, 0);
    EXPECT_EQ(layout.place, LegendPlace::TopRight);
    // Large enough, the whole list fits.
    EXPECT_FALSE(spectrum_plot_layout(plot, kPlotSize).short_legend);
}

// FAS against frequency: 0.05 … 50 Hz and about 1.8 … 85 mm/s span the decades 0.01 … 100 Hz
// and 1 … 100 mm/s, so the smoothed curve, FAS = 10·√f, crosses 1 Hz halfway across the frame
// (2 of 4 decades) at 10 mm/s, halfway up (1 of 2 decades).
TEST(SpectrumPlot, FourierPlotAxes) {
    FourierCurve c{QStringLiteral("quake.AT2"), {}, {}, {}, {}, 0};
    for (int k = 1; k <= 1000; ++k) {
        const double f = 0.05 * k;
        c.frequency.push_back(f);
        c.smoothed_frequency.push_back(f);
        c.smoothed.push_back(10 * std::sqrt(f));
        c.amplitude.push_back(10 * std::sqrt(f) * (k % 2 ? 1.2 : 0.8));  // the raw one scatters
    }
    const SpectrumPlot plot = fourier_plot({c});
    EXPECT_EQ(plot.x_kind, XKind::Frequency);
    EXPECT_EQ(plot.x_title, QStringLiteral("Frequency f (Hz)"));
    EXPECT_EQ(plot.y_title, QStringLiteral("Fourier amplitude FAS (mm/s)"));
    const SpectrumLayout layout = spectrum_plot_layout(plot, kPlotSize);
    EXPECT_DOUBLE_EQ(layout.x_lo, 0.01);
    EXPECT_DOUBLE_EQ(layout.x_hi, 100);
    EXPECT_DOUBLE_EQ(layout.y_lo, 1);
    EXPECT_DOUBLE_EQ(layout.y_hi, 100);

    const QImage image = render_spectrum_plot(plot, kPlotSize);
    const QRect& fr = layout.frame;
    const int x = fr.left() + fr.width() / 2;
    const double want = fr.bottom() - 0.5 * fr.height();
    const QColor colour = curve_colour(0);
    int rows = 0;
    double sum = 0;
    for (int y = fr.top(); y <= fr.bottom(); ++y)
        if (image.pixelColor(x, y) == colour) {
            ++rows;
            sum += y;
        }
    ASSERT_GT(rows, 0);
    EXPECT_NEAR(sum / rows, want, 1.5);

    // The raw spectrum is drawn light under the smoothed one for a few records, left out for
    // many.
    const auto faint = [](const SpectrumPlot& p) {
        return std::count_if(p.series.begin(), p.series.end(),
                             [](const PlotSeries& s) { return s.role == SeriesRole::Faint; });
    };
    EXPECT_EQ(faint(plot), 1);
    EXPECT_EQ(faint(fourier_plot(std::vector<FourierCurve>(kFaintAbove + 1, c))), 0);
}

// A stale plot keeps its layout and draws everything in greys: no colour anywhere.
TEST(SpectrumPlot, AStalePlotIsGrey) {
    SuiteFigure figure;
    figure.title = "target, ξ = 5 %";
    for (int i = 0; i < 30; ++i) figure.period.push_back(0.05 * std::pow(80.0, i / 29.0));
    figure.target.assign(figure.period.size(), 0.5);
    figure.mean.assign(figure.period.size(), 0.6);
    figure.mean_label = "mean of 2 records";
    figure.records = {{"a × 1", std::vector<double>(30, 0.4), 0}, {"b × 2", std::vector<double>(30, 0.8), 2}};
    figure.shade = std::pair{0.2, 2.0};
    SpectrumPlot plot = suite_plot(figure);
    const QSize size(500, 400);
    EXPECT_GT(saturated_in(render_spectrum_plot(plot, size), QRect(QPoint(0, 0), size)), 500);
    plot.stale = true;
    plot.note = QStringLiteral("Not current: K changed");
    const QImage grey = render_spectrum_plot(plot, size);
    EXPECT_EQ(saturated_in(grey, grey.rect()), 0);
    int target = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) target += grey.pixel(x, y) == kStaleTarget;
    EXPECT_GT(target, 100);
}

TEST(SpectrumPlot, TwentyColoursBeforeOneRepeats) {
    std::set<QRgb> seen;
    for (int i = 0; i < kPalette; ++i) seen.insert(curve_colour(i).rgb());
    EXPECT_EQ(seen.size(), std::size_t(kPalette));
    EXPECT_EQ(curve_colour(kPalette), curve_colour(0));
    EXPECT_EQ(curve_colour(kBlackCurve), QColor(Qt::black));
}

TEST(SpectrumPlot, QuantilesInterpolateBetweenSortedValues) {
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
TEST(SpectrumPlot, ManyRecordsShowTheirMedianAndPercentilesOverFaintCurves) {
    std::vector<Curve> curves;
    for (int k = 1; k <= 11; ++k) {
        Curve c{QStringLiteral("r%1, ξ = 5 %").arg(k), "ξ = 5 %", {}, {}, k - 1, 0};
        for (int i = 0; i <= 20; ++i) {
            c.period.push_back(0.1 * std::pow(100.0, i / 20.0));
            c.psa.push_back(0.1 * k);
        }
        curves.push_back(c);
    }
    const SpectrumPlot plot = records_plot(curves, "title");
    const QImage image = render_spectrum_plot(plot, kPlotSize);
    const SpectrumLayout layout = spectrum_plot_layout(plot, kPlotSize);
    // The axes span the decades 0.1 … 10 s and 0.1 … 10 g.
    ASSERT_DOUBLE_EQ(layout.y_lo, 0.1);
    ASSERT_DOUBLE_EQ(layout.y_hi, 10);
    const QRect area = layout.frame;
    const auto y_of = [&](double a) {
        return int(std::lround(area.bottom() - (std::log10(a) + 1) / 2 * area.height()));
    };
    const QColor colour = curve_colour(0);
    const auto exact_along = [&](double a) {  // pixels of the full colour along the line
        int hits = 0;
        for (int x = area.left() + 5; x < area.right() - 5; ++x) {
            if (layout.legend.contains(x, y_of(a))) continue;
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y_of(a) + dy) == colour) {
                    ++hits;
                    break;
                }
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
}  // namespace vannoque
