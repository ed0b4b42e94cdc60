"""vannoque.match and vannoque.match_pair: the matched Records with their units, the report, and
the batch program's --match giving the same record through the same code."""
import numpy
import pytest
import vannoque

from conftest import noise_record, run_spectra, write_at2

REPORT_KEYS = {
    "target", "range_s", "damping", "tolerance", "iterations", "chosen", "converged", "scale",
    "misfit_max", "misfit_rms", "history_max", "history_rms", "period_s", "target_g",
    "PSA_seed_g", "PSA_matched_g", "components", "summary",
}
COMPONENT_KEYS = {
    "PGA_g_before", "PGA_g_after", "arias_m_s_before", "arias_m_s_after", "D5_95_s_before",
    "D5_95_s_after", "final_velocity_mm_s", "final_displacement_mm",
}


def own_target(path, acc, dt, units, factor):
    """A target file of factor × the record's own PSA, densely tabulated."""
    periods = numpy.geomspace(0.005, 30.0, 400)
    psa = vannoque.response_spectrum(acc, dt, periods, units=units)["PSA_g"]
    numpy.savetxt(path, numpy.column_stack([periods, factor * psa]), delimiter=",",
                  header="period_s,Sa_g", comments="", fmt="%.17g")
    return "@" + str(path)


def test_match_returns_a_record_with_units_and_the_report_as_the_batch_writes_it(tmp_path):
    write_at2(tmp_path / "quake.AT2", noise_record(1001, seed=5, peak=0.3), 0.01)
    seed = vannoque.read_record(tmp_path / "quake.AT2")
    target = own_target(tmp_path / "target.csv", seed.acc, seed.dt, "mm/s2", 1.5)

    matched, report = vannoque.match(seed, target=target, range=(0.1, 2), tolerance=0.05)

    assert isinstance(matched, vannoque.Record)
    assert (matched.units, matched.dt, matched.gravity) == ("mm/s2", seed.dt, seed.gravity)
    assert matched.name == "quake.AT2.matched.AT2"
    assert matched.acc.shape == seed.acc.shape
    assert set(report) == REPORT_KEYS
    assert [set(c) for c in report["components"]] == [COMPONENT_KEYS]
    assert report["range_s"] == (0.1, 2.0)
    assert report["misfit_max"] <= 0.05 and report["converged"]
    assert len(report["history_max"]) == report["iterations"] + 1
    # The target is the seed's own shape: the seed scaled by 1.5 matches it, little changed.
    assert report["scale"] == pytest.approx(1.5, rel=0.01)
    numpy.testing.assert_allclose(matched.acc, 1.5 * seed.acc, atol=0.02 * abs(seed.acc).max())
    assert abs(report["components"][0]["final_velocity_mm_s"]) < 1e-6

    # The batch program writes the same record, to its file's seven digits.
    status, err = run_spectra("--match", "--target", target, "--scale", "0.1:2",
                              "--match-tolerance", "0.05", "--periods", "0.1:2:0.1", "-o",
                              tmp_path / "out", tmp_path / "quake.AT2")
    assert status == 0, err
    written = vannoque.read_record(tmp_path / "out" / "quake.AT2.matched.AT2")
    numpy.testing.assert_allclose(written.acc, matched.acc, rtol=0,
                                  atol=1e-6 * abs(matched.acc).max())


def test_match_pair_returns_two_records_of_the_longer_length_and_the_report(tmp_path):
    first = noise_record(900, seed=6, peak=0.3)
    second = noise_record(880, seed=7, peak=0.25)
    target = own_target(tmp_path / "target.csv", first, 0.01, "g", 1.2)

    (a, b), report = vannoque.match_pair(first, second, 0.01, target=target, range="0.1:2",
                                         iterations=4, percentile=50, units="g",
                                         periods="log:0.05:4:30")

    assert all(isinstance(r, vannoque.Record) and r.units == "mm/s2" for r in (a, b))
    assert a.acc.shape == b.acc.shape == (900,)
    assert (a.name, b.name) == ("acc1.matched.AT2", "acc2.matched.AT2")
    assert set(report) == REPORT_KEYS | {"percentile"}
    assert report["percentile"] == 50
    assert len(report["components"]) == 2
    assert report["iterations"] <= 4
    assert report["PSA_matched_g"].shape == report["period_s"].shape == (30,)


@pytest.mark.parametrize("call, error, message", [
    (lambda acc, t: vannoque.match(acc, 0.01, target=t, range=(0.1, 20), units="g"),
     ValueError, "ends beyond the record's duration"),
    (lambda acc, t: vannoque.match(acc, 0.01, target=t, range=(0.01, 2), units="g"),
     ValueError, "starts below the record's Nyquist period"),
    (lambda acc, t: vannoque.match(acc * 0, 0.01, target=t, range=(0.1, 2), units="g"),
     ValueError, "zero throughout"),
    (lambda acc, t: vannoque.match(acc, 0.01, target="ec8:type=1,ground=B,ag=0.25",
                                   range=(0.1, 6), units="g"),
     ValueError, "The target over the matching range 0.1–6 s"),
    (lambda acc, t: vannoque.match(acc, 0.01, target=t, units="g"),
     TypeError, "range=(Ta, Tb)"),
])
def test_bad_input_raises_with_the_message(tmp_path, call, error, message):
    acc = noise_record(1001, seed=8, peak=0.3)
    target = own_target(tmp_path / "target.csv", acc, 0.01, "g", 1.0)
    with pytest.raises(error, match=None) as raised:
        call(acc, target)
    assert message in str(raised.value)
