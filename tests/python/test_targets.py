"""design_spectrum and scale_factor: against the batch program's --target and --scale files and
against values worked by hand."""
import numpy
import pytest
import vannoque

from conftest import noise_record, read_csv, run_spectra, spectra_csv

ASCE7 = "asce7:sds=1.0,sd1=0.6,tl=8"
EC8 = "ec8:type=1,ground=B,ag=0.25"
GB = "gb50011:intensity=8,site=II,group=1,level=frequent"


def write_target(path, periods, sa):
    with open(path, "w") as f:
        f.write("period_s,Sa_g\n")
        f.writelines("%.17g,%.17g\n" % point for point in zip(periods, sa))


@pytest.mark.parametrize("target,grid,damping", [
    (ASCE7, "0,0.06,0.12,0.6,1,2,8,10", "0.05"),
    (EC8, "log:0.02:4:40", "0.05"),
    (GB, "0:6:0.05", "0.02"),
    ("gb50011:amax=0.5,site=III,group=2,level=rare", "0.1:6:0.1", "0.1"),
    ("@target.csv", "log:0.1:3:20", "0.05"),
])
def test_targets_equal_the_batch_programs_output(tmp_path, monkeypatch, target, grid, damping):
    monkeypatch.chdir(tmp_path)
    write_target("target.csv", [0.05, 0.3, 1.0, 4.0], [0.4, 1.1, 0.5, 0.08])
    rows = spectra_csv("--target", target, "--periods", grid, "--damping", damping)
    t = vannoque.design_spectrum(target, grid, damping=float(damping))
    assert set(t) == {"period_s", "PSA_g"}
    assert rows == [["period_s", "PSA_g"]] + [
        ["%.6e" % p, "%.6e" % sa] for p, sa in zip(t["period_s"], t["PSA_g"])]


def test_asce7_at_the_worked_periods():
    # §11.4.6 with SDS = 1, SD1 = 0.6, TL = 8: T0 = 0.12 s, TS = 0.6 s; 0.4·SDS at 0, the ramp
    # to SDS at T0, SD1/T to TL, SD1·TL/T² beyond.
    t = vannoque.design_spectrum(ASCE7, [0, 0.06, 0.12, 0.6, 1.0, 2.0, 8.0, 10.0])
    numpy.testing.assert_allclose(t["PSA_g"], [0.4, 0.7, 1.0, 1.0, 0.6, 0.3, 0.075, 0.048],
                                  rtol=1e-14)


SCALINGS = {
    "least squares, as read": (EC8, "0.2:1.5", {}),
    "matched between grid periods, baseline 1": (ASCE7, "@0.73", {"baseline": 1}),
    "matched at the grid's first period, filtered": (GB, "@0.05", {"filter": "0.1:20"}),
}


@pytest.mark.parametrize("target,scale,processing", SCALINGS.values(), ids=SCALINGS.keys())
def test_scale_factors_equal_the_batch_programs_suite_file(records, tmp_path, target, scale,
                                                           processing):
    grid = "log:0.05:3:30"
    batch_options = [a for k, v in processing.items() for a in ("--" + k, v)]
    for name, (path, how) in records.items():
        out = tmp_path / name
        options = ["--units", how["units"], "--dt", how["dt"]] if how else []
        status, err = run_spectra("-o", out, "--periods", grid, "--target", target, "--scale",
                                  scale, *batch_options, *options, path)
        assert status == 0, err
        r = vannoque.read_record(path, **how)
        fit = vannoque.scale_factor(r.acc, r.dt, target, scale, grid, units=r.units,
                                    **processing)
        assert set(fit) == {"scale_factor", "mse_ln"}
        assert read_csv(out / "suite.csv")[1] == [
            name, "5.000000e-02", "%.6e" % fit["scale_factor"], "%.6e" % fit["mse_ln"], "1"]


def test_a_target_of_the_records_own_shape_scales_it_by_its_ratio(tmp_path):
    # Sa = 2.5·PSA at every grid period: ln f = mean(ln 2.5) over any range, and no misfit.
    acc = noise_record(1200, seed=4, peak=0.2)
    grid = vannoque.periods("log:0.05:4:25")
    psa = vannoque.response_spectrum(acc, 0.01, grid, units="g")["PSA_g"]
    write_target(tmp_path / "own.csv", grid, 2.5 * psa)
    for scale in ["0.1:2", "@0.5", "@" + repr(grid[7])]:
        fit = vannoque.scale_factor(acc, 0.01, "@%s" % (tmp_path / "own.csv"), scale, grid,
                                    units="g")
        assert fit["scale_factor"] == pytest.approx(2.5, rel=1e-12), scale
        assert fit["mse_ln"] == pytest.approx(0, abs=1e-24), scale


ACC = noise_record(300, seed=5, peak=0.1)

BAD_INPUT = {
    "unknown code": (lambda: vannoque.design_spectrum("nbc:x=1", [1.0]),
                     "unknown code 'nbc'; accepted: gb50011, asce7, ec8"),
    "missing key": (lambda: vannoque.design_spectrum("asce7:sds=1.0,sd1=0.6", [1.0]),
                    "asce7: key 'tl' is missing"),
    "period beyond the code": (lambda: vannoque.design_spectrum(EC8, [1.0, 5.0]),
                               "ec8: period 5 s is beyond 4 s"),
    "asce7 at 2 % damping": (lambda: vannoque.design_spectrum(ASCE7, [1.0], damping=0.02),
                             "5 %"),
    "damping 1": (lambda: vannoque.design_spectrum(GB, [1.0], damping=1.0),
                  "The damping ratio 1 lies outside 0 ≤ ξ < 1"),
    "missing target file": (lambda: vannoque.design_spectrum("@/nonexistent/t.csv", [1.0]),
                            "/nonexistent/t.csv"),
    "grid text": (lambda: vannoque.design_spectrum(GB, "0:6"), "'0:6': write start:end:step"),
    "scale range off the grid": (
        lambda: vannoque.scale_factor(ACC, 0.01, GB, "7:9", [1.0, 2.0], units="g"),
        "the period range 7–9 s holds no period of the grid"),
    "scale text": (lambda: vannoque.scale_factor(ACC, 0.01, GB, "1-2", [1.0, 2.0], units="g"),
                   "'1-2'"),
    "matched outside the grid": (
        lambda: vannoque.scale_factor(ACC, 0.01, GB, "@3", [1.0, 2.0], units="g"), "3 s"),
    "scale of a record with a nan": (
        lambda: vannoque.scale_factor([0.0, float("nan")], 0.01, GB, "1:2", [1.0, 2.0], units="g"),
        "Sample 1 of the record (counting from 0) is nan, not a finite number"),
    "scale of a record of zeros": (
        lambda: vannoque.scale_factor(numpy.zeros(50), 0.01, GB, "1:2", [1.0, 2.0], units="g"),
        "PSA is 0 g at T = 1 s; a spectrum must be above 0 to be scaled in log"),
}


@pytest.mark.parametrize("call,message", BAD_INPUT.values(), ids=BAD_INPUT.keys())
def test_bad_input_raises_value_error_with_the_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert message in str(raised.value)
