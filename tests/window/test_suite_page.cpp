// The record-suite page: its table after adding, removing and unticking records, the mean and
// the words worked again here from the table's rows, the scaled records it saves, a result
// marked stale by every change of what Compute reads, and a save that replaces no input and
// writes its files all or none.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <csignal>
#include <functional>

#include "design_spectrum.h"
#include "errors.h"
#include "pipeline.h"
#include "record_readers.h"
#include "spectrum_plot.h"
#include "suite_plot.h"
#include "suite_page.h"
#include "match_job.h"

namespace vannoque {
namespace {

constexpr double kDt = 0.01;

// A decaying sine of period tp and peak amp (in g), n samples: a record with a clear peak.
std::vector<double> sine_record_g(double tp, double amp, int n = 800) {
    std::vector<double> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i * kDt;
        a[std::size_t(i)] = amp * std::exp(-0.4 * t) * std::sin(2 * M_PI * t / tp);
    }
    return a;
}

// Written as two columns, time and acceleration in g, so the page's reader meets a file it did
// not write.
void write_columns(const QString& path, const std::vector<double>& g) {
    QByteArray text = "time acc\n";
    for (std::size_t i = 0; i < g.size(); ++i)
        text += QByteArray::number(double(i) * kDt, 'g', 10) + ' ' +
                QByteArray::number(g[i], 'g', 17) + '\n';
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class SuitePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const double tps[] = {0.3, 0.8, 1.5};
        const double amps[] = {0.2, 0.35, 0.1};
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("rec%1.txt").arg(i));
            write_columns(paths.back(), sine_record_g(tps[i], amps[i]));
        }
        page.setAskFolder([this] { return dir.path(); });
        page.setAskOverwrite([this](const QString&) {
            ++overwriteAsked;
            return overwrite;
        });
    }

    // The page's defaults: GB 50011-2010 intensity 8, site II, group 1, frequent (αmax 0.16,
    // Tg 0.35 s), ξ = 0.05, log:0.02:4:80, least squares over 0.2–3 s.
    std::vector<double> target() const {
        std::vector<double> t;
        for (const double T : page.model().settings().periods)
            t.push_back(gb50011_alpha({0.16, 0.35}, T, 0.05));
        return t;
    }

    Qt::CheckState tick(int row) const { return page.table()->item(row, 3)->checkState(); }

    // The mean of factor × PSA over the rows ticked, from the table's own factors.
    std::vector<double> mean_of_ticked() const {
        const auto& psas = page.model().psas();
        std::vector<long double> sum(psas.front().size(), 0);
        int count = 0;
        for (int row = 0; row < page.table()->rowCount(); ++row) {
            if (tick(row) != Qt::Checked) continue;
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
            if (periods[j] >= 0.2 * (1 - 1e-9) && periods[j] <= 3.0 * (1 + 1e-9))
                least = std::min(least, mean[j] / t[j]);
        }
        const QString expected = QStringLiteral("; mean ≥ %1 × target over 0.2–3 s (lowest at ")
                                     .arg(QString::number(least, 'f', 3));
        EXPECT_TRUE(page.words().contains(expected)) << page.words().toStdString();
    }

    QLineEdit* field(const char* name) const { return page.findChild<QLineEdit*>(name); }
    QComboBox* choice(const char* name) const { return page.findChild<QComboBox*>(name); }
    bool canSave() const { return page.findChild<QPushButton*>("SaveSuite")->isEnabled(); }
    bool tickEnabled(int row) const {
        return page.table()->item(row, 3)->flags().testFlag(Qt::ItemIsEnabled);
    }
    // Pixels of the chart in the colour of the mean of a current suite.
    int meanPixels() const {
        const QImage image = page.chartImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == curve_colour(kSuiteMeanColour).rgb();
        return n;
    }

    // Drags these files onto the page and drops them, as the platform delivers a drop.
    void drop(const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &event);
    }

    QByteArray contents(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Every entry of a folder, hidden ones (a temporary folder) too.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir dir;
    QStringList paths;
    int overwriteAsked = 0;
    bool overwrite = true;
    std::vector<std::string> reports;
    std::function<void()> whileComputing;  // runs inside the runner, before the work
    CommandRunner commands{[this](const std::string& m) { reports.push_back(m); }};
    SuitePage page{[this](const QString&,
                          const std::function<void(RunControl&)>& work) {
                       if (whileComputing) whileComputing();
                       RunControl control;
                       work(control);
                   },
                   commands, "."};
};

