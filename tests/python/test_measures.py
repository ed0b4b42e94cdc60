"""rotd, measures, fourier, and the processing keywords: against the batch program's files and
against closed forms worked by hand."""
import math

import numpy
import pytest
import vannoque

from conftest import gil_free_while, read_csv, run_spectra, spectra_csv, write_plain

G = 9806.65  # standard gravity, mm/s² per g
MEASURES = ["PGA_g", "PGV_mm_s", "PGD_mm", "arias_m_s", "D5_75_s", "D5_95_s", "CAV_m_s",
            "SI_mm", "ASI_g_s", "Tp_s", "Tm_s"]
FOURIER = ["series", "frequency_hz", "amplitude_mm_s"]
GRID = "log:0.05:3:30"

# The batch program's processing options and the module's keywords for them.
PROCESSING = {
    "as read": {},
    "baseline 2": {"baseline": 2},
    "baseline 0, then 0.2-20 Hz": {"baseline": 0, "filter": "0.2:20"},
    "low-pass 15 Hz": {"filter": "0:15"},
}


@pytest.mark.parametrize("processing", PROCESSING.values(), ids=PROCESSING.keys())
def test_measures_fourier_and_spectra_equal_the_batch_programs_files(records, tmp_path,
                                                                     processing):
    batch_options = [a for k, v in processing.items() for a in ("--" + k, v)]
    for name, (path, how) in records.items():
        out = tmp_path / name
        options = ["--units", how["units"], "--dt", how["dt"]] if how else []
        status, err = run_spectra("-o", out, "--measures", out / "measures.csv", "--fourier",
                                  "--periods", GRID, *batch_options, *options, path)
        assert status == 0, err
        r = vannoque.read_record(path, **how)
        keywords = dict(units=r.units, **processing)

        m = vannoque.measures(r.acc, r.dt, **keywords)
        assert list(m) == MEASURES
        assert read_csv(out / "measures.csv") == [["record", *MEASURES],
                                                  [name] + ["%.6e" % m[k] for k in MEASURES]]

        f = vannoque.fourier(r.acc, r.dt, **keywords)
        assert read_csv(out / (name + ".fas.csv")) == [FOURIER] + [
            ["FAS", "%.6e" % hz, "%.6e" % a] for hz, a in zip(f["frequency_hz"], f["FAS_mm_s"])
        ] + [["FAS_smoothed", "%.6e" % hz, "%.6e" % a]
             for hz, a in zip(f["smoothed_frequency_hz"], f["FAS_smoothed_mm_s"])]

        s = vannoque.response_spectrum(r.acc, r.dt, GRID, **keywords)
        assert [row[5:] for row in read_csv(out / (name + ".csv"))[1:]] == [
            ["%.6e" % s[q][p] for q in ("SA_g", "PSV_mm_s", "PSA_g")]
            for p in range(len(s["period_s"]))]


def sine(amplitude, frequency, dt, samples):
    return amplitude * numpy.sin(2 * numpy.pi * frequency * dt * numpy.arange(samples))


def test_measures_of_a_sine_are_the_closed_forms():
    # 0.3 g at 2.5 Hz for 4 s (10 whole cycles, 20 samples a half cycle), from rest at t = 0.
    A, f, dt, seconds = 0.3, 2.5, 0.01, 4.0
    n_half = 20
    h = math.pi / n_half  # the phase step 2π·f·dt
    m = vannoque.measures(sine(A, f, dt, 401), dt, units="g")
    # Each half cycle, the trapezoids of |sin| sum to dt·Σ_{k=0}^{n} sin(kπ/n) = dt·cot(h/2):
    # the velocity's rise over the first half cycle (its peak) and CAV's share of each.
    half_cycle = A * G * dt / math.tan(h / 2)  # mm/s
    want = {
        "PGA_g": A,  # the 10th sample is the crest, sin(π/2)
        "PGV_mm_s": half_cycle,
        "CAV_m_s": 2 * f * seconds * half_cycle / 1000,
        # π/(2g)·∫a² dt, the trapezoids of sin² over whole cycles summing to seconds/2 exactly
        "arias_m_s": math.pi / (2 * G) * (A * G) ** 2 * seconds / 2 / 1000,
    }
    for key, value in want.items():
        assert m[key] == pytest.approx(value, rel=1e-12), key


