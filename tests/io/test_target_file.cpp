// Target files: what the two-column reader accepts and, word for word, what it refuses. The files
// are made in a temporary folder that is the current one, so messages name them as typed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "target_file.h"
#include "in_temp_dir.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// The fixture supplies write(), which puts each case's bytes in the named file before the reader
// opens it.
class TargetFiles : public testing::InTempDir {};

// Five layouts must all yield the same two points, the same line numbers and the same interpolated
// value.
TEST_F(TargetFiles, AcceptsTheColumnsLayouts) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::size_t> lines;
    } const cases[] = {
        {"blanks", "0.1 0.2\n1.0 0.8\n", {1, 2}},
        {"header, comments, tab",
         "# site 3\nperiod_s\tSa_g\n\n0.1\t0.2\n# mid\n1.0\t0.8\n",
         {4, 6}},
        {"commas, CR LF", "T,Sa\r\n0.1 , 0.2\r\n1.0,0.8\r\n", {2, 3}},
        {"header of words holding digits", "T(s) Sa_5%\n0.1 0.2\n1.0 0.8\n", {2, 3}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "0.1 0.2\n1.0 0.8",
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses t.txt, so each one overwrites the one before.
        write("t.txt", c.bytes);
        const TabulatedSpectrum t = read_target_file("t.txt");
        ASSERT_EQ(t.points().size(), 2u);
        // Exact equality holds because the file's text and the literal parse to the same nearest
        // double.
        EXPECT_EQ(t.points()[0].period, 0.1);
        EXPECT_EQ(t.points()[0].sa, 0.2);
        EXPECT_EQ(t.points()[1].period, 1.0);
        EXPECT_EQ(t.points()[1].sa, 0.8);
        EXPECT_EQ(t.points()[0].line, c.lines[0]);
        EXPECT_EQ(t.points()[1].line, c.lines[1]);
        // Halfway in log between the points: √(0.2 × 0.8) = 0.4.
        EXPECT_NEAR(t.sa(std::sqrt(0.1)), 0.4, 1e-15);
    }
}

// Messages are compared whole: faults of the whole file carry only "name:", and faults of one line
// carry "name:line:".
TEST_F(TargetFiles, RefusalsNameTheFileAndLine) {
    struct Case {
        QByteArray bytes;
        // In the "1,0 0.8" case the message quotes '0 0.8' as a single field, so once a line has a
        // comma, only the comma divides its columns.
        const char* message;
    } const cases[] = {
        {"", "t.txt: no points of period and Sa"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "t.txt: not a target file (binary content)"},
        {"# nothing\nT Sa\n", "t.txt: no points of period and Sa"},
        {"0.1 0.2\n", "t.txt: a target needs at least two points, this one has 1"},
        {"0.1 0.2 0.3\n1 0.8\n", "t.txt:1: '0.1 0.2 0.3' has 3 columns, not period and Sa"},
        {"T Sa\n0.1 0.2\n1,0 0.8\n", "t.txt:3: '0 0.8' is not a number"},
        {"0.1 0.2\n1.0 0.8g\n", "t.txt:2: '0.8g' is not a number"},
        {"T Sa\nunits g\n0.1 0.2\n", "t.txt:2: 'units' is not a number"},
        // A first line with a field that begins as a number is data, typo and all.
        {"0.1 O.2\n1.0 0.8\n", "t.txt:1: 'O.2' is not a number"},
        {"O.1 0.2\n1.0 0.8\n", "t.txt:1: 'O.1' is not a number"},
        {"0.1 0.2g\n1.0 0.8\n", "t.txt:1: '0.2g' is not a number"},
        {"# site 3\n-.1s 0.2\n1.0 0.8\n", "t.txt:2: '-.1s' is not a number"},
        {"0.1 0.2\n0.1 0.3\n", "t.txt:2: period 0.1 s does not come after 0.1 s"},
        {"0 0.2\n1 0.3\n", "t.txt:1: period 0 s is not above 0"},
        {"0.1 0.2\n\n1 -0.3\n",
         "t.txt:3: Sa -0.3 g is not above 0 (a log–log target needs positive values)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        write("t.txt", c.bytes);
        EXPECT_EQ(thrown_message([] { read_target_file("t.txt"); }), c.message);
    }
    // A missing file reports the system's reason after "cannot open".
    EXPECT_EQ(thrown_message([] { read_target_file("missing.txt"); }),
              "missing.txt: cannot open: No such file or directory");
    // A folder passed as the target gets its own refusal rather than an open or read error.
    QDir().mkdir("folder");
    EXPECT_EQ(thrown_message([] { read_target_file("folder"); }),
              "folder: is a folder, not a target file");
}

// A leading "@" makes load_target read a file, while "ec8:" text yields an Ec8Spectrum.
TEST_F(TargetFiles, LoadTargetReadsTheFileOfAnAt) {
    write("site.csv", "period_s,Sa_g\n0.1,0.2\n1.0,0.8\n");
    const DesignSpectrum t = load_target("@site.csv");
    // With 0.02 as the last argument, the tabulated point at 1 s still comes back as exactly 0.8.
    EXPECT_EQ(design_sa(t, 1.0, 0.02), 0.8);
    EXPECT_TRUE(std::holds_alternative<Ec8Spectrum>(load_target("ec8:type=1,ground=B,ag=0.25")));
    // The message names the file without its "@".
    EXPECT_EQ(thrown_message([] { load_target("@none.csv"); }),
              "none.csv: cannot open: No such file or directory");
}

}  // namespace
}  // namespace vannoque