TEST_F(SuitePageTest, AddComputeUntickRemoveAndSave) {
    page.addPaths(paths);
    ASSERT_EQ(page.table()->rowCount(), 3);
    EXPECT_EQ(page.table()->item(2, 0)->text(), QStringLiteral("rec2.txt"));
    EXPECT_TRUE(page.table()->item(0, 1)->text().isEmpty());  // not computed yet

    page.computeSuite();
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
        const long double lnf = sum / n;
        for (std::size_t j = 0; j < periods.size(); ++j)
            if (periods[j] >= 0.2 * (1 - 1e-9) && periods[j] <= 3.0 * (1 + 1e-9)) {
                const long double e = std::log((long double)t[j]) - lnf - std::log((long double)psa[j]);
                sq += e * e;
            }
        const double f = double(std::exp(lnf));
        EXPECT_NEAR(page.model().suite().fits[std::size_t(row)].factor, f, 1e-12 * f);
        EXPECT_EQ(page.table()->item(row, 1)->text(), QString::number(f, 'f', 3));
        EXPECT_EQ(page.table()->item(row, 2)->text(), QString::number(double(sq / n), 'f', 4));
        EXPECT_EQ(tick(row), Qt::Checked);
    }
    expect_mean_and_words();
    const QString allThree = page.words();
    EXPECT_TRUE(allThree.startsWith(QStringLiteral("3 of 3 records, least squares over 0.2–3 s; ")));

    // The user unticks the second record: its factor stays, the mean and the words follow.
    const double factor1 = page.model().suite().fits[1].factor;
    page.table()->item(1, 3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page.model().selectedCount(), 2u);
    EXPECT_EQ(page.model().suite().fits[1].factor, factor1);
    expect_mean_and_words();
    EXPECT_NE(page.words(), allThree);
    EXPECT_TRUE(page.words().startsWith(QStringLiteral("2 of 3 records, ")));

    // Removing the first record keeps the others' ticks: only the third record remains in the
    // mean.
    const double factor2 = page.model().suite().fits[2].factor;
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
    EXPECT_FALSE(out.exists(QStringLiteral("rec1-scaled.AT2")));
    ASSERT_TRUE(out.exists(QStringLiteral("rec2-scaled.AT2")));
    const GroundRecord scaled = read_ground_record(out.filePath(QStringLiteral("rec2-scaled.AT2")), {});
    const std::vector<double> g = sine_record_g(1.5, 0.1);
    ASSERT_EQ(scaled.samples.size(), g.size());
    EXPECT_EQ(scaled.dt, kDt);
    for (std::size_t i = 0; i < g.size(); ++i) {
        const double expected = factor2 * g[i] * kStandardGravity;
        EXPECT_NEAR(scaled.samples[i], expected, 1e-7 * std::abs(expected) + 1e-300) << i;
    }
    QFile csv(out.filePath(QStringLiteral("suite.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = csv.readAll().split('\n');
    lines.removeIf([](const QByteArray& l) { return l.startsWith('#'); });  // what the suite is
    ASSERT_GE(lines.size(), 3);
    // The selected column by its name: the code's check adds columns after it.
    const qsizetype selected = lines[0].split(',').indexOf("selected");
    ASSERT_GE(selected, 0) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("rec1.txt,5.000000e-02,"));
    EXPECT_EQ(lines[1].split(',').value(selected), "0");
    EXPECT_TRUE(lines[2].startsWith("rec2.txt,5.000000e-02,"));
    EXPECT_EQ(lines[2].split(',').value(selected), "1");
}

// Where the locale's decimal separator is the comma, every number on the page, typed or shown,
// uses it, as on the first two pages, and a grid's list takes ';'. The page names its g.
TEST_F(SuitePageTest, EveryNumberInTheLocalesFormat) {
    SuitePage german{[](const QString&, const std::function<void(RunControl&)>& work) {
                         RunControl control;
                         work(control);
                     },
                     commands, ","};
    const auto in = [&](const char* name) { return german.findChild<QLineEdit*>(name); };
    EXPECT_EQ(in("Damping")->text(), QStringLiteral("0,05"));
    EXPECT_EQ(in("Grid")->text(), QStringLiteral("log:0,02:4:80"));
    EXPECT_EQ(in("Ta")->text(), QStringLiteral("0,2"));
    EXPECT_EQ(in("Tb")->text(), QStringLiteral("3,0"));
    german.addPaths(paths);  // columns with the point: a record file may use either
    german.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(german.model().settings().periods, parse_period_grid("log:0.02:4:80"));
    EXPECT_EQ(german.model().settings().damping, 0.05);

    page.addPaths(paths);  // the same suite where the separator is the point
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    for (int row = 0; row < 3; ++row)
        for (int column : {1, 2}) {
            SCOPED_TRACE(row * 10 + column);
            EXPECT_EQ(german.table()->item(row, column)->text(),
                      page.table()->item(row, column)->text().replace(u'.', u','));
        }
    EXPECT_EQ(german.words(), page.words().replace(u'.', u','));
    EXPECT_FALSE(german.words().contains(u'.')) << german.words().toStdString();

    const QLabel* note = german.findChild<QLabel*>(QStringLiteral("GravityNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains(QStringLiteral("g = 9806,65 mm/s²"))) << note->text().toStdString();
    EXPECT_TRUE(note->toolTip().contains(QStringLiteral("g = 9800 mm/s²")));
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("GravityNote"))
                    ->text()
                    .contains(QStringLiteral("g = 9806.65 mm/s²")));

    // The point is the other separator here, refused as the first two pages refuse it.
    in("Damping")->setText(QStringLiteral("0.05"));
    german.computeSuite();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Damping ratio: '0.05' is not a valid floating point value");
    in("Damping")->setText(QStringLiteral("0,05"));
    in("Grid")->setText(QStringLiteral("0,1; 0,5;1"));
    german.computeSuite();
    ASSERT_EQ(reports.size(), 1u) << reports.back();
    EXPECT_EQ(german.model().settings().periods, (std::vector<double>{0.1, 0.5, 1}));
}

TEST_F(SuitePageTest, KSelectsTheSmallestErrorsAndTheUserMayChangeIt) {
    page.addPaths(paths);
    page.computeSuite();
    int outside = 0;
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
    bad.write("time acc\n0 0.1\n0.01 oops\n");
    bad.close();
    page.addPaths({paths[0], bad.fileName()});  // all or none
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(page.table()->rowCount(), 0);

    page.addPaths(paths);
    page.findChild<QLineEdit*>(QStringLiteral("Damping"))->setText(QStringLiteral("x"));
    page.computeSuite();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[2].find("Damping ratio"), std::string::npos) << reports[2];
    EXPECT_FALSE(page.model().computed());
    page.saveSuite();
    EXPECT_EQ(reports.back(), "compute the suite before saving it");
}

