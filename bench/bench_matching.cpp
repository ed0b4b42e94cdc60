// Spectral matching on the shared example: the PEER NGA pair RSN175 (Imperial Valley 1979, El
// Centro Array #12, components 140 and 230) and an ASCE 7 design spectrum, matched over
// 0.05–6 s at 5 % damping in 15 iterations.
//
//   Single/1/P   component 140 to the target, in an arena of one thread
//   Pair/1/P     both components to the target as their RotD100, one thread;  Pair/0/P: all
//                cores
//
// P is the matching periods per decade: 100, the default, and 33, the density of the grid the
// published figures were taken on (REQPY: 100 frequencies log-spaced from 0.1 Hz to the Nyquist
// frequency, 70 of them in 0.05–6 s here, as ours at 33 per decade). Each misfit is also taken
// on a grid of 400 periods per decade, the check of what lies between the matching periods.
//
// The files are the project's shared trial records, not part of the source tree: they are read
// from $VANNOQUE_MATCHING_RECORDS, else from ../shared/records/matching beside the source tree,
// and the benchmarks are skipped with a message when they are not there. After the runs a table
// sets the misfits and CPU times beside those published for the same cases by REQPY (Montejo's
// open Python implementation of the same method).
//
//   build/bench/matching_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <tbb/task_arena.h>

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "matching.h"
#include "pipeline.h"
#include "record_readers.h"
#include "rotd.h"
#include "target_file.h"

namespace {

using namespace vannoque;

constexpr PeriodRange kRange{0.05, 6.0};
constexpr int kIterations = 15;

// REQPY's published figures for these cases: RMS misfit in %, CPU time in s.
constexpr double kPublishedSingleRms = 2.85, kPublishedSingleCpu = 2.1;
constexpr double kPublishedPairRms = 1.88, kPublishedPairCpu = 25;
// This project's aims: the published misfit or better, in a fiftieth of the time or less.
constexpr double kAimSingleCpu = 0.040, kAimPairCpu = 0.5;

std::filesystem::path records_folder() {
    if (const char* env = std::getenv("VANNOQUE_MATCHING_RECORDS")) return env;
    return std::filesystem::path(VANNOQUE_SOURCE_DIR) / ".." / "shared" / "records" / "matching";
}

struct Example {
    std::vector<double> c1, c2;  // mm/s²
    double dt = 0;
    std::optional<TabulatedSpectrum> target;
    std::string missing;  // why the example could not be read
};

const Example& example() {
    static const Example e = [] {
        Example x;
        const std::filesystem::path dir = records_folder();
        const auto path = [&](const char* name) { return dir / name; };
        for (const char* name :
             {"RSN175_IMPVALL.H_H-E12140.AT2", "RSN175_IMPVALL.H_H-E12230.AT2", "asce7-target.csv"})
            if (!std::filesystem::exists(path(name))) {
                x.missing = "skipped: " + path(name).string() +
                            " is not there (the shared records; set VANNOQUE_MATCHING_RECORDS "
                            "to their folder)";
                return x;
            }
        RecordOptions at2;
        at2.format = RecordFormat::At2;
        const GroundRecord r1 = read_ground_record(
            QString::fromStdString(path("RSN175_IMPVALL.H_H-E12140.AT2").string()), at2);
        const GroundRecord r2 = read_ground_record(
            QString::fromStdString(path("RSN175_IMPVALL.H_H-E12230.AT2").string()), at2);
        x.c1 = r1.samples;
        x.c2 = r2.samples;
        x.dt = r1.dt;
        // The file tabulates T = 0 too, which a tabulated target (log–log) cannot hold.
        const QString target = QString::fromStdString(path("asce7-target.csv").string());
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) {
            x.missing = "skipped: cannot read " + target.toStdString();
            return x;
        }
        std::vector<TargetPoint> points;
        for (const TargetPoint& p : parse_target_points(file.readAll(), target))
            if (p.period > 0) points.push_back(p);
        x.target.emplace(target.toStdString(), std::move(points));
        return x;
    }();
    return e;
}

