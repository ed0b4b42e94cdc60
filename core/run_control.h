// How a long computation reports how far it has got, and how its caller stops it.
//
// The computation may run on another thread than the one that watches it: the kernels only
// store into and load from these atomics, and never call back into the caller. A kernel looks at
// `cancel` at least once per block of steps or periods and then throws Cancelled, leaving what
// it was asked to change as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace vannoque {

struct RunControl {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};   // units of work finished (steps or periods)
    std::atomic<std::int64_t> total{0};  // units of work in all, once known
    // A part of a larger run counts its own progress here but stops with the whole.
    const RunControl* whole = nullptr;

    bool cancelled() const {
        return cancel.load(std::memory_order_relaxed) || (whole && whole->cancelled());
    }
};

// Thrown by a kernel that saw `cancel`. Not an AppError: a stopped command reports nothing.
class Cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// For kernels: throws Cancelled when asked to stop. A null control never stops.
inline void check_cancel(const RunControl* control) {
    if (control && control->cancelled()) throw Cancelled();
}

}  // namespace vannoque
