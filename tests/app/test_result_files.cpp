// The result files' forms: the one number rule and name rule in spectrum rows and suite tables,
// a failed write's message, and the AT2 writer read back by the AT2 reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "errors.h"
#include "record_readers.h"
#include "result_files.h"

namespace vannoque::app {
namespace {

// Each row starts with the file name, then every number in %.6e. Empty optional fields stay empty
// between commas, and -0 keeps its sign.
TEST(Csv, SevenDigitsThePointAndEmptyFields) {
    const std::vector<SpectrumRow> rows{{0.05, 0.1, 2.5, 12.25, 0.5, 157.07963, 1e-300},
                                        {0.05, 1, 1234567.89, {}, {}, {}, -0.0}};
    EXPECT_EQ(csv_rows("a.AT2", rows),
              "a.AT2,5.000000e-02,1.000000e-01,2.500000e+00,1.225000e+01,5.000000e-01,"
              "1.570796e+02,1.000000e-300\n"
              "a.AT2,5.000000e-02,1.000000e+00,1.234568e+06,,,,-0.000000e+00\n");
    // A name holding a comma or quotes is wrapped in quotes with each quote doubled, as the first
    // 14 bytes show.
    EXPECT_EQ(csv_rows("a,\"b\".txt", {rows[1]}).left(14), "\"a,\"\"b\"\".txt\",");
}

TEST(SuiteFiles, OneRowPerRecordAndPerPeriod) {
    Suite suite;
    // Two members, the second not selected; suite.csv still lists both, with selected written as 1
    // or 0.
    suite.fits = {{2.5, 0}, {0.125, 1.5e-3}};
    suite.selected = {true, false};
    // The mean holds two per-period columns, means 0.25 and 1 and ratios 1.25 and 0.5. The second
    // table writes them row by row beside the target.
    suite.mean = {{0.25, 1}, {1.25, 0.5}};
    const std::vector<std::string> names = {"a.AT2", "quake, 1999 \"N\".csv"};
    EXPECT_EQ(suite_csv(names, 0.05, suite),
              "record,damping,scale_factor,mse_ln,selected\n"
              "a.AT2,5.000000e-02,2.500000e+00,0.000000e+00,1\n"
              "\"quake, 1999 \"\"N\"\".csv\",5.000000e-02,1.250000e-01,1.500000e-03,0\n");
    const std::vector<double> periods = {0, 0.1}, target = {0.2, 2};
    EXPECT_EQ(suite_mean_csv(periods, target, suite),
              "period_s,target_PSA_g,mean_PSA_g,ratio\n"
              "0.000000e+00,2.000000e-01,2.500000e-01,1.250000e+00\n"
              "1.000000e-01,2.000000e+00,1.000000e+00,5.000000e-01\n");
    EXPECT_EQ(target_csv(periods, target),
              "period_s,PSA_g\n"
              "0.000000e+00,2.000000e-01\n"
              "1.000000e-01,2.000000e+00\n");
}

// A file that cannot be written names who asked for it, the path and the system's reason.
TEST(WriteResultFile, AFailureNamesWhoThePathAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path under folders that do not exist, so the write fails with the system's reason.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/q.csv"));
    try {
        write_result_file("q.AT2", path, "x\n");
        FAIL() << "written";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "q.AT2: " + path.toStdString() + ": No such file or directory");
    }
    // With an empty requester, only the path and the reason remain.
    EXPECT_EQ(write_failure("", QStringLiteral("out.png"), "Stream write error"),
              "out.png: Stream write error");
    // The same call into an existing folder succeeds and creates the file.
    write_result_file("q.AT2", dir.filePath(QStringLiteral("q.csv")), "x\n");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("q.csv"))));
}

// The AT2 writer's header and samples, read back by the AT2 reader.
TEST(At2Writer, ReadBackByTheAt2Reader) {
    const std::vector<double> mm = {0.0, 1234.5678, -9806.65, 3.0e-4, 98066.5, -1.0e-9, 42.0};
    const QByteArray bytes = at2_bytes(mm, 0.005, "test, scaled");
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "ACCELERATION TIME SERIES IN UNITS OF G");
    // NPTS is the sample count, and DT keeps the given step.
    EXPECT_EQ(lines[3], "NPTS=      7, DT=   0.005 SEC");
    // The first sample line's length, 5 × 15 + 4 = 79 bytes, pins the column layout.
    EXPECT_EQ(lines[4].size(), 5 * 15 + 4);
    const GroundRecord back = parse_ground_record(bytes, QStringLiteral("mem.AT2"), {});
    EXPECT_EQ(back.format, RecordFormat::At2);
    EXPECT_EQ(back.dt, 0.005);
    ASSERT_EQ(back.samples.size(), mm.size());
    for (std::size_t i = 0; i < mm.size(); ++i)
        EXPECT_NEAR(back.samples[i], mm[i], 5e-8 * std::abs(mm[i])) << i;
    // An empty record, a zero step and a non-finite sample are each refused.
    EXPECT_THROW(at2_bytes({}, 0.01, "empty"), AppError);
    EXPECT_THROW(at2_bytes(mm, 0, "no dt"), AppError);
    const std::vector<double> inf = {1.0, INFINITY};
    EXPECT_THROW(at2_bytes(inf, 0.01, "inf"), AppError);
}

}  // namespace
}  // namespace vannoque::app
