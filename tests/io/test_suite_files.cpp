/*
 * Checks the three CSV texts written for a suite: one row per record with damping, scale factor,
 * misfit and a 1/0 selection flag, one row per period comparing mean with target, and the bare
 * target, all numbers in six-decimal scientific notation.
 */
#include <gtest/gtest.h>

#include "suite_files.h"

namespace vannoque {
namespace {

TEST(SuiteFiles, OneRowPerRecordAndPerPeriod) {
    Suite suite;
    suite.fits = {{2.5, 0}, {0.125, 1.5e-3}};
    suite.selected = {true, false};
    suite.mean = {{0.25, 1}, {1.25, 0.5}};
    // The second name holds a comma and quotes, so its row wraps it in quotes and doubles each
    // inner quote.
    const std::vector<std::string> names = {"a.AT2", "quake, 1999 \"N\".csv"};
    EXPECT_EQ(suite_csv(names, 0.05, suite),
              "record,damping,scale_factor,mse_ln,selected\n"
              "a.AT2,5.000000e-02,2.500000e+00,0.000000e+00,1\n"
              "\"quake, 1999 \"\"N\"\".csv\",5.000000e-02,1.250000e-01,1.500000e-03,0\n");
    const std::vector<double> periods = {0, 0.1}, target = {0.2, 2};
    // The ratio column is mean over target: 0.25 / 0.2 = 1.25 and 1 / 2 = 0.5.
    EXPECT_EQ(suite_mean_csv(periods, target, suite),
              "period_s,target_PSA_g,mean_PSA_g,ratio\n"
              "0.000000e+00,2.000000e-01,2.500000e-01,1.250000e+00\n"
              "1.000000e-01,2.000000e+00,1.000000e+00,5.000000e-01\n");
    EXPECT_EQ(target_csv(periods, target),
              "period_s,PSA_g\n"
              "0.000000e+00,2.000000e-01\n"
              "1.000000e-01,2.000000e+00\n");
}

}  // namespace
}  // namespace vannoque
