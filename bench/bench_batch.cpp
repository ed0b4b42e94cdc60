// The batch path of vannoque-spectra: 200 records of 8000 steps written here in AT2 form, each
// through process_record, the program's own path (read, swept over 100 log-spaced periods × 3
// damping ratios by the exact method, written as CSV into a folder), records in parallel on every
// core as the program runs them. items_per_second is records per second.
//   build/bench/batch_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "batch.h"
#include "options.h"

namespace {

using namespace vannoque;

constexpr int kRecords = 200, kSteps = 8000;

// A seeded, enveloped random acceleration of about 0.3 g in g, five values a line.
QByteArray at2_record(int seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QByteArray text =
        "PEER NGA STRONG MOTION DATABASE RECORD\nSynthetic, 1/1/2000, Bench, 0\n"
        "ACCELERATION TIME SERIES IN UNITS OF G\n";
    text += QByteArray("NPTS=") + QByteArray::number(kSteps + 1).rightJustified(7) +
            ", DT=   .0050 SEC,\n";
    double smooth = 0;
    char value[32];
    for (int i = 0; i <= kSteps; ++i) {
        const double t = i * 0.005;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        std::snprintf(value, sizeof value, "%15.7E", 0.75 * smooth * envelope);
        text += value;
        if (i % 5 == 4 || i == kSteps) text += '\n';
    }
    return text;
}

void batch(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList files;
    for (int r = 0; r < kRecords; ++r) {
        files << dir.filePath(QStringLiteral("rec%1.AT2").arg(r));
        QFile f(files.back());
        f.open(QIODevice::WriteOnly);
        f.write(at2_record(r));
    }
    QDir(dir.path()).mkdir("out");
    QStringList args{"--periods", "log:0.01:10:100",  "--damping", "0.02,0.05,0.1",
                     "-o",        dir.filePath("out")};
    args += files;
    const spectra::Options options = spectra::parse_options(args);
    const spectra::RecordRequest request{options.spectrum, options.record, options.out_dir, false};
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, options.records.size(), 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t r = range.begin(); r != range.end(); ++r)
                    spectra::process_record(options.records[r], request);
            },
            tbb::simple_partitioner());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(batch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