// Every input Compute reads turns the result stale when it changes: greyed under a note, ticks
// frozen, Save disabled and refused; back to the value it was computed with, or computed again,
// it is current. What Compute does not read, or reads to the same value, leaves it current; a
// tick or a removal changes the result itself, which stays current.
TEST_F(SuitePageTest, EveryChangeOfWhatComputeReadsMarksTheResultStale) {
    const QString extra = dir.filePath(QStringLiteral("extra.txt"));
    write_columns(extra, sine_record_g(0.5, 0.3));
    const auto set = [&](const char* name, const char* text) {
        return [=, this] { field(name)->setText(QString::fromUtf8(text)); };
    };
    const auto pick = [&](const char* name, int index) {
        return [=, this] { choice(name)->setCurrentIndex(index); };
    };
    struct Case {
        const char* name;
        std::function<void()> change, undo;  // no undo: computed again
        QString changed;                     // empty: the result stays current
    } const cases[] = {
        {"code", pick("Code", 1), pick("Code", 0), "target"},
        {"GB intensity", pick("Intensity", 1), pick("Intensity", 3), "target"},
        {"GB earthquake", pick("Earthquake", 1), pick("Earthquake", 0), "target"},
        {"damping ratio", set("Damping", "0.07"), set("Damping", "0.05"), "damping ratio"},
        {"grid", set("Grid", "log:0.02:4:60"), set("Grid", "log:0.02:4:80"), "periods"},
        {"rule", pick("Rule", 1), pick("Rule", 0), "rule"},
        {"Ta", set("Ta", "0.3"), set("Ta", "0.2"), "Ta"},
        {"Tb", set("Tb", "2.5"), set("Tb", "3"), "Tb"},
        {"T1", set("T1", "1.5"), set("T1", "1"), "T1"},
        {"K", set("K", "2"), set("K", "0"), "K"},
        {"factor limits", set("LimitLow", "0.5"), set("LimitLow", "0.25"), "factor limits"},
        {"pair spectrum", pick("PairSpectrum", 3), pick("PairSpectrum", 0), "pair spectrum"},
        {"check periods", set("CheckPeriods", "0.5"), set("CheckPeriods", ""), "check periods"},
        {"common multiplier", [&] { page.findChild<QCheckBox*>("CommonMultiplier")->setChecked(true); },
         [&] { page.findChild<QCheckBox*>("CommonMultiplier")->setChecked(false); }, "rule"},
        {"PGA rule", pick("Rule", 2), pick("Rule", 0), "rule"},
        {"upper limit", set("LimitHigh", "3"), set("LimitHigh", "4.0"), "factor limits"},
        {"no number", set("Damping", "x"), set("Damping", "0.05"), "damping ratio"},
        {"two at once",
         [&] { field("Tb")->setText("2"); field("Damping")->setText("0.1"); },
         [&] { field("Tb")->setText("3"); field("Damping")->setText("0.05"); },
         "damping ratio, Tb"},
        {"records added", [&] { page.addPaths({extra}); }, nullptr, "records"},
        {"same value written anew", set("Damping", " 0.050"), nullptr, ""},
        {"same grid written anew", set("Grid", "log:0.020:4.0:80"), nullptr, ""},
        {"a code not chosen", set("SDS", "2"), nullptr, ""},
        {"record units", pick("Units", 2), nullptr, ""},
        {"a tick", [&] { page.table()->item(1, 3)->setCheckState(Qt::Unchecked); }, nullptr, ""},
        {"a removal", [&] { page.table()->selectRow(3); page.removeSelectedRows(); }, nullptr, ""},
    };
    page.addPaths(paths);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.computeSuite();
        ASSERT_TRUE(reports.empty()) << reports.front();
        ASSERT_FALSE(page.resultIsStale());
        ASSERT_TRUE(canSave());
        const QString words = page.words();
        const int pixels = meanPixels();
        ASSERT_GT(pixels, 0);

        c.change();
        if (c.changed.isEmpty()) {
            EXPECT_FALSE(page.resultIsStale());
            EXPECT_TRUE(canSave());
            EXPECT_GT(meanPixels(), 0);
            EXPECT_FALSE(page.words().startsWith(QStringLiteral("Not current")));
            continue;
        }
        EXPECT_TRUE(page.resultIsStale());
        EXPECT_FALSE(canSave());
        EXPECT_EQ(page.words(), QStringLiteral("Not current (%1 changed since Compute): %2")
                                    .arg(c.changed, words));
        EXPECT_EQ(meanPixels(), 0);  // greyed
        if (page.model().computed()) EXPECT_FALSE(tickEnabled(0));
        QTemporaryDir out;
        page.setAskFolder([&] { return out.path(); });
        page.saveSuite();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "The suite shown is not current (" + c.changed.toStdString() +
                                  " changed since it was computed): compute it again before "
                                  "saving it");
        EXPECT_TRUE(entries(out.path()).isEmpty());
        reports.clear();
        page.setAskFolder([this] { return dir.path(); });

        if (c.undo) {
            c.undo();
            EXPECT_FALSE(page.resultIsStale());
            EXPECT_TRUE(canSave());
            EXPECT_EQ(page.words(), words);
            EXPECT_EQ(meanPixels(), pixels);
            EXPECT_TRUE(tickEnabled(0));
        }
    }
    EXPECT_EQ(page.table()->rowCount(), 3);  // the extra record added, then removed
}

