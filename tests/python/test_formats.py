"""read_record on the databases' formats: small files written here, read back with their units
(acc in mm/s², worked by hand from the file's own unit), what the file says of them (Record.info),
a channel of a file of several by FILE#n, and the warning on an implausible PGA."""
import warnings

import numpy
import pytest

import vannoque


def write_esm(path):
    """ESM ASCII in cm/s², as the Engineering Strong-Motion database publishes it."""
    path.write_text(
        "EVENT_NAME: GREECE\n"
        "NETWORK: HI\n"
        "STATION_CODE: ARS1\n"
        "LOCATION: \n"
        "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS: 20190728_160919.870\n"
        "SAMPLING_INTERVAL_S: 0.005000\n"
        "NDATA: 4\n"
        "STREAM: HNE\n"
        "UNITS: cm/s^2\n"
        "PGA_CM/S^2: 2.000000\n"
        "DATA_TYPE: ACCELERATION\n"
        "USER5: \n"
        "0.5\n-1.25\n2.0\n0.0\n")


def write_knet(path, direction):
    """K-NET ASCII: counts × 3920 gal / 3920000, less their mean (100)."""
    path.write_text(
        "Origin Time       2018/01/24 19:51:00\n"
        "Lat.              41.0\n"
        "Long.             142.5\n"
        "Depth. (km)       30\n"
        "Mag.              6.2\n"
        "Station Code      AOM001\n"
        "Station Lat.      41.5267\n"
        "Station Long.     140.9244\n"
        "Station Height(m) 39\n"
        "Record Time       2018/01/24 19:51:43\n"
        "Sampling Freq(Hz) 100Hz\n"
        "Duration Time(s)  0.04\n"
        "Dir.              %s\n"
        "Scale Factor      3920(gal)/3920000\n"
        "Max. Acc. (gal)   0.1\n"
        "Last Correction   2018/01/24 19:51:43\n"
        "Memo.             \n"
        "     100      200        0      100\n" % direction)


def test_esm_and_knet_with_their_units_and_data(tmp_path):
    esm = tmp_path / "HI.ARS1..HNE.ACC.ASC"
    write_esm(esm)
    r = vannoque.read_record(str(esm))
    numpy.testing.assert_allclose(r.acc, [5.0, -12.5, 20.0, 0.0])  # cm/s² × 10
    assert (r.dt, r.units, r.format) == (0.005, "mm/s2", "esm")
    assert r.info["station"] == "ARS1" and r.info["network"] == "HI"
    assert r.info["channel_code"] == "HNE" and r.info["azimuth"] == 90.0
    assert r.info["orientation"] == "horizontal"
    assert (r.info["units_found"], r.info["units_source"]) == ("cm/s^2", "file")
    assert r.info["start_time"] == "2019-07-28T16:09:19.870Z"
    assert r.info["header_peak_mm_s2"] == 20.0
    # The functions take the Record's units with it: the ground's row (T = 0) is the PGA,
    # 20 mm/s² over standard gravity.
    psa = vannoque.response_spectrum(r, periods=[0])["PSA_g"]
    assert psa[0] == pytest.approx(20.0 / 9806.65, rel=1e-12)

    knet = tmp_path / "quake"  # no extension: the content says what it is
    write_knet(knet, "U-D")
    r = vannoque.read_record(knet)
    # (100, 200, 0, 100) less 100 is (0, 100, −100, 0) counts, × 0.001 gal = × 0.01 mm/s².
    numpy.testing.assert_allclose(r.acc, [0.0, 1.0, -1.0, 0.0], atol=1e-15)
    assert (r.dt, r.format, r.info["orientation"]) == (0.01, "knet", "vertical")
    assert r.info["component"] == "UD" and r.info["units_read"] == "gal"


def test_a_channel_of_several_by_its_number(tmp_path):
    """FILE#n names a channel: the one channel of a K-NET file, and one it does not hold."""
    knet = tmp_path / "AOM001.NS"
    write_knet(knet, "N-S")
    r = vannoque.read_record(str(knet) + "#1")
    assert (r.info["channel"], r.info["channels"], r.info["azimuth"]) == (1, 1, 0.0)
    with pytest.raises(ValueError, match=r"AOM001.NS: no channel #2: it holds 1"):
        vannoque.read_record(str(knet) + "#2")
    with pytest.raises(ValueError, match="none of auto, plain, at2, columns, knet, cosmos, dmg, "
                                         "esm, geonet, mseed, sac"):
        vannoque.read_record(knet, format="seg-y")


def test_an_implausible_pga_warns_with_the_keyword_that_fixes_it(tmp_path):
    plain = tmp_path / "in_g.txt"
    plain.write_text("0\n0.004\n-0.002\n")  # g values read as mm/s²: PGA 4.08e-7 g
    with pytest.warns(UserWarning, match=r'in_g.txt: PGA 4.08e-07 g is implausibly small for a '
                                         r'record in mm/s2 \(assumed\); if the file holds g, '
                                         r'pass units="g"'):
        r = vannoque.read_record(plain, dt=0.01)
    assert r.info["units_read"] == "mm/s2 (assumed)"
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # read in g, the same file is plausible: no warning
        r = vannoque.read_record(plain, dt=0.01, units="g")
    numpy.testing.assert_allclose(r.acc, [0.0, 0.004 * 9806.65, -0.002 * 9806.65])
