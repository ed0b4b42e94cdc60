// An allocation that fails part-way through a solver run (the machine out of memory) must leave
// the earlier run whole: this binary's global operator new can be told to fail after N more
// allocations, and every N up to a successful run is tried.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "record_fixture.h"
#include "solvers.h"
#include "test_support.h"

namespace {
std::atomic<long> allocations_left{-1};  // −1: no limit
}  // namespace

void* operator new(std::size_t size) {
    long left = allocations_left.load();
    while (left >= 0) {
        if (left == 0) throw std::bad_alloc();
        if (allocations_left.compare_exchange_weak(left, left - 1)) break;
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The other forms go through the two above, as the library's own do. A sanitizer's runtime
// defines them itself, allocating with its own operator new: its nothrow form (std::stable_sort's
// buffer) would then reach the free above, which AddressSanitizer reports as a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}

namespace vannoque {
namespace {

using testing::thrown_message;
using testing::workspace_with;

class AllocationFailure : public ::testing::TestWithParam<Method> {};

TEST_P(AllocationFailure, ARunThatRunsOutOfMemoryLeavesTheEarlierRun) {
    std::vector<double> record(201);
    for (int i = 0; i <= 200; ++i) record[i] = 1000 * std::sin(0.1 * i);
    Workspace ws = workspace_with(record);
    double ALPHA = 0, KDISP = 0;
    run_solver(Method::Nigam, ws, 2700, 9.86, 0.02, 0.05, 1, 100, ALPHA, KDISP);
    const Workspace before = ws;
    const double alpha_before = ALPHA, kdisp_before = KDISP;

    long failures = 0;
    for (;; ++failures) {
        allocations_left = failures;
        bool out_of_memory = false;
        try {
            run_solver(GetParam(), ws, 2700, 9.86, 0.02, 0.05, 1.5, 200, ALPHA, KDISP);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
        allocations_left = -1;
        if (!out_of_memory) break;
        SCOPED_TRACE(failures);
        for (int col = 0; col < kThColumns; ++col)
            ASSERT_EQ(ws.th_data[col], before.th_data[col]) << "column " << col;
        ASSERT_EQ(ws.nigam_disp, before.nigam_disp);
        ASSERT_EQ(ws.nigam_acc, before.nigam_acc);
        ASSERT_EQ(ALPHA, alpha_before);
        ASSERT_EQ(KDISP, kdisp_before);
        ASSERT_EQ(thrown_message([&] { check_time_history(ws, 100); }), "<no error>");
    }
    EXPECT_GE(failures, kThColumns);  // every column of the new table was a point of failure
    EXPECT_EQ(ws.th_data[th_col::kDisplacement].size(), 201u);
}

INSTANTIATE_TEST_SUITE_P(BothMethods, AllocationFailure,
                         ::testing::Values(Method::Duhamel, Method::Nigam),
                         [](const ::testing::TestParamInfo<Method>& info) {
                             return info.param == Method::Duhamel ? "Duhamel" : "Nigam";
                         });

}  // namespace
}  // namespace vannoque