// The factor limits: shown as 0.25–4, read in the locale's format into the suite's settings, a
// record outside them left out of K's choice, and limits that are not 0 < low ≤ high refused.
TEST_F(SuitePageTest, FactorLimitsAreFieldsOfThePage) {
    EXPECT_EQ(field("LimitLow")->text(), QStringLiteral("0.25"));
    EXPECT_EQ(field("LimitHigh")->text(), QStringLiteral("4"));
    page.addPaths(paths);
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(page.model().settings().limits.low, 0.25);
    EXPECT_EQ(page.model().settings().limits.high, 4);

    // The limits just around the second record's factor leave it alone inside them: K = 1
    // selects it whatever its error.
    const double f1 = page.model().suite().fits[1].factor;
    field("LimitLow")->setText(QString::number(f1 * 0.999, 'g', 17));
    field("LimitHigh")->setText(QString::number(f1 * 1.001, 'g', 17));
    field("K")->setText(QStringLiteral("1"));
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(tick(0), Qt::Unchecked);
    EXPECT_EQ(tick(1), Qt::Checked);
    EXPECT_EQ(tick(2), Qt::Unchecked);

    for (const auto& [low, high] : {std::pair("2", "1"), std::pair("0", "4"), std::pair("x", "4")}) {
        field("LimitLow")->setText(low);
        field("LimitHigh")->setText(high);
        page.computeSuite();
    }
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "Factor limits: 2–1 are not limits 0 < low ≤ high");
    EXPECT_EQ(reports[1], "Factor limits: 0–4 are not limits 0 < low ≤ high");
    EXPECT_EQ(reports[2], "Factor limits: 'x' is not a valid floating point value");

    SuitePage german{[](const QString&, const std::function<void(RunControl&)>& work) {
                         RunControl control;
                         work(control);
                     },
                     commands, ","};
    EXPECT_EQ(german.findChild<QLineEdit*>("LimitLow")->text(), QStringLiteral("0,25"));
    german.findChild<QLineEdit*>("LimitHigh")->setText(QStringLiteral("3,5"));
    german.addPaths(paths);
    german.computeSuite();
    ASSERT_EQ(reports.size(), 3u) << reports.back();
    EXPECT_EQ(german.model().settings().limits.high, 3.5);
}

