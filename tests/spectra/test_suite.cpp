// The built program with a design target: the target alone on standard output, a suite's files
// checked against the program's own per-record CSVs, the selection, and every refusal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "batch_suite.h"

namespace {

struct Finished {
    int status;
    QByteArray out, err;
};

Finished run(const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(VANNOQUE_SPECTRA, args);
    EXPECT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

const QByteArray kUsageTail = "\nTry 'vannoque-spectra --help' for more information.\n";

class Suite : public ::testing::Test {
  protected:
    void SetUp() override {
        // Three short records of different shape, each with a response at every period below.
        write("quake.AT2",
              "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Here, 0\n"
              "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=   10, DT=   .0200 SEC,\n"
              "  .1000000E-01  .2000000E-01 -.1500000E-01  .5000000E-02 -.1000000E-01\n"
              "  .2500000E-01 -.5000000E-02  .3000000E-01 -.2000000E-01  .1000000E-01\n");
        write("pair.csv", "time,acc\n0,0\n0.02,300\n0.04,-200\n0.06,100\n0.08,-50\n0.1,250\n");
        write("plain.txt", "0\n150\n-300\n120\n80\n-60\n200\n-100\n");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QList<QList<QByteArray>> rows(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QList<QList<QByteArray>> table;
        // The comment lines that say what the suite is come first (checked on their own).
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#')) table.push_back(line.split(','));
        return table;
    }
    QTemporaryDir dir;
};

TEST_F(Suite, TheTargetAloneGoesToStandardOutput) {
    struct Case {
        QStringList args;
        QByteArray out;
    } const cases[] = {
        // ASCE 7-16 §11.4.6, SDS 1, SD1 0.6, TL 8: 0.4 SDS at 0; SDS (0.4 + 0.6 × 0.5) at
        // T0/2 = 0.06 s; SDS at TS; SD1/T at 1 s; SD1·TL/T² = 4.8/100 at 10 s.
        {{"--target", "asce7:sds=1.0,sd1=0.6,tl=8", "--periods", "0,0.06,0.6,1,10"},
         "period_s,PSA_g\n0.000000e+00,4.000000e-01\n6.000000e-02,7.000000e-01\n"
         "6.000000e-01,1.000000e+00\n1.000000e+00,6.000000e-01\n1.000000e+01,4.800000e-02\n"},
        // GB 50011-2010 at ξ = 0.05 (γ = 0.9, η2 = 1), αmax 0.16, Tg 0.35 s: 0.45 αmax, αmax,
        // and at 0.7 s 0.5^0.9 × 0.16 = 0.0857419.
        {{"--target", "gb50011:intensity=8,site=II,group=1,level=frequent", "--periods",
          "0,0.35,0.7"},
         "period_s,PSA_g\n0.000000e+00,7.200000e-02\n3.500000e-01,1.600000e-01\n"
         "7.000000e-01,8.574188e-02\n"},
        // EN 1998-1 Type 1, B, ag 0.25 at ξ = 0.1: η = √(2/3); plateau 0.75 η = 0.6123724.
        {{"--target", "ec8:type=1,ground=B,ag=0.25", "--damping", "0.1", "--periods", "0.3"},
         "period_s,PSA_g\n3.000000e-01,6.123724e-01\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished f = run(c.args, dir.path());
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.err, "");
        EXPECT_EQ(f.out, c.out);
    }
    // A target file, log–log between its points: halfway in log between 0.1 and 1 s,
    // √(0.2 × 0.8) = 0.4.
    write("site.txt", "# site spectrum\nT_s Sa_g\n0.1 0.2\n1 0.8\n");
    const Finished f =
        run({"--target", "@site.txt", "--periods", "0.1,0.316227766016838,1"}, dir.path());
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out,
              "period_s,PSA_g\n1.000000e-01,2.000000e-01\n3.162278e-01,4.000000e-01\n"
              "1.000000e+00,8.000000e-01\n");
}

// Least squares over 0.1–0.3 s to EN 1998-1 Type 1, ground B, ag 0.25, ξ = 0.05: the target there
// is 0.3 (1 + 0.1/0.15 × 1.5) = 0.6 at 0.1 s and the plateau 0.75 from TB = 0.15 s.
TEST_F(Suite, FactorsAreTheMeanLogRatioOfTheProgramsOwnCsvs) {
    const Finished f =
        run({"--target", "ec8:type=1,ground=B,ag=0.25", "--periods", "0.05:0.5:0.05", "--scale",
             "0.1:0.3", "--dt", "0.02", "-o", "out", "quake.AT2", "pair.csv", "plain.txt"},
            dir.path());
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    EXPECT_EQ(f.out, "");
    EXPECT_TRUE(f.err.startsWith("suite: 3 of 3 records, least squares over 0.1–0.3 s; mean ≥ "))
        << f.err.toStdString();

    const std::map<double, double> target = {
        {0.1, 0.6}, {0.15, 0.75}, {0.2, 0.75}, {0.25, 0.75}, {0.3, 0.75}};
    const auto suite = rows("out/suite.csv");
    ASSERT_EQ(suite.size(), 4);
    EXPECT_EQ(suite[0].join(','), "record,damping,scale_factor,mse_ln,selected");
    std::vector<std::vector<double>> scaled;
    for (int r = 1; r <= 3; ++r) {
        const QByteArray name = suite[r][0];
        SCOPED_TRACE(name.toStdString());
        const auto csv = rows("out/" + QString::fromUtf8(name) + ".csv");
        ASSERT_EQ(csv.size(), 1 + 10);
        double sum = 0;
        int n = 0;
        for (int i = 1; i <= 10; ++i) {
            const double T = csv[i][2].toDouble(), psa = csv[i][7].toDouble();
            for (const auto& [t, sa] : target)
                if (std::fabs(T - t) < 1e-9) {
                    sum += std::log(sa) - std::log(psa);
                    ++n;
                }
        }
        ASSERT_EQ(n, 5);
        const double factor = suite[r][2].toDouble();
        // The CSV's seven digits against the program's doubles.
        EXPECT_NEAR(factor, std::exp(sum / n), 2e-6 * factor);
        EXPECT_EQ(suite[r][1], "5.000000e-02");
        EXPECT_EQ(suite[r][4], "1");
        std::vector<double> psa;
        for (int i = 1; i <= 10; ++i) psa.push_back(factor * csv[i][7].toDouble());
        scaled.push_back(psa);
    }
    // suite-mean.csv: the mean of the scaled spectra and its ratio to the target, per period.
    const auto mean = rows("out/suite-mean.csv");
    ASSERT_EQ(mean.size(), 1 + 10);
    EXPECT_EQ(mean[0].join(','), "period_s,target_PSA_g,mean_PSA_g,ratio");
    for (int i = 1; i <= 10; ++i) {
        const double m = (scaled[0][i - 1] + scaled[1][i - 1] + scaled[2][i - 1]) / 3;
        EXPECT_NEAR(mean[i][2].toDouble(), m, 1e-5 * m);
        EXPECT_NEAR(mean[i][3].toDouble(), m / mean[i][1].toDouble(), 1e-5 * m);
    }
    EXPECT_NEAR(mean[2][1].toDouble(), 0.6, 1e-12);
}

TEST_F(Suite, SelectionAndItsLimits) {
    const QStringList common{"--target",  "ec8:type=1,ground=B,ag=0.25",
                             "--periods", "0.05:0.5:0.05",
                             "--scale",   "0.1:0.3",
                             "--dt",      "0.02",
                             "-o",        "out",
                             "quake.AT2", "pair.csv",
                             "plain.txt"};
    // These short records need factors far beyond the default limits.
    Finished f = run(common + QStringList{"--select", "2", "--scale-limits", "1:1000"}, dir.path());
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    EXPECT_TRUE(f.err.startsWith("suite: 2 of 3 records,")) << f.err.toStdString();
    auto suite = rows("out/suite.csv");
    ASSERT_EQ(suite.size(), 4);
    // The two of smallest error are selected.
    std::vector<std::pair<double, QByteArray>> errors;
    for (int r = 1; r <= 3; ++r) errors.emplace_back(suite[r][3].toDouble(), suite[r][4]);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0].second, "1");
    EXPECT_EQ(errors[1].second, "1");
    EXPECT_EQ(errors[2].second, "0");

