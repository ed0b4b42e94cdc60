// The CSV form of the batch program's spectrum rows. The rows themselves are the pipeline's,
// tested against closed forms of the linear oscillator in tests/core.
#include <gtest/gtest.h>

#include "quantities.h"

namespace vannoque::spectra {
namespace {

TEST(Csv, SevenDigitsThePointAndEmptyFields) {
    const std::vector<SpectrumRow> rows{{0.05, 0.1, 2.5, 12.25, 0.5, 157.07963, 1e-300},
                                        {0.05, 1, 1234567.89, {}, {}, {}, -0.0}};
    EXPECT_EQ(csv_rows("a.AT2", rows),
              "a.AT2,5.000000e-02,1.000000e-01,2.500000e+00,1.225000e+01,5.000000e-01,"
              "1.570796e+02,1.000000e-300\n"
              "a.AT2,5.000000e-02,1.000000e+00,1.234568e+06,,,,-0.000000e+00\n");
    EXPECT_EQ(csv_rows("a,\"b\".txt", {rows[1]}).left(14), "\"a,\"\"b\"\".txt\",");
}

}  // namespace
}  // namespace vannoque::spectra
