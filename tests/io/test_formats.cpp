// The databases' formats: a small file of each, made here in the shape the networks publish,
// read back to its samples, time step, units, component and the header's own peak; detection
// from the content; the channels of one file named one by one; a StationXML's sensitivity
// applied to miniSEED counts; and every way of breaking a format refused with its file and
// line. The expected samples are worked by hand from each fixture's counts and units.
#include <gtest/gtest.h>
#include <libmseed.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "record_readers.h"
#include "in_temp_dir.h"
#include "record_samples.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::dmg_channel;
using testing::fixed_lines;
using testing::thrown_message;

// Every TEST_F here writes its fixtures with write() and reads them back by bare file name, such
// as "rec".
class Formats : public testing::InTempDir {};

// Prints one double into a 64-byte buffer; longer output is cut at 63 characters. An int passed by
// the callers converts to double, so "%7.0f" of 5 gives "      5".
QByteArray format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Lines of numbers, per_line to a line, each printed with pattern ("%8d" takes ints).

// The first n lines of text.
QByteArray lines_of(const QByteArray& text, int n) {
    // end moves past one newline per pass. For "a\nb\nc\n" and n = 2 it becomes 2, then 4, and
    // left(4) is "a\nb\n".
    qsizetype end = 0;
    for (int k = 0; k < n; ++k) end = text.indexOf('\n', end) + 1;
    return text.left(end);
}

