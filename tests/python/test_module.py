"""The module against the batch program, its errors, its shapes and the GIL."""
import math
import pathlib

import numpy
import pytest
import vannoque

from conftest import gil_free_while, read_csv, run_spectra

QUANTITIES = ("SD_mm", "SV_mm_s", "SA_g", "PSV_mm_s", "PSA_g")


@pytest.mark.parametrize("method", ["exact", "duhamel"])
@pytest.mark.parametrize("grid,damping", [
    ("0.05:2:0.05", "0.05"),
    ("log:0.02:5:40", "0.02,0.05,0.1"),
    ("0,0.01,0.3,1,4", "0"),
])
def test_spectra_equal_the_batch_programs_csv(records, tmp_path, method, grid, damping):
    out = tmp_path / "out"
    for name, (path, how) in records.items():
        options = ["--units", how["units"], "--dt", how["dt"]] if how else []
        status, err = run_spectra("-o", out, "--periods", grid, "--damping", damping,
                                  "--method", method, *options, path)
        record = vannoque.read_record(path, **how)
        if status != 0:  # refused: the module refuses it too, in the same words
            with pytest.raises(ValueError) as raised:
                vannoque.response_spectrum(record.acc, record.dt, grid, damping=damping,
                                           method=method, units=record.units)
            assert err.splitlines() == [path + ": " + str(raised.value)]
            continue
        rows = read_csv(out / (name + ".csv"))
        assert rows[0] == ["record", "damping", "period_s", *QUANTITIES]

        s = vannoque.response_spectrum(record.acc, record.dt, grid, damping=damping,
                                       method=method, units=record.units)
        want = []
        for d, xi in enumerate(s["damping"]):
            for p, period in enumerate(s["period_s"]):
                # The Duhamel method gives no SV, SA, PSV: empty fields but on the ground's row
                # (SA = PSA = peak ground acceleration, SV = PSV = 0).
                ground = {"SV_mm_s": 0.0, "SA_g": s["PSA_g"][d, p], "PSV_mm_s": 0.0}
                want.append([name, "%.6e" % xi, "%.6e" % period] + [
                    "%.6e" % s[q][d, p] if q in s else "%.6e" % ground[q] if period == 0 else ""
                    for q in QUANTITIES])
        assert rows[1:] == want


def test_acceleration_in_g_is_converted_as_the_reader_converts_it(records):
    # The AT2 file's own values in g, given to the module, sweep to the same bits as the
    # record the reader converted: both multiply by the same gravity.
    path = records["quake.AT2"][0]
    with open(path) as f:
        values = [float(v) for line in f.readlines()[4:] for v in line.split()]
    record = vannoque.read_record(path)
    from_g = vannoque.response_spectrum(values, 0.01, "log:0.05:4:25", units="g")
    from_mm = vannoque.response_spectrum(record.acc, record.dt, "log:0.05:4:25",
                                         units=record.units)
    for q in QUANTITIES:
        numpy.testing.assert_array_equal(from_g[q], from_mm[q])
    # and g is standard gravity unless told otherwise
    numpy.testing.assert_array_equal(record.acc, numpy.array(values) * 9806.65)
    assert vannoque.STANDARD_GRAVITY == 9806.65
    numpy.testing.assert_array_equal(vannoque.read_record(path, gravity=9800).acc,
                                     numpy.array(values) * 9800)
    window = vannoque.response_spectrum(values, 0.01, [0.5], units="g", gravity=9800)
    standard = vannoque.response_spectrum(values, 0.01, [0.5], units="g")
    # SD scales with the gravity the record is converted with, SA in g does not
    numpy.testing.assert_allclose(window["SD_mm"] / standard["SD_mm"], 9800 / 9806.65,
                                  rtol=1e-13)
    numpy.testing.assert_allclose(window["SA_g"], standard["SA_g"], rtol=1e-13)


def test_read_record_returns_the_record_as_read(records):
    path, how = records["plain.txt"]
    record = vannoque.read_record(path, **how)
    assert (record.dt, record.units, record.format, record.path, record.name) == (
        0.02, "mm/s2", "plain", path, "plain.txt")
    with open(path) as f:
        cm = numpy.array([float(line) for line in f])
    numpy.testing.assert_array_equal(record.acc, cm * 10)
    assert record.acc.dtype == numpy.float64 and record.acc.shape == (500,)
    assert vannoque.read_record(pathlib.Path(path), **how).path == path


