"""The speed aims, each measured beside what it is compared with in one run and printed beside
its aim, with the instruction set the kernels ran on. scripts/bench runs it after the benchmark
programs; by hand:

    /usr/bin/python3 bench/aims.py BUILD_DIR [REPETITIONS]

Benchmark pairs run with Google Benchmark's random interleaving, so both sides of a ratio see
the same load; the ratios are of median CPU times. The start-up figures are the CPU time (user
and system) of whole vannoque-spectra processes, the median of many runs.
"""
import json
import math
import os
import random
import resource
import statistics
import subprocess
import sys
import tempfile
import time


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


def bytes_per_second(program, pattern, repetitions):
    """Median bytes a second (of CPU time) by benchmark name."""
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    return {b["run_name"]: b["bytes_per_second"] for b in json.loads(out)["benchmarks"]
            if b.get("aggregate_name") == "median"}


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


def loaded_libraries(args):
    """The shared libraries the dynamic loader maps for a run of args (LD_DEBUG=files)."""
    env = dict(os.environ, LD_DEBUG="files")
    err = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    found = []
    for text in err.splitlines():
        if "file=" in text and "generating link map" in text:
            name = text.split("file=", 1)[1].split()[0].rstrip(";")
            if name not in found:
                found.append(name)
    return found


def peak_rss_mb(args):
    """The peak resident memory (MiB) of one process of args."""
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError("%s ended with %d" % (args, child.returncode))
    return usage.ru_maxrss / 1024


