// The suite page's Match on a fake form: the selected records matched to the suite's target over
// its range, their spectra and mean worked again here from the matched samples, a Cancel or a
// refusal that leaves the match as it was, and the save that writes the matched records with the
// suite, all or none.
#include <QDir>
#include <QFile>
#include <cmath>

#include "design_spectrum.h"
#include "fake_form.h"
#include "pipeline.h"
#include "suite_match.h"
#include "target_file.h"

namespace vannoque::testing {
namespace {

constexpr double kDt = 0.01;
constexpr const char* kTarget = "asce7:sds=1,sd1=0.6,tl=8";

// A decaying sine of period tp and peak amp (g), 8 s: a record with a clear peak.
QByteArray sine_columns_g(double tp, double amp) {
    QByteArray text = "time acc\n";
    for (int i = 0; i < 800; ++i) {
        const double t = i * kDt;
        text += QByteArray::number(t, 'g', 10) + ' ' +
                QByteArray::number(amp * std::exp(-0.3 * t) * std::sin(2 * M_PI * t / tp), 'g', 17) +
                '\n';
    }
    return text;
}

class SuiteMatchTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        const double tps[] = {0.3, 0.8, 1.5};
        for (int i = 0; i < 3; ++i)
            paths << writeFile(QStringLiteral("rec%1.txt").arg(i), sine_columns_g(tps[i], 0.2 + 0.1 * i));
        RecordOptions options;
        options.units = Units::G;
        model.addRecords(paths, options);
        settings.target = load_target(kTarget);
        settings.periods = parse_period_grid("log:0.05:4:40");
        settings.check = PeriodRange{0.2, 3};
        settings.rule = PeriodRange{0.2, 3};
        model.compute(settings);
        options_.iterations = 3;
    }

    // The Match command as the page runs it, through the form's computation.
    QString match(std::optional<SuiteMatch>& into, const std::string& target = kTarget) {
        return run([&](Form& f, Workspace&) {
            match_suite_command([&f](const QString& unit, const std::function<void(RunControl&)>& work) {
                f.compute(unit, work);
            }, model, target, options_, into);
        });
    }

    // PSA (g) of samples (mm/s²) at the suite's grid, by the engine alone.
    std::vector<double> psa(const std::vector<double>& samples) const {
        SpectrumRequest request;
        request.periods = settings.periods;
        request.dampings = {0.05};
        std::vector<double> out;
        for (const SpectrumRow& row : response_spectrum(samples, kDt, request)) out.push_back(row.psa);
        return out;
    }

    QStringList paths;
    SuiteModel model;
    SuiteSettings settings;
    SuiteMatchOptions options_;
};

