#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "chart.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

// A raster as the window creates it, at the size of Image1 (or Image4), holding old content.
QImage canvas(int w = 535, int h = 143) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return image;
}

int count(const QImage& image, QRgb colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// Pixels of text: dark, whether anti-aliased or not.
int dark(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

ChartOptions time_options() {
    ChartOptions o;
    o.x_title = "t (s)";
    o.y_title = "u (mm)";
    o.zero_line = true;
    return o;
}

ChartOptions spectrum_options(bool log = false) {
    ChartOptions o;
    o.x_title = "T (s)";
    o.y_title = "SA (g)";
    o.log_periods = log;
    return o;
}

// The frames as the renderer leaves them before any scale: black outlines along the image's
// edges and along the plot frame's columns 56 and W − 14 and rows 8 and H − 19, white elsewhere,
// whatever the image showed before.
void expect_frames_only(const QImage& image) {
    const int W = image.width(), H = image.height();
    const int L = 56, R = W - 14, T = 8, B = H - 19;
    ASSERT_EQ(plot_frame(image.size()), QRect(QPoint(L, T), QPoint(R, B)));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool outer = x == 0 || x == W - 1 || y == 0 || y == H - 1;
            const bool inner_v = (x == L || x == R) && y >= T && y <= B;
            const bool inner_h = (y == T || y == B) && x >= L && x <= R;
            ASSERT_EQ(image.pixel(x, y), outer || inner_v || inner_h ? kBlack : kWhite)
                << "pixel " << x << "," << y;
        }
    }
}

TEST(Chart, AFlatSeriesLeavesTheFramesAndNoCurve) {
    for (const int n : {4, 0}) {  // flat values, and D = 0
        SCOPED_TRACE(n);
        QImage image = canvas();
        const std::vector<double> flat(5, 7.5);
        EXPECT_EQ(thrown_message([&] { draw_time_history(image, flat, n, 0.01, time_options()); }),
                  "Floating point division by zero");
        expect_frames_only(image);
    }
    QImage image = canvas(535, 219);
    EXPECT_EQ(thrown_message([&] {
                  draw_spectrum(image, std::vector<double>{0.5}, std::vector<double>{2.5},
                                spectrum_options());
              }),
              "Floating point division by zero");
    expect_frames_only(image);
}

// −3 … −1: the minimum lies on the frame's bottom row, the maximum on its top row, the first row
// on its left column and row n on its right column.
TEST(Chart, TheExtremesAndEndsLieOnTheFrame) {
    QImage image = canvas();
    const double peak =
        draw_time_history(image, std::vector<double>{-3, -2, -1}, 2, 0.01, time_options());
    EXPECT_EQ(peak, 3.0);
    EXPECT_EQ(image.pixel(56, 124), kRed);
    EXPECT_EQ(image.pixel(521, 8), kRed);
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(534, 142), kBlack);
}

TEST(Chart, OnlyEvenRowsAreDrawnAndAnOddCountStopsShort) {
    // Rows 1 and 3 reach far beyond the drawn values: they set the scale but are not drawn.
    QImage image = canvas();
    const double peak =
        draw_time_history(image, std::vector<double>{0, 60, 10, -100}, 3, 0.01, time_options());
    EXPECT_EQ(peak, 100.0);
    // sx = 465 / 3 = 155, sy = 116 / 160 = 0.725: row 0 at (56, 124 − 72.5), row 2 at
    // (366, 124 − 79.75).
    const ChartScale scale{155, 0.725, -100, 56, 124};
    EXPECT_EQ(chart_point(0, 0, scale), QPoint(56, 52));  // 51.5 → 52
    EXPECT_EQ(chart_point(2, 10, scale), QPoint(366, 44));
    EXPECT_EQ(image.pixel(56, 52), kRed);
    EXPECT_EQ(image.pixel(366, 44), kRed);
    EXPECT_EQ(count(image, kRed, QRect(QPoint(367, 0), QPoint(534, 142))), 0);
    // Rows 1 and 3 would lie on the top and bottom rows: no red there.
    EXPECT_EQ(count(image, kRed, QRect(QPoint(57, 8), QPoint(520, 8))), 0);
    EXPECT_EQ(count(image, kRed, QRect(QPoint(57, 124), QPoint(520, 124))), 0);
}