def wall_s(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def write_plain_record(path, samples):
    """A plain record of one value a line, a slow sine, 12 characters a value."""
    step = 2 * math.pi / 997
    with open(path, "w") as f:
        chunk = 100_000
        for start in range(0, samples, chunk):
            f.write("".join("%.5e\n" % (300 * math.sin(step * i))
                            for i in range(start, min(samples, start + chunk))))


def write_at2_records(folder, count, steps, dt=0.005):
    """count AT2 records in PEER's layout, seeded, about 0.3 g."""
    paths = []
    for r in range(count):
        rng = random.Random(r)
        smooth, values = 0.0, []
        for i in range(steps + 1):
            t = i * dt
            smooth = 0.8 * smooth + 0.2 * rng.uniform(-1, 1)
            envelope = min(1.0, t / 2.0) * math.exp(-max(0.0, t - 10.0) / 8.0)
            values.append("%15.7E" % (0.75 * smooth * envelope))
        lines = ["".join(values[i:i + 5]) for i in range(0, len(values), 5)]
        path = os.path.join(folder, "rec%d.AT2" % r)
        with open(path, "w") as f:
            f.write("PEER NGA STRONG MOTION DATABASE RECORD\nSynthetic, 1/1/2000, Bench, 0\n"
                    "ACCELERATION TIME SERIES IN UNITS OF G\n"
                    "NPTS=%7d, DT=%8.4f SEC,\n" % (steps + 1, dt) + "\n".join(lines) + "\n")
        paths.append(path)
    return paths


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

    # Reading: a file of 10^6 samples as the batch program reads it, beside from_chars over the
    # same file mapped (the floor: no checks, no lines, no messages).
    speeds = bytes_per_second(os.path.join(bench, "readers_bench"), "file_", repetitions)
    for kind in ("at2", "plain", "columns"):
        now = speeds["file_%s_1e6" % kind] / 1e6
        floor = speeds["file_%s_1e6_from_chars" % kind] / 1e6
        line("reading a 10^6-sample %s file: %.0f MB/s, from_chars over it %.0f MB/s"
             % (kind.upper() if kind == "at2" else kind, now, floor),
             "%.2fx" % (now / floor), ">= 0.8x", now / floor >= 0.8)

    program = os.path.join(build, "vannoque-spectra")
    with tempfile.TemporaryDirectory() as folder:
        tiny = os.path.join(folder, "tiny.txt")
        with open(tiny, "w") as f:
            f.write("0\n15\n-30\n")
        runs = 20 * repetitions
        record = child_cpu_ms([program, "--dt", "0.01", "--periods", "0.1", tiny], runs)
        help_ms = child_cpu_ms([program, "--help"], runs)
        # What any process costs on this machine now, to read the two above against.
        floor = child_cpu_ms(["/bin/true"], runs)
    print("  /bin/true, whole process, CPU: %.1f ms (the floor of a process here)" % floor)
    line("whole process, a 3-sample record (CPU, median of %d)" % runs, "%.1f ms" % record,
         "<= 8 ms", record <= 8)
    line("whole process, --help", "%.1f ms" % help_ms, "<= 8 ms", help_ms <= 8)

    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(build))) as folder:
        tiny = os.path.join(folder, "tiny.txt")
        with open(tiny, "w") as f:
            f.write("0\n15\n-30\n")
        plain = loaded_libraries([program, "--dt", "0.01", "--periods", "0.1", tiny])
        plotted = loaded_libraries([program, "--dt", "0.01", "--periods", "0.1", "--plot",
                                    os.path.join(folder, "p.png"), tiny])
        gui = [lib for lib in plain if "Qt6Gui" in lib or "Qt6Svg" in lib]
        print("  libraries loaded: %d without --plot (%s), %d with --plot" %
              (len(plain), ", ".join(os.path.basename(lib) for lib in plain), len(plotted)))
        line("a run without --plot loads no QtGui nor QtSvg", "%d of them" % len(gui), "none",
             not gui)

        samples = 10_000_000
        big = os.path.join(folder, "big.txt")
        write_plain_record(big, samples)
        rss = peak_rss_mb([program, "--dt", "0.01", "--periods", "0.1,1", big])
        copy = samples * 8 / 2**20
        line("peak memory, a 10^7-sample plain record (a copy is %.0f MiB)" % copy,
             "%.0f MiB" % rss, "<= %.0f MiB" % (2 * copy + 20), rss <= 2 * copy + 20)
        os.remove(big)

        records = write_at2_records(folder, 200, 8000)
        args = [program, "--periods", "log:0.01:10:100", "--damping", "0.02,0.05,0.1",
                "-o", os.path.join(folder, "out")] + records
        walls = {1: [], 2: []}
        for _ in range(max(3, repetitions // 2)):
            for jobs in (1, 2):
                walls[jobs].append(wall_s(args + ["-j", str(jobs)]))
        one, two = statistics.median(walls[1]), statistics.median(walls[2])
        line("200 AT2 x 100 periods x 3 ratios, whole process, wall: -j1 / -j2 (%.2f / %.2f s)"
             % (one, two), "%.2fx" % (one / two), ">= 1.8x", one / two >= 1.8)
        print("  load average after the batches: %.1f" % os.getloadavg()[0])

    eleven_pairs_matched(program)


def matching_records():
    """The shared seed pair and target of the matching benchmarks, as bench_matching finds them."""
    folder = os.environ.get("VANNOQUE_MATCHING_RECORDS") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "records", "matching")
    names = ["RSN175_IMPVALL.H_H-E12140.AT2", "RSN175_IMPVALL.H_H-E12230.AT2", "asce7-target.csv"]
    paths = [os.path.join(folder, n) for n in names]
    return paths if all(os.path.exists(p) for p in paths) else None


def eleven_pairs_matched(program):
    """A suite of 11 pairs (the seed pair under 11 names) matched to RotD100 with -j2, by wall time."""
    found = matching_records()
    if not found:
        print("  11 pairs matched: skipped (no shared matching records; set VANNOQUE_MATCHING_RECORDS)")
        return
    first, second, target = found
    with tempfile.TemporaryDirectory() as folder:
        with open(target) as f, open(os.path.join(folder, "target.csv"), "w") as out:
            out.writelines(f.readlines()[1:])  # the row at T = 0 is not a period to match at
        records = []
        for i in range(11):
            for source, mark in ((first, "E12140"), (second, "E12230")):
                path = os.path.join(folder, "p%02d_%s.AT2" % (i, mark))
                with open(source, "rb") as f, open(path, "wb") as out:
                    out.write(f.read())
                records.append(path)
        wall = wall_s([program, "--match", "--target", "@" + os.path.join(folder, "target.csv"),
                       "--scale", "0.05:6", "--periods", "log:0.05:6:100", "-j", "2",
                       "-o", os.path.join(folder, "out"), "--rotd-pairs", "auto"] + records)
    line("11 pairs matched to RotD100 over 0.05-6 s, 15 iterations, -j2, wall",
         "%.2f s" % wall, "< 10 s", wall < 10)


if __name__ == "__main__":
    main()
