"""What the module takes: a Record with its units, dt and gravity, or a bare array whose dt and
units must be given; what it refuses, with TypeError for the wrong kind and ValueError for the
wrong value; its thread counts; and many Python threads calling it at once."""
import concurrent.futures
import datetime
import math
import os
import subprocess
import sys

import numpy
import pytest
import vannoque

from conftest import noise_record, read_csv, run_spectra, write_at2

MEASURES = ["PGA_g", "PGV_mm_s", "PGD_mm", "arias_m_s", "D5_75_s", "D5_95_s", "CAV_m_s",
            "SI_mm", "ASI_g_s", "Tp_s", "Tm_s"]
GRID = "log:0.05:3:20"
EC8 = "ec8:type=1,ground=B,ag=0.25"


@pytest.mark.parametrize("gravity", [None, 9800.0], ids=["standard gravity", "gravity 9800"])
def test_measures_of_a_record_are_the_batch_programs_row(records, tmp_path, gravity):
    # No units, no dt, no gravity given: all come with the Record.
    for name, (path, how) in records.items():
        out = tmp_path / name
        options = ["--units", how["units"], "--dt", how["dt"]] if how else []
        if gravity:
            options += ["--gravity", gravity]
        status, err = run_spectra("-o", out, "--measures", out / "measures.csv", *options, path)
        assert status == 0, err
        r = vannoque.read_record(path, **how, **({"gravity": gravity} if gravity else {}))
        m = vannoque.measures(r)
        assert read_csv(out / "measures.csv")[1] == [name] + ["%.6e" % m[k] for k in MEASURES]


def test_the_quake_in_g_keeps_its_peak(records):
    # The AT2 file's own peak, 0.35 g by construction, read back as PGA in g: the number that
    # came out as 0.35 × 9806.65 when the reader's mm/s² were taken for g.
    r = vannoque.read_record(records["quake.AT2"][0])
    assert vannoque.measures(r)["PGA_g"] == pytest.approx(0.35, rel=1e-7)


# Each function given a Record, and given the Record's array with its dt and units.
CALLS = {
    "response_spectrum": (lambda a, **k: vannoque.response_spectrum(a, periods=GRID, **k)),
    "rotd": (lambda a, **k: vannoque.rotd(a, a, periods=GRID, **k)),
    "measures": (lambda a, **k: vannoque.measures(a, **k)),
    "fourier": (lambda a, **k: vannoque.fourier(a, **k)),
    "scale_factor": (lambda a, **k: vannoque.scale_factor(a, target=EC8, scale="0.2:2",
                                                          periods=GRID, **k)),
}


def assert_same(got, want):
    assert list(got) == list(want)
    for key in want:
        numpy.testing.assert_array_equal(got[key], want[key], err_msg=key)


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_record_gives_what_its_array_gives_with_its_units(records, call):
    path, how = records["plain.txt"]  # in cm/s² on disk, in mm/s² as read
    r = vannoque.read_record(path, **how, gravity=9800)
    want = call(r.acc, dt=r.dt, units=r.units, gravity=9800)
    assert_same(call(r), want)
    # dt, units and gravity given again, the Record's own, change nothing.
    assert_same(call(r, dt=r.dt, units="mm/s2", gravity=9800), want)
    # The array without its units is refused, never taken in another unit.
    with pytest.raises(TypeError) as raised:
        call(r.acc, dt=r.dt)
    assert ' is a bare array: give its units, units="g", "m/s2", "cm/s2" or "mm/s2", or pass ' \
           "the Record read_record returns, which carries them" in str(raised.value)
    with pytest.raises(TypeError) as raised:
        call(r.acc, units=r.units)
    assert " is a bare array: give its time step, dt (s)" in str(raised.value)


def test_a_bare_array_in_g_gives_the_records_numbers(records):
    # The same motion as the AT2 file's values in g and as the Record in mm/s².
    path = records["quake.AT2"][0]
    with open(path) as f:
        in_g = [float(v) for line in f.readlines()[4:] for v in line.split()]
    r = vannoque.read_record(path)
    assert_same(vannoque.measures(in_g, 0.01, units="g"), vannoque.measures(r))
    assert_same(vannoque.response_spectrum(in_g, 0.01, GRID, units="g"),
                vannoque.response_spectrum(r, periods=GRID))