// Sizes are asserted first, so a length mismatch stops the check before any indexing. The
// tolerance 1e-12·(1+|want|) is absolute near zero and relative for large values, and a failure
// prints the index k.
void expect_samples(const GroundRecord& r, const std::vector<double>& want) {
    ASSERT_EQ(r.samples.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(r.samples[k], want[k], 1e-12 * (1 + std::fabs(want[k]))) << k;
}

// ---- K-NET / KiK-net ----------------------------------------------------------------------

QByteArray knet(const char* dir = "E-W", const char* scale = "3920(gal)/3920000",
                const char* duration = "0.04",
                const char* counts = "     100      102       98      100\n") {
    return QByteArray(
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
               "Duration Time(s)  ") +
           duration +
           "\n"
           "Dir.              " +
           dir +
           "\n"
           "Scale Factor      " +
           scale +
           "\n"
           "Max. Acc. (gal)   0.002\n"
           "Last Correction   2018/01/24 19:51:43\n"
           "Memo.             \n" +
           counts;
}

TEST_F(Formats, KnetCountsTimesTheScaleLessTheirMean) {
    write("rec.EW", knet());
    const std::vector<GroundRecord> records = read_ground_records("rec.EW", {});
    ASSERT_EQ(records.size(), 1u);
    const GroundRecord& r = records[0];
    // Counts 100 102 98 100, mean 100; 3920 gal / 3 920 000 counts = 0.001 gal = 0.01 mm/s².
    expect_samples(r, {0, 0.02, -0.02, 0});
    // dt is the reciprocal of "100Hz".
    EXPECT_EQ(r.dt, 0.01);
    EXPECT_EQ(r.format, RecordFormat::Knet);
    EXPECT_EQ(r.info.name, "rec.EW");
    EXPECT_EQ(r.info.station, "AOM001");
    EXPECT_EQ(r.info.component, "EW");
    EXPECT_EQ(r.info.orientation, Orientation::Horizontal);
    // E-W gives azimuth 90.
    EXPECT_EQ(r.info.azimuth, 90.0);
    EXPECT_EQ(r.info.units_found, "gal");
    EXPECT_EQ(r.info.units_source, UnitsSource::File);
    // Max. Acc. of 0.002 gal is 0.02 mm/s², at 10 mm/s² per gal, the same unit as the samples.
    EXPECT_NEAR(*r.info.header_peak, 0.02, 1e-15);
    // 19:51:43 JST is 10:51:43 UTC, and the logger's record time is 15 s after its first sample.
    EXPECT_EQ(start_time_text(r.info), "2018-01-24T10:51:28.000Z");
}

// Each case overwrites "rec". Numbered directions take a component with a digit suffix, while
// "U-D" stays "UD".
TEST_F(Formats, KiknetNumbersItsDirections) {
    const struct {
        const char* dir;
        const char* component;
        Orientation orientation;
    } cases[] = {{"4", "NS2", Orientation::Horizontal},
                 {"5", "EW2", Orientation::Horizontal},
                 {"3", "UD1", Orientation::Vertical},
                 {"U-D", "UD", Orientation::Vertical}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        write("rec", knet(c.dir));
        const GroundRecord r = read_ground_record("rec", {});
        EXPECT_EQ(r.info.component, c.component);
        EXPECT_EQ(r.info.orientation, c.orientation);
    }
}

// ---- COSMOS V1/V2 -------------------------------------------------------------------------

struct Cosmos {
    // Unit codes are checked against those listed in the refusal of code 99.
    int units = 4;  // cm/s²
    int type = 1;   // acceleration
    int azimuth = 340;
    double dt_ms = 10;
    double peak = -1.5;  // in the file's units
    // npts goes both into the header and into the data line's count; the data may hold fewer
    // values, as short_block does.
    int npts = 5;
    std::vector<double> data{0.5, -1.5, 1.25, 0, 0.75};
    const char* kind = "acceleration";
    // An empty end leaves the file with no end-of-data line.
    const char* end = "End-of-data for Chan  1 acceleration\n";
    bool one_per_line = false;  // (1E15.6) as CESMD writes it, else (8F10.5)
};

QByteArray cosmos_section(const Cosmos& c) {
    // -999 matches the unknown value that the thirteenth text line declares.
    std::vector<double> ints(100, -999), reals(100, -999);
    ints[0] = 2;
    ints[1] = c.type;
    ints[2] = c.units;
    ints[39] = 2005, ints[41] = 6, ints[42] = 16, ints[43] = 20, ints[44] = 53;
    ints[53] = c.azimuth;
    reals[29] = 4.4;
    reals[61] = c.dt_ms;
    // The duration in seconds: 5 points × 10 ms / 1000 = 0.05 s.
    reals[62] = c.npts * c.dt_ms / 1000;
    // The peak in the file's units: -1.5 cm/s² is read back as a header peak of 15 mm/s².
    reals[63] = c.peak;
    QByteArray text =
        "Corrected acceleration    (Format v01.20 with 13 text lines) Src: made by hand\n"
        "Somewhere in Los Angeles, CA            June 16,2005 13:53 PDT\n"
        "Hypocenter: 34.0580  -117.0110  H= 12km(SCSN) ML=4.9\n"
        "Origin: 06/16/2005, 20:53:26.1 UTC (SCSN)\n"
        "Statn No: 01-23075  Code:CE-J2236  CDMG Yucaipa - Bryant & Oak Glen\n"
        "Coords: 34.0460 -117.0350  Site Geology:  alluvium\n"
        "Recorder: SSA-2  s/n 1238 ( 1 Chns of 12  at Sta) Sensor:FBA-11  s/n 1889\n"
        "Rcrd start time:06/16/2005, 20:53:04.400 UTC (Q=2) RcrdId: 23075-L1889-05167.06\n"
        "Sta Cha:  1: 340 deg (Rcrdr Chan  1) Location: ground\n"
        "Raw record length = 70.000  sec, Uncor max =   -.167 g  at   27.850 sec\n"
        "Processed: 06/17/2005, 12:01:00 PDT      Max =    -1.500 cm/sec2  at  0.010 sec\n"
        "Record filtered below 0.30  Hz (periods over  14.5 secs), and above 40.0 Hz\n"
        "Values used when parameter or data value is unknown/unspecified:   -999, -999.0\n"
        " 100 Integer-header values follow on  10 lines, Format= (10I8)\n";
    // 100 integers, 10 to a line, give the ten lines the preceding line announces.
    text += fixed_lines(ints, 10, "%8d");
    text += " 100 Real-header values follow on  17 lines, Format= (6F13.6)\n";
    text += fixed_lines(reals, 6, "%13.6f");
    text +=
        "  1 Comment line(s) follow, each starting with a \"|\":\n"
        " | made by hand: this file corresponds to no real record\n";
    // The data-count line: npts and the kind, then the layout, one value a line (1E15.6) or eight
    // a line (8F10.5).
    text += format("%7.0f  ", c.npts) + c.kind +
            " pts, approx    0 secs, units=cm/sec2(04),Format=" +
            (c.one_per_line ? "(1E15.6)\n" : "(8F10.5)\n");
    text += c.one_per_line ? fixed_lines(c.data, 1, "%15.6e") : fixed_lines(c.data, 8, "%10.5f");
    text += c.end;
    return text;
}

TEST_F(Formats, CosmosReadsItsHeaderBlocks) {
    // A velocity section after the acceleration, as a V2 file may hold: read past.
    Cosmos velocity;
    velocity.type = 2;
    velocity.kind = "velocity";
    velocity.units = 5;
    // {} is the default acceleration section, written before the velocity one.
    write("rec.v2", cosmos_section({}) + cosmos_section(velocity));
    const std::vector<GroundRecord> records = read_ground_records("rec.v2", {});
    // A single record: the velocity section is passed over.
    ASSERT_EQ(records.size(), 1u);
    const GroundRecord& r = records[0];
    expect_samples(r, {5, -15, 12.5, 0, 7.5});  // cm/s² × 10
    EXPECT_EQ(r.dt, 0.01);                      // 10 ms
    EXPECT_EQ(r.format, RecordFormat::Cosmos);
    // Network and station both come from "Code:CE-J2236" on the fifth text line.
    EXPECT_EQ(r.info.network, "CE");
    EXPECT_EQ(r.info.station, "J2236");
    // The component is the azimuth's text.
    EXPECT_EQ(r.info.component, "340");
    EXPECT_EQ(r.info.azimuth, 340.0);
    EXPECT_EQ(r.info.units_found, "cm/sec2");
    // The sign is dropped: |-1.5| cm/s² × 10 = 15 mm/s².
    EXPECT_EQ(r.info.header_peak, 15.0);
    EXPECT_EQ(start_time_text(r.info), "2005-06-16T20:53:04.400Z");
}

// factor converts one unit of the code into mm/s². Going by these cases, azimuth 400 reads as
// vertical "Up" and 700 as "H1", while 90 and 360 stay as written.
TEST_F(Formats, CosmosUnitsCodesAndOrientations) {
    const struct {
        int units;
        int azimuth;
        double factor;  // mm/s² per unit
        Orientation orientation;
        const char* component;
    } cases[] = {{2, 400, kStandardGravity, Orientation::Vertical, "Up"},
                 {10, 700, 10, Orientation::Horizontal, "H1"},
                 {7, 90, 25.4, Orientation::Horizontal, "90"},
                 {11, 360, kStandardGravity / 1000, Orientation::Horizontal, "360"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        Cosmos s;
        s.units = c.units;
        s.azimuth = c.azimuth;
        write("rec", cosmos_section(s));
        const GroundRecord r = read_ground_record("rec", {});
        // Each value is the file's number times factor, for example 1.25 in/s² × 25.4 = 31.75
        // mm/s².
        expect_samples(r, {0.5 * c.factor, -1.5 * c.factor, 1.25 * c.factor, 0, 0.75 * c.factor});
        EXPECT_EQ(r.info.orientation, c.orientation);
        EXPECT_EQ(r.info.component, c.component);
    }
}

// ---- CSMIP / DMG V2 -----------------------------------------------------------------------


QByteArray dmg() {
    // Two channels in one file: "360 Deg" with peak -2.5 and "Up" with peak 1.0, three values
    // each.
    return dmg_channel(1, "360 Deg", 360, "-2.5", {1, -2.5, 0.5}) +
           dmg_channel(2, "Up", 500, "1.0", {0.25, 1, -0.75});
}

TEST_F(Formats, DmgGivesItsChannelsInOrder) {
    write("rec.V2", dmg());
    const std::vector<GroundRecord> records = read_ground_records("rec.V2", {});
    ASSERT_EQ(records.size(), 2u);
    // Each cm/s² value × 10: 1 becomes 10 and -2.5 becomes -25.
    expect_samples(records[0], {10, -25, 5});
    expect_samples(records[1], {2.5, 10, -7.5});
    for (const GroundRecord& r : records) {
        EXPECT_EQ(r.dt, 0.01);
        EXPECT_EQ(r.format, RecordFormat::Dmg);
        EXPECT_EQ(r.info.station, "58667");
        EXPECT_EQ(r.info.units_found, "cm/sec2");
        // Every record carries the number of channels in its file.
        EXPECT_EQ(r.info.channels, 2);
        EXPECT_EQ(start_time_text(r.info), "2014-08-24T10:20:33.000Z");
    }
    // Names are the file name plus "#" and the channel's 1-based number.
    EXPECT_EQ(records[0].info.name, "rec.V2#1");
    EXPECT_EQ(records[0].info.channel, 1);
    EXPECT_EQ(records[0].info.component, "360 Deg");
    // A heading of "360 Deg" reads as azimuth 0.
    EXPECT_EQ(records[0].info.azimuth, 0.0);
    // |-2.5| cm/s² × 10 = 25 mm/s².
    EXPECT_EQ(records[0].info.header_peak, 25.0);
    EXPECT_EQ(records[1].info.name, "rec.V2#2");
    EXPECT_EQ(records[1].info.channel, 2);
    EXPECT_EQ(records[1].info.component, "Up");
    EXPECT_EQ(records[1].info.orientation, Orientation::Vertical);
    EXPECT_EQ(records[1].info.header_peak, 10.0);
}

// A file of several channels gives one record only when one is named: by "<file>#<n>" or the
// channel option; with none named it is refused with the list, so no front end takes the first
// unawares.
TEST_F(Formats, ChannelsAreNamedOneByOne) {
    write("rec.V2", dmg());
    // With two channels and none named, the refusal lists each channel's name and component.
    EXPECT_EQ(thrown_message([] { read_ground_record("rec.V2", {}); }),
              "rec.V2: 2 acceleration channels, name one: rec.V2#1 (360 Deg), rec.V2#2 (Up)");
    EXPECT_EQ(read_ground_record("rec.V2#2", {}).info.component, "Up");
    // The channel option chooses like the "#1" suffix does.
    EXPECT_EQ(read_ground_record("rec.V2", {.channel = 1}).info.component, "360 Deg");
    // A "#n" name narrows read_ground_records to that one channel as well.
    const std::vector<GroundRecord> second = read_ground_records("rec.V2#2", {});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].info.name, "rec.V2#2");
    // An out-of-range number is refused with the count and the valid names.
    EXPECT_EQ(thrown_message([] { read_ground_record("rec.V2#3", {}); }),
              "rec.V2: no channel #3: it holds 2 (rec.V2#1 (360 Deg), rec.V2#2 (Up))");
    // A file whose own name ends in #2 is that file.
    write("odd#2", knet());
    EXPECT_EQ(read_ground_record("odd#2", {}).info.name, "odd#2");
}