TEST(Chart, PointsRoundHalvesToEven) {
    struct Case {
        long double k;
        double sx;
        int want_x;
    } const cases[] = {
        {2, 495.0 / 2000, 20},  // 20.495: just below the half
        {1, 0.5, 20},           // 20.5 → 20
        {3, 0.5, 22},           // 21.5 → 22
        {2, 0.5, 21},          {990, 0.5, 515},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_x);
        EXPECT_EQ(chart_point(c.k, 0, ChartScale{c.sx, 1, 0, 20, 199}).x(), c.want_x);
    }
    // y = bottom − (v − min)·sy with bottom 199, sy = 0.5: 1 → 198.5 → 198, 3 → 197.5 → 198.
    EXPECT_EQ(chart_point(0, 1, ChartScale{1, 0.5, 0, 20, 199}).y(), 198);
    EXPECT_EQ(chart_point(0, 3, ChartScale{1, 0.5, 0, 20, 199}).y(), 198);
}

TEST(Chart, SpectrumDrawsEveryPoint) {
    QImage image = canvas(535, 219);
    const double peak = draw_spectrum(image, std::vector<double>{0.1, 0.2},
                                      std::vector<double>{0.2, -0.4}, spectrum_options());
    EXPECT_EQ(peak, 0.4);
    EXPECT_EQ(image.pixel(56, 8), kRed);     // 0.2, the maximum, at position 0
    EXPECT_EQ(image.pixel(521, 200), kRed);  // −0.4 at position D
}

// Every red pixel lies inside the plot frame, its outline included, or one pixel beyond it: Qt
// may end a steep segment a pixel past its end point.
void expect_curve_inside_the_frame(const QImage& image) {
    const QRect plot = plot_frame(image.size()).adjusted(-1, -1, 1, 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!plot.contains(x, y)) ASSERT_NE(image.pixel(x, y), kRed) << x << "," << y;
}