TEST_F(SuiteMatchTest, SelectedRecordsMatchedAndTheirMeanWorkedAgain) {
    model.setSelected(1, false);
    std::optional<SuiteMatch> m;
    ASSERT_EQ(match(m), QString());
    ASSERT_TRUE(m);
    EXPECT_EQ(form->units, QStringList{"Period"});
    EXPECT_EQ(m->records, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(m->job.request.range.ta, 0.2);
    EXPECT_EQ(m->job.request.range.tb, 3);
    EXPECT_EQ(m->job.request.iterations, 3);

    // Each matched record's spectrum at the grid, and their mean over the target, from the
    // matched samples by the engine, the target by its formula (ASCE 7-16 §11.4.6).
    const std::vector<double>& periods = settings.periods;
    std::vector<double> mean(periods.size(), 0);
    for (std::size_t k = 0; k < 2; ++k) {
        const MatchResult& r = m->outcomes[k].result;
        // The matching brought the record nearer the target than its scaled seed.
        EXPECT_LT(r.history[std::size_t(r.chosen)].rms, r.history[0].rms) << k;
        const std::vector<double> own = psa(r.components[0].samples);
        for (std::size_t j = 0; j < periods.size(); ++j) {
            EXPECT_NEAR(m->suite->psas()[k][j], own[j], 1e-12 * own[j]) << k << " " << j;
            mean[j] += own[j] / 2;
        }
    }
    double least = INFINITY, at = 0;
    for (std::size_t j = 0; j < periods.size(); ++j) {
        const double T = periods[j];
        const double sa = T < 0.12 ? 0.4 + 0.6 * T / 0.12 : (T <= 0.6 ? 1.0 : 0.6 / T);
        if (T >= 0.2 && T <= 3 && mean[j] / sa < least) {
            least = mean[j] / sa;
            at = T;
        }
    }
    const QString words = matched_words(*m);
    EXPECT_TRUE(words.startsWith(QStringLiteral("2 records matched to the target over 0.2–3 s "
                                                "(largest misfit max ")))
        << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("2 of 2 records, not scaled; mean ≥ %1 × target over "
                                              "0.2–3 s (lowest at %2 s)")
                                   .arg(QString::number(least, 'f', 3),
                                        QString::fromStdString(short_number(at)))))
        << words.toStdString();
    const SpectrumPlot plot = matched_plot(*m);
    EXPECT_EQ(plot.shade, std::pair(0.2, 3.0));
    EXPECT_EQ(plot.shade_label, QStringLiteral("matching range 0.2–3 s"));
    ASSERT_EQ(plot.series.size(), 4u);  // the target, the mean, two records
    EXPECT_EQ(plot.series[2].label, QStringLiteral("rec0.txt"));
    EXPECT_EQ(plot.series[3].label, QStringLiteral("rec2.txt"));
    EXPECT_EQ(matched_words(*m, ","), QString(words).replace(u'.', u','));
}

TEST_F(SuiteMatchTest, CancelAndRefusalsLeaveTheMatchAsItWas) {
    std::optional<SuiteMatch> m;
    for (const auto cancel : {FakeForm::Cancel::PartWay, FakeForm::Cancel::AtTheEnd}) {
        form->cancel = cancel;
        EXPECT_EQ(match(m), QString());
        EXPECT_FALSE(m);
    }
    EXPECT_TRUE(form->stoppedWhileRunning);
    form->cancel = FakeForm::Cancel::Never;
    ASSERT_EQ(match(m), QString());
    ASSERT_TRUE(m);
    const std::vector<double> matched = m->outcomes[0].result.components[0].samples;

    // A range beyond the records' 8 s, then no record selected, then no suite.
    settings.check = PeriodRange{0.2, 9};
    model.compute(settings);
    EXPECT_EQ(match(m), QStringLiteral("rec0.txt: The matching range 0.2–9 s ends beyond the "
                                       "record's duration 7.99 s."));
    for (int i = 0; i < 3; ++i) model.setSelected(std::size_t(i), false);
    EXPECT_EQ(match(m), QStringLiteral("no record of the suite is selected."));
    SuiteModel none;
    model = none;
    EXPECT_EQ(match(m), QStringLiteral("compute the suite before matching it."));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->outcomes[0].result.components[0].samples, matched);
}

