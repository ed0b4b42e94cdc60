"""examples/dask_spectra.py on a LocalCluster of two worker processes: the batch program's files,
byte for byte, and no process left when it ends."""
import ctypes
import os
import subprocess
import sys
import time

import psutil

from conftest import SOURCE, run_spectra, write_plain, noise_record

EXAMPLE = os.path.join(SOURCE, "examples", "dask_spectra.py")
PR_SET_CHILD_SUBREAPER = 36


def adopt_orphans():
    """Processes orphaned below this one become its children instead of init's, so a worker the
    example leaves running shows up in psutil's children()."""
    libc = ctypes.CDLL(None, use_errno=True)
    assert libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, os.strerror(ctypes.get_errno())


def leftover_children(wait=10.0):
    deadline = time.monotonic() + wait
    while True:
        alive = [p for p in psutil.Process().children(recursive=True)
                 if p.status() != psutil.STATUS_ZOMBIE]
        for p in psutil.Process().children():
            try:
                os.waitpid(p.pid, os.WNOHANG)  # reap what has ended
            except ChildProcessError:
                pass
        if not alive or time.monotonic() > deadline:
            return alive
        time.sleep(0.1)


def run_example(*args):
    return subprocess.run([sys.executable, EXAMPLE, "--workers", "2", *map(str, args)],
                          capture_output=True, text=True, timeout=300)


def test_the_dask_example_writes_the_batch_programs_files(records, tmp_path):
    adopt_orphans()
    paths = [path for path, how in records.values() if not how]  # AT2 and columns
    plain, plain_how = records["plain.txt"]
    broken = tmp_path / "records" / "broken.AT2"
    broken.write_text("PEER\nevent\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS= 3, DT= .01 SEC\n1 2\n")
    grid = ["--periods", "log:0.02:5:30", "--damping", "0.02,0.05"]

    batch, dask = tmp_path / "batch", tmp_path / "dask"
    status, err = run_spectra("-o", batch, *grid, *paths)
    assert status == 0, err
    done = run_example("-o", dask, *grid, os.path.join(tmp_path, "records", "*.AT2"),
                       records["pair.csv"][0], broken)
    assert done.returncode == 1, done.stderr  # the broken record fails, the others are written
    assert "%s:5:" % broken in done.stderr or str(broken) in done.stderr
    assert "3 records: 2 written to %s, 1 failed" % dask in done.stderr
    for path in paths:
        name = os.path.basename(path) + ".csv"
        with open(batch / name, "rb") as want, open(dask / name, "rb") as got:
            assert got.read() == want.read(), name
    assert sorted(os.listdir(dask)) == ["pair.csv.csv", "quake.AT2.csv"]  # no temporary left

    # A plain record with its units, time step and the window's gravity, and --skip-existing
    # leaving the others.
    plain_options = ["--units", plain_how["units"], "--dt", plain_how["dt"], "--gravity", 9800]
    status, err = run_spectra("-o", tmp_path / "batch-plain", *grid, *plain_options, plain)
    assert status == 0, err
    before = {n: os.stat(dask / n).st_mtime_ns for n in os.listdir(dask)}
    done = run_example("-o", dask, *grid, *plain_options, "--skip-existing", *paths, plain)
    assert done.returncode == 0, done.stderr
    assert "3 records: 1 written to %s, 0 failed, 2 skipped" % dask in done.stderr
    assert {n: os.stat(dask / n).st_mtime_ns for n in before} == before
    with open(tmp_path / "batch-plain" / "plain.txt.csv", "rb") as want, \
            open(dask / "plain.txt.csv", "rb") as got:
        assert got.read() == want.read()

    left = leftover_children()
    for p in left:
        p.kill()
    assert not left, [p.cmdline() for p in left]


def test_a_bad_grid_is_a_usage_error(tmp_path):
    write_plain(tmp_path / "r.txt", noise_record(50, seed=4, peak=100.0))
    done = run_example("-o", tmp_path / "out", "--periods", "0.05:6", "--dt", "0.01",
                       tmp_path / "r.txt")
    assert done.returncode == 2
    assert "0.05:6" in done.stderr
    assert not (tmp_path / "out").exists()