MatchRequest request(const benchmark::State& state) {
    MatchRequest r;
    r.range = kRange;
    r.damping = 0.05;
    r.iterations = kIterations;
    r.periods_per_decade = static_cast<int>(state.range(1));
    return r;
}

tbb::task_arena arena_of(const benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    return tbb::task_arena(threads > 0 ? threads : tbb::task_arena::automatic);
}

std::string name_of(const char* what, const benchmark::State& state) {
    return std::string(what) + "/" + std::to_string(state.range(0)) + "/" +
           std::to_string(state.range(1));
}

// The figures of the last run of each case, for the table after the runs.
struct Figures {
    MatchMisfit misfit;
    double mean = 0;                    // mean |PSA/target − 1|, the other figure REQPY prints
    double fine_rms = 0, fine_max = 0;  // on a grid four times as dense
    double pga_before = 0, pga_after = 0, v_end = 0, d_end = 0;
};
std::map<std::string, Figures> figures;

double mean_misfit(const MatchResult& r) {
    double sum = 0;
    for (std::size_t j = 0; j < r.periods.size(); ++j)
        sum += std::fabs(r.psa_matched[j] / r.target[j] - 1);
    return sum / static_cast<double>(r.periods.size());
}

void label(benchmark::State& state, const std::string& name, const MatchResult& r,
           MatchMisfit fine) {
    const MatchMisfit m = r.history[r.chosen];
    state.counters["rms_%"] = 100 * m.rms;
    state.counters["max_%"] = 100 * m.max;
    state.counters["periods"] = static_cast<double>(r.periods.size());
    Figures f{m, mean_misfit(r), fine.rms, fine.max};
    f.pga_before = r.components[0].before.pga_g;
    f.pga_after = r.components[0].after.pga_g;
    for (const MatchedComponent& c : r.components) {
        f.v_end = std::max(f.v_end, std::fabs(c.final_velocity_mm_s));
        f.d_end = std::max(f.d_end, std::fabs(c.final_displacement_mm));
    }
    figures[name] = f;
}

// The matched record's misfit on a grid four times as dense as the matching periods: the
// check that nothing between them was left unmatched.
MatchMisfit fine_misfit(const MatchResult& r, const Example& x) {
    const std::vector<double> periods = matching_periods(kRange, 400);
    std::vector<double> psa;
    if (r.components.size() == 2) {
        psa = rotdnn_spectrum(r.components[0].samples, r.components[1].samples, x.dt, periods, 0.05,
                              100);
    } else {
        SpectrumRequest q;
        q.periods = periods;
        q.dampings = {0.05};
        for (const SpectrumRow& row : response_spectrum(r.components[0].samples, x.dt, q))
            psa.push_back(row.psa);
    }
    const std::vector<double> target = design_sa(*x.target, periods, 0.05);
    MatchMisfit m;
    double squares = 0;
    for (std::size_t j = 0; j < periods.size(); ++j) {
        const double e = std::fabs(psa[j] / target[j] - 1);
        m.max = std::max(m.max, e);
        squares += e * e;
    }
    m.rms = std::sqrt(squares / static_cast<double>(periods.size()));
    return m;
}

void Single(benchmark::State& state) {
    const Example& x = example();
    if (!x.missing.empty()) {
        state.SkipWithError(x.missing.c_str());
        return;
    }
    tbb::task_arena arena = arena_of(state);
    MatchResult r;
    for (auto _ : state)
        arena.execute([&] { r = match_record(x.c1, x.dt, *x.target, request(state)); });
    label(state, name_of("Single", state), r, fine_misfit(r, x));
}

void Pair(benchmark::State& state) {
    const Example& x = example();
    if (!x.missing.empty()) {
        state.SkipWithError(x.missing.c_str());
        return;
    }
    tbb::task_arena arena = arena_of(state);
    MatchResult r;
    for (auto _ : state)
        arena.execute([&] { r = match_pair(x.c1, x.c2, x.dt, *x.target, request(state)); });
    label(state, name_of("Pair", state), r, fine_misfit(r, x));
}

