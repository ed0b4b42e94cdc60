// The three record readers, a table per format: what each accepts and, word for word, what it
// refuses. The files are made here, in a temporary folder that is the current one, so every
// message names the file as the user typed it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "record_readers.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// Records in g are converted with standard gravity unless the caller gives its own.
constexpr double g = kStandardGravity;

class Readers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static void write(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    QString previous;
};

struct Accept {
    const char* name;
    QByteArray bytes;
    RecordOptions options;
    std::vector<double> samples;
    double dt;
};

struct Refuse {
    const char* name;
    QByteArray bytes;
    RecordOptions options;
    const char* message;
};

void expect_read(const char* file, const Accept& c, RecordFormat format) {
    SCOPED_TRACE(c.name);
    const GroundRecord r = read_ground_record(file, c.options);
    EXPECT_EQ(r.samples, c.samples);
    EXPECT_EQ(r.dt, c.dt);
    EXPECT_EQ(r.format, format);
}

// The text as UTF-16 little-endian bytes (this machine's order), byte-order mark included.
QByteArray utf16le(std::u16string_view text) {
    return QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(2 * text.size()));
}

const QByteArray kAt2Header =
    "PEER NGA STRONG MOTION DATABASE RECORD\n"
    "Somewhere, 1/1/2000, Station, 0\n"
    "ACCELERATION TIME SERIES IN UNITS OF G\n";

TEST_F(Readers, At2Accepts) {
    const RecordOptions none;
    const RecordOptions in_cm{RecordFormat::Auto, Units::CentimetresPerS2, 0.5};
    const RecordOptions in_g{RecordFormat::Auto, Units::G, {}};
    const RecordOptions in_window_g{.gravity = 9800};
    const Accept cases[] = {
        {"both header forms: NPTS=, DT=",
         kAt2Header + "NPTS=      3, DT=   .0050 SEC,\n  .1000000E+00 -.2000000E+00  .5E-01\n",
         none,
         {0.1 * g, -0.2 * g, 0.05 * g},
         0.005},
        {"both header forms: the older line",
         kAt2Header + "  3   0.0200   NPTS, DT\n 0.1 -0.2 0.05\n",
         none,
         {0.1 * g, -0.2 * g, 0.05 * g},
         0.02},
        {"any count per line, a short last line",
         kAt2Header + "NPTS=   7, DT= .01 SEC\n1 2 3 4 5\n6\n\n  7\n",
         none,
         {1 * g, 2 * g, 3 * g, 4 * g, 5 * g, 6 * g, 7 * g},
         0.01},
        {"exponents with and without a leading digit, signs",
         kAt2Header + "NPTS= 4, DT= .01\n.1394908E-02 1.5e+1 -2.E0 +.25\n",
         none,
         {.1394908E-02 * g, 15 * g, -2 * g, 0.25 * g},
         0.01},
        {"CR LF, a UTF-8 byte-order mark, trailing blanks",
         "\xEF\xBB\xBFPEER\r\nx\r\nACCELERATION TIME SERIES IN UNITS OF G  \r\n"
         "NPTS= 2, DT= .01 SEC,   \r\n 1 2   \r\n",
         none,
         {g, 2 * g},
         0.01},
        {"CR alone", "PEER\rx\rUNITS OF G\rNPTS= 2, DT= .01\r1\r2\r", none, {g, 2 * g}, 0.01},
        {"UTF-16 LE with its mark",
         utf16le(u"\uFEFFa\nb\nUNITS OF G\nNPTS=1, DT=.5\n3\n"),
         none,
         {3 * g},
         0.5},
        {"units in cm/s/s, the file's word over --units",
         "PEER\nx\nACCELERATION IN UNITS OF CM/S/S\nNPTS=2, DT=.01\n1 -2\n",
         in_g,
         {10, -20},
         0.01},
        {"no units stated: --units, DT from the file over --dt",
         "PEER\nx\nACCELERATION\nNPTS=2, DT=.01\n1 -2\n",
         in_cm,
         {10, -20},
         0.01},
        {"no units stated, none given: g", "PEER\nx\n\nNPTS=1, DT=.01\n1\n", none, {g}, 0.01},
        {"the caller's g", kAt2Header + "NPTS=2, DT=.01\n0.5 -2\n", in_window_g, {4900, -19600},
         0.01},
    };
    for (const auto& c : cases) {
        write("rec.AT2", c.bytes);
        expect_read("rec.AT2", c, RecordFormat::At2);
    }
}