def test_shapes_follow_the_damping_given():
    acc = numpy.sin(numpy.arange(200) * 0.3)
    one = vannoque.response_spectrum(acc, 0.01, [0.1, 0.5, 1.0], damping=0.05, units="g")
    many = vannoque.response_spectrum(acc, 0.01, [0.1, 0.5, 1.0], damping=[0.02, 0.05], units="g")
    text = vannoque.response_spectrum(acc, 0.01, [0.1, 0.5, 1.0], damping="0.05", units="g")
    duhamel = vannoque.response_spectrum(acc, 0.01, [0.1, 0.5, 1.0], method="duhamel", units="g")
    assert set(one) == {"damping", "period_s", *QUANTITIES}
    assert set(duhamel) == {"damping", "period_s", "SD_mm", "PSA_g"}
    for q in QUANTITIES:
        assert one[q].shape == (3,) and many[q].shape == (2, 3) and text[q].shape == (1, 3)
        numpy.testing.assert_array_equal(many[q][1], one[q])
        numpy.testing.assert_array_equal(text[q][0], one[q])
    assert one["damping"] == 0.05
    numpy.testing.assert_array_equal(many["damping"], [0.02, 0.05])
    numpy.testing.assert_array_equal(one["period_s"], [0.1, 0.5, 1.0])


def test_arrays_of_any_layout_and_type_are_taken():
    acc = numpy.sin(numpy.arange(400) * 0.2)
    want = vannoque.response_spectrum(acc, 0.01, [0.2, 0.7], units="g")
    for given in (acc.tolist(), acc.astype(">f8"),
                  numpy.repeat(acc, 2)[::2], numpy.asfortranarray(acc)):
        got = vannoque.response_spectrum(given, 0.01, numpy.array([0.2, 0.7]), units="g")
        numpy.testing.assert_array_equal(got["SD_mm"], want["SD_mm"])


def test_the_thread_count_changes_no_bit():
    acc = numpy.sin(numpy.arange(3000) * 0.05) * numpy.linspace(0, 1, 3000)
    one = vannoque.response_spectrum(acc, 0.01, "0.02:3:0.02", threads=1, units="g")
    all_cores = vannoque.response_spectrum(acc, 0.01, "0.02:3:0.02", units="g")
    for q in QUANTITIES:
        numpy.testing.assert_array_equal(one[q], all_cores[q])


def test_periods_are_the_batch_programs_grids():
    numpy.testing.assert_array_equal(vannoque.periods("0.05:0.2:0.05"),
                                     [0.05 + i * 0.05 for i in range(4)])
    log = vannoque.periods("log:0.01:10:4")
    assert log[0] == 0.01 and log[-1] == 10 and len(log) == 4
    numpy.testing.assert_allclose(log, [0.01, 0.1, 1, 10], rtol=1e-14)
    numpy.testing.assert_array_equal(vannoque.periods("0,0.01,0.1"), [0, 0.01, 0.1])
    numpy.testing.assert_array_equal(vannoque.periods([0.5, 1]), [0.5, 1.0])
    numpy.testing.assert_array_equal(vannoque.dampings("0.02,0.05"), [0.02, 0.05])


ACC = numpy.sin(numpy.arange(100) * 0.3)


def spectrum(acc=ACC, dt=0.01, periods=(1.0,), units="g", **keywords):
    return vannoque.response_spectrum(acc, dt, list(periods), units=units, **keywords)


