// The three record readers, a table per format: what each accepts and, word for word, what it
// refuses. The files are made here, in a temporary folder that is the current one, so every
// message names the file as the user typed it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "record_readers.h"
#include "in_temp_dir.h"
#include "test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature rather than __SANITIZE_ADDRESS__, so this
// flag lets the address-space test below skip under either compiler.
#define VANNOQUE_CLANG_ASAN 1
#endif
#endif

namespace vannoque {
namespace {

using testing::thrown_message;

// Records in g are converted with standard gravity unless the caller gives its own.
constexpr double g = kStandardGravity;

// The fixture's write() makes the named file, so the bare names in the cases, and the messages
// quoting them, stay relative to the temporary folder.
class Readers : public testing::InTempDir {};

// A file the readers must take: its bytes, the options passed in, and the exact samples in mm/s²
// and time step expected back.
struct Accept {
    const char* name;
    QByteArray bytes;
    RecordOptions options;
    std::vector<double> samples;
    double dt;
};

// A file the readers must refuse, with the full text of the thrown message, file name and line
// number included.
struct Refuse {
    const char* name;
    QByteArray bytes;
    RecordOptions options;
    const char* message;
};

// Samples are compared as whole vectors with EXPECT_EQ, so each double must match exactly, with no
// tolerance; the detected format is checked as well.
void expect_read(const char* file, const Accept& c, RecordFormat format) {
    SCOPED_TRACE(c.name);
    const GroundRecord r = read_ground_record(file, c.options);
    EXPECT_EQ(r.samples, c.samples);
    EXPECT_EQ(r.dt, c.dt);
    EXPECT_EQ(r.format, format);
}

// The text as UTF-16 little-endian bytes (this machine's order), byte-order mark included.
QByteArray utf16le(std::u16string_view text) {
    // The char16_t array is copied byte for byte, so the byte order is the host's; the case relies
    // on a little-endian machine.
    return QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(2 * text.size()));
}

// Only three header lines: each case adds the fourth, the NPTS and DT line, and then the values.
const QByteArray kAt2Header =
    "PEER NGA STRONG MOTION DATABASE RECORD\n"
    "Somewhere, 1/1/2000, Station, 0\n"
    "ACCELERATION TIME SERIES IN UNITS OF G\n";

TEST_F(Readers, At2Accepts) {
    const RecordOptions none;
    // The positional order is format, units, time step: 0.5 here is a --dt that the file's own DT
    // overrides.
    const RecordOptions in_cm{RecordFormat::Auto, Units::CentimetresPerS2, 0.5};
    const RecordOptions in_g{RecordFormat::Auto, Units::G, {}};
    // Gravity 9800 keeps the scaled values round: 0.5 g gives 4900 and -2 g gives -19600.
    const RecordOptions in_window_g{.gravity = 9800};
    // Expected samples are in mm/s²: 1 in a file in g becomes 9806.65, and 1 cm/s/s becomes 10.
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
        {"a value below the smallest subnormal reads as zero, as the window reads it",
         kAt2Header + "NPTS= 3, DT= .01\n1e-400 -1e-400\r\n4.9e-324\n", in_window_g,
         {0, -0.0, 4.9e-324 * 9800}, 0.01},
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
        {"UTF-8 letters in the header are text, not binary",
         "PEER NGA\nÖstersund 東京 Ω\nUNITS OF G\nNPTS=1, DT=.01\n1\n", none, {g}, 0.01},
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
    // 1e307 in g is about 9.8e310 mm/s², past the largest double of about 1.8e308, hence out of
    // range; the case without an NPTS line forces the AT2 format so its fourth line is judged as
    // AT2's.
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
        {"lines counted across CR, CR LF and LF breaks",
         "PEER\rx\r\nUNITS OF G\nNPTS=3, DT=.01\r1\r\n\r2 x\n3\n", none,
         "rec.AT2:7: 'x' is not a number"},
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
    // One file name is reused, each case overwriting the last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec.AT2", c.bytes);
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec.AT2", c.options); }), c.message);
    }
}