BENCHMARK(Single)->Args({1, 33})->Args({1, kMatchPeriodsPerDecade})->Unit(benchmark::kMillisecond);
BENCHMARK(Pair)
    ->Args({1, 33})
    ->Args({1, kMatchPeriodsPerDecade})
    ->Args({0, kMatchPeriodsPerDecade})
    ->Unit(benchmark::kMillisecond);

// Keeps the fastest CPU time per benchmark for the table.
class Reporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> cpu_s;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double t = run.GetAdjustedCPUTime() / 1e3;  // ms → s
            auto [it, fresh] = cpu_s.emplace(run.benchmark_name(), t);
            if (!fresh) it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_table(const Reporter& reporter) {
    std::printf("\nHighway target: %s\n",
                hwy::TargetName(hwy::SupportedAndGeneratedTargets().front()));
    if (figures.empty()) {
        std::printf("%s\n", example().missing.c_str());
        return;
    }
    std::printf(
        "RSN175 E12140 (+ E12230) to asce7-target.csv over 0.05-6 s, 5 %%, %d "
        "iterations; misfit |PSA/target - 1| in %%\n",
        kIterations);
    std::printf("%-28s %7s %7s %7s %9s %9s %9s | %9s %9s | %s\n", "case", "RMS", "mean", "max",
                "RMS 400", "max 400", "CPU s", "REQPY RMS", "REQPY s", "aim");
    // published: the comparison holds on the published grid's density only.
    const auto row = [&](const char* label, const std::string& run, double published_rms,
                         double published_cpu, double aim_cpu, bool comparable) {
        const auto it = figures.find(run);
        if (it == figures.end()) return;
        const Figures& f = it->second;
        const auto cpu_it = reporter.cpu_s.find(run);
        const double t = cpu_it == reporter.cpu_s.end() ? NAN : cpu_it->second;
        std::string aim = "CPU <= " + std::to_string(aim_cpu).substr(0, 5) +
                          " s: " + (t <= aim_cpu ? "met" : "NOT met");
        if (comparable)
            aim += std::string(", RMS <= REQPY's: ") +
                   (100 * f.misfit.rms <= published_rms ? "met" : "NOT met");
        std::printf("%-28s %7.2f %7.2f %7.2f %9.2f %9.2f %9.4f | %9.2f %9.1f | %s (x%.0f)\n", label,
                    100 * f.misfit.rms, 100 * f.mean, 100 * f.misfit.max, 100 * f.fine_rms,
                    100 * f.fine_max, t, published_rms, published_cpu, aim.c_str(),
                    published_cpu / t);
        std::printf("%-28s PGA %.4f g -> %.4f g, largest |v end| %.2g mm/s, |d end| %.2g mm\n", "",
                    f.pga_before, f.pga_after, f.v_end, f.d_end);
    };
    const std::string d = std::to_string(kMatchPeriodsPerDecade);
    row("single, 33/dec, 1 thread", "Single/1/33", kPublishedSingleRms, kPublishedSingleCpu,
        kAimSingleCpu, true);
    row(("single, " + d + "/dec, 1 thread").c_str(), "Single/1/" + d, kPublishedSingleRms,
        kPublishedSingleCpu, kAimSingleCpu, false);
    row("pair RotD100, 33/dec, 1 thr", "Pair/1/33", kPublishedPairRms, kPublishedPairCpu,
        kAimPairCpu, true);
    row(("pair RotD100, " + d + "/dec, 1 thr").c_str(), "Pair/1/" + d, kPublishedPairRms,
        kPublishedPairCpu, kAimPairCpu, false);
    row(("pair RotD100, " + d + "/dec, all").c_str(), "Pair/0/" + d, kPublishedPairRms,
        kPublishedPairCpu, kAimPairCpu, false);
    std::printf(
        "REQPY's figures are on its own grid (70 periods here), before its baseline "
        "correction;\nours are those of the corrected record returned. RMS 400, max "
        "400: on 400 periods per decade.\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter);
    benchmark::Shutdown();
    return 0;
}
