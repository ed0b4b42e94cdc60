// vannoque-spectra --match end to end: the three outputs of a record matched to 1.5 × its own
// spectrum, checked from the files themselves; --skip-existing; the refusals, each leaving the
// folder as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "result_files.h"
#include "pipeline.h"
#include "record_readers.h"

namespace {

using namespace vannoque;

struct Finished {
    int status;
    QByteArray out, err;
};

// Starts the program in the given folder and closes its standard input at once, so a run that
// reads standard input sees end of file instead of waiting. It waits up to 120000 ms, two minutes.
// A failed start or wait is only a non-fatal expectation, so the status and output are still
// returned and checked by the caller.
Finished run(const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(VANNOQUE_SPECTRA, args);
    EXPECT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Maps every file under root, hidden ones and those in subfolders included, to its bytes. A file
// that cannot be opened still gets an entry, a fixed placeholder, so it is counted. Two equal
// snapshots therefore mean no file was added, removed or changed between them.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

constexpr double kDt = 0.01;
constexpr int kSamples = 1000;  // 10 s

// Seeded filtered noise under a rise-and-decay envelope, about 0.2 g, mm/s².
std::vector<double> noise(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> r(kSamples);
    double smooth = 0;
    for (int i = 0; i < kSamples; ++i) {
        // One-pole low-pass: each step keeps 0.6 of the last value and adds 0.4 of a uniform draw,
        // so smooth stays within -1..1 and varies more slowly than the draws.
        smooth = 0.6 * smooth + 0.4 * u(rng);
        const double t = i * kDt;
        // The envelope rises linearly to 1 over the first second, holds until 3 s, then decays as
        // exp(-0.25 (t - 3)); at t = 7 s the factor is exp(-1), about 0.37.
        r[std::size_t(i)] = 3000 * smooth * std::min(1.0, t) * std::exp(-0.25 * std::max(0.0, t - 3));
    }
    return r;
}

// Pseudo-spectral accelerations at 5% damping, one per period, taken in the order of the rows
// response_spectrum returns, which with a single damping are read here as one row per period.
std::vector<double> psa(const std::vector<double>& samples, const std::vector<double>& periods) {
    SpectrumRequest q;
    q.periods = periods;
    q.dampings = {0.05};
    std::vector<double> out;
    for (const SpectrumRow& r : response_spectrum(samples, kDt, q)) out.push_back(r.psa);
    return out;
}

class Match : public ::testing::Test {
  protected:
    // The record is written as AT2 and read back before the target is made, so seed holds exactly
    // the samples the program will read and the 1.5 ratio is exact at every tabulated period.
    void SetUp() override {
        seed = noise(3);
        write("rec.AT2", app::at2_bytes(seed, kDt, "synthetic"));
        // The record as the program reads it back (seven digits in g).
        seed = read_ground_record(dir.filePath("rec.AT2"), {}).samples;
        // The target: 1.5 × the record's own PSA, densely tabulated.
        std::vector<double> periods;
        // 401 periods spaced evenly in log from 0.005 s up to 0.005 × 6000 = 30 s; i = 200 gives
        // 0.005 × √6000, about 0.39 s.
        for (int i = 0; i <= 400; ++i) periods.push_back(0.005 * std::pow(6000.0, i / 400.0));
        const std::vector<double> own = psa(seed, periods);
        QByteArray target = "period_s,Sa_g\n";
        for (std::size_t i = 0; i < periods.size(); ++i) {
            char line[64];
            // %.17g writes each double with enough digits to read back unchanged, so the file's
            // values are 1.5 × own exactly.
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", periods[i], 1.5 * own[i]);
            target += line;
        }
        write("target.csv", target);
        // 500 zero samples: the record that is zero throughout, for the refusal case.
        write("zero.txt", QByteArray("0\n").repeated(500));
        QByteArray three_seconds;
        // The first 300 samples, which at the --dt 0.01 the refusal case gives last 3 s; a
        // matching range ending at 8 s lies beyond it.
        for (int i = 0; i < 300; ++i) three_seconds += QByteArray::number(seed[std::size_t(i)]) + '\n';
        write("short.txt", three_seconds);
    }
    // ASSERT_TRUE inside this void helper returns only from write, not from the test, when the
    // file cannot be opened.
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
    // A fresh temporary folder for each test, removed with the fixture; every run uses it as its
    // working directory.
    QTemporaryDir dir;
    std::vector<double> seed;
};

// Shared arguments: the target read from target.csv, a matching range of 0.1–2 s, 60 log-spaced
// periods from 0.05 to 5 s, and a misfit tolerance of 0.05.
const QStringList kMatch{"--match", "--target", "@target.csv", "--scale", "0.1:2",
                         "--periods", "log:0.05:5:60", "--match-tolerance", "0.05"};

TEST_F(Match, WritesTheMatchedRecordItsMisfitsAndThePlot) {
    const Finished r = run(kMatch + QStringList{"-o", "out", "--plot", "out/m.png", "rec.AT2"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("rec.AT2: misfit max ")) << r.err.toStdString();

    // The AT2: its title names the target, the range and the misfit; its samples are what the
    // file says they are, matched to the target within the tolerance, ending at rest.
    const QList<QByteArray> head = read("out/rec.AT2.matched.AT2").split('\n');
    ASSERT_GT(head.size(), 4);
    // Without --match-iterations the title reports 15 iterations; the run below with 3 is refused
    // because this title differs.
    EXPECT_TRUE(head[1].startsWith("rec.AT2 matched to @target.csv over 0.1–2 s, ξ = 0.05, "
                                   "15 iterations, tolerance 0.05; misfit max "))
        << head[1].toStdString();
    const GroundRecord matched = read_ground_record(dir.filePath("out/rec.AT2.matched.AT2"), {});
    ASSERT_EQ(matched.samples.size(), seed.size());
    EXPECT_DOUBLE_EQ(matched.dt, kDt);
    std::vector<double> periods;
    // 41 log-spaced periods from 0.1 s to 0.1 × 20 = 2 s, the matching range; each matched PSA
    // must be within 5% of 1.5 × the record's own.
    for (int i = 0; i <= 40; ++i) periods.push_back(0.1 * std::pow(20.0, i / 40.0));
    const std::vector<double> own = psa(seed, periods), after = psa(matched.samples, periods);
    for (std::size_t i = 0; i < periods.size(); ++i)
        EXPECT_NEAR(after[i] / (1.5 * own[i]), 1.0, 0.05) << "T = " << periods[i];
    // Integrates the matched acceleration twice by the trapezoid rule: v is velocity, d
    // displacement. A final velocity and displacement near zero against the peak velocity mean the
    // record ends at rest.
    double v = 0, d = 0, peak_v = 0;
    for (std::size_t i = 1; i < matched.samples.size(); ++i) {
        const double v1 = v + 0.5 * kDt * (matched.samples[i - 1] + matched.samples[i]);
        d += 0.5 * kDt * (v + v1);
        v = v1;
        peak_v = std::max(peak_v, std::fabs(v));
    }
    EXPECT_LT(std::fabs(v), 1e-4 * peak_v);       // the file's seven digits, not the method
    EXPECT_LT(std::fabs(d), 1e-3 * peak_v * 1.0);  // mm against mm/s over ~1 s

    // The CSV: a row an iteration from 0, the last within the tolerance.
    const QList<QByteArray> csv = read("out/rec.AT2.match.csv").trimmed().split('\n');
    ASSERT_GE(csv.size(), 2);
    EXPECT_EQ(csv[0], "iteration,misfit_max,misfit_rms");
    // The first row is iteration 0, the record before any matching.
    EXPECT_TRUE(csv[1].startsWith("0,"));
    const QList<QByteArray> last = csv.last().split(',');
    ASSERT_EQ(last.size(), 3);
    EXPECT_LE(last[1].toDouble(), 0.05);
    // The RMS misfit of a set of values can never exceed their maximum, so the last row must show
    // rms ≤ max.
    EXPECT_LE(last[2].toDouble(), last[1].toDouble());

    // The plot: the spectra's panel over the time histories' one.
    const QImage plot(dir.filePath("out/m.png"));
    // 1400 pixels wide and two 840-pixel panels high, one above the other.
    EXPECT_EQ(plot.size(), QSize(1400, 2 * 840));
    // entryList sorts by name, so this says the folder holds exactly these three files and nothing
    // else.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files),
              (QStringList{"m.png", "rec.AT2.match.csv", "rec.AT2.matched.AT2"}));

    // Again with --skip-existing: nothing rewritten; with other settings: refused.
    const auto before = snapshot(dir.filePath("out"));
    const Finished again = run(kMatch + QStringList{"-o", "out", "--skip-existing", "rec.AT2"},
                               dir.path());
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // Equal bytes in every file: --skip-existing kept all three results and rewrote none.
    EXPECT_EQ(snapshot(dir.filePath("out")), before);
    const Finished other = run(kMatch + QStringList{"--match-iterations", "3", "-o", "out",
                                                    "--skip-existing", "rec.AT2"},
                               dir.path());
    // Status 2: the kept results were made with other settings, so the run is refused rather than
    // skipping them.
    EXPECT_EQ(other.status, 2);
    EXPECT_TRUE(other.err.contains("--skip-existing: out/rec.AT2.matched.AT2 was not matched to "))
        << other.err.toStdString();
    EXPECT_EQ(snapshot(dir.filePath("out")), before);
}

// The drawing (QtGui, QtSvg) is a library of its own, mapped by the loader only for --plot.
TEST_F(Match, LoadsTheDrawingOnlyForThePlot) {
    // With LD_DEBUG=files the glibc dynamic loader writes each library it loads to standard error;
    // the lambda returns that trace for one run.
    const auto mapped = [&](const QStringList& extra) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_DEBUG", "files");
        p.setProcessEnvironment(env);
        p.start(VANNOQUE_SPECTRA, kMatch + extra + QStringList{"rec.AT2"});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromLocal8Bit(p.readAllStandardError());
    };
    const QString plain = mapped({"-o", "plain"});
    // Without libQt6Core in the trace the loader is not tracing at all, and the absences checked
    // below would prove nothing.
    ASSERT_TRUE(plain.contains("libQt6Core")) << "no loader trace to read";
    EXPECT_FALSE(plain.contains("libQt6Gui"));
    EXPECT_FALSE(plain.contains("libvannoque-spectra-plot"));
    const QString plotted = mapped({"-o", "plotted", "--plot", "plotted/m.svg"});
    EXPECT_TRUE(plotted.contains("libvannoque-spectra-plot"));
    EXPECT_TRUE(plotted.contains("libQt6Gui"));
    EXPECT_TRUE(QFileInfo(dir.filePath("plotted/m.svg")).size() > 0);
}

TEST_F(Match, RefusesBadInputAndWritesNothing) {
    // A file already named like the matched output of rec.AT2, for the last case, which gives both
    // files as records.
    write("rec.AT2.matched.AT2", read("rec.AT2"));
    // In these cases status 2 comes with a refusal of the command line, and status 1 with a
    // refusal of one record's data, its message led by the record's name.
    struct Case {
        QStringList args;
        int status;
        const char* message;
    } const cases[] = {
        {{"--match", "--target", "ec8:type=1,ground=B,ag=0.25", "--scale", "0.1:6", "--periods",
          "0.1:3:0.1", "rec.AT2"},
         2, "--match: The target over the matching range 0.1–6 s at ξ = 0.05: "},
        {{"--match", "--target", "@target.csv", "--scale", "0.01:2", "--periods", "0.02:2:0.01",
          "rec.AT2"},
         1, "rec.AT2: The matching range 0.01–2 s starts below the record's Nyquist period"},
        {{"--match", "--target", "@target.csv", "--scale", "0.1:9", "--periods", "0.1:9:0.1",
          "--dt", "0.01", "zero.txt"},
         1, "zero.txt: The record is zero throughout"},
        {{"--match", "--target", "@target.csv", "--scale", "0.5:8", "--periods", "0.5:8:0.5",
          "--dt", "0.01", "short.txt"},
         1, "short.txt: The matching range 0.5–8 s ends beyond the record's duration"},
        {{"--match", "--target", "@target.csv", "rec.AT2"}, 2, "--match needs --scale Ta:Tb"},
        {{"--match", "--target", "@target.csv", "--scale", "@1", "rec.AT2"}, 2,
         "--match needs --scale Ta:Tb"},
        {{"--match", "--scale", "0.1:2", "rec.AT2"}, 2, "--scale needs --target"},
        {{"--match-iterations", "3", "rec.AT2"}, 2, "--match-iterations needs --match"},
        {{"--match", "--target", "@target.csv", "--scale", "0.1:2", "--match-iterations", "-1",
          "rec.AT2"},
         2, "--match-iterations: '-1' is not a whole number from 0 to 1000"},
        {{"--match", "--target", "@target.csv", "--scale", "0.1:2", "--filter", "0.1:25",
          "rec.AT2"},
         2, "--match and --filter do not go together"},
        {{"--match", "--target", "@target.csv", "--scale", "0.1:2", "rec.AT2",
          "rec.AT2.matched.AT2"},
         2, "--match: rec.AT2.matched.AT2 would replace the record rec.AT2.matched.AT2"},
    };
    // Each case must fail with its status and message and leave the folder byte for byte as it
    // was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto before = snapshot(dir.path());
        const Finished r = run(c.args, dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

}  // namespace