TEST_F(Readers, ColumnsAccept) {
    const RecordOptions none;
    // Here 9.0 is the --dt, which the time column's own step of 0.02 overrides; the unit G still
    // scales by standard gravity.
    const RecordOptions in_g{RecordFormat::Auto, Units::G, 9.0};
    // With the comma as decimal separator, only blanks and tabs split the columns.
    const RecordOptions with_comma{.decimal_separator = ","};
    // Steps of 1 and 1.0000005 differ by 5e-7, within 1e-6; dt is then the mean step, (2.0000005 -
    // 0) / 2 = 1.00000025.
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
        {"the comma as decimal separator: blanks split the columns",
         "0 1,5\n0,01 -12,5\n0,02 3\n",
         with_comma,
         {1.5, -12.5, 3},
         0.01},
        {"the comma as decimal separator: the point still reads",
         "0.00\t1.5\n0.01\t-12.5\n",
         with_comma,
         {1.5, -12.5},
         0.01},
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
        {"a comma after blank-split fields", "0 1\n0.01 2,3\n", columns,
         "rec.csv:2: '0.01 2' is not a number"},
        {"blanks after a comma-split field", "0 1\n0.01,2 3\n", columns,
         "rec.csv:2: '2 3' is not a number"},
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
    // No unit is given, so values stay in mm/s² as written; the MetresPerS2 option multiplies by
    // 1000.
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
        {"a NUL after whole lines ends the text", QByteArray("1\n2\n\0\x01\x02zz\n", 9), dt, {1, 2},
         0.02},
    };
    for (const auto& c : cases) {
        write("rec.txt", c.bytes);
        expect_read("rec.txt", c, RecordFormat::Plain);
    }
}

TEST_F(Readers, PlainAndFileRefusals) {
    const RecordOptions dt{RecordFormat::Auto, {}, 0.02};
    // The first case passes no options at all, so there is no --dt to fall back on.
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
    // The folder's .AT2 name does not matter: its kind is reported, not its format.
    QDir().mkdir("folder.AT2");
    EXPECT_EQ(thrown_message([] { read_ground_record("folder.AT2", {}); }),
              "folder.AT2: is a folder, not a record file");
    // The reason in the message is the system's text for a missing file.
    EXPECT_EQ(thrown_message([] { read_ground_record("missing.AT2", {}); }),
              "missing.AT2: cannot open: No such file or directory");
}

