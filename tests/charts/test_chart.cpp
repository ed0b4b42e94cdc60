#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

int count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// The frames as the renderer must leave them: black outlines on columns 0, W−1, 20, W−21 and
// rows 0, H−1, 20, H−21, white everywhere else, whatever the image showed before.
void expect_frames_only(const QImage& image) {
    const int W = image.width(), H = image.height();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool outer = x == 0 || x == W - 1 || y == 0 || y == H - 1;
            const bool inner = (x == 20 || x == W - 21) && y >= 20 && y <= H - 21;
            const bool inner_h = (y == 20 || y == H - 21) && x >= 20 && x <= W - 21;
            ASSERT_EQ(image.pixel(x, y), outer || inner || inner_h ? kBlack : kWhite)
                << "pixel " << x << "," << y;
        }
    }
}

TEST(Chart, AFlatSeriesLeavesTheFramesAndNoCurve) {
    for (const int n : {4, 0}) {  // flat values, and D = 0
        SCOPED_TRACE(n);
        QImage image = canvas();
        const std::vector<double> flat(5, 7.5);
        EXPECT_EQ(thrown_message([&] { draw_time_history(image, flat, n); }),
                  "Floating point division by zero");
        expect_frames_only(image);
    }
    QImage image = canvas(535, 219);
    EXPECT_EQ(thrown_message([&] {
                  draw_spectrum(image, std::vector<double>{0, 2.5}, 0);
              }),
              "Floating point division by zero");
    expect_frames_only(image);
}

// −3 … −1: the minimum lies on y = H − 20, the maximum on y = 20, the first row on x = 20 and
// row n on x = W − 20, one pixel beyond the inner outline.
TEST(Chart, TheExtremesAndEndsLieOnTheFrame) {
    QImage image = canvas();
    const double peak = draw_time_history(image, std::vector<double>{-3, -2, -1}, 2);
    EXPECT_EQ(peak, 3.0);
    EXPECT_EQ(image.pixel(20, 143 - 20), kRed);
    EXPECT_EQ(image.pixel(535 - 20, 20), kRed);
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(534, 142), kBlack);
}

TEST(Chart, OnlyEvenRowsAreDrawnAndAnOddCountStopsShort) {
    // Rows 1 and 3 reach far beyond the drawn values: they set the scale but are not drawn.
    QImage image = canvas();
    const double peak = draw_time_history(image, std::vector<double>{0, 60, 10, -100}, 3);
    EXPECT_EQ(peak, 100.0);
    // sx = 495 / 3 = 165, sy = 103 / 160: row 0 at (20, 58.625), row 2 at (350, 52.1875).
    const ChartScale scale{165, 103.0 / 160, -100, 143};
    EXPECT_EQ(chart_point(0, 0, scale), QPoint(20, 59));
    EXPECT_EQ(chart_point(2, 10, scale), QPoint(350, 52));
    EXPECT_EQ(image.pixel(20, 59), kRed);
    EXPECT_EQ(image.pixel(350, 52), kRed);
    for (int x = 351; x < 535; ++x)
        for (int y = 21; y < 122; ++y) ASSERT_NE(image.pixel(x, y), kRed) << x << "," << y;
    // Rows 1 and 3 would lie on y = 20 and y = 123: no red there.
    for (int x = 21; x < 514; ++x) {
        ASSERT_NE(image.pixel(x, 20), kRed);
        ASSERT_NE(image.pixel(x, 123), kRed);
    }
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
        EXPECT_EQ(chart_point(c.k, 0, ChartScale{c.sx, 1, 0, 219}).x(), c.want_x);
    }
    // y = (H − 20) − (v − min)·sy with H = 219, sy = 0.5: 0.5 → 199 − 0.25, 1 → 198.5 → 198.
    EXPECT_EQ(chart_point(0, 1, ChartScale{1, 0.5, 0, 219}).y(), 198);
    EXPECT_EQ(chart_point(0, 3, ChartScale{1, 0.5, 0, 219}).y(), 198);  // 197.5 → 198
}

TEST(Chart, SpectrumDrawsEveryEntryFromOne) {
    QImage image = canvas(535, 219);
    // Entry 0 is never scanned, even when it would be the maximum.
    const double peak = draw_spectrum(image, std::vector<double>{1e9, 0.2, -0.4}, 1);
    EXPECT_EQ(peak, 0.4);
    EXPECT_EQ(image.pixel(20, 20), kRed);         // 0.2, the maximum, at position 0
    EXPECT_EQ(image.pixel(515, 219 - 20), kRed);  // −0.4 at position spec_count
}

// Every red pixel lies inside the inner frame, its outline included, or on the one-pixel band
// beyond it where the extremes and position D land: columns 20 … W − 20, rows 20 … H − 20.
void expect_curve_inside_the_frame(const QImage& image) {
    const int W = image.width(), H = image.height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 20 || x > W - 20 || y < 20 || y > H - 20)
                ASSERT_NE(image.pixel(x, y), kRed) << "pixel " << x << "," << y;
}

// sy = 103 / (max − min) must be a finite double: 0 and the smallest subnormal 4.9e-324 give
// about 2e325 px per unit, beyond the double range, so the chart stops after its frames. Ranges
// that do scale, from 1e-300 up to nearly the whole double range, keep the curve in the frame.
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
        EXPECT_EQ(thrown_message([&] { draw_time_history(image, c.values, n); }), c.message);
        if (std::string(c.message) == "<no error>") {
            expect_curve_inside_the_frame(image);
            EXPECT_GT(count(image, kRed), 100);
        } else {
            expect_frames_only(image);
        }
        QImage spectrum = canvas(535, 219);
        std::vector<double> series{0};
        series.insert(series.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(thrown_message([&] { draw_spectrum(spectrum, series, n); }), c.message);
        if (std::string(c.message) == "<no error>")
            expect_curve_inside_the_frame(spectrum);
        else
            expect_frames_only(spectrum);
    }
}

// What the callers promise: a count of at least 0, a series holding every index scanned, an
// image with room inside its margins. A broken promise draws nothing.
TEST(Chart, BrokenPreconditionsAreRefusedBeforeAnythingIsDrawn) {
    const std::vector<double> three{1, 2, 3};
    struct Case {
        const char* name;
        std::function<void(QImage&)> draw;
        int w, h;
        bool refused;
    } const cases[] = {
        {"rows 0 … 2 of 3", [&](QImage& i) { draw_time_history(i, three, 2); }, 535, 143, false},
        {"rows 0 … 3 of 3", [&](QImage& i) { draw_time_history(i, three, 3); }, 535, 143, true},
        {"n = -1", [&](QImage& i) { draw_time_history(i, three, -1); }, 535, 143, true},
        {"entries 1 … 2 of 3", [&](QImage& i) { draw_spectrum(i, three, 1); }, 535, 219, false},
        {"entries 1 … 3 of 3", [&](QImage& i) { draw_spectrum(i, three, 2); }, 535, 219, true},
        {"spec_count = -1", [&](QImage& i) { draw_spectrum(i, three, -1); }, 535, 219, true},
        {"an image 40 px high", [&](QImage& i) { draw_time_history(i, three, 2); }, 535, 40, true},
        {"an image 41 px wide", [&](QImage& i) { draw_time_history(i, three, 2); }, 41, 143, false},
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
    draw_time_history(reused, a, 6);
    draw_time_history(reused, b, 6);
    draw_time_history(fresh, b, 6);
    EXPECT_EQ(reused, fresh);
    EXPECT_GT(count(fresh, kRed), 400);  // a curve across the plot
}

}  // namespace
}  // namespace vannoque
