// What the front ends say of a record: the implausible-PGA warning (its bounds, the unit it
// suggests, its words), the record line's description, the channel a question offers, and
// pairing record files by their own station, start time and azimuth. PGAs are worked by hand
// from the samples and the gravity.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "record_checks.h"

namespace vannoque {
namespace {

// Every case record is Plain, with a 0.01 s step and the name q.txt; only the samples in mm/s²,
// where the unit came from and its name change from case to case.
GroundRecord record_of(std::vector<double> samples, UnitsSource source, std::string units) {
    GroundRecord r;
    r.samples = std::move(samples);
    r.dt = 0.01;
    r.format = RecordFormat::Plain;
    r.info.name = "q.txt";
    r.info.units_source = source;
    r.info.units_found = std::move(units);
    return r;
}

// Samples are in mm/s², so the PGA in g is the largest absolute sample over g: 0.005 / 9806.65 ≈
// 5.1e-7 g, below the lower bound, and |-300 g| / g = 300 g, above the upper one; the bounds
// themselves, 1e-6 g and 10 g, pass.
TEST(ImplausiblePga, BoundsSuggestionAndWords) {
    constexpr double g = kStandardGravity;
    struct Case {
        const char* what;
        GroundRecord record;
        // An empty string stands for no warning, to match value_or("") in the loop below.
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {"a record in g read as mm/s²: 0.005 mm/s² is 5.1e-7 g; as g the values give 0.005 g, "
         "the nearest 0.1 g of the other units (m/s² 5.1e-4 g, cm/s² 5.1e-5 g)",
         record_of({0, 0.005, -0.002}, UnitsSource::Assumed, "mm/s2"),
         "PGA 5.1e-07 g is implausibly small for a record in mm/s2 (assumed); if the file holds "
         "g, give --units g"},
        {"a record in gal given as g: 300 g; as cm/s² 0.306 g beats mm/s²'s 0.0306 g",
         record_of({-300 * g, 100 * g}, UnitsSource::Given, "g"),
         "PGA 300 g is implausibly large for a record in g (given); if the file holds cm/s2, "
         "give --units cm/s2"},
        {"a file's own unit gets no --units", record_of({1e-6}, UnitsSource::File, "gal"),
         "PGA 1.02e-10 g is implausibly small for a record in gal (the file's unit); check the "
         "file"},
        {"10 g exactly is plausible", record_of({10 * g}, UnitsSource::Assumed, "mm/s2"), ""},
        {"1e-6 g exactly is plausible", record_of({-1e-6 * g}, UnitsSource::Assumed, "mm/s2"), ""},
        {"a record zero throughout: no unit helps",
         record_of({0, 0}, UnitsSource::Assumed, "mm/s2"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fix's "{}" stands where the unit's name goes.
        EXPECT_EQ(pga_warning(c.record, g, "give --units {}").value_or(""), c.warning);
    }
    // implausible_pga gives the figures behind the first warning: the PGA in g, too_large false
    // because the record is below the lower bound, and G as the likely unit.
    const auto found = implausible_pga(record_of({0.005}, UnitsSource::Assumed, "mm/s2"), g);
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(found->pga, 0.005 / g);
    EXPECT_FALSE(found->too_large);
    EXPECT_EQ(found->likely, Units::G);
}

// The description is the format's name, then station and component or channel code where set, then
// the unit; a unit from the file carries no mark, a given or assumed one says so in parentheses.
TEST(RecordDescription, FormatStationComponentUnit) {
    GroundRecord knet = record_of({1}, UnitsSource::File, "gal");
    knet.format = RecordFormat::Knet;
    knet.info.station = "AOM001";
    knet.info.component = "EW";
    EXPECT_EQ(record_description(knet), "K-NET/KiK-net ASCII, AOM001 EW, gal");
    GroundRecord plain = record_of({1}, UnitsSource::Given, "g");
    EXPECT_EQ(record_description(plain), "plain, g (given)");
    GroundRecord sac = record_of({1}, UnitsSource::Assumed, "m/s2");
    sac.format = RecordFormat::Sac;
    sac.info.channel_code = "HNE";
    EXPECT_EQ(record_description(sac), "SAC binary, HNE, m/s2 (assumed)");
}

TEST(DefaultChannel, TheFirstHorizontal) {
    // One default record per orientation, so the orientation is the only thing default_channel can
    // go by; it returns an index into the list.
    const auto with = [](std::vector<Orientation> orientations) {
        std::vector<GroundRecord> records(orientations.size());
        for (std::size_t k = 0; k < records.size(); ++k)
            records[k].info.orientation = orientations[k];
        return default_channel(records);
    };
    using enum Orientation;
    EXPECT_EQ(with({Vertical, Horizontal, Horizontal}), 1);
    // Unknown is preferred to Vertical, so index 1 is offered here.
    EXPECT_EQ(with({Vertical, Unknown}), 1);
    // With no horizontal or unknown record the first index, 0, is the fallback; an empty list
    // gives 0 as well rather than throwing.
    EXPECT_EQ(with({Vertical, Vertical}), 0);
    EXPECT_EQ(with({}), 0);
}

// Three K-NET files named without a component mark: their own station, start time and
// directions pair the two horizontal ones (N-S first: E-W lies 90° clockwise from it) and name
// the third vertical; a file that cannot be read pairs by its name alone.
TEST(PairRecordFiles, ByTheFilesOwnData) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a small K-NET ASCII file whose only differences between calls are the Dir. and
    // Station Code lines; times, coordinates and the four data counts are the same in all.
    const auto knet = [&](const char* name, const char* direction, const char* station) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Origin Time       2018/01/24 19:51:00\n"
                           "Lat.              41.0\n"
                           "Long.             142.5\n"
                           "Depth. (km)       30\n"
                           "Mag.              6.2\n"
                           "Station Code      ") +
                station +
                "\nStation Lat.      41.5267\n"
                "Station Long.     140.9244\n"
                "Station Height(m) 39\n"
                "Record Time       2018/01/24 19:51:43\n"
                "Sampling Freq(Hz) 100Hz\n"
                "Duration Time(s)  0.04\n"
                "Dir.              " +
                direction +
                "\nScale Factor      3920(gal)/3920000\n"
                "Max. Acc. (gal)   0.002\n"
                "Last Correction   2018/01/24 19:51:43\n"
                "Memo.             \n"
                "     100      102       98      100\n");
        return dir.filePath(name);
    };
    const QString east = knet("one.txt", "E-W", "AOM001");
    const QString up = knet("two.txt", "U-D", "AOM001");
    const QString north = knet("three.txt", "N-S", "AOM001");
    // four.txt matches the others in every line but its station, so it must stay unpaired.
    const QString elsewhere = knet("four.txt", "N-S", "AOM002");
    // This path is never written, so reading it fails; it must still come back, among the
    // unpaired.
    const QString missing = dir.filePath("gone_N.txt");
    const auto text = [](const QString& p) { return p.toStdString(); };
    const ComponentPairs got =
        pair_record_files({east, up, north, elsewhere, missing}, RecordOptions{});
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The single pair is N-S then E-W, although east.txt came first in the input list.
    EXPECT_EQ(got.pairs, (Pairs{{text(north), text(east)}}));
    // Unpaired files keep their input order, and the vertical file appears both here and in
    // verticals.
    EXPECT_EQ(got.unpaired, (std::vector<std::string>{text(up), text(elsewhere), text(missing)}));
    EXPECT_EQ(got.verticals, (std::vector<std::string>{text(up)}));
}

}  // namespace
}  // namespace vannoque
