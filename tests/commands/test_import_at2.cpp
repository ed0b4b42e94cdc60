// The import of PEER NGA AT2 records through the window: accelerations in g become mm/s², and the
// file's time step and length go into the fields. Plain files are read as before.
#include <cmath>

#include "numbers.h"
#include "fake_form.h"

namespace vannoque::testing {
namespace {

class ImportAt2 : public FormTest {
  protected:
    QString importAs(const QString& name, const QByteArray& bytes) {
        open->answers.push_back(writeFile(name, bytes));
        return run(import_record_command);
    }
};

const QByteArray kHeader =
    "PEER NGA STRONG MOTION DATABASE RECORD\r\n"
    "SYNTHETIC, 1/1/2000, TEST STATION, 90\r\n"
    "ACCELERATION TIME SERIES IN UNITS OF G\r\n";

// Binary fractions of g, so that g × 9800 is exact.
const QByteArray kValues =
    "  0.5000000E+00 -0.2500000E+00  0.1250000E+00\r\n"
    "  1.0000000E+00  0.6250000E-01\r\n";
const std::vector<double> kSamples{4900, -2450, 1225, 9800, 612.5};

TEST_F(ImportAt2, BothHeaderFormsSetRecordTimeStepAndStepCount) {
    struct Case {
        const char* name;
        QByteArray countLine;
        std::string separator;
        QString edit3;
        double dt;  // the double nearest the file's DT
    } const cases[] = {
        {"NPTS=, DT=", "NPTS=      5, DT=   .0050 SEC\r\n", ".", "0.005", 0.005},
        {"NPTS, DT at the end", "    5   0.0200   NPTS, DT\r\n", ".", "0.02", 0.02},
        {"comma separator", "NPTS=      5, DT=   .0050 SEC\r\n", ",", "0,005", 0.005},
        {"a step of many digits", "    5   0.0123456789012345   NPTS, DT\r\n", ".",
         "0.0123456789012345", 0.0123456789012345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ws = Workspace{};
        makeForm(c.separator);
        type("Edit3", "7");
        type("Edit5", "1");
        ASSERT_EQ(importAs("RSN1_TEST.AT2", kHeader + c.countLine + kValues), "");
        EXPECT_EQ(ws.wave_count, 5);
        std::vector<double> want = kSamples;
        want.push_back(0);
        EXPECT_EQ(ws.wave_data, want);
        EXPECT_EQ(text("Edit3"), c.edit3);
        EXPECT_EQ(str_to_float(text("Edit3").toStdString(), c.separator), c.dt);
        EXPECT_EQ(text("Edit5"), "4");  // NPTS − 1

        // The fields now cover the whole record.
        ASSERT_EQ(run(time_history_command), "");
        ASSERT_EQ(ws.th_data[24].size(), 5u);
        EXPECT_EQ(ws.th_data[24][3], 9800);
    }
}

// A failing AT2 shows the reader's message, naming the line, and changes neither the record nor
// the fields.
TEST_F(ImportAt2, AFailingFileChangesNothing) {
    setRecord({1, 2, 3});
    type("Edit3", "0.01");
    type("Edit5", "2");
    const QString file = path("bad.AT2");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } const cases[] = {
        {"NPTS larger than the values", kHeader + "NPTS=      6, DT=   .0050 SEC\r\n" + kValues,
         file + ":4: NPTS is 6 but 5 values follow."},
        {"a velocity file",
         "PEER\r\nEVENT\r\nVELOCITY TIME SERIES IN UNITS OF CM/S\r\n"
         "NPTS=      5, DT=   .0050 SEC\r\n" +
             kValues,
         file + ":3: a velocity record, not an acceleration: "
                "'VELOCITY TIME SERIES IN UNITS OF CM/S'"},
        {"a bad number on line 6",
         kHeader + "NPTS=      5, DT=   .0050 SEC\r\n" + "  0.5 -0.25 0.125\r\n  1.0 0,0625\r\n",
         file + ":6: '0,0625' is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importAs("bad.AT2", c.bytes), c.message);
        EXPECT_EQ(ws.wave_count, 3);
        EXPECT_EQ(ws.wave_data, (std::vector<double>{1, 2, 3, 0}));
        EXPECT_EQ(text("Edit3"), "0.01");
        EXPECT_EQ(text("Edit5"), "2");
    }
}

// One value per line is read as it always was: the window's separator and messages, and the
// fields as typed, whatever the file's name.
TEST_F(ImportAt2, APlainFileLeavesTheFieldsAsTyped) {
    makeForm(",");
    type("Edit3", "0,01");
    type("Edit5", "1");
    EXPECT_EQ(importAs("plain.at2", "1,5\r\n-2\r\n0,25\r\n"), "");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1.5, -2, 0.25, 0}));
    EXPECT_EQ(importAs("plain.txt", "1,5\r\n2.5\r\n"),
              path("plain.txt") + ":2: '2.5' is not a valid floating point value.");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1.5, -2, 0.25, 0}));
    EXPECT_EQ(text("Edit3"), "0,01");
    EXPECT_EQ(text("Edit5"), "1");
}

// The AT2 sample holds the sample record in g with eight significant digits: the same record to
// within half a unit of the eighth digit of each value in g.
TEST_F(ImportAt2, TheAt2SampleIsTheSampleRecord) {
    open->answers.push_back(QStringLiteral(VANNOQUE_EXAMPLES_DIR "/sample_record.txt"));
    ASSERT_EQ(run(import_record_command), "");
    const std::vector<double> plain = ws.wave_data;
    type("Edit3", "0.5");
    type("Edit5", "7");
    open->answers.push_back(QStringLiteral(VANNOQUE_EXAMPLES_DIR "/sample_record.AT2"));
    ASSERT_EQ(run(import_record_command), "");
    EXPECT_EQ(text("Edit3"), "0.02");
    EXPECT_EQ(text("Edit5"), "2000");
    ASSERT_EQ(ws.wave_data.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(ws.wave_data[i], plain[i], std::abs(plain[i]) * 5e-8 + 1e-9) << i;
}

}  // namespace
}  // namespace vannoque::testing