// Files made to hurt: binary content of every kind is refused as no record, whatever its name;
// claims and texts of any size cost what the bytes hold; time steps must be finite and positive.
TEST_F(Readers, HostileFilesAreRefusedByName) {
    const RecordOptions dt{RecordFormat::Auto, {}, 0.02};
    // The signature and the image header's length, name, width and height: 24 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10", 24);
    // Six million digits with no break: the message quotes only the first 40 characters, then an
    // ellipsis.
    const QByteArray long_line = QByteArray(6'000'000, '7') + "x\n";
    // In the units-line case "VELOCITY " is 9 characters and 31 Vs follow, the same 40-character
    // cut.
    const std::string forty_sevens = "'" + std::string(40, '7') + "…'";
    const struct Case {
        const char* name;
        QByteArray bytes;
        RecordOptions options;
        // The two time-range cases span 3.4e308, which overflows a double although each step of
        // 1.7e308 alone is finite.
        std::string message;
    } cases[] = {
        {"a PNG image", png, dt, "rec: not a record file (binary content)"},
        {"a PNG image read as AT2", png, {RecordFormat::At2, {}, {}},
         "rec: not a record file (binary content)"},
        {"control bytes", "1\n2\n\x01\x02\x03\n", dt, "rec: not a record file (binary content)"},
        {"NUL bytes from the start", QByteArray(64, '\0'), dt,
         "rec: not a record file (binary content)"},
        {"a NUL in the first line", QByteArray("12\0\n3\n", 6), dt,
         "rec: not a record file (binary content)"},
        {"bytes that are not UTF-8", "1\n\xC3\x28\n", dt, "rec: not a record file (binary content)"},
        {"an overlong UTF-8 form", "1\n\xC0\xAF\n", dt, "rec: not a record file (binary content)"},
        {"UTF-16 with a lone surrogate", QByteArray("\xFF\xFE\x00\xD8\x31\x00", 6), dt,
         "rec: not a record file (binary content)"},
        {"NPTS far beyond the values", kAt2Header + "NPTS= 999999999, DT= .01\n1 2 3\n", {},
         "rec:4: NPTS is 999999999 but 3 values follow"},
        {"a 6 MB line, quoted shortly", long_line, dt, "rec:1: " + forty_sevens + " is not a number"},
        {"a 6 MB AT2 value", kAt2Header + "NPTS=1, DT=.01\n" + long_line, {},
         "rec:5: " + forty_sevens + " is not a number"},
        {"a 6 MB units line",
         "PEER\nx\nVELOCITY " + QByteArray(6'000'000, 'V') + "\nNPTS=1, DT=.01\n1\n", {},
         "rec:3: a velocity record, not an acceleration: 'VELOCITY " + std::string(31, 'V') +
             "…'"},
        {"times at both ends of the double range", "-1.7e308 1\n1.7e308 2\n", {},
         "rec: the time column from '-1.7e308' to '1.7e308' gives no finite time step"},
        {"steps each finite, the span not", "-1.7e308 1\n0 2\n1.7e308 3\n", {},
         "rec: the time column from '-1.7e308' to '1.7e308' gives no finite time step"},
        {"a zero time step given", "1\n", {RecordFormat::Plain, {}, 0.0},
         "rec: the time step 0 s is not a finite positive number"},
        {"a negative time step given", "1\n", {RecordFormat::Plain, {}, -0.01},
         "rec: the time step -0.01 s is not a finite positive number"},
        {"an infinite time step given", "1\n",
         {RecordFormat::Plain, {}, std::numeric_limits<double>::infinity()},
         "rec: the time step inf s is not a finite positive number"},
        {"a negative DT", kAt2Header + "NPTS=1, DT=-.01\n1\n", {},
         "rec:4: DT '-.01' is not a positive time step"},
        {"time standing still", "0 1\n0 2\n", {}, "rec:2: time '0' does not come after '0'"},
    };
    // Every case writes to "rec", with no extension, so neither name nor extension can tell the
    // format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec", c.bytes);
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec", c.options); }), c.message);
    }
}

// A named pipe would block its reader until a writer comes, and a device may never end: both
// are refused from what stat() says, before any open.
TEST_F(Readers, FilesThatAreNotRegularAreNeverOpened) {
    // A FIFO with no writer would block an open for reading, so this test would hang if the reader
    // opened it before checking its kind.
    ASSERT_EQ(::mkfifo("pipe.AT2", 0600), 0);
    EXPECT_EQ(thrown_message([] { read_ground_record("pipe.AT2", {}); }),
              "pipe.AT2: is a named pipe, not a record file");
    EXPECT_EQ(thrown_message([] { read_ground_record("/dev/zero", {}); }),
              "/dev/zero: is a device, not a record file");
}

// The reservation follows the bytes, not NPTS: under an address-space limit of 1 GB, a claim of
// 999999999 samples (8 GB) with three values reads as three values and is refused by its count.
TEST_F(Readers, NptsReservesNoMoreThanTheBytesHold) {
#if defined(__SANITIZE_ADDRESS__) || defined(VANNOQUE_CLANG_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // NPTS claims 999 999 999 doubles, about 8 GB, while only three values follow.
    write("big.AT2", kAt2Header + "NPTS= 999999999, DT= .01\n1 2 3\n");
    // EXPECT_EXIT runs this in a child process, so the 1 GiB address-space limit never binds the
    // test runner; exit code 0 means the exact count message came back.
    const auto read_limited = [] {
        const rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
        const std::string m = thrown_message([] { read_ground_record("big.AT2", {}); });
        std::exit(m == "big.AT2:4: NPTS is 999999999 but 3 values follow" ? 0 : 1);
    };
    EXPECT_EXIT(read_limited(), ::testing::ExitedWithCode(0), "");
#endif
}