@pytest.fixture
def two_records(tmp_path):
    """An AT2 record read with standard gravity and with 9800 mm/s² per g."""
    path = tmp_path / "q.AT2"
    write_at2(path, noise_record(400, seed=8, peak=0.2), 0.01)
    return vannoque.read_record(str(path)), vannoque.read_record(str(path), gravity=9800)


def test_what_contradicts_a_record_is_refused(two_records):
    r, r9800 = two_records
    for call, error, message in [
        (lambda: vannoque.measures(r, 0.02), ValueError,
         "dt 0.02 s differs from the time step 0.01 s of %s; leave dt out with a Record" % r.path),
        (lambda: vannoque.measures(r, units="g"), ValueError,
         "units 'g' differ from those of %s, 'mm/s2'; leave units out with a Record" % r.path),
        (lambda: vannoque.fourier(r, gravity=9800), ValueError,
         "gravity 9800 mm/s² differs from the 9806.65 mm/s² %s was read with; read it with "
         "gravity=9800" % r.path),
        (lambda: vannoque.rotd(r, r9800, periods=[1.0]), ValueError,
         "%s was read with gravity 9806.65 mm/s² but %s with 9800 mm/s²; read both with the same"
         % (r.path, r.path)),
        (lambda: vannoque.rotd(r, r.acc, periods=[1.0], units="g"), ValueError,
         "units 'g' differ from those of %s" % r.path),
        (lambda: vannoque.response_spectrum(r, GRID), TypeError,
         "dt must be a real number, not str; a Record carries its dt: name the arguments after "
         "it (periods=...)"),
        (lambda: vannoque.response_spectrum(r), TypeError,
         "response_spectrum() missing required argument 'periods'"),
        (lambda: vannoque.scale_factor(r, scale="1:2", periods=[1.0]), TypeError,
         "scale_factor() missing required argument 'target'"),
    ]:
        with pytest.raises(error) as raised:
            call()
        assert message in str(raised.value)
    # A Record beside a bare array in its units, and the pair's time steps given as its own.
    assert_same(vannoque.rotd(r, r.acc, (0.01, 0.01), [1.0], units="mm/s2"),
                vannoque.rotd(r, r, periods=[1.0]))


ACC = numpy.sin(numpy.arange(200) * 0.3)
COMPLEX = ACC + 0.5j
KINDS = "must hold real numbers (floats or integers), not "

