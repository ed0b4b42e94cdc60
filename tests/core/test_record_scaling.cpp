#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "record_scaling.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;
using V = std::vector<double>;

TEST(LeastSquaresScale, ARecordThatIsTheTargetOver2Point5IsScaledBy2Point5) {
    const std::vector<double> periods = {0, 0.1, 0.2, 0.5, 1, 2, 4};
    const std::vector<double> psa = {0.3, 0.45, 0.8, 0.7, 0.33, 0.12, 0.031};
    std::vector<double> target;
    for (const double p : psa) target.push_back(2.5 * p);
    const ScaleFit fit = least_squares_scale(periods, psa, target, {0.1, 4});
    EXPECT_NEAR(fit.factor, 2.5, 1e-15 * 2.5);
    // Each log difference is ln 2.5 to within an ulp or two of the logs.
    EXPECT_LT(fit.mse_ln, 1e-30);
}

TEST(LeastSquaresScale, FactorAndErrorByHand) {
    // Over 0.2–0.4 s the log differences are 2 and 0: ln f = 1, f = e, and the error
    // ((2 − 1)² + (0 − 1)²)/2 = 1. The grid's 0.1 and 0.8 s lie outside and count for nothing.
    const double e2 = std::exp(2.0);
    const std::vector<double> periods = {0.1, 0.2, 0.4, 0.8};
    const std::vector<double> psa = {1, 1, 1, 1};
    const std::vector<double> target = {50, e2, 1, 0.001};
    const ScaleFit fit = least_squares_scale(periods, psa, target, {0.2, 0.4});
    EXPECT_NEAR(fit.factor, std::numbers::e, 1e-15 * std::numbers::e);
    EXPECT_NEAR(fit.mse_ln, 1.0, 1e-15);
}