// sy = 116 / (max − min) must be a finite double: 0 and the smallest subnormal 4.9e-324 give
// about 2e325 px per unit, beyond the double range, so the chart stops after its frames. Ranges
// that do scale, from 1e-300 up to nearly the whole double range, keep the curve in the frame,
// with tick labels.
TEST(Chart, ARangeTooSmallToScaleIsAnOverflowAndTheCurveStaysInItsFrame) {
    struct Case {
        const char* name;
        std::vector<double> values;
        const char* message;
    } const cases[] = {
        {"0 and the smallest subnormal", {0, 4.9e-324, 0, 4.9e-324, 0}, "Floating point overflow"},
        {"a subnormal range away from 0",
         {1e-310, 1e-310 + 4.9e-324, 1e-310},
         "Floating point overflow"},
        {"0 and 1e-300", {0, 1e-300, 0, -1e-300, 1e-300}, "<no error>"},
        {"almost the whole double range", {-1.7e308, 1.7e308, 0, 1.7e308, -1.7e308}, "<no error>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = canvas();
        const int n = static_cast<int>(c.values.size()) - 1;
        EXPECT_EQ(
            thrown_message([&] { draw_time_history(image, c.values, n, 0.01, time_options()); }),
            c.message);
        std::vector<double> periods;
        for (int i = 0; i <= n; ++i) periods.push_back(0.1 * (i + 1));
        QImage spectrum = canvas(535, 219);
        EXPECT_EQ(
            thrown_message([&] { draw_spectrum(spectrum, periods, c.values, spectrum_options()); }),
            c.message);
        if (std::string(c.message) == "<no error>") {
            expect_curve_inside_the_frame(image);
            expect_curve_inside_the_frame(spectrum);
            EXPECT_GT(count(image, kRed), 100);
            EXPECT_GT(dark(image, QRect(20, 8, 30, 116)), 20);  // value labels
        } else {
            expect_frames_only(image);
            expect_frames_only(spectrum);
        }
    }
}

// What the callers promise: a count of at least 0, a series holding every index scanned, spans
// of one length, an image with room inside its margins. A broken promise draws nothing.
TEST(Chart, BrokenPreconditionsAreRefusedBeforeAnythingIsDrawn) {
    const std::vector<double> three{1, 2, 3}, two{0.1, 0.2};
    const ChartOptions t = time_options(), s = spectrum_options();
    struct Case {
        const char* name;
        std::function<void(QImage&)> draw;
        int w, h;
        bool refused;
    } const cases[] = {
        {"rows 0 … 2 of 3", [&](QImage& i) { draw_time_history(i, three, 2, 1, t); }, 535, 143,
         false},
        {"rows 0 … 3 of 3", [&](QImage& i) { draw_time_history(i, three, 3, 1, t); }, 535, 143,
         true},
        {"n = -1", [&](QImage& i) { draw_time_history(i, three, -1, 1, t); }, 535, 143, true},
        {"2 periods, 2 values",
         [&](QImage& i) {
             draw_spectrum(i, two, {three.data(), 2}, s);
         },
         535, 219, false},
        {"2 periods, 3 values", [&](QImage& i) { draw_spectrum(i, two, three, s); }, 535, 219,
         true},
        {"no point", [&](QImage& i) { draw_spectrum(i, {}, {}, s); }, 535, 219, true},
        {"an image 27 px high", [&](QImage& i) { draw_time_history(i, three, 2, 1, t); }, 535, 27,
         true},
        {"an image 70 px wide", [&](QImage& i) { draw_time_history(i, three, 2, 1, t); }, 70, 143,
         true},
        {"an image 71 px wide", [&](QImage& i) { draw_time_history(i, three, 2, 1, t); }, 71, 143,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = canvas(c.w, c.h);
        const QImage before = image;
        bool threw = false;
        try {
            c.draw(image);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.refused);
        if (c.refused) EXPECT_EQ(image, before);
    }
}

TEST(Chart, ASecondChartReplacesTheFirst) {
    const std::vector<double> a{0, 5, -3, 8, 2, 1, 4}, b{1, -1, 2, -2, 3, 0, 0};
    QImage reused = canvas(), fresh = canvas();
    draw_time_history(reused, a, 6, 0.5, time_options());
    draw_time_history(reused, b, 6, 0.5, time_options());
    draw_time_history(fresh, b, 6, 0.5, time_options());
    EXPECT_EQ(reused, fresh);
    EXPECT_GT(count(fresh, kRed), 400);  // a curve across the plot
}

// The axes of a time history over t = 0 … 10 s (n = 1000, dt = 0.01) and values −2.5 … 1.5:
// ticks, grid lines and labels where the tick steps put them, the zero line on row 0's pixel.
TEST(Chart, ATimeHistoryHasAxesGridAndZeroLine) {
    std::vector<double> column(1001);
    // A step from 1.5 to −2.5 half-way: the curve runs along the frame's top and bottom rows.
    for (int k = 0; k <= 1000; ++k) column[k] = k < 500 ? 1.5 : -2.5;
    QImage image = canvas();
    draw_time_history(image, column, 1000, 0.01, time_options());
    const ChartScale scale{465.0 / 1000, 116.0 / 4, -2.5, 56, 124};

    // Every second of the time axis is a whole-second tick: 56 + t·46.5.
    int gridded = 0;
    for (int t = 1; t < 10; ++t) {
        const int x = static_cast<int>(std::nearbyint(56 + t * 46.5));
        SCOPED_TRACE(t);
        EXPECT_EQ(image.pixel(x, 125), kBlack);  // tick mark below the frame
        EXPECT_EQ(image.pixel(x, 127), kBlack);
        gridded += image.pixel(x, 10) == kGridColour;
    }
    // A step finer than 1 s or coarser than 2 s would miss these; whole seconds carry grid lines
    // at every tick or every second one.
    EXPECT_GE(gridded, 4);
    // The zero line on row 124 − 2.5·29 = 51.5 → 52, where no curve crosses.
    EXPECT_EQ(chart_point(0, 0, scale).y(), 52);
    EXPECT_EQ(image.pixel(60, 52), kZeroLineColour);
    // Labels: a "0" under the left end, the value labels left of the frame, both titles.
    EXPECT_GT(dark(image, QRect(50, 128, 12, 12)), 3);
    EXPECT_GT(dark(image, QRect(20, 45, 32, 14)), 3);   // "0" beside the zero line
    EXPECT_GT(dark(image, QRect(2, 30, 12, 80)), 10);   // the turned "u (mm)"
    EXPECT_GT(dark(image, QRect(10, 127, 34, 13)), 8);  // "t (s)" in the corner
    // Nothing of the curve outside the frame, nothing of the axes inside it but grid and zero.
    expect_curve_inside_the_frame(image);
    const QRect inside = plot_frame(image.size()).adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            ASSERT_TRUE(c == kWhite || c == kRed || c == kGridColour || c == kZeroLineColour)
                << x << "," << y;
        }
}

// A dt that gives the time axis no length labels it by row; the picture of the curve is the same.
TEST(Chart, ATimeAxisWithoutLengthCountsRows) {
    const std::vector<double> column{0, 3, -1, 2, 5, -4, 1};
    QImage timed = canvas(), untimed = canvas();
    draw_time_history(timed, column, 6, 0.5, time_options());
    draw_time_history(untimed, column, 6, 0, time_options());
    EXPECT_EQ(count(timed, kRed), count(untimed, kRed));
    for (int y = 0; y < 143; ++y)
        for (int x = 0; x < 535; ++x)
            ASSERT_EQ(timed.pixel(x, y) == kRed, untimed.pixel(x, y) == kRed) << x << "," << y;
}

// Log periods 0.01 … 10 s: period T at 56 + log(T/0.01)/log(1000)·465, decades 155 px apart.
TEST(Chart, ALogPeriodAxisPlacesPeriodsByTheirLogarithm) {
    std::vector<double> periods, values;
    for (int i = 0; i <= 30; ++i) {
        periods.push_back(0.01 * std::pow(10.0, i / 10.0));
        values.push_back(i % 2 ? 1.0 : 2.0);
    }
    periods.back() = 10;
    QImage image = canvas(535, 219);
    draw_spectrum(image, periods, values, spectrum_options(true));
    const QRect plot = plot_frame(image.size());
    for (const auto& [T, x] : {std::pair{0.1, 211}, std::pair{1.0, 366}}) {
        SCOPED_TRACE(T);
        EXPECT_NEAR(static_cast<double>(log_period_x(T, 0.01, 10, plot)), x, 1e-9);
        EXPECT_EQ(image.pixel(x, 201), kBlack);  // a labelled tick
        EXPECT_EQ(image.pixel(x, 203), kBlack);
        EXPECT_EQ(image.pixel(x, 30), kGridColour);
        EXPECT_GT(dark(image, QRect(x - 8, 204, 16, 12)), 3);  // its label
    }
    // Minor ticks at 3 … 9 × 10^k: 0.3 s lies at 56 + log10(30)/3·465 = 284.95.
    EXPECT_EQ(image.pixel(285, 30), kGridColour);
    // Points 10 and 20 (0.1 s and 1 s, value 2) on the top row at the decades' columns.
    EXPECT_EQ(image.pixel(211, 8), kRed);
    EXPECT_EQ(image.pixel(366, 8), kRed);
    expect_curve_inside_the_frame(image);

    // The same spectrum on a linear axis puts point 10 at 56 + 10·465/30 = 211 too, but 0.1 s
    // of a 0.01 … 10 s axis there: the pictures differ.
    QImage linear = canvas(535, 219);
    draw_spectrum(linear, periods, values, spectrum_options(false));
    EXPECT_NE(linear, image);
}

// A stale chart: the curve grey, the note in the plot's top right corner. Greying a chart drawn
// red gives the very picture drawn stale from the start.
TEST(Chart, AStaleChartIsGreyWithItsNote) {
    std::vector<double> column(401);
    for (int k = 0; k <= 400; ++k) column[k] = std::sin(k * 0.05) * 100;
    ChartOptions stale = time_options();
    stale.stale = true;
    stale.note = "quake.AT2, before the import of next.AT2";
    QImage grey = canvas(), marked = canvas();
    draw_time_history(grey, column, 400, 0.01, stale);
    draw_time_history(marked, column, 400, 0.01, time_options());
    ASSERT_GT(count(marked, kRed), 400);
    mark_stale(marked, stale.note);
    EXPECT_EQ(count(grey, kRed), 0);
    EXPECT_GT(count(grey, kStaleCurveColour), 400);
    EXPECT_GT(dark(grey, QRect(300, 10, 218, 14)), 20);  // the note's text
    EXPECT_EQ(marked, grey);
}

// The polyline reduced to first, lowest, highest and last point a column draws exactly the
// pixels QPainter draws through every point: curves of many points a column (noise, spikes,
// steps, a ramp) and of fewer points than columns, on a small image.
TEST(Chart, TheReducedPolylineDrawsEveryPointsPixels) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    struct Case {
        const char* name;
        int points;
        std::function<double(int)> value;
    } const cases[] = {
        {"noise, 40 a column", 2000, [&](int) { return uniform(random); }},
        {"lone spikes", 3000,
         [&](int i) { return i % 97 == 0 ? 5.0 : (i % 89 == 0 ? -4.0 : 0.01 * uniform(random)); }},
        {"steps", 1500, [&](int i) { return (i / 37) % 2 ? 1.0 : -1.0; }},
        {"a ramp", 777, [&](int i) { return i * 0.001; }},
        {"a slow sine", 5000, [&](int i) { return std::sin(i * 0.003); }},
        {"fewer points than columns", 17, [&](int) { return uniform(random); }},
        {"flat at both ends", 2000,
         [&](int i) { return i < 90 || i > 1910 ? 0.25 : uniform(random); }},
        {"a flat start, a rising end", 1000, [&](int i) { return i < 300 ? 0.0 : i * 0.01; }},
        {"two points", 2, [&](int i) { return i; }},
    };
    for (int round = 0; round < 20; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(round);
            std::vector<double> v(c.points);
            for (int i = 0; i < c.points; ++i) v[i] = c.value(i);
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            ChartScale scale;
            scale.left = 3;
            scale.bottom = 36;
            scale.sx = 50.0 / (c.points - 1);
            scale.sy = 33.0 / (*hi - *lo);
            scale.min = *lo;

            QImage every(57, 40, QImage::Format_RGB32), reduced = every;
            every.fill(kWhite);
            reduced.fill(kWhite);
            QPolygon all;
            for (int i = 0; i < c.points; ++i) all << chart_point(i, v[i], scale);
            {
                QPainter p(&every);
                p.setPen(QPen(QColor(255, 0, 0), 1));
                p.drawPolyline(all);
            }
            {
                QPainter p(&reduced);
                p.setPen(QPen(QColor(255, 0, 0), 1));
                ReducedPolyline curve(p, scale);
                for (int i = 0; i < c.points; ++i) curve.add(all[i].x(), v[i]);
                curve.finish();
            }
            EXPECT_GT(count(every, kRed), 40);
            EXPECT_EQ(reduced, every);
        }
}

