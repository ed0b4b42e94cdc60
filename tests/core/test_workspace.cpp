#include <gtest/gtest.h>

#include "record_fixture.h"
#include "solvers.h"
#include "test_support.h"
#include "workspace.h"

namespace vannoque {
namespace {

using testing::thrown_message;
using testing::workspace_with;

TEST(ResizeRule, KeepsOldElementsAndZeroesNewOnes) {
    std::vector<double> a{1, 2, 3};
    resize_array(a, 5);
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 0, 0}));
    resize_array(a, 2);
    EXPECT_EQ(a, (std::vector<double>{1, 2}));
    resize_array(a, 4);  // what shrinking dropped does not come back
    EXPECT_EQ(a, (std::vector<double>{1, 2, 0, 0}));
    resize_array(a, 0);
    EXPECT_TRUE(a.empty());
}

TEST(ResizeRule, RefusesANegativeLengthAndChangesNothing) {
    std::vector<double> a{1, 2, 3};
    EXPECT_EQ(thrown_message([&] { resize_array(a, -1); }), "Range check error");
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3}));

    ThTable t;
    resize_table(t, 3);
    t[7][2] = 5;
    EXPECT_EQ(thrown_message([&] { resize_table(t, -1); }), "Range check error");
    EXPECT_EQ(t[7].size(), 3u);
    EXPECT_EQ(t[7][2], 5);
}

TEST(ResizeRule, TheUnchangedSizeReusesTheStorage) {
    std::vector<double> a(2001, 1.0);
    const double* before = a.data();
    resize_array(a, 2001);
    EXPECT_EQ(a.data(), before);
}

TEST(ResizeRule, ElementNAfterARecordOfNLinesComesFromTheEarlierArray) {
    // After a 5-sample record the array has 6 elements; a 3-sample import resizes to 4 and
    // writes 0..2, so element 3 still holds the earlier record's sample 3.
    std::vector<double> wave{10, 11, 12, 13, 14, 0};
    resize_array(wave, 4);
    EXPECT_EQ(wave[3], 13);
    // Growing back to 6 for a 5-sample record: element 5 is a new element, zero.
    resize_array(wave, 6);
    EXPECT_EQ(wave[5], 0);
}

TEST(RecordGuard, RefusesARunOutsideTheRecordBeforeAnythingChanges) {
    Workspace empty;
    double ALPHA = 7, KDISP = 8;
    EXPECT_EQ(
        thrown_message([&] { duhamel_calc(empty, 2700, 9.86, 0.02, 0.05, 1, 0, ALPHA, KDISP); }),
        "No ground-motion record has been imported");
    EXPECT_EQ(
        thrown_message([&] { classic_clac(empty, 2700, 9.86, 0.02, 0.05, 1, 0, ALPHA, KDISP); }),
        "No ground-motion record has been imported");

    Workspace ws = workspace_with({1, 2, 3, 4});
    resize_table(ws.th_data, 2);
    ws.th_data[21] = {5, 6};
    for (const std::int32_t nstep : {-1, 5, -2147483647 - 1}) {
        for (const Method method : {Method::Duhamel, Method::Nigam}) {
            SCOPED_TRACE(nstep);
            EXPECT_EQ(thrown_message([&] {
                          run_solver(method, ws, 2700, 9.86, 0.02, 0.05, 1, nstep, ALPHA, KDISP);
                      }),
                      "The step count " + std::to_string(nstep) +
                          " is outside the imported record (0 to 4)");
        }
    }
    EXPECT_EQ(ws.th_data[21], (std::vector<double>{5, 6}));
    EXPECT_TRUE(ws.nigam_disp.empty());
    EXPECT_EQ(ALPHA, 7);
    EXPECT_EQ(KDISP, 8);

    // nstep = wave_count reads element wave_count, which the import leaves in place.
    EXPECT_EQ(thrown_message([&] { duhamel_calc(ws, 2700, 9.86, 0.02, 0.05, 1, 4, ALPHA, KDISP); }),
              "<no error>");
}

}  // namespace
}  // namespace vannoque