// With a run control the readers say how many lines they have read of how many, and stop when
// asked.
TEST_F(Readers, ARunControlCountsLinesAndStops) {
    QByteArray plain;
    // 10 000 one-digit lines, each ending in CR LF.
    for (int i = 0; i < 10000; ++i) plain += QByteArray::number(i % 7) + "\r\n";
    write("rec.txt", plain);
    // The AT2 copy adds four header lines, so its count is 10 004.
    write("rec.AT2", kAt2Header + "NPTS=10000, DT=.01\n" + plain);
    const struct Case {
        const char* file;
        RecordOptions options;
        std::int64_t lines;
    } cases[] = {{"rec.txt", {RecordFormat::Auto, {}, 0.01}, 10000},
                 {"rec.AT2", {}, 10004}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunControl control;
        EXPECT_EQ(read_ground_record(c.file, c.options, &control).samples.size(), 10000u);
        // After a full read, the total and the lines done both equal the file's line count.
        EXPECT_EQ(control.total, c.lines);
        EXPECT_EQ(control.done, c.lines);
        // With cancel already set before the call, the read throws Cancelled instead of returning.
        control.cancel = true;
        EXPECT_THROW(read_ground_record(c.file, c.options, &control), Cancelled);
    }
}

// A file is read where it is mapped, and the pages behind the reader are given back as it goes:
// files of several release steps read to the doubles the C library gives, whatever their line
// breaks (CR alone among them, which must not cost a search to the end at every line), with
// values cut by a step's end; a fault on the last line is named with its text and line; a file
// that ends at a page's end with no line break gives its last number whole.
TEST_F(Readers, LongFilesReadWhileTheirPagesAreGivenBack) {
    // The C locale makes strtod_l read the point as the decimal separator whatever the process
    // locale; static, so it is created only once.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    constexpr std::size_t kSamples = 800'000;  // 12 bytes a value: 9.6 MB, past two steps
    std::vector<QByteArray> values;
    std::vector<double> want;
    for (std::size_t i = 0; i < kSamples; ++i) {
        char text[32];
        // "%+.4e" always gives 11 characters, e.g. i = 0 gives "-1.2346e+01" from -1000 ×
        // 0.01234567, so with its separator each value takes 12 bytes.
        std::snprintf(text, sizeof text, "%+.4e", (double(i % 2001) - 1000.0) * 0.01234567);
        values.emplace_back(text);
        want.push_back(strtod_l(text, nullptr, c_locale));
    }
    // Puts the break after every per_line-th value and after the last one, a blank between the
    // others.
    const auto joined = [&](std::size_t per_line, const QByteArray& brk) {
        QByteArray text;
        for (std::size_t i = 0; i < kSamples; ++i)
            text += values[i] + ((i + 1) % per_line == 0 || i + 1 == kSamples ? brk : " ");
        return text;
    };
    QByteArray columns = "time,acc\r\n";
    std::vector<double> times;
    for (std::size_t i = 0; i < kSamples; ++i) {
        // Times are written with two decimals and read back with strtod_l, so the expected dt,
        // (last - first) / (n - 1), uses the same doubles the reader sees.
        const QByteArray t = QByteArray::number(double(i) * 0.01, 'f', 2);
        times.push_back(strtod_l(t.constData(), nullptr, c_locale));
        columns += t + "," + values[i] + "\r\n";
    }
    const QByteArray at2_head = kAt2Header + "NPTS=" + QByteArray::number(qsizetype(kSamples)) +
                                ", DT=.01 SEC\n";
    const RecordOptions plain{RecordFormat::Auto, {}, 0.01};
    const struct Case {
        const char* name;
        QByteArray bytes;
        RecordOptions options;
        std::vector<double> want;  // in mm/s²
        double dt;
        std::size_t last_line;     // the line a fault appended at the end is on
    } cases[] = {
        {"plain, LF", joined(1, "\n"), plain, want, 0.01, kSamples + 1},
        {"plain, CR LF", joined(1, "\r\n"), plain, want, 0.01, kSamples + 1},
        {"plain, CR alone", joined(1, "\r"), plain, want, 0.01, kSamples + 1},
        {"AT2, five a line", at2_head + joined(5, "\n"), {}, {}, 0.01, 4 + kSamples / 5 + 1},
        {"columns", columns, {}, want, (times.back() - times.front()) / double(kSamples - 1),
         kSamples + 2},
    };
    // 12 bytes a line from the start: line 349 526 runs across the end of the first 4 MiB.
    ASSERT_EQ(cases[0].bytes.mid(4 * 1024 * 1024 - 4, 12), values[349'525] + "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("rec", c.bytes);
        const GroundRecord r = read_ground_record("rec", c.options);
        EXPECT_EQ(r.dt, c.dt);
        ASSERT_EQ(r.samples.size(), kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            // An empty want marks the AT2 case, whose values are in g and are scaled by standard
            // gravity here.
            const double w = c.want.empty() ? want[i] * g : c.want[i];
            ASSERT_EQ(r.samples[i], w) << i;
        }
        // The columns file gets a time of 8000.00, after the last 7999.99, so the fault is the
        // value x and not the time order.
        write("rec", c.bytes + (c.name[0] == 'c' ? "8000.00,x\n" : "x\n"));
        const std::string where = "rec:" + std::to_string(c.last_line) + ": ";
        EXPECT_EQ(thrown_message([&] { read_ground_record("rec", c.options); }),
                  where + "'x' is not a number");
    }
    // One page, its last number with no line break after it.
    const auto page = static_cast<qsizetype>(::sysconf(_SC_PAGESIZE));
    QByteArray one_page;
    while (one_page.size() < page - 6) one_page += "1\n";
    one_page += QByteArray(page - one_page.size(), '7');
    ASSERT_EQ(one_page.size(), page);
    write("rec", one_page);
    const GroundRecord r = read_ground_record("rec", plain);
    ASSERT_FALSE(r.samples.empty());
    EXPECT_EQ(r.samples.size(), std::size_t(page - 6) / 2 + 1);
    EXPECT_EQ(r.samples.back(), 777777.0);
}

// The example records, read by the readers and by the C library's strtod (correctly rounded, as
// from_chars is) token by token: the same doubles, sample for sample.
TEST(ExampleRecords, GiveTheSamplesStrtodGives) {
    // header_lines are skipped; a negative column means every blank-separated field holds a value,
    // as in AT2, otherwise one comma-separated field does.
    struct Case {
        const char* file;
        RecordFormat format;
        int header_lines;  // skipped before the values
        int column;        // the field that holds the acceleration
        double factor;
        double dt;
    } const cases[] = {
        {"synthetic_peer.AT2", RecordFormat::At2, 4, -1, kStandardGravity, 0.01},
        {"sample_record.AT2", RecordFormat::At2, 4, -1, kStandardGravity, 0.02},
        {"synthetic_pair.csv", RecordFormat::Columns, 1, 1, 1, 0.005},
        {"sample_record.txt", RecordFormat::Plain, 0, 0, 1, 0.02},
    };
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QStringLiteral(VANNOQUE_EXAMPLES_DIR "/") + c.file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<double> want;
        // Lines are split on LF only; trimmed() below removes any CR left at the end.
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (qsizetype i = c.header_lines; i < lines.size(); ++i) {
            QList<QByteArray> fields = lines[i].trimmed().split(c.column < 0 ? ' ' : ',');
            // Repeated blanks leave empty fields, which are dropped before parsing.
            fields.removeAll(QByteArray());
            for (qsizetype k = 0; k < fields.size(); ++k)
                if (c.column < 0 || k == c.column)
                    want.push_back(strtod_l(fields[k].constData(), nullptr, c_locale) * c.factor);
        }
        // Only the plain file uses the 0.02 s given here; the AT2 and column files carry their own
        // steps, 0.01 and 0.005 s.
        const GroundRecord r = read_ground_record(path, {.dt = 0.02});
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.dt, c.dt);
        ASSERT_EQ(r.samples.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(r.samples[i], want[i]) << i;
    }
}