// Match: the ticked records matched to the page's target over Ta–Tb and shown as the suite, a
// Cancel that leaves the page as it was, a tick that goes back to the scaled suite, and Save
// with the matched records.
TEST_F(SuitePageTest, MatchShowsTheMatchedRecordsAndSavesThem) {
    QPushButton* match = page.findChild<QPushButton*>("MatchSuite");
    ASSERT_TRUE(match);
    EXPECT_FALSE(match->isEnabled());
    page.setMatchOptions({2, 0});
    page.addPaths(paths);
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(match->isEnabled());
    page.table()->item(2, 3)->setCheckState(Qt::Unchecked);
    const QString scaled = page.words();

    whileComputing = [] { throw Cancelled(); };  // the user's Cancel
    page.matchSuite();
    whileComputing = nullptr;
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(page.match());
    EXPECT_EQ(page.words(), scaled);

    page.matchSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    ASSERT_TRUE(page.match());
    EXPECT_EQ(page.match()->records, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(page.match()->job.request.range.ta, 0.2);
    EXPECT_EQ(page.match()->job.request.range.tb, 3);
    EXPECT_TRUE(page.words().startsWith(
        QStringLiteral("2 records matched to the target over 0.2–3 s (largest misfit max ")))
        << page.words().toStdString();
    const SpectrumPlot& plot = page.chartPlot();
    ASSERT_EQ(plot.series.size(), 4u);  // target, mean, the two matched records
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(plot.series[2 + k].y, page.match()->suite->psas()[k]);
    EXPECT_EQ(plot.shade, std::pair(0.2, 3.0));

    page.saveSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    for (const char* name : {"rec0.txt.matched.AT2", "rec1.txt.matched.AT2", "rec0.txt.match.csv",
                             "rec1.txt.match.csv", "rec0-scaled.AT2", "suite.csv"})
        EXPECT_TRUE(QDir(dir.path()).exists(name)) << name;
    EXPECT_FALSE(QDir(dir.path()).exists("rec2.txt.matched.AT2"));
    EXPECT_EQ(contents(dir.filePath("rec1.txt.matched.AT2")),
              app::matched_at2(page.match()->job, page.match()->outcomes[1], 0));

    // A change of what Compute reads: stale, Match disabled and refused.
    field("Tb")->setText(QStringLiteral("2.5"));
    EXPECT_FALSE(match->isEnabled());
    page.matchSuite();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "The suite shown is not current (Tb changed since it was computed): "
                          "compute it again before matching it");
    reports.clear();
    field("Tb")->setText(QStringLiteral("3"));
    EXPECT_TRUE(page.match());

    // A tick goes back to the scaled suite of the new selection.
    page.table()->item(2, 3)->setCheckState(Qt::Checked);
    EXPECT_FALSE(page.match());
    EXPECT_TRUE(page.words().startsWith(QStringLiteral("3 of 3 records, least squares")));
}