BAD_INPUT = {
    "nan in the record": (lambda: spectrum([0.0, math.nan, 1.0]),
                          "Sample 1 of the record (counting from 0) is nan, not a finite number"),
    "inf in the record": (lambda: spectrum([0.0, 1.0, -math.inf]),
                          "Sample 2 of the record (counting from 0) is -inf, not a finite number"),
    "nan with the ground's row only": (lambda: spectrum([math.nan], periods=[0.0]),
                                       "Sample 0 of the record"),
    "no sample": (lambda: spectrum([]), "The record holds no sample"),
    "negative dt": (lambda: spectrum(dt=-0.01), "The time step -0.01 s is not a positive number"),
    "zero dt": (lambda: spectrum(dt=0.0), "The time step 0 s is not a positive number"),
    "nan dt": (lambda: spectrum(dt=math.nan), "The time step nan s is not a positive number"),
    "damping 1": (lambda: spectrum(damping=1.0), "The damping ratio 1 lies outside 0 ≤ ξ < 1"),
    "negative damping": (lambda: spectrum(damping=[0.05, -0.1]),
                         "The damping ratio -0.1 lies outside 0 ≤ ξ < 1"),
    "no damping": (lambda: spectrum(damping=[]), "No damping ratio is given"),
    "gravity 0": (lambda: spectrum(gravity=0.0), "The gravity 0 mm/s² is not a positive number"),
    "damping text": (lambda: spectrum(damping="0.05,x"), "'0.05,x': 'x' is not a number"),
    "duhamel period below dt": (
        lambda: spectrum(method="duhamel", periods=[0.5, 0.005]),
        "the Duhamel method needs periods of at least the time step, 0.01 s; 0.005 s is below it"),
    "unknown method": (lambda: spectrum(method="newmark"),
                       "method: 'newmark' is neither exact nor duhamel"),
    "unknown units": (lambda: spectrum(units="ft/s2"),
                      "units: 'ft/s2' is none of g, m/s2, cm/s2, mm/s2"),
    "negative period": (lambda: spectrum(periods=[0.5, -1.0]), "T = -1 s: the period is negative"),
    "nan period": (lambda: spectrum(periods=[math.nan]), "T = nan s: the period is not finite"),
    "grid text": (lambda: vannoque.response_spectrum(ACC, 0.01, "0.05:6", units="g"),
                  "'0.05:6': write start:end:step"),
    "no thread": (lambda: spectrum(threads=0), "threads: 0 is not a thread count"),
    "record of two dimensions": (lambda: spectrum(numpy.zeros((2, 3))),
                                 "acc must be one-dimensional, not of shape (2, 3)"),
    "periods of two dimensions": (lambda: vannoque.response_spectrum(ACC, 0.01, [[1.0]], units="g"),
                                  "periods must be one-dimensional, not of shape (1, 1)"),
    "log grid of no period": (lambda: vannoque.periods("log:0.01:10:0"),
                              "'log:0.01:10:0': a log grid needs at least 1 period, not 0"),
    "damping ratio 1": (lambda: vannoque.dampings("0.05,1"),
                        "'0.05,1': the damping ratio '1' lies outside 0 ≤ ξ < 1"),
    "missing file": (lambda: vannoque.read_record("/nonexistent/quake.AT2"),
                     "/nonexistent/quake.AT2"),
    "unknown format": (lambda: vannoque.read_record(__file__, format="wav"),
                       "format: 'wav' is none of auto, plain, at2, columns"),
}


@pytest.mark.parametrize("call,message", BAD_INPUT.values(), ids=BAD_INPUT.keys())
def test_bad_input_raises_value_error_with_the_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert message in str(raised.value)


def test_record_file_errors_name_file_and_line(tmp_path):
    short = tmp_path / "short.AT2"
    short.write_text("PEER\nevent\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS=      4, DT=   .0100 SEC\n"
                     "  .1E-01  .2E-01  .3E-01\n")
    plain = tmp_path / "plain.txt"
    plain.write_text("1.5\n2x\n")
    for call, message in [
        (lambda: vannoque.read_record(str(short)), "%s:4: NPTS is 4 but 3 values follow" % short),
        (lambda: vannoque.read_record(str(plain), dt=0.01), "%s:2: '2x'" % plain),
        (lambda: vannoque.read_record(str(plain)), str(plain)),
    ]:
        with pytest.raises(ValueError) as raised:
            call()
        assert message in str(raised.value)


def test_the_engine_runs_without_the_gil():
    acc = numpy.sin(numpy.arange(20000) * 0.01)

    def spectrum():
        vannoque.response_spectrum(acc, 0.005, "0.01:10:0.01", threads=1, units="g")

    def python_loop():
        sum(i * i for i in range(2_000_000))

    # The probe sees a thread that holds the GIL as such ...
    assert not gil_free_while(python_loop)
    # ... and the engine's call as one that does not. The call lasts long enough that this thread,
    # once woken, is scheduled before it ends; a retry covers a machine too busy for that.
    assert any(gil_free_while(spectrum) for _ in range(3))