def test_fourier_of_a_sine_peaks_at_its_frequency():
    # 400 samples at 0.01 s: 2.5 Hz is the 10th frequency, 1/(n·dt) apart, and the transform of
    # A·sin there is A·n/2, times dt: A·duration/2.
    A, dt, n = 0.2, 0.01, 400
    s = vannoque.fourier(sine(A, 2.5, dt, n), dt, units="g")
    numpy.testing.assert_allclose(s["frequency_hz"], numpy.arange(1, n // 2 + 1) / (n * dt),
                                  rtol=1e-15)
    peak = numpy.argmax(s["FAS_mm_s"])
    assert (peak, s["frequency_hz"][peak]) == (9, pytest.approx(2.5, rel=1e-15))
    assert s["FAS_mm_s"][peak] == pytest.approx(A * G * n * dt / 2, rel=1e-12)
    others = numpy.delete(s["FAS_mm_s"], peak)
    assert others.max() < 1e-9 * s["FAS_mm_s"][peak]
    # The smoothing at chosen frequencies, a text or a sequence: a wider window spreads the
    # peak further; the frequencies outside the spectrum's own (0.25 … 50 Hz) are left out.
    at = vannoque.fourier(sine(A, 2.5, dt, n), dt, units="g",
                          fourier_frequencies=[0.1, 2.5, 60])
    assert list(at["smoothed_frequency_hz"]) == [2.5]
    wide = vannoque.fourier(sine(A, 2.5, dt, n), dt, b=10, units="g", fourier_frequencies="2.5")
    assert wide["FAS_smoothed_mm_s"][0] < at["FAS_smoothed_mm_s"][0]
    # The default: 200 frequencies from 0.1 to 50 Hz spaced evenly in log, those within.
    grid = 0.1 * 500 ** (numpy.arange(200) / 199)
    numpy.testing.assert_allclose(s["smoothed_frequency_hz"],
                                  grid[(grid >= 0.25 - 1e-12) & (grid <= 50 + 1e-9)], rtol=1e-14)


def test_si_damping_names_its_key():
    # A constant 0.1 g for 4 s: SI at 20 % is below SI at 5 % (the step response's overshoot
    # 1 + exp(−ξπ/√(1 − ξ²)) falls from 1.854 to 1.527); ASI and Tp stay at 5 %.
    acc = numpy.full(4001, 0.1)
    m5 = vannoque.measures(acc, 0.001, units="g")
    m20 = vannoque.measures(acc, 0.001, units="g", si_damping=0.2)
    assert "SI_mm" in m5 and "SI20_mm" in m20 and "SI_mm" not in m20
    assert m20["SI20_mm"] == pytest.approx(m5["SI_mm"] * 1.526621 / 1.854468, rel=1e-3)
    assert (m20["ASI_g_s"], m20["Tp_s"]) == (m5["ASI_g_s"], m5["Tp_s"])


PERIODS = [0.0, 0.1, 0.5, 2.0]
ROTD = ["RotD00_g", "RotD50_g", "RotD100_g", "GM_g", "RotD100_angle_deg"]


@pytest.mark.parametrize("processing", PROCESSING.values(), ids=PROCESSING.keys())
def test_rotd_equals_the_batch_programs_rows(tmp_path, processing):
    # Two components in cm/s², the second shorter (padded with zeros by both).
    first, second = tmp_path / "a.txt", tmp_path / "b.txt"
    write_plain(first, 300 * record(seed=3))
    write_plain(second, 200 * record(samples=1100, seed=4))
    batch_options = [a for k, v in processing.items() for a in ("--" + k, v)]
    rows = spectra_csv("--rotd", "--units", "cm/s2", "--dt", "0.01", "--periods", GRID,
                       "--damping", "0.02,0.05", *batch_options, first, second)
    a, b = (vannoque.read_record(p, units="cm/s2", dt=0.01) for p in (first, second))
    r = vannoque.rotd(a.acc, b.acc, (a.dt, b.dt), GRID, damping="0.02,0.05", units=a.units,
                      **processing)
    assert rows[0] == ["pair", "damping", "period_s", *ROTD]
    assert rows[1:] == [
        ["a.txt+b.txt", "%.6e" % xi, "%.6e" % period] +
        ["%.6e" % r[q][d, p] for q in ROTD[:-1]] + [str(r["RotD100_angle_deg"][d, p])]
        for d, xi in enumerate(r["damping"]) for p, period in enumerate(r["period_s"])]


def record(samples=1500, seed=7):
    rng = numpy.random.default_rng(seed)
    acc = rng.standard_normal(samples) * numpy.sin(numpy.linspace(0, numpy.pi, samples)) ** 2
    return 0.3 * acc / numpy.abs(acc).max()


@pytest.mark.parametrize("phi", [0, 30, 90, 117, 179])
def test_rotd_of_one_motion_along_an_angle(phi):
    # acc1 = a·cos φ, acc2 = a·sin φ: the motion a along φ. D(θ) = |cos(θ − φ)|·D(a), so
    # RotD100 is a's PSA at θ = φ, RotD00 is 0 (θ = φ ± 90°), RotD50 the 90th/91st smallest
    # of |cos k°| over k = 0 … 179, cos 45°, and GM = PSA·√(|cos φ|·|sin φ|).
    # φ = 0 leaves acc2 zero throughout.
    a = record()
    c, s = math.cos(math.radians(phi)), math.sin(math.radians(phi))
    r = vannoque.rotd(a * c, a * s, 0.01, PERIODS, units="g")
    psa = vannoque.response_spectrum(a, 0.01, PERIODS, units="g")["PSA_g"]
    numpy.testing.assert_array_equal(r["period_s"], PERIODS)
    numpy.testing.assert_array_equal(r["RotD100_angle_deg"], phi)
    numpy.testing.assert_allclose(r["RotD100_g"], psa, rtol=1e-9)
    numpy.testing.assert_allclose(r["RotD50_g"], psa * math.cos(math.pi / 4), rtol=1e-9)
    numpy.testing.assert_allclose(r["GM_g"], psa * math.sqrt(abs(c * s)), rtol=1e-9,
                                  atol=1e-12 * psa.max())
    assert numpy.all(r["RotD00_g"] <= 1e-12 * psa)


def test_rotd_of_the_second_component_alone_is_at_90_degrees():
    a = record()
    r = vannoque.rotd(numpy.zeros(len(a)), a, 0.01, PERIODS, units="g")
    numpy.testing.assert_array_equal(r["RotD100_angle_deg"], 90)
    psa = vannoque.response_spectrum(a, 0.01, PERIODS, units="g")["PSA_g"]
    numpy.testing.assert_allclose(r["RotD100_g"], psa, rtol=1e-9)
    numpy.testing.assert_array_equal(r["RotD00_g"], 0)


def test_rotd_shapes_padding_and_processing():
    a1, a2 = record(seed=1), record(seed=2)
    many = vannoque.rotd(a1, a2, 0.01, PERIODS, damping=[0.02, 0.05], units="g")
    one = vannoque.rotd(a1, a2, (0.01, 0.01 * (1 + 1e-7)), PERIODS, damping=0.05, units="g")
    columns = ["RotD00_g", "RotD50_g", "RotD100_g", "GM_g", "RotD100_angle_deg"]
    assert set(many) == {"damping", "period_s", *columns}
    for q in columns:
        assert many[q].shape == (2, 4) and one[q].shape == (4,)
        numpy.testing.assert_array_equal(many[q][1], one[q])
    numpy.testing.assert_array_equal(many["damping"], [0.02, 0.05])
    assert one["damping"] == 0.05 and one["RotD100_angle_deg"].dtype == numpy.int64

    # The shorter component is taken as padded with zeros.
    short = vannoque.rotd(a1, a2[:900], 0.01, PERIODS, units="g")
    padded = vannoque.rotd(a1, numpy.concatenate([a2[:900], numpy.zeros(600)]), 0.01, PERIODS,
                           units="g")
    for q in columns:
        numpy.testing.assert_array_equal(short[q], padded[q])

    # Units and processing apply to each component as response_spectrum applies them.
    for keywords in [{"units": "cm/s2"}, {"units": "g", "baseline": 1, "filter": "0.3:20"}]:
        alone = vannoque.rotd(a1, numpy.zeros(len(a1)), 0.01, PERIODS, **keywords)
        numpy.testing.assert_allclose(
            alone["RotD100_g"],
            vannoque.response_spectrum(a1, 0.01, PERIODS, **keywords)["PSA_g"], rtol=1e-9)


ACC = sine(0.2, 2.0, 0.01, 300)

BAD_INPUT = {
    "rotd, time steps that differ": (
        lambda: vannoque.rotd(ACC, ACC, (0.01, 0.02), [1.0], units="g"),
        "acc1 has the time step 0.01 s but acc2 has 0.02 s; the two components of a pair "
        "need the same time step"),
    "rotd, three time steps": (lambda: vannoque.rotd(ACC, ACC, [0.01] * 3, [1.0], units="g"),
                               "dt must be a number or a pair of numbers, one per component"),
    "rotd, nan in the second component": (
        lambda: vannoque.rotd(ACC, [0.0, 1.0, math.nan], 0.01, [1.0], units="g"),
        "acc2: Sample 2 of the record (counting from 0) is nan, not a finite number"),
    "rotd, negative dt": (lambda: vannoque.rotd(ACC, ACC, -0.01, [1.0], units="g"),
                          "The time step -0.01 s is not a positive number"),
    "rotd, damping 1": (
        lambda: vannoque.rotd(ACC, ACC, 0.01, [1.0], damping=[0.05, 1.0], units="g"),
        "The damping ratio 1 lies outside 0 ≤ ξ < 1"),
    "rotd, negative period": (lambda: vannoque.rotd(ACC, ACC, 0.01, [1.0, -2.0], units="g"),
                              "The period -2 s is not a number ≥ 0"),
    "rotd, empty component": (lambda: vannoque.rotd(ACC, [], 0.01, [1.0], units="g"),
                              "acc2: The record holds no sample"),
    "rotd, component of two dimensions": (
        lambda: vannoque.rotd(ACC, numpy.zeros((3, 2)), 0.01, [1.0], units="g"),
        "acc2 must be one-dimensional, not of shape (3, 2)"),
    "rotd, unknown units": (lambda: vannoque.rotd(ACC, ACC, 0.01, [1.0], units="gal"),
                            "units: 'gal' is none of g, m/s2, cm/s2, mm/s2"),
    "rotd, no thread": (lambda: vannoque.rotd(ACC, ACC, 0.01, [1.0], threads=0, units="g"),
                        "threads: 0 is not a thread count"),
    "measures, zero throughout": (lambda: vannoque.measures(numpy.zeros(10), 0.01, units="g"),
                                  "The record is zero throughout; its durations are undefined"),
    "measures, nan": (lambda: vannoque.measures([0.0, math.nan], 0.01, units="g"),
                      "Sample 1 of the record (counting from 0) is nan, not a finite number"),
    "measures, zero dt": (lambda: vannoque.measures(ACC, 0.0, units="g"),
                          "The time step 0 s is not a positive number"),
    "measures, baseline order 7": (lambda: vannoque.measures(ACC, 0.01, baseline=7, units="g"),
                                   "The baseline order 7 is outside 0 to 6"),
    "measures, filter of one number": (
        lambda: vannoque.measures(ACC, 0.01, filter="0.2", units="g"),
        "The filter '0.2' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"),
    "measures, corner above Nyquist": (
        lambda: vannoque.measures(ACC, 0.01, filter="0:60", units="g"),
        "The filter's corner 60 Hz is not below"),
    "fourier, one sample": (lambda: vannoque.fourier([1.0], 0.01, units="g"),
                            "A Fourier spectrum needs at least 2 samples; the record holds 1"),
    "fourier, bandwidth 0": (lambda: vannoque.fourier(ACC, 0.01, b=0, units="g"),
                             "The smoothing's bandwidth b 0 is not a positive number"),
    "fourier, unknown units": (lambda: vannoque.fourier(ACC, 0.01, units="G"),
                               "units: 'G' is none of g, m/s2, cm/s2, mm/s2"),
    "response_spectrum, filter with both corners 0": (
        lambda: vannoque.response_spectrum(ACC, 0.01, [1.0], filter="0:0", units="g"),
        "The filter has neither corner (FL:FH with 0 for none, not both)"),
}


@pytest.mark.parametrize("call,message", BAD_INPUT.values(), ids=BAD_INPUT.keys())
def test_bad_input_raises_value_error_with_the_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert message in str(raised.value)


def test_rotd_runs_without_the_gil():
    a = record(samples=20000)

    def pair():
        vannoque.rotd(a, a[::-1], 0.005, "0.02:5:0.02", threads=1, units="g")

    assert any(gil_free_while(pair) for _ in range(3))


NOT_FINITE = {
    "measures of 1e200 mm/s2": (
        lambda: vannoque.measures(sine(1e200, 2.0, 0.01, 300), 0.01, units="mm/s2"),
        "The measure arias_m_s (Arias intensity) is inf, not a finite number: the record's "
        "values lie beyond the double range"),
    "ec8 with ag 1e308": (
        lambda: vannoque.design_spectrum("ec8:type=1,ground=B,ag=1e308", [0.5]),
        "ec8: Sa at T = 0.5 s is inf, not a finite number: the spectrum's values lie beyond the "
        "double range"),
    # ln f = mean(ln 1, ln 1, ln 0.6) − ln PSA of a 1e-320 g sine: beyond e^709.8.
    "scale factor of a 1e-320 g record": (
        lambda: vannoque.scale_factor(numpy.full(300, 1e-320), 0.01, "asce7:sds=1,sd1=0.6,tl=8",
                                      "0.1:1", [0.1, 0.5, 1.0], units="g"),
        "the scale factor e^"),
}


@pytest.mark.parametrize("call,message", NOT_FINITE.values(), ids=NOT_FINITE.keys())
def test_non_finite_results_raise_the_batch_programs_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value).startswith(message)


def test_geometric_mean_of_two_huge_components_stays_finite():
    # Each PSA is near 1e300 g; their product is not a double, so GM is formed from the roots.
    a = sine(1e300, 2.0, 0.01, 300)
    r = vannoque.rotd(a, a, 0.01, [0.0, 0.5], units="g")
    assert numpy.all(numpy.isfinite(r["GM_g"]))
    numpy.testing.assert_allclose(r["GM_g"], r["RotD100_g"] / math.sqrt(2), rtol=1e-12)
