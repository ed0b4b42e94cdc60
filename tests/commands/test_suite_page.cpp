// The record-suite page: its table after adding, removing and unticking records, the mean and
// the words worked again here from the table's rows, and the scaled records it saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>

#include "at2_writer.h"
#include "design_spectrum.h"
#include "errors.h"
#include "record_readers.h"
#include "suite_page.h"

namespace vannoque {
namespace {

// Every record is sampled at this step: the generator uses it for time, the file writer for its
// time column, and the saved scaled record must report it back as its dt.
constexpr double kDt = 0.01;

// A decaying sine of period tp and peak amp (in g), n samples: a record with a clear peak.
std::vector<double> sine_record_g(double tp, double amp, int n = 800) {
    // One sample per step, so the record lasts n × kDt seconds; the default 800 samples give 8 s.
    std::vector<double> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i * kDt;
        // The envelope exp(−0.4 t) makes the largest peak an early one; at i = 0 the sample is
        // exactly 0.
        a[std::size_t(i)] = amp * std::exp(-0.4 * t) * std::sin(2 * M_PI * t / tp);
    }
    return a;
}

// Written as two columns, time and acceleration in g, so the page's reader meets a file it did
// not write.
void write_columns(const QString& path, const std::vector<double>& g) {
    // The header line comes first, then one "time acceleration" row per sample; the acceleration
    // is written with 17 significant digits so the value read back is the same double.
    QByteArray text = "time acc\n";
    for (std::size_t i = 0; i < g.size(); ++i)
        text += QByteArray::number(double(i) * kDt, 'g', 10) + ' ' +
                QByteArray::number(g[i], 'g', 17) + '\n';
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper, so a failed open leaves the file
    // unwritten and marks the test failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Each test starts from three two-column records in a temporary folder, and the folder prompt
// answers with that folder, so saveSuite writes its files where the test then looks.
class SuitePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The periods and peaks keep the three records' spectra apart; the third pair (1.5, 0.1)
        // is rebuilt at the end of the first test to check its saved samples, so both places must
        // stay in step.
        const double tps[] = {0.3, 0.8, 1.5};
        const double amps[] = {0.2, 0.35, 0.1};
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("rec%1.txt").arg(i));
            write_columns(paths.back(), sine_record_g(tps[i], amps[i]));
        }
        page.setAskFolder([this] { return dir.path(); });
    }

    // The page's defaults: GB 50011-2010 intensity 8, site II, group 1, frequent (αmax 0.16,
    // Tg 0.35 s), ξ = 0.05, log:0.02:4:80, least squares over 0.2–3 s.
    std::vector<double> target() const {
        std::vector<double> t;
        for (const double T : page.model().settings().periods)
            t.push_back(gb50011_alpha({0.16, 0.35}, T, 0.05));
        return t;
    }

    // Column 3 holds the tick; the tests read the file name from column 0, the factor from column
    // 1 and the error from column 2.
    Qt::CheckState tick(int row) const { return page.table()->item(row, 3)->checkState(); }

    // The mean of factor × PSA over the rows ticked, from the table's own factors.
    std::vector<double> mean_of_ticked() const {
        const auto& psas = page.model().psas();
        // Sums are kept in long double so that the comparison at a relative 1e-12 is not spoiled
        // by rounding; callers keep at least one row ticked, since count would otherwise be 0.
        std::vector<long double> sum(psas.front().size(), 0);
        int count = 0;
        for (int row = 0; row < page.table()->rowCount(); ++row) {
            if (tick(row) != Qt::Checked) continue;
            // Table row r is matched with fit r and PSA r, so rows, fits and spectra must stay in
            // the same order, including after a removal.
            const double f = page.model().suite().fits[std::size_t(row)].factor;
            for (std::size_t j = 0; j < sum.size(); ++j) sum[j] += f * (long double)psas[row][j];
            ++count;
        }
        std::vector<double> mean;
        for (const long double s : sum) mean.push_back(double(s / count));
        return mean;
    }

    void expect_mean_and_words() const {
        const std::vector<double> mean = mean_of_ticked();
        const std::vector<double> t = target();
        const auto& periods = page.model().settings().periods;
        double least = INFINITY;
        for (std::size_t j = 0; j < mean.size(); ++j) {
            EXPECT_NEAR(page.model().suite().mean.mean[j], mean[j], 1e-12 * mean[j]) << j;
            // The 1e-9 slack lets grid periods that land a rounding step outside 0.2 or 3 s still
            // count, matching the window the factors are fitted over.
            if (periods[j] >= 0.2 * (1 - 1e-9) && periods[j] <= 3.0 * (1 + 1e-9))
                least = std::min(least, mean[j] / t[j]);
        }
        // The least ratio is printed with two decimals, so a least ratio of 0.8749 gives "mean ≥
        // 0.87 × target over 0.2–3 s"; only the start of the words is checked, because the record
        // count follows it.
        const QString expected = QStringLiteral("mean ≥ %1 × target over 0.2–3 s")
                                     .arg(QString::number(least, 'f', 2));
        EXPECT_TRUE(page.words().startsWith(expected)) << page.words().toStdString();
    }

    QTemporaryDir dir;
    QStringList paths;
    std::vector<std::string> reports;
    // The runner calls the work at once with a fresh RunControl, so computeSuite and saveSuite
    // have finished before the next line; every refusal is collected in reports instead of a
    // message box.
    SuitePage page{[](const QString&,
                      const std::function<void(RunControl&)>& work) {
                       RunControl control;
                       work(control);
                   },
                   [this](const std::string& m) { reports.push_back(m); }, "."};
};