// ---- ESM ----------------------------------------------------------------------------------

QByteArray esm(const char* units = "cm/s^2", const char* ndata = "4",
               const char* type = "ACCELERATION", const char* data = "0.5\n-1.25\n2.0\n0.0\n") {
    return QByteArray(
               "EVENT_NAME: GREECE\n"
               "EVENT_ID: EMSC-20190728_0000106\n"
               "NETWORK: HI\n"
               "STATION_CODE: ARS1\n"
               "STATION_NAME: Town Hall,Argos,Argolis,Peloponnese\n"
               "LOCATION: \n"
               "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS: 20190728_160919.870\n"
               "SAMPLING_INTERVAL_S: 0.005000\n"
               "NDATA: ") +
           ndata +
           "\n"
           "STREAM: HNN\n"
           "UNITS: " +
           units +
           "\n"
           "PGA_CM/S^2: 2.000000\n"
           "DATA_TYPE: " +
           type + "\nUSER5: \n" + data;
}

TEST_F(Formats, EsmKeysAndValues) {
    write("rec.ASC", esm());
    const GroundRecord r = read_ground_record("rec.ASC", {});
    // cm/s² × 10: 0.5, -1.25 and 2.0 become 5, -12.5 and 20.
    expect_samples(r, {5, -12.5, 20, 0});
    EXPECT_EQ(r.dt, 0.005);
    EXPECT_EQ(r.format, RecordFormat::Esm);
    EXPECT_EQ(r.info.network, "HI");
    EXPECT_EQ(r.info.station, "ARS1");
    EXPECT_EQ(r.info.channel_code, "HNN");
    EXPECT_EQ(r.info.azimuth, 0.0);  // N of the SEED code
    EXPECT_EQ(r.info.units_found, "cm/s^2");
    // 20 mm/s² is 2.0 cm/s², both the PGA line's value and the largest magnitude in the data.
    EXPECT_EQ(r.info.header_peak, 20.0);
    EXPECT_EQ(start_time_text(r.info), "2019-07-28T16:09:19.870Z");
}

// ---- GeoNet V1A/V2A -----------------------------------------------------------------------