// Pairs: added as one, or paired from the files' names as they are added (a vertical component
// left out with a note); one row naming both components; the code's check in words with its
// mark, red where the suite fails and green where it passes.
TEST_F(SuitePageTest, PairsAndTheCodesCheckInWords) {
    const QString a = dir.filePath(QStringLiteral("st_000.txt"));
    const QString b = dir.filePath(QStringLiteral("st_090.txt"));
    const QString up = dir.filePath(QStringLiteral("st_UP.txt"));
    write_columns(a, sine_record_g(0.6, 0.3));
    write_columns(b, sine_record_g(0.9, 0.2));
    write_columns(up, sine_record_g(0.2, 0.1));
    page.addPaths({a, b, up, paths[0]});
    ASSERT_TRUE(reports.empty()) << reports.front();
    ASSERT_EQ(page.table()->rowCount(), 2);
    EXPECT_EQ(page.table()->item(0, 0)->text(), QStringLiteral("st_000.txt + st_090.txt"));
    EXPECT_EQ(page.table()->item(1, 0)->text(), QStringLiteral("rec0.txt"));
    EXPECT_EQ(page.savedLine(), QStringLiteral("pairs made: st_000.txt+st_090.txt; left out as "
                                               "vertical: st_UP.txt"));
    page.addPairPaths({paths[1], paths[2]});
    ASSERT_EQ(page.table()->rowCount(), 3);
    EXPECT_EQ(page.table()->item(2, 0)->text(), QStringLiteral("rec1.txt + rec2.txt"));
    page.addPairPaths({paths[1]});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "A pair is two files, its two horizontal components; 1 were chosen");
    reports.clear();

    // ASCE 7-16 with three motions: fewer than the 11 of §16.2.2, so it fails.
    choice("Code")->setCurrentIndex(1);
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    const QLabel* checks = page.findChild<QLabel*>("SuiteChecks");
    ASSERT_TRUE(checks);
    EXPECT_TRUE(page.checksLine().startsWith(QStringLiteral("● ASCE 7-16 §16.2: fail")))
        << page.checksLine().toStdString();
    EXPECT_TRUE(checks->text().contains(QStringLiteral("color:#c8161d")));
    EXPECT_TRUE(checks->toolTip().contains(QStringLiteral("ASCE 7-16 §16.2.2: fail")));

    // EN 1998-1 with the least common multiplier that passes: three sets and the mean brought to
    // the bound, so it passes.
    choice("Code")->setCurrentIndex(2);
    page.findChild<QCheckBox*>("CommonMultiplier")->setChecked(true);
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(page.checksLine().startsWith(QStringLiteral("● EN 1998-1 §3.2.3.1.2(4): pass")))
        << page.checksLine().toStdString();
    EXPECT_TRUE(checks->text().contains(QStringLiteral("color:#1a8f1a")));
    // Stale: the mark greyed.
    field("Damping")->setText(QStringLiteral("0.07"));
    EXPECT_FALSE(checks->text().contains(QStringLiteral("color:#1a8f1a")));
}

// Saving into a folder that holds a suite asks first; no is nothing written.
TEST_F(SuitePageTest, SavingOverASuiteAsks) {
    page.addPaths(paths);
    page.computeSuite();
    page.saveSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(overwriteAsked, 0);
    const QByteArray first = contents(dir.filePath("suite.csv"));
    page.table()->item(0, 3)->setCheckState(Qt::Unchecked);
    overwrite = false;
    page.saveSuite();
    EXPECT_EQ(overwriteAsked, 1);
    EXPECT_EQ(contents(dir.filePath("suite.csv")), first);
    EXPECT_TRUE(QDir(dir.path()).exists("rec0-scaled.AT2"));
    overwrite = true;
    page.saveSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(overwriteAsked, 2);
    EXPECT_NE(contents(dir.filePath("suite.csv")), first);
    EXPECT_FALSE(QDir(dir.path()).exists("rec0-scaled.AT2"));  // the record deselected
}

// The case that was saved wrong: a suite computed for ASCE 7, the target switched to EN 1998-1.
TEST_F(SuitePageTest, ASuiteComputedForOneCodeIsNeverSavedForAnother) {
    page.addPaths(paths);
    choice("Code")->setCurrentIndex(1);
    page.computeSuite();
    choice("Code")->setCurrentIndex(2);
    EXPECT_TRUE(page.resultIsStale());
    page.saveSuite();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("suite.csv"))));
    page.computeSuite();
    page.saveSuite();
    ASSERT_EQ(reports.size(), 1u) << reports.back();
    const QList<QByteArray> lines = contents(dir.filePath(QStringLiteral("rec0-scaled.AT2"))).split('\n');
    EXPECT_TRUE(lines[1].contains("to EN 1998-1 Type 1, ground B, ag 0.25 g")) << lines[1].toStdString();
}

