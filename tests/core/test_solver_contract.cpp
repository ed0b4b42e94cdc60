// What both solvers promise, whatever the method: the shape of the table they leave, the rows
// they leave zero, and that a fault, a refused run or a cancelled one changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "record_fixture.h"
#include "solvers.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::max_abs;
using testing::solve;
using testing::SolverRun;
using testing::thrown_message;
using testing::workspace_with;

// A workspace that already holds an earlier run of the other shape, so that what a later run
// leaves can be told from what was there.
Workspace earlier_run(std::vector<double> record) {
    Workspace ws = workspace_with(std::move(record));
    // Each column gets three rows, starting at 1 + col, so any row a later run leaves behind, or a
    // column swapped with another, shows.
    for (int col = 0; col < kThColumns; ++col) ws.th_data[col] = {1.0 + col, 2.0, 3.0};
    ws.nigam_disp = {0, 4, 5, 6};
    ws.nigam_acc = {0, 7, 8, 9};
    return ws;
}

class SolverContract : public ::testing::TestWithParam<Method> {};

TEST_P(SolverContract, ARunWithoutStepsLeavesOneRowHoldingTheScaledSample) {
    const SolverRun r = solve(GetParam(), earlier_run({250, 1, 2}), 2700, 9.86, 0.02, 0.05, 2, 0);
    for (int col = 0; col < kThColumns; ++col) {
        SCOPED_TRACE(col);
        ASSERT_EQ(r.ws.th_data[col].size(), 1u);
        if (col == th_col::kGroundAcc) continue;
        // Column 1 (the load) and 3 (cos 0) belong to the Simpson worksheet only.
        if (GetParam() == Method::Duhamel && (col == 1 || col == 3 || col == 4 || col == 10))
            continue;
        EXPECT_EQ(r.ws.th_data[col][0], 0.0);
    }
    // Row 0 is the only row, and it holds 250 × 2.
    EXPECT_EQ(r.ws.th_data[th_col::kGroundAcc][0], 500.0);
    EXPECT_EQ(r.ALPHA, 0.0);
    EXPECT_EQ(r.KDISP, 0.0);
}

// One step: the Simpson method has no result on the odd row 1; the exact method has one.
TEST_P(SolverContract, ARunOfOneStepFillsTwoRows) {
    // With nstep 1 and gf 1, row 1 of the ground column is the sample 980 unscaled.
    const SolverRun r = solve(GetParam(), earlier_run({0, 980, 2}), 2700, 9.86, 0.02, 0.05, 1, 1);
    for (const auto& column : r.ws.th_data) EXPECT_EQ(column.size(), 2u);
    EXPECT_EQ(r.ws.th_data[th_col::kDisplacement][0], 0.0);
    EXPECT_EQ(r.ws.th_data[th_col::kResponse][0], 0.0);
    EXPECT_EQ(r.ws.th_data[th_col::kGroundAcc][1], 980.0);
    // Without a result on row 1, the Duhamel peaks stay at 0. Nigam's peak is the magnitude of row
    // 1's displacement, the only nonzero row.
    if (GetParam() == Method::Duhamel) {
        EXPECT_EQ(r.KDISP, 0.0);
        EXPECT_EQ(r.ALPHA, 0.0);
    } else {
        EXPECT_GT(r.KDISP, 0.0);
        EXPECT_EQ(r.KDISP, std::fabs(r.ws.th_data[th_col::kDisplacement][1]));
    }
}

TEST_P(SolverContract, NoLoadGivesZeroResponse) {
    // gf 0 scales every sample to zero, so every response column and both peaks must stay 0.
    const SolverRun r =
        solve(GetParam(), earlier_run({300, -200, 100, 50, 7}), 2700, 9.86, 0.02, 0.05, 0.0, 4);
    for (int col : {th_col::kDisplacement, th_col::kResponse, th_col::kGroundAcc})
        EXPECT_EQ(max_abs(r.ws.th_data[col]), 0.0) << "column " << col;
    EXPECT_EQ(r.ALPHA, 0.0);
    EXPECT_EQ(r.KDISP, 0.0);
}

