// Suites whose members are records or pairs: the pair spectra a pair's one factor is fitted on,
// PGA scaling (GB 50011-2010 Table 5.1.2-2 and the 1 : 0.85 : 0.65 of §5.1.2), selection.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design_spectrum.h"
#include "record_scaling.h"
#include "rotd.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;
using V = std::vector<double>;

// One motion, a step of a0 = 0.25 g held for 1 s, recorded by two components at 30° to it:
// a1 = a0·cos 30°, a2 = a0·sin 30°. Undamped, the step drives x = −a0/ω²·(1 − cos ωt), whose
// peak 2a0/ω² comes at t = T/2, a sample time for every period here (dt = 0.01 s): the motion's
// PSA is ω²·2a0/ω²/g = 0.5 g at every period, its components' 0.5·cos 30° and 0.5·sin 30°.
// Turned by θ, the pair's response is x·cos(θ − 30°): RotD100 is the motion's own 0.5 g (at
// θ = 30°), and the median of |cos(θ − 30°)| over θ = 0 … 179° is cos 45°, so RotD50 = 0.5/√2 g.
class TurnedStep : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.01;
    const V periods = {0.1, 0.2, 0.4};
    const double c30 = std::sqrt(3.0) / 2, s30 = 0.5;
    MemberSpectra pair;
    void SetUp() override {
        const double a0 = 0.25 * kStandardGravity;
        const V a1(101, a0 * c30), a2(101, a0 * s30);
        const std::vector<RotdRow> rows = rotd_spectrum(a1, a2, kDt, periods, 0.0);
        for (const RotdRow& r : rows) {
            pair.rotd100.push_back(r.rotd100);
            pair.rotd50.push_back(r.rotd50);
        }
        pair.psa1.assign(3, 0.5 * c30);
        pair.psa2.assign(3, 0.5 * s30);
    }
};

TEST_F(TurnedStep, RotDOfThePairIsTheMotionsOwnByHand) {
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(periods[j]);
        EXPECT_NEAR(pair.rotd100[j], 0.5, 1e-12);
        EXPECT_NEAR(pair.rotd50[j], 0.5 * std::numbers::sqrt2 / 2, 1e-12);
    }
    // SRSS √((0.5 cos 30°)² + (0.5 sin 30°)²) = 0.5; GM √(0.5 cos 30° · 0.5 sin 30°).
    const V srss = pair_spectrum(pair, PairSpectrum::SRSS), gm = pair_spectrum(pair, PairSpectrum::GM);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(srss[j], 0.5, 1e-16);
        EXPECT_NEAR(gm[j], 0.5 * std::sqrt(c30 * s30), 1e-16);
    }
}

TEST_F(TurnedStep, OneFactorPerPairOnEachPairSpectrum) {
    // Target {1, 0.8, 0.5} g; least squares over 0.1–0.4 s on a flat spectrum S: ln f =
    // mean(ln target) − ln S, f = 0.4^(1/3)/S. The error is the spread of ln target about its
    // mean, whatever S.
    const V target = {1.0, 0.8, 0.5};
    const double G = std::cbrt(0.4);
    const double m = (std::log(0.8) + std::log(0.5)) / 3;
    const double spread = (m * m + std::pow(std::log(0.8) - m, 2) + std::pow(std::log(0.5) - m, 2)) / 3;
    struct Case {
        PairSpectrum kind;
        double first, second;
    } const cases[] = {
        {PairSpectrum::RotD100, G / 0.5, G / 0.5},
        {PairSpectrum::RotD50, G / (0.5 / std::numbers::sqrt2), G / (0.5 / std::numbers::sqrt2)},
        {PairSpectrum::SRSS, G / 0.5, G / 0.5},
        {PairSpectrum::GM, G / (0.5 * std::sqrt(c30 * s30)), G / (0.5 * std::sqrt(c30 * s30))},
        {PairSpectrum::EachComponent, G / (0.5 * c30), G / (0.5 * s30)},
    };
    const std::vector<MemberSpectra> members = {pair};
    for (const Case& c : cases) {
        SCOPED_TRACE(pair_spectrum_name(c.kind));
        const MemberSuite suite =
            make_member_suite(periods, members, target, {PeriodRange{0.1, 0.4}, c.kind, {}, {}});
        ASSERT_EQ(suite.fits.size(), 1u);
        EXPECT_NEAR(suite.fits[0].factor, c.first, 1e-11 * c.first);
        EXPECT_NEAR(suite.fits[0].factor2, c.second, 1e-11 * c.second);
        EXPECT_NEAR(suite.fits[0].mse_ln, spread, 1e-12);
        EXPECT_FALSE(suite.fits[0].vertical_factor);
    }
    // GM's least-squares factor is the geometric mean of the components' own.
    EXPECT_NEAR(G / (0.5 * std::sqrt(c30 * s30)),
                std::sqrt(G / (0.5 * c30) * G / (0.5 * s30)), 1e-15);

    // Match at 0.2 s on RotD100: f = 0.8/0.5; the mean is f·RotD100 = 0.8 g at every period.
    const MemberSuite at =
        make_member_suite(periods, members, target, {MatchAt{0.2}, PairSpectrum::RotD100, {}, {}});
    EXPECT_NEAR(at.fits[0].factor, 1.6, 1e-11);
    EXPECT_NEAR(at.mean.mean[2], 0.8, 1e-11);
    EXPECT_NEAR(at.mean.ratio[2], 1.6, 1e-11);
    EXPECT_EQ(at.smallest.period, 0.1);
    EXPECT_NEAR(at.smallest.ratio, 0.8, 1e-11);
}