TEST_F(Readers, At2Refuses) {
    const RecordOptions none;
    const Refuse cases[] = {
        {"a velocity file", "PEER\nx\nVELOCITY TIME SERIES IN UNITS OF CM/SEC\nNPTS=1, DT=.01\n1\n",
         none,
         "rec.AT2:3: a velocity record, not an acceleration: "
         "'VELOCITY TIME SERIES IN UNITS OF CM/SEC'"},
        {"a displacement file",
         "PEER\nx\nDISPLACEMENT TIME SERIES IN UNITS OF CM\nNPTS=1, DT=.01\n1\n", none,
         "rec.AT2:3: a displacement record, not an acceleration: "
         "'DISPLACEMENT TIME SERIES IN UNITS OF CM'"},
        {"unknown units", "PEER\nx\nACCELERATION IN UNITS OF FURLONGS\nNPTS=1, DT=.01\n1\n", none,
         "rec.AT2:3: unknown units 'FURLONGS'"},
        {"NPTS larger than the count", kAt2Header + "NPTS=  5, DT= .01 SEC\n1 2 3\n4\n", none,
         "rec.AT2:4: NPTS is 5 but 4 values follow"},
        {"NPTS smaller than the count", kAt2Header + "  2 .01 NPTS, DT\n1 2 3\n", none,
         "rec.AT2:4: NPTS is 2 but 3 values follow"},
        {"a value that is no number", kAt2Header + "NPTS=3, DT=.01\n1 2\n 3,5\n", none,
         "rec.AT2:6: '3,5' is not a number"},
        {"a Fortran D exponent", kAt2Header + "NPTS=1, DT=.01\n.1D-02\n", none,
         "rec.AT2:5: '.1D-02' is not a number"},
        {"a value beyond the double range in mm/s2", kAt2Header + "NPTS=1, DT=.01\n1e307\n", none,
         "rec.AT2:5: '1e307' is out of range"},
        {"no NPTS line",
         kAt2Header + "7995 points at .005 s\n1\n",
         {RecordFormat::At2, {}, {}},
         "rec.AT2:4: '7995 points at .005 s' is no line of NPTS and DT"},
        {"NPTS not whole", kAt2Header + "NPTS= 2.5, DT= .01\n1\n", none,
         "rec.AT2:4: NPTS '2.5' is not a whole number"},
        {"DT zero", kAt2Header + "NPTS= 1, DT= 0.0 SEC\n1\n", none,
         "rec.AT2:4: DT '0.0' is not a positive time step"},
        {"DT not a number", kAt2Header + "NPTS= 1, DT= SEC\n1\n", none,
         "rec.AT2:4: 'SEC' is not a number"},
        {"no values at all", kAt2Header + "NPTS=    0, DT= .01\n", none, "rec.AT2: no samples"},
        {"a header cut short", "PEER\nx\nNPTS=1, DT=.01\n", none,
         "rec.AT2: an AT2 file has four header lines, this one has 3 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec.AT2", c.bytes);
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec.AT2", c.options); }), c.message);
    }
}

TEST_F(Readers, ColumnsAccept) {
    const RecordOptions none;
    const RecordOptions in_g{RecordFormat::Auto, Units::G, 9.0};
    const Accept cases[] = {
        {"blanks", "0 1\n0.01 -2\n0.02 3\n", none, {1, -2, 3}, 0.01},
        {"a tab", "0\t1\n0.01\t-2\n", none, {1, -2}, 0.01},
        {"commas with blanks around", "0, 1\n0.01 ,-2\r\n", none, {1, -2}, 0.01},
        {"comments, blank lines and one header line",
         "# made by hand\n\ntime_s,acc_mm_s2\n# more\n1.0,5\n\n1.5,6\n",
         none,
         {5, 6},
         0.5},
        {"--units, dt from the column over --dt", "0 1\n0.02 2\n", in_g, {g, 2 * g}, 0.02},
        {"steps within 1e-6 of the first; dt the mean",
         "0 1\n1 2\n2.0000005 3\n",
         none,
         {1, 2, 3},
         1.00000025},
        {"a UTF-8 mark and trailing blanks",
         "\xEF\xBB\xBF"
         "0 1  \n0.1 2\t\n",
         none,
         {1, 2},
         0.1},
    };
    for (const auto& c : cases) {
        write("rec.csv", c.bytes);
        expect_read("rec.csv", c, RecordFormat::Columns);
    }
}

TEST_F(Readers, ColumnsRefuse) {
    const RecordOptions columns{RecordFormat::Columns, {}, {}};
    const Refuse cases[] = {
        {"uneven spacing beyond 1e-6", "0 1\n0.01 2\n0.03 3\n0.04 4\n", columns,
         "rec.csv:3: uneven time column: '0.03' comes 0.02 s after '0.01', the first step is "
         "0.01 s"},
        {"just beyond 1e-6", "0 1\n1 2\n2.000002 3\n", columns,
         "rec.csv:3: uneven time column: '2.000002' comes 1.000002 s after '1', the first step "
         "is 1 s"},
        {"time going back", "0 1\n0.02 2\n0.01 3\n", columns,
         "rec.csv:3: time '0.01' does not come after '0.02'"},
        {"time standing still", "0 1\n0 2\n", columns,
         "rec.csv:2: time '0' does not come after '0'"},
        {"three columns", "0 1\n0.01 2 3\n", columns,
         "rec.csv:2: '0.01 2 3' has 3 columns, not time and acceleration"},
        {"a second header line", "t a\nt a\n0 1\n", columns, "rec.csv:2: 't' is not a number"},
        {"an empty field", "0,1\n0.01,\n", columns, "rec.csv:2: '' is not a number"},
        {"one row", "# c\n0 1\n", columns, "rec.csv:2: a single row gives no time step"},
        {"only a header", "time acc\n", columns, "rec.csv: no samples"},
        {"an empty file", "", columns, "rec.csv: no samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec.csv", c.bytes);
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec.csv", c.options); }), c.message);
    }
}