// Every column is rebuilt to nstep + 1 rows, the earlier run shrunk away, column 23 never
// written; the peaks are the largest magnitudes of columns 22 and 21.
TEST_P(SolverContract, EveryColumnIsRebuiltAndColumn23StaysZero) {
    // 101 samples are enough for a run of 100 steps.
    Workspace ws = earlier_run(std::vector<double>(101, 50.0));
    double ALPHA = 0, KDISP = 0;
    run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, 100, ALPHA, KDISP);
    // A second, shorter run must shrink every column from 101 rows to 11.
    run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, 10, ALPHA, KDISP);
    for (const auto& column : ws.th_data) EXPECT_EQ(column.size(), 11u);
    EXPECT_EQ(max_abs(ws.th_data[23]), 0.0);
    EXPECT_EQ(KDISP, max_abs(ws.th_data[th_col::kDisplacement]));
    EXPECT_EQ(ALPHA, max_abs(ws.th_data[th_col::kResponse]));
    EXPECT_GT(KDISP, 0.0);
}

void expect_unchanged(const Workspace& ws, const Workspace& before) {
    for (int col = 0; col < kThColumns; ++col)
        EXPECT_EQ(ws.th_data[col], before.th_data[col]) << "column " << col;
    EXPECT_EQ(ws.nigam_disp, before.nigam_disp);
    EXPECT_EQ(ws.nigam_acc, before.nigam_acc);
}

TEST_P(SolverContract, AFaultChangesNothing) {
    struct Case {
        const char* name;
        double K, m, dt, damp, gf;
        const char* duhamel;  // the message of each method; nullptr: no fault there
        const char* nigam;
    } const cases[] = {
        {"K negative", -2700, 9.86, 0.02, 0.05, 1, msg::kInvalidOp, msg::kInvalidOp},
        {"m negative", 2700, -9.86, 0.02, 0.05, 1, msg::kInvalidOp, msg::kInvalidOp},
        {"K = 0", 0, 9.86, 0.02, 0.05, 1, msg::kDivByZero, msg::kDivByZero},
        {"K = 0 and m = 0", 0, 0, 0.02, 0.05, 1, msg::kInvalidOp, msg::kInvalidOp},
        {"m = 0", 2700, 0, 0.02, 0.05, 1, msg::kDivByZero, msg::kDivByZero},
        {"damping above 1", 2700, 9.86, 0.02, 1.5, 1, nullptr, msg::kInvalidOp},
        {"critical damping", 2700, 9.86, 0.02, 1.0, 1, nullptr, msg::kInvalidOp},
        {"critical damping, negative", 2700, 9.86, 0.02, -1.0, 1, nullptr, msg::kInvalidOp},
        {"dt = 0", 2700, 9.86, 0.0, 0.05, 1, nullptr, msg::kInvalidOp},
        {"record times gf beyond the double range", 2700, 9.86, 0.02, 0.05, 1e306, msg::kOverflow,
         msg::kOverflow},
        {"growth beyond the double range", 2700 * 40, 9.86, 0.01, -0.99, 1, msg::kOverflow,
         msg::kOverflow},
    };
    for (const auto& c : cases) {
        // nullptr in a method's column means that case is no fault for that method, so it is
        // skipped.
        const char* want = GetParam() == Method::Duhamel ? c.duhamel : c.nigam;
        if (!want) continue;
        SCOPED_TRACE(c.name);
        // 3001 samples let a run of 3000 steps through the record check, so the fault has to come
        // from the physics or the scale.
        Workspace ws = earlier_run(std::vector<double>(3001, 500.0));
        const Workspace before = ws;
        // The values 11 and 12 are sentinels: a failed run must leave both outputs untouched.
        double ALPHA = 11, KDISP = 12;
        EXPECT_EQ(thrown_message([&] {
                      run_solver(GetParam(), ws, c.K, c.m, c.dt, c.damp, c.gf, 3000, ALPHA, KDISP);
                  }),
                  want);
        expect_unchanged(ws, before);
        EXPECT_EQ(ALPHA, 11);
        EXPECT_EQ(KDISP, 12);
    }
}