// The second argument to detect_format is the decimal separator, "." unless a case sets another.
TEST(DetectFormat, FromTheContent) {
    struct Case {
        const char* bytes;
        RecordFormat want;
        // With ".", "-12,5" splits at the comma into two fields and reads as columns; with "," it
        // is one number, so the same text is plain, and "0.00,-12.5" becomes one unsplit field.
        const char* separator = ".";
    } const cases[] = {
        {"PEER NGA\nx\nUNITS OF G\nNPTS=1, DT=.01\n1\n", RecordFormat::At2},
        {"a\nb\nc\n  2688   0.0200   NPTS, DT\n", RecordFormat::At2},
        {"a\nb\nc\nd\nNPTS=1, DT=.01\n", RecordFormat::Plain},  // the fifth line is too late
        {"0 1\n0.01 2\n", RecordFormat::Columns},
        {"# comment\ntime,acc\n0,1\n", RecordFormat::Columns},
        {"1\n2\n", RecordFormat::Plain},
        {"acc\n1\n", RecordFormat::Plain},
        {"", RecordFormat::Plain},
        // The decision is the first data line's: what follows is never looked at.
        {"1\n2 3\nx y z\n", RecordFormat::Plain},
        // Where the comma is the decimal separator, it splits no columns.
        {"-12,5\n3\n", RecordFormat::Columns},
        {"-12,5\n3\n", RecordFormat::Plain, ","},
        {"0,00 -12,5\n0,01 3\n", RecordFormat::Columns, ","},
        {"t\ta\n0,00\t-12,5\n", RecordFormat::Columns, ","},
        {"0.00,-12.5\n", RecordFormat::Plain, ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " with " + c.separator);
        EXPECT_EQ(detect_format(c.bytes, c.separator), c.want);
    }
}