// The renderer's curve is that of every drawn point, whatever the rows a column: its picture
// equals the same chart drawn grey with every point's red curve drawn over it, so no pixel of
// one curve is missing from the other.
TEST(Chart, TheRendererDrawsTheCurveOfEveryPoint) {
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0, 300);
    struct Case {
        const char* name;
        int n;
        std::function<double(int)> value;
    } const cases[] = {
        {"noise, 20000 steps", 20000, [&](int) { return normal(random); }},
        {"noise, 1001 steps", 1001, [&](int) { return normal(random); }},
        {"flat ends, 30000 steps", 30000,
         [&](int k) { return k < 4000 || k > 26000 ? 0.0 : normal(random); }},
        {"a sine, 200 steps", 200, [&](int k) { return std::sin(k * 0.1); }},
        {"spikes, 99999 steps", 99999,
         [&](int k) { return k % 4444 == 0 ? 5.0 : (k % 3 ? 0.1 : -0.1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> column(static_cast<std::size_t>(c.n) + 1);
        for (int k = 0; k <= c.n; ++k) column[k] = c.value(k);
        QImage image = canvas(), over = canvas();
        draw_time_history(image, column, c.n, 0.005, time_options());
        ChartOptions grey = time_options();
        grey.stale = true;
        draw_time_history(over, column, c.n, 0.005, grey);

        const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
        const ChartScale scale{465.0 / c.n, 116.0 / (*hi - *lo), *lo, 56, 124};
        QPolygon all;
        for (int k = 0; k <= c.n; k += 2) all << chart_point(k, column[k], scale);
        QPainter p(&over);
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawPolyline(all);
        p.end();
        EXPECT_GT(count(image, kRed), 400);
        EXPECT_EQ(over, image);
    }
}

// Drawing allocates the same whatever the history's length: 2 000 steps and 2 000 000 make as
// many allocations, none of them larger than a few pages (the curve's 80 MB column is only read).
TEST(Chart, DrawingAllocatesNothingThatGrowsWithTheRecord) {
    if (!testing::allocation_probe_available()) GTEST_SKIP() << "a sanitizer counts allocations";
    const auto history = [](int n) {
        std::vector<double> column(static_cast<std::size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) column[k] = std::sin(k * 0.37) * std::exp(-3.0 * k / n);
        return column;
    };
    const auto short_history = history(2000), long_history = history(2000000);
    QImage image = canvas();
    const auto draw = [&](const std::vector<double>& column) {
        return testing::count_allocations([&] {
            draw_time_history(image, column, static_cast<int>(column.size()) - 1, 0.005,
                              time_options());
        });
    };
    draw(short_history);  // fonts and glyphs cached
    draw(long_history);
    const auto small = draw(short_history), large = draw(long_history);
    EXPECT_GT(small.calls, 0);  // the probe sees the painter's allocations
    EXPECT_EQ(large.calls, small.calls);
    EXPECT_LT(large.largest, 64u * 1024);
}

// Tick steps: the smallest 1, 2, 5 × 10^k that gives at most max_ticks ticks inside the range.
TEST(Ticks, LinearStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        const char* name;
        double lo, hi;
        int max;
        int mantissa, exponent;  // the step
        std::int64_t first;
        int count;
    } const cases[] = {
        {"0 … 1e-6", 0, 1e-6, 6, 2, -7, 0, 6},           // 0, 2e-7 … 1e-6
        {"0 … 1e-6, 5 ticks", 0, 1e-6, 5, 5, -7, 0, 3},  // 0, 5e-7, 1e-6
        {"3e-6 … 7.2e-6", 3e-6, 7.2e-6, 5, 1, -6, 3, 5},
        {"0 … 1", 0, 1, 6, 2, -1, 0, 6},
        {"0 … 40 s", 0, 40, 10, 5, 0, 0, 9},
        {"0 … 40 s, 21 ticks", 0, 40, 21, 2, 0, 0, 21},
        {"0 … 40 s, 20 ticks", 0, 40, 20, 5, 0, 0, 9},
        {"0.05 … 6 s", 0.05, 6, 12, 5, -1, 1, 12},  // 0.5 … 6.0
        {"0 … 1e7", 0, 1e7, 6, 2, 6, 0, 6},
        {"-1.2e7 … 1e7", -1.2e7, 1e7, 6, 5, 6, -2, 5},   // −1e7 … 1e7
        {"negative: -3 … -1", -3, -1, 5, 5, -1, -6, 5},  // −3, −2.5 … −1
        {"negative: -2940 … 2940", -2940, 2940, 7, 1, 3, -2, 5},
        {"swapped ends", 1, 0, 6, 2, -1, 0, 6},
        {"a single value 7.5", 7.5, 7.5, 5, 5, -1, 13, 5},        // 6.5 … 8.5: 6.5, 7 … 8.5
        {"a single value 0", 0, 0, 5, 5, -1, -2, 5},              // −1 … 1: −1, −0.5 … 1
        {"a single value -0.03", -0.03, -0.03, 5, 5, -3, -8, 5},  // −0.04 … −0.02
        {"the whole double range", -1.7e308, 1.7e308, 5, 1, 308, -1, 3},
        {"no finite step gives 2 ticks", -1.7e308, 1.7e308, 2, 1, 0, 0, 0},
        {"an infinite end", 0, HUGE_VAL, 5, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearTicks t = linear_ticks(c.lo, c.hi, c.max);
        EXPECT_EQ(t.mantissa, c.mantissa);
        EXPECT_EQ(t.exponent, c.exponent);
        EXPECT_EQ(t.first, c.first);
        EXPECT_EQ(t.count, c.count);
    }
    // Values formed from the decimal step: 0.1·3 reads 0.3, not 0.30000000000000004.
    const LinearTicks tenths = linear_ticks(0, 1, 11);
    EXPECT_EQ(tenths.step(), 0.1);
    EXPECT_EQ(tenths.value(3), 0.3);
}

TEST(Ticks, ALogAxisOverThreeDecades) {
    // 0.01 … 10 s: the labels at 1, 2 and 5 of each decade when ten labels are allowed, at the
    // decades alone when four are; minor ticks at every other whole multiple.
    const auto values = [](const std::vector<Tick>& ticks, bool labelled) {
        std::vector<double> v;
        for (const Tick& t : ticks)
            if (t.labelled == labelled) v.push_back(t.value);
        return v;
    };
    const auto expect_values = [](const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
    };
    const auto fine = log_ticks(0.01, 10, 10);
    expect_values(values(fine, true), {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10});
    EXPECT_EQ(values(fine, false).size(), 18u);  // 3, 4, 6, 7, 8, 9 in each of three decades
    expect_values(values(fine, false).size() == 18
                      ? std::vector<double>{values(fine, false)[0], values(fine, false)[17]}
                      : std::vector<double>{},
                  {0.03, 9});

    const auto decades = log_ticks(0.01, 10, 4);
    expect_values(values(decades, true), {0.01, 0.1, 1, 10});
    EXPECT_EQ(decades.size(), 28u);

    // 1e-3 … 1e3 with three labels: every second decade.
    expect_values(values(log_ticks(1e-3, 1e3, 3), true), {1e-2, 1, 1e2});

    // Within one decade, 0.12 … 0.18 holds no 1, 2 or 5: the linear ticks, all labelled.
    const auto narrow = log_ticks(0.12, 0.18, 4);
    EXPECT_TRUE(values(narrow, false).empty());
    expect_values(values(narrow, true), {0.12, 0.14, 0.16, 0.18});

    // No logarithm for a range that does not rise above 0.
    EXPECT_TRUE(log_ticks(0, 10, 5).empty());
    EXPECT_TRUE(log_ticks(10, 10, 5).empty());
}

// The picture a chart is saved as: the chart unchanged below a band holding its title and
// source, each line in dark text, the first in bold.
TEST(Chart, ATitledChartKeepsTheChartBelowItsTitle) {
    QImage chart = canvas();
    draw_time_history(chart, std::vector<double>{0, 1, -1, 2, 0}, 4, 0.1, time_options());
    const QImage titled = titled_chart(chart, {"位移结果 — relative displacement", "quake.AT2"});
    const int band = titled.height() - chart.height();
    ASSERT_GE(band, 30);
    EXPECT_EQ(titled.width(), chart.width());
    EXPECT_EQ(titled.copy(0, band, chart.width(), chart.height()), chart);
    const int line = band / 2;
    EXPECT_GT(dark(titled, QRect(6, 2, 200, line - 2)), 80);    // the title
    EXPECT_GT(dark(titled, QRect(6, line, 80, line - 2)), 20);  // the record
    EXPECT_EQ(dark(titled, QRect(300, 0, 235, band)), 0);       // short lines end early
}

}  // namespace
}  // namespace vannoque
