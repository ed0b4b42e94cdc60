// The batch path of vannoque-spectra: 200 records of 8000 steps written here in AT2 form, each
// through process_record, the program's own path (read, swept over 100 log-spaced periods × 3
// damping ratios by the exact method, written as CSV into a folder), records in parallel on every
// core as the program runs them. items_per_second is records per second.
//
// MeasuresBeside/<measures+fourier>/<steps>/<grid> runs 20 records one after another on one
// thread, through process_record with the program's default options (grid 0: periods
// 0.05:6:0.05, 5 % damping; grid 1: log:0.01:10:100 at 0.02, 0.05 and 0.1, the batch's usual
// grid; the exact method, CSV written into a folder), without and with --measures and
// --fourier: the ratio of the two CPU times is what the measures and the Fourier files add to a
// batch. 8000 steps at 0.005 s and 3000 at 0.02 s are the two usual shapes of a record.
//   build/bench/batch_bench --benchmark_min_time=2
//   build/bench/batch_bench --benchmark_filter=MeasuresBeside --benchmark_repetitions=5 \
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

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
QByteArray at2_record(int seed, int steps = kSteps, double dt = 0.005) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QByteArray text =
        "PEER NGA STRONG MOTION DATABASE RECORD\nSynthetic, 1/1/2000, Bench, 0\n"
        "ACCELERATION TIME SERIES IN UNITS OF G\n";
    char header[64];
    std::snprintf(header, sizeof header, "NPTS=%7d, DT=%8.4f SEC,\n", steps + 1, dt);
    text += header;
    double smooth = 0;
    char value[32];
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        std::snprintf(value, sizeof value, "%15.7E", 0.75 * smooth * envelope);
        text += value;
        if (i % 5 == 4 || i == steps) text += '\n';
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

void MeasuresBeside(benchmark::State& state) {
    constexpr int kBesideRecords = 20;
    const bool extras = state.range(0) != 0;
    const int steps = static_cast<int>(state.range(1));
    const double dt = steps == kSteps ? 0.005 : 0.02;
    QTemporaryDir dir;
    QStringList files;
    for (int r = 0; r < kBesideRecords; ++r) {
        files << dir.filePath(QStringLiteral("rec%1.AT2").arg(r));
        QFile f(files.back());
        f.open(QIODevice::WriteOnly);
        f.write(at2_record(r, steps, dt));
    }
    QDir(dir.path()).mkdir("out");
    QStringList args{"-o", dir.filePath("out")};
    if (state.range(2) == 1)
        args += QStringList{"--periods", "log:0.01:10:100", "--damping", "0.02,0.05,0.1"};
    if (extras) args += QStringList{"--measures", dir.filePath("measures.csv"), "--fourier"};
    args += files;
    const spectra::Options options = spectra::parse_options(args);
    spectra::RecordRequest request{options.spectrum, options.record, options.out_dir, false};
    request.measures = bool(options.measures);
    request.fourier = options.fourier;
    // One thread, so that the CPU time is the whole work of the records.
    tbb::task_arena arena(1);
    for (auto _ : state) {
        arena.execute([&] {
            for (const auto& record : options.records) {
                spectra::RecordResult r = spectra::process_record(record, request);
                benchmark::DoNotOptimize(r.measures.data());
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * kBesideRecords);
}

BENCHMARK(MeasuresBeside)
    ->ArgNames({"extras", "steps", "grid"})
    ->ArgsProduct({{0, 1}, {kSteps, 3000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