TEST_F(Readers, PlainAccepts) {
    const RecordOptions dt{RecordFormat::Auto, {}, 0.02};
    const RecordOptions in_ms2{RecordFormat::Plain, Units::MetresPerS2, 0.01};
    const Accept cases[] = {
        {"mm/s2 by default", "1\n-2.5\n3e2\n", dt, {1, -2.5, 300}, 0.02},
        {"blanks around, blank lines at the end", "  1 \n\t2\n\n \n", dt, {1, 2}, 0.02},
        {"CR LF and a UTF-8 mark",
         "\xEF\xBB\xBF"
         "1\r\n2\r\n",
         dt,
         {1, 2},
         0.02},
        {"--units", "1\n-2\n", in_ms2, {1000, -2000}, 0.01},
    };
    for (const auto& c : cases) {
        write("rec.txt", c.bytes);
        expect_read("rec.txt", c, RecordFormat::Plain);
    }
}

TEST_F(Readers, PlainAndFileRefusals) {
    const RecordOptions dt{RecordFormat::Auto, {}, 0.02};
    const Refuse cases[] = {
        {"no time step",
         "1\n2\n",
         {},
         "rec.txt: one value per line and no time step: give it with --dt"},
        {"a blank line inside", "1\n\n2\n", dt, "rec.txt:2: '' is not a number"},
        {"a header", "acceleration\n1\n", dt, "rec.txt:1: 'acceleration' is not a number"},
        {"a lone point", "1\n.\n", dt, "rec.txt:2: '.' is not a number"},
        {"an exponent without digits", "5e\n", dt, "rec.txt:1: '5e' is not a number"},
        {"infinity", "inf\n", dt, "rec.txt:1: 'inf' is not a number"},
        {"the decimal comma",
         "1,5\n",
         {RecordFormat::Plain, {}, 0.02},
         "rec.txt:1: '1,5' is not a number"},
        {"an empty file", "", dt, "rec.txt: no samples"},
        {"only blank lines", "\n  \n", dt, "rec.txt: no samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec.txt", c.bytes);
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec.txt", c.options); }), c.message);
    }
    QDir().mkdir("folder.AT2");
    EXPECT_EQ(thrown_message([] { read_ground_record("folder.AT2", {}); }),
              "folder.AT2: is a folder, not a record file");
    EXPECT_EQ(thrown_message([] { read_ground_record("missing.AT2", {}); }),
              "missing.AT2: cannot open: No such file or directory");
}

TEST(DetectFormat, FromTheContent) {
    struct Case {
        const char* bytes;
        RecordFormat want;
    } const cases[] = {
        {"PEER NGA\nx\nUNITS OF G\nNPTS=1, DT=.01\n1\n", RecordFormat::At2},
        {"a\nb\nc\n  2688   0.0200   NPTS, DT\n", RecordFormat::At2},
        {"0 1\n0.01 2\n", RecordFormat::Columns},
        {"# comment\ntime,acc\n0,1\n", RecordFormat::Columns},
        {"1\n2\n", RecordFormat::Plain},
        {"acc\n1\n", RecordFormat::Plain},
        {"", RecordFormat::Plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(detect_format(c.bytes), c.want);
    }
}

TEST(UnitsAndFormats, NamesBothWays) {
    for (Units u : {Units::G, Units::MetresPerS2, Units::CentimetresPerS2, Units::MillimetresPerS2})
        EXPECT_EQ(units_from_name(units_name(u)), u);
    EXPECT_EQ(units_from_name("gal"), std::nullopt);
    EXPECT_EQ(units_factor(Units::G, 9800), 9800);
    EXPECT_EQ(units_factor(Units::G, 9806.65), 9806.65);
    EXPECT_EQ(units_factor(Units::MetresPerS2, 9800), 1000);
    EXPECT_EQ(units_factor(Units::CentimetresPerS2, 9800), 10);
    EXPECT_EQ(units_factor(Units::MillimetresPerS2, 9800), 1);
    for (RecordFormat f :
         {RecordFormat::Auto, RecordFormat::Plain, RecordFormat::At2, RecordFormat::Columns})
        EXPECT_EQ(format_from_name(format_name(f)), f);
    EXPECT_EQ(format_from_name("AT2"), std::nullopt);
}

}  // namespace
}  // namespace vannoque