QByteArray geonet_component(const char* component, const char* peak, std::vector<double> accel,
                            bool v2 = true) {
    std::vector<double> reals(100, 0);
    // With reals[39], these give the start time 2018-02-12T21:15:17.250Z that the tests expect.
    reals[8] = 2018, reals[9] = 2, reals[18] = 12, reals[19] = 21, reals[38] = 15;
    reals[39] = 17250;  // ms
    // reals[34] and reals[35] are the sizes of the two extra blocks appended only for V2, and 0
    // when V1A has none.
    reals[33] = double(accel.size());
    reals[34] = v2 ? double(accel.size()) : 0;
    reals[35] = v2 ? double(accel.size()) : 0;
    // Matches the 0.020 s interval stated in the text.
    reals[65] = 0.02;
    QByteArray text =
        QByteArray(v2 ? "Corrected" : "Uncorrected") +
        " accelerogram 20180212_211554_WPWS_20 GNS Science\n"
        "Site WPWS      39 56 38S  176 35 04E     Basalt file:  20180212_211557_WPWS\n"
        "Waipawa District Council\n"
        "Instrument Basalt_2413\n"
        "Resolution: 24-bit   Instr Period: 0.0050 s   Damping: 0.700\n"
        "Accelerogram 20180212_211554_WPWS_20                 Processed 2018 February 21\n"
        "6 km south of Waipukurau\n"
        "2018 February 12         21:15:54 UT\n"
        "Epicentre  40 03 27S 176 32 45E  Bearing S15W  Dist   13km  Depth    9km M  4.17\n";
    text += "Number of points  " + QByteArray::number(qsizetype(accel.size())) +
            "    Duration 0.08 sec\n";
    // V1A states its raw reading unit, 0.50 mm/s/s, and that scale multiplies each reading.
    text += v2 ? "Instrument corrected data at 0.020 sec intervals\n"
               : "Raw readings in units of 0.50 mm/s/s  at intervals of 0.020 s\n";
    text += "Band-pass filter transition bands are .10-.25 Hz and 24.50-25.50 Hz\n";
    text += QByteArray("Component ") + component + "  Accelerometer Axis\n";
    text += QByteArray("Acceleration:  peak    ") + peak + " mm/s/s at  43.68 sec\n";
    text +=
        "Velocity:      peak     1.65 mm/s   at  43.56 sec\n"
        "Displacement:  peak    0.131 mm     at  43.66 sec\n";
    text += fixed_lines(reals, 10, "%8.2f");
    text += fixed_lines(accel, 10, "%8.1f");
    // Two more blocks of constant values follow the acceleration in V2; only the acceleration is
    // checked.
    if (v2) {
        text += fixed_lines(std::vector<double>(accel.size(), 0.5), 10, "%8.2f");
        text += fixed_lines(std::vector<double>(accel.size(), 0.1), 10, "%8.3f");
    }
    return text;
}

TEST_F(Formats, GeonetThreeComponentsInOneFile) {
    // Three components concatenated, each with its own header.
    write("rec.V2A", geonet_component("S16W", "-41.6", {1, -41.6, 2.5}) +
                         geonet_component("S74E", "194.0", {194, 0, -3}) +
                         geonet_component("Up", "27.3", {27.3, -1, 0}));
    const std::vector<GroundRecord> records = read_ground_records("rec.V2A", {});
    ASSERT_EQ(records.size(), 3u);
    expect_samples(records[0], {1, -41.6, 2.5});
    expect_samples(records[1], {194, 0, -3});
    expect_samples(records[2], {27.3, -1, 0});
    // S16W is 16° west of south: 196°; S74E is 74° east of south: 106°.
    EXPECT_EQ(records[0].info.azimuth, 196.0);
    EXPECT_EQ(records[1].info.azimuth, 106.0);
    EXPECT_EQ(records[2].info.orientation, Orientation::Vertical);
    // The peak line's "194.0" mm/s/s, which is also the largest data value.
    EXPECT_EQ(records[1].info.header_peak, 194.0);
    for (const GroundRecord& r : records) {
        EXPECT_EQ(r.dt, 0.02);
        EXPECT_EQ(r.info.station, "WPWS");
        EXPECT_EQ(r.info.units_found, "mm/s/s");
        EXPECT_EQ(start_time_text(r.info), "2018-02-12T21:15:17.250Z");
    }
    // The third block in the file is named "#3".
    EXPECT_EQ(records[2].info.name, "rec.V2A#3");
}

TEST_F(Formats, GeonetV1aScalesItsReadings) {
    write("rec.V1A", geonet_component("N28W", "-3.0", {2, -6, 1}, false));
    const GroundRecord r = read_ground_record("rec.V1A", {});
    // 2 × 0.5 = 1, -6 × 0.5 = -3 and 1 × 0.5 = 0.5.
    expect_samples(r, {1, -3, 0.5});  // readings × 0.50 mm/s²
    // N28W is 28° west of north: 360 − 28 = 332°.
    EXPECT_EQ(r.info.azimuth, 332.0);
    // The units text keeps the reading's scale.
    EXPECT_EQ(r.info.units_found, "0.50 mm/s/s");
}

// ---- SAC ----------------------------------------------------------------------------------

struct Sac {
    float delta = 0.01f;
    int npts = 4;
    std::vector<float> data{0.5f, -1.0f, 0.25f, 0.0f};
    const char* channel = "HNE";
    int idep = 5;  // unknown
    bool big_endian = false;
    int stored = -1;  // samples stored, npts when -1
};