# (call, the exception's type, a part of its message)
REFUSED = {
    "complex record": (lambda: vannoque.response_spectrum(COMPLEX, 0.01, [1.0], units="g"),
                       TypeError, "acc " + KINDS + "complex numbers (complex128)"),
    "complex record, measures": (lambda: vannoque.measures(COMPLEX, 0.01, units="g"),
                                 TypeError, "acc " + KINDS + "complex numbers"),
    "complex record, fourier": (lambda: vannoque.fourier(COMPLEX, 0.01, units="g"),
                                TypeError, "acc " + KINDS + "complex numbers"),
    "complex second component": (lambda: vannoque.rotd(ACC, COMPLEX, 0.01, [1.0], units="g"),
                                 TypeError, "acc2 " + KINDS + "complex numbers"),
    "complex record, scale_factor": (
        lambda: vannoque.scale_factor(COMPLEX, 0.01, EC8, "0.5:1", [0.5, 1.0], units="g"),
        TypeError, "acc " + KINDS + "complex numbers"),
    "bool record": (lambda: vannoque.measures(ACC > 0, 0.01, units="g"), TypeError,
                    "acc " + KINDS + "bool"),
    "text record": (lambda: vannoque.response_spectrum(["0.1", "0.2"], 0.01, [1.0], units="g"),
                    TypeError, "acc " + KINDS + "text (<U3)"),
    "record of objects": (
        lambda: vannoque.measures(numpy.array([0.0, 1.0, 0.5], dtype=object), 0.01, units="g"),
        TypeError, "acc " + KINDS + "Python objects"),
    "record of dates": (
        lambda: vannoque.fourier(numpy.array(["2023-02-06T01:17"] * 3, dtype="datetime64[s]"),
                                 0.01, units="g"),
        TypeError, "acc " + KINDS + "dates or times (datetime64[s])"),
    "None as the record": (lambda: vannoque.measures(None, 0.01, units="g"), TypeError,
                           "acc " + KINDS + "Python objects"),
    "ragged record": (lambda: vannoque.measures([[0.0, 1.0], [2.0]], 0.01, units="g"),
                      ValueError, "acc must be an array of real numbers: "),
    "record of two dimensions, measures": (
        lambda: vannoque.measures(numpy.zeros((4, 2)), 0.01, units="g"), ValueError,
        "acc must be one-dimensional, not of shape (4, 2)"),
    "record of two dimensions, fourier": (
        lambda: vannoque.fourier(numpy.zeros((1, 4)), 0.01, units="g"), ValueError,
        "acc must be one-dimensional, not of shape (1, 4)"),
    "one number as the record": (lambda: vannoque.measures(1.0, 0.01, units="g"), ValueError,
                                 "acc must be one-dimensional, not of shape ()"),
    "sample out of range in mm/s²": (
        lambda: vannoque.measures([0.0, 1e306, 0.0], 0.01, units="g"), ValueError,
        "Sample 1 of the record (counting from 0), 1e+306, is out of range once converted to "
        "mm/s²"),
    "infinite sample": (lambda: vannoque.fourier([0.0, math.inf], 0.01, units="mm/s2"),
                        ValueError,
                        "Sample 1 of the record (counting from 0) is inf, not a finite number"),
    "no period": (lambda: vannoque.response_spectrum(ACC, 0.01, [], units="g"), ValueError,
                  "periods is empty: give at least one period"),
    "no period, rotd": (lambda: vannoque.rotd(ACC, ACC, 0.01, numpy.array([]), units="g"),
                        ValueError, "periods is empty: give at least one period"),
    "no period, scale_factor": (
        lambda: vannoque.scale_factor(ACC, 0.01, EC8, "@0.5", [], units="g"), ValueError,
        "periods is empty: give at least one period"),
    "no period, design_spectrum": (lambda: vannoque.design_spectrum(EC8, []), ValueError,
                                   "periods is empty: give at least one period"),
    "no period, periods": (lambda: vannoque.periods([]), ValueError,
                           "periods is empty: give at least one period"),
    "complex periods": (lambda: vannoque.response_spectrum(ACC, 0.01, [1j], units="g"),
                        TypeError, "periods " + KINDS + "complex numbers"),
    "bool damping": (lambda: vannoque.response_spectrum(ACC, 0.01, [1.0], damping=True,
                                                        units="g"),
                     TypeError, "damping " + KINDS + "bool"),
    "complex damping": (lambda: vannoque.rotd(ACC, ACC, 0.01, [1.0], damping=[0.05j],
                                              units="g"),
                        TypeError, "damping " + KINDS + "complex numbers"),
    "bool dt": (lambda: vannoque.measures(ACC, True, units="g"), TypeError,
                "dt must be a real number, not bool"),
    "complex dt": (lambda: vannoque.fourier(ACC, 0.01j, units="g"), TypeError,
                   "dt must be a real number, not complex"),
    "text dt": (lambda: vannoque.response_spectrum(ACC, "0.01", [1.0], units="g"), TypeError,
                "dt must be a real number, not str"),
    "dt of a date": (lambda: vannoque.measures(ACC, datetime.timedelta(seconds=1), units="g"),
                     TypeError, "dt must be a real number, not datetime.timedelta"),
    "fourier, gravity 0": (lambda: vannoque.fourier(ACC, 0.01, units="mm/s2", gravity=0),
                           ValueError, "The gravity 0 mm/s² is not a positive number"),
    "fourier, gravity nan": (lambda: vannoque.fourier(ACC, 0.01, units="g", gravity=math.nan),
                             ValueError, "The gravity nan mm/s² is not a positive number"),
    "measures, negative gravity": (lambda: vannoque.measures(ACC, 0.01, units="g", gravity=-1),
                                   ValueError, "The gravity -1 mm/s² is not a positive number"),
    "complex gravity": (lambda: vannoque.measures(ACC, 0.01, units="g", gravity=9.8j),
                        TypeError, "gravity must be a real number, not complex"),
    "negative threads": (lambda: vannoque.measures(ACC, 0.01, units="g", threads=-3),
                         ValueError, "threads: -3 is not a thread count"),
    "no periods given": (lambda: vannoque.rotd(ACC, ACC, 0.01, units="g"), TypeError,
                         "rotd() missing required argument 'periods'"),
    "no scale given": (lambda: vannoque.scale_factor(ACC, 0.01, EC8, periods=[1.0], units="g"),
                       TypeError, "scale_factor() missing required argument 'scale'"),
}


