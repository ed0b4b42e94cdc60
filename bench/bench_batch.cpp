// The batch path of vannoque-spectra: 200 records of 8000 steps written here in AT2 form, each
// read, swept over 100 log-spaced periods × 3 damping ratios by the exact method and written as
// CSV, records in parallel. items_per_second is records per second.
//   build/bench/batch_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "atomic_file.h"
#include "options.h"
#include "quantities.h"
#include "record_readers.h"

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
    const auto periods = spectra::parse_periods("log:0.01:10:100");
    const std::vector<double> dampings{0.02, 0.05, 0.1};
    for (auto _ : state) {
        tbb::parallel_for(0, kRecords, [&](int r) {
            const GroundRecord rec = read_ground_record(files[r], {});
            const auto rows =
                spectra::response_spectrum(rec.samples, rec.dt, periods, dampings, Method::Nigam);
            write_file_atomically(
                dir.filePath(QStringLiteral("out/rec%1.csv").arg(r)),
                QByteArray(spectra::kCsvHeader.data()) + spectra::csv_rows("rec", rows));
        });
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(batch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
