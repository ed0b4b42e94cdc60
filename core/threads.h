// How many threads a run may ask for, the same rule for the batch program's --jobs and the
// Python module's threads=. Past a few per core more threads only contend for the cores, and a
// huge count exhausts the system: an arena of 10⁵ threads ended the process in oneTBB.
#pragma once

#include <algorithm>

namespace vannoque {

constexpr int kThreadsPerCore = 4;

// `requested` threads (0: one per core), at most kThreadsPerCore per core; `cores` below 1
// counts as 1.
inline int capped_threads(int requested, int cores) {
    cores = std::max(cores, 1);
    if (requested <= 0) return cores;
    return std::min(requested, kThreadsPerCore * cores);
}

}  // namespace vannoque
