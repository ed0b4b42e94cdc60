// The suite model's wiring beyond the core's maths: the codes' defaults (pair spectrum, PGA from
// GB 50011 Table 5.1.2-2), the checks in words at their thresholds, the members outside the
// factor limits, and the comment lines the tables begin with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "errors.h"
#include "result_files.h"
#include "suite.h"
#include "test_support.h"

namespace vannoque::app {
namespace {

using V = std::vector<double>;

// The grid, with the ground's T = 0.
const V kPeriods = {0, 0.1, 0.2, 0.5, 1, 2};

// Prints as "EN 1998-1 Type 1, ground B, ag 0.25 g" in the tables' first comment line, as the file
// test below expects.
const Ec8Spectrum kEc8{1, 'B', 0.25};                                     // ag·S = 0.25 × 1.2
const Asce7Spectrum kAsce7{1.0, 0.6, 8};
const Gb50011Spectrum kGb{0.16, 0.35, GbIntensity::I8, GbLevel::Frequent};  // Table 5.1.4-1/2

// Only the target and the grid are set; damping, rule, K and checks keep their defaults, and the
// file test's header shows the default damping 0.05.
SuiteSettings settings_for(DesignSpectrum target) {
    SuiteSettings s;
    s.target = std::move(target);
    s.periods = kPeriods;
    return s;
}

V times(const V& v, double c) {
    V out = v;
    for (double& x : out) x *= c;
    return out;
}

// n members, each c times the target; pairs carry both components and their RotD100 so.
RecordSuite suite_of(const SuiteSettings& s, std::size_t n, double c, bool pairs) {
    // Members are exact multiples of the target on the same grid, so every ratio of mean to target
    // equals c. Each check then turns only on c and on the number of members.
    const V target = design_sa(s.target, s.periods, s.damping);
    std::vector<SuiteMember> members;
    for (std::size_t i = 0; i < n; ++i) {
        SuiteMember m;
        m.name = "r" + std::to_string(i + 1);
        m.psa = times(target, c);
        m.pga1 = target[0];  // PGA at ag·S: only the spectral comparison decides
        // A pair copies its first component into the second and into RotD100, so any pair spectrum
        // sees c times the target.
        if (pairs) {
            m.psa2 = m.psa;
            m.rotd100 = m.psa;
            m.pga2 = m.pga1;
        }
        members.push_back(std::move(m));
    }
    return RecordSuite(s, target, std::move(members));
}

TEST(SuiteDefaults, PairSpectrumAndPgaByTheTargetsCode) {
    // ASCE 7 targets default to RotD100 for pairs and EN 1998-1 targets to GM; a pair spectrum
    // given overrides the default.
    EXPECT_EQ(pair_spectrum_for(settings_for(kAsce7)), PairSpectrum::RotD100);
    EXPECT_EQ(pair_spectrum_for(settings_for(kEc8)), PairSpectrum::GM);
    SuiteSettings given = settings_for(kAsce7);
    given.pair_spectrum = PairSpectrum::SRSS;
    EXPECT_EQ(pair_spectrum_for(given), PairSpectrum::SRSS);

    // GB 50011-2010 Table 5.1.2-2, intensity 8 (0.20 g), frequent: 70 cm/s² = 700 mm/s², in g
    // of 9806.65 mm/s²; the default for pairs, not for records.
    const SuiteSettings gb = settings_for(kGb);
    // For a GB 50011 target, member_rule for pairs yields a PgaTo from the table. For single
    // records it yields nothing unless a pga rule is set.
    const auto rule = member_rule(gb, true);
    ASSERT_TRUE(rule && std::holds_alternative<PgaTo>(*rule));
    EXPECT_NEAR(std::get<PgaTo>(*rule).pga, 700 / 9806.65, 1e-12);
    EXPECT_FALSE(member_rule(gb, false).has_value());
    // Rare, intensity 7 (0.15 g): 310 cm/s².
    SuiteSettings rare = settings_for(Gb50011Spectrum{0.72, 0.4, GbIntensity::I7_15g, GbLevel::Rare});
    // An explicit PgaRule{}, that is pga=code, applies the table to single records too: 3100 mm/s²
    // over 9806.65.
    rare.pga = PgaRule{};
    EXPECT_NEAR(std::get<PgaTo>(*member_rule(rare, false)).pga, 3100 / 9806.65, 1e-12);

    // pga=code with a target that has no such table throws, and the message names pga=code.
    SuiteSettings no_table = settings_for(kEc8);
    no_table.pga = PgaRule{};
    EXPECT_NE(testing::thrown_message([&] { member_rule(no_table, false); }).find("pga=code"),
              std::string::npos);
    // A PGA rule together with a period rule is refused.
    SuiteSettings both = settings_for(kGb);
    both.pga = PgaRule{0.2};
    both.rule = PeriodRange{0.1, 1};
    EXPECT_THROW(member_rule(both, false), AppError);
}

// Each code's check, in words, on either side of its threshold.
TEST(SuiteChecks, WordsAtEachThreshold) {
    // Each case gives a target, n members at c times it, whether they are pairs, and the expected
    // sentence.
    struct Case {
        const char* what;
        DesignSpectrum target;
        std::size_t n;
        double c;
        bool pairs;
        std::string words;
    } const cases[] = {
        {"EN 1998-1, 90 % passed", kEc8, 3, 0.901, false,
         "EN 1998-1 §3.2.3.1.2(4): pass; worst ratio 0.901 at 0.1 s"},
        {"EN 1998-1, 90 % missed", kEc8, 3, 0.899, false,
         "EN 1998-1 §3.2.3.1.2(4): fail; worst ratio 0.899 at 0.1 s; EN 1998-1 §3.2.3.1.2(4)c "
         "fails"},
        {"EN 1998-1, 2 records", kEc8, 2, 1, false,
         "EN 1998-1 §3.2.3.1.2(4): fail; worst ratio 1.000 at 0.1 s; EN 1998-1 §3.2.3.1.2(4)a "
         "fails"},
        {"ASCE 7-16, 11 pairs at 90.1 %", kAsce7, 11, 0.901, true,
         "ASCE 7-16 §16.2: pass; worst ratio 0.901 at 0.1 s"},
        {"ASCE 7-16, 11 pairs at 89.9 %", kAsce7, 11, 0.899, true,
         "ASCE 7-16 §16.2: fail; worst ratio 0.899 at 0.1 s; ASCE 7-16 §16.2.3.1 fails"},
        {"ASCE 7-16, 10 pairs", kAsce7, 10, 1, true,
         "ASCE 7-16 §16.2: fail; worst ratio 1.000 at 0.1 s; ASCE 7-16 §16.2.2 fails"},
    };
    // The 90 % cases sit 0.001 either side of the threshold; the 2-record and 10-pair cases fail
    // on the count alone although c is 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SuiteSettings s = settings_for(c.target);
        // Every grid period in the checked range has the ratio c, and the first of them, 0.1 s, is
        // the one reported as the worst.
        s.checks = SuiteChecks{std::nullopt, {0.5}, false};  // T1 0.5 s: 0.1–1 s
        const RecordSuite suite = suite_of(s, c.n, c.c, c.pairs);
        EXPECT_EQ(suite.check_words(), c.words);
        // code_check must be present whatever the verdict.
        ASSERT_TRUE(suite.code_check().has_value());
    }
}

TEST(SuiteChecks, Gb50011WithinTwentyPercentAndTheBaseShearsLeftToTheModel) {
    // 0.81 and 0.79 straddle the 80 % bound; both verdicts also carry the sentence on base shears.
    for (const auto& [c, verdict] : {std::pair{0.81, "pass"}, {0.79, "fail"}}) {
        SCOPED_TRACE(c);
        SuiteSettings s = settings_for(kGb);
        s.checks = SuiteChecks{std::nullopt, {0.5}, false};
        const std::string words = suite_of(s, 7, c, false).check_words();
        EXPECT_EQ(words.rfind(std::string("GB 50011-2010 §5.1.2: ") + verdict, 0), 0u) << words;
        EXPECT_NE(words.find("the base shears are left to the structural model"), std::string::npos)
            << words;
    }
}

TEST(SuiteChecks, TheSeparatorGivenAndNoCodeForATable) {
    SuiteSettings s = settings_for(kEc8);
    s.checks = SuiteChecks{std::nullopt, {0.5}, false};
    // The given separator replaces the decimal point in the words' numbers, so 0.899 becomes
    // 0,899.
    const std::string words = suite_of(s, 3, 0.899, false).check_words(",");
    EXPECT_EQ(words.rfind("EN 1998-1 §3.2.3.1.2(4): fail; worst ratio 0,899 at 0,1 s;", 0), 0u)
        << words;
    // A tabulated target carries no code, and check_request refuses its checks with a message
    // saying so.
    SuiteSettings table = settings_for(TabulatedSpectrum("t.txt", {{0.1, 1, 1}, {2, 1, 2}}));
    // The grid is set to periods the table covers.
    table.periods = {0.1, 1, 2};
    table.checks = SuiteChecks{std::nullopt, {0.5}, false};
    EXPECT_NE(testing::thrown_message([&] { check_request(table); }).find("names no code"),
              std::string::npos);
}

TEST(SuiteLimits, EachMemberOutsideNamedWithItsFactorAndReason) {
    SuiteSettings s = settings_for(kEc8);
    s.rule = PeriodRange{0.1, 1};
    // K of 1 makes selection run, so the default limits bound the candidates.
    s.k = 1;
    const V target = design_sa(s.target, s.periods, s.damping);
    // Factors 1, 5 (the target over 0.2 of it) and 0.2.
    const RecordSuite suite(s, target,
                            {{"a.AT2", target}, {"b.AT2", times(target, 0.2)},
                             {"c.AT2", times(target, 5)}});
    // a, at factor 1, lies inside the default limits 0.25–4 and goes unmentioned; b and c are each
    // named in member order.
    EXPECT_EQ(suite.limit_words(),
              (std::vector<std::string>{
                  "b.AT2: factor 5 lies outside the limits 0.25–4, so it was not selected",
                  "c.AT2: factor 0.2 lies outside the limits 0.25–4, so it was not selected"}));
}

TEST(SuiteFiles, CommentLinesThenTheColumns) {
    SuiteSettings s = settings_for(kEc8);
    s.rule = PeriodRange{0.1, 1};
    const V target = design_sa(s.target, s.periods, s.damping);
    const RecordSuite records(s, target, {{"a.AT2", times(target, 0.5)}});
    // tables returns suite.csv then suite-mean.csv, each starting with the same six comment lines.
    const std::vector<FileBytes> files = records.tables(QStringLiteral("out"));
    ASSERT_EQ(files.size(), 2u);
    // With no limits set, the default 0.25–4 is written; with no checks, "none".
    const QByteArray head =
        "# target: EN 1998-1 Type 1, ground B, ag 0.25 g, damping 0.05\n"
        "# rule: least squares over 0.1–1 s\n"
        "# range: 0.1–1 s\n"
        "# limits: 0.25–4; outside: none\n"
        "# checks: none\n"
        "# g = 9806.65 mm/s²\n";
    EXPECT_EQ(files[0].bytes.left(head.size()), head);
    EXPECT_TRUE(files[0].bytes.mid(head.size()).startsWith("record,damping,scale_factor,mse_ln,selected\n"));
    EXPECT_EQ(files[1].bytes.left(head.size()), head);
    EXPECT_TRUE(files[1].bytes.mid(head.size()).startsWith("period_s,target_PSA_g,mean_PSA_g,ratio\n"));

    // A pair: a row per component, with the pair, the component, the rule and the reason.
    SuiteSettings p = settings_for(kEc8);
    p.rule = PeriodRange{0.1, 1};
    SuiteMember pair{"h1.AT2+h2.AT2", times(target, 0.5)};
    pair.psa2 = times(target, 2);  // GM: the target itself, factor 1
    pair.components = {"h1.AT2", "h2.AT2"};
    const RecordSuite pairs(p, target, {pair});
    // The second argument lists the scaled files written; the header line shows only the file
    // name.
    const QByteArray csv = pairs.tables(QStringLiteral("out"), {QStringLiteral("out/h1-scaled.AT2")})[0].bytes;
    EXPECT_NE(csv.indexOf("# rule: least squares over 0.1–1 s on the pairs' GM\n"), -1) << csv.data();
    EXPECT_NE(csv.indexOf("# scaled: h1-scaled.AT2\n"), -1);
    EXPECT_NE(csv.indexOf("record,damping,scale_factor,mse_ln,selected,pair,component,factor_rule,"
                          "reason\n"
                          "h1.AT2,5.000000e-02,1.000000e+00,"),
              -1)
        << csv.data();
    // The selected pair's row ends with the pair's name, component number 2, the rule and an empty
    // reason.
    EXPECT_NE(csv.indexOf(",1,h1.AT2+h2.AT2,2,least squares over 0.1–1 s on the pairs' GM,\n"), -1)
        << csv.data();
}

}  // namespace
}  // namespace vannoque::app