// A 632-byte header: 70 floats in bytes 0–279, 40 ints in 280–439 and 192 bytes of text from 440.
// Samples follow as 4-byte floats from byte 632.
QByteArray sac(const Sac& s) {
    QByteArray bytes(632, '\0');
    // Stores a 32-bit word at offset, reversing its four bytes for the big-endian variant.
    const auto put = [&](std::size_t offset, std::uint32_t word) {
        if (s.big_endian)
            word =
                (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
        std::memcpy(bytes.data() + offset, &word, 4);
    };
    // Float header word k at byte 4k.
    const auto real = [&](int k, float v) {
        put(4 * std::size_t(k), std::bit_cast<std::uint32_t>(v));
    };
    // Int header word k at byte 280 + 4k.
    const auto integer = [&](int k, int v) {
        put(280 + 4 * std::size_t(k), static_cast<std::uint32_t>(v));
    };
    // Text at 440 + offset, padded with spaces to size.
    const auto text = [&](std::size_t offset, const char* t, std::size_t size = 8) {
        std::string padded(t);
        padded.resize(size, ' ');
        std::memcpy(bytes.data() + 440 + offset, padded.data(), size);
    };
    // -12345 is SAC's undefined value; every field starts undefined before the few set below.
    for (int k = 0; k < 70; ++k) real(k, -12345.0f);
    for (int k = 0; k < 40; ++k) integer(k, -12345);
    // KSTNM at 0, KEVNM (16 bytes) at 8, then 21 fields of 8 bytes from KHOLE at 24 to KINST.
    for (std::size_t k = 0; k < 23; ++k)
        text(k == 0 ? 0 : k == 1 ? 8 : 8 * k + 8, "-12345", k == 1 ? 16 : 8);
    real(0, s.delta);
    real(1, -1.0f);   // DEPMIN
    real(2, 0.5f);    // DEPMAX
    real(5, 1.5f);    // B: the first sample 1.5 s after the reference time
    real(57, 90.0f);  // CMPAZ
    real(58, 90.0f);  // CMPINC
    // Reference time 2014, day 236, 10:20:14; B's 1.5 s makes the start 10:20:15.500.
    integer(0, 2014), integer(1, 236), integer(2, 10), integer(3, 20), integer(4, 14);
    integer(5, 0);
    integer(6, 6);  // NVHDR
    integer(9, s.npts);
    integer(15, 1);  // ITIME
    integer(16, s.idep);
    integer(35, 1);  // LEVEN
    text(0, "CMB");
    // Text bytes 160 and 168 hold the channel and the network the test reads back.
    text(160, s.channel);
    text(168, "BK");
    // Samples stored may differ from NPTS; data is reused cyclically when more are stored than it
    // holds.
    const std::size_t stored = s.stored < 0 ? std::size_t(s.npts) : std::size_t(s.stored);
    for (std::size_t k = 0; k < stored; ++k) {
        // The buffer grows by one sample before put writes into it.
        bytes.append(4, '\0');
        put(632 + 4 * k, std::bit_cast<std::uint32_t>(s.data[k % s.data.size()]));
    }
    return bytes;
}

TEST_F(Formats, SacInEitherByteOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Sac s;
        s.big_endian = big;
        write("rec.sac", sac(s));
        const GroundRecord r = read_ground_record("rec.sac", {});
        expect_samples(r, {500, -1000, 250, 0});  // m/s² assumed for HNE
        EXPECT_NEAR(r.dt, 0.01, 1e-9);            // a float's 0.01
        EXPECT_EQ(r.format, RecordFormat::Sac);
        EXPECT_EQ(r.info.station, "CMB");
        EXPECT_EQ(r.info.network, "BK");
        EXPECT_EQ(r.info.channel_code, "HNE");
        EXPECT_EQ(r.info.azimuth, 90.0);
        EXPECT_EQ(r.info.units_source, UnitsSource::Assumed);
        // 1000 mm/s² is 1 m/s², the largest magnitude both in the data and in DEPMIN/DEPMAX.
        EXPECT_EQ(r.info.header_peak, 1000.0);
        // Day 236 of 2014 is 24 August; B adds 1.5 s.
        EXPECT_EQ(start_time_text(r.info), "2014-08-24T10:20:15.500Z");
    }
    Sac in_g;
    // A BHZ channel is no accelerometer's, so the units must come from the options.
    in_g.channel = "BHZ";
    write("rec.sac", sac(in_g));
    // 0.5 g × 9800 = 4900 with the gravity given.
    expect_samples(read_ground_record("rec.sac", {.units = Units::G, .gravity = 9800}),
                   {4900, -9800, 2450, 0});
}

// ---- miniSEED and StationXML --------------------------------------------------------------

// Records as a logger writes them, packed by libmseed itself: Steim-2, 512 bytes.
QByteArray mseed(const char* channel, std::vector<std::int32_t> counts, hptime_t start,
                 int reclen = 512) {
    // libmseed allocates a new record because the argument is null.
    MSRecord* msr = msr_init(nullptr);
    std::strcpy(msr->network, "BK");
    std::strcpy(msr->station, "CMB");
    std::strcpy(msr->location, "00");
    std::strcpy(msr->channel, channel);
    msr->dataquality = 'D';
    msr->starttime = start;
    msr->samprate = 100;
    msr->reclen = reclen;
    msr->encoding = DE_STEIM2;
    // 1 selects big-endian output in libmseed.
    msr->byteorder = 1;
    // The record borrows the vector's buffer, which must outlive msr_pack.
    msr->datasamples = counts.data();
    msr->numsamples = std::int64_t(counts.size());
    msr->sampletype = 'i';
    QByteArray out;
    std::int64_t packed = 0;
    // The handler appends each packed record to out; flush = 1 packs every sample, so a last
    // partial record is written too.
    msr_pack(
        msr,
        [](char* record, int length, void* to) {
            static_cast<QByteArray*>(to)->append(record, length);
        },
        &out, &packed, 1, 0);
    // Cleared because msr_free releases datasamples, which here belongs to the vector.
    msr->datasamples = nullptr;  // ours
    msr_free(&msr);
    return out;
}

// 2014, day 236, 10:20:14.0 is 2014-08-24T10:20:14Z.
const hptime_t kStart = ms_time2hptime(2014, 236, 10, 20, 14, 0);

// 2000 counts per m/s² for HNE and HNN; HHZ a seismometer in m/s. The stage's gain is not the
// channel's sensitivity.
const QByteArray kStationXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<FDSNStationXML xmlns="http://www.fdsn.org/xml/station/1" schemaVersion="1.0">
 <Source>made by hand</Source>
 <Network code="BK">
  <Station code="CMB">
   <Channel code="HNE" locationCode="00" startDate="2010-12-17T00:00:00" endDate="2017-09-15T20:00:00">
    <Azimuth>90</Azimuth>
    <Dip>0</Dip>
    <Response>
     <InstrumentSensitivity>
      <Value>2E3</Value>
      <Frequency>1.0</Frequency>
      <InputUnits><Name>M/S**2</Name></InputUnits>
      <OutputUnits><Name>COUNTS</Name></OutputUnits>
     </InstrumentSensitivity>
     <Stage number="1">
      <StageGain><Value>1.02</Value><Frequency>1.0</Frequency></StageGain>
     </Stage>
    </Response>
   </Channel>
   <Channel code="HNN" locationCode="00" startDate="2010-12-17T00:00:00">
    <Azimuth>0</Azimuth>
    <Dip>0</Dip>
    <Response>
     <InstrumentSensitivity>
      <Value>4000</Value>
      <InputUnits><Name>M/S**2</Name></InputUnits>
     </InstrumentSensitivity>
    </Response>
   </Channel>
   <Channel code="HHZ" locationCode="00" startDate="2010-12-17T00:00:00">
    <Dip>-90</Dip>
    <Response>
     <InstrumentSensitivity>
      <Value>6E8</Value>
      <InputUnits><Name>M/S</Name></InputUnits>
     </InstrumentSensitivity>
    </Response>
   </Channel>
  </Station>
 </Network>