@pytest.mark.parametrize("call,error,message", REFUSED.values(), ids=REFUSED.keys())
def test_what_the_module_cannot_take_is_refused(call, error, message):
    with pytest.raises((TypeError, ValueError)) as raised:
        call()
    assert raised.type is error or (error is ValueError and raised.type is vannoque.Error)
    assert message in str(raised.value)


# The numbers inside a text argument: one grammar with the batch program's, each case beside its
# boundary, the same verdict through every text that takes a number. "1,5" stands where one number
# stands (in a list its comma separates items).
NUMBER_TEXTS = {
    "periods": lambda x: vannoque.periods("0.1:10:" + x),
    "periods list": lambda x: vannoque.periods("0.1," + x),
    "dampings": lambda x: vannoque.dampings("0.05," + x),
    "filter": lambda x: vannoque.measures(ACC, 0.01, units="g", filter="0:" + x),
    "target key": lambda x: vannoque.design_spectrum("ec8:type=1,ground=B,ag=" + x, [0.5]),
    "scale": lambda x: vannoque.scale_factor(ACC, 0.01, EC8, "@" + x, [0.5, 1.0], units="g"),
}
NUMBERS = {"+1": True, "-0": True, ".5": True, "5.": True, "1e3": True, "1e": False, " 1": True,
           "1 ": True, "0x10": False, "inf": False, "nan": False, "1,5": False}


@pytest.mark.parametrize("entry", NUMBER_TEXTS.keys())
def test_one_number_grammar_in_every_text(entry):
    for text, number in NUMBERS.items():
        if entry in ("periods list", "dampings", "target key") and text == "1,5":
            continue
        try:
            NUMBER_TEXTS[entry](text)
            message = ""
        except ValueError as e:  # vannoque.Error too
            message = str(e)
        if number:
            assert "is not a number" not in message, (text, message)
        else:
            assert "'%s' is not a number" % text in message, (text, message)
    assert list(vannoque.periods("+1, .5,5.")) == [1, 0.5, 5]


def test_a_record_of_integers_or_single_precision_is_taken():
    # Values and a time step that single precision holds exactly.
    want = vannoque.response_spectrum([0.0, 3.0, -2.0, 1.0], 0.25, [0.5, 2.0], units="cm/s2")
    for given in (numpy.array([0, 3, -2, 1], dtype=numpy.int16), numpy.float32([0, 3, -2, 1])):
        assert_same(vannoque.response_spectrum(given, numpy.float32(0.25), numpy.float32([0.5, 2]),
                                               units="cm/s2"), want)


CORES = len(os.sched_getaffinity(0))

# In a process of its own: a crash there fails this test instead of ending pytest, and its
# standard error holds only what the module wrote.
THREADS_CHILD = r"""
import numpy, os, sys, vannoque
acc = numpy.sin(numpy.arange(3000) * 0.05) * numpy.linspace(0, 1, 3000)
one = vannoque.response_spectrum(acc, 0.01, "0.02:3:0.02", units="g", threads=1)
for threads in (CORES + 1, 4 * CORES, 4 * CORES + 1, 100000):
    got = vannoque.response_spectrum(acc, 0.01, "0.02:3:0.02", units="g", threads=threads)
    for key in one:
        numpy.testing.assert_array_equal(got[key], one[key])
m = vannoque.measures(acc, 0.01, units="g", threads=100000)
r = vannoque.rotd(acc, acc[::-1], 0.01, [0.5, 1.0], units="g", threads=100000)
print(len(os.listdir("/proc/self/task")))
""".replace("CORES", str(CORES))


def test_threads_beyond_four_per_core_run_capped_and_quietly():
    done = subprocess.run([sys.executable, "-c", THREADS_CHILD], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""  # no oneTBB warning about the number of workers
    # The main thread and at most 4 per core less one, the caller's: never 10⁵.
    assert int(done.stdout) <= 4 * CORES


def test_sixteen_python_threads_get_what_one_gets():
    acc = [noise_record(1500, seed=s, peak=0.3) for s in range(16)]

    def work(i):
        a = acc[i]
        return (vannoque.response_spectrum(a, 0.01, GRID, damping=[0.02, 0.05], units="g",
                                           threads=(None, 1, 2, 9)[i % 4]),
                vannoque.measures(a, 0.01, units="g"),
                vannoque.rotd(a, acc[(i + 1) % 16], 0.01, GRID, units="g"))

    alone = [work(i) for i in range(16)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=16) as pool:
        together = list(pool.map(work, range(16)))
    for one, many in zip(alone, together):
        for want, got in zip(one, many):
            assert_same(got, want)