namespace vannoque::app {
namespace {

// The page's model with a pair and a record from files: one member named "A+B", the save of its
// four scaled files; a second save refused unless forced, and the forced one removing the scaled
// file of the record no longer selected.
TEST(SuiteModelSave, APairAndARecordSavedAgainOnlyWhenForced) {
    // Each record is 400 samples of a decaying sine at 0.01 s, written as AT2 in g. Distinct w
    // values keep the records apart.
    QTemporaryDir dir;
    const auto write = [&](const QString& name, double w) {
        std::vector<double> acc;
        for (int i = 0; i < 400; ++i) acc.push_back(1000 * std::sin(w * i * 0.01) * std::exp(-i * 0.005));
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(at2_bytes(acc, 0.01, name.toStdString(), kStandardGravity));
        return dir.filePath(name);
    };
    // The files are passed in mixed order, yet the pair's name puts A_000 first.
    const QString h1 = write("A_000.AT2", 12), h2 = write("A_090.AT2", 9), r = write("R.AT2", 15);
    const QString up = write("A_UP.AT2", 7);
    SuiteModel model;
    // Paired by their names' marks; the vertical component left out, said in the line.
    EXPECT_EQ(model.addPaired({h2, r, up, h1}, {}),
              "pairs made: A_000.AT2+A_090.AT2; left out as vertical: A_UP.AT2");
    // The pair and R remain as two members, the pair first.
    ASSERT_EQ(model.records().size(), 2u);
    EXPECT_EQ(model.records()[0].name, "A_000.AT2+A_090.AT2");
    SuiteSettings s = settings_for(kEc8);
    s.periods = {0.1, 0.2, 0.5, 1};
    s.rule = PeriodRange{0.1, 1};
    model.compute(s);
    // The pair's two components take equal factors.
    EXPECT_EQ(model.recordSuite().fits()[0].factor, model.recordSuite().fits()[0].factor2);

    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // A first save into the empty folder needs no force. It writes both tables and one scaled AT2
    // per selected component, each name ending in -scaled.
    const SuiteModel::Saved saved = model.save(out);
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"A_000-scaled.AT2", "A_090-scaled.AT2", "R-scaled.AT2", "suite-mean.csv",
                           "suite.csv"}));
    // earlier_scaled_files finds the three scaled records just written.
    EXPECT_EQ(earlier_scaled_files(out).size(), 3);

    // With R deselected, saving again without force is refused, and R-scaled.AT2 stays in place.
    model.setSelected(1, false);
    const std::string refused = testing::thrown_message([&] { model.save(out); });
    EXPECT_NE(refused.find("already holds a suite (suite.csv); saving again would replace it"),
              std::string::npos)
        << refused;
    EXPECT_TRUE(QFile::exists(QDir(out).filePath("R-scaled.AT2")));
    // The forced save rewrites the tables and removes R-scaled.AT2. The listing includes hidden
    // files, so no leftover of any kind is allowed.
    model.save(out, true);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"A_000-scaled.AT2", "A_090-scaled.AT2", "suite-mean.csv", "suite.csv"}));
}

}  // namespace
}  // namespace vannoque::app