</FDSNStationXML>
)";

// Repeats 0, +20, 0, −20 on offset, so for n a multiple of 4 the mean is exactly offset.
std::vector<std::int32_t> counts(int n, int offset) {
    // A zero-mean pattern on top of the logger's offset.
    std::vector<std::int32_t> c(std::size_t(n), offset);
    for (int k = 0; k < n; ++k) c[std::size_t(k)] += (k % 4 == 1) ? 20 : (k % 4 == 3) ? -20 : 0;
    return c;
}

TEST_F(Formats, MiniSeedCountsThroughTheStationXmlSensitivity) {
    // 400 samples: more than one 512-byte record, read as one channel.
    write("rec.mseed", mseed("HNE", counts(400, 5000), kStart) +
                           mseed("HHZ", counts(10, 0), kStart) +
                           mseed("HNN", counts(8, -300), kStart));
    write("BK.CMB.xml", kStationXml);
    const std::vector<GroundRecord> records = read_ground_records("rec.mseed", {});
    ASSERT_EQ(records.size(), 2u);  // HHZ measures velocity: left out
    // Records keep the file's channel order once HHZ is left out: HNE, then HNN.
    const GroundRecord& e = records[0];
    const GroundRecord& n = records[1];
    ASSERT_EQ(e.samples.size(), 400u);
    // (count − mean) / 2000 counts per m/s², × 1000 mm/s² per m/s²: ±20 counts are ±10 mm/s².
    for (std::size_t k = 0; k < 400; ++k)
        ASSERT_NEAR(e.samples[k], k % 4 == 1 ? 10 : k % 4 == 3 ? -10 : 0, 1e-12) << k;
    // ±20 counts / 4000 × 1000 = ±5 mm/s².
    expect_samples(n, {0, 5, 0, -5, 0, 5, 0, -5});  // 4000 counts per m/s²
    // 1 / 100 samples per second.
    EXPECT_EQ(e.dt, 0.01);
    EXPECT_EQ(e.format, RecordFormat::MiniSeed);
    // HNE is channel #1 of the file.
    EXPECT_EQ(e.info.name, "rec.mseed#1");
    EXPECT_EQ(e.info.channel_code, "HNE");
    EXPECT_EQ(e.info.location, "00");
    EXPECT_EQ(e.info.azimuth, 90.0);
    EXPECT_EQ(n.info.azimuth, 0.0);
    EXPECT_EQ(e.info.units_source, UnitsSource::File);
    // miniSEED carries no header peak.
    EXPECT_FALSE(e.info.header_peak);
    EXPECT_EQ(start_time_text(e.info), "2014-08-24T10:20:14.000Z");

    // The file given explicitly wins over the one beside the data.
    QByteArray other = kStationXml;
    // Halving the HNE sensitivity to 1000 counts per m/s² doubles the samples.
    other.replace("<Value>2E3</Value>", "<Value>1E3</Value>");
    write("other.xml", other);
    const GroundRecord twice = read_ground_record("rec.mseed#1", {.stationxml = "other.xml"});
    // samples[1] is +20 counts: 20 / 1000 × 1000 = 20 mm/s².
    EXPECT_NEAR(twice.samples[1], 20, 1e-12);
}

TEST_F(Formats, MiniSeedWithoutStationXml) {
    write("rec.mseed", mseed("HNE", counts(8, 0), kStart));
    EXPECT_EQ(thrown_message([] { read_ground_record("rec.mseed", {}); }),
              "rec.mseed: BK.CMB.00.HNE holds counts and no StationXML turns them into an "
              "acceleration: put BK.CMB.xml beside it or give one with --stationxml FILE");
    // Samples already in physical units, as the caller says: taken as they are.
    expect_samples(read_ground_record("rec.mseed", {.units = Units::CentimetresPerS2}),
                   {0, 200, 0, -200, 0, 200, 0, -200});
}

// ---- Detection ----------------------------------------------------------------------------

TEST(DetectFormats, FromTheFirstLines) {
    const struct {
        const char* text;
        RecordFormat want;
    } cases[] = {
        {"Origin Time       2018/01/24 19:51:00\nLat. 41.0\nLong. 142.5\nDepth. (km) 30\n"
         "Mag. 6.2\nStation Code      AOM001\n",
         RecordFormat::Knet},
        {"Corrected acceleration    (Format v01.20 with 13 text lines)\n", RecordFormat::Cosmos},
        {"Uncorrected acceleration  (Format v01.20 with 13 text lines) Src: x\n",
         RecordFormat::Cosmos},
        {"Corrected accelerogram   58667-L2866-14236.52       Chan  1:  H1\n"
         "Uncorrected Accelerogram Data             Processed: 08/24/14\n",
         RecordFormat::Dmg},
        {"Corrected accelerogram 20180212_211554_WPWS_20 GNS Science\n", RecordFormat::GeoNet},
        {"Uncorrected accelerogram 20161113_110256_WTMC_20 GNS Science\n", RecordFormat::GeoNet},
        {"EVENT_NAME: GREECE\nEVENT_ID: EMSC\n", RecordFormat::Esm},
        {"PEER NGA\nx\nUNITS OF G\nNPTS=1, DT=.01\n1\n", RecordFormat::At2},
        {"0 1\n0.01 2\n", RecordFormat::Columns},
        {"1\n2\n", RecordFormat::Plain},
        // No known format: Plain, which then refuses it.
        {"Lat.              41.0\nLong.             142.5\n", RecordFormat::Plain},
        // "Origin Time" alone is not K-NET: the sixth line must be its station's.
        {"Origin Time       2018/01/24 19:51:00\n1\n2\n", RecordFormat::Plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detect_format(QByteArray(c.text)), c.want);
    }
    // The binary formats are detected from their bytes, one record each.
    EXPECT_EQ(detect_format(mseed("HNE", counts(8, 0), kStart)), RecordFormat::MiniSeed);
    EXPECT_EQ(detect_format(sac({})), RecordFormat::Sac);
}