TEST_F(TurnedStep, EachComponentCountsOnceInTheMean) {
    // A record flat at 1 g beside the pair, nothing scaled: the mean of 1, 0.5 cos 30° and
    // 0.5 sin 30° with each component of the pair on its own.
    MemberSpectra record;
    record.psa1 = {1, 1, 1};
    const std::vector<MemberSpectra> members = {record, pair};
    const MemberSuite suite = make_member_suite(periods, members, V{1, 1, 1},
                                                {std::nullopt, PairSpectrum::EachComponent, {}, {}});
    EXPECT_NEAR(suite.mean.mean[0], (1 + 0.5 * c30 + 0.5 * s30) / 3, 1e-15);
    // On RotD100 the pair adds its one spectrum: (1 + 0.5)/2.
    const MemberSuite one = make_member_suite(periods, members, V{1, 1, 1},
                                              {std::nullopt, PairSpectrum::RotD100, {}, {}});
    EXPECT_NEAR(one.mean.mean[0], 0.75, 1e-12);
}

TEST(PairSpectrum, Refusals) {
    MemberSpectra record;
    record.psa1 = {1, 1};
    EXPECT_EQ(thrown_message([&] { pair_spectrum(record, PairSpectrum::SRSS); }),
              "a single record has no SRSS pair spectrum");
    MemberSpectra pair = record;
    pair.psa2 = {1, 1};
    EXPECT_EQ(thrown_message([&] { pair_spectrum(pair, PairSpectrum::RotD100); }),
              "the pair's RotD100 spectrum was not computed");
    EXPECT_EQ(thrown_message([&] { pair_spectrum(pair, PairSpectrum::EachComponent); }),
              "each component of a pair is scaled on its own; there is no one pair spectrum");
    const std::vector<MemberSpectra> members = {pair};
    EXPECT_EQ(thrown_message([&] {
                  make_member_suite(V{0.1, 0.2}, members, V{1, 1},
                                    {PeriodRange{0.1, 0.2}, PairSpectrum::RotD50, {}, {}});
              }),
              "the pair's RotD50 spectrum was not computed");
}

// GB 50011-2010 Table 5.1.2-2, cm/s², by intensity and level.
TEST(PgaScaling, EveryValueOfTable512_2) {
    struct Case {
        GbIntensity intensity;
        double frequent, fortification, rare;
    } const cases[] = {
        {GbIntensity::I6, 18, 50, 125},      {GbIntensity::I7, 35, 100, 220},
        {GbIntensity::I7_15g, 55, 150, 310}, {GbIntensity::I8, 70, 200, 400},
        {GbIntensity::I8_30g, 110, 300, 510}, {GbIntensity::I9, 140, 400, 620},
    };
    // A record peaking at 0.2 g, a pair's second component at 0.1 g and a vertical at 0.05 g:
    // scaled to v cm/s² = v/980.665 g, the factors are (v/980.665)/0.2, 0.85·(v/980.665)/0.1
    // and 0.65·(v/980.665)/0.05.
    MemberSpectra record, triple;
    record.psa1 = {0.5, 0.5};
    record.pga1 = 0.2;
    triple = record;
    triple.psa2 = {0.3, 0.3};
    triple.pga2 = 0.1;
    triple.vertical_pga = 0.05;
    const std::vector<MemberSpectra> members = {record, triple};
    for (const Case& c : cases)
        for (const auto& [level, value] : {std::pair{GbLevel::Frequent, c.frequent},
                                           std::pair{GbLevel::Fortification, c.fortification},
                                           std::pair{GbLevel::Rare, c.rare}}) {
            SCOPED_TRACE(std::to_string(int(c.intensity)) + "/" + std::to_string(int(level)));
            const double cm = gb50011_time_history_pga_cm_s2(c.intensity, level);
            EXPECT_EQ(cm, value);
            const double g = cm * 10 / kStandardGravity;
            const MemberSuite suite =
                make_member_suite(V{0.1, 0.2}, members, V{1, 1}, {PgaTo{g}, {}, {}, {}});
            const double v = value / 980.665;
            EXPECT_NEAR(suite.fits[0].factor, v / 0.2, 1e-14 * v / 0.2);
            EXPECT_NEAR(suite.fits[0].factor2, v / 0.2, 1e-14 * v / 0.2);  // a record: one factor
            EXPECT_NEAR(suite.fits[1].factor, v / 0.2, 1e-14 * v / 0.2);
            EXPECT_NEAR(suite.fits[1].factor2, 0.85 * v / 0.1, 1e-14 * v / 0.1);
            ASSERT_TRUE(suite.fits[1].vertical_factor);
            EXPECT_NEAR(*suite.fits[1].vertical_factor, 0.65 * v / 0.05, 1e-14 * v / 0.05);
            // The mean is that of the first components: 0.5·v/0.2 over a target of 1 g.
            EXPECT_NEAR(suite.mean.mean[0], 0.5 * v / 0.2, 1e-14);
        }
}