// a/q.AT2, b/q.AT2 and q.txt all selected: three scaled files, each its own record's, rows that
// tell the records apart, and one line that says which records were saved under another name.
TEST_F(SuitePageTest, RecordsThatShareANameAreAllSaved) {
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    const QStringList files = {dir.filePath(QStringLiteral("a/q.AT2")),
                               dir.filePath(QStringLiteral("b/q.AT2")),
                               dir.filePath(QStringLiteral("q.txt"))};
    const double tps[] = {0.3, 0.8, 1.5}, amps[] = {0.2, 0.35, 0.1};
    for (int i = 0; i < 3; ++i) write_columns(files[i], sine_record_g(tps[i], amps[i]));
    QTemporaryDir out;
    page.setAskFolder([&] { return out.path(); });
    page.addPaths(files);
    EXPECT_EQ(page.table()->item(0, 0)->text(), QStringLiteral("a/q.AT2"));
    EXPECT_EQ(page.table()->item(1, 0)->text(), QStringLiteral("b/q.AT2"));
    EXPECT_EQ(page.table()->item(2, 0)->text(), QStringLiteral("q.txt"));
    page.computeSuite();
    page.saveSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();

    EXPECT_EQ(entries(out.path()), (QStringList{"q-2-scaled.AT2", "q-3-scaled.AT2",
                                                "q-scaled.AT2", "suite-mean.csv", "suite.csv"}));
    const char* saved[] = {"q-scaled.AT2", "q-2-scaled.AT2", "q-3-scaled.AT2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(saved[i]);
        const GroundRecord back = read_ground_record(QDir(out.path()).filePath(saved[i]), {});
        const std::vector<double> g = sine_record_g(tps[i], amps[i]);
        const double f = page.model().suite().fits[std::size_t(i)].factor;
        ASSERT_EQ(back.samples.size(), g.size());
        for (std::size_t j = 0; j < g.size(); j += 97)
            EXPECT_NEAR(back.samples[j], f * g[j] * kStandardGravity,
                        1e-7 * std::abs(f * g[j] * kStandardGravity) + 1e-300);
    }
    QList<QByteArray> rows = contents(QDir(out.path()).filePath("suite.csv")).split('\n');
    rows.removeIf([](const QByteArray& l) { return l.startsWith('#'); });  // what the suite is
    ASSERT_GE(rows.size(), 4);
    EXPECT_TRUE(rows[1].startsWith("a/q.AT2,"));
    EXPECT_TRUE(rows[2].startsWith("b/q.AT2,"));
    EXPECT_TRUE(rows[3].startsWith("q.txt,"));
    EXPECT_EQ(page.savedLine(),
              QStringLiteral("Saved 5 files in %1. Saved under a numbered name, as an earlier "
                             "record has its name: b/q.AT2 → q-2-scaled.AT2, q.txt → "
                             "q-3-scaled.AT2.")
                  .arg(QDir(out.path()).dirName()));
}

