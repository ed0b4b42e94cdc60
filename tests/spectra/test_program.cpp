// The built program end to end: three records of different formats and one bad file into a
// folder, then again with --skip-existing; standard output; usage errors.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Finished {
    int status;
    QByteArray out, err;
};

Finished run(const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(VANNOQUE_SPECTRA, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        write("quake.AT2",
              "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Here, 0\n"
              "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=    7, DT=   .0100 SEC,\n"
              "  .1000000E-01  .2000000E-01 -.1500000E-01  .5000000E-02 -.1000000E-01\n"
              "  .2500000E-01 -.5000000E-02\n");
        write("pair.csv", "time,acc\n0,0\n0.01,30\n0.02,-20\n0.03,10\n0.04,-5\n");
        write("plain.txt", "0\r\n15\r\n-30\r\n12\r\n");
        write("bad.AT2", "PEER\nx\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS= 3, DT= .01\n1 2\n");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    QTemporaryDir dir;
};

const QStringList kInputs{"quake.AT2", "pair.csv", "bad.AT2", "plain.txt"};

TEST_F(Program, ThreeGoodOneBadThenSkipExisting) {
    const QStringList args = QStringList{"--periods", "0,0.1,1", "--damping", "0.02,0.05",
                                         "--dt", "0.02", "-o", "out"} + kInputs;
    const Finished first = run(args, dir.path());
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "bad.AT2:4: NPTS is 3 but 2 values follow\n");
    const QStringList outputs{"pair.csv.csv", "plain.txt.csv", "quake.AT2.csv"};
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              outputs);  // and no temporary beside them
    for (const QString& name : outputs) {
        SCOPED_TRACE(name.toStdString());
        const QList<QByteArray> lines = read("out/" + name).split('\n');
        ASSERT_EQ(lines.size(), 1 + 6 + 1);  // header, 2 dampings × 3 periods, the final break
        EXPECT_EQ(lines[0], "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g");
        EXPECT_TRUE(lines[1].startsWith(QFileInfo(name).completeBaseName().toUtf8() +
                                        ",2.000000e-02,0.000000e+00,"));
        EXPECT_EQ(lines.last(), "");
    }
    // The ground row of the AT2 record: PGA 0.025 g.
    EXPECT_EQ(read("out/quake.AT2.csv").split('\n')[1],
              "quake.AT2,2.000000e-02,0.000000e+00,0.000000e+00,0.000000e+00,2.500000e-02,"
              "0.000000e+00,2.500000e-02");

    const auto stamp = [&](const QString& name) {
        return QFileInfo(dir.filePath("out/" + name)).lastModified();
    };
    std::vector<QDateTime> before;
    for (const QString& name : outputs) before.push_back(stamp(name));
    const Finished second = run(QStringList{"--skip-existing"} + args, dir.path());
    EXPECT_EQ(second.status, 1);  // the bad file is tried again, and fails again
    EXPECT_EQ(second.err, "bad.AT2:4: NPTS is 3 but 2 values follow\n");
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              outputs);
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(stamp(outputs[i]), before[i]);
}

TEST_F(Program, StandardOutputOneTableInCommandLineOrder) {
    const Finished r = run({"--periods", "1", "--method", "duhamel", "pair.csv", "quake.AT2"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g");
    EXPECT_TRUE(lines[1].startsWith("pair.csv,5.000000e-02,1.000000e+00,"));
    EXPECT_TRUE(lines[1].contains(",,,"));
    EXPECT_TRUE(lines[2].startsWith("quake.AT2,"));
}

TEST_F(Program, ExitStatusTwoForUsageZeroForHelp) {
    const Finished bad = run({"--periods", "1:2", "quake.AT2"}, dir.path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "vannoque-spectra: --periods '1:2': write start:end:step\n"
              "Try 'vannoque-spectra --help' for more information.\n");
    const Finished help = run({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: vannoque-spectra [OPTION]... RECORD..."));
    const Finished version = run({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("vannoque-spectra (Vannoque) "));
}

TEST_F(Program, PlotOfTwoRecords) {
    const Finished r = run({"--periods", "log:0.05:2:20", "--plot", "p.png", "-o", "out", "quake.AT2",
                       "pair.csv"},
                      dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(QFileInfo(dir.filePath("p.png")).size() > 1000);
}

}  // namespace