TEST_F(SuitePageTest, AddComputeUntickRemoveAndSave) {
    page.addPaths(paths);
    ASSERT_EQ(page.table()->rowCount(), 3);
    EXPECT_EQ(page.table()->item(2, 0)->text(), QStringLiteral("rec2.txt"));
    // Before computing, only the names are filled in and the factor cell is empty.
    EXPECT_TRUE(page.table()->item(0, 1)->text().isEmpty());  // not computed yet

    page.computeSuite();
    // The streamed reports.front() is evaluated only when the assertion fails, that is when
    // reports is not empty.
    ASSERT_TRUE(reports.empty()) << reports.front();
    ASSERT_TRUE(page.model().computed());
    const auto& periods = page.model().settings().periods;
    const std::vector<double> t = target();
    // Every factor is exp(mean(ln target − ln PSA)) over the periods in 0.2–3 s; every row ticked.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        long double sum = 0, sq = 0;
        int n = 0;
        const auto& psa = page.model().psas()[std::size_t(row)];
        for (std::size_t j = 0; j < periods.size(); ++j)
            if (periods[j] >= 0.2 * (1 - 1e-9) && periods[j] <= 3.0 * (1 + 1e-9)) {
                sum += std::log((long double)t[j]) - std::log((long double)psa[j]);
                ++n;
            }
        // lnf is the mean log gap. For example, with target/PSA ratios of 2 and 8 at two periods,
        // lnf = ln 4, the factor is 4, the residuals are ±ln 2, and the error is (ln 2)² ≈ 0.4805.
        const long double lnf = sum / n;
        for (std::size_t j = 0; j < periods.size(); ++j)
            if (periods[j] >= 0.2 * (1 - 1e-9) && periods[j] <= 3.0 * (1 + 1e-9)) {
                const long double e = std::log((long double)t[j]) - lnf - std::log((long double)psa[j]);
                sq += e * e;
            }
        const double f = double(std::exp(lnf));
        EXPECT_NEAR(page.model().suite().fits[std::size_t(row)].factor, f, 1e-12 * f);
        // The table shows the factor with 3 decimals and the error with 4, so the texts are
        // compared exactly against the same formatting.
        EXPECT_EQ(page.table()->item(row, 1)->text(), QString::number(f, 'f', 3));
        EXPECT_EQ(page.table()->item(row, 2)->text(), QString::number(double(sq / n), 'f', 4));
        EXPECT_EQ(tick(row), Qt::Checked);
    }
    expect_mean_and_words();
    const QString allThree = page.words();
    EXPECT_TRUE(allThree.endsWith(QStringLiteral("(3 of 3 records)")));

    // The user unticks the second record: its factor stays, the mean and the words follow.
    const double factor1 = page.model().suite().fits[1].factor;
    // Changing the check state through the table item alone must update the model's selection, the
    // mean and the words.
    page.table()->item(1, 3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page.model().selectedCount(), 2u);
    EXPECT_EQ(page.model().suite().fits[1].factor, factor1);
    expect_mean_and_words();
    EXPECT_NE(page.words(), allThree);
    EXPECT_TRUE(page.words().endsWith(QStringLiteral("(2 of 3 records)")));

    // Removing the first record keeps the others' ticks: only the third record remains in the
    // mean.
    const double factor2 = page.model().suite().fits[2].factor;
    // Removing a row shifts the later rows up: rec1, still unticked, becomes row 0, and rec2
    // becomes row 1, which is why the mean is compared with psas()[1].
    page.table()->selectRow(0);
    page.removeSelectedRows();
    ASSERT_EQ(page.table()->rowCount(), 2);
    EXPECT_EQ(page.table()->item(0, 0)->text(), QStringLiteral("rec1.txt"));
    EXPECT_EQ(tick(0), Qt::Unchecked);
    EXPECT_EQ(tick(1), Qt::Checked);
    expect_mean_and_words();
    for (std::size_t j = 0; j < periods.size(); ++j)
        EXPECT_NEAR(page.model().suite().mean.mean[j], factor2 * page.model().psas()[1][j],
                    1e-12 * page.model().suite().mean.mean[j]);

    // Saved: the two CSV files, and only the ticked record, scaled, in g.
    page.saveSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    const QDir out(dir.path());
    EXPECT_TRUE(out.exists(QStringLiteral("suite.csv")));
    EXPECT_TRUE(out.exists(QStringLiteral("suite-mean.csv")));
    // Only ticked records are written; the saved name is the record's base name with "-scaled.AT2"
    // added.
    EXPECT_FALSE(out.exists(QStringLiteral("rec1-scaled.AT2")));
    ASSERT_TRUE(out.exists(QStringLiteral("rec2-scaled.AT2")));
    const GroundRecord scaled = read_ground_record(out.filePath(QStringLiteral("rec2-scaled.AT2")), {});
    const std::vector<double> g = sine_record_g(1.5, 0.1);
    ASSERT_EQ(scaled.samples.size(), g.size());
    EXPECT_EQ(scaled.dt, kDt);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // The file is written in g, and its samples come back as g × kStandardGravity; the tiny
        // absolute term keeps the tolerance from being zero where the expected sample is 0.
        const double expected = factor2 * g[i] * kStandardGravity;
        EXPECT_NEAR(scaled.samples[i], expected, 1e-7 * std::abs(expected) + 1e-300) << i;
    }
    QFile csv(out.filePath(QStringLiteral("suite.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // Rows follow the table order after the removal, and the last field is the tick, 0 for rec1
    // and 1 for rec2.
    EXPECT_TRUE(lines[1].startsWith("rec1.txt,5.000000e-02,") && lines[1].endsWith(",0"));
    EXPECT_TRUE(lines[2].startsWith("rec2.txt,5.000000e-02,") && lines[2].endsWith(",1"));
}

TEST_F(SuitePageTest, KSelectsTheSmallestErrorsAndTheUserMayChangeIt) {
    page.addPaths(paths);
    page.computeSuite();
    int outside = 0;
    // A factor outside 0.25–4 counts against a record; with at most one such record, a K of 2
    // still leaves two to pick.
    for (const ScaleFit& fit : page.model().suite().fits) outside += fit.factor < 0.25 || fit.factor > 4;
    ASSERT_LE(outside, 1);  // the records leave two to choose
    page.findChild<QLineEdit*>(QStringLiteral("K"))->setText(QStringLiteral("2"));
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    const auto& fits = page.model().suite().fits;
    // Left out: the record whose factor lies outside 0.25–4 if there is one, else the one with
    // the largest error.
    int worst = -1;
    for (int i = 0; i < 3; ++i)
        if (fits[std::size_t(i)].factor < 0.25 || fits[std::size_t(i)].factor > 4) worst = i;
    if (worst < 0) {
        worst = 0;
        for (int i = 1; i < 3; ++i)
            if (fits[std::size_t(i)].mse_ln > fits[std::size_t(worst)].mse_ln) worst = i;
    }
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(tick(row), row == worst ? Qt::Unchecked : Qt::Checked) << row;
    expect_mean_and_words();
    // Ticking the left-out record back in brings the selection to all three without recomputing
    // the factors.
    page.table()->item(worst, 3)->setCheckState(Qt::Checked);
    EXPECT_EQ(page.model().selectedCount(), 3u);
    expect_mean_and_words();
}

TEST_F(SuitePageTest, RefusalsReachTheErrorBoxAndChangeNothing) {
    page.computeSuite();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "add records to the suite first");

    QFile bad(dir.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The third line's second field is not a number, so the file cannot be read.
    bad.write("time acc\n0 0.1\n0.01 oops\n");
    bad.close();
    // One bad file refuses the whole batch, so even the good rec0 is not added.
    page.addPaths({paths[0], bad.fileName()});  // all or none
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(page.table()->rowCount(), 0);

    page.addPaths(paths);
    page.findChild<QLineEdit*>(QStringLiteral("Damping"))->setText(QStringLiteral("x"));
    page.computeSuite();
    ASSERT_EQ(reports.size(), 3u);
    // A damping text that is not a number is refused with a message naming the field, and the
    // earlier uncomputed state stays, so saving is refused as well.
    EXPECT_NE(reports[2].find("Damping ratio"), std::string::npos) << reports[2];
    EXPECT_FALSE(page.model().computed());
    page.saveSuite();
    EXPECT_EQ(reports.back(), "compute the suite before saving it");
}

// The AT2 writer's header and samples, read back by the AT2 reader.
TEST(At2Writer, ReadBackByTheAt2Reader) {
    // The samples cover zero, tiny, negative and large values; for the 0 sample the relative
    // tolerance below is 0, so it must come back exactly.
    const std::vector<double> mm = {0.0, 1234.5678, -9806.65, 3.0e-4, 98066.5, -1.0e-9, 42.0};
    const QByteArray bytes = at2_bytes(mm, 0.005, "test, scaled");
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "ACCELERATION TIME SERIES IN UNITS OF G");
    EXPECT_EQ(lines[3], "NPTS=      7, DT=   0.005 SEC");
    // The first data line is expected to be exactly 5 × 15 + 4 = 79 characters long.
    EXPECT_EQ(lines[4].size(), 5 * 15 + 4);
    const GroundRecord back = parse_ground_record(bytes, QStringLiteral("mem.AT2"), {});
    EXPECT_EQ(back.format, RecordFormat::At2);
    EXPECT_EQ(back.dt, 0.005);
    ASSERT_EQ(back.samples.size(), mm.size());
    for (std::size_t i = 0; i < mm.size(); ++i)
        EXPECT_NEAR(back.samples[i], mm[i], 5e-8 * std::abs(mm[i])) << i;
    // The writer refuses an empty record, a zero step and a non-finite sample by throwing
    // AppError.
    EXPECT_THROW(at2_bytes({}, 0.01, "empty"), AppError);
    EXPECT_THROW(at2_bytes(mm, 0, "no dt"), AppError);
    const std::vector<double> inf = {1.0, INFINITY};
    EXPECT_THROW(at2_bytes(inf, 0.01, "inf"), AppError);
}

}  // namespace
}  // namespace vannoque
