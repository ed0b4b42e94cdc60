"""The speed aims, each measured beside what it is compared with in one run and printed beside
its aim, with the instruction set the kernels ran on. scripts/bench runs it after the benchmark
programs; by hand:

    /usr/bin/python3 bench/aims.py BUILD_DIR [REPETITIONS]

Benchmark pairs run with Google Benchmark's random interleaving, so both sides of a ratio see
the same load; the ratios are of median CPU times. The start-up figures are the CPU time (user
and system) of whole vannoque-spectra processes, the median of many runs.
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile


def run_benchmarks(program, pattern, repetitions):
    """Median CPU time (ms) by benchmark name, and the program's context."""
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    report = json.loads(out)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    medians = {b["run_name"]: b["cpu_time"] * scale[b["time_unit"]]
               for b in report["benchmarks"] if b.get("aggregate_name") == "median"}
    return medians, report["context"]


def child_cpu_ms(args, runs):
    """Median CPU time (ms) of `runs` processes of args."""
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(1000 * ((after.ru_utime - before.ru_utime) +
                             (after.ru_stime - before.ru_stime)))
    return statistics.median(times)


def line(what, measured, aim, met):
    print("  %-66s %-24s aim %-10s %s" % (what, measured, aim, "met" if met else "NOT MET"))


def main():
    build = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    bench = os.path.join(build, "bench")

    engine, context = run_benchmarks(
        os.path.join(bench, "spectrum_bench"),
        "ScalarDouble/Large_Nigam|Engine/Large_Nigam/1|EngineAvx2/Large_Nigam/1", repetitions)
    target = context.get("simd_target", "?")
    print("== speed aims (kernels on %s; %s; load average %.1f)" %
          (target, context.get("date", ""), os.getloadavg()[0]))
    scalar = engine["ScalarDouble/Large_Nigam"]
    best = engine["Engine/Large_Nigam/1/real_time"]
    avx2 = engine.get("EngineAvx2/Large_Nigam/1/real_time")
    print("  1000 periods x 8000 steps, exact method, one thread: scalar loop %.2f ms" % scalar)
    if avx2:
        line("engine on AVX2 against the scalar loop (%.2f ms)" % avx2, "%.1fx" % (scalar / avx2),
             ">= 6x", scalar / avx2 >= 6)
    wide = target.startswith("AVX3")
    line("engine on %s against the scalar loop (%.2f ms)" % (target, best),
         "%.1fx" % (scalar / best), ">= 12x" if wide else ">= 6x",
         scalar / best >= (12 if wide else 6))

    beside, _ = run_benchmarks(os.path.join(bench, "batch_bench"),
                               "MeasuresBeside/.*/steps:8000", repetitions)
    for grid in (0, 1):
        alone = beside["MeasuresBeside/extras:0/steps:8000/grid:%d" % grid]
        extras = beside["MeasuresBeside/extras:1/steps:8000/grid:%d" % grid]
        what = ("20 records of 8000 steps, %s: --measures --fourier / spectra alone "
                "(%.0f / %.0f ms)" % ("0.05:6:0.05 at 5 %" if grid == 0
                                      else "log:0.01:10:100 x 3 damping ratios",
                                      extras, alone))
        line(what, "%.2fx" % (extras / alone), "<= 1.5x", extras / alone <= 1.5)

    program = os.path.join(build, "vannoque-spectra")
    with tempfile.TemporaryDirectory() as folder:
        tiny = os.path.join(folder, "tiny.txt")
        with open(tiny, "w") as f:
            f.write("0\n15\n-30\n")
        runs = 20 * repetitions
        record = child_cpu_ms([program, "--dt", "0.01", "--periods", "0.1", tiny], runs)
        help_ms = child_cpu_ms([program, "--help"], runs)
    line("whole process, a 3-sample record (CPU, median of %d)" % runs, "%.1f ms" % record,
         "<= 8 ms", record <= 8)
    line("whole process, --help", "%.1f ms" % help_ms, "<= 8 ms", help_ms <= 8)


if __name__ == "__main__":
    main()