// The record must hold rows 0 ... nstep: nstep = wave_count runs, one more or −1 does not.
TEST_P(SolverContract, ARunOutsideTheRecordIsRefusedBeforeAnythingChanges) {
    Workspace ws = earlier_run({1, 2, 3, 4});
    const Workspace before = ws;
    double ALPHA = 7, KDISP = 8;
    // Past both ends, the int32 extremes are refused with the same message as -1 and 5.
    for (const std::int32_t nstep : {-1, 5, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(nstep);
        EXPECT_EQ(
            thrown_message([&] {
                run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, nstep, ALPHA, KDISP);
            }),
            "The step count " + std::to_string(nstep) + " is outside the imported record (0 to 4)");
        expect_unchanged(ws, before);
    }
    // A default Workspace holds no imported record.
    Workspace empty;
    EXPECT_EQ(thrown_message([&] {
                  run_solver(GetParam(), empty, 2700, 9.86, 0.02, 0.05, 1, 0, ALPHA, KDISP);
              }),
              "No ground-motion record has been imported");
    EXPECT_EQ(ALPHA, 7);
    EXPECT_EQ(KDISP, 8);
    EXPECT_EQ(thrown_message(
                  [&] { run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, 4, ALPHA, KDISP); }),
              "<no error>");
    EXPECT_EQ(ws.th_data[0].size(), 5u);
}

TEST_P(SolverContract, ProgressCountsTheStepsAndCancelChangesNothing) {
    // n is 12293: three times 4096 with 5 left over.
    const int n = 3 * 4096 + 5;
    Workspace ws = earlier_run(std::vector<double>(n + 1, 500.0));
    const Workspace before = ws;
    double ALPHA = 7, KDISP = 8;

    RunControl stop;
    // cancel is set before the run starts, so the run must throw Cancelled and leave the workspace
    // and ALPHA as they were.
    stop.cancel = true;
    bool cancelled = false;
    try {
        run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, n, ALPHA, KDISP, &stop);
    } catch (const Cancelled&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    expect_unchanged(ws, before);
    EXPECT_EQ(ALPHA, 7);

    RunControl watch;
    run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1, n, ALPHA, KDISP, &watch);
    // Both total and done count the n steps, with nothing added for the initial row.
    EXPECT_EQ(watch.total, n);
    EXPECT_EQ(watch.done, n);
    EXPECT_EQ(ws.th_data[0].size(), static_cast<std::size_t>(n) + 1);
}

INSTANTIATE_TEST_SUITE_P(BothMethods, SolverContract,
                         ::testing::Values(Method::Duhamel, Method::Nigam),
                         [](const ::testing::TestParamInfo<Method>& info) {
                             return info.param == Method::Duhamel ? "Duhamel" : "Nigam";
                         });

TEST(MethodIndex, OnlyTheTwoEntriesOfTheSelectorAreMethods) {
    EXPECT_EQ(method_from_index(0), Method::Duhamel);
    EXPECT_EQ(method_from_index(1), Method::Nigam);
    // These indices fall just below, just above and at the far end of the int range.
    for (const int index : {-1, 2, 2147483647}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(thrown_message([&] { method_from_index(index); }),
                  "The calculation method " + std::to_string(index) +
                      " is unknown: 0 is the Duhamel integral, 1 the exact method of Nigam and "
                      "Jennings");
    }
    Workspace ws = workspace_with({1, 2, 3});
    double ALPHA = 7, KDISP = 8;
    EXPECT_NE(thrown_message([&] {
                  // An out-of-range Method is refused, whatever the message, and th_data[0] stays
                  // empty, so nothing was written.
                  run_solver(static_cast<Method>(2), ws, 2700, 9.86, 0.02, 0.05, 1, 2, ALPHA,
                             KDISP);
              }),
              "<no error>");
    EXPECT_TRUE(ws.th_data[0].empty());
}

}  // namespace
}  // namespace vannoque