TEST(UnitsAndFormats, NamesBothWays) {
    // Each of the four units survives the trip through its name and back; "gal" is not a name
    // units_from_name takes.
    for (Units u : {Units::G, Units::MetresPerS2, Units::CentimetresPerS2, Units::MillimetresPerS2})
        EXPECT_EQ(units_from_name(units_name(u)), u);
    EXPECT_EQ(units_from_name("gal"), std::nullopt);
    // The factor converts to mm/s²: for G it is the gravity passed in, otherwise a fixed power of
    // ten.
    EXPECT_EQ(units_factor(Units::G, 9800), 9800);
    EXPECT_EQ(units_factor(Units::G, 9806.65), 9806.65);
    EXPECT_EQ(units_factor(Units::MetresPerS2, 9800), 1000);
    EXPECT_EQ(units_factor(Units::CentimetresPerS2, 9800), 10);
    EXPECT_EQ(units_factor(Units::MillimetresPerS2, 9800), 1);
    for (RecordFormat f :
         {RecordFormat::Auto, RecordFormat::Plain, RecordFormat::At2, RecordFormat::Columns})
        EXPECT_EQ(format_from_name(format_name(f)), f);
    // The capitalised "AT2" is not among the names format_from_name takes.
    EXPECT_EQ(format_from_name("AT2"), std::nullopt);
}

}  // namespace
}  // namespace vannoque
