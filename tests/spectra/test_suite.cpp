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
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) table.push_back(line.split(','));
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

    // Limits that leave fewer records than asked for: the records are written, the suite fails.
    f = run(common + QStringList{"--select", "1"}, dir.path());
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
        {{"--target", "gb50011:intensity=8,site=V,group=1,level=frequent"},
         "--target 'gb50011:intensity=8,site=V,group=1,level=frequent': gb50011: site=V is not "
         "accepted; accepted values: I0, I1, II, III, IV"},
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

}  // namespace
