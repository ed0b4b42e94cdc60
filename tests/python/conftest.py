"""Small records the tests write themselves, and the batch program beside the module.

Run by ctest (tests/python/CMakeLists.txt), which sets PYTHONPATH to the module's build folder,
VANNOQUE_SPECTRA to the batch program and VANNOQUE_SOURCE to the source tree."""
import csv
import os
import subprocess
import sys
import threading

import numpy
import pytest

SPECTRA = os.environ.get("VANNOQUE_SPECTRA", "vannoque-spectra")
SOURCE = os.environ.get("VANNOQUE_SOURCE",
                        os.path.dirname(os.path.dirname(os.path.dirname(__file__))))


def noise_record(samples, seed, peak):
    """Enveloped noise starting from rest: a record with content at every period."""
    rng = numpy.random.default_rng(seed)
    t = numpy.arange(samples) / samples
    acc = rng.standard_normal(samples) * numpy.sin(numpy.pi * t) ** 2
    acc[0] = 0.0
    return acc * (peak / numpy.abs(acc).max())


def write_plain(path, acc):
    with open(path, "w") as f:
        f.writelines("%.17g\n" % a for a in acc)


def write_at2(path, acc_g, dt):
    """PEER NGA form: four header lines, values in g five a line."""
    with open(path, "w") as f:
        f.write("PEER NGA STRONG MOTION DATABASE RECORD\n")
        f.write("Test event, test station\n")
        f.write("ACCELERATION TIME SERIES IN UNITS OF G\n")
        f.write("NPTS=%7d, DT=%8.4f SEC\n" % (len(acc_g), dt))
        for i in range(0, len(acc_g), 5):
            f.write("".join("%16.7E" % a for a in acc_g[i:i + 5]) + "\n")


def write_columns(path, acc, dt):
    with open(path, "w") as f:
        f.write("time_s,acc_mm_s2\n")
        f.writelines("%.4f,%.17g\n" % (i * dt, a) for i, a in enumerate(acc))


@pytest.fixture
def records(tmp_path):
    """Three small records, one per format the batch program reads, and how each is read:
    name -> (path, read_record keywords)."""
    folder = tmp_path / "records"
    folder.mkdir()
    at2 = folder / "quake.AT2"
    write_at2(at2, noise_record(601, seed=1, peak=0.35), 0.01)
    plain = folder / "plain.txt"
    write_plain(plain, noise_record(500, seed=2, peak=180.0))  # cm/s2
    columns = folder / "pair.csv"
    write_columns(columns, noise_record(800, seed=3, peak=2400.0), 0.005)
    return {
        "quake.AT2": (str(at2), {}),
        "plain.txt": (str(plain), {"units": "cm/s2", "dt": 0.02}),
        "pair.csv": (str(columns), {}),
    }


def run_spectra(*args):
    """Runs the batch program; returns its exit status and standard error."""
    done = subprocess.run([SPECTRA, *map(str, args)], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return done.returncode, done.stderr


def spectra_csv(*args):
    """Runs the batch program, which must succeed; returns the rows of its standard output."""
    done = subprocess.run([SPECTRA, *map(str, args)], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    assert done.returncode == 0, done.stderr
    return list(csv.reader(done.stdout.splitlines()))


def read_csv(path):
    """The rows of a CSV file, without the comment lines a suite's files begin with."""
    with open(path, newline="") as f:
        return [row for row in csv.reader(f) if not (row and row[0].startswith("#"))]


def gil_free_while(work):
    """Whether this thread runs Python while `work` runs in another thread.

    The switch interval is made so long that the interpreter never takes the GIL from a running
    thread: the worker keeps it from started.set() into work() and lets it go only where work()
    itself releases it. This thread, woken by started, can then look at `done` while work() is
    still running only if work() released the GIL; otherwise it runs after the worker ended."""
    done = []
    started = threading.Event()

    def worker():
        started.set()
        work()
        done.append(True)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        started.wait()
        overlapped = not done
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    return overlapped