    // Limits that leave fewer records than asked for: the records are written, the suite fails
    // (--force: the folder holds the suite above).
    f = run(common + QStringList{"--select", "1", "--force"}, dir.path());
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err,
              "suite: 1 record was asked for, but only 0 of the 3 have a scale factor within "
              "0.25–4\n");
}

TEST_F(Suite, RefusalsAreUsageErrors) {
    const QString gb = "gb50011:intensity=8,site=II,group=1,level=frequent";
    struct Case {
        QStringList args;
        QByteArray message;
    } const cases[] = {
        {{"--target", "nz1170:z=0.4"},
         "--target 'nz1170:z=0.4': unknown code 'nz1170'; accepted: gb50011, asce7, ec8, or @FILE "
         "for a file of period and Sa in g"},
        {{"--target", "asce7:sds=1,sd1=0.6,tl=8", "--damping", "0.02"},
         "--target 'asce7:sds=1,sd1=0.6,tl=8': asce7: ASCE 7-16 §11.4.6 gives the 5 % damped "
         "spectrum; damping ratio 0.02 is refused (use 0.05, or give the target as @FILE)"},
        {{"--target", "ec8:type=1,ground=B,ag=0.25"},
         "--target 'ec8:type=1,ground=B,ag=0.25': ec8: period 4.05 s is beyond 4 s, where EN "
         "1998-1 §3.2.2.2 ends the elastic spectrum"},
        {{"--target", gb, "--damping", "0.02,0.05"},
         "--target compares the records at one damping ratio; --damping gives 2"},
        {{"--target", "@missing.txt"},
         "--target '@missing.txt': missing.txt: cannot open: No such file or directory"},
        {{"--scale", "0.2:3", "quake.AT2"}, "--scale needs --target: there is nothing to scale to"},
        {{"--select", "2", "quake.AT2"}, "--select needs --target: there is nothing to scale to"},
        {{"--target", gb, "--scale", "7:8", "quake.AT2"},
         "--scale: the period range 7–8 s holds no period of the grid"},
        {{"--target", gb, "--scale", "3:0.2", "quake.AT2"},
         "--scale: '3:0.2' is not a range 0 < Ta ≤ Tb"},
        {{"--target", gb, "--select", "0", "quake.AT2"},
         "--select: '0' is not a whole number of at least 1"},
        {{"--target", gb, "--scale-limits", "0.5:2", "quake.AT2"},
         "--scale-limits needs --select: the limits bound the records chosen"},
        {{"--target", gb, "--select", "1", "--scale-limits", "2:0.5", "quake.AT2"},
         "--scale-limits: '2:0.5' is not low:high with 0 < low ≤ high"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished f = run(c.args, dir.path());
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err, "vannoque-spectra: " + c.message + kUsageTail);
    }
}