TEST(PgaScaling, ThePeakFromTheGridsGroundRowAndRefusals) {
    // No peak given: the grid's T = 0 value, 0.4 g here, is the record's peak.
    MemberSpectra record;
    record.psa1 = {0.4, 1.0, 0.8};
    std::vector<MemberSpectra> members = {record};
    MemberSuite suite = make_member_suite(V{0, 0.1, 0.2}, members, V{0.5, 1, 1}, {PgaTo{0.2}, {}, {}, {}});
    EXPECT_EQ(suite.fits[0].factor, 0.5);
    // The error: ln 1 − ln 0.5 − ln 1 = ln 2 at 0.1 s, ln 1 − ln 0.5 − ln 0.8 at 0.2 s.
    const double e1 = std::log(2.0), e2 = std::log(2 / 0.8);
    EXPECT_NEAR(suite.fits[0].mse_ln, (e1 * e1 + e2 * e2) / 2, 1e-15);
    // A vertical without the PGA rule takes the first component's factor.
    members[0].vertical_pga = 0.1;
    suite = make_member_suite(V{0, 0.1, 0.2}, members, V{0.5, 1, 1}, {MatchAt{0.1}, {}, {}, {}});
    EXPECT_EQ(suite.fits[0].factor, 1.0);
    EXPECT_EQ(suite.fits[0].vertical_factor, 1.0);

    members[0].psa1 = {1.0, 0.8};
    EXPECT_EQ(thrown_message([&] {
                  make_member_suite(V{0.1, 0.2}, members, V{1, 1}, {PgaTo{0.2}, {}, {}, {}});
              }),
              "the record has no peak ground acceleration, and the grid holds no T = 0 to take it "
              "from");
    members[0].pga1 = 0.0;
    EXPECT_EQ(thrown_message([&] {
                  make_member_suite(V{0.1, 0.2}, members, V{1, 1}, {PgaTo{0.2}, {}, {}, {}});
              }),
              "the record's peak ground acceleration is 0; PGA scaling needs a peak above 0");
    EXPECT_EQ(thrown_message([] { pga_scale(0.2, -1); }),
              "the PGA to scale to is -1; it must be above 0");
}

TEST(MemberSelection, EveryFactorOfAPairWithinTheLimits) {
    // Target 1 g flat. A: a record at 0.5 g (f = 2, no error). B: a pair at 0.5 and 0.1 g, each
    // component on its own: f = 2 and 10, the second beyond 4. C: a record at 1, 2 g rising
    // (f = 1/√2, error (ln √2)²).
    MemberSpectra a, b, c;
    a.psa1 = {0.5, 0.5};
    b.psa1 = {0.5, 0.5};
    b.psa2 = {0.1, 0.1};
    c.psa1 = {1, 2};
    const std::vector<MemberSpectra> members = {a, b, c};
    MemberSuiteRequest request{PeriodRange{0.1, 0.2}, PairSpectrum::EachComponent, 2, {}};
    const MemberSuite suite = make_member_suite(V{0.1, 0.2}, members, V{1, 1}, request);
    EXPECT_EQ(suite.selected, (std::vector<bool>{true, false, true}));
    EXPECT_NEAR(suite.fits[2].factor, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(suite.fits[2].mse_ln, std::pow(std::log(std::sqrt(2.0)), 2), 1e-15);
    request.select = 3;
    EXPECT_EQ(thrown_message([&] { make_member_suite(V{0.1, 0.2}, members, V{1, 1}, request); }),
              "3 records were asked for, but only 2 of the 3 have every scale factor within "
              "0.25–4");
    // A common multiplier scales every factor of a fit.
    const MemberFit scaled = scaled_by({2, 3, 4.0, 0.5}, 1.5);
    EXPECT_EQ(scaled.factor, 3);
    EXPECT_EQ(scaled.factor2, 4.5);
    EXPECT_EQ(scaled.vertical_factor, 6);
    EXPECT_EQ(scaled.mse_ln, 0.5);
}

}  // namespace
}  // namespace vannoque
