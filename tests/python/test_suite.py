"""vannoque.suite: pairs on a pair spectrum, PGA scaling, the code's checks as a dict and the
members outside the factor limits, against values worked from the module's own spectra."""
import numpy
import pytest
import vannoque

from conftest import noise_record

EC8 = "ec8:type=1,ground=B,ag=0.25"
GB = "gb50011:intensity=8,site=II,group=1,level=frequent"
GRID = "log:0.05:3:30"
DT = 0.01


def psa(acc):
    return vannoque.response_spectrum(acc, DT, GRID, units="g")["PSA_g"]


def test_a_pairs_one_factor_on_srss_and_gm():
    h1 = noise_record(1500, seed=1, peak=0.3)
    h2 = noise_record(1500, seed=2, peak=0.2)
    grid = vannoque.periods(GRID)
    target = vannoque.design_spectrum(EC8, GRID)["PSA_g"]
    inside = (grid >= 0.2 - 1e-12) & (grid <= 1.5 + 1e-12)
    a, b = psa(h1), psa(h2)
    for kind, spectrum in {"srss": numpy.sqrt(a ** 2 + b ** 2), "gm": numpy.sqrt(a * b)}.items():
        s = vannoque.suite([(h1, h2)], target=EC8, scale="0.2:1.5", periods=GRID, dt=DT,
                           units="g", pair_spectrum=kind)
        f = numpy.exp(numpy.mean(numpy.log(target[inside]) - numpy.log(spectrum[inside])))
        assert s["scale_factor"][0] == pytest.approx(f, rel=1e-9), kind
        assert s["scale_factor2"][0] == s["scale_factor"][0]
        assert s["names"] == ["records[0][0]+records[0][1]"]
        assert kind.upper() in s["verdict"]


def test_pga_scaling_to_a_value_and_to_the_code():
    h1 = noise_record(1000, seed=3, peak=0.25)
    h2 = noise_record(1000, seed=4, peak=0.1)
    s = vannoque.suite([(h1, h2), h1], target=EC8, scale="pga=0.2", periods=GRID, dt=DT,
                       units="g")
    # The first component to 0.2 g, the second to 0.85 × 0.2 g (GB 50011-2010 §5.1.2).
    numpy.testing.assert_allclose(s["scale_factor"], [0.2 / 0.25, 0.2 / 0.25], rtol=1e-12)
    assert s["scale_factor2"][0] == pytest.approx(0.85 * 0.2 / 0.1, rel=1e-12)
    # Table 5.1.2-2: intensity 8 (0.20 g), frequent: 70 cm/s².
    code = vannoque.suite([(h1, h2)], target=GB, periods=GRID, dt=DT, units="g")
    assert code["scale_factor"][0] == pytest.approx(700 / 9806.65 / 0.25, rel=1e-12)
    assert "Table 5.1.2-2" in code["verdict"]
    with pytest.raises(Exception, match="pga=code"):
        vannoque.suite([h1], target=EC8, scale="pga=code", periods=GRID, dt=DT, units="g")


def test_the_checks_as_a_dict_and_the_limits():
    records = [noise_record(1200, seed=k, peak=1.0) for k in (5, 6)]  # factors near 1
    s = vannoque.suite(records, target=EC8, scale="0.2:1.5", periods=GRID, dt=DT, units="g",
                       check_periods=[0.5])
    c = s["checks"]
    assert c["code"] == "EN 1998-1 §3.2.3.1.2(4)"
    assert c["verdict"] == "fail"  # two records: §3.2.3.1.2(4)a asks for three
    first = c["items"][0]
    assert first["clause"] == "EN 1998-1 §3.2.3.1.2(4)a"
    assert (first["verdict"], first["value"], first["required"]) == ("fail", 2.0, 3.0)
    assert c["words"].startswith("EN 1998-1 §3.2.3.1.2(4): fail")
    assert isinstance(c["worst_ratio"], float) and isinstance(c["worst_period_s"], float)
    assert vannoque.suite(records, target=EC8, scale="0.2:1.5", periods=GRID, dt=DT,
                          units="g")["checks"] is None

    # A record at a fiftieth of the others needs a factor beyond 4: named, not selected.
    weak = records + [records[0] / 50]
    s = vannoque.suite(weak, target=EC8, scale="0.2:1.5", periods=GRID, dt=DT, units="g",
                       select=2, names=["a", "b", "weak"])
    assert s["selected"][2] is False
    assert len(s["limits"]) == 1
    assert s["limits"][0].startswith("weak: factor ")
    assert s["limits"][0].endswith("lies outside the limits 0.25–4, so it was not selected")