// Each name maps back to its format.
TEST(DetectFormats, NamesBothWays) {
    for (RecordFormat f :
         {RecordFormat::Knet, RecordFormat::Cosmos, RecordFormat::Dmg, RecordFormat::Esm,
          RecordFormat::GeoNet, RecordFormat::MiniSeed, RecordFormat::Sac})
        EXPECT_EQ(format_from_name(format_name(f)), f);
    EXPECT_STREQ(format_name(RecordFormat::MiniSeed), "mseed");
    EXPECT_STREQ(format_name(RecordFormat::Knet), "knet");
}

// A format given by name is read as that format, whatever the content would say.
TEST_F(Formats, AGivenFormatSkipsDetection) {
    write("rec", knet());
    // Read as ESM, the K-NET header has no UNITS key.
    EXPECT_EQ(thrown_message([] { read_ground_record("rec", {.format = RecordFormat::Esm}); }),
              "rec: no UNITS in the ESM header");
    EXPECT_EQ(read_ground_record("rec", {.format = RecordFormat::Knet}).format, RecordFormat::Knet);
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(Formats, BrokenFilesAreRefusedAtTheirLine) {
    Cosmos unknown_code;
    unknown_code.units = 99;
    Cosmos short_block;
    short_block.npts = 7;  // seven announced, five follow
    Cosmos short_column = short_block;
    short_column.one_per_line = true;
    Cosmos cut;
    cut.end = "";
    const QByteArray whole_cosmos = cosmos_section({});
    // Cut right after the first "(8f10.6)\n", 9 bytes long, so no value of the first channel's
    // data follows.
    const QByteArray cut_dmg = dmg().left(dmg().indexOf("(8f10.6)\n") + 9);
    const struct {
        const char* name;
        QByteArray bytes;
        std::string message;
    } cases[] = {
        {"K-NET: fewer counts than its duration", knet("E-W", "3920(gal)/3920000", "0.05"),
         "rec:12: Duration Time(s) 0.05 at 100 Hz is 5 samples but 4 values follow"},
        {"K-NET: unknown units", knet("E-W", "3920(furlong)/3920000"),
         "rec:14: unknown units 'furlong'"},
        {"K-NET: unknown direction", knet("X-Y"), "rec:13: unknown direction 'X-Y'"},
        {"K-NET: a count that is no number", knet("E-W", "3920(gal)/3920000", "0.04", "1 2 x 4\n"),
         "rec:18: 'x' is not a number"},
        {"K-NET: header cut short", knet().left(knet().indexOf("Record Time")),
         "rec:10: the file ends where the K-NET header's line 10 was expected"},
        {"COSMOS: unknown units code", cosmos_section(unknown_code),
         "rec:15: units code 99 is not one of an acceleration's (2 g, 4 cm/s/s, 7 in/s/s, "
         "10 gal, 11 mg, 12 micro g)"},
        {"COSMOS: NPTS larger than the data", cosmos_section(short_block),
         "rec:46: 5 of the 7 values of the acceleration data on this line"},
        {"COSMOS: NPTS larger than the data, one a line", cosmos_section(short_column),
         "rec:51: only 5 of the 7 values of the acceleration data before "
         "'End-of-data for Chan  1 acceleration'"},
        {"COSMOS: a truncated data block", whole_cosmos.left(whole_cosmos.lastIndexOf("End-of")),
         "rec:47: the file ends where the end-of-data line was expected"},
        {"COSMOS: cut inside the data", whole_cosmos.left(whole_cosmos.lastIndexOf("End-of") - 11),
         "rec:46: 4 of the 5 values of the acceleration data on this line"},
        {"COSMOS: cut inside the real header", whole_cosmos.left(2000),
         "rec:28: 3 of the 6 values of the real header on this line"},
        {"DMG: a truncated data block", cut_dmg,
         "rec:47: the file ends inside the acceleration data: 0 of 3 values"},
        {"DMG: unknown units", dmg_channel(1, "H1", 1100, "1.0", {1}, "furlongs/s2"),
         "rec:46: unknown units 'furlongs/s2'"},
        {"ESM: NDATA larger than the data", esm("cm/s^2", "5"),
         "rec:9: NDATA is 5 but 4 values follow"},
        {"ESM: unknown units", esm("furlongs"), "rec:11: unknown units 'furlongs'"},
        {"ESM: a velocity file", esm("cm/s", "4", "VELOCITY"),
         "rec:13: a VELOCITY record, not an acceleration"},
        {"GeoNet: a truncated data block", lines_of(geonet_component("Up", "1.0", {1, 2, 3}), 26),
         "rec:27: the file ends inside the acceleration data: 0 of 3 values"},
        {"no known format", "\n  \nLat.              41.0\nLong.             142.5\n",
         "rec: not a record in any known format (first line: 'Lat.              41.0')"},
        {"no known format, an XML file",
         "<?xml version=\"1.0\"?>\n<FDSNStationXML>\n</FDSNStationXML>\n",
         "rec: not a record in any known format (first line: '<?xml version=\"1.0\"?>')"},
    };
    // Each case overwrites "rec" and expects the file and line in the message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec", c.bytes);
        EXPECT_EQ(thrown_message([] { read_ground_records("rec", {}); }), c.message);
    }
}

