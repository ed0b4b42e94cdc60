// Counts the C library's allocations while a test asks it to: malloc, calloc and realloc are
// interposed here (glibc's own entry points do the work), so Qt's containers, which allocate
// through malloc, are seen as well as operator new. A sanitizer's build keeps its own
// allocator: there the probe is absent.
#include "allocation_probe.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANNOQUE_NO_ALLOCATION_PROBE
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define VANNOQUE_NO_ALLOCATION_PROBE
#endif
#endif

#ifndef VANNOQUE_NO_ALLOCATION_PROBE

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {
std::atomic<bool> probing{false};
std::atomic<long> calls{0};
std::atomic<std::size_t> largest{0};

void note(std::size_t bytes) {
    if (!probing.load(std::memory_order_relaxed)) return;
    calls.fetch_add(1, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes)) {
    }
}
}  // namespace

extern "C" void* malloc(std::size_t bytes) {
    note(bytes);
    return __libc_malloc(bytes);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    note(n * size);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t bytes) {
    note(bytes);
    return __libc_realloc(p, bytes);
}

namespace vannoque::testing {

bool allocation_probe_available() {
    return true;
}

AllocationCount count_allocations(const std::function<void()>& work) {
    calls = 0;
    largest = 0;
    probing = true;
    work();
    probing = false;
    return {calls.load(), largest.load()};
}

}  // namespace vannoque::testing

#else

namespace vannoque::testing {

bool allocation_probe_available() {
    return false;
}

AllocationCount count_allocations(const std::function<void()>& work) {
    work();
    return {};
}

}  // namespace vannoque::testing

#endif