// The picture is the suite's plot as the program's functions form it (the target, the scaled
// records, their mean, the range shaded). The axes span 0.01–1 s, so 0.1 s lies halfway across
// the frame and 0.3 s at (2 + log10 0.3)/2 of it: near the frame's foot, below every curve,
// the range is the shade's colour, and white outside it.
TEST_F(Suite, PlotOfTheSuite) {
    const QStringList options{"--target", "ec8:type=1,ground=B,ag=0.25", "--periods",
                              "0.05:0.5:0.05", "--scale", "0.1:0.3", "--dt", "0.02"};
    const QStringList records{"quake.AT2", "pair.csv", "plain.txt"};
    const Finished f = run(options + QStringList{"-o", "out", "--plot", "suite.png"} + records,
                           dir.path());
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    const QImage image = QImage(dir.filePath("suite.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), vannoque::kPlotSize);
    QStringList paths;
    for (const QString& r : records) paths << dir.filePath(r);
    const vannoque::SpectrumPlot plot = vannoque::testing::batch_suite_plot(options + paths);
    EXPECT_EQ(image, vannoque::render_spectrum_plot(plot, vannoque::kPlotSize));

    const vannoque::SpectrumLayout layout = vannoque::spectrum_plot_layout(plot, vannoque::kPlotSize);
    ASSERT_DOUBLE_EQ(layout.x_lo, 0.01);
    ASSERT_DOUBLE_EQ(layout.x_hi, 1);
    const QRect& frame = layout.frame;
    const int y = frame.bottom() - 5;
    const int a = int(std::lround(frame.left() + 0.5 * frame.width()));
    const int b = int(std::lround(frame.left() + (2 + std::log10(0.3)) / 2 * frame.width()));
    for (const int x : {a - 3, a + 3, b - 3, b + 3}) ASSERT_FALSE(layout.legend.contains(x, y));
    const QColor shade(vannoque::kShadeColour), white(Qt::white);
    EXPECT_EQ(image.pixelColor(a + 3, y), shade);
    EXPECT_EQ(image.pixelColor(b - 3, y), shade);
    EXPECT_EQ(image.pixelColor(a - 3, y), white);
    EXPECT_EQ(image.pixelColor(b + 3, y), white);
}

// The samples of an AT2 file (five a line after its four header lines), in g.
std::vector<double> at2_samples(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    std::vector<double> out;
    for (qsizetype i = 4; i < lines.size(); ++i)
        for (const QByteArray& field : lines[i].simplified().split(' '))
            if (!field.isEmpty()) out.push_back(field.toDouble());
    return out;
}

QList<QByteArray> comment_lines(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QByteArray> out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith('#')) out.push_back(line);
    return out;
}

// Two components of one recording with --rotd-pairs auto and --target: one member, one factor
// fitted on the pair's SRSS, √(SA1² + SA2²), here worked from the components' own CSVs.
TEST_F(Suite, APairIsOneMemberScaledOnItsPairSpectrum) {
    write("X_000.AT2", "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Here, 0\n"
                       "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=   10, DT=   .0200 SEC,\n"
                       "  .1000000E-01  .2000000E-01 -.1500000E-01  .5000000E-02 -.1000000E-01\n"
                       "  .2500000E-01 -.5000000E-02  .3000000E-01 -.2000000E-01  .1000000E-01\n");
    write("X_090.AT2", "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Here, 90\n"
                       "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=   10, DT=   .0200 SEC,\n"
                       " -.2000000E-01  .1000000E-01  .3000000E-01 -.2500000E-01  .1500000E-01\n"
                       "  .5000000E-02 -.1000000E-01  .2000000E-01 -.3000000E-01  .1000000E-01\n");
    const QStringList grid = {"--periods", "0.05:0.5:0.05"};
    const Finished f = run(grid + QStringList{"--target", "ec8:type=1,ground=B,ag=0.25", "--scale",
                                              "0.1:0.3", "--rotd-pairs", "auto",
                                              "--pair-spectrum", "srss", "--check-periods", "0.5",
                                              "-o", "out", "X_000.AT2", "X_090.AT2"},
                           dir.path());
    // A check that fails is the suite's verdict, not a failure of the run.
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    EXPECT_TRUE(f.err.startsWith("pairs made: X_000.AT2+X_090.AT2\n"
                                 "suite: 1 of 1 pair, least squares over 0.1–0.3 s on the "
                                 "pairs' SRSS; mean ≥ "))
        << f.err.toStdString();
    EXPECT_NE(f.err.indexOf("\nsuite: checks: EN 1998-1 §3.2.3.1.2(4): fail"), -1)
        << f.err.toStdString();
    EXPECT_NE(f.err.indexOf("\nsuite:   EN 1998-1 §3.2.3.1.2(4)a: fail; "), -1)
        << f.err.toStdString();

    const QList<QByteArray> comments = comment_lines(dir.filePath("out/suite.csv"));
    ASSERT_EQ(comments.size(), 6);
    EXPECT_EQ(comments[0], "# target: EN 1998-1 Type 1, ground B, ag 0.25 g, damping 0.05");
    EXPECT_EQ(comments[1], "# rule: least squares over 0.1–0.3 s on the pairs' SRSS");
    EXPECT_EQ(comments[2], "# range: 0.1–0.3 s");
    EXPECT_TRUE(comments[3].startsWith("# limits: 0.25–4; outside: ")) << comments[3].data();
    EXPECT_TRUE(comments[4].startsWith("# checks: EN 1998-1 §3.2.3.1.2(4): fail")) << comments[4].data();
    EXPECT_EQ(comments[5], "# g = 9806.65 mm/s²");
    EXPECT_EQ(comment_lines(dir.filePath("out/suite-mean.csv")), comments);

    const auto suite = rows("out/suite.csv");
    ASSERT_EQ(suite.size(), 3);
    EXPECT_EQ(suite[0].join(','),
              "record,damping,scale_factor,mse_ln,selected,pair,component,factor_rule,reason");
    EXPECT_EQ(suite[1].mid(4, 3).join(','), "1,X_000.AT2+X_090.AT2,1");
    EXPECT_EQ(suite[2].mid(4, 3).join(','), "1,X_000.AT2+X_090.AT2,2");
    EXPECT_EQ(suite[1][0], "X_000.AT2");
    EXPECT_EQ(suite[1][2], suite[2][2]);  // one factor

    // The components' own PSA, from the program's per-record CSVs.
    ASSERT_EQ(run(grid + QStringList{"-o", "each", "X_000.AT2", "X_090.AT2"}, dir.path()).status, 0);
    const auto a = rows("each/X_000.AT2.csv"), b = rows("each/X_090.AT2.csv");
    const std::map<double, double> target = {
        {0.1, 0.6}, {0.15, 0.75}, {0.2, 0.75}, {0.25, 0.75}, {0.3, 0.75}};
    double sum = 0;
    for (int i = 1; i < a.size(); ++i)
        for (const auto& [t, sa] : target)
            if (std::fabs(a[i][2].toDouble() - t) < 1e-9)
                sum += std::log(sa) - 0.5 * std::log(std::pow(a[i][7].toDouble(), 2) +
                                                     std::pow(b[i][7].toDouble(), 2));
    EXPECT_NEAR(suite[1][2].toDouble(), std::exp(sum / 5), 1e-5 * std::exp(sum / 5));
}

// --write-scaled: each selected record as AT2, its samples the factor times the record's; a
// second save into the folder is refused without --force (nothing changed), and with it the
// scaled file of a record no longer selected goes.
TEST_F(Suite, ScaledRecordsAndSavingAgain) {
    const QStringList common = {"--target", "ec8:type=1,ground=B,ag=0.25", "--periods",
                                "0.05:0.5:0.05", "--scale", "0.1:0.3", "--dt", "0.02",
                                "--scale-limits", "1:1000", "--write-scaled", "-o", "out",
                                "quake.AT2", "pair.csv", "plain.txt"};
    Finished f = run(common + QStringList{"--select", "3"}, dir.path());
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    const QStringList all = {"pair-scaled.AT2", "plain-scaled.AT2", "quake-scaled.AT2"};
    for (const QString& name : all) EXPECT_TRUE(QFile::exists(dir.filePath("out/" + name))) << name.toStdString();

    // Read back: the factor of suite.csv times the record, in g.
    const auto suite = rows("out/suite.csv");
    const std::vector<double> original = at2_samples(dir.filePath("quake.AT2"));
    const std::vector<double> scaled = at2_samples(dir.filePath("out/quake-scaled.AT2"));
    ASSERT_EQ(suite[1][0], "quake.AT2");
    const double factor = suite[1][2].toDouble();
    ASSERT_EQ(scaled.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_NEAR(scaled[i], factor * original[i], 1e-6 * factor * 0.03);
    QFile at2(dir.filePath("out/quake-scaled.AT2"));
    ASSERT_TRUE(at2.open(QIODevice::ReadOnly));
    at2.readLine();
    EXPECT_TRUE(at2.readLine().startsWith("quake.AT2 scaled by "));
    EXPECT_EQ(comment_lines(dir.filePath("out/suite.csv")).mid(6),
              (QList<QByteArray>{"# scaled: quake-scaled.AT2", "# scaled: pair-scaled.AT2",
                                 "# scaled: plain-scaled.AT2"}));

    // Again without --force: refused before anything runs, the folder as it was.
    const auto contents = [&] {
        std::map<QString, QByteArray> bytes;
        for (const QString& name : QDir(dir.filePath("out")).entryList(QDir::Files)) {
            QFile file(dir.filePath("out/" + name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            bytes[name] = file.readAll();
        }
        return bytes;
    };
    const auto before = contents();
    f = run(common + QStringList{"--select", "2"}, dir.path());
    EXPECT_EQ(f.status, 2);
    EXPECT_TRUE(f.err.startsWith("vannoque-spectra: -o out: out already holds a suite (suite.csv); "
                                 "give --force to save this one over it\n"))
        << f.err.toStdString();
    EXPECT_EQ(contents(), before);

    // With --force: the record left out loses its scaled file; the others are written anew.
    f = run(common + QStringList{"--select", "2", "--force"}, dir.path());
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    const auto again = rows("out/suite.csv");
    QStringList kept;
    for (int r = 1; r <= 3; ++r) {
        const QString scaled_name =
            QFileInfo(QString::fromUtf8(again[r][0])).completeBaseName() + "-scaled.AT2";
        EXPECT_EQ(QFile::exists(dir.filePath("out/" + scaled_name)), again[r][4] == "1")
            << scaled_name.toStdString();
    }
}

}  // namespace
