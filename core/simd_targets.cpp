// Highway's target choice without libhwy.so (see simd_targets.h), and the name of the target the
// kernels run on, compiled once per instruction set like the kernels themselves.
#include "simd_targets.h"

#include <atomic>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd_targets.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

std::string TargetName() {
    return std::string(hwy::TargetName(HWY_TARGET)) + " (" +
           std::to_string(hn::Lanes(hn::ScalableTag<double>())) + " doubles)";
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace vannoque {
namespace simd {
HWY_EXPORT(TargetName);
}  // namespace simd

std::string simd_target_name() {
    return HWY_DYNAMIC_DISPATCH(simd::TargetName)();
}

}  // namespace vannoque

// The functions of libhwy.so that dynamic dispatch calls (hwy/targets.h), with the meaning
// Highway documents for them. A target counts as supported when the processor has every
// extension Highway's code for it may use (CPUID, Intel SDM vol. 2A, "CPUID") and the operating
// system saves the registers it needs (XCR0 read by XGETBV: SSE and AVX state for AVX2, the
// opmask and both halves of the 32 ZMM registers for AVX-512).
namespace hwy {
namespace {

std::atomic<std::int64_t> targets_for_test{0};
std::atomic<std::int64_t> enabled_mask{~std::int64_t{0}};

#if HWY_ARCH_X86
bool bit(std::uint32_t reg, int index) {
    return (reg >> index) & 1u;
}
#endif

std::int64_t detected_targets() {
    std::int64_t bits = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return bits | HWY_ENABLED_BASELINE;
    const unsigned max_leaf = a;
    __get_cpuid(1, &a, &b, &c, &d);
    const std::uint32_t c1 = c;
    std::uint32_t b7 = 0;
    if (max_leaf >= 7) {
        __get_cpuid_count(7, 0, &a, &b, &c, &d);
        b7 = b;
    }
    std::uint32_t c_ext = 0;
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) c_ext = c;
    std::uint32_t xcr0 = 0;
    if (bit(c1, 27)) {  // OSXSAVE: XGETBV may be used
        std::uint32_t high = 0;
        __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    }
    const bool ssse3 = bit(c1, 0) && bit(c1, 9);
    const bool sse4 = ssse3 && bit(c1, 19) && bit(c1, 20) && bit(c1, 1) && bit(c1, 25);
    const bool avx_state = bit(xcr0, 1) && bit(xcr0, 2);
    const bool avx2 = sse4 && avx_state && bit(c1, 28) && bit(b7, 5) && bit(b7, 3) &&
                      bit(b7, 8) && bit(c1, 12) && bit(c1, 29) && bit(c_ext, 5);
    const bool avx512_state = bit(xcr0, 5) && bit(xcr0, 6) && bit(xcr0, 7);
    const bool avx3 = avx2 && avx512_state && bit(b7, 16) && bit(b7, 31) && bit(b7, 17) &&
                      bit(b7, 30) && bit(b7, 28);
    if (ssse3) bits |= HWY_SSSE3;
    if (sse4) bits |= HWY_SSE4;
    if (avx2) bits |= HWY_AVX2;
    if (avx3) bits |= HWY_AVX3;
#endif
    return bits | HWY_ENABLED_BASELINE;
}

}  // namespace

int64_t SupportedTargets() {
    std::int64_t targets = targets_for_test.load();
    if (targets == 0) {
        static const std::int64_t detected = detected_targets();
        targets = detected;
    }
    targets &= enabled_mask.load();
    return targets == 0 ? HWY_STATIC_TARGET : targets;
}

void DisableTargets(int64_t disabled_targets) {
    enabled_mask.store(~disabled_targets);
    GetChosenTarget().DeInit();  // the next dispatch chooses again
}

void SetSupportedTargetsForTest(int64_t targets) {
    targets_for_test.store(targets);
    GetChosenTarget().DeInit();
}

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

}  // namespace hwy
#endif