TEST_F(SuiteMatchTest, SavedWithTheSuiteAllOrNone) {
    std::optional<SuiteMatch> m;
    ASSERT_EQ(match(m), QString());
    QDir out(path("out"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));

    const SuiteModel::Saved saved = save_suite(model, &*m, out.path());
    QStringList names;
    for (const QString& f : saved.files) names << QFileInfo(f).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"rec0-scaled.AT2", "rec0.txt.match.csv", "rec0.txt.matched.AT2",
                                  "rec1-scaled.AT2", "rec1.txt.match.csv", "rec1.txt.matched.AT2",
                                  "rec2-scaled.AT2", "rec2.txt.match.csv", "rec2.txt.matched.AT2",
                                  "suite-mean.csv", "suite.csv"}));
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), names);
    for (std::size_t k = 0; k < 3; ++k) {
        const QString name = QStringLiteral("rec%1.txt").arg(k);
        EXPECT_EQ(readFile(out.filePath(name + ".matched.AT2")), app::matched_at2(m->job, m->outcomes[k], 0));
        EXPECT_EQ(readFile(out.filePath(name + ".match.csv")), app::match_csv(m->outcomes[k].result));
    }

    // The suite's own save refuses (a scaled record would replace an input of the suite): the
    // matched files it had written are taken back, the one that was there before as it was.
    const QString input = writeFile("rec0-scaled.AT2", sine_columns_g(0.5, 0.1));
    RecordOptions options;
    options.units = Units::G;
    model.addRecords({input}, options);
    model.compute(settings);
    model.setSelected(3, false);
    ASSERT_EQ(match(m), QString());
    writeFile("rec1.txt.matched.AT2", "the user's own");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    const QString refused = run([&](Form&, Workspace&) { save_suite(model, &*m, dir.path()); });
    EXPECT_TRUE(refused.startsWith("Cannot create file \"" + path("rec0-scaled.AT2") + "\". It is "
                                   "the suite's record"))
        << refused.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);
    EXPECT_EQ(readFile(path("rec1.txt.matched.AT2")), QByteArray("the user's own"));

    // A matched file that cannot be written (a folder in its place): nothing at all is written.
    QDir again(path("again"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("again/rec2.txt.match.csv"));
    const QString failed = run([&](Form&, Workspace&) { save_suite(model, &*m, again.path()); });
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_EQ(again.entryList(QDir::Files), QStringList());
}

// A pair matched together to RotD100, the matched suite checked as matched motions: ASCE 7-16
// §16.2.3.2 asks 110 % of the target where scaled motions need 90 % (§16.2.3.1).
TEST_F(SuiteMatchTest, APairIsMatchedTogetherAndCheckedAtTheMatchedBound) {
    const QString a = writeFile("pair_000.txt", sine_columns_g(0.6, 0.3));
    const QString b = writeFile("pair_090.txt", sine_columns_g(0.9, 0.2));
    RecordOptions options;
    options.units = Units::G;
    model = SuiteModel();
    model.addPair(a, b, options);
    settings.checks = app::SuiteChecks{std::nullopt, {1.0}, false};
    model.compute(settings);
    std::optional<SuiteMatch> m;
    ASSERT_EQ(match(m), QString());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->job.request.percentile, 100);  // RotD100, the ASCE 7 pair spectrum
    ASSERT_EQ(m->outcomes.size(), 1u);
    EXPECT_EQ(m->outcomes[0].names, (std::vector<std::string>{"pair_000.txt", "pair_090.txt"}));
    ASSERT_EQ(m->outcomes[0].result.components.size(), 2u);
    // Each component's spectrum in the matched suite is the engine's of its matched samples.
    const auto& member = m->suite->members()[0];
    const std::vector<double> own2 = psa(m->outcomes[0].result.components[1].samples);
    for (std::size_t j = 0; j < own2.size(); ++j)
        EXPECT_NEAR(member.psa2[j], own2[j], 1e-12 * own2[j]) << j;
    EXPECT_EQ(m->suite->fits()[0].factor, 1);

    const auto bound = [](const std::vector<std::string>& items) {
        for (const std::string& item : items)
            if (item.rfind("ASCE 7-16 §16.2.3", 0) == 0 && item.find("bound ") != std::string::npos)
                return item.substr(item.rfind("bound ") + 6);
        return std::string("none");
    };
    EXPECT_EQ(bound(model.recordSuite().check_item_words()), "0.900");
    EXPECT_EQ(bound(m->suite->check_item_words()), "1.100");

    QDir out(path("out"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    save_suite(model, &*m, out.path());
    for (const char* name : {"pair_000.txt.matched.AT2", "pair_090.txt.matched.AT2",
                             "pair_000.txt+pair_090.txt.match.csv"})
        EXPECT_TRUE(out.exists(name)) << name;
    EXPECT_EQ(readFile(out.filePath("pair_090.txt.matched.AT2")),
              app::matched_at2(m->job, m->outcomes[0], 1));
}

}  // namespace
}  // namespace vannoque::testing