TEST(PeriodsInRange, EndsCountWithinTheGridsRoundOff) {
    // 0.1 + 0.2 is 0.30000000000000004: still inside a range written as ending at 0.3.
    const std::vector<double> periods = {0, 0.1, 0.2, 0.1 + 0.2, 0.4};
    EXPECT_EQ(periods_in_range(periods, {0.2, 0.3}), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(periods_in_range(periods, {0.1, 10}), (std::vector<std::size_t>{1, 2, 3, 4}));
    struct Case {
        PeriodRange range;
        const char* message;
    } const cases[] = {
        {{0.25, 0.28}, "the period range 0.25–0.28 s holds no period of the grid"},
        {{0.5, 3}, "the period range 0.5–3 s holds no period of the grid"},
        {{0, 0.3}, "the period range 0–0.3 s is not 0 < Ta ≤ Tb"},
        {{0.3, 0.2}, "the period range 0.3–0.2 s is not 0 < Ta ≤ Tb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrown_message([&] { periods_in_range(periods, c.range); }), c.message);
    }
}

TEST(LeastSquaresScale, Refusals) {
    const std::vector<double> periods = {0, 0.1, 0.2};
    const std::vector<double> target = {0.4, 1, 1};
    // The ground's row holds PSA 0 for a silent record, but outside the range it is not used.
    EXPECT_NO_THROW(least_squares_scale(periods, V{0.0, 1, 1}, target, {0.1, 0.2}));
    EXPECT_EQ(thrown_message([&] {
                  least_squares_scale(periods, V{0.1, 1, 0}, target, {0.1, 0.2});
              }),
              "PSA is 0 g at T = 0.2 s; a spectrum must be above 0 to be scaled in log");
    EXPECT_EQ(thrown_message([&] {
                  least_squares_scale(periods, V{0.1, 1, 1}, V{0.4, -1, 1}, {0.1, 0.2});
              }),
              "the target is -1 g at T = 0.1 s; a spectrum must be above 0 to be scaled in log");
    EXPECT_EQ(thrown_message([&] {
                  least_squares_scale(periods, V{1, 1}, target, {0.1, 0.2});
              }),
              "the spectra to compare hold 2 and 3 values for 3 periods");
}

TEST(ScaleAtPeriod, OnTheGridAndBetween) {
    const std::vector<double> periods = {0, 0.1, 0.4};
    const std::vector<double> psa = {0.5, 1, 4};
    const std::vector<double> target = {0.8, 2, 2};
    // At 0.4 s: f = 2/4. Error over 0.1–0.4 s: log differences ln 2 − ln 0.5 = 2 ln 2 and 0 →
    // ((2 ln 2)² + 0)/2 = 2 (ln 2)².
    const double ln2 = std::numbers::ln2;
    ScaleFit fit = scale_at_period(periods, psa, target, 0.4, {0.1, 0.4});
    EXPECT_NEAR(fit.factor, 0.5, 1e-16);
    EXPECT_NEAR(fit.mse_ln, 2 * ln2 * ln2, 1e-15);
    // At 0.2 s, halfway in log between 0.1 and 0.4: PSA √(1 × 4) = 2, target 2, f = 1; the
    // log differences ln 2 and −ln 2 give the error (ln 2)².
    fit = scale_at_period(periods, psa, target, 0.2, {0.1, 0.4});
    EXPECT_NEAR(fit.factor, 1.0, 1e-15);
    EXPECT_NEAR(fit.mse_ln, ln2 * ln2, 1e-15);
    EXPECT_EQ(thrown_message([&] {
                  scale_at_period(periods, psa, target, 0.05, {0.1, 0.4});
              }),
              "T = 0.05 s is outside the grid's periods 0.1–0.4 s");
    EXPECT_EQ(thrown_message([&] {
                  scale_at_period(periods, psa, target, 0.5, {0.1, 0.4});
              }),
              "T = 0.5 s is outside the grid's periods 0.1–0.4 s");
    EXPECT_EQ(thrown_message([&] {
                  scale_at_period(periods, V{0.5, 1, 0}, target, 0.2, {0.1, 0.4});
              }),
              "the spectrum is 0 g at T = 0.4 s; a spectrum must be above 0 to be scaled in log");
}

TEST(Suite, MeanRatioAndSmallestRatioByHand) {
    // Records {1, 2, 1} × 2 and {3, 2, 3} × 1: mean {(2 + 3)/2, (4 + 2)/2, (2 + 3)/2}
    // = {2.5, 3, 2.5}; against the target {2, 4, 2}: ratios {1.25, 0.75, 1.25}.
    const std::vector<double> periods = {0.1, 0.2, 0.4};
    const std::vector<std::vector<double>> psas = {{1, 2, 1}, {3, 2, 3}};
    const std::vector<double> factors = {2, 1};
    const std::vector<double> target = {2, 4, 2};
    const SuiteMean suite = suite_mean(periods, psas, factors, target);
    EXPECT_EQ(suite.mean, (std::vector<double>{2.5, 3, 2.5}));
    EXPECT_EQ(suite.ratio, (std::vector<double>{1.25, 0.75, 1.25}));

    const RatioAt least = smallest_ratio(periods, suite.ratio, {0.1, 0.4});
    EXPECT_EQ(least.period, 0.2);
    EXPECT_EQ(least.ratio, 0.75);
    EXPECT_EQ(smallest_ratio(periods, suite.ratio, {0.3, 0.4}).ratio, 1.25);
    // On the grid, the ratio itself; halfway in log between 0.1 and 0.2 (T = √0.02), the mean
    // √(2.5 × 3) over the target √(2 × 4): √(7.5/8).
    EXPECT_EQ(ratio_at(periods, suite.mean, target, 0.2), 0.75);
    EXPECT_NEAR(ratio_at(periods, suite.mean, target, std::sqrt(0.02)), std::sqrt(7.5 / 8), 1e-15);

    EXPECT_EQ(thrown_message([&] { suite_mean(periods, {}, {}, target); }),
              "a suite needs at least one record");
    EXPECT_EQ(thrown_message([&] {
                  suite_mean(periods, psas, factors, V{2, 0, 2});
              }),
              "the target is 0 g at T = 0.2 s; a ratio to it needs it above 0");
}

TEST(Selection, TheKSmallestErrorsWithinTheLimits) {
    const std::vector<ScaleFit> fits = {
        {0.2, 0.01},   // 0: below 0.25
        {1.0, 0.05},   // 1
        {5.0, 0.001},  // 2: above 4
        {4.0, 0.04},   // 3: on the upper limit
        {0.25, 0.06},  // 4: on the lower limit
        {2.0, 0.05},   // 5: the same error as 1, which comes first
    };
    struct Case {
        std::size_t k;
        ScaleLimits limits;
        std::vector<std::size_t> want;
    } const cases[] = {
        {1, {}, {3}},        {2, {}, {1, 3}},        {3, {}, {1, 3, 5}}, {4, {}, {1, 3, 4, 5}},
        {1, {0.1, 10}, {2}}, {2, {0.1, 10}, {0, 2}}, {1, {1, 1}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(select_records(fits, c.k, c.limits), c.want);
    }
    EXPECT_EQ(thrown_message([&] { select_records(fits, 5); }),
              "5 records were asked for, but only 4 of the 6 have a scale factor within 0.25–4");
    EXPECT_EQ(thrown_message([&] { select_records(fits, 0); }),
              "a suite needs at least one record; 0 were asked for");
    EXPECT_EQ(thrown_message([&] {
                  select_records(fits, 1, {2, 1});
              }),
              "the scale limits 2:1 are not 0 < low ≤ high");
    EXPECT_EQ(thrown_message([&] {
                  select_records(fits, 1, {0, 4});
              }),
              "the scale limits 0:4 are not 0 < low ≤ high");
}

// A flat target of 1 g and four records: A flat at 0.5 (f = 2, no error), B rising through it
// (log differences ln 10, 0, −ln 10: f = 1, error 2 (ln 10)²/3), C flat at 2 (f = 0.5, no error)
// and D flat at 0.01 (f = 100, beyond the default limits).
class SuiteOfFour : public ::testing::Test {
  protected:
    const std::vector<double> periods = {0, 0.1, 0.2, 0.4};
    const std::vector<double> target = {1, 1, 1, 1};
    const std::vector<std::vector<double>> psas = {
        {0.5, 0.5, 0.5, 0.5}, {0.3, 0.1, 1, 10}, {2, 2, 2, 2}, {0.01, 0.01, 0.01, 0.01}};
    const double ln10 = std::numbers::ln10;
};

TEST_F(SuiteOfFour, LeastSquaresAndSelection) {
    const Suite suite = make_suite(periods, psas, target, {PeriodRange{0.1, 0.4}, 2, {}});
    const double factors[] = {2, 1, 0.5, 100}, errors[] = {0, 2 * ln10 * ln10 / 3, 0, 0};
    ASSERT_EQ(suite.fits.size(), 4u);
    ASSERT_EQ(suite.mean.ratio.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(suite.fits[i].factor, factors[i], 1e-13 * factors[i]);
        EXPECT_NEAR(suite.fits[i].mse_ln, errors[i], 1e-14);
    }
    EXPECT_EQ(suite.selected, (std::vector<bool>{true, false, true, false}));
    // A × 2 and C × 0.5 are the target itself at every period, the ground's row included.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(suite.mean.ratio[i], 1.0, 1e-15);
    EXPECT_EQ(suite.range.ta, 0.1);
    EXPECT_EQ(suite.range.tb, 0.4);
}

TEST_F(SuiteOfFour, MatchAtAPeriodAndUnscaled) {
    // At 0.2 s: the factors 2, 1, 0.5, 100; errors over the grid's periods above 0 (0.1–0.4 s).
    Suite suite = make_suite(periods, psas, target, {MatchAt{0.2}, std::nullopt, {}});
    ASSERT_EQ(suite.fits.size(), 4u);
    EXPECT_NEAR(suite.fits[1].factor, 1.0, 1e-15);
    EXPECT_NEAR(suite.fits[1].mse_ln, 2 * ln10 * ln10 / 3, 1e-14);
    EXPECT_NEAR(suite.fits[3].factor, 100, 1e-12);
    EXPECT_EQ(suite.selected, (std::vector<bool>(4, true)));
    EXPECT_EQ(suite.range.ta, 0.1);
    EXPECT_EQ(suite.range.tb, 0.4);
    // Mean of 0.5·2, {0.1, 1, 10}, 2·0.5, 0.01·100 at 0.1 s: (1 + 0.1 + 1 + 1)/4 = 0.775, the
    // smallest ratio over 0.1–0.4 s.
    EXPECT_EQ(suite.smallest.period, 0.1);
    EXPECT_NEAR(suite.smallest.ratio, 0.775, 1e-15);

    // No rule: every factor 1, the error that of the record as it is (A: (ln 2)²).
    suite = make_suite(periods, psas, target, {std::nullopt, std::nullopt, {}});
    ASSERT_EQ(suite.fits.size(), 4u);
    EXPECT_EQ(suite.fits[0].factor, 1.0);
    EXPECT_NEAR(suite.fits[0].mse_ln, std::numbers::ln2 * std::numbers::ln2, 1e-15);

    EXPECT_EQ(thrown_message([&] {
                  make_suite(periods, psas, target, {PeriodRange{0.1, 0.4}, 4, {}});
              }),
              "4 records were asked for, but only 3 of the 4 have a scale factor within 0.25–4");
    EXPECT_EQ(
        thrown_message([&] { make_suite(V{0}, std::vector<std::vector<double>>{{1}}, V{1}, {}); }),
        "the grid holds no period above 0 to compare the spectra at");
}

}  // namespace
}  // namespace vannoque