// A file of the set that is one of the suite's inputs (by name, through a link, or a second name
// of it) is refused before anything is written, naming the file; the inputs stay as they were.
TEST_F(SuitePageTest, SavingNeverReplacesAnInput) {
    const QString folder = dir.path();
    const auto path = [&](const char* name) { return QDir(folder).filePath(name); };
    write_columns(path("r.txt"), sine_record_g(0.4, 0.2));
    write_columns(path("r-scaled.AT2"), sine_record_g(0.9, 0.3));  // an input of that name
    write_columns(path("suite.csv"), sine_record_g(1.2, 0.1));     // a record named suite.csv
    QFile target(path("suite-mean.csv"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("period_s,Sa_g\n0.01,0.4\n10,0.4\n");
    target.close();

    struct Case {
        const char* name;
        QStringList records;
        bool targetFile;
        const char* replaced;  // the file of the set refused
        std::string what;
    } const cases[] = {
        {"a record named as a scaled record", {path("r.txt"), path("r-scaled.AT2")}, false,
         "r-scaled.AT2", "the suite's record \"r-scaled.AT2\""},
        {"a record named suite.csv", {path("r.txt"), path("suite.csv")}, false, "suite.csv",
         "the suite's record \"suite.csv\""},
        {"the target file", {path("r.txt")}, true, "suite-mean.csv", "the suite's target file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SuitePage fresh([](const QString&, const std::function<void(RunControl&)>& work) {
            RunControl control;
            work(control);
        }, commands, ".");
        fresh.setAskFolder([&] { return folder; });
        // A record named suite.csv makes the folder one that holds a suite: saved over it.
        fresh.setAskOverwrite([](const QString&) { return true; });
        if (c.targetFile) {
            fresh.findChild<QComboBox*>("Code")->setCurrentIndex(3);
            fresh.findChild<QLineEdit*>("TargetFile")->setText(path("suite-mean.csv"));
        }
        fresh.addPaths(c.records);
        fresh.computeSuite();
        ASSERT_TRUE(reports.empty()) << reports.front();
        const QStringList before = entries(folder);
        std::vector<QByteArray> held;
        for (const QString& f : before) held.push_back(contents(QDir(folder).filePath(f)));
        fresh.saveSuite();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "Cannot create file \"" + path(c.replaced).toStdString() +
                                  "\". It is " + c.what +
                                  ", which saving would replace; nothing was saved");
        EXPECT_EQ(entries(folder), before);
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(contents(QDir(folder).filePath(before[int(i)])), held[i]) << i;
        reports.clear();
    }

    // Into another folder, where the scaled record's name leads to an input: a symbolic link,
    // then a second (hard) link.
    QTemporaryDir out;
    page.setAskFolder([&] { return out.path(); });
    page.addPaths({path("r.txt")});
    page.computeSuite();
    const QString scaled = QDir(out.path()).filePath("r-scaled.AT2");
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic);
        QFile::remove(scaled);
        ASSERT_EQ(symbolic ? ::symlink(QFile::encodeName(path("r.txt")).constData(),
                                       QFile::encodeName(scaled).constData())
                           : ::link(QFile::encodeName(path("r.txt")).constData(),
                                    QFile::encodeName(scaled).constData()),
                  0);
        const QByteArray input = contents(path("r.txt"));
        page.saveSuite();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "Cannot create file \"" + scaled.toStdString() +
                                  "\". It is the suite's record \"r.txt\", which saving would "
                                  "replace; nothing was saved");
        EXPECT_EQ(contents(path("r.txt")), input);
        EXPECT_EQ(entries(out.path()), QStringList{"r-scaled.AT2"});
        reports.clear();
    }
}

// A disk that fills while the set is written (here: no file may grow past 8000 bytes, so the
// tables are written and the first scaled record is not): the message names that file and the
// system's reason, and the folder is as it was, an earlier suite in it included, with no
// temporary left behind.
TEST_F(SuitePageTest, ASaveThatCannotBeWrittenWholeLeavesTheFolderAsItWas) {
    page.addPaths(paths);
    page.computeSuite();
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        QTemporaryDir out;
        page.setAskFolder([&] { return out.path(); });
        if (earlier) {
            page.saveSuite();  // a whole suite saved before, which the failed save keeps
            ASSERT_TRUE(reports.empty()) << reports.front();
            field("Tb")->setText("2");
            page.computeSuite();
        }
        const QStringList before = entries(out.path());
        std::vector<QByteArray> held;
        for (const QString& f : before) held.push_back(contents(QDir(out.path()).filePath(f)));

        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        small.rlim_cur = 8000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        page.saveSuite();
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);

        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "Cannot write file \"" +
                                  QDir(out.path()).filePath("rec0-scaled.AT2").toStdString() +
                                  "\". File too large; nothing was saved");
        EXPECT_EQ(entries(out.path()), before);
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(contents(QDir(out.path()).filePath(before[int(i)])), held[i]) << i;
        reports.clear();
    }
}

// A record dropped on the page while a command computes is refused with the message of any
// command under way, not read inside it nor lost when it ends; dropped afterwards, it is added.
TEST_F(SuitePageTest, ADropWhileComputingIsRefused) {
    page.addPaths({paths[0], paths[1]});
    whileComputing = [&] { drop({paths[2]}); };
    page.computeSuite();
    whileComputing = nullptr;
    QApplication::processEvents();  // the refusal shows once the drop has ended
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], msg::kCommandRunning);
    EXPECT_TRUE(page.model().computed());
    EXPECT_EQ(page.table()->rowCount(), 2);

    drop({paths[2]});
    QApplication::processEvents();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(page.table()->rowCount(), 3);
    EXPECT_TRUE(page.resultIsStale());  // a record added since
}

}  // namespace
}  // namespace vannoque
