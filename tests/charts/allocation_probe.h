// How many allocations a piece of work makes, and the largest.
#pragma once

#include <cstddef>
#include <functional>

namespace vannoque::testing {

struct AllocationCount {
    long calls = 0;
    std::size_t largest = 0;
};

// False in a sanitizer's build, where the allocations are not counted.
bool allocation_probe_available();
AllocationCount count_allocations(const std::function<void()>& work);

}  // namespace vannoque::testing
