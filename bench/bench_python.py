#!/usr/bin/env python3
"""The module from Python against the way the Python libraries compute a spectrum, in one run.

One 8000-step record (dt = 0.005 s) × 1000 periods (0.01 … 10 s by 0.01), 5 % damping, the exact
method: vannoque.response_spectrum against a NumPy loop of the Nigam–Jennings recurrence over the
steps, vectorised over the periods at each step (peaks of |x|, |v| and the absolute acceleration,
the same work). Then the cost of one call on a 3-sample record.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py
"""
import os
import statistics
import time
import timeit

import numpy
import vannoque

STEPS, DT, DAMPING = 8000, 0.005, 0.05
GRID = "0.01:10:0.01"


def record():
    """Enveloped noise in mm/s², peak 0.3 g: a record with content at every period."""
    rng = numpy.random.default_rng(1999)
    t = numpy.arange(STEPS) / STEPS
    acc = rng.standard_normal(STEPS) * numpy.sin(numpy.pi * t) ** 2
    acc[0] = 0.0
    return acc * (0.3 * 9806.65 / numpy.abs(acc).max())


def nigam_jennings_coefficients(dt, periods, xi):
    """Nigam, N. C. and Jennings, P. C. (1969), Calculation of response spectra from strong-motion
    earthquake records, BSSA 59(2): the state (x, v) after one step of a ground acceleration that
    is linear within the step is A·(x, v) + B·(a_i, a_i+1), here with the relative motion's
    −a_g as the load. One array per coefficient, over the periods."""
    w = 2 * numpy.pi / periods
    wd = w * numpy.sqrt(1 - xi * xi)
    e = numpy.exp(-xi * w * dt)
    s, c = numpy.sin(wd * dt), numpy.cos(wd * dt)
    r = xi / numpy.sqrt(1 - xi * xi)
    a11, a12 = e * (r * s + c), e * s / wd
    a21, a22 = -w / numpy.sqrt(1 - xi * xi) * e * s, e * (c - r * s)
    k1 = (2 * xi * xi - 1) / (w * w * dt)
    k2 = 2 * xi / (w ** 3 * dt)
    b11 = e * ((k1 + xi / w) * s / wd + (k2 + 1 / w ** 2) * c) - k2
    b12 = -e * (k1 * s / wd + k2 * c) - 1 / w ** 2 + k2
    b21 = (e * ((k1 + xi / w) * (c - r * s) - (k2 + 1 / w ** 2) * (wd * s + xi * w * c))
           + 1 / (w * w * dt))
    b22 = -e * (k1 * (c - r * s) - k2 * (wd * s + xi * w * c)) - 1 / (w * w * dt)
    return w, a11, a12, a21, a22, b11, b12, b21, b22


def nigam_jennings_plain(acc, dt, periods, xi):
    """Peaks of |x| (mm), |v| (mm/s) and |absolute acceleration| (mm/s²) per period, written as
    the Python libraries write the loop: one NumPy expression per quantity and step."""
    w, a11, a12, a21, a22, b11, b12, b21, b22 = nigam_jennings_coefficients(dt, periods, xi)
    ag = -numpy.asarray(acc)
    x, v = numpy.zeros_like(w), numpy.zeros_like(w)
    sd, sv, sa = numpy.zeros_like(w), numpy.zeros_like(w), numpy.zeros_like(w)
    for i in range(len(ag) - 1):
        x, v = (a11 * x + a12 * v + b11 * ag[i] + b12 * ag[i + 1],
                a21 * x + a22 * v + b21 * ag[i] + b22 * ag[i + 1])
        sd = numpy.maximum(sd, numpy.abs(x))
        sv = numpy.maximum(sv, numpy.abs(v))
        sa = numpy.maximum(sa, numpy.abs(-2 * xi * w * v - w * w * x))
    return sd, sv, sa


