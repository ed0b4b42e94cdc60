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

// A run reads rows 0 ... nstep of the record: nstep = wave_count is the last one allowed.
TEST(RecordCheck, TheStepCountMustLieWithinTheRecord) {
    const Workspace ws = workspace_with({1, 2, 3, 4});  // wave_count 4, five elements
    struct Case {
        std::int32_t nstep;
        const char* message;
    } const cases[] = {
        {-1, "The step count -1 is outside the imported record (0 to 4)"},
        {0, "<no error>"},
        {1, "<no error>"},
        {3, "<no error>"},
        {4, "<no error>"},
        {5, "The step count 5 is outside the imported record (0 to 4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nstep);
        EXPECT_EQ(thrown_message([&] { check_record(ws, c.nstep); }), c.message);
    }
    EXPECT_EQ(thrown_message([] { check_record(Workspace{}, 0); }),
              "No ground-motion record has been imported");
}

// The readers take rows 0 ... nstep of columns 21, 22 and 24: a table of n + 1 rows serves
// nstep = n and no more, and a column shorter than the others (an allocation that failed
// part-way) is caught whichever column it is.
TEST(TimeHistoryCheck, EveryColumnMustHoldTheRows) {
    ThTable table;
    resize_table(table, 5);
    Workspace ws;
    ws.th_data = table;
    struct Case {
        std::int32_t nstep;
        const char* message;
    } const cases[] = {
        {-1, "No time history has been computed for -1 steps"},
        {0, "<no error>"},
        {3, "<no error>"},
        {4, "<no error>"},
        {5, "No time history has been computed for 5 steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nstep);
        EXPECT_EQ(thrown_message([&] { check_time_history(ws, c.nstep); }), c.message);
    }
    for (int col = 0; col < kThColumns; ++col) {
        SCOPED_TRACE(col);
        Workspace ragged;
        ragged.th_data = table;
        ragged.th_data[col].resize(4);
        EXPECT_EQ(thrown_message([&] { check_time_history(ragged, 4); }),
                  "No time history has been computed for 4 steps");
        EXPECT_EQ(thrown_message([&] { check_time_history(ragged, 3); }), "<no error>");
    }
    EXPECT_EQ(thrown_message([] { check_time_history(Workspace{}, 0); }),
              "No time history has been computed for 0 steps");
}

}  // namespace
}  // namespace vannoque
