// Drawing a long time history, side by side in one process, on an image of Image1's size
// (535 × 143) with axes:
//
//   Reduced     draw_time_history: the curve reduced to four points a pixel column
//   EveryPoint  the same chart's curve as one QPainter::drawPolyline through every drawn point,
//               the way the renderer drew it before (a QPolygon as long as the record)
//
// The argument is the step count n; the even rows are drawn, n/2 + 1 points.
//
//   build/bench/chart_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "chart.h"

namespace {

using namespace vannoque;

// A seeded noise of about ±3000 mm/s² under a decaying envelope.
std::vector<double> history(int n) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> column(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) column[k] = 3000 * noise(rng) * std::exp(-3.0 * k / n);
    return column;
}

ChartOptions options() {
    ChartOptions o;
    o.x_title = QStringLiteral("t (s)");
    o.y_title = QStringLiteral("a (mm/s²)");
    o.zero_line = true;
    return o;
}

void Reduced(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto column = history(n);
    QImage image(535, 143, QImage::Format_RGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_time_history(image, column, n, 0.005, options()));
    state.SetItemsProcessed(state.iterations() * (n / 2 + 1));
}

void EveryPoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto column = history(n);
    QImage image(535, 143, QImage::Format_RGB32);
    const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
    const QRect plot = plot_frame(image.size());
    const ChartScale scale{static_cast<double>(plot.right() - plot.left()) / n,
                           (plot.bottom() - plot.top()) / (*hi - *lo), *lo, plot.left(),
                           plot.bottom()};
    for (auto _ : state) {
        // The axes as the renderer draws them, then the curve through every point.
        std::vector<double> flat{*lo, *hi, *lo};
        draw_time_history(image, flat, 2, n * 0.005, options());
        QPolygon curve;
        for (int k = 0; k <= n; k += 2) curve << chart_point(k, column[k], scale);
        QPainter p(&image);
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawPolyline(curve);
    }
    state.SetItemsProcessed(state.iterations() * (n / 2 + 1));
}

BENCHMARK(Reduced)->Arg(2000)->Arg(200000)->Arg(2000000)->Arg(10000000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(EveryPoint)->Arg(2000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the labels
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