// Counts that compress poorly: a few hundred fill more than one 512-byte record.
std::vector<std::int32_t> noisy(int n) {
    std::vector<std::int32_t> c;
    std::uint32_t state = 12345;
    for (int k = 0; k < n; ++k) {
        state = state * 1664525u + 1013904223u;
        c.push_back(std::int32_t(state >> 12) - (1 << 19));
    }
    return c;
}

TEST_F(Formats, BrokenBinaryFilesAreRefusedAtTheirByte) {
    const QByteArray records = mseed("HNE", noisy(300), kStart);
    // At least two 512-byte records, so the tests below can cut or alter the first one.
    ASSERT_GE(records.size(), 1024);
    // The first record's sample count (big-endian, bytes 30 and 31) raised by 100.
    const int held = (std::uint8_t(records[30]) << 8) | std::uint8_t(records[31]);
    QByteArray steim_cut = records;
    // held + 100 is written back big-endian, in the two bytes the count was read from.
    steim_cut[30] = char((held + 100) >> 8);
    steim_cut[31] = char((held + 100) & 0xFF);
    // The second record starts 2 s after the first, whose 8 samples at 100 Hz span 0.08 s: a gap
    // of 1.92 s.
    const QByteArray gap =
        mseed("HNE", counts(8, 0), kStart) + mseed("HNE", counts(8, 0), kStart + 2 * HPTMODULUS);
    Sac long_npts;
    long_npts.npts = 10;
    long_npts.stored = 4;
    Sac velocity;
    velocity.idep = 7;
    Sac no_units;
    no_units.channel = "BHZ";
    const struct {
        const char* name;
        QByteArray bytes;
        std::string message;
    } cases[] = {
        {"miniSEED: a Steim frame cut short", steim_cut,
         "rec: byte 0: the record holds " + std::to_string(held) + " of the " +
             std::to_string(held + 100) +
             " samples its header announces (a Steim frame cut short)"},
        {"miniSEED: a record cut short", records.left(900),
         "rec: byte 512: a miniSEED record of 512 bytes cut short: 388 bytes left"},
        {"miniSEED: a gap between records", gap,
         "rec: byte 512: BK.CMB.00.HNE record starting 2014-08-24T10:20:16.000000 leaves a gap "
         "of 1.92 s after the data before it"},
        {"SAC: NPTS larger than the data", sac(long_npts),
         "rec: NPTS is 10 but the file holds 4 samples"},
        {"SAC: a velocity", sac(velocity),
         "rec: byte 344: IDEP says a velocity record, not an acceleration"},
        {"SAC: no units", sac(no_units),
         "rec: a SAC file states no units and its channel 'BHZ' is no accelerometer's (?N?): "
         "give them with --units"},
        {"binary of no known format", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "rec: not a record file (binary content)"},
    };
    // The StationXML is present so the miniSEED cases reach their byte checks, not the
    // missing-sensitivity refusal.
    write("BK.CMB.xml", kStationXml);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec", c.bytes);
        EXPECT_EQ(thrown_message([] { read_ground_records("rec", {}); }), c.message);
    }
}

TEST_F(Formats, BrokenStationXmlIsRefusedAtItsLine) {
    write("rec.mseed", mseed("HNE", counts(8, 0), kStart));
    QByteArray unclosed = kStationXml;
    unclosed.replace("</Channel>", "");
    QByteArray no_channel = kStationXml;
    // Renamed, the file has no HNE channel for the data to match.
    no_channel.replace("code=\"HNE\"", "code=\"HNX\"");
    QByteArray no_value = kStationXml;
    no_value.replace("<Value>2E3</Value>", "<Value>0</Value>");
    const struct {
        const char* name;
        QByteArray xml;
        std::string message;
    } cases[] = {
        {"XML that does not parse", unclosed, "BK.CMB.xml:40: Opening and ending tag mismatch."},
        {"no such channel", no_channel,
         "BK.CMB.xml: no channel BK.CMB.00.HNE at 2014-08-24T10:20:14.000000 (the data of "
         "rec.mseed)"},
        {"no sensitivity", no_value,
         "BK.CMB.xml:6: BK.CMB.00.HNE has no positive InstrumentSensitivity Value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("BK.CMB.xml", c.xml);
        EXPECT_EQ(thrown_message([] { read_ground_records("rec.mseed", {}); }), c.message);
    }
}

// The fixtures as seeds for the fuzz target (fuzz/corpus/formats): written only when asked,
// VANNOQUE_WRITE_CORPUS=folder. The first byte is the target's choice: 0, detection.
TEST(FormatFixtures, WriteFuzzCorpus) {
    const char* folder = std::getenv("VANNOQUE_WRITE_CORPUS");
    // Without the variable the test is skipped and writes nothing.
    if (!folder) GTEST_SKIP() << "VANNOQUE_WRITE_CORPUS not set";
    const struct {
        const char* name;
        char choice;  // detection; 0x10 units for miniSEED's counts; 0x40 a StationXML
        QByteArray bytes;
    } seeds[] = {
        {"knet", 0, knet()},
        {"cosmos", 0, cosmos_section({})},
        {"dmg", 0, dmg()},
        {"esm", 0, esm()},
        {"geonet_v2a", 0,
         geonet_component("S16W", "-41.6", {1, -41.6, 2.5}) +
             geonet_component("Up", "27.3", {27.3, -1, 0})},
        {"geonet_v1a", 0, geonet_component("N28W", "-3.0", {2, -6, 1}, false)},
        {"sac", 0, sac({})},
        {"mseed", 0x10, mseed("HNE", noisy(300), kStart) + mseed("HNN", counts(8, 0), kStart)},
        {"stationxml", 0x40, kStationXml},
    };
    for (const auto& s : seeds) {
        QFile f(QDir(folder).filePath(s.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each seed is the choice byte followed by the fixture's bytes.
        f.write(QByteArray(1, s.choice) + s.bytes);
    }
}

}  // namespace
}  // namespace vannoque