def nigam_jennings_numpy(acc, dt, periods, xi):
    """The same loop with every operation in place: no temporary array per step."""
    w, a11, a12, a21, a22, b11, b12, b21, b22 = nigam_jennings_coefficients(dt, periods, xi)
    ag = -numpy.asarray(acc)
    cv, cx = -2 * xi * w, -w * w
    x, v = numpy.zeros_like(w), numpy.zeros_like(w)
    xn, t = numpy.empty_like(w), numpy.empty_like(w)
    sd, sv, sa = numpy.zeros_like(w), numpy.zeros_like(w), numpy.zeros_like(w)
    for i in range(len(ag) - 1):
        # xn = a11·x + a12·v + b11·a_i + b12·a_i+1, v likewise, without temporaries
        numpy.multiply(a11, x, out=xn)
        numpy.multiply(a12, v, out=t); xn += t
        numpy.multiply(b11, ag[i], out=t); xn += t
        numpy.multiply(b12, ag[i + 1], out=t); xn += t
        numpy.multiply(a21, x, out=t)
        v *= a22; v += t
        numpy.multiply(b21, ag[i], out=t); v += t
        numpy.multiply(b22, ag[i + 1], out=t); v += t
        x, xn = xn, x
        numpy.maximum(sd, numpy.abs(x, out=t), out=sd)
        numpy.maximum(sv, numpy.abs(v, out=t), out=sv)
        # absolute acceleration = −2ξω·v − ω²·x
        numpy.multiply(cv, v, out=t); t += cx * x
        numpy.maximum(sa, numpy.abs(t, out=t), out=sa)
    return sd, sv, sa


def median_seconds(call, repeat):
    """Median wall time and median processor time (all the process's threads) of one call."""
    wall, cpu = [], []
    for _ in range(repeat):
        start, start_cpu = time.perf_counter(), time.process_time()
        call()
        wall.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    return statistics.median(wall), statistics.median(cpu)


def main():
    acc = record()
    periods = vannoque.periods(GRID)

    # The three compute the same peaks: the NumPy loops are checked against the module.
    ours = vannoque.response_spectrum(acc, DT, periods, damping=DAMPING, units="mm/s2")
    worst = 0.0
    for loop in (nigam_jennings_plain, nigam_jennings_numpy):
        sd, sv, sa = loop(acc, DT, periods, DAMPING)
        worst = max([worst] + [numpy.max(numpy.abs(got / want - 1)) for got, want in
                    [(ours["SD_mm"], sd), (ours["SV_mm_s"], sv), (ours["SA_g"] * 9806.65, sa)]])

    # Interleaved, so that a busy moment of the machine falls on all three.
    runs = {"plain": [], "numpy": [], "all": [], "one": []}
    for _ in range(3):
        runs["plain"].append(median_seconds(
            lambda: nigam_jennings_plain(acc, DT, periods, DAMPING), 1))
        runs["numpy"].append(median_seconds(
            lambda: nigam_jennings_numpy(acc, DT, periods, DAMPING), 1))
        runs["all"].append(median_seconds(
            lambda: vannoque.response_spectrum(acc, DT, periods, units="mm/s2"), 15))
        runs["one"].append(median_seconds(
            lambda: vannoque.response_spectrum(acc, DT, periods, units="mm/s2", threads=1), 15))
    wall = {k: statistics.median(w for w, _ in v) for k, v in runs.items()}
    cpu = {k: statistics.median(c for _, c in v) for k, v in runs.items()}

    tiny = numpy.array([0.0, 100.0, -50.0])
    # Short batches, many of them: on a loaded machine a batch that no other process interrupts
    # is then likely, and the best batch is the call's own cost.
    calls, batches = 200, 50
    overhead = {}
    for label, grid in [("periods as an array", numpy.array([1.0])),
                        ("periods as a list", [1.0]), ("periods as a text", "1")]:
        runs = timeit.repeat(lambda: vannoque.response_spectrum(tiny, 0.01, grid, units="mm/s2"),
                             number=calls, repeat=batches)
        overhead[label] = min(runs) / calls

    print("1000 periods x 8000 steps, 5 %% damping, exact method (largest relative difference "
          "of SD, SV, SA: %.1e)" % worst)
    print("  %-52s %10s %7s %10s %7s" % ("", "wall", "ratio", "processor", "ratio"))
    for key, label in [("plain", "NumPy loop over the steps, vectorised over periods"),
                       ("numpy", "the same NumPy loop, every operation in place"),
                       ("all", "vannoque.response_spectrum, all cores"),
                       ("one", "vannoque.response_spectrum, threads=1")]:
        print("  %-52s %7.2f ms %6.0fx %7.2f ms %6.0fx" % (
            label, wall[key] * 1e3, wall["plain"] / wall[key], cpu[key] * 1e3,
            cpu["plain"] / cpu[key]))
    print("  load average during the run: %.1f" % os.getloadavg()[0])
    print("one call on a 3-sample record, one period (best of %d x %d calls)" % (batches, calls))
    for label, seconds in overhead.items():
        print("  %-22s %6.1f us" % (label, seconds * 1e6))


if __name__ == "__main__":
    main()
